// The mask commands of the image and 2D-data window, sent as a user sends
// them, the prompts and dialogs answered from the script, and the mask read
// back from the display image (index 255), the backing store and the
// mask files.
#include "harness/guitest.h"
#include "imagingwindows.h"

#include "app/app.h"
#include "app/dialogbox.h"
#include "app/dialogscript.h"
#include "app/mainframe.h"
#include "app/menus.h"
#include "base/floatingpoint.h"
#include "base/preferences.h"
#include "base/seams.h"
#include "base/shell.h"
#include "data/lines.h"

#include <set>
#include <string>
#include <utility>
#include <vector>

using MaskCommands = GuiTest;

namespace {

using Pixel = std::pair<int, int>;

// The masked pixels of the window's display image.
std::set<Pixel> Masked(const DataBitmapWindow* w)
{
    // Every pixel of displayBytes is scanned, and a pixel counts as masked when its byte equals
    // GREY_MARK. The data and the image are never consulted.
    std::set<Pixel> masked;
    for (int y = 0; y < w->displayBytes.height; ++y)
        for (int x = 0; x < w->displayBytes.width; ++x)
            if (w->displayBytes.rows[y][x] == GREY_MARK)
                masked.insert({x, y});
    return masked;
}

// Both corners are included: Block(3, 2, 8, 7) holds 6 x 6 = 36 pixels.
std::set<Pixel> Block(int x0, int y0, int x1, int y1)
{
    std::set<Pixel> block;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            block.insert({x, y});
    return block;
}

// The window is shown and its frame made the active one before it is returned. A failed activation
// is recorded with EXPECT, so the test goes on.
DataBitmapWindow* Shown(DataBitmapWindow* w)
{
    w->Show(true);
    EXPECT_TRUE(ActivateFrame(w->frame));
    return w;
}

// The one-line prompt answered with text (null: Cancel), its proposal
// checked when one is given.
void AnswerPrompt(const char* text, const char* proposal = nullptr)
{
    // An empty expected string turns the proposal check off, so a null proposal and "" behave
    // alike.
    std::string expected = proposal ? proposal : "";
    // The lambda holds its own copy of expected, so the check still works after this function
    // returns. Every caller sets up the answer before sending the command that shows the prompt.
    ScriptDialog(nullptr, [=](DialogDriver& d) {
        if (!expected.empty())
            EXPECT_EQ(expected, d.GetText("", 0));
        if (text) {
            d.SetText("", 0, text);
            d.PressButton(DIALOG_OK);
        } else {
            d.PressButton(DIALOG_CANCEL);
        }
    });
}

// Only the display byte is written before the bitmap is rebuilt. The data and image stay as they
// were, which later checks rely on when they compare those unchanged.
void MaskPixel(DataBitmapWindow* w, int x, int y)
{
    w->displayBytes.rows[y][x] = GREY_MARK;
    w->RecreateBitmap(false);
}

// The global draw mode and the window's five flags are set together, so exactly one flag matches
// one of the five modes. Any other value clears all five.
void SelectMode(DataBitmapWindow* w, int mode)
{
    SetDrawMode(mode);
    w->drawLine = mode == DRAW_LINE;
    w->drawRectangle = mode == DRAW_RECTANGLE;
    w->drawCrosshair = mode == DRAW_CROSSHAIR;
    w->drawPolygon = mode == DRAW_POLYGON;
    w->drawPoints = mode == DRAW_POINTS;
}

// The tests look for the pen letter and width in this text, such as C5 after the circular pen of
// width 5.
std::string StatusSuffix(DataBitmapWindow* w) { return w->canvas->statusSuffix; }

} // namespace

// ---- Pen ----------------------------------------------------------------------

