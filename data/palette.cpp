/*
 * Keeps colour palettes as flat byte arrays: a flag byte, then 256 red, 256 green and 256 blue
 * values. One set of built-in palettes is held in a function-local static; the gradient ones are
 * built on first use of Store, and theBuiltinPalettes adds the display ones on its first call by
 * running InitDisplayPalettes. Palettes can be copied, compared, read from text files of decimal
 * triples, and, when flagged grey, rebuilt as shifted or ramped grey scales. MapThroughPalette
 * then turns a rectangle of an 8-bit display field into interleaved RGB bytes through one palette.
 */
#include "data/palette.h"

#include "data/bytefield.h"
#include "data/doublearray.h"
#include "base/filedialogs.h"
#include "data/fileio.h"
#include "base/strings.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

const int kEntries = 256;
// Byte 0 is the flag that Shift and Ramp treat as "grey scale"; the channels follow as planes, red
// at bytes 1..256, green at 257..512 and blue at 513..768.
const int kRed = 1, kGreen = 1 + kEntries, kBlue = 1 + 2 * kEntries;

struct Rgb {
    unsigned char r, g, b;
};

// Writes only the three channel planes, never the flag byte, so SetEntry(p, 0, ...) leaves p[0]
// alone.
void SetEntry(unsigned char* p, int i, Rgb c)
{
    p[kRed + i] = c.r;
    p[kGreen + i] = c.g;
    p[kBlue + i] = c.b;
}

// ---- The stored palettes ----------------------------------------------------
//
// Each scale is given by its colour stops over the entries 0..251 and
// linear in between, so that it runs smoothly through its path of colours;
// the four entries 252..255 follow.  Prism is a cycle of six colours
// instead.

struct ColourStop {
    int index;
    Rgb colour;
};

// Each stop table must have strictly increasing indexes, starting at 0 and ending at 251; two
// stops at the same index would make Lerp divide by zero.
struct StoredPalette {
    int id;
    const ColourStop* stops;
    int stopCount;
    Rgb special[4];  // GREY_BELOW, GREY_ABOVE, GREY_INVALID, GREY_MARK
};

const Rgb kBlack = {0, 0, 0}, kWhite = {255, 255, 255};
const Rgb kMid = {128, 128, 128}, kLight = {192, 192, 192};

const ColourStop kJet[] = {{0, {0, 0, 128}},     {31, {0, 0, 255}},   {94, {0, 255, 255}},
                           {157, {255, 255, 0}}, {220, {255, 0, 0}},  {251, {132, 0, 0}}};
const ColourStop kJet2[] = {{0, {0, 0, 0}},       {36, {0, 0, 128}},    {72, {0, 0, 255}},
                            {108, {0, 255, 255}}, {144, {0, 255, 0}},   {180, {255, 255, 0}},
                            {216, {255, 128, 0}}, {251, {255, 20, 0}}};
const ColourStop kHsv[] = {{0, {255, 0, 0}},     {42, {255, 255, 0}},  {84, {0, 255, 0}},
                           {126, {0, 255, 255}}, {168, {0, 0, 255}},   {210, {255, 0, 255}},
                           {251, {255, 0, 12}}};
const ColourStop kSpectrum[] = {{0, {140, 0, 128}},   {42, {0, 0, 255}},    {84, {0, 255, 255}},
                                {126, {0, 255, 0}},   {168, {255, 255, 0}}, {210, {255, 128, 0}},
                                {251, {255, 7, 3}}};
const ColourStop kHot[] = {{0, {3, 0, 0}}, {94, {255, 0, 0}}, {188, {255, 255, 0}},
                           {251, {255, 255, 251}}};
const ColourStop kCool[] = {{0, {0, 255, 255}}, {251, {254, 1, 255}}};
const ColourStop kRedShade[] = {{0, {0, 0, 0}}, {126, {255, 0, 0}}, {251, {255, 247, 247}}};
const ColourStop kSpring[] = {{0, {255, 0, 255}}, {251, {255, 254, 1}}};
const ColourStop kSummer[] = {{0, {0, 128, 102}}, {251, {254, 254, 102}}};
const ColourStop kAutumn[] = {{0, {255, 0, 0}}, {251, {255, 254, 0}}};
const ColourStop kWinter[] = {{0, {0, 0, 255}}, {251, {0, 254, 128}}};
// Grey with a blue cast in the shadows and a cyan one in the middle tones.
const ColourStop kBone[] = {{0, {0, 0, 0}}, {94, {84, 84, 116}}, {188, {167, 199, 199}},
                            {251, {254, 254, 254}}};
