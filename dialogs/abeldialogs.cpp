/*
 * Builds and runs the four Abel parameter dialogs from a shared row builder and one static record
 * per method. Each record keeps the last accepted values, which become the next defaults. A public
 * function clears the shared call record through StartCall, adds its fields, the optional
 * coordinate pair and the optional Show boxes, then runs the dialog in Finish. OK reaches the
 * method's Accept function through its callback. Accept checks its own fields, then the
 * coordinates through CheckCoordinates, and stores values only when all of them pass. On a nonzero
 * result the public function copies the stored values out, and WriteCommon adds the Show states
 * and the coordinates.
 */
#include "dialogs/abeldialogs.h"

#include "dialogs/dialogpattern.h"

#include "base/floatingpoint.h"
#include "base/shell.h"
#include "processing/oned/abel.h"

#include <climits>
#include <cmath>

namespace {

const char kAbelError[] = "Error in Abel Inversion";
const int kFieldWidth = 290;
const char kLeftLabel[] = "Left Coordinate";
const char kCentreLabel[] = "Center Coordinate";
const char* const kShowLabels[3] = {"Show Integral of Reconstructed Data",
                                    "Show Deviation from Input Data",
                                    "Show Radial Symmetric 2D-Data"};

// The three Show states a dialog remembers.
struct ShowStates {
    // Kept inside each method's static record, so each method remembers its own boxes; 0 means
    // unchecked and 1 checked.
    int state[3] = {0, 0, 0};
};

// The items and values of the dialog that is open.  Only one Abel dialog
// is open at a time; every call starts from a cleared record, so a
// callback never sees the items of an earlier call.
struct AbelCall {
    // Set by StartCall; the two coordinate text pointers point into this box and are nulled by
    // Finish once it has run.
    ThisDialogBox* box = nullptr;
    wxTextCtrl* leftText = nullptr;   // null without coordinates
    wxTextCtrl* centreText = nullptr;
    int bound = 0;                    // B = 2 x the caller's centre
    // left and centre hold what CheckCoordinates accepted; result is the flag handed to OkOrCancel
    // and tested after Finish, where nonzero means OK.
    int left = 0;
    int centre = 0;
    int result = 0;
    int rowsMade = 0;
};

// A single static record, so the box callbacks, which receive no pointer to it, can still reach
// the open call.
AbelCall& TheCall()
{
    static AbelCall call;
    return call;
}

AbelCall& StartCall(wxWindow* parent, const char* title,
                    void (*callback)(ThisDialogBox& box, int clientId))
{
    AbelCall& c = TheCall();
    // Assigning a fresh record also resets rowsMade, so the first item of this call gets no
    // leading new line.
    c = AbelCall();
    c.box = NewParameterDialog(parent, title, callback);
    return c;
}

// Every item stands on a row of its own.
ThisDialogBox& NextRow()
{
    AbelCall& c = TheCall();
    // Post-increment: the first item sees 0 and adds no line, and every later item starts a new
    // one.
    if (c.rowsMade++ > 0)
        c.box->NewLine();
    return *c.box;
}

wxTextCtrl* AddField(const char* label, const std::string& value)
{
    return NextRow().AddText(label, value.c_str(), kFieldWidth);
}

// A check box whose state is stored in state the moment it is clicked.
void AddImmediateCheck(const char* label, int& state)
{
    wxCheckBox* check = NextRow().AddCheckBox(label, state != 0);
    // state lives in a static method record, so the pointer outlives the box; a click changes it
    // even if the dialog is later cancelled.
    int* stored = &state;
    check->Bind(wxEVT_CHECKBOX, [stored](wxCommandEvent& event) {
        *stored = event.IsChecked() ? 1 : 0;
    });
}

void AddCoordinates(AbelCall& c, const int* left, const int* centre)
{
    // With either pointer missing no coordinate row is added, leftText stays null and
    // CheckCoordinates accepts without reading anything.
    if (!left || !centre)
        return;
    c.leftText = AddField(kLeftLabel, IntText(*left));
    c.centreText = AddField(kCentreLabel, IntText(*centre));
    // Twice the centre, saturated: the bound is shown in the messages.
    long long bound = 2LL * *centre;
    // Computed in 64 bits so a huge centre saturates at INT_MAX instead of overflowing; centre 100
    // gives bound 200.
    c.bound = bound > INT_MAX ? INT_MAX : bound < INT_MIN ? INT_MIN : int(bound);
}

void AddShowBoxes(ShowStates& shows, int* const pointers[3])
{
    // A Show box exists only where the caller's pointer is non-null; the array index picks the
    // label.
    for (int i = 0; i < 3; ++i)
        if (pointers[i])
            AddImmediateCheck(kShowLabels[i], shows.state[i]);
}

void Finish(AbelCall& c)
{
    c.box->AddOkCancel();
    RunParameterDialog(c.box);
    // Nulled only after the dialog has run, because CheckCoordinates reads these fields from the
    // OK callback.
    c.leftText = c.centreText = nullptr;
}

// The coordinate checks shared by the four dialogs; true without
// coordinates.
bool CheckCoordinates(ThisDialogBox& box)
{
    AbelCall& c = TheCall();
    if (!c.leftText)
        return true;
    int left = 0, centre = 0;
    // Example: centre 100 gives bound 200, so left must be 0..199 and centre left+1..200; left 50
    // with centre 201 fails the second test.
    if (!ReadIntField(c.leftText, left) || left < 0 || left >= c.bound) {
        RefuseValue(box, kAbelError, "Left Coordinate must be >= 0 and < %d", c.bound);
        return false;
    }
    if (!ReadIntField(c.centreText, centre) || centre <= left || centre > c.bound) {
        RefuseValue(box, kAbelError, "Center Coordinate must be > %d and <= %d", left, c.bound);
        return false;
    }
    // Stored only when both pass; the method checks and WriteCommon read them from here.
    c.left = left;
    c.centre = centre;
    return true;
}

// After OK: the Show states and the accepted coordinates to the caller.
void WriteCommon(const ShowStates& shows, int* const pointers[3], int* left, int* centre)
{
    for (int i = 0; i < 3; ++i)
        if (pointers[i])
            *pointers[i] = shows.state[i];
    // Mirrors AddCoordinates: coordinates were only shown and accepted when both pointers were
    // given.
    if (left && centre) {
        *left = TheCall().left;
        *centre = TheCall().centre;
    }
}

// ---- f-interpolation ------------------------------------------------------------

struct FInterpolation {
    wxTextCtrl* countText = nullptr;
    // low and high always receive the same accepted count; high is the default shown next time.
    int low = 2;
    int high = 2;
    int maximum = 2;  // the caller's, overwritten on every call
    ShowStates shows;
};

FInterpolation& TheFInterpolation()
{
    static FInterpolation state;
    return state;
}

bool AcceptFInterpolation(ThisDialogBox& box)
{
    FInterpolation& s = TheFInterpolation();
    int n = 0;
    // maximum is this call's *high; with maximum 30, a count of 2..30 passes here.
    if (!ReadIntField(s.countText, n) || n < 2 || n > s.maximum) {
        RefuseValue(box, kAbelError, "Lower Limit for Number of Cubic Polynoms must be >= 2 and <= %d",
                    s.maximum);
        return false;
    }
    if (!CheckCoordinates(box))
        return false;
    AbelCall& c = TheCall();
    // With coordinates the count may not exceed the points from left to centre: left 10 and centre
    // 50 allow at most 40.
    if (c.leftText && n > c.centre - c.left) {
        RefuseValue(box, kAbelError, "Number of Cubic Polynoms must be <= %d", c.centre - c.left);
        return false;
    }
    s.low = s.high = n;
    return true;
}

void FInterpolationCallback(ThisDialogBox& box, int clientId)
{
    OkOrCancel(box, clientId, TheCall().result, AcceptFInterpolation);
}

// ---- Fourier method ---------------------------------------------------------------

struct Fourier {
    wxTextCtrl* minText = nullptr;
    wxTextCtrl* maxText = nullptr;
    int minOrder = 1;
    int maxOrder = 15;
    ShowStates shows;
};

Fourier& TheFourier()
{
    static Fourier state;
    return state;
}

bool AcceptFourier(ThisDialogBox& box)
{
    Fourier& s = TheFourier();
    int m = 0, M = 0;
    if (!ReadIntField(s.minText, m) || m < 0 || m > kAbelMaxOrder) {
        RefuseValue(box, kAbelError, "Minimum Order of Model Function must be >= 0 and <= %d",
                    kAbelMaxOrder);
        return false;
    }
    if (!ReadIntField(s.maxText, M) || M < m || M > kAbelMaxOrder) {
        RefuseValue(box, kAbelError, "Maximum Order of Model Function must be >= %d and <= %d", m,
                    kAbelMaxOrder);
        return false;
    }
    // Order 0 passes the range test but still needs a Yes; any other answer refuses OK.
    if (m == 0 &&
        ThisMessageBox(box.GetParent(),
                       "It is not Recommended to Use 0th Order Model Function.\nContinue Anyway?",
                       kAbelError, MSG_YESNO) != ANSWER_YES)
        return false;
    if (!CheckCoordinates(box))
        return false;
    AbelCall& c = TheCall();
    if (c.leftText) {
        // An empty string means the orders fit the span from left to centre; any other text is the
        // refusal shown to the user.
        std::string refusal = AbelFourierOrdersCheck(c.left, c.centre, m, M);
        if (!refusal.empty()) {
            RefuseValue(box, kAbelError, "%s", refusal.c_str());
            return false;
        }
    }
    s.minOrder = m;
    s.maxOrder = M;
    return true;
}

void FourierCallback(ThisDialogBox& box, int clientId)
{
    OkOrCancel(box, clientId, TheCall().result, AcceptFourier);
}

// ---- Backus-Gilbert -----------------------------------------------------------------

struct BackusGilbert {
    wxTextCtrl* tradeoffText = nullptr;
    double tradeoff = 5e-07;
    // Offered only when the caller passes a constantError pointer, and written back only then.
    int constantError = 0;
    ShowStates shows;
};

BackusGilbert& TheBackusGilbert()
{
    static BackusGilbert state;
    return state;
}

bool AcceptBackusGilbert(ThisDialogBox& box)
{
    BackusGilbert& s = TheBackusGilbert();
    double t = ReadCheckedDoubleField(s.tradeoffText);
    // Written as a negated range test, so NaN, for which both comparisons are false, is refused
    // too.
    if (!(t >= 0.0 && t < 1.0)) {
        RefuseValue(box, kAbelError, "Tradeoff Parameter must be in the Intervall [0,1)");
        return false;
    }
    if (!CheckCoordinates(box))
        return false;
    s.tradeoff = t;
    return true;
}

void BackusGilbertCallback(ThisDialogBox& box, int clientId)
{
    OkOrCancel(box, clientId, TheCall().result, AcceptBackusGilbert);
}

// ---- Radial projections --------------------------------------------------------------

struct Projections {
    wxTextCtrl* countText = nullptr;
    int count = 10;
    ShowStates shows;
};

Projections& TheProjections()
{
    static Projections state;
    return state;
}

bool AcceptProjections(ThisDialogBox& box)
{
    Projections& s = TheProjections();
    int n = 0;
    if (!ReadIntField(s.countText, n) || n < 1) {
        RefuseValue(box, kAbelError, "Number of Projections must be > 0");
        return false;
    }
    if (!CheckCoordinates(box))
        return false;
    s.count = n;
    return true;
}

void ProjectionsCallback(ThisDialogBox& box, int clientId)
{
    OkOrCancel(box, clientId, TheCall().result, AcceptProjections);
}

} // namespace

