// The paged point editor: pages of ten points, the refusals of a page and
// of the whole list with the page that holds the fault, point lists saved
// and loaded as text, and the picture canvas asking its points when none
// were picked.
#include "harness/guitest.h"

#include "dialogdriving.h"

#include "app/bitmapwindow.h"
#include "dialogs/dialogpattern.h"
#include "dialogs/multipointdialog.h"
#include "imaging/databitmap.h"

#include "base/floatingpoint.h"
#include "base/seams.h"
#include "base/shell.h"
#include "data/doublearray.h"
#include "data/intfield.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

namespace {

const char kDefineXY[] = "Define Coordinates X,Y";
const char kDefineZ[] = "Define Values at Coordinates X,Y";
const char kInvalidPoint[] = "Invalid Point";

// The fields of a page are the dialog's unlabelled text fields, row by
// row: x, y and, with values, the value.
int Field(int row, int column, bool withValues)
{
    return row * (withValues ? 3 : 2) + column;
}

void TypeXY(DialogDriver& d, int row, const char* x, const char* y)
{
    d.SetText("", Field(row, 0, false), x);
    d.SetText("", Field(row, 1, false), y);
}

// Rows from..to-1 of a coordinate page typed as (row + offset, 1).
void TypeRows(DialogDriver& d, int from, int to, int offset = 0)
{
    for (int i = from; i < to; ++i)
        TypeXY(d, i, std::to_string(i + offset).c_str(), "1");
}

void SetValue(DialogDriver& d, int row, const char* value)
{
    d.SetText("", Field(row, 2, true), value);
}

std::string ValueShown(DialogDriver& d, int row)
{
    return d.GetText("", Field(row, 2, true));
}

// n points (i, 2 i).
IntField Points(int n)
{
    IntField f;
    f.Create(2, n, false);
    for (int i = 0; i < n; ++i)
        f.rows[i][0] = i, f.rows[i][1] = 2 * i;
    return f;
}

DoubleArray Values(const std::vector<double>& v)
{
    DoubleArray a(int(v.size()), false);
    for (size_t i = 0; i < v.size(); ++i)
        a.items[i] = v[i];
    return a;
}

std::vector<double> ValuesOf(const DoubleArray& a)
{
    return a.IsEmpty() ? std::vector<double>() : std::vector<double>(a.items, a.items + a.length);
}

std::vector<int> XYOf(const IntField& f)
{
    std::vector<int> xy;
    for (int i = 0; !f.IsEmpty() && i < f.height; ++i)
        xy.push_back(f.rows[i][0]), xy.push_back(f.rows[i][1]);
    return xy;
}

// Presses the button, which must be refused with exactly this box; the
// dialog stays open.
void ExpectRefused(DialogDriver& d, int button, const char* caption, const char* text)
{
    ScriptMessageBox(MSG_ERROR, caption, text, ANSWER_OK);
    d.PressButton(button);
    EXPECT_EQ(0u, PendingScriptedBoxes()) << "no box for " << text;
    EXPECT_TRUE(d.IsOpen());
}

int AskXY(IntField& points, int minX = 0, int minY = 0, int maxX = 99, int maxY = 49)
{
    DoubleArray none;
    return MultiPointDialog(nullptr, points, none, 0, 1, minX, minY, maxX, maxY);
}

using MultiPointDialogs = GuiTest;

} // namespace

