// The arithmetic and tilt commands of 2D data, sent through the menus to
// real windows: constants with their sentinels and remembered texts, the
// substitution of invalid values, the shifts to zero, the removal of a
// tilt through three points or fitted through the mask with its errors,
// and the derivatives in a window of their own.
#include "harness/guitest.h"
#include "imagingwindows.h"

#include "app/app.h"
#include "app/mainframe.h"
#include "app/menus.h"
#include "base/preferences.h"
#include "base/seams.h"
#include "base/shell.h"

#include <wx/event.h>

#include <cfloat>
#include <cmath>
#include <utility>
#include <string>
#include <vector>

using ArithmeticCommands = GuiTest;

namespace {

const double kPi = 3.141592653589793;

DataBitmapWindow* DataWindowOf(int w, int h, int kind, const std::vector<double>& values,
                               const std::string& name)
{
    DoubleField data(w, h, false);
    for (int i = 0; i < w * h; ++i)
        data.rows[i / w][i % w] = values[size_t(i)];
    data.kind = kind;
    ByteField display = data.ToImage(0, theMinusInfinity, thePlusInfinity, 1);
    auto* made = new DataBitmapWindow(data, display, name.c_str(), theBuiltinPalettes(PALETTE_GREY));
    made->Show(true);
    EXPECT_TRUE(ActivateFrame(made->frame));
    made->saved = 1;
    return made;
}

// z = 1.5 + 0.25 x - 0.75 y.
double Tilt(int x, int y) { return 1.5 + 0.25 * x - 0.75 * y; }

DataBitmapWindow* TiltWindow(int kind, const std::string& name)
{
    const int w = 12, h = 10;
    std::vector<double> values;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            values.push_back(Tilt(x, y));
    return DataWindowOf(w, h, kind, values, name);
}

void SetNewWindowPreference(bool checked)
{
    theMainWindow->menuBar->Check(PREF_2D_NEW_WINDOW, checked);
}

// The area question answered with the selected rectangle.
void SelectArea(DataBitmapWindow* w, int x0, int y0, int x1, int y1)
{
    theMainWindow->menuBar->Check(PREF_DATA_IN_SELECTION, true);
    ASSERT_TRUE(w->canvas->SetRectangle(x0, y0, x1, y1));
    ScriptDialog("2D Data Operation", [](DialogDriver& d) {
        d.SetRadio("Mode", 0, 0);
        d.PressButton(DIALOG_OK);
    });
}

// The one-number prompt: checks the proposal, types the answer.
void AnswerPrompt(const char* proposal, const char* typed)
{
    ScriptDialog(nullptr, [=](DialogDriver& d) {
        EXPECT_EQ(proposal, d.GetText("", 0));
        d.SetText("", 0, typed);
        d.PressButton(DIALOG_OK);
    });
}

void LeftClick(DataBitmapWindow* w, int x, int y)
{
    for (wxEventType type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP}) {
        wxMouseEvent e(type);
        e.m_x = x;
        e.m_y = y;
        e.m_leftDown = type == wxEVT_LEFT_DOWN;
        e.SetEventObject(w->canvas);
        w->canvas->GetEventHandler()->ProcessEvent(e);
    }
}

// Every pixel of the area holds expected(x, y, before), every other one
// its old value.
template <typename F>
::testing::AssertionResult AreaHolds(const DoubleField& before, const DoubleField& after, int x0,
                                     int y0, int x1, int y1, F expected, double tolerance = 0.0)
{
    if (after.width != before.width || after.height != before.height)
        return ::testing::AssertionFailure() << "the size changed";
    for (int y = 0; y < before.height; ++y)
        for (int x = 0; x < before.width; ++x) {
            double old = before.rows[y][x], now = after.rows[y][x];
            bool inside = x >= x0 && x <= x1 && y >= y0 && y <= y1;
            double want = inside ? expected(x, y, old) : old;
            bool same = std::isnan(want) ? std::isnan(now)
                                         : now == want || std::fabs(now - want) <= tolerance;
            if (!same)
                return ::testing::AssertionFailure()
                       << "(" << x << ", " << y << ") holds " << now << ", not " << want;
        }
    return ::testing::AssertionSuccess();
}

