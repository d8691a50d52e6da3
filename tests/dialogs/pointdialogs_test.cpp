// The point and area dialogs: typed coordinates to the accepted corners or
// the one refusal that the first failing check shows, the values each field
// proposes, the insert-mode box, and the canvas asking an area through the
// coordinates dialog.
#include "harness/guitest.h"

#include "dialogdriving.h"

#include "app/bitmapwindow.h"
#include "dialogs/generaldialogs.h"
#include "dialogs/pointdialogs.h"
#include "imaging/databitmap.h"

#include "base/floatingpoint.h"

#include <array>
#include <cfloat>
#include <map>

namespace {

// Each case drives one modal dialog from the outside: a script for the dialog is registered first,
// then the dialog is opened through a helper that passes slots of a seven-int array as the
// dialog's in-out arguments. The script types into fields found by label and occurrence index,
// which is how Texts numbers repeated labels, and then presses OK, Return, Cancel or the close
// box. Later openings show what earlier ones accepted, so the order of calls within a test
// matters. The canvas tests convert between picture and data positions around the same dialog.
const char kInvalidPoints[] = "Invalid Points";
const char kPointCoordinates[] = "Point Coordinates";
const char kPlane[] = "Plane 3 Points";
const char kInsert[] = "Insert Image/Picture/2D-Data";
const char kInsertMode[] = "Insert Mode of Source Area";

// The caller's ints: the corners, the points or the insert values, in the
// order of the dialog's arguments.
using Ints = std::array<int, 7>;

// The four ints go in as the admitted area, min x, min y, max x, max y, which the dialog states as
// "[x:y] [x:y]". After OK they come back as the typed corners. After a refusal or Cancel they are
// left as they came.
int AskCorners(Ints& v)
{
    return PointCoordinatesDialog(nullptr, &v[0], &v[1], &v[2], &v[3]);
}

// The six ints are the points x1 y1 x2 y2 x3 y3. Each one that is not negative is proposed in its
// field. maxX and maxY bound every point, with 0 as the minimum.
int AskPlane(Ints& v, int maxX, int maxY)
{
    return Plane3PointsDialog(nullptr, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], maxX, maxY);
}

// Destination x, y, source x, y, width, height and mode; source maxima 99
// and 49, destination maxima 149 and 79.
int AskInsert(Ints& v, bool withMode)
{
    // With a null mode pointer the dialog has no mode box, and v[6] is neither read nor written.
    return InsertAreaDialog(nullptr, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5],
                            withMode ? &v[6] : nullptr, 149, 79, 99, 49);
}

// seen counts how often each label has occurred, giving every field its occurrence index.
// InsertFields yields x 0, y 0, w 0, h 0, then x 1 and y 1, so the second x and y address the
// destination fields.
std::vector<ItemValue> Texts(const std::vector<std::pair<const char*, const char*>>& typed)
{
    std::vector<ItemValue> values;
    std::map<std::string, int> seen;
    for (const auto& t : typed)
        values.push_back({TEXT, t.first, seen[t.first]++, t.second});
    return values;
}

// x1 y1 x2 y2 (x3 y3) in field order.
std::vector<ItemValue> Points(std::vector<const char*> texts)
{
    // The i-th text goes to the i-th label, so four texts fill only the corner fields of the point
    // coordinates dialog.
    const char* const labels[6] = {"x1", "y1", "x2", "y2", "x3", "y3"};
    std::vector<std::pair<const char*, const char*>> typed;
    for (size_t i = 0; i < texts.size(); ++i)
        typed.push_back({labels[i], texts[i]});
    return Texts(typed);
}

// The insert fields in the order of the dialog: source x, y, width,
// height, destination x, y ("x" and "y" occur twice).
std::vector<ItemValue> InsertFields(const char* sx, const char* sy, const char* w, const char* h,
                                    const char* dx, const char* dy)
{
    // The argument order follows the fields on screen (source first), whereas AskInsert's ints put
    // the destination first.
    return Texts({{"x", sx}, {"y", sy}, {"w", w}, {"h", h}, {"x", dx}, {"y", dy}});
}

using PointDialogs = GuiTest;

} // namespace

