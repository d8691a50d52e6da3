#include "app/listbox.h"

#include "app/app.h"

#include <wx/settings.h>

#include <gtk/gtk.h>

#include <algorithm>
#include <numeric>
#include <unordered_map>
#include <vector>

namespace {

// The lines measured exactly for the column's width: the widest by the
// estimate of their characters' advances.  The estimate leaves out kerning
// and ligatures, a few pixels on a line, so that the truly widest line is
// among the few widest estimates.
constexpr size_t kMeasuredLines = 8;

// The indices of the lines that can be widest in list's font, at most
// kMeasuredLines of them.  Every character is measured once; a line's
// estimate is the sum of its characters' advances.
std::vector<size_t> WidestLines(wxListBox* list, const wxArrayString& lines)
{
    std::unordered_map<wxUint32, int> advance;
    std::vector<long> estimate(lines.size(), 0);
    for (size_t i = 0; i < lines.size(); ++i) {
        for (const wxUniChar c : lines[i]) {
            auto known = advance.find(c.GetValue());
            if (known == advance.end())
                known = advance.emplace(c.GetValue(), list->GetTextExtent(wxString(c)).GetWidth())
                            .first;
            estimate[i] += known->second;
        }
    }
    std::vector<size_t> order(lines.size());
    std::iota(order.begin(), order.end(), size_t(0));
    const size_t kept = std::min(kMeasuredLines, order.size());
    std::partial_sort(order.begin(), order.begin() + kept, order.end(),
                      [&](size_t a, size_t b) { return estimate[a] > estimate[b]; });
    order.resize(kept);
    return order;
}

// Gives each column of the list the width of its widest cell among lines
// as the toolkit lays the cell out (the renderer's own padding included),
// plus the gap that the tree view keeps between columns.  Returns the sum
// of the widths.
int FitColumns(wxListBox* list, const wxArrayString& lines)
{
    GtkTreeView* view = list->m_treeview;
    GtkTreeModel* model = gtk_tree_view_get_model(view);
    if (!model)
        return 0;
    const std::vector<size_t> widest = WidestLines(list, lines);
    int separator = 0;
    gtk_widget_style_get(GTK_WIDGET(view), "horizontal-separator", &separator, nullptr);
    int sum = 0;
    GList* columns = gtk_tree_view_get_columns(view);
    for (GList* c = columns; c; c = c->next) {
        auto* column = GTK_TREE_VIEW_COLUMN(c->data);
        int width = 1;
        for (size_t line : widest) {
            GtkTreeIter iter;
            if (!gtk_tree_model_iter_nth_child(model, &iter, nullptr, int(line)))
                continue;
            gtk_tree_view_column_cell_set_cell_data(column, model, &iter, FALSE, FALSE);
            int cell = 0;
            gtk_tree_view_column_cell_get_size(column, nullptr, nullptr, nullptr, &cell, nullptr);
            width = std::max(width, cell + separator);
        }
        gtk_tree_view_column_set_fixed_width(column, width);
        sum += width;
    }
    g_list_free(columns);
    return sum;
}

}  // namespace

LongListBox::LongListBox(wxWindow* parent, const wxFont* font, const wxString& name)
    : wxListBox(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, nullptr, wxLB_EXTENDED,
                wxDefaultValidator, name)
{
    // The rows take their one height from the font: it is set first.
    if (font)
        SetFont(*font);
    GtkTreeView* view = m_treeview;
    if (!view)
        return;
    // The toolkit assumes rows of one height only when every column has a
    // width of its own, set after each fill.
    GList* columns = gtk_tree_view_get_columns(view);
    for (GList* c = columns; c; c = c->next)
        gtk_tree_view_column_set_sizing(GTK_TREE_VIEW_COLUMN(c->data), GTK_TREE_VIEW_COLUMN_FIXED);
    g_list_free(columns);
    gtk_tree_view_set_fixed_height_mode(view, TRUE);
    // Scroll bars that stay, rather than the indicators that appear on top
    // of the rows at each refill and fade out in a second of animation:
    // they also show at a glance how long and how wide the list is.
    GtkWidget* frame = gtk_widget_get_parent(GTK_WIDGET(view));
    if (GTK_IS_SCROLLED_WINDOW(frame))
        gtk_scrolled_window_set_overlay_scrolling(GTK_SCROLLED_WINDOW(frame), FALSE);
}

LongListBox::~LongListBox()
{
    Empty();
}

// Removes every line.  The toolkit deletes the lines from the first on, and
// each deletion of the line under its keyboard cursor (where a click leaves
// it) moves the cursor to the next line and recomputes the selection, so
// that a plain Clear of a clicked list of n lines takes time n^2: the same
// when the toolkit empties the list of a window that goes.  The cursor goes
// to the last line first, where it moves once.
void LongListBox::Empty()
{
    GtkTreeView* view = m_treeview;
    const int lines = int(GetCount());
    if (view && lines > 1) {
        GtkTreePath* cursor = nullptr;
        gtk_tree_view_get_cursor(view, &cursor, nullptr);
        if (cursor) {
            const int at = gtk_tree_path_get_indices(cursor)[0];
            gtk_tree_path_free(cursor);
            if (at < lines - 1) {
                // Moving the cursor selects its line: the list's own
                // selection events stay quiet, as they do during the Clear.
                GTKDisableEvents();
                GtkTreePath* last = gtk_tree_path_new_from_indices(lines - 1, -1);
                gtk_tree_view_set_cursor(view, last, nullptr, FALSE);
                gtk_tree_path_free(last);
                GTKEnableEvents();
            }
        }
    }
    Clear();
}

wxString ListBoxLine(const char* name)
{
    wxString line = FromText(name);
    // Every character at which the toolkit would begin a new line of text
    // within a row.  Their mark is the sign on the Return key, which reads
    // plainly as "a new line here" and which the common fonts draw; the two
    // characters "\n" would look like a folder separator and an 'n'.
    static const wxString breaks(L"\n\r\v\f\u0085\u2028\u2029");
    for (size_t at = line.find_first_of(breaks); at != wxString::npos;
         at = line.find_first_of(breaks, at + 1))
        line[at] = L'\u21B5';
    return line;
}

// As the toolkit's own: the widest line beside the scroll bar, a little
// room, and from three to ten lines high.
wxSize LongListBox::DoGetBestSize() const
{
    int cx = 0, cy = 0;
    GetTextExtent("X", &cx, &cy);
    const int lines = std::clamp(int(GetCount()), 3, 10);
    wxSize best(columnsWidth + 3 * cx + wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, this),
                (cy + 4) * lines);
    CacheBestSize(best);
    return best;
}

void LongListBox::Refill(const wxArrayString& lines)
{
    Empty();
    if (!lines.empty())
        Append(lines);
    if (m_treeview)
        columnsWidth = FitColumns(this, lines);
    InvalidateBestSize();
    // A list emptied and filled again starts at its first line: neither a
    // scroll by the wheel from before nor the one that moving the toolkit's
    // cursor while emptying asked for (now or at the next layout) stays.
    if (!lines.empty())
        SetFirstItem(0);
}