TEST_F(MaskCommands, PenWidthTakesOnlyOddWidthsAboveZeroWithinTheIntRange)
{
    Run([&] {
        DataBitmapWindow* w = Shown(MakeImageWindow(20, 16, workFolder + "/a.img"));
        // Each case holds the text typed and whether the window takes it as its new width.
        struct Case {
            const char* typed;
            bool taken;
        };
        // 99999999999 would saturate to INT_MAX, which is odd and above 0.
        const Case cases[] = {{"4", false},  {"99999999999", false}, {"-3", false},
                              {"0", false},  {"abc", false},         {"2147483648", false},
                              {"5", true}};
        // The prompt proposes the current width, 13, in each round until 5 is taken. That is why
        // every refused case still expects penWidth 13.
        std::string proposal = "13";
        for (const Case& c : cases) {
            SCOPED_TRACE(c.typed);
            AnswerPrompt(c.typed, proposal.c_str());
            // A refused entry raises one error box, scripted before the command.
            // PendingScriptedBoxes then shows that it was used and that no other box is left
            // waiting.
            if (!c.taken)
                ScriptMessageBox(MSG_ERROR, nullptr,
                                 "Invalid Pen Width for the Mask Entered! Must be >0 and odd!",
                                 ANSWER_OK);
            ASSERT_TRUE(SendCommand(24230));
            EXPECT_EQ(0u, PendingScriptedBoxes());
            EXPECT_EQ(c.taken ? 5 : 13, w->penWidth);
        }
        // Once 5 is taken, the status text carries S5.
        EXPECT_NE(std::string::npos, StatusSuffix(w).find("S5"));
        // Cancelling the prompt that now proposes 5 leaves the width at 5.
        AnswerPrompt(nullptr, "5");
        ASSERT_TRUE(SendCommand(24230));
        EXPECT_EQ(5, w->penWidth);
    });
}

TEST_F(MaskCommands, ThePenShapeItemsCheckOneAnotherAndShapeThePen)
{
    Run([&] {
        DataBitmapWindow* w = Shown(MakeImageWindow(20, 16, workFolder + "/a.img"));
        MainMenuBar* bar = theMainWindow->menuBar;
        // Width 5 gives a pen reaching 2 pixels from its centre, which the disc checks below trace
        // around (8, 8).
        w->penWidth = 5;
        // The item leaves squarePen at 0, and only it is checked in the menu.
        ASSERT_TRUE(SendCommand(24220));
        EXPECT_EQ(0, w->squarePen);
        EXPECT_TRUE(bar->IsChecked(24220));
        EXPECT_FALSE(bar->IsChecked(24210));
        EXPECT_NE(std::string::npos, StatusSuffix(w).find("C5"));
        // The disc of radius 2 at the crosshair point: no corner of the
        // square, the four extreme points of the disc.
        SelectMode(w, DRAW_CROSSHAIR);
        ASSERT_TRUE(w->canvas->SetCrosshair(8, 8));
        ASSERT_TRUE(SendCommand(24315));
        std::set<Pixel> disc = Masked(w);
        EXPECT_TRUE(disc.count({8, 6}) && disc.count({6, 8}) && disc.count({10, 8}) &&
                    disc.count({8, 10}));
        EXPECT_FALSE(disc.count({6, 6}) || disc.count({10, 10}));
        // Every marked pixel lies within squared distance 8 of (8, 8), so no offset exceeds 2 on
        // either axis.
        for (const Pixel& p : disc)
            EXPECT_LE((p.first - 8) * (p.first - 8) + (p.second - 8) * (p.second - 8), 8);

        // The other shape item sets squarePen to 1 and moves the check mark to itself.
        ASSERT_TRUE(SendCommand(24210));
        EXPECT_EQ(1, w->squarePen);
        EXPECT_TRUE(bar->IsChecked(24210));
        EXPECT_FALSE(bar->IsChecked(24220));
        ASSERT_TRUE(w->canvas->SetCrosshair(14, 5));
        ASSERT_TRUE(SendCommand(24315));
        // The disc is not cleared between the two strokes. The square pen of width 5 around (14,
        // 5) adds the 25 pixels of 12..16 x 3..7 to it.
        std::set<Pixel> expected = disc;
        for (const Pixel& p : Block(12, 3, 16, 7))
            expected.insert(p);
        EXPECT_EQ(expected, Masked(w));
    });
}