TEST_F(PointDialogs, TypedCoordinatesAreAcceptedOrRefusedAtTheFirstFailingCheck)
{
    // -7 lies outside every bound used here, so any write to an int that should be left alone
    // shows up in the comparison.
    const Ints untouched = {-7, -7, -7, -7, -7, -7, -7};
    const struct {
        const char* title;
        std::function<int(Ints&)> call;
        Ints incoming;
        std::vector<ItemValue> typed;
        const char* refusal;  // null: accepted
        Ints written;         // the caller's ints after OK
    } cases[] = {
        // Bounds 0, 0, 99, 49.
        {kPointCoordinates, AskCorners, {0, 0, 99, 49, -7, -7, -7}, Points({"0", "0", "100", "49"}),
         "Value of x2 must be >= 0 and <= 99", {}},
        {kPointCoordinates, AskCorners, {0, 0, 99, 49, -7, -7, -7}, Points({"0", "50", "100", "0"}),
         "Value of y1 must be >= 0 and <= 49", {}},
        {kPointCoordinates, AskCorners, {0, 0, 99, 49, -7, -7, -7}, Points({"-1", "0", "9", "9"}),
         "Value of x1 must be >= 0 and <= 99", {}},
        {kPointCoordinates, AskCorners, {10, 20, 99, 49, -7, -7, -7}, Points({"5", "abc", "9", "9"}),
         "Value of x1 must be >= 10 and <= 99", {}},
        // A text that is no number reads 0.
        {kPointCoordinates, AskCorners, {10, 20, 99, 49, -7, -7, -7}, Points({"10", "abc", "9", "9"}),
         "Value of y1 must be >= 20 and <= 49", {}},
        // The corners come back as typed, not ordered.
        {kPointCoordinates, AskCorners, {0, 0, 99, 49, -7, -7, -7}, Points({"80", "40", "10", "5"}),
         nullptr, {80, 40, 10, 5, -7, -7, -7}},

        {kPlane, [](Ints& v) { return AskPlane(v, 99, 49); }, untouched,
         Points({"0", "0", "1", "1", "2", "2"}), "The 3 Selected Points to not Determine a Plane", {}},
        {kPlane, [](Ints& v) { return AskPlane(v, 99, 49); }, untouched,
         Points({"0", "0", "1", "1", "2", "-1"}), "Value of y3 must be >= 0 and <= 49", {}},
        {kPlane, [](Ints& v) { return AskPlane(v, 99, 49); }, untouched,
         Points({"100", "0", "1", "1", "2", "-1"}), "Value of x1 must be >= 0 and <= 99", {}},
        {kPlane, [](Ints& v) { return AskPlane(v, 99, 49); }, untouched,
         Points({"0", "0", "99", "0", "0", "49"}), nullptr, {0, 0, 99, 0, 0, 49, -7}},
        // Products of 2^16 differences leave the int range: 65536 * 65536
        // wraps to 0 = 0 * 0 in int arithmetic, and three corners of a
        // square would be refused as one line.
        {kPlane, [](Ints& v) { return AskPlane(v, 65536, 65536); }, untouched,
         Points({"0", "0", "65536", "0", "0", "65536"}), nullptr, {0, 0, 65536, 0, 0, 65536, -7}},
        {kPlane, [](Ints& v) { return AskPlane(v, 2000000000, 2000000000); }, untouched,
         Points({"0", "0", "1000000000", "1000000000", "2000000000", "2000000000"}),
         "The 3 Selected Points to not Determine a Plane", {}},

        // Source maxima 99, 49; destination maxima 149, 79.
        {kInsert, [](Ints& v) { return AskInsert(v, true); }, untouched,
         InsertFields("90", "0", "11", "1", "0", "0"), "Value of Area Width must be >= 1 and <= 10", {}},
        {kInsert, [](Ints& v) { return AskInsert(v, true); }, untouched,
         InsertFields("0", "40", "1", "11", "0", "0"), "Value of Area Height must be >= 1 and <= 10", {}},
        {kInsert, [](Ints& v) { return AskInsert(v, true); }, untouched,
         InsertFields("0", "0", "0", "1", "0", "0"), "Value of Area Width must be >= 1 and <= 100", {}},
        // The destination is checked before the source.
        {kInsert, [](Ints& v) { return AskInsert(v, true); }, untouched,
         InsertFields("100", "0", "1", "1", "150", "0"),
         "Value of Destination x must be >= 0 and <= 149", {}},
        {kInsert, [](Ints& v) { return AskInsert(v, true); }, untouched,
         InsertFields("0", "50", "1", "1", "0", "80"),
         "Value of Destination y must be >= 0 and <= 79", {}},
        {kInsert, [](Ints& v) { return AskInsert(v, true); }, untouched,
         InsertFields("100", "50", "1", "1", "0", "0"), "Value of Source x must be >= 0 and <= 99", {}},
        {kInsert, [](Ints& v) { return AskInsert(v, true); }, untouched,
         InsertFields("0", "50", "1", "1", "0", "0"), "Value of Source y must be >= 0 and <= 49", {}},
        {kInsert, [](Ints& v) { return AskInsert(v, true); }, untouched,
         InsertFields("90", "39", "10", "11", "149", "79"), nullptr, {149, 79, 90, 39, 10, 11, 0}},
    };
    // Each case starts from its own copy of the incoming ints. Values remembered from earlier
    // accepted cases carry over, but every case types all of its fields, so they do not affect it.
    Run([&] {
        for (const auto& c : cases) {
            // Failures are labelled with the dialog and the expected outcome, because all cases
            // run in one loop.
            SCOPED_TRACE(::testing::Message() << c.title << ": "
                                              << (c.refusal ? c.refusal : "accepted"));
            Ints v = c.incoming;
            // When a refusal is expected, the error box with this title and text must appear on
            // OK. A null pointer means OK must close the dialog.
            Refusal refusal = {kInvalidPoints, c.refusal};
            int result = PlayOk(c.title, c.typed, c.refusal ? &refusal : nullptr,
                                [&] { return c.call(v); });
            // A refused case ends in 0 with the incoming ints intact, because the test's driver
            // leaves the dialog without OK. In the bounds cases x1 is checked before y1, so "5"
            // with "abc" reports x1; insert sizes are capped by the source left, e.g. x 90 gives
            // width <= 99-90+1 = 10.
            EXPECT_EQ(c.refusal ? 0 : 1, result);
            EXPECT_EQ(c.refusal ? c.incoming : c.written, v);
        }
    });
}

