// Pictures the program draws itself, as XPM text.
#pragma once

extern const char* const fenk_icon_xpm[];     // the program icon "fenk"
extern const char* const cursor_cross_xpm[];  // "CursorCross", hot spot (15, 15)
extern const char* const tool_open_xpm[];     // 16 x 15, the Open tool and theToolBitmap
