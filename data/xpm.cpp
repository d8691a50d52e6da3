// The XPM reader.  The file is read into memory once and walked the way
// libXpm's stream reader walks it (the same words, strings and comments of
// each form), so that every picture the library read reads the same here.
// The colour table keeps, per colour, a pointer to its pixel characters in
// the text and three bytes of colour, found again through a hash table:
// memory stays a small multiple of the file and the time linear in it,
// however many colours the file declares.
#include "data/pictures.h"

#include "data/basefield.h"
#include "base/containers.h"
#include "data/palette.h"
#include "base/strings.h"

#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <sys/stat.h>

namespace {

int HexPair(const char* p)
{
    if (!isxdigit((unsigned char)p[0]) || !isxdigit((unsigned char)p[1]))
        return -1;
    char pair[3] = {p[0], p[1], '\0'};
    return int(strtol(pair, nullptr, 16));
}

// '#' and 2 hex digits per component, or 4 of which the high pair counts.
bool ParseColour(const char* text, unsigned char* rgb)
{
    if (!text || text[0] != '#')
        return false;
    size_t n = strlen(text);
    int step = n == 7 ? 2 : n == 13 ? 4 : 0;
    if (!step)
        return false;
    for (int k = 0; k < 3; ++k) {
        const char* component = text + 1 + k * step;
        for (int j = 2; j < step; ++j)
            if (!isxdigit((unsigned char)component[j]))
                return false;
        int v = HexPair(component);
        if (v < 0)
            return false;
        rgb[k] = (unsigned char)v;
    }
    return true;
}

// The whole file as a NUL-terminated text; null when it does not read.
char* ReadWholeFile(const char* name, size_t* size)
{
    FilePtr file(name, "rb");
    if (!file.File() || fseek(file.File(), 0, SEEK_END) != 0)
        return nullptr;
    long length = ftell(file.File());
    if (length < 0 || fseek(file.File(), 0, SEEK_SET) != 0)
        return nullptr;
    char* text = new (std::nothrow) char[size_t(length) + 1];
    if (!text)
        return nullptr;
    if (fread(text, 1, size_t(length), file.File()) != size_t(length)) {
        delete[] text;
        return nullptr;
    }
    text[length] = '\0';
    *size = size_t(length);
    return text;
}

// An XPM text read the way libXpm's stream reader reads it: the same
// words, strings and comments, so that the values, colours and pixels found
// here are the ones the library finds.  The text may hold NULs, which the
// stream reader takes as ordinary characters.  Reaching the end of the
// text anywhere before the fourth value is a failure: such a text holds no
// picture, and older versions of the library never leave a comment that
// is not closed.
class XpmScanner {
public:
    XpmScanner(const char* text, size_t size)
        : p((const unsigned char*)text), end((const unsigned char*)text + size)
    {
    }

    bool Values(XpmValues* values)
    {
        // The first word opens the header; "#define" is the XPM 1 form,
        // which is not read here.
        std::string word = NextWord();
        if (word == "#define")
            return false;
        word = NextWord();
        const XpmForm* form = nullptr;
        if (word == "XPM") {
            form = &kForms[1];
        } else if (word == "XPM2") {
            // The type word picks the form; an empty one (the header line
            // ends) is the natural form.  The comparison is the library's:
            // as many characters as the word has.
            word = NextWord();
            for (const XpmForm& f : kForms)
                if (!strncmp(f.type, word.c_str(), word.size())) {
                    form = &f;
                    break;
                }
        }
        if (!form)
            return false;
        comment = form->comment;
        commentEnd = form->commentEnd;
        if (form == &kForms[0]) {
            NextString();  // the rest of the header line
            stringBegin = form->stringBegin;
            stringEnd = form->stringEnd;
        } else {
            stringBegin = form->stringBegin;
            stringEnd = '\0';
            NextString();  // up to the first string
            stringEnd = form->stringEnd;
        }
        unsigned* v[4] = {&values->width, &values->height, &values->colours,
                          &values->charsPerPixel};
        for (unsigned* value : v)
            if (!NextNumber(value))
                return false;
        return !ended;
    }