TEST_F(MultiPointDialogs, PagesOfTenPointsGrowAndReturnTheList)
{
    Run([] {
        // 15 points with values: two pages, the second with 5 points.
        IntField points = Points(15);
        std::vector<double> given;
        for (int i = 0; i < 15; ++i)
            given.push_back(0.5 * i);
        DoubleArray values = Values(given);
        ScriptDialog(kDefineZ, [](DialogDriver& d) {
            EXPECT_TRUE(HasItem(d, "Save Z"));
            EXPECT_TRUE(HasItem(d, "Load Z"));
            EXPECT_FALSE(d.IsEnabled("<< Previous"));
            EXPECT_FALSE(d.IsEnabled("", Field(0, 0, true)));  // coordinates are fixed
            EXPECT_EQ("4.5", ValueShown(d, 9));
            d.PressButton(BUTTON_NEXT);
            EXPECT_FALSE(d.IsEnabled("Next >>"));
            EXPECT_TRUE(d.IsEnabled("<< Previous"));
            EXPECT_EQ("10", d.GetText("", Field(0, 0, true)));
            EXPECT_EQ("", d.GetText("", Field(5, 0, true)));
            SetValue(d, 4, "-3");
            d.PressButton(DIALOG_OK);
        });
        EXPECT_EQ(1, MultiPointDialog(nullptr, points, values, 0, 1, 0, 0, 99, 99));
        given[14] = -3;
        EXPECT_EQ(given, ValuesOf(values));
        EXPECT_EQ(XYOf(Points(15)), XYOf(points));

        // theIndefiniteValue asks the values of the last list with values,
        // 0 beyond them; without the edit flag the list is only shown.
        IntField sixteen = Points(16);
        DoubleArray remembered = Values({theIndefiniteValue});
        ScriptDialog("Values at Coordinates X,Y", [](DialogDriver& d) {
            EXPECT_FALSE(HasItem(d, "Cancel"));
            EXPECT_TRUE(HasItem(d, "Save"));
            EXPECT_FALSE(d.IsEnabled("", Field(0, 2, true)));
            EXPECT_EQ("2", ValueShown(d, 4));
            d.PressButton(BUTTON_NEXT);
            EXPECT_EQ("-3", ValueShown(d, 4));
            EXPECT_EQ("0", ValueShown(d, 5));
            d.PressButton(DIALOG_OK);
        });
        EXPECT_EQ(1, MultiPointDialog(nullptr, sixteen, remembered, 0, 0, 0, 0, 99, 99));
        EXPECT_EQ(16, remembered.length);

        // A new coordinate list: ten typed points, "Next >>" opens an
        // empty page, and OK with it empty returns the ten.
        IntField typed;
        ScriptDialog(kDefineXY, [](DialogDriver& d) {
            EXPECT_TRUE(HasItem(d, "Valid Coordinates:  [0:0] [99:49]"));
            EXPECT_TRUE(HasItem(d, "Save XY"));
            EXPECT_EQ("4", d.GetText("", Field(4, 0, false)));  // the list of the last OK
            d.PressButton(BUTTON_CLEAR_ENTRIES);
            TypeRows(d, 0, 10, 20);
            d.PressButton(BUTTON_NEXT);
            EXPECT_TRUE(d.IsEnabled("Next >>"));
            EXPECT_EQ("", d.GetText("", Field(0, 0, false)));
            d.PressButton(DIALOG_OK);
        });
        EXPECT_EQ(1, AskXY(typed));
        std::vector<int> expected;
        for (int i = 0; i < 10; ++i)
            expected.push_back(20 + i), expected.push_back(1);
        EXPECT_EQ(expected, XYOf(typed));

        // An empty field asks the remembered list; INT_MAX asks as many
        // remembered points as it has rows.
        IntField again;
        ScriptDialog(kDefineXY, [](DialogDriver& d) {
            EXPECT_EQ("29", d.GetText("", Field(9, 0, false)));
            d.PressButton(DIALOG_CANCEL);
        });
        EXPECT_EQ(0, AskXY(again));
        IntField three;
        three.Create(2, 3, false);
        three.rows[0][0] = INT_MAX;
        ScriptDialog(kDefineXY, [](DialogDriver& d) { d.PressButton(DIALOG_OK); });
        EXPECT_EQ(1, AskXY(three));
        EXPECT_EQ((std::vector<int>{20, 1, 21, 1, 22, 1}), XYOf(three));
    });
}

