// List boxes of many lines (file names): rows of one height, filled in a
// time that grows with the list's length, refilled to show their start.
#pragma once

#include <wx/arrstr.h>
#include <wx/listbox.h>

// Makes every row of list one line high, so that the toolkit measures only
// the rows it shows: left to itself it measures every row of a refilled
// list in idle time, seconds for 100,000 lines.  The column then takes its
// width from RefillListBox.  The scroll bars stay shown.  Called once, after
// the list's font is set.
void PrepareLongListBox(wxListBox* list);

// The text a list box, and a window's title, shows for a name (a file
// name, by its bytes): as FromText, with each line break shown as a mark
// on the name's one line.
wxString ListBoxLine(const char* name);

// Replaces the lines of list by lines, widens or narrows its column to the
// widest of them (long lines are reached by scrolling sideways) and shows
// the first line at the top, as a list emptied and filled again does.  A
// caller that wants another line at the top sets it afterwards.
void RefillListBox(wxListBox* list, const wxArrayString& lines);
