#include "app/buttonbar.h"

#include "app/app.h"
#include "app/commandids.h"
#include "app/mainframe.h"

#include "resources/resources.h"

#include <gtk/gtk.h>

// GTK's default theme pads every tool button so that the 41 tools would
// need about 1500 pixels, more than a maximised frame has.  A style sheet
// for this bar alone brings each tool back to its picture plus a small
// margin, one row of about 1000 pixels.  wxWidgets has no setting for the
// padding of tools, so the sheet goes to GTK directly.
static void CompactTools(wxToolBar* bar)
{
    GdkScreen* screen = gdk_screen_get_default();
    if (!screen)
        return;
    GtkCssProvider* provider = gtk_css_provider_new();
    static const char css[] =
        "#fenk-buttonbar { padding: 1px 2px; }\n"
        "#fenk-buttonbar button { min-width: 0; min-height: 0; padding: 3px; margin: 0; }\n"
        "#fenk-buttonbar separator { margin: 2px 3px; }\n";
    gtk_widget_set_name(GTK_WIDGET(bar->GTKGetToolbar()), "fenk-buttonbar");
    if (gtk_css_provider_load_from_data(provider, css, -1, nullptr))
        gtk_style_context_add_provider_for_screen(screen, GTK_STYLE_PROVIDER(provider),
                                                  GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_unref(provider);
}

ThisButtonBar::ThisButtonBar(MainFrame* f)
    : wxToolBar(f, wxID_ANY, wxPoint(0, 0), wxSize(1000, -1), wxTB_HORIZONTAL | wxTB_FLAT,
                "buttonbar"),
      frame(f)
{
    SetToolBitmapSize(wxSize(16, 15));
    CompactTools(this);
}

bool ThisButtonBar::AddTool(int id, const char* const* picture, const char* help, bool toggle)
{
    if (pictureCount >= PICTURE_SLOTS || !picture)
        return false;
    wxBitmap bitmap(picture);
    if (!bitmap.IsOk())
        return false;
    pictures[pictureCount++] = bitmap;
    wxToolBar::AddTool(id, wxEmptyString, bitmap, wxNullBitmap,
                       toggle ? wxITEM_CHECK : wxITEM_NORMAL, FromText(help), FromText(help));
    return true;
}

// The id goes through the frame's event handlers rather than straight to
// MainFrame::OnMenuCommand, so that a frame made inactive by a box or a
// progress window swallows it.  The answer is true: on this toolkit false
// would turn a toggle tool back, undoing the state that the command has
// just set through the menu bar.
bool ThisButtonBar::OnLeftClick(int id, bool)
{
    if (!frame)
        return true;
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(this);
    frame->ProcessWindowEvent(event);
    return true;
}

namespace {

struct Tool {
    int id;
    const char* const* picture;
    const char* help;
    bool toggle;
    bool separatorBefore;
    bool mirrorTool;  // left out on a narrow display
};

const Tool kTools[] = {
    {M_FILE_OPEN, tool_open_xpm, "Open File", false, true, false},
    {M_FILE_SAVE, tool_save_xpm, "Save File", false, false, false},
    {M_EDIT_COPY, tool_copy_xpm, "Copy Data", false, true, false},
    {M_EDIT_PASTE, tool_paste_xpm, "Paste Data", false, false, false},
    {M_FILE_NEW_POOL, tool_new_pool_xpm, "New File Pool", false, true, false},
    {M_BUTTON_ADD, tool_add_xpm, "Add", true, false, false},
    {M_BUTTON_REMOVE, tool_remove_xpm, "Remove", false, false, false},
    {M_BUTTON_SORT, tool_sort_xpm, "Sort", false, false, false},
    {M_VIEW_REFRESH, tool_refresh_xpm, "Update/Refresh", false, true, false},
    {M_DRAW_LINE, tool_line_xpm, "Draw Line", true, true, false},
    {M_DRAW_RECTANGLE, tool_rectangle_xpm, "Draw Rectangle", true, false, false},
    {M_DRAW_POLYGON, tool_polygon_xpm, "Draw Polygon", true, false, false},
    {M_DRAW_POINTS, tool_points_xpm, "Select Multiple Points", true, false, false},
    {M_DRAW_CROSSHAIRS, tool_crosshairs_xpm, "Draw Crosshairs", true, false, false},
    {M_EDIT_CLIP, tool_clip_xpm, "Clip", false, true, false},
    {M_EDIT_SUBTRACT, tool_subtract_xpm, "Subtract Image/2D-Data/1D-Data", true, false, false},
    {M_EDIT_INSERT, tool_insert_xpm, "Insert Image/Picture/2D-Data", true, false, false},
    {M_EDIT_COPY_SELECTION, tool_copy_selection_xpm, "Copy Selection", true, false, false},
    {M_VIEW_CHANGE_PALETTE, tool_palette_xpm, "Change Palette", false, true, false},
    {M_VIEW_EXTEND_PALETTE, tool_extend_palette_xpm, "Extend Palette", false, false, false},
    {M_VIEW_COPY_PALETTE, tool_copy_palette_xpm, "Copy Palette", true, false, false},
    {M_VIEW_INVERT_PALETTE, tool_invert_palette_xpm, "Invert Palette", false, false, false},
    {M_MASK_COPY, tool_copy_mask_xpm, "Copy Mask", true, true, false},
    {M_MASK_ADD_FILE, tool_add_mask_xpm, "Add Mask File", false, false, false},
    {M_MASK_SAVE, tool_save_mask_xpm, "Save Mask", false, false, false},
    {M_MASK_REMOVE, tool_remove_mask_xpm, "Remove Mask", false, false, false},
    {M_MASK_INVERT, tool_invert_mask_xpm, "Invert Mask", false, false, false},
    {M_MASK_LINE, tool_mask_line_xpm, "Mask Along Line", false, false, false},
    {M_MASK_OUTSIDE, tool_mask_outside_xpm, "Mask Outside Area", false, false, false},
    {M_MASK_INSIDE, tool_mask_inside_xpm, "Mask Inside Area", false, false, false},
    {M_MASK_POLYGON, tool_mask_polygon_xpm, "Fill Polygon with Mask Starting at x-Shaped Cross",
     false, false, false},
    {M_MASK_SYMMETRIZE_IMAGE, tool_symmetrize_image_xpm, "Symmetrize Mask With Image Priority",
     false, false, false},
    {M_MASK_SYMMETRIZE_MASK, tool_symmetrize_mask_xpm, "Symmetrize Mask With Mask Priority",
     false, false, false},
    {M_MASK_MIRROR_H_IMAGE, tool_mirror_h_image_xpm, "Mirror Mask Horizontal With Image Priority",
     false, false, true},
    {M_MASK_MIRROR_H_MASK, tool_mirror_h_mask_xpm, "Mirror Mask Horizontal With Mask Priority",
     false, false, true},
    {M_MASK_MIRROR_V_IMAGE, tool_mirror_v_image_xpm, "Mirror Mask Vertical With Image Priority",
     false, false, true},
    {M_MASK_MIRROR_V_MASK, tool_mirror_v_mask_xpm, "Mirror Mask Vertical With Mask Priority",
     false, false, true},
    {M_INFO_LINE_DATA, tool_line_data_xpm, "Line Data", false, true, false},
    {M_INFO_LINE_GRAPH, tool_line_graph_xpm, "Line Graph", false, false, false},
    {M_INFO_EXTREME_VALUES, tool_extreme_values_xpm, "Extreme Values", false, false, false},
    {M_INFO_SUM, tool_sum_xpm, "Sum", false, false, false},
};

} // namespace

MainButtonBar::MainButtonBar(MainFrame* f) : ThisButtonBar(f)
{
    // The four mirror-mask tools do not fit beside the others on a display
    // narrower than 1024 pixels.
    bool wide = DisplaySize().GetWidth() > 1023;
    for (const Tool& t : kTools) {
        if (t.mirrorTool && !wide) {
            mirrorToolsLeftOut = true;
            continue;
        }
        if (t.separatorBefore)
            AddSeparator();
        AddTool(t.id, t.picture, t.help, t.toggle);
    }
    Realize();
}