// Collinearity is checked after the ranges: (0,0) (1,1) (2,-1) is refused for y3. (0,0) (1e9,1e9)
// (2e9,2e9) lies on one line and is refused even near the int limit.
TEST_F(PointDialogs, ReturnInAFieldOfACoordinateDialogPressesOk)
{
    const struct {
        const char* title;
        std::function<int(Ints&)> call;
        Ints incoming;
        const char* field;  // where Return is pressed
        int index;
        Ints written;
    } cases[] = {
        {kPointCoordinates, AskCorners, {0, 0, 99, 49, -7, -7, -7}, "y2", 0, {1, 2, 3, 4, -7, -7, -7}},
        {kPlane, [](Ints& v) { return AskPlane(v, 99, 49); }, {1, 2, 3, 5, 7, 4, -7}, "x1", 0,
         {1, 2, 3, 5, 7, 4, -7}},
        {kInsert, [](Ints& v) { return AskInsert(v, false); }, {1, 2, 3, 4, 5, 6, -7}, "y", 1,
         {1, 2, 3, 4, 5, 6, -7}},
        {"Clip",
         [](Ints& v) { return CoordinatesDialog(nullptr, &v[0], &v[1], &v[2], 99, "Clip"); },
         {1, 5, 9, -7, -7, -7, -7}, "Center Coordinate", 0, {1, 5, 9, -7, -7, -7, -7}},
    };
    Run([&] {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.title);
            ScriptDialog(c.title, [&](DialogDriver& d) {
                // Only this dialog's fields do not show the incoming ints, which are its bounds,
                // so the corners are typed. The other dialogs return their proposed values
                // unchanged.
                if (std::string(c.title) == kPointCoordinates)
                    for (const ItemValue& v : Points({"1", "2", "3", "4"}))
                        d.SetText(v.label, v.index, v.value);
                // Index 1 with label "y" is the second y field of the insert dialog, the
                // destination y.
                d.PressReturn(c.field, c.index);
                EXPECT_FALSE(d.IsOpen());
            });
            Ints v = c.incoming;
            EXPECT_EQ(1, c.call(v));
            EXPECT_EQ(c.written, v);
        }
        // Return runs OK's checks: a refused value keeps the dialog open.
        ScriptDialog(kPointCoordinates, [](DialogDriver& d) {
            d.SetText("x1", 0, "100");
            // The box is scripted before Return, because the refusal appears while Return is being
            // handled.
            ScriptMessageBox(MSG_ERROR, kInvalidPoints, "Value of x1 must be >= 0 and <= 99",
                             ANSWER_OK);
            d.PressReturn("x1");
            EXPECT_TRUE(d.IsOpen());
            d.PressButton(DIALOG_CANCEL);
        });
        Ints v = {0, 0, 99, 49, -7, -7, -7};
        EXPECT_EQ(0, AskCorners(v));
        // No scripted box is left over, so Return really raised the refusal.
        EXPECT_EQ(0u, PendingScriptedBoxes());
    });
}

