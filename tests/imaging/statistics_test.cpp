// The statistics commands of the image and 2D-data window, sent through
// the menus: the reports in their box and in the protocol, word for word,
// for the whole field and a selected area, with and without the masked
// pixels; NaN where no value is left; the pixel counts that averages
// divide by; the residues of a phase with known vortices.
#include "harness/guitest.h"
#include "imagingwindows.h"

#include "app/app.h"
#include "base/seams.h"
#include "base/shell.h"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

using StatisticsCommands = GuiTest;

namespace {

// A 2 x 2 image of the grey values, the pixels listed masked.
DataBitmapWindow* SmallImage(const std::string& path, const std::vector<int>& values,
                             const std::vector<int>& masked)
{
    // The loop below puts pixel i at row i / 2 and column i % 2. Index 0 is the top left, and
    // index 3, value 40 in the cases, is the bottom right.
    ByteField image(2, 2, false);
    for (int i = 0; i < 4; ++i)
        image.rows[i / 2][i % 2] = (unsigned char)values[size_t(i)];
    // A mask lives only in the display bytes. A masked pixel keeps its grey value in the image,
    // and its stretched display byte becomes GREY_MARK.
    ByteField display = image.Stretch(0, 255);
    for (int i : masked)
        display.rows[i / 2][i % 2] = GREY_MARK;
    return ShownSaved(new DataBitmapWindow(image, display, path.c_str(), theBuiltinPalettes(PALETTE_GREY)));
}

// Uses the same pixel layout as SmallImage, but for a 2D-data field. The values may include
// theInvalidValue, and the mask again goes only into the display bytes.
DataBitmapWindow* SmallData(const std::string& path, const std::vector<double>& values,
                            const std::vector<int>& masked)
{
    DoubleField data(2, 2, false);
    for (int i = 0; i < 4; ++i)
        data.rows[i / 2][i % 2] = values[size_t(i)];
    data.kind = KIND_2D_DATA;
    ByteField display = data.ToImage(0, theMinusInfinity, thePlusInfinity, 1);
    for (int i : masked)
        display.rows[i / 2][i % 2] = GREY_MARK;
    return ShownSaved(new DataBitmapWindow(data, display, path.c_str(), theBuiltinPalettes(PALETTE_GREY)));
}

// Sends the command, expecting its report box with the text, and checks
// the protocol line of the same report.
void ExpectReport(DataBitmapWindow* w, int id, const char* caption, const char* name,
                  const std::string& report)
{
    // Only the text added after this snapshot is compared, so earlier protocol lines do not
    // matter.
    std::string before = ProtocolText();
    // The box is scripted before the command runs. The check for no pending boxes afterwards
    // proves the command showed exactly this caption and text.
    ScriptMessageBox(MSG_WARNING, caption, report.c_str(), ANSWER_OK);
    ASSERT_TRUE(SendCommand(id));
    EXPECT_EQ(0u, PendingScriptedBoxes());
    // The expected line for a.img and Sum is a newline, the quoted path, two spaces, Sum, and then
    // the box text, which itself starts with a newline.
    std::string line = "\n\"" + std::string(w->fileName.data) + "\"  " + name + report + "\n";
    EXPECT_EQ(line, ProtocolText().substr(before.size()));
}

} // namespace

TEST_F(StatisticsCommands, AveragesAndSumsDivideByEveryPixelAndPrintNaNWhenNoneIsLeft)
{
    struct Case {
        const char* what;
        std::function<DataBitmapWindow*(const std::string&)> make;
        int id;
        const char* report;
    };
    // Worked numbers: 10, 20, 30 and 40 sum to 100, an average of 25. Without the masked 40 they
    // give 60, and 60 / 3 = 20. With every pixel masked, the excluded average is 0 / 0, which
    // prints as nan.
    const Case cases[] = {
        {"average of an image with 40 masked",
         [](const std::string& f) { return SmallImage(f + "/a.img", {10, 20, 30, 40}, {3}); },
         10500,
         "\nWhole Image:\nAverage: 25           :Includes Masked Values"
         "\nAverage: 20           :Excludes Masked Values"},
        {"sum of an image with 40 masked",
         [](const std::string& f) { return SmallImage(f + "/a.img", {10, 20, 30, 40}, {3}); },
         10400,
         "\nWhole Image:\nSum: 100          :Includes Masked Values"
         "\nSum: 60           :Excludes Masked Values"},
        {"average of an image wholly masked",
         [](const std::string& f) {
             return SmallImage(f + "/a.img", {10, 20, 30, 40}, {0, 1, 2, 3});
         },
         10500,
         "\nWhole Image:\nAverage: 25           :Includes Masked Values"
         "\nAverage: nan          :Excludes Masked Values"},
        {"average of 2D data with one invalid value",
         [](const std::string& f) {
             // Here 1 + 2 + 4.5 = 7.5 is divided by all four pixels, the invalid one included,
             // which gives 1.875 on both lines.
             return SmallData(f + "/d.bin", {1, 2, theInvalidValue, 4.5}, {});
         },
         10500,
         "\nWhole 2D-Data:\nAverage: 1.875        :Includes Masked Values"
         "\nAverage: 1.875        :Excludes Masked Values"},
        {"sum of 2D data without a valid unmasked value",
         [](const std::string& f) {
             // The unmasked pixels 1 and 2 both hold theInvalidValue, so no valid value is left
             // for the second line, which prints nan. The first line adds the valid 1 and 4 to get
             // 5.
             return SmallData(f + "/d.bin", {1, theInvalidValue, theInvalidValue, 4}, {0, 3});
         },
         10400,
         "\nWhole 2D-Data:\nSum: 5            :Includes Masked Values"
         "\nSum: nan          :Excludes Masked Values"},
    };
    Run([&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            DataBitmapWindow* w = c.make(workFolder);
            // The display is copied before the command so it can be checked unchanged afterwards.
            // The report must also leave the saved flag at 1.
            ByteField display = w->displayBytes.Copy();
            // Command 10500 is the average and 10400, the only other id here, is the sum. The box
            // caption and the protocol name follow the same choice.
            const char* name = c.id == 10500 ? "Average" : "Sum";
            ExpectReport(w, c.id, c.id == 10500 ? "Average of Points" : "Sum of Points", name,
                         c.report);
            EXPECT_TRUE(SameBytes(display, w->displayBytes));
            EXPECT_EQ(1, w->saved);
            CloseWindow(w);
        }
    });
}

