/*
 * Tests the palette module: the layout of a palette record, the built-in palettes and their
 * special entries, the Ramp, RampByHistogram and Shift edits, copying and comparing, reading
 * palette text files, and mapping a picture rectangle through a palette into RGB bytes. A record
 * is byte 0, a grey flag, then 256 red, 256 green and 256 blue bytes, which EntryOf reads back as
 * one colour per index. Record buffers start from Palette::Init, and file tests write into a
 * TempFolder. The file dialog and message box seams are scripted before the reads that use them
 * and reset afterwards.
 */
#include "data/palette.h"

#include "data/bytefield.h"
#include "data/doublearray.h"
#include "base/filedialogs.h"
#include "base/seams.h"
#include "base/shell.h"

#include "tempfolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// An RGB triple compared member by member, so that EXPECT_EQ can compare whole palette entries.
struct Colour {
    int r, g, b;
    bool operator==(const Colour& o) const { return r == o.r && g == o.g && b == o.b; }
};

// gtest prints a failing Colour with this, as "(r, g, b)".
std::ostream& operator<<(std::ostream& os, const Colour& c)
{
    return os << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

// Entry i takes one byte from each channel block: red from 1 + i, green from 257 + i and blue from
// 513 + i. For i = 100 that reads p[101], p[357] and p[613]. Byte 0, the grey flag, is never part
// of an entry.
Colour EntryOf(const unsigned char* p, int i)
{
    return {p[1 + i], p[257 + i], p[513 + i]};
}

// The 256 red bytes p[1] to p[256] as ints, so that a whole red channel compares in one EXPECT_EQ.
std::vector<int> RedOf(const unsigned char* p)
{
    return std::vector<int>(p + 1, p + 257);
}

// A palette-sized buffer started by Palette::Init. The CopySetAndCompare test shows Init sets the
// grey flag to 1 and entry 255 to black.
struct Record {
    unsigned char bytes[PALETTE_SIZE];
    Record() { Palette::Init(bytes); }
};

// Each triple is followed by the separator, the last one too: Triples(2, "1 2 3", "\n") gives "1 2
// 3\n1 2 3\n".
std::string Triples(int count, const char* triple, const char* separator)
{
    std::string s;
    for (int i = 0; i < count; ++i)
        s += std::string(triple) + separator;
    return s;
}

} // namespace

// The 22 named palettes keep the dialog's order. The built-in count is one higher because
// PALETTE_PLAIN_GREY is built in but has no name. Indices outside 0 to 22 give nullptr.
TEST(Palettes, TheNamedPalettesInTheDialogsOrder)
{
    const char* names[] = {"Grey",   "Order",  "Prism",    "Diff",   "Fenk",   "Jet",
                           "Jet2",   "HSV",    "Spectrum", "Hot",    "Cool",   "RedShade",
                           "Spring", "Summer", "Autumn",   "Winter", "Bone",   "Copper",
                           "Red",    "Green",  "Blue",     "Pink"};
    ASSERT_EQ(22, int(NAMED_PALETTE_COUNT));
    ASSERT_EQ(23, int(BUILTIN_PALETTE_COUNT));
    for (int i = 0; i < NAMED_PALETTE_COUNT; ++i)
        EXPECT_STREQ(names[i], BuiltinPaletteName(i));
    EXPECT_EQ(nullptr, BuiltinPaletteName(PALETTE_PLAIN_GREY));
    EXPECT_EQ(nullptr, theBuiltinPalettes(-1));
    EXPECT_EQ(nullptr, theBuiltinPalettes(23));
}