const ColourStop kCopper[] = {{0, {0, 0, 0}}, {201, {255, 159, 101}}, {251, {255, 198, 126}}};
// The square root of a mixture of grey and Hot: steep in the shadows.
const ColourStop kPink[] = {
    {0, {15, 0, 0}},       {1, {25, 13, 13}},     {2, {32, 19, 19}},     {4, {43, 26, 26}},
    {6, {51, 32, 32}},     {10, {65, 42, 42}},    {15, {79, 51, 51}},    {25, {102, 66, 66}},
    {35, {120, 78, 78}},   {47, {139, 90, 90}},   {70, {169, 110, 110}}, {93, {194, 127, 127}},
    {117, {205, 160, 142}}, {140, {214, 187, 155}}, {164, {224, 211, 168}},
    {187, {232, 232, 180}}, {205, {239, 239, 204}}, {225, {246, 246, 227}},
    {251, {255, 255, 254}}};
const ColourStop kFenk[] = {{0, {0, 0, 255}},       {50, {0, 230, 200}},  {100, {125, 255, 130}},
                            {150, {255, 255, 0}},   {200, {255, 140, 0}}, {251, {255, 1, 0}}};

// Expands to the table and its element count, filling the stops and stopCount fields in one go.
#define STOPS(table) table, int(sizeof table / sizeof table[0])

// Each id writes only its own slot; built-in slots not listed here keep the zeroed, grey-flagged
// state from Init until InitDisplayPalettes or MakeStored fills them.
const StoredPalette kStored[] = {
    {PALETTE_JET, STOPS(kJet), {kBlack, kWhite, kMid, kLight}},
    {PALETTE_JET2, STOPS(kJet2), {{160, 160, 160}, kWhite, {160, 0, 160}, {255, 0, 255}}},
    {PALETTE_HSV, STOPS(kHsv), {kBlack, kWhite, kMid, kLight}},
    {PALETTE_SPECTRUM, STOPS(kSpectrum), {kBlack, kWhite, kMid, kLight}},
    {PALETTE_HOT, STOPS(kHot), {{0, 0, 255}, {0, 255, 0}, kMid, kLight}},
    {PALETTE_COOL, STOPS(kCool), {kBlack, kWhite, kMid, kLight}},
    {PALETTE_REDSHADE, STOPS(kRedShade), {{0, 0, 255}, {0, 255, 0}, kMid, kLight}},
    {PALETTE_SPRING, STOPS(kSpring), {kBlack, kWhite, kMid, kLight}},
    {PALETTE_SUMMER, STOPS(kSummer), {kBlack, kWhite, kMid, kLight}},
    {PALETTE_AUTUMN, STOPS(kAutumn), {kBlack, kWhite, kMid, kLight}},
    {PALETTE_WINTER, STOPS(kWinter), {kBlack, kWhite, kMid, kLight}},
    {PALETTE_BONE, STOPS(kBone), {{255, 0, 0}, {0, 255, 0}, {0, 0, 160}, {0, 0, 255}}},
    {PALETTE_COPPER, STOPS(kCopper), {{255, 0, 0}, {0, 255, 0}, {0, 0, 160}, {0, 0, 255}}},
    {PALETTE_PINK, STOPS(kPink), {{255, 0, 0}, {0, 255, 0}, {0, 0, 160}, {0, 0, 255}}},
    {PALETTE_FENK, STOPS(kFenk), {kBlack, kWhite, kMid, kLight}},
};

#undef STOPS

const Rgb kPrismColours[] = {{255, 0, 0},   {255, 128, 0}, {255, 255, 0},
                             {0, 255, 0},   {0, 0, 255},   {170, 0, 255}};