TEST_F(StatisticsCommands, AnAreaIsReportedByItsPartInsideThePicture)
{
    Run([&] {
        // Grey values 3 x + 5 y; (1, 1) masked.
        DataBitmapWindow* w = ShownSaved(MakeImageWindow(6, 4, workFolder + "/r.img"));
        // Row 1, column 1 is pixel (1, 1), whose value is 3 + 5 = 8. RecreateBitmap follows the
        // changed display bytes before any command runs.
        w->displayBytes.rows[1][1] = GREY_MARK;
        w->RecreateBitmap(false);
        // The masked 8 is neither extreme, so both whole-image lines name 0 at (0, 0) and 3 * 5 +
        // 5 * 3 = 30 at (5, 3).
        const std::string whole =
            "\nWhole Image:"
            "\nMin: (   0:   0)  0            Max: (   5:   3)  30           :Includes Masked Values"
            "\nMin: (   0:   0)  0            Max: (   5:   3)  30           :Excludes Masked Values";

        // The area covers x 1 to 3 and y 1 to 2, six pixels: 8, 11, 14 and 13, 16, 19. They sum to
        // 81, or 73 without the masked 8. Dropping that pixel moves the minimum to 11 at (2, 1).
        ASSERT_TRUE(w->canvas->SetRectangle(1, 1, 3, 2));
        // The extreme-value report writes the two area corners with a space between them, while
        // the other reports write them without one.
        ExpectReport(w, 10300, "Extreme Values", "Extreme Values",
                     whole +
                         "\n\nArea [1:1] [3:2] in Image:"
                         "\nMin: (   1:   1)  8            Max: (   3:   2)  19           "
                         ":Includes Masked Values"
                         "\nMin: (   2:   1)  11           Max: (   3:   2)  19           "
                         ":Excludes Masked Values");
        ExpectReport(w, 10700, "Number of Masked Points", "Number of Masked Points",
                     "\nWhole Image:\nTotal: 24   Masked: 1   Unmasked: 23"
                     "\n\nArea [1:1][3:2] in Image:\nTotal: 6   Masked: 1   Unmasked: 5");
        // The whole sum is 3 * 15 * 4 + 5 * 6 * 6 = 360, and removing the masked 8 leaves 352.
        ExpectReport(w, 10400, "Sum of Points", "Sum",
                     "\nWhole Image:\nSum: 360          :Includes Masked Values"
                     "\nSum: 352          :Excludes Masked Values"
                     "\n\nArea [1:1][3:2] in Image:\nSum: 81           :Includes Masked Values"
                     "\nSum: 73           :Excludes Masked Values");

        // Corners typed past the right and bottom edge: the part inside,
        // (3, 2) to (5, 3), is the area.
        ASSERT_TRUE(w->canvas->SetRectangle(3, 2, 30000, 30000));
        // The clipped area holds 19, 22, 25 and 24, 27, 30. None of them is masked, so both lines
        // agree.
        ExpectReport(w, 10300, "Extreme Values", "Extreme Values",
                     whole +
                         "\n\nArea [3:2] [5:3] in Image:"
                         "\nMin: (   3:   2)  19           Max: (   5:   3)  30           "
                         ":Includes Masked Values"
                         "\nMin: (   3:   2)  19           Max: (   5:   3)  30           "
                         ":Excludes Masked Values");
        ExpectReport(w, 10700, "Number of Masked Points", "Number of Masked Points",
                     "\nWhole Image:\nTotal: 24   Masked: 1   Unmasked: 23"
                     "\n\nArea [3:2][5:3] in Image:\nTotal: 6   Masked: 0   Unmasked: 6");
        // The whole averages are 360 / 24 = 15 and 352 / 23 = 15.304348. The area gives 147 / 6 =
        // 24.5.
        ExpectReport(w, 10500, "Average of Points", "Average",
                     "\nWhole Image:\nAverage: 15           :Includes Masked Values"
                     "\nAverage: 15.304348    :Excludes Masked Values"
                     "\n\nArea [3:2][5:3] in Image:\nAverage: 24.5         :Includes Masked Values"
                     "\nAverage: 24.5         :Excludes Masked Values");

        // A selection reaching a negative coordinate is no area.
        ASSERT_TRUE(w->canvas->SetRectangle(2, 1, -3, 2));
        // Only the whole-image part is left in the report.
        ExpectReport(w, 10300, "Extreme Values", "Extreme Values", whole);
        CloseWindow(w);
    });
}