TEST(Palettes, ComputedPalettesFollowTheDisplayConvention)
{
    // Called before any computed palette is read in this test.
    InitDisplayPalettes();
    // Each case gives the palette id, its expected grey flag, the entries at levels 0, 100 and
    // 251, and the four special entries (below, above, invalid, mark). In the plain grey ramp
    // these four read as levels 252 to 255.
    const struct {
        int id;
        int grey;
        Colour at0, at100, at251, below, above, invalid, mark;
    } cases[] = {
        {PALETTE_PLAIN_GREY, 1, {0, 0, 0}, {100, 100, 100}, {251, 251, 251}, {252, 252, 252},
         {253, 253, 253}, {254, 254, 254}, {255, 255, 255}},
        {PALETTE_GREY, 1, {0, 0, 0}, {100, 100, 100}, {251, 251, 251}, {255, 0, 0}, {0, 255, 0},
         {0, 0, 160}, {0, 0, 255}},
        {PALETTE_RED, 0, {0, 0, 0}, {100, 0, 0}, {251, 0, 0}, {170, 170, 170}, {255, 255, 255},
         {0, 160, 160}, {0, 255, 255}},
        {PALETTE_GREEN, 0, {0, 0, 0}, {0, 100, 0}, {0, 251, 0}, {170, 170, 170}, {255, 255, 255},
         {160, 0, 160}, {255, 0, 255}},
        {PALETTE_BLUE, 0, {0, 0, 0}, {0, 0, 100}, {0, 0, 251}, {170, 170, 170}, {255, 255, 255},
         {160, 160, 0}, {255, 255, 0}},
        {PALETTE_DIFF, 0, {0, 0, 252}, {0, 0, 52}, {250, 0, 0}, {160, 160, 160}, {255, 255, 255},
         {0, 160, 0}, {0, 255, 0}},
    };
    for (const auto& c : cases) {
        const unsigned char* p = theBuiltinPalettes(c.id);
        // Labels each failure with the palette id it came from.
        SCOPED_TRACE(c.id);
        EXPECT_EQ(c.grey, p[0]);
        EXPECT_EQ(c.at0, EntryOf(p, 0));
        EXPECT_EQ(c.at100, EntryOf(p, 100));
        EXPECT_EQ(c.at251, EntryOf(p, 251));
        EXPECT_EQ(c.below, EntryOf(p, GREY_BELOW));
        EXPECT_EQ(c.above, EntryOf(p, GREY_ABOVE));
        EXPECT_EQ(c.invalid, EntryOf(p, GREY_INVALID));
        EXPECT_EQ(c.mark, EntryOf(p, GREY_MARK));
    }
    // Diff runs from blue at level 0 (252) through blue 52 at level 100 and black at 126, to red
    // 250 at level 251.
    EXPECT_EQ((Colour{0, 0, 0}), EntryOf(theBuiltinPalettes(PALETTE_DIFF), 126));

    // Order is a colour palette (flag 0) with white at entry 0 and black at entry 255. The entries
    // from 1 repeat every 18: entry 19 equals entry 1, and entry 254 equals entry 2 because 254 -
    // 2 = 14 * 18.
    const unsigned char* order = theBuiltinPalettes(PALETTE_ORDER);
    EXPECT_EQ(0, order[0]);
    EXPECT_EQ((Colour{255, 255, 255}), EntryOf(order, 0));
    EXPECT_EQ((Colour{226, 34, 29}), EntryOf(order, 1));
    EXPECT_EQ((Colour{242, 164, 203}), EntryOf(order, 18));
    EXPECT_EQ(EntryOf(order, 1), EntryOf(order, 19));
    EXPECT_EQ(EntryOf(order, 2), EntryOf(order, 254));
    EXPECT_EQ((Colour{0, 0, 0}), EntryOf(order, 255));
    // Fenk's flag is 0, so it counts as a colour palette.
    EXPECT_EQ(0, theBuiltinPalettes(PALETTE_FENK)[0]);

    // "Grey" and the plain ramp differ only in their four top entries.
    EXPECT_FALSE(Palette::IsEqual(theBuiltinPalettes(PALETTE_GREY),
                                  theBuiltinPalettes(PALETTE_PLAIN_GREY)));
}