// The fringe orders of an order map: 18 colours that neighbouring orders
// tell apart, the strong ones first and then their pale forms.
const Rgb kOrderColours[] = {
    {226, 34, 29},   {223, 137, 32},  {226, 207, 31},  {34, 225, 87},   {34, 222, 227},
    {37, 151, 226},  {48, 38, 227},   {181, 41, 226},  {226, 44, 222},  {227, 43, 149},
    {243, 169, 163}, {241, 206, 163}, {243, 235, 163}, {164, 242, 185}, {160, 241, 243},
    {162, 210, 242}, {167, 163, 243}, {242, 164, 203}};

// BuiltinPaletteName returns these by index and checks only the range.
const char* const kNames[NAMED_PALETTE_COUNT] = {
    "Grey",   "Order",  "Prism",  "Diff",     "Fenk",   "Jet",    "Jet2",   "HSV",
    "Spectrum", "Hot",  "Cool",   "RedShade", "Spring", "Summer", "Autumn", "Winter",
    "Bone",   "Copper", "Red",    "Green",    "Blue",   "Pink"};

// Rounds the linear value to the nearest byte; for Jet's blue between stop 0 (128) and stop 31
// (255), entry 15 gets 128 + 127 * 15 / 31 = 189.45, which becomes 189.
unsigned char Lerp(unsigned char a, unsigned char b, int i, int i0, int i1)
{
    return (unsigned char)lround(a + double(b - a) * (i - i0) / (i1 - i0));
}

// The 768-byte table of a stored palette.
void ExpandStops(const StoredPalette& s, unsigned char* rgb)
{
    // The output is planar (all reds, then greens, then blues), which is the layout
    // SetFromRgbTable copies behind the flag byte.
    unsigned char* r = rgb;
    unsigned char* g = rgb + kEntries;
    unsigned char* b = rgb + 2 * kEntries;
    for (int k = 0; k + 1 < s.stopCount; ++k) {
        const ColourStop& lo = s.stops[k];
        const ColourStop& hi = s.stops[k + 1];
        // The index shared by two neighbouring segments is written by both with the same stop
        // colour, so the order of the segments does not matter.
        for (int i = lo.index; i <= hi.index; ++i) {
            r[i] = Lerp(lo.colour.r, hi.colour.r, i, lo.index, hi.index);
            g[i] = Lerp(lo.colour.g, hi.colour.g, i, lo.index, hi.index);
            b[i] = Lerp(lo.colour.b, hi.colour.b, i, lo.index, hi.index);
        }
    }
    // Every table here runs from 0 to 251 and these four entries come after it, so each pass
    // rewrites the whole reused buffer in MakeStored.
    for (int k = 0; k < 4; ++k) {
        r[GREY_BELOW + k] = s.special[k].r;
        g[GREY_BELOW + k] = s.special[k].g;
        b[GREY_BELOW + k] = s.special[k].b;
    }
}

// Entry 0 white, entries 1..254 repeating the colours, entry 255 black.
void FillCycle(unsigned char* p, const Rgb* colours, int n)
{
    // With six colours, entries 1..6 take colours 0..5 and entry 7 starts again with colour 0.
    SetEntry(p, 0, kWhite);
    for (int i = 1; i < 255; ++i)
        SetEntry(p, i, colours[(i - 1) % n]);
    SetEntry(p, 255, kBlack);
}

void FillScale(unsigned char* p, int grey, Rgb (*scale)(int), const Rgb special[4])
{
    // The flag is set from grey, then the scale fills the levels and the four special entries are
    // written last, over any level at the same index.
    p[0] = (unsigned char)grey;
    for (int i = 0; i < GREY_LEVELS; ++i)
        SetEntry(p, i, scale(i));
    for (int k = 0; k < 4; ++k)
        SetEntry(p, GREY_BELOW + k, special[k]);
}

Rgb GreyLevel(int i) { return {(unsigned char)i, (unsigned char)i, (unsigned char)i}; }
Rgb RedLevel(int i) { return {(unsigned char)i, 0, 0}; }
Rgb GreenLevel(int i) { return {0, (unsigned char)i, 0}; }
Rgb BlueLevel(int i) { return {0, 0, (unsigned char)i}; }
// Blue below the middle entry 126, black at it, red above.
Rgb DiffLevel(int i)
{
    // Entry 100 gives blue 2 * 26 = 52, entry 0 gives blue 252, and entry 251 gives red 250.
    return i <= 126 ? Rgb{0, 0, (unsigned char)(2 * (126 - i))}
                    : Rgb{(unsigned char)(2 * (i - 126)), 0, 0};
}

