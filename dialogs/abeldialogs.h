// The parameter dialogs of the Abel inversion methods: f-interpolation,
// the Fourier method, Backus-Gilbert, and the number of radial projections
// of the radial convolution and radial ART.
//
// Every pointer is in/out; a null pointer leaves its item out.  The Show
// boxes (and Backus-Gilbert's "Relative Error Assumed as Constant") keep
// their new state the moment they are clicked, so a changed box is the
// next default even after Cancel.  With both left and centre given, the
// dialog shows them and checks them against B = 2 x centre (as it was
// when the dialog opened): 0 <= left < B and left < centre <= B; on OK
// they receive the accepted coordinates.  Each returns 1 on OK and 0 on
// Cancel, and on 0 writes nothing.  The callers write the protocol.
#pragma once

class wxWindow;

// high brings in the largest number of cubic polynoms the caller accepts;
// the remembered number is lowered to it.  On OK low and high both
// receive the accepted number.
int AbelFInterpolationDialog(wxWindow* parent, int* low, int* high, int* showIntegral,
                             int* showDeviation, int* show2D, int* left, int* centre);

// The orders of the model function, 0 <= min <= max <= 40; the best-order
// search flag always receives 0 (the dialog does not offer the search).
// With coordinates, orders that outnumber the independent points of the
// profile (AbelFourierOrdersCheck) are refused; without them the caller
// checks that.
int AbelFourierDialog(wxWindow* parent, int* minOrder, int* maxOrder, int* bestOrderSearch,
                      int* showIntegral, int* showDeviation, int* show2D, int* left,
                      int* centre);

// The tradeoff parameter in [0, 1).
int AbelBackusGilbertDialog(wxWindow* parent, double* tradeoff, int* showIntegral,
                            int* showDeviation, int* show2D, int* constantError, int* left,
                            int* centre);

// The number of radial projections, >= 1.
int AbelProjectionsDialog(wxWindow* parent, int* count, int* showIntegral, int* showDeviation,
                          int* show2D, int* left, int* centre);