TEST(Palettes, StoredPalettesRunBetweenTheirEndsAndKeepTheirSpecialEntries)
{
    const Colour black{0, 0, 0}, white{255, 255, 255}, mid{128, 128, 128}, light{192, 192, 192};
    const Colour red{255, 0, 0}, green{0, 255, 0}, navy{0, 0, 160}, blue{0, 0, 255};
    // Each stored palette gives its first data entry (0), its last (251), its four special
    // entries, and whether every channel rises from one level to the next.
    const struct {
        int id;
        Colour first, last, below, above, invalid, mark;
        bool brighter;  // the scale gets brighter all the way
    } cases[] = {
        {PALETTE_JET, {0, 0, 128}, {132, 0, 0}, black, white, mid, light, false},
        {PALETTE_JET2, {0, 0, 0}, {255, 20, 0}, {160, 160, 160}, white, {160, 0, 160},
         {255, 0, 255}, false},
        {PALETTE_HSV, {255, 0, 0}, {255, 0, 12}, black, white, mid, light, false},
        {PALETTE_SPECTRUM, {140, 0, 128}, {255, 7, 3}, black, white, mid, light, false},
        {PALETTE_HOT, {3, 0, 0}, {255, 255, 251}, {0, 0, 255}, {0, 255, 0}, mid, light, true},
        {PALETTE_COOL, {0, 255, 255}, {254, 1, 255}, black, white, mid, light, false},
        {PALETTE_REDSHADE, {0, 0, 0}, {255, 247, 247}, {0, 0, 255}, {0, 255, 0}, mid, light, true},
        {PALETTE_SPRING, {255, 0, 255}, {255, 254, 1}, black, white, mid, light, false},
        {PALETTE_SUMMER, {0, 128, 102}, {254, 254, 102}, black, white, mid, light, true},
        {PALETTE_AUTUMN, {255, 0, 0}, {255, 254, 0}, black, white, mid, light, true},
        {PALETTE_WINTER, {0, 0, 255}, {0, 254, 128}, black, white, mid, light, false},
        {PALETTE_BONE, {0, 0, 0}, {254, 254, 254}, red, green, navy, blue, true},
        {PALETTE_COPPER, {0, 0, 0}, {255, 198, 126}, red, green, navy, blue, true},
        {PALETTE_PINK, {15, 0, 0}, {255, 255, 254}, red, green, navy, blue, true},
        {PALETTE_FENK, {0, 0, 255}, {255, 1, 0}, black, white, mid, light, false},
    };
    for (const auto& c : cases) {
        // Labels each failure with the palette's name.
        SCOPED_TRACE(BuiltinPaletteName(c.id));
        const unsigned char* p = theBuiltinPalettes(c.id);
        EXPECT_EQ(0, p[0]);
        EXPECT_EQ(c.first, EntryOf(p, 0));
        EXPECT_EQ(c.last, EntryOf(p, 251));
        EXPECT_EQ(c.below, EntryOf(p, GREY_BELOW));
        EXPECT_EQ(c.above, EntryOf(p, GREY_ABOVE));
        EXPECT_EQ(c.invalid, EntryOf(p, GREY_INVALID));
        EXPECT_EQ(c.mark, EntryOf(p, GREY_MARK));
        // Smooth: no jump between neighbouring levels stands out.
        for (int i = 1; i < GREY_LEVELS; ++i) {
            Colour a = EntryOf(p, i - 1), b = EntryOf(p, i);
            // The three channel differences between neighbours add up to at most 40. ASSERT ends
            // the test at the first entry that fails, with its index.
            ASSERT_LE(abs(a.r - b.r) + abs(a.g - b.g) + abs(a.b - b.b), 40) << "entry " << i;
            if (c.brighter) {
                // For scales marked brighter, no channel may fall between neighbouring levels.
                ASSERT_TRUE(b.r >= a.r && b.g >= a.g && b.b >= a.b) << "entry " << i;
            }
        }
    }
    // Along the way the scales pass their middle colours.
    EXPECT_EQ((Colour{255, 0, 0}), EntryOf(theBuiltinPalettes(PALETTE_REDSHADE), 126));
    // Jet passes cyan at level 94, and Fenk passes (125, 255, 130) at level 100.
    EXPECT_EQ((Colour{0, 255, 255}), EntryOf(theBuiltinPalettes(PALETTE_JET), 94));
    EXPECT_EQ((Colour{125, 255, 130}), EntryOf(theBuiltinPalettes(PALETTE_FENK), 100));

    // Prism is a colour palette with white at entry 0. From entry 1 its colours repeat every six
    // entries, so entry 7 is red again, like entry 1. Its below entry matches entry 246, and its
    // mark is black.
    const unsigned char* prism = theBuiltinPalettes(PALETTE_PRISM);
    EXPECT_EQ(0, prism[0]);
    EXPECT_EQ(white, EntryOf(prism, 0));
    EXPECT_EQ(red, EntryOf(prism, 1));
    EXPECT_EQ((Colour{170, 0, 255}), EntryOf(prism, 6));
    EXPECT_EQ(red, EntryOf(prism, 7));
    EXPECT_EQ(EntryOf(prism, 252 - 6), EntryOf(prism, GREY_BELOW));
    EXPECT_EQ(black, EntryOf(prism, GREY_MARK));
}