// What a command must leave alone: the data, the display, the saved flag
// and the number of windows.
class Untouched {
public:
    explicit Untouched(DataBitmapWindow* w)
        : w(w), data(w->data.Copy()), display(w->displayBytes.Copy()), saved(w->saved),
          windows(ChildFrames().size())
    {
    }
    ::testing::AssertionResult Holds() const
    {
        if (!SameField(data, w->data))
            return ::testing::AssertionFailure() << "the data changed";
        if (!SameBytes(display, w->displayBytes))
            return ::testing::AssertionFailure() << "the display changed";
        if (saved != w->saved)
            return ::testing::AssertionFailure() << "the saved flag is " << w->saved;
        if (windows != ChildFrames().size())
            return ::testing::AssertionFailure() << "the number of windows changed";
        return ::testing::AssertionSuccess();
    }

private:
    DataBitmapWindow* w;
    DoubleField data;
    ByteField display;
    int saved;
    size_t windows;
};

const char kSubstitute[] = "Substitute Invalid Values";

} // namespace

TEST_F(ArithmeticCommands, ConstantsTakeTheAreaExtremesAndRememberTheirTexts)
{
    Run([&] {
        SetNewWindowPreference(false);
        const std::vector<double> values = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
        DataBitmapWindow* w = DataWindowOf(4, 3, KIND_2D_DATA, values, workFolder + "/a.bin");

        // "max" is the area's maximum (7 in columns 1..2, rows 0..1), added
        // inside the area only.
        DoubleField before = w->data.Copy();
        SelectArea(w, 1, 0, 2, 1);
        AnswerPrompt("0", "max");
        ASSERT_TRUE(SendCommand(2211));
        EXPECT_TRUE(AreaHolds(before, w->data, 1, 0, 2, 1,
                              [](int, int, double v) { return v + 7; }));
        EXPECT_EQ(0, w->saved);

        // The factor on the whole field; each prompt proposes its own text.
        theMainWindow->menuBar->Check(PREF_DATA_IN_SELECTION, false);
        before = w->data.Copy();
        AnswerPrompt("1", "-2");
        ASSERT_TRUE(SendCommand(2212));
        EXPECT_TRUE(AreaHolds(before, w->data, 0, 0, 3, 2,
                              [](int, int, double v) { return -2 * v; }));

        // A text that is no number changes nothing and is not remembered.
        w->saved = 1;
        Untouched untouched(w);
        AnswerPrompt("-2", "abc");
        ScriptMessageBox(MSG_ERROR, w->fileName.data, "Invalid Number Entered!", ANSWER_OK);
        ASSERT_TRUE(SendCommand(2212));
        EXPECT_EQ(0u, PendingScriptedBoxes());
        EXPECT_TRUE(untouched.Holds());
        for (auto [id, proposal] : {std::pair<int, const char*>{2212, "-2"}, {2211, "max"}}) {
            ScriptDialog(nullptr, [proposal = proposal](DialogDriver& d) {
                EXPECT_EQ(proposal, d.GetText("", 0));
                d.PressButton(DIALOG_CANCEL);
            });
            ASSERT_TRUE(SendCommand(id));
        }
        EXPECT_TRUE(untouched.Holds());
        EXPECT_EQ(0u, PendingScriptedDialogs());
    });
}

TEST_F(ArithmeticCommands, AddingPiToWrappedPhaseWrapsEveryValue)
{
    Run([&] {
        SetNewWindowPreference(false);
        const std::vector<double> values = {-3.0, -1.5, 0.0, 0.5, 1.5, 3.0};
        DataBitmapWindow* w =
            DataWindowOf(3, 2, KIND_PHASE_MOD_2PI, values, workFolder + "/a.m2p");
        DoubleField before = w->data.Copy();
        AnswerPrompt("0", "pi");
        ASSERT_TRUE(SendCommand(2211));
        EXPECT_TRUE(AreaHolds(before, w->data, 0, 0, 2, 1,
                              [](int, int, double v) { return v > 0 ? v - kPi : v + kPi; },
                              1e-12));
        for (int i = 0; i < 6; ++i) {
            double v = w->data.rows[i / 3][i % 3];
            EXPECT_TRUE(v >= -kPi && v <= kPi) << v;
        }
    });
}

// The shift is taken from the finite values of the whole field whatever
// the area; the modulus acts on the area alone.
TEST_F(ArithmeticCommands, ShiftsAndModulusChangeOnlyTheArea)
{
    const double inf = thePlusInfinity;
    struct Case {
        int id;
        std::vector<double> values;
        double shift;  // subtracted; NaN for the modulus
    };
    const std::vector<double> shifted = {1, 2, 9, inf, 2, 5};
    const Case cases[] = {
        {2221, shifted, 1.0},  // the minimum lies outside the area
        {2222, shifted, 9.0},
        {2223, shifted, 5.0},  // the mid-range, not the mean of the values
        {2214, {-1, -2, 3, inf, -4, 5}, NAN},
    };
    Run([&] {
        SetNewWindowPreference(false);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.id);
            DataBitmapWindow* w = DataWindowOf(3, 2, KIND_2D_DATA, c.values, workFolder + "/a.bin");
            DoubleField before = w->data.Copy();
            SelectArea(w, 1, 0, 2, 1);
            ASSERT_TRUE(SendCommand(c.id));
            EXPECT_TRUE(AreaHolds(before, w->data, 1, 0, 2, 1, [&](int, int, double v) {
                return std::isnan(c.shift) ? std::fabs(v) : v - c.shift;
            }));
            CloseWindow(w);
        }
    });
}