// computed tells theBuiltinPalettes whether InitDisplayPalettes has already filled the
// non-gradient palettes.
struct Builtins {
    unsigned char palettes[BUILTIN_PALETTE_COUNT][PALETTE_SIZE];
    bool computed = false;
};

// Every slot is first zeroed and flagged grey; the stored gradients are then written with the flag
// cleared.
Builtins MakeStored()
{
    Builtins b;
    for (auto& p : b.palettes)
        Palette::Init(p);
    unsigned char rgb[3 * kEntries];
    for (const StoredPalette& s : kStored) {
        ExpandStops(s, rgb);
        Palette::SetFromRgbTable(b.palettes[s.id], rgb, 0);
    }
    // FillCycle leaves byte 0 alone, so the flag is cleared on its own line.
    unsigned char* prism = b.palettes[PALETTE_PRISM];
    FillCycle(prism, kPrismColours, 6);
    prism[0] = 0;
    return b;
}

Builtins& Store()
{
    // Built once on first call, with thread-safe initialisation of the static under C++11; every
    // later call returns the same object.
    static Builtins store = MakeStored();
    return store;
}

// Passed by pointer to each file open in Read, so one value is shared by all calls.
int theFilterIndex = 1;

} // namespace

namespace Palette {

unsigned char* Init(unsigned char* palette)
{
    // An empty palette is flagged grey with every channel zero.
    palette[0] = 1;
    memset(palette + 1, 0, 3 * kEntries);
    return palette;
}

unsigned char* Copy(unsigned char* destination, const unsigned char* source)
{
    // memmove, so source and destination may overlap or be the same palette.
    memmove(destination, source, PALETTE_SIZE);
    return destination;
}

unsigned char* Assign(unsigned char* destination, const unsigned char* source)
{
    return Copy(destination, source);
}

unsigned char* Set(unsigned char* destination, const unsigned char* red,
                   const unsigned char* green, const unsigned char* blue, int grey)
{
    // The flag is taken from grey, and each channel is copied from its own 256-byte array.
    destination[0] = (unsigned char)grey;
    memmove(destination + kRed, red, kEntries);
    memmove(destination + kGreen, green, kEntries);
    memmove(destination + kBlue, blue, kEntries);
    return destination;
}

unsigned char* SetFromRgbTable(unsigned char* destination, const unsigned char* rgb, int grey)
{
    // rgb must hold 768 bytes in planar order, as ExpandStops writes them.
    destination[0] = (unsigned char)grey;
    memmove(destination + 1, rgb, 3 * kEntries);
    return destination;
}

bool IsEqual(const unsigned char* a, const unsigned char* b)
{
    // The flag byte is compared too, so equal colours with different flags count as different.
    return memcmp(a, b, PALETTE_SIZE) == 0;
}

void Shift(unsigned char* palette, int offset)
{
    unsigned char* red = palette + kRed;
    // A grey palette is rebuilt as a clamped ramp rather than shifted byte by byte; with offset
    // 10, entry 0 becomes 10 and every entry from 245 up becomes 255.
    if (palette[0]) {
        for (int i = 0; i < kEntries; ++i) {
            long v = long(i) + offset;
            red[i] = (unsigned char)(v < 0 ? 0 : v > 255 ? 255 : v);
        }
        memcpy(palette + kGreen, red, kEntries);
        memcpy(palette + kBlue, red, kEntries);
        return;
    }
    // Entry 0 is shifted first and entry 255 last, so a byte pushed below
    // the range takes the shifted entry 0 and one pushed above it the old
    // entry 255.
    for (int channel = 0; channel < 3; ++channel) {
        unsigned char* c = palette + 1 + channel * kEntries;
        for (int i = 0; i < kEntries; ++i) {
            long v = long(c[i]) + offset;
            c[i] = v < 0 ? c[0] : v > 255 ? c[255] : (unsigned char)v;
        }
    }
}

void Ramp(unsigned char* palette, int first, int last)
{
    // Only grey-flagged palettes with 0 <= first <= last <= 255 are changed; anything else returns
    // without touching the palette.
    if (first < 0 || first > last || last > 255 || !palette[0])
        return;
    unsigned char* red = palette + kRed;
    for (int i = 0; i < first; ++i)
        red[i] = 0;
    for (int i = last + 1; i < kEntries; ++i)
        red[i] = 255;
    // With first 100 and last 163 the step is 256 / 64 = 4, so entry 100 gets 0 and entry 163 gets
    // 252; the last value is always below 256, so the cast cannot wrap.
    double step = 256.0 / (last - first + 1);
    double v = 0.0;
    for (int i = first; i <= last; ++i, v += step)
        red[i] = (unsigned char)v;
    memcpy(palette + kGreen, red, kEntries);
    memcpy(palette + kBlue, red, kEntries);
}

void RampByHistogram(unsigned char* palette, const DoubleArray& histogram, double level)
{
    // The negated comparisons also reject a NaN level and skip NaN histogram bins, which compare
    // false.
    if (histogram.IsEmpty() || histogram.length < kEntries || !(level >= 0.0) || level > 1.0)
        return;
    const double* h = histogram.items;
    int first = 0;
    while (first < kEntries && !(h[first] >= level))
        ++first;
    // When no bin reaches the level, first is 256 and last 255, so Ramp rejects the range and the
    // palette is left unchanged.
    int last = first == kEntries ? 255 : first;
    for (int i = 255; i > first; --i) {
        if (h[i] >= level) {
            last = i;
            break;
        }
    }
    Ramp(palette, first, last);
}

bool ReadFrom(unsigned char* palette, FILE* file)
{
    // Entries may be split by white space, colons, semicolons or commas.
    static const char kSeparators[] = " \f\n\r\t\v:;,";
    Init(palette);
    if (!file)
        return false;
    for (int i = 0; i < kEntries; ++i) {
        int v[3];
        for (int& value : v) {
            SkipChars(file, kSeparators);
            if (!ReadDecimalToken(file, kSeparators, &value))
                return false;
        }
        // Values are converted to unsigned char, so numbers outside 0..255 wrap modulo 256.
        SetEntry(palette, i, {(unsigned char)v[0], (unsigned char)v[1], (unsigned char)v[2]});
        // The grey flag that Init set stays only while every entry read so far has equal channels.
        if (palette[kRed + i] != palette[kGreen + i] || palette[kRed + i] != palette[kBlue + i])
            palette[0] = 0;
    }
    return true;
}

bool Read(unsigned char* palette, const char* name)
{
    NewString copy;
    // A null name gives a null pointer to ThisFileOpen; the copy's buffer is what ThisFileOpen
    // receives to work with.
    copy = name ? StrDupReserve(name, 0) : nullptr;
    char* opened = copy.data;
    FilePtr file(ThisFileOpen(nullptr, &opened, &theFilterIndex, PaletteFileFilter(), "rb",
                              nullptr));
    if (!file.File())
        return false;
    return ReadFrom(palette, file.File());
}

} // namespace Palette