TEST_F(MultiPointDialogs, RefusalsNameThePointAndShowItsPage)
{
    Run([] {
        IntField points;
        // A gap on the last page.
        ScriptDialog(kDefineXY, [](DialogDriver& d) {
            TypeXY(d, 0, "1", "1");
            TypeXY(d, 2, "3", "3");
            ExpectRefused(d, DIALOG_OK, kInvalidPoint,
                          "Error int Point 3: Empty Field before Last Row");
            // Nothing at all.
            d.PressButton(BUTTON_CLEAR_ENTRIES);
            ExpectRefused(d, DIALOG_OK, "Multiple Point Selection", "No Point Defined");
            // An incomplete row on a page that is not the last.
            TypeRows(d, 0, 10);
            d.PressButton(BUTTON_NEXT);
            TypeRows(d, 0, 10, 10);
            d.PressButton(BUTTON_NEXT);
            d.PressButton(BUTTON_PREVIOUS);
            EXPECT_EQ("10", d.GetText("", Field(0, 0, false)));
            // Leaving a page that is not the last drops its edits.
            d.SetText("", Field(0, 0, false), "77");
            d.PressButton(BUTTON_PREVIOUS);
            d.PressButton(BUTTON_NEXT);
            EXPECT_EQ("10", d.GetText("", Field(0, 0, false)));
            d.SetText("", Field(4, 1, false), "");
            ExpectRefused(d, DIALOG_OK, kInvalidPoint,
                          "Error in point 15: All Entries Must be Completed");
            EXPECT_EQ("10", d.GetText("", Field(0, 0, false)));
            // A coordinate out of range.
            d.SetText("", Field(4, 1, false), "50");
            ExpectRefused(d, DIALOG_OK, kInvalidPoint,
                          "y-Value of Point 15 must be >= 0 and <= 49");
            d.PressButton(DIALOG_CANCEL);
        });
        EXPECT_EQ(0, AskXY(points));
        EXPECT_TRUE(points.IsEmpty());

        // A Cancel of the very first call starts again from one empty page.
        ScriptDialog(kDefineXY, [](DialogDriver& d) {
            EXPECT_EQ("", d.GetText("", Field(0, 0, false)));
            EXPECT_FALSE(d.IsEnabled("<< Previous"));
            // -1 is admitted by these bounds but stands for an empty
            // cell: the whole-list check finds it on the first page.
            TypeRows(d, 0, 10);
            TypeXY(d, 3, "-1", "2");
            d.PressButton(BUTTON_NEXT);
            TypeXY(d, 0, "5", "5");
            ExpectRefused(d, DIALOG_OK, kInvalidPoint,
                          "OK-check Error in point 4: All Entries Must be Completed");
            EXPECT_EQ("0", d.GetText("", Field(0, 0, false)));
            d.PressButton(DIALOG_CANCEL);
        });
        EXPECT_EQ(0, AskXY(points, -5, -5, 99, 49));

        // Image values are integers in 0..255.
        const struct {
            const char* typed;
            const char* refusal;
        } image[] = {
            {"12.5", "Error in point 2\nNo floating point data allowed for images"},
            {"256", "z-Value of Point 2 must be >= 0 and <= 255"},
            {"-1", "z-Value of Point 2 must be >= 0 and <= 255"},
        };
        for (const auto& c : image) {
            SCOPED_TRACE(c.typed);
            IntField two = Points(2);
            DoubleArray values = Values({1, 2});
            ScriptDialog(kDefineZ, [&c](DialogDriver& d) {
                SetValue(d, 1, c.typed);
                ExpectRefused(d, DIALOG_OK, kInvalidPoint, c.refusal);
                SetValue(d, 1, "255");
                d.PressButton(DIALOG_OK);
            });
            EXPECT_EQ(1, MultiPointDialog(nullptr, two, values, 1, 1, 0, 0, 9, 9));
            EXPECT_EQ((std::vector<double>{1, 255}), ValuesOf(values));
        }
    });
}

// ---- Files ----------------------------------------------------------------------

namespace {

void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// Answers the save options with the two checks.
void ScriptSaveOptions(bool xy, bool z)
{
    ScriptDialog("Save Options", [xy, z](DialogDriver& d) {
        d.SetCheck("Save XY-Coordinates", 0, xy);
        d.SetCheck("Save Z-Values", 0, z);
        d.PressButton(DIALOG_OK);
    });
}

// Answers the format question with the text typed.
void ScriptFormat(const char* format)
{
    ScriptDialog("Saving Multipoint Data", [format](DialogDriver& d) {
        EXPECT_FALSE(HasItem(d, "Cancel"));
        d.SetText("", 0, format);
        d.PressButton(DIALOG_OK);
    });
}

} // namespace