TEST_F(PointDialogs, PointCoordinatesShowsTheLastCornersAndTakesTheIncomingOnesAsBounds)
{
    Run([] {
        Ints v = {0, 0, 99, 49};
        ScriptDialog(kPointCoordinates, [](DialogDriver& d) {
            EXPECT_TRUE(HasItem(d, "Valid Coordinates:  [0:0] [99:49]"));
            // The fields start at the last accepted corners, not at the incoming bounds.
            ExpectShown(d, Points({"0", "0", "0", "0"}));
            SetAll(d, Points({"99", "49", "3", "4"}));
            d.PressButton(DIALOG_OK);
        });
        EXPECT_EQ(1, AskCorners(v));
        EXPECT_EQ((Ints{99, 49, 3, 4}), v);

        // Other bounds: the fields still show the corners of the last OK,
        // which now lie outside.
        v = {5, 5, 20, 30};
        ScriptDialog(kPointCoordinates, [](DialogDriver& d) {
            EXPECT_TRUE(HasItem(d, "Valid Coordinates:  [5:5] [20:30]"));
            ExpectShown(d, Points({"99", "49", "3", "4"}));
            // The shown x1 of 99 lies above the new maximum of 20, so OK is refused until the
            // value is changed.
            ExpectRefusedOk(d, {kInvalidPoints, "Value of x1 must be >= 5 and <= 20"});
            d.PressButton(DIALOG_CANCEL);
        });
        EXPECT_EQ(0, AskCorners(v));
        EXPECT_EQ((Ints{5, 5, 20, 30}), v);
    });
}

TEST_F(PointDialogs, Plane3PointsProposesTheCallersPointsOrTheLastAccepted)
{
    Run([] {
        Ints v = {1, 2, 3, 4, 0, 9, -7};
        ScriptDialog(kPlane, [](DialogDriver& d) {
            EXPECT_TRUE(HasItem(d, "Valid Range:  [0:0] [99:49]"));
            ExpectShown(d, Points({"1", "2", "3", "4", "0", "9"}));
            SetAll(d, Points({"11", "12", "13", "14", "15", "1"}));
            d.PressButton(DIALOG_OK);
        });
        EXPECT_EQ(1, AskPlane(v, 99, 49));
        EXPECT_EQ((Ints{11, 12, 13, 14, 15, 1, -7}), v);

        // A negative value proposes nothing: its field shows the last one.
        v = {-1, 5, -3, 0, 40, -100, -7};
        ScriptDialog(kPlane, [](DialogDriver& d) {
            // Field by field: -1 shows the last 11, 5 is kept, -3 shows 13, and 0 is kept because
            // zero is not negative. Then 40 is kept and -100 shows the last 1.
            ExpectShown(d, Points({"11", "5", "13", "0", "40", "1"}));
            d.PressButton(DIALOG_CANCEL);
        });
        EXPECT_EQ(0, AskPlane(v, 99, 49));
        EXPECT_EQ((Ints{-1, 5, -3, 0, 40, -100, -7}), v);
    });
}