TEST_F(ArithmeticCommands, ShiftOfAFieldWithoutFiniteValuesChangesNothing)
{
    Run([&] {
        theMainWindow->menuBar->Check(PREF_DATA_IN_SELECTION, false);
        for (bool newWindow : {false, true}) {
            SCOPED_TRACE(newWindow);
            SetNewWindowPreference(newWindow);
            DataBitmapWindow* w =
                DataWindowOf(2, 2, KIND_2D_DATA,
                             {theInvalidValue, thePlusInfinity, theMinusInfinity, theInvalidValue},
                             workFolder + "/a.bin");
            DoubleField before = w->data.Copy();
            size_t windows = ChildFrames().size();
            for (int id : {2221, 2222, 2223})
                ASSERT_TRUE(SendCommand(id));
            // The field that went out of the window came back as it was.
            EXPECT_TRUE(SameField(before, w->data));
            EXPECT_EQ(windows, ChildFrames().size());
            CloseWindow(w);
        }
    });
}

// Mode 0 fills an invalid pixel from the mean of its valid neighbours and
// leaves one without any invalid, mode 1 takes their median, mode 2 fixed
// values with "max" and "min" standing for the area's extremes.
TEST_F(ArithmeticCommands, SubstitutionByMeanMedianAndFixedValues)
{
    const double nan = theInvalidValue, inf = thePlusInfinity;
    Run([&] {
        SetNewWindowPreference(false);
        theMainWindow->menuBar->Check(PREF_DATA_IN_SELECTION, false);
        // (1, 1) has its four edge neighbours valid (2, 4, 6, 8) and its
        // corners invalid; (5, 1) sits in a block of invalid values.
        const std::vector<double> values = {
            nan, 2, nan, 10, nan, nan, nan,  //
            4,   nan, 6, 10, nan, nan, nan,  //
            nan, 8, nan, 10, nan, nan, nan,  //
        };
        DataBitmapWindow* w = DataWindowOf(7, 3, KIND_2D_DATA, values, workFolder + "/a.bin");
        ScriptDialog(kSubstitute, [](DialogDriver& d) {
            d.SetRadio("Substitution Mode", 0, 0);
            d.SetChoice("Filter Width ", 0, 0);
            d.SetChoice("Filter Height", 0, 0);
            d.SetText("Iterations ", 0, "1");
            d.SetText("Minimum Number of Valid Neighbours ", 0, "1");
            d.PressButton(DIALOG_OK);
        });
        ASSERT_TRUE(SendCommand(2213));
        EXPECT_EQ(5.0, w->data.rows[1][1]);
        EXPECT_TRUE(std::isnan(w->data.rows[1][5]));
        EXPECT_EQ(0, w->saved);
        CloseWindow(w);

        // Mode 1: the median of the neighbours, blind to the one outlier
        // that would pull their mean to 13.375.
        w = DataWindowOf(3, 3, KIND_2D_DATA, {1, 1, 1, 1, nan, 1, 1, 1, 100},
                         workFolder + "/m.bin");
        ScriptDialog(kSubstitute, [](DialogDriver& d) {
            d.SetRadio("Substitution Mode", 0, 1);
            d.PressButton(DIALOG_OK);
        });
        ASSERT_TRUE(SendCommand(2213));
        EXPECT_EQ(1.0, w->data.rows[1][1]);
        CloseWindow(w);

        w = DataWindowOf(3, 2, KIND_2D_DATA, {inf, 1, -inf, 7, nan, -3}, workFolder + "/b.bin");
        DoubleField before = w->data.Copy();
        SelectArea(w, 1, 0, 2, 1);
        ScriptDialog(kSubstitute, [](DialogDriver& d) {
            d.SetRadio("Substitution Mode", 0, 2);
            d.SetText("Substitution for  \"+Infinity\"   ", 0, "0");
            d.SetText("Substitution for  \"-Infinity\"   ", 0, "max");
            d.SetText("Substitution for  \"Not a Number\"", 0, "min");
            d.PressButton(DIALOG_OK);
        });
        ASSERT_TRUE(SendCommand(2213));
        // The area (columns 1 and 2) holds 1 and -3 as its finite extremes;
        // the +Infinity at (0, 0) lies outside it.
        EXPECT_TRUE(AreaHolds(before, w->data, 1, 0, 2, 1, [](int x, int y, double v) {
            return x == 2 && y == 0 ? 1.0 : x == 1 && y == 1 ? -3.0 : v;
        }));
    });
}