    // After Values: the colour lines to come, each a string of the form
    // that holds at least the shortest colour this reader takes: the
    // pixel's characters, then "c", a blank and '#' with six hex digits.
    // The colour table is allocated for the colours declared, so the count
    // is checked against the lines really there first.  The characters of
    // a pixel are taken as they come, as the library takes them.
    bool ColourLines(unsigned colours, unsigned charsPerPixel)
    {
        const size_t shortest = size_t(charsPerPixel) + 9;
        for (unsigned i = 0; i < colours; ++i) {
            NextString();
            if (ended)
                return false;
            size_t length = 0;
            for (; length < charsPerPixel && Get() != EOF; ++length) {
            }
            int c;
            while ((c = Get()) != EOF && c != stringEnd)
                ++length;
            Unget(c);
            if (ended || length < shortest)
                return false;
        }
        return true;
    }

    // The next colour line: the start of its pixel's characters and the
    // colour of its "c" key, '#' with 6 or 12 hex digits.  The words after
    // the characters are keys ("s", "m", "g4", "g", "c") and values: a key
    // opens where a key may stand (first, or after a value word), the
    // value words after it are joined by single blanks, each cut at a NUL
    // as the library's value buffer cuts it, and a key given twice keeps
    // its last value.  A value word before any key, a value of a whole
    // buffer or more, no "c" key or a colour in any other form is a
    // failure; the other keys are read and not used.
    bool ColourLine(unsigned charsPerPixel, const unsigned char** chars, unsigned char* rgb)
    {
        NextString();
        *chars = PixelChars(charsPerPixel);
        if (!*chars)
            return false;
        static const char* const kKeys[] = {"s", "m", "g4", "g", "c"};
        const int kColourKey = 4;
        int key = -1;
        bool lastWasKey = false;
        size_t valueLength = 0;  // what the library's buffer holds of it
        bool colourGiven = false;
        char colour[kLongestColour + 2];
        size_t colourLength = 0;
        const unsigned char* word;
        for (size_t l; (l = NextWordSpan(&word)) != 0;) {
            int k = -1;
            if (!lastWasKey)
                for (int i = 0; i < 5 && k < 0; ++i)
                    if (strlen(kKeys[i]) == l && !memcmp(kKeys[i], word, l))
                        k = i;
            if (k >= 0) {
                key = k;
                valueLength = 0;
                lastWasKey = true;
                if (k == kColourKey) {
                    colourGiven = true;
                    colourLength = 0;
                }
                continue;
            }
            if (key < 0)
                return false;
            const size_t blank = lastWasKey ? 0 : 1;
            if (valueLength + blank + l >= kWordLength)
                return false;
            const size_t kept = strnlen((const char*)word, l);
            if (key == kColourKey) {
                // Anything longer than the longest colour fails anyway.
                if (colourLength + blank + kept > kLongestColour) {
                    colourLength = kLongestColour + 1;
                } else {
                    if (blank)
                        colour[colourLength++] = ' ';
                    memcpy(colour + colourLength, word, kept);
                    colourLength += kept;
                }
            }
            valueLength += blank + kept;
            lastWasKey = false;
        }
        if (ended || !colourGiven || colourLength > kLongestColour)
            return false;
        colour[colourLength] = '\0';
        return ParseColour(colour, rgb);
    }

    // The characters of the next pixel, where they stand in the text;
    // null when the text ends before them.
    const unsigned char* PixelChars(unsigned charsPerPixel)
    {
        if (size_t(end - p) < charsPerPixel) {
            p = end;
            ended = true;
            return nullptr;
        }
        const unsigned char* chars = p;
        p += charsPerPixel;
        return chars;
    }

    // To the end of the current string and the start of the next one.
    void NextString()
    {
        int c;
        if (stringEnd)
            while ((c = Get()) != stringEnd && c != EOF) {
            }
        if (stringBegin) {
            while ((c = Get()) != stringBegin && c != EOF)
                if (comment && c == comment[0])
                    SkipComment();
        } else if (comment) {
            while ((c = Get()) == comment[0])
                SkipComment();
            Unget(c);
        }
    }

private:
    // '#' and four hex digits for each of red, green and blue.
    static const size_t kLongestColour = 13;

    // The library's forms: type word, comment start and end, string start
    // and end.
    struct XpmForm {
        const char* type;
        const char* comment;
        const char* commentEnd;
        char stringBegin, stringEnd;
    };
    static constexpr XpmForm kForms[3] = {{"", "!", "\n", '\0', '\n'},
                                          {"C", "/*", "*/", '"', '"'},
                                          {"Lisp", ";", "\n", '"', '"'}};
    // The library's word buffer: a longer run of characters is two words.
    static const unsigned kWordLength = BUFSIZ;