TEST_F(MaskCommands, MaskLineWithTheCircularPenOfWidthOneMarksExactlyTheDigitalLine)
{
    Run([&] {
        DataBitmapWindow* w = Shown(MakeDataWindow(30, 20, KIND_PHASE, workFolder + "/a.pha"));
        // The data copy and saved = 1 let the checks below show that masking a line changes
        // neither.
        DoubleField data = w->data.Copy();
        w->saved = 1;
        // A circular pen of width 1 marks no pixel beside the line itself.
        w->squarePen = 0;
        w->penWidth = 1;
        SelectMode(w, DRAW_LINE);
        ASSERT_TRUE(w->canvas->SetLine(2, 3, 25, 14));
        ASSERT_TRUE(SendCommand(24310));
        int n = 0;
        // LinePoints returns n points in a new[] array, freed below. The mask must equal the set
        // of these points exactly, with nothing added by the pen.
        IntPoint* line = LinePoints(2, 3, 25, 14, &n);
        std::set<Pixel> expected;
        for (int i = 0; i < n; ++i)
            expected.insert({line[i].x, line[i].y});
        delete[] line;
        EXPECT_EQ(expected, Masked(w));
        EXPECT_TRUE(SameField(data, w->data));
        EXPECT_EQ(1, w->saved) << "a mask is no change of the data";
    });
}

// ---- Areas ----------------------------------------------------------------------

TEST_F(MaskCommands, MaskOutsideAndInsideTheSelectedRectangle)
{
    Run([&] {
        DataBitmapWindow* w = Shown(MakeImageWindow(12, 10, workFolder + "/a.img"));
        SelectMode(w, DRAW_RECTANGLE);
        // Touching the left and top borders: only the right and bottom bands.
        ASSERT_TRUE(w->canvas->SetRectangle(0, 0, 6, 4));
        ASSERT_TRUE(SendCommand(24320));
        // The outside of (0,0)-(6,4) on the 12 x 10 picture is columns 7..11 of rows 0..4 (25
        // pixels) plus all of rows 5..9 (60 pixels), 85 pixels in all.
        std::set<Pixel> outside = Block(7, 0, 11, 4);
        for (const Pixel& p : Block(0, 5, 11, 9))
            outside.insert(p);
        EXPECT_EQ(outside, Masked(w));

        // This command empties the mask, as the next check confirms, before the inside case.
        ASSERT_TRUE(SendCommand(24130));
        EXPECT_TRUE(Masked(w).empty());
        ASSERT_TRUE(w->canvas->SetRectangle(3, 2, 8, 7));
        ASSERT_TRUE(SendCommand(24330));
        EXPECT_EQ(Block(3, 2, 8, 7), Masked(w));
        // Masking the outside after the inside adds to what is already marked, so the whole 12 x
        // 10 picture ends up masked.
        ASSERT_TRUE(SendCommand(24320));
        EXPECT_EQ(Block(0, 0, 11, 9), Masked(w));
    });
}

TEST_F(MaskCommands, PickedPointsTakeThePenAndAClosedPolygonIsFilled)
{
    Run([&] {
        DataBitmapWindow* w = Shown(MakeDataWindow(12, 10, KIND_PHASE, workFolder + "/a.pha"));
        w->penWidth = 1;
        SelectMode(w, DRAW_POINTS);
        // Each row of the field is one point, x in column 0 and y in column 1: here (2, 7) and (9,
        // 1).
        IntField points(2, 2, false, 0);
        points.rows[0][0] = 2, points.rows[0][1] = 7;
        points.rows[1][0] = 9, points.rows[1][1] = 1;
        ASSERT_TRUE(w->canvas->SetPoints(points));
        // With penWidth 1, each point marks only its own pixel.
        ASSERT_TRUE(SendCommand(24315));
        EXPECT_EQ((std::set<Pixel>{{2, 7}, {9, 1}}), Masked(w));

        ASSERT_TRUE(SendCommand(24130));
        // The mask is emptied first, so the two points do not show up in the polygon result.
        SelectMode(w, DRAW_POLYGON);
        // The square's corners, then the seed inside it.
        IntField polygon(2, 5, false, 0);
        const int xy[5][2] = {{1, 1}, {8, 1}, {8, 8}, {1, 8}, {4, 4}};
        for (int i = 0; i < 5; ++i)
            polygon.rows[i][0] = xy[i][0], polygon.rows[i][1] = xy[i][1];
        ASSERT_TRUE(w->canvas->SetPolygon(polygon));
        ASSERT_TRUE(SendCommand(24340));
        EXPECT_EQ(Block(2, 2, 7, 7), Masked(w)) << "the inside, not the edges";
    });
}