TEST_F(PointDialogs, InsertModeBoxOnlyWithAModeAndShowingTheModeAcceptedLast)
{
    Run([] {
        Ints v = {-1, -1, -1, -1, -1, -1, -7};
        ScriptDialog(kInsert, [](DialogDriver& d) {
            EXPECT_TRUE(HasItem(d, "Source  (Valid Coordinates: [0:99] [0:49])"));
            EXPECT_TRUE(HasItem(d, "Size of Source Area"));
            EXPECT_TRUE(HasItem(d, "Destination  (Valid Coordinates: [0:149] [0:79])"));
            // The first defaults: corners 0, size 1 x 1, the whole area.
            ExpectShown(d, InsertFields("0", "0", "1", "1", "0", "0"));
            // The radio value is read as text; on this first opening it is mode 0.
            EXPECT_EQ("0", Shown(d, RADIO, kInsertMode, 0));
            SetAll(d, InsertFields("5", "6", "7", "8", "9", "10"));
            d.SetRadio(kInsertMode, 0, INSERT_MASK_ONLY);
            d.PressButton(DIALOG_OK);
        });
        EXPECT_EQ(1, AskInsert(v, true));
        EXPECT_EQ((Ints{9, 10, 5, 6, 7, 8, INSERT_MASK_ONLY}), v);

        // Without a mode: no box, and the mode is neither read nor written.
        v = {-1, 3, -1, -1, 2, -1, -7};
        ScriptDialog(kInsert, [](DialogDriver& d) {
            EXPECT_FALSE(HasItem(d, kInsertMode));
            // Mapping the ints (dest x, dest y, src x, src y, w, h) = (-1, 3, -1, -1, 2, -1): each
            // -1 shows the last accepted value, so the fields read src 5 6, size 2 8, dest 9 3.
            ExpectShown(d, InsertFields("5", "6", "2", "8", "9", "3"));
            d.PressButton(DIALOG_OK);
        });
        EXPECT_EQ(1, AskInsert(v, false));
        EXPECT_EQ((Ints{9, 3, 5, 6, 2, 8, -7}), v);

        v[6] = -7;
        ScriptDialog(kInsert, [](DialogDriver& d) {
            // The box shows the mode accepted in the first opening, because the modeless opening
            // in between did not touch it.
            EXPECT_EQ("3", Shown(d, RADIO, kInsertMode, 0));
            d.PressButton(DIALOG_OK);
        });
        EXPECT_EQ(1, AskInsert(v, true));
        EXPECT_EQ(INSERT_MASK_ONLY, v[6]);
    });
}

TEST_F(PointDialogs, SaveOptionsAcceptsBothBoxesCleared)
{
    Run([] {
        char xy = 7, z = 7;
        ScriptDialog("Save Options", [](DialogDriver& d) {
            // XY starts checked and Z cleared. Clearing XY leaves both boxes cleared, and OK still
            // accepts this and writes 0 to each char.
            EXPECT_EQ("1", Shown(d, CHECK, "Save XY-Coordinates", 0));
            EXPECT_EQ("0", Shown(d, CHECK, "Save Z-Values", 0));
            d.SetCheck("Save XY-Coordinates", 0, false);
            d.PressButton(DIALOG_OK);
        });
        EXPECT_EQ(1, SaveOptionsDialog(nullptr, &xy, &z));
        EXPECT_EQ(0, xy);
        EXPECT_EQ(0, z);

        ScriptDialog("Save Options", [](DialogDriver& d) {
            // The cleared XY box is remembered. Cancel discards the checked Z box and leaves both
            // chars at 7.
            EXPECT_EQ("0", Shown(d, CHECK, "Save XY-Coordinates", 0));
            d.SetCheck("Save Z-Values", 0, true);
            d.PressButton(DIALOG_CANCEL);
        });
        xy = z = 7;
        EXPECT_EQ(0, SaveOptionsDialog(nullptr, &xy, &z));
        EXPECT_EQ(7, xy);
        EXPECT_EQ(7, z);
    });
}

// ---- Asking an area from a picture canvas ---------------------------------------

namespace {

DataBitmapWindow* DataWindow(int w, int h, const char* name)
{
    // Every cell gets a distinct value 0.5x - 0.25y. The byte picture is scaled over the whole
    // double range, and the window receives the data, the picture and the palette.
    DoubleField data(w, h, false);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            data.rows[y][x] = 0.5 * x - 0.25 * y;
    data.kind = KIND_2D_DATA;
    ByteField display = data.ToByteField(-DBL_MAX, DBL_MAX);
    return new DataBitmapWindow(data, display, name, theBuiltinPalettes(PALETTE_JET));
}

void Close(ChildWindow* w)
{
    // The window is marked as saved before the forced close, then events are pumped so that the
    // close is carried out.
    w->saved = 1;
    w->frame->Close(true);
    Pump(20);
}

// A canvas whose data positions have their origin in the middle of the
// picture and y upwards, as a spectrum's would: the corners of the picture
// come out of ToData unordered in y.
class CentredCanvas : public BitmapCanvas {
public:
    using BitmapCanvas::BitmapCanvas;
    // For a 100 x 50 window, picture (0,0) becomes data (-50,25) and (99,49) becomes (49,-24).
    void ToData(int* x, int* y) override
    {
        *x -= window->width / 2;
        *y = window->height / 2 - *y;
    }
    // This is the inverse of ToData. Data (-50,25) maps back to (0,0) and data (0,0) to (50,25).
    void FromData(int* x, int* y) override
    {
        *x += window->width / 2;
        *y = window->height / 2 - *y;
    }
};

// Answers the coordinates dialog with the corners typed, after checking the
// admitted area it states.
void ScriptCorners(const char* range, std::vector<const char*> corners)
{
    ScriptDialog(kPointCoordinates, [range, corners](DialogDriver& d) {
        // The streamed range names the failing expectation, because one lambda serves several
        // calls.
        EXPECT_TRUE(HasItem(d, range)) << range;
        SetAll(d, Points(corners));
        d.PressButton(DIALOG_OK);
    });
}

} // namespace