TEST_F(MultiPointDialogs, ListsSavedAndLoadedAsText)
{
    Run([this] {
        const std::string xyFile = workFolder + "/points.asc";
        const std::string zFile = workFolder + "/values.asc";

        // Coordinates: saved, then loaded into another list.
        IntField points = Points(3);
        ScriptDialog(kDefineXY, [&xyFile](DialogDriver& d) {
            ScriptFileDialog(xyFile.c_str());
            d.PressButton(BUTTON_SAVE);
            d.PressButton(DIALOG_CANCEL);
        });
        EXPECT_EQ(0, AskXY(points));
        IntField other = Points(12);
        ScriptDialog(kDefineXY, [&xyFile](DialogDriver& d) {
            ScriptFileDialog(xyFile.c_str());
            d.PressButton(BUTTON_LOAD);
        });
        ScriptDialog(kDefineXY, [](DialogDriver& d) {
            EXPECT_EQ("", d.GetText("", Field(3, 0, false)));
            d.PressButton(DIALOG_OK);
        });
        EXPECT_EQ(1, AskXY(other));
        EXPECT_EQ(XYOf(Points(3)), XYOf(other));

        // Values: saved alone in a typed format, loaded into zeros.
        IntField three = Points(3);
        DoubleArray values = Values({1.5, -2, 7});
        ScriptDialog(kDefineZ, [&zFile](DialogDriver& d) {
            ScriptSaveOptions(false, true);
            ScriptFileDialog(zFile.c_str());
            ScriptFormat("%.3f");
            d.PressButton(BUTTON_SAVE);
            d.PressButton(DIALOG_CANCEL);
        });
        EXPECT_EQ(0, MultiPointDialog(nullptr, three, values, 0, 1, 0, 0, 9, 9));
        EXPECT_EQ("1.500\n-2.000\n7.000\n", FileContents(zFile));
        DoubleArray zeros = Values({0, 0, 0});
        ScriptDialog(kDefineZ, [&zFile](DialogDriver& d) {
            ScriptFileDialog(zFile.c_str());
            d.PressButton(BUTTON_LOAD);
        });
        ScriptDialog(kDefineZ, [](DialogDriver& d) { d.PressButton(DIALOG_OK); });
        EXPECT_EQ(1, MultiPointDialog(nullptr, three, zeros, 0, 1, 0, 0, 9, 9));
        EXPECT_EQ((std::vector<double>{1.5, -2, 7}), ValuesOf(zeros));

        // More values than points are refused and the list kept; fewer
        // leave the rest empty.
        WriteFile(zFile, "4;5\n6 7\n");
        DoubleArray kept = Values({1, 2, 3});
        ScriptDialog(kDefineZ, [&zFile](DialogDriver& d) {
            ScriptFileDialog(zFile.c_str());
            ScriptMessageBox(MSG_ERROR, "Load Error",
                             "Number of Data in File Does not Fit to Number of Points", ANSWER_OK);
            d.PressButton(BUTTON_LOAD);
        });
        ScriptDialog(kDefineZ, [&zFile](DialogDriver& d) {
            EXPECT_EQ("1", ValueShown(d, 0));
            WriteFile(zFile, "4:5");
            ScriptFileDialog(zFile.c_str());
            d.PressButton(BUTTON_LOAD);
        });
        ScriptDialog(kDefineZ, [](DialogDriver& d) {
            EXPECT_EQ("4", ValueShown(d, 0));
            EXPECT_EQ("5", ValueShown(d, 1));
            EXPECT_EQ("", ValueShown(d, 2));
            d.PressButton(BUTTON_CLEAR_ENTRIES);
            EXPECT_EQ("0", ValueShown(d, 0));
            EXPECT_EQ("0", ValueShown(d, 2));
            d.PressButton(DIALOG_CANCEL);
        });
        EXPECT_EQ(0, MultiPointDialog(nullptr, three, kept, 0, 1, 0, 0, 9, 9));
    });
}

