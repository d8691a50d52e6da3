// The zoom window: a magnified copy of a rectangle of an image or 2D-data
// window's display image.
#pragma once

class ByteField;
class ChildWindow;
class DataBitmapWindow;

// The zoom window of the rectangle at x0, y0 of source, whose display
// bytes magnified by factor are in zoomed, shown through palette; null
// when no window was made.  For now no zoom window exists and none is
// made.
ChildWindow* ZoomWindow(DataBitmapWindow* source, ByteField& zoomed, int x0, int y0, int factor,
                        const unsigned char* palette);