// A 3 x 3 window does not fit a 2 x 2 area: the substitution refuses and
// yields nothing, and the window keeps its data (which a replacement by the
// empty result would have taken away) or no window is made.
TEST_F(ArithmeticCommands, RefusedMeanSubstitutionKeepsTheWindowsData)
{
    Run([&] {
        for (bool newWindow : {false, true}) {
            SCOPED_TRACE(newWindow);
            SetNewWindowPreference(newWindow);
            DataBitmapWindow* w = DataWindowOf(3, 3, KIND_2D_DATA,
                                               {1, 2, 3, 4, theInvalidValue, 6, 7, 8, 9},
                                               workFolder + "/a.bin");
            DoubleField before = w->data.Copy();
            size_t windows = ChildFrames().size();
            std::string protocol = ProtocolText();
            SelectArea(w, 0, 0, 1, 1);
            ScriptDialog(kSubstitute, [](DialogDriver& d) {
                d.SetRadio("Substitution Mode", 0, 0);
                d.SetChoice("Filter Width ", 0, 0);
                d.SetChoice("Filter Height", 0, 0);
                d.PressButton(DIALOG_OK);
            });
            ASSERT_TRUE(SendCommand(2213));
            EXPECT_TRUE(SameField(before, w->data));
            EXPECT_EQ(windows, ChildFrames().size());
            EXPECT_NE(std::string::npos,
                      ProtocolText().find("\n Mean Field Creation error", protocol.size()));
            CloseWindow(w);
        }
    });
}

// A plane without noise leaves zeros inside the area and the old values
// outside: through the three crosshair points (over the whole field, as no
// rectangle is drawn meanwhile) or fitted through ten masked pixels, from
// the 2D-data menu and from the phase menu.
TEST_F(ArithmeticCommands, TiltRemovalLeavesZerosInsideTheArea)
{
    struct Case {
        int id;
        int kind;
        bool threePoints;
        int x0, y0, x1, y1;
    };
    const Case cases[] = {
        {2231, KIND_2D_DATA, true, 0, 0, 11, 9},
        {9800, KIND_PHASE, true, 0, 0, 11, 9},
        {2232, KIND_2D_DATA, false, 2, 3, 10, 7},
        {9900, KIND_PHASE, false, 2, 3, 10, 7},
    };
    Run([&] {
        SetNewWindowPreference(false);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.id);
            SetDrawMode(c.threePoints ? DRAW_CROSSHAIR : DRAW_RECTANGLE);
            DataBitmapWindow* w = TiltWindow(c.kind, workFolder + "/a.bin");
            DoubleField before = w->data.Copy();
            if (c.threePoints) {
                for (auto [x, y] : {std::pair<int, int>{1, 1}, {9, 2}, {4, 8}})
                    LeftClick(w, x, y);
                ScriptDialog("Plane 3 Points", [](DialogDriver& d) {
                    // The newest point first.
                    const char* shown[6] = {"4", "8", "9", "2", "1", "1"};
                    const char* labels[6] = {"x1", "y1", "x2", "y2", "x3", "y3"};
                    for (int i = 0; i < 6; ++i)
                        EXPECT_EQ(shown[i], d.GetText(labels[i], 0)) << labels[i];
                    d.PressButton(DIALOG_OK);
                });
            } else {
                const int masked[10][2] = {{0, 0}, {11, 0}, {0, 9}, {11, 9}, {5, 5},
                                           {3, 7}, {7, 3}, {8, 8}, {2, 6}, {10, 1}};
                for (auto& p : masked)
                    w->displayBytes.rows[p[1]][p[0]] = GREY_MARK;
                SelectArea(w, c.x0, c.y0, c.x1, c.y1);
            }
            ASSERT_TRUE(SendCommand(c.id));
            EXPECT_EQ(0u, PendingScriptedDialogs());
            EXPECT_TRUE(AreaHolds(before, w->data, c.x0, c.y0, c.x1, c.y1,
                                  [](int, int, double) { return 0.0; }, 1e-12));
            EXPECT_EQ(0, w->saved);
            CloseWindow(w);
        }
    });
}