TEST(Palettes, RampStretchesGreyPalettesOnly)
{
    // On a fresh record, Ramp(0, 255) gives entry i the grey (i, i, i) for every i.
    Record p;
    Palette::Ramp(p.bytes, 0, 255);
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ((Colour{i, i, i}), EntryOf(p.bytes, i));

    // A ramp over the single entry 100 becomes a step: entries 0 to 100 are 0, and entries 101 to
    // 255 are 255.
    Palette::Ramp(p.bytes, 100, 100);
    std::vector<int> expected(256, 0);
    for (int i = 101; i < 256; ++i)
        expected[i] = 255;
    EXPECT_EQ(expected, RedOf(p.bytes));
    EXPECT_EQ((Colour{255, 255, 255}), EntryOf(p.bytes, 101));

    // Two entries: the ramp spans 0 to just under 256 over them.
    Palette::Ramp(p.bytes, 10, 11);
    // Over entries 10 and 11 the ramp gives 0 and then 128, half of 256.
    EXPECT_EQ(0, p.bytes[1 + 10]);
    EXPECT_EQ(128, p.bytes[1 + 11]);

    // A reversed range (10..9) or one reaching outside 0..255 (-1..10, 0..256) leaves a copy of
    // the identity ramp unchanged.
    Record before;
    Palette::Ramp(before.bytes, 0, 255);
    for (auto range : {std::pair<int, int>{-1, 10}, {10, 9}, {0, 256}}) {
        Record q;
        Palette::Copy(q.bytes, before.bytes);
        Palette::Ramp(q.bytes, range.first, range.second);
        EXPECT_TRUE(Palette::IsEqual(q.bytes, before.bytes)) << range.first << ".." << range.second;
    }

    // Ramp leaves a colour palette such as Jet as it was.
    Record colour;
    Palette::Copy(colour.bytes, theBuiltinPalettes(PALETTE_JET));
    Palette::Ramp(colour.bytes, 0, 255);
    EXPECT_TRUE(Palette::IsEqual(colour.bytes, theBuiltinPalettes(PALETTE_JET)));
}

TEST(Palettes, RampByHistogramFindsTheLevelsEnds)
{
    // The histogram holds 0.25 from index 20 to 200 and a single peak of 0.75 at 100. An entry
    // counts when it is at least the level, and the ramp runs from the first such index to the
    // last.
    DoubleArray h(256, true);
    for (int i = 20; i <= 200; ++i)
        h.items[i] = 0.25;
    h.items[100] = 0.75;

    Record p;
    // At level 0.25 every entry from 20 to 200 reaches it, so the result equals Ramp(20, 200).
    Palette::RampByHistogram(p.bytes, h, 0.25);
    Record expected;
    Palette::Ramp(expected.bytes, 20, 200);
    EXPECT_TRUE(Palette::IsEqual(expected.bytes, p.bytes));

    // Only one entry reaches the level: a ramp over that single entry.
    Palette::RampByHistogram(p.bytes, h, 0.5);
    Palette::Ramp(expected.bytes, 100, 100);
    EXPECT_TRUE(Palette::IsEqual(expected.bytes, p.bytes));

    // No entry at the level, a level out of range, or no histogram:
    // nothing happens.
    Record untouched;
    Palette::Copy(untouched.bytes, p.bytes);
    // Level 0.9 is above the peak of 0.75, and -0.1 and 1.5 lie outside 0..1.
    for (double level : {0.9, -0.1, 1.5})
        Palette::RampByHistogram(p.bytes, h, level);
    // A histogram of 10 entries instead of 256, and a default-built one, are both left without
    // effect.
    DoubleArray shortOne(10, true);
    Palette::RampByHistogram(p.bytes, shortOne, 0.0);
    Palette::RampByHistogram(p.bytes, DoubleArray(), 0.0);
    EXPECT_TRUE(Palette::IsEqual(untouched.bytes, p.bytes));
}

