// List boxes of many lines (file names): rows of one height, filled in a
// time that grows with the list's length, refilled to show their start and
// emptied as cheaply when their window goes.
#pragma once

#include <wx/arrstr.h>
#include <wx/listbox.h>

class wxFont;

// A list of many lines in which the user marks any number (wxLB_EXTENDED).
// Every row is one line high, so that the toolkit measures only the rows it
// shows: left to itself it measures every row of a refilled list in idle
// time, seconds for 100,000 lines.  The column takes its width from Refill.
// The scroll bars stay shown.
class LongListBox : public wxListBox {
public:
    // An empty list in font, or in the parent's font when font is null.
    LongListBox(wxWindow* parent, const wxFont* font, const wxString& name = wxListBoxNameStr);
    // Empties the list before the toolkit's own destruction does, which
    // takes time n^2 for a clicked list of n lines (see Empty).
    ~LongListBox() override;

    // Replaces the lines by lines, widens or narrows the column to the
    // widest of them (long lines are reached by scrolling sideways) and
    // shows the first line at the top, as a list emptied and filled again
    // does.  A caller that wants another line at the top sets it afterwards.
    void Refill(const wxArrayString& lines);

protected:
    // The toolkit's own best size measures every line for the widest, a
    // second for 100,000 lines each time a window is laid out: here the
    // width is that of the column, which Refill has set.
    wxSize DoGetBestSize() const override;

private:
    void Empty();

    int columnsWidth = 0;  // the widths of the columns from the last Refill
};

// The text a list box, and a window's title, shows for a name (a file
// name, by its bytes): as FromText, with each line break shown as a mark
// on the name's one line.
wxString ListBoxLine(const char* name);
