// Pictures the program draws itself, as XPM text.
#pragma once

// Each array holds XPM text: its first string gives the width, the height, the number of colours
// and the characters per pixel, then come the colour lines and one string per pixel row. The bound
// is left open here, so code that includes this header cannot take sizeof and must read the row
// count from that first string.
extern const char* const fenk_icon_xpm[];     // the program icon "fenk"
extern const char* const cursor_cross_xpm[];  // "CursorCross", hot spot (15, 15)

// The tools of the button bar, 16 x 15 each; the Open tool is also theToolBitmap.
extern const char* const tool_open_xpm[];
// The button bar test expects each tool picture to come out 16 by 15 and to differ in its pixels,
// and in its alpha where it has one, from every other tool picture, so a new tool needs a picture
// of its own.
extern const char* const tool_save_xpm[];
extern const char* const tool_copy_xpm[];
extern const char* const tool_paste_xpm[];
extern const char* const tool_new_pool_xpm[];
extern const char* const tool_add_xpm[];
extern const char* const tool_remove_xpm[];
extern const char* const tool_sort_xpm[];
extern const char* const tool_refresh_xpm[];
extern const char* const tool_line_xpm[];
extern const char* const tool_rectangle_xpm[];
extern const char* const tool_polygon_xpm[];
extern const char* const tool_points_xpm[];
extern const char* const tool_crosshairs_xpm[];
extern const char* const tool_clip_xpm[];
extern const char* const tool_subtract_xpm[];
extern const char* const tool_insert_xpm[];
extern const char* const tool_copy_selection_xpm[];
extern const char* const tool_palette_xpm[];
extern const char* const tool_extend_palette_xpm[];
extern const char* const tool_copy_palette_xpm[];
extern const char* const tool_invert_palette_xpm[];
extern const char* const tool_copy_mask_xpm[];
extern const char* const tool_add_mask_xpm[];
extern const char* const tool_save_mask_xpm[];
extern const char* const tool_remove_mask_xpm[];
extern const char* const tool_invert_mask_xpm[];
extern const char* const tool_mask_line_xpm[];
extern const char* const tool_mask_outside_xpm[];
extern const char* const tool_mask_inside_xpm[];
extern const char* const tool_mask_polygon_xpm[];
extern const char* const tool_symmetrize_image_xpm[];
extern const char* const tool_symmetrize_mask_xpm[];
extern const char* const tool_mirror_h_image_xpm[];
extern const char* const tool_mirror_h_mask_xpm[];
extern const char* const tool_mirror_v_image_xpm[];
extern const char* const tool_mirror_v_mask_xpm[];
extern const char* const tool_line_data_xpm[];
extern const char* const tool_line_graph_xpm[];
extern const char* const tool_extreme_values_xpm[];
extern const char* const tool_sum_xpm[];