TEST_F(MultiPointDialogs, ThreeColumnSavesUseTheDelimiterAndOnlySafeFormats)
{
    Run([this] {
        const std::string file = workFolder + "/xyz.asc";
        const char saved = theAsciiDelimiter;
        theAsciiDelimiter = ';';
        const struct {
            const char* typed;
            const char* bytes;
        } cases[] = {
            // The typed format prints every column.
            {"%.2f", ";1.00;2.00;0.50\n;3.00;4.00;-7.25\n"},
            // Formats that would read other arguments or write through
            // them print as "%.6g".
            {"%s", ";1;2;0.5\n;3;4;-7.25\n"},
            {"%n", ";1;2;0.5\n;3;4;-7.25\n"},
            {"%d", ";1;2;0.5\n;3;4;-7.25\n"},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.typed);
            IntField points;
            points.Create(2, 2, false);
            points.rows[0][0] = 1, points.rows[0][1] = 2, points.rows[1][0] = 3, points.rows[1][1] = 4;
            DoubleArray values = Values({0.5, -7.25});
            ScriptDialog(kDefineZ, [&](DialogDriver& d) {
                ScriptSaveOptions(true, true);
                ScriptFileDialog(file.c_str());
                if (FileContents(file).size())
                    ScriptMessageBox(MSG_YESNO, nullptr, nullptr, ANSWER_YES);
                ScriptFormat(c.typed);
                d.PressButton(BUTTON_SAVE);
                EXPECT_EQ(0u, PendingScriptedDialogs());
                d.PressButton(DIALOG_CANCEL);
            });
            MultiPointDialog(nullptr, points, values, 0, 1, 0, 0, 9, 9);
            EXPECT_EQ(c.bytes, FileContents(file));
        }

        // A save that cannot write keeps the old file.
        WriteFile(file, "old");
        SetTemporaryFileFailure(true);
        IntField points = Points(2);
        ScriptDialog(kDefineXY, [&](DialogDriver& d) {
            ScriptFileDialog(file.c_str());
            ScriptMessageBox(MSG_YESNO, nullptr, nullptr, ANSWER_YES);
            ScriptMessageBox(MSG_ERROR, nullptr, nullptr, ANSWER_OK);
            d.PressButton(BUTTON_SAVE);
            EXPECT_EQ(0u, PendingScriptedBoxes());
            d.PressButton(DIALOG_CANCEL);
        });
        AskXY(points);
        SetTemporaryFileFailure(false);
        EXPECT_EQ("old", FileContents(file));
        theAsciiDelimiter = saved;
    });
}

// ---- The picture canvas ------------------------------------------------------------

TEST_F(MultiPointDialogs, PickedPointsAreTypedWhenNoneWerePicked)
{
    Run([this] {
        DoubleField data(30, 20, true);
        data.kind = KIND_2D_DATA;
        ByteField display = data.ToByteField(-DBL_MAX, DBL_MAX);
        DataBitmapWindow* w = new DataBitmapWindow(data, display, (workFolder + "/p.bin").c_str(),
                                                   theBuiltinPalettes(PALETTE_JET));
        ScriptDialog(kDefineXY, [](DialogDriver& d) {
            EXPECT_TRUE(HasItem(d, "Valid Coordinates:  [0:0] [29:19]"));
            d.PressButton(BUTTON_CLEAR_ENTRIES);
            TypeXY(d, 0, "29", "19");
            TypeXY(d, 1, "3", "4");
            d.PressButton(DIALOG_OK);
        });
        EXPECT_EQ((std::vector<int>{29, 19, 3, 4}), XYOf(w->canvas->GetPickedPoints()));
        ScriptDialog(kDefineXY, [](DialogDriver& d) { d.PressButton(DIALOG_CANCEL); });
        EXPECT_TRUE(w->canvas->GetPickedPoints().IsEmpty());
        w->saved = 1;
        w->frame->Close(true);
        Pump(20);
    });
}