TEST(Palettes, ShiftMovesGreyRampsAndClampsColourChannels)
{
    Record grey;
    Palette::Shift(grey.bytes, 10);  // the old entries are not looked at
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(std::min(i + 10, 255), int(grey.bytes[1 + i])) << i;
    EXPECT_EQ(EntryOf(grey.bytes, 200), (Colour{210, 210, 210}));
    // A shift of -300 takes every level below 0, so the whole red channel becomes 0.
    Palette::Shift(grey.bytes, -300);
    EXPECT_EQ(std::vector<int>(256, 0), RedOf(grey.bytes));

    Record colour;
    // Red's red channel holds the ramp 0..251, then 170 (below), 255 (above) and 0 (invalid).
    // Entry 255 is set to 250 so that clamped bytes can be told from 255.
    Palette::Copy(colour.bytes, theBuiltinPalettes(PALETTE_RED));
    colour.bytes[1 + 255] = 250;
    Palette::Shift(colour.bytes, 10);
    // A colour palette keeps its flag 0 through the shift.
    EXPECT_EQ(0, colour.bytes[0]);
    EXPECT_EQ(10, colour.bytes[1 + 0]);
    EXPECT_EQ(110, colour.bytes[1 + 100]);
    for (int i = 0; i < 256; ++i) {
        // The red byte of each entry before the shift. Any byte pushed past 255 comes out as 250,
        // the value placed in entry 255. For example, entry 253 goes from 255 to 265 and so reads
        // 250, while entry 100 reads 110.
        int before = i < 252 ? i : i == 252 ? 170 : i == 253 ? 255 : i == 254 ? 0 : 250;
        int want = before + 10 > 255 ? 250 : before + 10;
        ASSERT_EQ(want, colour.bytes[1 + i]) << "red entry " << i;
    }
    // Pushed below 0, a byte takes the channel's already shifted entry 0.
    Record down;
    Palette::Copy(down.bytes, theBuiltinPalettes(PALETTE_BLUE));
    Palette::Shift(down.bytes, -100);
    EXPECT_EQ(0, down.bytes[513 + 50]);   // 50 - 100 < 0: entry 0, itself 0
    // Blue's entry 251 moves from 251 to 151.
    EXPECT_EQ(151, down.bytes[513 + 251]);
    EXPECT_EQ(0, down.bytes[513 + 0]);
}

TEST(Palettes, CopySetAndCompare)
{
    unsigned char r[256], g[256], b[256];
    for (int i = 0; i < 256; ++i) {
        r[i] = (unsigned char)i;
        g[i] = (unsigned char)(255 - i);
        b[i] = 7;
    }
    Record p, q;
    // Each entry takes one byte from each of the three arrays: entry 3 is (3, 255 - 3, 7).
    Palette::Set(p.bytes, r, g, b, 0);
    EXPECT_EQ((Colour{3, 252, 7}), EntryOf(p.bytes, 3));
    Palette::Assign(q.bytes, p.bytes);
    EXPECT_TRUE(Palette::IsEqual(p.bytes, q.bytes));
    q.bytes[0] = 1;  // the grey flag counts
    EXPECT_FALSE(Palette::IsEqual(p.bytes, q.bytes));
    // Init returns the buffer it was given, sets the grey flag back to 1, and makes entry 255
    // black.
    EXPECT_EQ(q.bytes, Palette::Init(q.bytes));
    EXPECT_EQ(1, q.bytes[0]);
    EXPECT_EQ((Colour{0, 0, 0}), EntryOf(q.bytes, 255));
}