    int Get()
    {
        if (p < end)
            return *p++;
        ended = true;
        return EOF;
    }
    // Puts back the character just read.  The library puts some back as a
    // char, and a byte 0xFF then turns into EOF and stays read.
    void Unget(int c)
    {
        if (c != EOF)
            --p;
    }

    // A comment whose first character was just read.
    void SkipComment()
    {
        const char* s2 = comment;
        int c;
        char last;
        do {
            c = Get();
            last = char(c);
            ++s2;
        } while (c == *s2 && *s2 != '\0' && c != EOF);
        if (*s2 != '\0') {
            // No comment after all; only "/*" can get here, after one
            // character.
            Unget(last);
            return;
        }
        for (;;) {
            s2 = commentEnd;
            while (last != *s2 && c != EOF) {
                c = Get();
                last = char(c);
            }
            do {
                c = Get();
                last = char(c);
                ++s2;
            } while (c == *s2 && *s2 != '\0' && c != EOF);
            if (*s2 == '\0') {
                Unget(last);
                return;
            }
            if (c == EOF)
                return;
        }
    }

    // The next word of the current string, where it stands in the text:
    // its start and its length (0: the string or the text ends first).
    size_t NextWordSpan(const unsigned char** word)
    {
        int c;
        while ((c = Get()) != EOF && isspace(c) && c != stringEnd) {
        }
        *word = c == EOF ? p : p - 1;
        size_t length = 0;
        while (!isspace(c) && c != stringEnd && c != EOF && length < kWordLength) {
            ++length;
            c = Get();
        }
        Unget(c);
        return length;
    }

    std::string NextWord()
    {
        const unsigned char* word;
        size_t length = NextWordSpan(&word);
        return std::string((const char*)word, length);
    }

    // A word of decimal digits only.  The library keeps the low 32 bits of
    // a larger number; such a number fails here, as one that fits no
    // limit anyway.
    bool NextNumber(unsigned* value)
    {
        std::string word = NextWord();
        if (word.empty())
            return false;
        unsigned long long v = 0;
        for (char c : word) {
            if (c < '0' || c > '9')
                return false;
            v = v * 10 + unsigned(c - '0');
            if (v > 0xFFFFFFFFull)
                return false;
        }
        *value = unsigned(v);
        return true;
    }

    const unsigned char* p;
    const unsigned char* end;
    bool ended = false;
    const char* comment = nullptr;
    const char* commentEnd = nullptr;
    char stringBegin = '\0';
    char stringEnd = '\n';
};

// Every colour and every pixel takes its characters in the file, so what
// is allocated for them (a table entry per colour, a pixel of the picture)
// stays in proportion to the file's size.  libXpm reads a pixel of more
// characters than its word buffer holds as a broken file.
bool FitsLimits(const XpmValues& v, size_t size)
{
    if (v.width > unsigned(kMaxFieldSize) || v.height > unsigned(kMaxFieldSize) ||
        !BaseField::IsValidSize(int(v.width), int(v.height)) || v.colours < 1 ||
        v.charsPerPixel < 1 || v.charsPerPixel >= BUFSIZ)
        return false;
    size_t chars = v.charsPerPixel;
    return size_t(v.colours) <= size / chars &&
           size_t(v.width) * size_t(v.height) <= size / chars;
}

// The colours of a picture by the characters of their pixels: per colour
// a pointer to its characters in the text and its red, green and blue,
// found again through an open-addressed table of colour numbers, so that
// a lookup takes the same few steps however many colours there are.  The
// hash starts from a value of this run, so that no file can be made whose
// pixels all fall into one chain.
//
// Which colour a pixel means follows libXpm: with one or two characters
// per pixel they are compared byte for byte, a NUL among a pixel's
// characters matches nothing and a later colour of the same characters
// replaces an earlier one; with more characters they are compared as C
// texts (up to a NUL) and the first colour of the same characters stands.
class XpmColourTable {
public:
    bool Allocate(unsigned colours, unsigned charsPerPixel)
    {
        cpp = charsPerPixel;
        asText = cpp > 2;
        // At most two thirds of the slots in use keep the chains short.
        size_t slotCount = 4;
        while (slotCount < size_t(colours) + size_t(colours) / 2)
            slotCount *= 2;
        mask = slotCount - 1;
        slots.reset(new (std::nothrow) unsigned[slotCount]());
        chars.reset(new (std::nothrow) const unsigned char*[colours]);
        rgb.reset(new (std::nothrow) unsigned char[3 * size_t(colours)]);
        seed = uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()) ^
               uint64_t(uintptr_t(this));
        return slots && chars && rgb;
    }

