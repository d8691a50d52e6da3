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
                list->GTKDisableEvents();
                GtkTreePath* last = gtk_tree_path_new_from_indices(lines - 1, -1);
                gtk_tree_view_set_cursor(view, last, nullptr, FALSE);
                gtk_tree_path_free(last);
                list->GTKEnableEvents();
            }
        }
    }
    list->Clear();
}