int AbelFInterpolationDialog(wxWindow* parent, int* low, int* high, int* showIntegral,
                             int* showDeviation, int* show2D, int* left, int* centre)
{
    // Without the required pointers no dialog is shown and 0 is returned, as on Cancel.
    if (!low || !high)
        return 0;
    FInterpolation& s = TheFInterpolation();
    s.maximum = *high;
    // A remembered count above this call's maximum is lowered: a remembered 20 with high 12 shows
    // 12.
    if (s.high > s.maximum)
        s.low = s.high = s.maximum;
    AbelCall& c = StartCall(parent, "Abel Inversion: f-Interpolation", FInterpolationCallback);
    s.countText = AddField("Number of Cubic Polynoms", IntText(s.high));
    AddCoordinates(c, left, centre);
    int* const shows[3] = {showIntegral, showDeviation, show2D};
    AddShowBoxes(s.shows, shows);
    Finish(c);
    s.countText = nullptr;
    // On Cancel nothing is written, though Show boxes clicked during the call keep their new
    // states.
    if (!c.result)
        return 0;
    *low = s.low;
    *high = s.high;
    WriteCommon(s.shows, shows, left, centre);
    return 1;
}

int AbelFourierDialog(wxWindow* parent, int* minOrder, int* maxOrder, int* bestOrderSearch,
                      int* showIntegral, int* showDeviation, int* show2D, int* left,
                      int* centre)
{
    if (!minOrder || !maxOrder)
        return 0;
    Fourier& s = TheFourier();
    AbelCall& c = StartCall(parent, "Abel Inversion: Fourier Method", FourierCallback);
    s.minText = AddField("Minimum Order of Model Function", IntText(s.minOrder));
    s.maxText = AddField("Maximum Order of Model Function", IntText(s.maxOrder));
    AddCoordinates(c, left, centre);
    int* const shows[3] = {showIntegral, showDeviation, show2D};
    AddShowBoxes(s.shows, shows);
    Finish(c);
    s.minText = s.maxText = nullptr;
    if (!c.result)
        return 0;
    *minOrder = s.minOrder;
    *maxOrder = s.maxOrder;
    // When given, the flag is always set to 0; the dialog has no item for the search.
    if (bestOrderSearch)
        *bestOrderSearch = 0;
    WriteCommon(s.shows, shows, left, centre);
    return 1;
}