// Each reachable error of the fit has its own text in one box captioned
// "Error in Remove Fitted Ramp", and the data stay as they were.
TEST_F(ArithmeticCommands, FittedTiltErrorsSayWhyAndChangeNothing)
{
    struct Case {
        std::vector<std::pair<int, int>> masked;
        bool invalidFirst;  // the first masked pixel holds an invalid value
        const char* text;
    };
    const Case cases[] = {
        {{{1, 1}, {5, 2}}, false, "Less than three pixels masked."},
        {{{1, 1}, {5, 2}, {3, 6}}, true, "Less than three valid pixels masked."},
        {{{1, 1}, {3, 3}, {6, 6}}, false, "The three masked pixels are on a line."},
        {{{1, 1}, {2, 2}, {4, 4}, {7, 7}}, false,
         "Invalid pixel selection - plane parameters could not be calculated."},
    };
    Run([&] {
        SetNewWindowPreference(false);
        theMainWindow->menuBar->Check(PREF_DATA_IN_SELECTION, false);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.text);
            DataBitmapWindow* w = TiltWindow(KIND_2D_DATA, workFolder + "/a.bin");
            if (c.invalidFirst)
                w->data.rows[c.masked[0].second][c.masked[0].first] = theInvalidValue;
            for (auto [x, y] : c.masked)
                w->displayBytes.rows[y][x] = GREY_MARK;
            Untouched untouched(w);
            ScriptMessageBox(MSG_ERROR, "Error in Remove Fitted Ramp", c.text, ANSWER_OK);
            ASSERT_TRUE(SendCommand(2232));
            EXPECT_EQ(0u, PendingScriptedBoxes());
            EXPECT_TRUE(untouched.Holds());
            CloseWindow(w);
        }
    });
}

// No menu item sends 2233 or 2234: the derivative of the whole field opens
// in a new window named after the source, shown through "Jet".
TEST_F(ArithmeticCommands, DerivativesOpenInANewJetWindow)
{
    Run([&] {
        SetNewWindowPreference(false);
        for (int id : {2233, 2234}) {
            SCOPED_TRACE(id);
            DataBitmapWindow* w = TiltWindow(KIND_PHASE, workFolder + "/a.pha");
            DoubleField before = w->data.Copy();
            size_t windows = ChildFrames().size();
            w->frame->OnMenuCommand(id);  // disabled: no menu item sends it, past the menu on purpose
            ASSERT_EQ(windows + 1, ChildFrames().size());
            auto* made = dynamic_cast<DataBitmapWindow*>(ChildFrames().back()->window);
            ASSERT_NE(nullptr, made);
            EXPECT_TRUE(SameField(before, w->data));
            EXPECT_EQ(1, w->saved);
            EXPECT_EQ(KIND_2D_DATA, made->data.kind);
            EXPECT_TRUE(AreaHolds(made->data, made->data, 0, 0, 11, 9,
                                  [&](int, int, double) { return id == 2233 ? 0.25 : -0.75; },
                                  1e-12));
            EXPECT_TRUE(Palette::IsEqual(theBuiltinPalettes(PALETTE_JET), made->palette));
            EXPECT_NE(std::string::npos, std::string(made->fileName.data).find("/a."));
            CloseWindow(made);
            CloseWindow(w);
        }
    });
}

// Frequency data, images and pictures are left alone by every command of
// the family, without a dialog or a box.
TEST_F(ArithmeticCommands, OtherWindowsAreLeftAlone)
{
    Run([&] {
        SetNewWindowPreference(false);
        DataBitmapWindow* windows[] = {
            MakeDataWindow(8, 8, KIND_FREQUENCY, workFolder + "/a.frq"),
            MakeImageWindow(8, 8, workFolder + "/a.img"),
            MakePictureWindow(8, 8, workFolder + "/a.bmp"),
        };
        for (DataBitmapWindow* w : windows) {
            w->Show(true);
            ASSERT_TRUE(ActivateFrame(w->frame));
            w->saved = 1;
            Untouched untouched(w);
            ByteField image = w->image.Copy();
            for (int id : {2211, 2212, 2213, 2214, 2221, 2222, 2223, 2231, 2232, 2233, 2234, 9800,
                           9900}) {
                SCOPED_TRACE(id);
                w->frame->OnMenuCommand(id);  // disabled for these kinds: sent past the menu
                EXPECT_TRUE(untouched.Holds());
                EXPECT_TRUE(SameBytes(image, w->image));
            }
        }
    });
}