TEST_F(StatisticsCommands, ExtremeValuesOfFrequencyDataGiveOnlyTheWholeFieldLine)
{
    Run([&] {
        DataBitmapWindow* w = ShownSaved(MakeDataWindow(8, 8, KIND_FREQUENCY, workFolder + "/f.frq"));
        ASSERT_TRUE(w->canvas->SetRectangle(1, 1, 4, 4));
        double min = 0, max = 0;
        // The expected bounds come from SpectrumRange itself, so only the wording and the %-10.8g
        // format are checked. The rectangle set above adds no area part for frequency data.
        w->data.SpectrumRange(&min, &max, 1);
        char report[200];
        snprintf(report, sizeof report,
                 "\nMin: %-10.8g   Max: %-10.8g   :Whole Frequency 2D-Data", min, max);
        ExpectReport(w, 10300, "Extreme Values", "Extreme Values", report);
        CloseWindow(w);
    });
}

TEST_F(StatisticsCommands, MaskedPointsOfATenByTenImage)
{
    Run([&] {
        DataBitmapWindow* w = ShownSaved(MakeImageWindow(10, 10, workFolder + "/m.img"));
        // Seven pixels on the diagonal from the top right, (9, 0) to (3, 6), are masked. With no
        // rectangle set in this test, the report covers only the whole image.
        for (int i = 0; i < 7; ++i)
            w->displayBytes.rows[i][9 - i] = GREY_MARK;
        w->RecreateBitmap(false);
        ExpectReport(w, 10700, "Number of Masked Points", "Number of Masked Points",
                     "\nWhole Image:\nTotal: 100   Masked: 7   Unmasked: 93");
        CloseWindow(w);
    });
}

TEST_F(StatisticsCommands, ResiduesGivePairsOfTheLargerCountAndTheirDensity)
{
    const int S = 40;
    Run([&] {
        // Vortices of the phase at cell centres, 3 turning one way and 5
        // the other, far enough apart for every neighbour step to stay
        // below pi away from their cells.
        struct Vortex {
            double x, y;
            int turn;
        };
        // Three vortices turn -1 and five turn +1, and the report counts the first kind as +
        // residues and the second as - residues. The half-integer centres keep every pixel off a
        // vortex, so atan2 is never given the origin.
        const Vortex vortices[] = {{5.5, 5.5, -1},  {20.5, 5.5, -1},  {33.5, 6.5, -1},
                                   {6.5, 20.5, 1},  {20.5, 19.5, 1},  {34.5, 20.5, 1},
                                   {8.5, 33.5, 1},  {27.5, 33.5, 1}};
        DoubleField data(S, S, false);
        for (int y = 0; y < S; ++y)
            for (int x = 0; x < S; ++x) {
                double p = 0;
                for (const Vortex& v : vortices)
                    p += v.turn * atan2(y - v.y, x - v.x);
                // The sum of angles is wrapped into (-pi, pi] by taking atan2 of its sine and
                // cosine.
                data.rows[y][x] = atan2(sin(p), cos(p));
            }
        data.kind = KIND_PHASE_MOD_2PI;
        ByteField display = data.ToImage(0, -M_PI, M_PI, 1);
        auto* w = ShownSaved(new DataBitmapWindow(data, display, (workFolder + "/v.m2p").c_str(),
                                             theBuiltinPalettes(PALETTE_GREY)));
        // The area holds the two upper vortices at the left.
        ASSERT_TRUE(w->canvas->SetRectangle(0, 0, 24, 9));
        // The whole 40 x 40 field has 4 * 40 - 4 = 156 border pixels. Its pairs equal the larger
        // count, 5, and the density is 5 / 1600 = 0.003125. The 25 x 10 area has 2 * 25 + 2 * 10 -
        // 4 = 66 border pixels and holds the two upper-left vortices, both turning -1. That gives
        // 2 pairs and 2 / 250 = 0.008.
        ExpectReport(w, 10800, "Number of Residues", "Number of Residues",
                     "\nWhole Field:\nNumber of Borderpixels:   156\nNumber of + Residues:     3"
                     "\nNumber of - Residues:     5\nMinimum Number of Pairs:  5"
                     "\nDensity:                  0.003125"
                     "\n\nArea [0:0][24:9]:                 \nNumber of Borderpixels:   66"
                     "\nNumber of + Residues:     2\nNumber of - Residues:     0"
                     "\nMinimum Number of Pairs:  2\nDensity:                  0.008");
        CloseWindow(w);
    });
}