const char* PaletteFileFilter()
{
    return "ASCII 256 Colour Palette (*.pal)|*.pal";
}

const unsigned char* theBuiltinPalettes(int index)
{
    // Out-of-range indexes return null before the static store is built.
    if (index < 0 || index >= BUILTIN_PALETTE_COUNT)
        return nullptr;
    Builtins& b = Store();
    // The stored gradients exist as soon as Store returns; the display palettes are filled only on
    // this first request.
    if (!b.computed)
        InitDisplayPalettes();
    return b.palettes[index];
}

const char* BuiltinPaletteName(int index)
{
    return index >= 0 && index < NAMED_PALETTE_COUNT ? kNames[index] : nullptr;
}

void InitDisplayPalettes()
{
    Builtins& b = Store();
    // A plain identity grey scale with the grey flag set and no special entries.
    unsigned char* plain = b.palettes[PALETTE_PLAIN_GREY];
    plain[0] = 1;
    for (int i = 0; i < kEntries; ++i)
        SetEntry(plain, i, GreyLevel(i));

    // For the grey scale the special entries are red, green, dark blue and blue, so they stand out
    // against grey.
    const Rgb grey[4] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 160}, {0, 0, 255}};
    FillScale(b.palettes[PALETTE_GREY], 1, GreyLevel, grey);
    const Rgb red[4] = {{170, 170, 170}, kWhite, {0, 160, 160}, {0, 255, 255}};
    FillScale(b.palettes[PALETTE_RED], 0, RedLevel, red);
    const Rgb green[4] = {{170, 170, 170}, kWhite, {160, 0, 160}, {255, 0, 255}};
    FillScale(b.palettes[PALETTE_GREEN], 0, GreenLevel, green);
    const Rgb blue[4] = {{170, 170, 170}, kWhite, {160, 160, 0}, {255, 255, 0}};
    FillScale(b.palettes[PALETTE_BLUE], 0, BlueLevel, blue);
    const Rgb diff[4] = {{160, 160, 160}, kWhite, {0, 160, 0}, {0, 255, 0}};
    FillScale(b.palettes[PALETTE_DIFF], 0, DiffLevel, diff);

    // Order palettes cycle the 18 fringe colours through entries 1..254 and are not flagged grey.
    unsigned char* order = b.palettes[PALETTE_ORDER];
    order[0] = 0;
    FillCycle(order, kOrderColours, 18);
    b.palettes[PALETTE_FENK][0] = 0;
    b.computed = true;
}