TEST(PaletteFiles, ReadTakesAnySeparatorsAndTellsGreyFromColour)
{
    TempFolder tmp;
    // Each case gives the file text, whether the read succeeds, and the expected grey flag and
    // entries 0 and 255. Numbers may be separated by commas, blanks, newlines, CRLF, ';', ':' or
    // tabs, and leading blank lines are skipped.
    const struct {
        std::string text;
        bool ok;
        int grey;
        Colour at0, at255;
    } cases[] = {
        {Triples(256, "10,10,10", ","), true, 1, {10, 10, 10}, {10, 10, 10}},
        {Triples(256, "1 2 3", "\n"), true, 0, {1, 2, 3}, {1, 2, 3}},
        {Triples(256, "300;44:\t-1", "\r\n"), true, 0, {44, 44, 255}, {44, 44, 255}},
        {"\n\n" + Triples(256, "9 9 9", " "), true, 1, {9, 9, 9}, {9, 9, 9}},
        // Too few entries: the ones read stay, the rest are 0.
        {Triples(255, "5 5 5", "\n"), false, 1, {5, 5, 5}, {0, 0, 0}},
        // A token that is not a number fails the read.
        {"7 7 7\n1 x 1\n" + Triples(254, "1 1 1", "\n"), false, 1, {7, 7, 7}, {0, 0, 0}},
        {"7 7 7\n1.5 1 1\n" + Triples(254, "1 1 1", "\n"), false, 1, {7, 7, 7}, {0, 0, 0}},
        {"99999999999 0 0\n" + Triples(255, "1 1 1", "\n"), false, 1, {0, 0, 0}, {0, 0, 0}},
    };
    int n = 0;
    for (const auto& c : cases) {
        std::string name = tmp.File("p" + std::to_string(n++) + ".pal", c.text);
        SCOPED_TRACE(name);
        Record p;
        // Each read starts from Jet. The expected zeros then show that a failed read clears the
        // entries it did not reach instead of leaving Jet's values.
        Palette::Copy(p.bytes, theBuiltinPalettes(PALETTE_JET));
        EXPECT_EQ(c.ok, Palette::Read(p.bytes, name.c_str()));
        EXPECT_EQ(c.grey, p.bytes[0]);
        EXPECT_EQ(c.at0, EntryOf(p.bytes, 0));
        EXPECT_EQ(c.at255, EntryOf(p.bytes, 255));
    }
}

TEST(PaletteFiles, ReadAsksForAFileWhenNoneIsNamed)
{
    TempFolder tmp;
    std::string name = tmp.File("grey.pal", Triples(256, "3 3 3", "\n"));
    std::string filters;
    // The next file dialog is scripted to answer with this file's name, and the lambda records the
    // filter text the dialog was asked with.
    ScriptFileDialog(name.c_str(), 0, [&](const FileDialogRequest& r) { filters = r.filters; });
    Record p;
    EXPECT_TRUE(Palette::Read(p.bytes, nullptr));
    EXPECT_EQ("ASCII 256 Colour Palette (*.pal)|*.pal", filters);
    EXPECT_EQ((Colour{3, 3, 3}), EntryOf(p.bytes, 128));

    // With the dialog cancelled, Read fails and the Hot palette stays as it was.
    ScriptFileDialogCancel();
    Record q;
    Palette::Copy(q.bytes, theBuiltinPalettes(PALETTE_HOT));
    EXPECT_FALSE(Palette::Read(q.bytes, nullptr));
    EXPECT_TRUE(Palette::IsEqual(q.bytes, theBuiltinPalettes(PALETTE_HOT)));

    std::string missing = tmp.path + "/none.pal";
    // A missing file raises an error box, which is scripted to be answered OK.
    // PendingScriptedBoxes then confirms that the box was shown, and ResetSeams clears the scripts
    // for later tests.
    ScriptMessageBox(MSG_ERROR, missing.c_str(), nullptr, ANSWER_OK);
    EXPECT_FALSE(Palette::Read(q.bytes, missing.c_str()));
    EXPECT_EQ(0u, PendingScriptedBoxes());
    ResetSeams();
}

