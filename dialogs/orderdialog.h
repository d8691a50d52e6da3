// The order picker: eighteen bars, one per fringe order around a proposed
// order, each in the colour that the window's palette gives that order;
// a press on a bar picks its order.  Unlike the parameter dialogs it has no
// fields and no buttons: the press is the answer.
#pragma once

#include <wx/window.h>

// Shows the bars of the orders order - 8 (top) to order + 9 (bottom) in a
// modal box "Order" at the top left of the screen, the pointer on the bar
// of order, the parent inactive meanwhile.  palette is a palette record
// (769 bytes); a bar whose order lies outside 0..255 shows the colour of
// the nearest entry.  Returns the order pressed with the left or right
// button, or -1 when the box was closed without a pick.
int OrderDialog(wxWindow* parent, int order, const unsigned char* palette);