TEST_F(MaskCommands, RemoveAndInvertChangeOnlyTheMaskOfTheAreaAndKeepTheSavedState)
{
    Run([&] {
        DataBitmapWindow* w = Shown(MakeImageWindow(10, 8, workFolder + "/a.img"));
        // The image and display copies and saved = 1 let the end of the test show that neither the
        // pixels nor the saved state changed.
        ByteField image = w->image.Copy();
        ByteField display = w->displayBytes.Copy();
        w->saved = 1;
        // (1, 1) lies inside the rectangle (0,0)-(3,2) chosen next.
        MaskPixel(w, 1, 1);
        SelectMode(w, DRAW_RECTANGLE);
        ASSERT_TRUE(w->canvas->SetRectangle(0, 0, 3, 2));
        // With the area preference the selection is offered first.
        theMainWindow->menuBar->Check(PREF_MASK_IN_SELECTION, true);
        // The scripted dialog answers the offer with mode 0, and the command then flips the 12
        // pixels of the rectangle. The 11 unmasked ones become masked, and (1, 1) becomes
        // unmasked.
        ScriptDialog("Mask", [](DialogDriver& d) {
            d.SetRadio("Mask Mode", 0, 0);
            d.PressButton(DIALOG_OK);
        });
        ASSERT_TRUE(SendCommand(24140));
        std::set<Pixel> inverted = Block(0, 0, 3, 2);
        inverted.erase({1, 1});
        EXPECT_EQ(inverted, Masked(w));
        // With the preference off again, the following command acts on the whole picture and
        // leaves no pixel masked.
        theMainWindow->menuBar->Check(PREF_MASK_IN_SELECTION, false);
        ASSERT_TRUE(SendCommand(24130));
        EXPECT_TRUE(Masked(w).empty());
        EXPECT_TRUE(SameBytes(display, w->displayBytes)) << "the display made anew from the image";
        EXPECT_TRUE(SameBytes(image, w->image));
        EXPECT_EQ(1, w->saved);
    });
}

// ---- Values ---------------------------------------------------------------------