TEST(PreviewRectangle, NegativeCornersAreEdgesAndCornersAreOrderedAndClipped)
{
    // Each case gives the two corners of a rectangle on a 10 x 6 picture, whether any of it lies
    // inside, and the rectangle expected. A corner given as -1 stands for the picture's edge,
    // corners come out ordered, and the rectangle is clipped to 0..9 by 0..5.
    struct Case {
        int x0, y0, x1, y1;
        bool inside;
        PixelRect rect;
    };
    const Case cases[] = {
        {-1, -1, -1, -1, true, {0, 0, 9, 5}},   // the whole picture
        {2, 1, 4, 3, true, {2, 1, 4, 3}},
        {4, 3, 2, 1, true, {2, 1, 4, 3}},       // reversed corners
        {7, 4, 30, 20, true, {7, 4, 9, 5}},     // reaching past the picture
        {30, 20, 7, 4, true, {7, 4, 9, 5}},     // reversed and reaching past it
        {3, 2, -1, -1, true, {3, 2, 9, 5}},
        {12, 1, 20, 3, false, {}},              // wholly right of the picture
        {1, 7, 3, 9, false, {}},                // wholly below it
    };
    for (const Case& c : cases) {
        // Filled with -9 so that a field the call leaves unset shows up.
        PixelRect r{-9, -9, -9, -9};
        ASSERT_EQ(c.inside, PreviewRectangle(c.x0, c.y0, c.x1, c.y1, 10, 6, r))
            << c.x0 << "," << c.y0 << "," << c.x1 << "," << c.y1;
        if (!c.inside)
            continue;
        EXPECT_EQ(c.rect.x0, r.x0);
        EXPECT_EQ(c.rect.y0, r.y0);
        EXPECT_EQ(c.rect.x1, r.x1);
        EXPECT_EQ(c.rect.y1, r.y1);
        // The preview of that rectangle stays in a store of the picture's
        // exact size (the sanitizer build catches any write past it).
        ByteField display(10, 6, true);
        // The RGB store starts at 7 everywhere. The plain grey palette maps the display's bytes to
        // black inside the rectangle, so the zero bytes count three per pixel there: for {2, 1, 4,
        // 3} that is 3 * 3 * 3 = 27.
        std::vector<unsigned char> rgb(3 * 10 * 6, 7);
        MapThroughPalette(theBuiltinPalettes(PALETTE_PLAIN_GREY), display, r, rgb.data());
        int black = 0;
        for (unsigned char byte : rgb)
            black += byte == 0;
        EXPECT_EQ(3 * (r.x1 - r.x0 + 1) * (r.y1 - r.y0 + 1), black);
    }
    PixelRect r;
    // A 0 x 0 picture has no rectangle, even a whole-picture one.
    EXPECT_FALSE(PreviewRectangle(-1, -1, -1, -1, 0, 0, r));
}

TEST(MapThroughPalette, MapsOnlyTheRectangleIntoTheRgbPicture)
{
    const int w = 5, h = 4;
    // Pixel (x, y) holds 10y + x. The palette maps index i to red i, green 255 - i and blue i / 2.
    ByteField display(w, h, false);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            display.rows[y][x] = (unsigned char)(10 * y + x);
    Record palette;
    for (int i = 0; i < 256; ++i) {
        palette.bytes[1 + i] = (unsigned char)i;
        palette.bytes[257 + i] = (unsigned char)(255 - i);
        palette.bytes[513 + i] = (unsigned char)(i / 2);
    }
    std::vector<unsigned char> rgb(3 * w * h, 7);
    // Only pixels inside the inclusive rectangle from (1, 1) to (3, 2) are written, three bytes
    // each at 3 * (y * w + x). For example, pixel (2, 1) holds 12 and becomes (12, 243, 6); the
    // others keep 7.
    MapThroughPalette(palette.bytes, display, PixelRect{1, 1, 3, 2}, rgb.data());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const unsigned char* p = &rgb[3 * (y * w + x)];
            int v = 10 * y + x;
            bool inside = x >= 1 && x <= 3 && y >= 1 && y <= 2;
            Colour expected = inside ? Colour{v, 255 - v, v / 2} : Colour{7, 7, 7};
            EXPECT_EQ(expected, (Colour{p[0], p[1], p[2]})) << x << "," << y;
        }
    // A rectangle that does not lie in the picture touches nothing.
    std::vector<unsigned char> untouched(3 * w * h, 7);
    // The first rectangle reaches column 5 of a picture 5 wide; the second has reversed corners.
    MapThroughPalette(palette.bytes, display, PixelRect{3, 1, 5, 2}, untouched.data());
    MapThroughPalette(palette.bytes, display, PixelRect{3, 2, 1, 1}, untouched.data());
    EXPECT_EQ(std::vector<unsigned char>(3 * w * h, 7), untouched);
}