int AbelBackusGilbertDialog(wxWindow* parent, double* tradeoff, int* showIntegral,
                            int* showDeviation, int* show2D, int* constantError, int* left,
                            int* centre)
{
    if (!tradeoff)
        return 0;
    BackusGilbert& s = TheBackusGilbert();
    AbelCall& c = StartCall(parent, "Abel Inversion: Backus-Gilbert Method", BackusGilbertCallback);
    s.tradeoffText =
        AddField("Tradeoff Parameter [0,1)", FormattedDouble("%.12g", s.tradeoff));
    AddCoordinates(c, left, centre);
    if (constantError)
        AddImmediateCheck("Relative Error Assumed as Constant", s.constantError);
    int* const shows[3] = {showIntegral, showDeviation, show2D};
    AddShowBoxes(s.shows, shows);
    Finish(c);
    s.tradeoffText = nullptr;
    if (!c.result)
        return 0;
    *tradeoff = s.tradeoff;
    if (constantError)
        *constantError = s.constantError;
    WriteCommon(s.shows, shows, left, centre);
    return 1;
}

int AbelProjectionsDialog(wxWindow* parent, int* count, int* showIntegral, int* showDeviation,
                          int* show2D, int* left, int* centre)
{
    if (!count)
        return 0;
    Projections& s = TheProjections();
    AbelCall& c = StartCall(parent, "Abel Inversion", ProjectionsCallback);
    s.countText = AddField("Number of Radial Projections", IntText(s.count));
    AddCoordinates(c, left, centre);
    int* const shows[3] = {showIntegral, showDeviation, show2D};
    AddShowBoxes(s.shows, shows);
    Finish(c);
    s.countText = nullptr;
    if (!c.result)
        return 0;
    *count = s.count;
    WriteCommon(s.shows, shows, left, centre);
    return 1;
}