TEST_F(MaskCommands, ValuesAreMaskedByTheirSizeInTheWholePicture)
{
    Run([&] {
        // Data: the plane 0.25 x - 0.5 y + 0.125, invalid at (0, 0); (1, 0)
        // +infinity, (2, 0) -infinity.
        DataBitmapWindow* d = Shown(MakeDataWindow(8, 6, KIND_2D_DATA, workFolder + "/a.dat"));
        d->data.rows[0][1] = thePlusInfinity;
        d->data.rows[0][2] = theMinusInfinity;
        // The lowest finite value, 0.25*0 - 0.5*5 + 0.125 = -2.375 at (0, 5), is marked. The
        // -infinity at (2, 0) is not taken for it.
        ASSERT_TRUE(SendCommand(24410));
        EXPECT_EQ((std::set<Pixel>{{0, 5}}), Masked(d));
        // This adds (7, 0), where 0.25*7 + 0.125 = 1.875 is the highest finite value. The
        // +infinity at (1, 0) is passed over.
        ASSERT_TRUE(SendCommand(24420));
        EXPECT_EQ((std::set<Pixel>{{0, 5}, {7, 0}}), Masked(d));
        // +Infinity and Not a Number are checked and -Infinity is not, so (1, 0) and the invalid
        // (0, 0) are added while (2, 0) stays unmasked.
        ScriptDialog("Mask Invalid Values", [](DialogDriver& dd) {
            dd.SetCheck("Mask  \"+Infinity\"  Values", 0, true);
            dd.SetCheck("Mask  \"-Infinity\"  Values", 0, false);
            dd.SetCheck("Mask  \"Not a Number\"  Values", 0, true);
            dd.PressButton(DIALOG_OK);
        });
        ASSERT_TRUE(SendCommand(24430));
        EXPECT_EQ((std::set<Pixel>{{0, 5}, {7, 0}, {0, 0}, {1, 0}}), Masked(d));
        ASSERT_TRUE(SendCommand(24130));
        // Within "min" .. 0.125: every valid value of row 0 is above 0.125
        // except x = 0 (invalid); rows further down hold smaller values.
        ScriptDialog("Interval Ranges for Mask", [](DialogDriver& dd) {
            dd.SetRadio("Mask Mode", 0, 1);
            dd.SetText("1st Limit", 0, "min");
            dd.SetText("2nd Limit", 0, "-1");
            dd.PressButton(DIALOG_OK);
        });
        ASSERT_TRUE(SendCommand(24440));
        // The expected set skips the three special pixels of row 0 and takes every value of at
        // most -1. For example, (0, 3) holds -1.375 and is marked, while (4, 2) holds 0.125 and is
        // not.
        std::set<Pixel> low;
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 8; ++x)
                if ((x > 2 || y > 0) && 0.25 * x - 0.5 * y + 0.125 <= -1)
                    low.insert({x, y});
        EXPECT_EQ(low, Masked(d));

        // Image: the ramp (3 x + 5 y) % 256 stretched 0..255.
        DataBitmapWindow* i = Shown(MakeImageWindow(6, 4, workFolder + "/b.img"));
        // Of the ramp 3x + 5y on 6 x 4, the largest value, 30, lies at (5, 3), the one pixel
        // marked.
        ASSERT_TRUE(SendCommand(24420));
        EXPECT_EQ((std::set<Pixel>{{5, 3}}), Masked(i));
        ScriptDialog("Interval Ranges for Mask", [](DialogDriver& dd) {
            dd.SetRadio("Mask Mode", 0, 0);
            dd.SetText("1st Limit", 0, "5");
            dd.SetText("2nd Limit", 0, "max");
            dd.PressButton(DIALOG_OK);
        });
        // Mode 0 with the limits 5 and max marks only the values under 5: 0 at (0, 0) and 3 at (1,
        // 0). (2, 0) holds 6 and (0, 1) holds 5. The earlier (5, 3) stays marked.
        ASSERT_TRUE(SendCommand(24440));
        EXPECT_EQ((std::set<Pixel>{{5, 3}, {0, 0}, {1, 0}}), Masked(i)) << "values 0 and 3";
    });
}

TEST_F(MaskCommands, ZeroAndNyquistFrequenciesOfASpectrum)
{
    Run([&] {
        DataBitmapWindow* w = Shown(MakeDataWindow(256, 129, KIND_FREQUENCY, workFolder + "/a.fft"));
        // The single pixel marked is (128, 64): column 256 / 2 and row 129 / 2 rounded down.
        ASSERT_TRUE(SendCommand(24450));
        EXPECT_EQ((std::set<Pixel>{{128, 64}}), Masked(w));
        // The border pixels are added to the centre pixel that is already marked.
        ASSERT_TRUE(SendCommand(24460));
        // The border rows and columns of the display, as wide as it is shown.
        const int W = w->displayBytes.width, H = w->displayBytes.height;
        std::set<Pixel> border = {{128, 64}};
        for (const Pixel& p : Block(0, 0, W - 1, H - 1))
            if (p.first == 0 || p.first == W - 1 || p.second == 0 || p.second == H - 1)
                border.insert(p);
        EXPECT_EQ(border, Masked(w));
    });
}