    unsigned char* Colour(unsigned index) { return rgb.get() + 3 * size_t(index); }

    // Enters colour index, whose pixel characters start at key.
    void Add(unsigned index, const unsigned char* key)
    {
        chars[index] = key;
        size_t slot = Slot(key);
        if (!slots[slot] || !asText)
            slots[slot] = index + 1;
    }

    // The colour of the pixel whose characters start at key; null when
    // no colour has them.
    const unsigned char* Find(const unsigned char* key) const
    {
        if (!asText && memchr(key, '\0', cpp))
            return nullptr;
        unsigned found = slots[Slot(key)];
        return found ? rgb.get() + 3 * size_t(found - 1) : nullptr;
    }

private:
    // The slot that holds key, or the empty one where it would go.
    size_t Slot(const unsigned char* key) const
    {
        size_t slot = size_t(Hash(key)) & mask;
        while (slots[slot] && !Same(chars[slots[slot] - 1], key))
            slot = (slot + 1) & mask;
        return slot;
    }

    uint64_t Hash(const unsigned char* key) const
    {
        uint64_t h = seed;
        for (unsigned i = 0; i < cpp && !(asText && !key[i]); ++i)
            h = (h ^ key[i]) * 0x100000001B3ull;
        // Spread every bit of the state into the low bits that pick a slot.
        h ^= h >> 33;
        h *= 0xFF51AFD7ED558CCDull;
        h ^= h >> 33;
        return h;
    }

    bool Same(const unsigned char* a, const unsigned char* b) const
    {
        return asText ? !strncmp((const char*)a, (const char*)b, cpp) : !memcmp(a, b, cpp);
    }

    std::unique_ptr<unsigned[]> slots;  // colour index + 1; 0: empty
    std::unique_ptr<const unsigned char*[]> chars;
    std::unique_ptr<unsigned char[]> rgb;
    size_t mask = 0;
    unsigned cpp = 1;
    bool asText = false;
    uint64_t seed = 0;
};

bool IsReadableFile(const char* name)
{
    struct stat status;
    return name && stat(name, &status) == 0 && !S_ISDIR(status.st_mode);
}

} // namespace

bool ReadXpmValues(const char* text, size_t size, XpmValues* values)
{
    if (!text || !values)
        return false;
    XpmScanner scanner(text, size);
    return scanner.Values(values);
}

PictureRows ReadXpm(const char* name, int* width, int* height, bool* grey,
                    unsigned char* palette)
{
    PictureRows rows;
    if (!IsReadableFile(name))
        return rows;
    size_t size = 0;
    NewString text;
    text = ReadWholeFile(name, &size);
    if (!text.data)
        return rows;
    XpmScanner scanner(text.data, size);
    XpmValues values;
    if (!scanner.Values(&values) || !FitsLimits(values, size))
        return rows;
    const unsigned cpp = values.charsPerPixel;
    XpmScanner lines = scanner;
    XpmColourTable table;
    if (!lines.ColourLines(values.colours, cpp) || !table.Allocate(values.colours, cpp))
        return rows;
    bool isGrey = true;
    for (unsigned i = 0; i < values.colours; ++i) {
        const unsigned char* key;
        unsigned char* c = table.Colour(i);
        if (!scanner.ColourLine(cpp, &key, c))
            return rows;
        table.Add(i, key);
        if (c[0] != c[1] || c[1] != c[2])
            isGrey = false;
    }

    const int w = int(values.width), h = int(values.height);
    if (isGrey) {
        if (!tMatrix(rows.bytes, w, h))
            return rows;
    } else if (!tMatrix(rows.colours, w, h)) {
        return rows;
    }
    for (int y = 0; y < h; ++y) {
        scanner.NextString();
        for (int x = 0; x < w; ++x) {
            const unsigned char* key = scanner.PixelChars(cpp);
            const unsigned char* c = key ? table.Find(key) : nullptr;
            if (!c) {
                tFreeMatrix(rows.bytes);
                tFreeMatrix(rows.colours);
                return rows;
            }
            if (isGrey)
                rows.bytes[y][x] = c[0];
            else
                rows.colours[y][x] = {c[0], c[1], c[2]};
        }
    }
    *width = w;
    *height = h;
    *grey = isGrey;
    if (isGrey)
        Palette::Copy(palette, theBuiltinPalettes(PALETTE_PLAIN_GREY));
    return rows;
}