bool PreviewRectangle(int x0, int y0, int x1, int y1, int width, int height, PixelRect& rect)
{
    // Negative x0 and y0 become 0, negative x1 and y1 become the far edge, and reversed corners
    // are swapped before clamping to the last pixel.
    if (width <= 0 || height <= 0)
        return false;
    if (x0 < 0)
        x0 = 0;
    if (y0 < 0)
        y0 = 0;
    // For width 100, x0 = 50 and x1 = -1 give columns 50..99; x0 = 150 and x1 = 120 swap to
    // 120..150, clamp x1 to 99, and fail below.
    if (x1 < 0)
        x1 = width - 1;
    if (y1 < 0)
        y1 = height - 1;
    if (x1 < x0)
        std::swap(x0, x1);
    if (y1 < y0)
        std::swap(y0, y1);
    x1 = std::min(x1, width - 1);
    y1 = std::min(y1, height - 1);
    // False when the rectangle lies entirely right of or below the field.
    if (x0 > x1 || y0 > y1)
        return false;
    rect = {x0, y0, x1, y1};
    return true;
}

void MapThroughPalette(const unsigned char* palette, const ByteField& display, const PixelRect& rect,
                       unsigned char* rgb)
{
    // Invalid input writes nothing; the rectangle must already lie inside the field, as
    // PreviewRectangle makes it.
    if (!palette || !rgb || display.IsEmpty() || rect.x0 < 0 || rect.y0 < 0 || rect.x0 > rect.x1 ||
        rect.y0 > rect.y1 || rect.x1 >= display.width || rect.y1 >= display.height)
        return;
    // One 3-byte entry per grey value, so that the inner loop does one
    // look-up per pixel instead of three strided ones.
    unsigned char table[3 * 256];
    // Converts the planar palette into interleaved triples indexed by the display byte.
    for (int i = 0; i < 256; ++i) {
        table[3 * i] = palette[1 + i];
        table[3 * i + 1] = palette[257 + i];
        table[3 * i + 2] = palette[513 + i];
    }
    // rgb is a whole-image buffer of width * 3 bytes per row, and only the pixels inside rect are
    // written.
    const size_t rowBytes = 3 * size_t(display.width);
    for (int y = rect.y0; y <= rect.y1; ++y) {
        const unsigned char* in = display.rows[y] + rect.x0;
        unsigned char* out = rgb + size_t(y) * rowBytes + 3 * size_t(rect.x0);
        for (int x = rect.x0; x <= rect.x1; ++x, out += 3) {
            const unsigned char* c = table + 3 * size_t(*in++);
            out[0] = c[0];
            out[1] = c[1];
            out[2] = c[2];
        }
    }
}