TEST_F(MaskCommands, SubstituteMaskedValuesWritesIntoTheMaskedPixelsOnly)
{
    Run([&] {
        // With both preferences off, the checks below find each result in the same window's data
        // and image.
        theMainWindow->menuBar->Check(PREF_2D_NEW_WINDOW, false);
        theMainWindow->menuBar->Check(PREF_IMAGE_NEW_WINDOW, false);
        DataBitmapWindow* d = Shown(MakeDataWindow(8, 6, KIND_2D_DATA, workFolder + "/a.dat"));
        MaskPixel(d, 3, 2);
        MaskPixel(d, 4, 5);
        // This copy is compared after each step, so that any change outside the masked pixels
        // would show.
        DoubleField before = d->data.Copy();
        // Not a number: refused, nothing written.
        AnswerPrompt("abc", "invalid");
        ScriptMessageBox(MSG_ERROR, nullptr, "Invalid Number Entered!", ANSWER_OK);
        ASSERT_TRUE(SendCommand(24520));
        EXPECT_TRUE(SameField(before, d->data));
        // The first proposal writes the invalid value.
        AnswerPrompt("invalid", "invalid");
        ASSERT_TRUE(SendCommand(24520));
        EXPECT_FALSE(IsValid(d->data.rows[2][3]));
        EXPECT_FALSE(IsValid(d->data.rows[5][4]));
        // The copy is patched at the two masked pixels, so SameField proves that no other value
        // moved.
        before.rows[2][3] = d->data.rows[2][3];
        before.rows[5][4] = d->data.rows[5][4];
        EXPECT_TRUE(SameField(before, d->data));
        EXPECT_EQ((std::set<Pixel>{{3, 2}, {4, 5}}), Masked(d)) << "the mask stays";
        EXPECT_EQ(0, d->saved);
        // After "invalid" was used, the proposal is unchanged. 2.5 is then written into the masked
        // pixels.
        AnswerPrompt("2.5", "invalid");
        ASSERT_TRUE(SendCommand(24520));
        EXPECT_EQ(2.5, d->data.rows[2][3]);
        // The last value taken, 2.5, is proposed next, and cancelling writes nothing.
        AnswerPrompt(nullptr, "2.5");
        ASSERT_TRUE(SendCommand(24520));

        DataBitmapWindow* i = Shown(MakeImageWindow(6, 4, workFolder + "/b.img"));
        MaskPixel(i, 2, 1);
        ByteField image = i->image.Copy();
        // The image prompt proposes 255 and takes whole values from 0 to 255. Each of these three
        // entries raises one box and leaves the image unchanged.
        for (const char* typed : {"300", "abc", "-1"}) {
            SCOPED_TRACE(typed);
            AnswerPrompt(typed, "255");
            ScriptMessageBox(MSG_ERROR, nullptr,
                             "Invalid Mask Value Entered. Value Must be >=0 and <=255", ANSWER_OK);
            ASSERT_TRUE(SendCommand(24520));
            EXPECT_TRUE(SameBytes(image, i->image));
        }
        // 7 is written at (2, 1), the only masked pixel, and the mask itself stays.
        AnswerPrompt("7", "255");
        ASSERT_TRUE(SendCommand(24520));
        image.rows[1][2] = 7;
        EXPECT_TRUE(SameBytes(image, i->image));
        EXPECT_EQ((std::set<Pixel>{{2, 1}}), Masked(i));
        AnswerPrompt(nullptr, "7");
        ASSERT_TRUE(SendCommand(24520));
    });
}

// ---- Mirrors --------------------------------------------------------------------

