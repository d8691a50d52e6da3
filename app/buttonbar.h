// The button bar along the top of the main frame.  Each tool carries a
// command id of the menus (or one of the tool-only ids Add, Remove and
// Sort) and sends it to the main frame like the menu item; its enabled and
// toggled states are kept in step by the menu bar.
#pragma once

#include <wx/bitmap.h>
#include <wx/toolbar.h>

class MainFrame;

class ThisButtonBar : public wxToolBar {
public:
    enum { PICTURE_SLOTS = 50 };

    explicit ThisButtonBar(MainFrame* frame);

    // Adds a tool with a picture given as XPM text; false when all picture
    // slots are taken or the picture cannot be made.
    bool AddTool(int id, const char* const* picture, const char* help, bool toggle);
    // Sends the id to the frame through its event handlers, so that a busy
    // frame swallows it.
    bool OnLeftClick(int id, bool toggled) override;

    MainFrame* frame;
    wxBitmap pictures[PICTURE_SLOTS];
    int pictureCount = 0;
};

// The program's 41 tools (37 on a display narrower than 1024 pixels, where
// the four mirror-mask tools are left out).
class MainButtonBar : public ThisButtonBar {
public:
    explicit MainButtonBar(MainFrame* frame);

    bool mirrorToolsLeftOut = false;
};