TEST_F(PointDialogs, AskAreaWithoutASelectionAsksTheCornersOfThePicture)
{
    Run([&] {
        DataBitmapWindow* w = DataWindow(100, 50, (workFolder + "/area.bin").c_str());
        BitmapCanvas* c = w->canvas;
        // No rectangle is drawn, so each call below has to ask through the coordinates dialog.
        ASSERT_FALSE(c->HasRectangle());
        int x0 = -7, y0 = -7, x1 = -7, y1 = -7;

        ScriptCorners("Valid Coordinates:  [0:0] [99:49]", {"70", "40", "10", "5"});
        EXPECT_TRUE(c->AskArea(&x0, &y0, &x1, &y1));
        // AskArea returns the corners as typed. GetRectangleOrAsk returns the same corners
        // ordered, smaller first, as shown next.
        EXPECT_EQ((std::array<int, 4>{70, 40, 10, 5}), (std::array<int, 4>{x0, y0, x1, y1}));

        ScriptCorners("Valid Coordinates:  [0:0] [99:49]", {"70", "40", "10", "5"});
        EXPECT_TRUE(c->GetRectangleOrAsk(&x0, &y0, &x1, &y1));
        EXPECT_EQ((std::array<int, 4>{10, 5, 70, 40}), (std::array<int, 4>{x0, y0, x1, y1}));

        // With line drawing active and no line drawn, GetLineOrAsk asks too. It keeps the typed
        // order, so (99,0) stays the first point.
        SetDrawMode(DRAW_LINE);
        c->SyncDrawMode();
        ASSERT_FALSE(c->HasLine());
        ScriptCorners("Valid Coordinates:  [0:0] [99:49]", {"99", "0", "0", "49"});
        EXPECT_TRUE(c->GetLineOrAsk(&x0, &y0, &x1, &y1));
        EXPECT_EQ((std::array<int, 4>{99, 0, 0, 49}), (std::array<int, 4>{x0, y0, x1, y1}));

        // Cancel gives false and leaves the ints.
        x0 = y0 = x1 = y1 = -7;
        ScriptDialog(kPointCoordinates, [](DialogDriver& d) { d.PressButton(DIALOG_CANCEL); });
        EXPECT_FALSE(c->GetLineOrAsk(&x0, &y0, &x1, &y1));
        // The close box acts like Cancel: false is returned and the ints stay at -7.
        ScriptDialog(kPointCoordinates, [](DialogDriver& d) { d.PressCloseBox(); });
        EXPECT_FALSE(c->AskArea(&x0, &y0, &x1, &y1));
        EXPECT_EQ((std::array<int, 4>{-7, -7, -7, -7}), (std::array<int, 4>{x0, y0, x1, y1}));
        Close(w);
    });
}

TEST_F(PointDialogs, AskAreaProposesDataPositionsAndReturnsPicturePositions)
{
    Run([&] {
        DataBitmapWindow* w = DataWindow(100, 50, (workFolder + "/centred.bin").c_str());
        // Made on the window's frame beside its own canvas; only the
        // conversions differ.
        auto* canvas = new CentredCanvas(static_cast<BitmapFrame*>(w->frame), w);
        // The picture's corners (0, 0) and (99, 49) in data positions,
        // ordered: x -50..49, y -24..25.
        ScriptCorners("Valid Coordinates:  [-50:-24] [49:25]", {"-50", "25", "0", "0"});
        int x0, y0, x1, y1;
        EXPECT_TRUE(canvas->AskArea(&x0, &y0, &x1, &y1));
        // The typed (-50,25) and (0,0) are converted back through FromData to (0,0) and (50,25).
        EXPECT_EQ((std::array<int, 4>{0, 0, 50, 25}), (std::array<int, 4>{x0, y0, x1, y1}));
        canvas->Destroy();
        Close(w);
    });
}