TEST_F(MaskCommands, MirrorsWithMaskPriorityJoinAndWithImagePriorityIntersect)
{
    Run([&] {
        DataBitmapWindow* w = Shown(MakeImageWindow(10, 10, workFolder + "/a.img"));
        struct Case {
            int id;
            std::set<Pixel> result;  // of a mask holding (0, 0) and (1, 9)
        };
        // On 10 x 10, (x, y) mirrors to (9-x, 9-y), to (x, 9-y) or to (9-x, y), as the three
        // joined results show: (0, 0) goes to (9, 9), (0, 9) or (9, 0). The second command of each
        // pair keeps only pixels whose mirror is also masked, and neither (0, 0) nor (1, 9) has
        // one.
        const Case cases[] = {
            {24810, {{0, 0}, {9, 9}, {1, 9}, {8, 0}}},
            {24820, {}},
            {24610, {{0, 0}, {0, 9}, {1, 9}, {1, 0}}},
            {24620, {}},
            {24710, {{0, 0}, {9, 0}, {1, 9}, {8, 9}}},
            {24720, {}},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.id);
            // Each case starts from an empty mask, so the results do not build on one another.
            ASSERT_TRUE(SendCommand(24130));
            MaskPixel(w, 0, 0);
            MaskPixel(w, 1, 9);
            ASSERT_TRUE(SendCommand(c.id));
            EXPECT_EQ(c.result, Masked(w));
        }
        // Some of the commands above write a Helpmask INVALID line to the protocol.
        EXPECT_NE(std::string::npos, ProtocolText().find("\n Helpmask INVALID"));
        // Image priority keeps a pair that is masked on both sides.
        ASSERT_TRUE(SendCommand(24130));
        // (2, 3) and (7, 6) mirror each other through the centre (9-2 = 7, 9-3 = 6). The mirror of
        // (4, 4), which is (5, 5), is unmasked, so (4, 4) is dropped.
        MaskPixel(w, 2, 3);
        MaskPixel(w, 7, 6);
        MaskPixel(w, 4, 4);
        ASSERT_TRUE(SendCommand(24820));
        EXPECT_EQ((std::set<Pixel>{{2, 3}, {7, 6}}), Masked(w));
    });
}

// ---- Mask files -----------------------------------------------------------------

TEST_F(MaskCommands, ASavedMaskAddedToAClearedWindowRestoresItAndAnotherSizeIsRefused)
{
    Run([&] {
        DataBitmapWindow* w = Shown(MakeImageWindow(13, 7, workFolder + "/a.img"));
        // The marks include two opposite corners of the 13 x 7 picture.
        MaskPixel(w, 0, 0);
        MaskPixel(w, 12, 6);
        MaskPixel(w, 5, 3);
        std::set<Pixel> mask = Masked(w);
        std::string path = workFolder + "/a.msk";
        // The file dialog is answered before the save command is sent. The saved file begins with
        // the two bytes "ms".
        ScriptFileDialog(path.c_str());
        ASSERT_TRUE(SendCommand(24120));
        std::string bytes = FileContents(path);
        ASSERT_FALSE(bytes.empty());
        EXPECT_EQ(0, bytes.compare(0, 2, "ms"));

        // After the mask is cleared, saved is set to 1 and a different pixel is marked, so the
        // load below can show both that it adds and that it leaves the saved state alone.
        ASSERT_TRUE(SendCommand(24130));
        w->saved = 1;
        MaskPixel(w, 1, 1);
        ScriptFileDialog(path.c_str());
        ASSERT_TRUE(SendCommand(24110));
        mask.insert({1, 1});
        EXPECT_EQ(mask, Masked(w)) << "the file's pixels added to those shown";
        EXPECT_EQ(1, w->saved);

        // The 16 x 16 window does not match the 13 x 7 file. The load is refused with one box and
        // marks nothing.
        DataBitmapWindow* third = Shown(MakeDataWindow(16, 16, KIND_PHASE, workFolder + "/c.pha"));
        ScriptFileDialog(path.c_str());
        ScriptMessageBox(MSG_ERROR, nullptr, "Cannot set Mask File. Mask File has wrong size.",
                         ANSWER_OK);
        ASSERT_TRUE(SendCommand(24110));
        EXPECT_TRUE(Masked(third).empty());
        EXPECT_EQ(0u, PendingScriptedBoxes());
    });
}
