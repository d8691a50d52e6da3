#include "app/listbox.h"

#include <gtk/gtk.h>

void EmptyListBox(wxListBox* list)
{
    if (!list)
        return;
    GtkTreeView* view = list->m_treeview;
    const int lines = int(list->GetCount());
    if (view && lines > 1) {
        GtkTreePath* cursor = nullptr;
        gtk_tree_view_get_cursor(view, &cursor, nullptr);
        if (cursor) {
            const int at = gtk_tree_path_get_indices(cursor)[0];
            gtk_tree_path_free(cursor);
            if (at < lines - 1) {
                // Moving the cursor selects its line: the list's own
                // selection events stay quiet, as they do during the Clear.
                // It also scrolls the view to the line, which would leave
                // the refilled list scrolled: the view stays where it was.
                GtkAdjustment* scroll = gtk_scrollable_get_vadjustment(GTK_SCROLLABLE(view));
                const double top = scroll ? gtk_adjustment_get_value(scroll) : 0.0;
                list->GTKDisableEvents();
                GtkTreePath* last = gtk_tree_path_new_from_indices(lines - 1, -1);
                gtk_tree_view_set_cursor(view, last, nullptr, FALSE);
                gtk_tree_path_free(last);
                list->GTKEnableEvents();
                if (scroll)
                    gtk_adjustment_set_value(scroll, top);
            }
        }
    }
    list->Clear();
}
