// The XPM reader on libXpm.  The file is read into memory once: its values
// are checked there before libXpm allocates for them, and libXpm then reads
// that same text as a stream from an anonymous memory file.  The library's
// stream reader stops at the end of its input where its buffer reader runs
// past a text cut short, and handing it the memory file by its descriptor
// keeps the library from starting an external decompressor for names
// ending in ".Z" or ".gz".
#include "data/pictures.h"

#include "data/basefield.h"
#include "base/containers.h"
#include "data/palette.h"
#include "base/strings.h"

#include <X11/xpm.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A picture as libXpm reads it, with the colour of each table entry.
class ThisXpmImage {
public:
    XpmImage image {};
    unsigned char* rgb = nullptr;  // red, green, blue per colour
    bool read = false;

    ThisXpmImage() = default;
    ThisXpmImage(const ThisXpmImage&) = delete;
    ThisXpmImage& operator=(const ThisXpmImage&) = delete;
    ~ThisXpmImage()
    {
        if (read)
            XpmFreeXpmImage(&image);
        delete[] rgb;
    }
};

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

// The head of an XPM text read the way libXpm's stream reader reads it:
// the same words, strings and comments, so that the values found here are
// the values the library will allocate for.  The text may hold NULs, which
// the stream reader takes as ordinary characters.  Reaching the end of the
// text anywhere before the fourth value is a failure: such a text holds no
// picture, and older versions of the library never leave a comment that
// is not closed.
class XpmHeadScanner {
public:
    XpmHeadScanner(const char* text, size_t size)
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

    // After Values: the colour lines that libXpm will read, each a string
    // of the form that holds at least the shortest colour this reader
    // takes: the pixel's characters, then "c", a blank and '#' with six hex
    // digits.  libXpm allocates a table entry and its texts for every colour
    // declared, so the count is checked against the lines really there
    // before the library sees it.  The characters of a pixel are taken as
    // they come, as the library takes them.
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

private:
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

    std::string NextWord()
    {
        std::string word;
        int c;
        while ((c = Get()) != EOF && isspace(c) && c != stringEnd) {
        }
        while (!isspace(c) && c != stringEnd && c != EOF && word.size() < kWordLength) {
            word += char(c);
            c = Get();
        }
        Unget(c);
        return word;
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
// libXpm allocates for them (a colour table entry per colour, an index per
// pixel) stays in proportion to the file's size.
bool FitsLimits(const XpmValues& v, size_t size)
{
    if (v.width > unsigned(kMaxFieldSize) || v.height > unsigned(kMaxFieldSize) ||
        !BaseField::IsValidSize(int(v.width), int(v.height)) || v.colours < 1 ||
        v.charsPerPixel < 1)
        return false;
    size_t chars = v.charsPerPixel;
    return size_t(v.colours) <= size / chars &&
           size_t(v.width) * size_t(v.height) <= size / chars;
}

// The values of an XPM text and its colour lines, checked against the
// text's size before libXpm allocates for them.
bool ReadCheckedXpmValues(const char* text, size_t size, XpmValues* values)
{
    XpmHeadScanner scanner(text, size);
    return scanner.Values(values) && FitsLimits(*values, size) &&
           scanner.ColourLines(values->colours, values->charsPerPixel);
}

// The text as an anonymous memory file that libXpm opens by the name of
// its descriptor; -1 when it cannot be made.
int MemoryFileWith(const char* text, size_t size)
{
    int fd = memfd_create("fenk-xpm", MFD_CLOEXEC);
    if (fd < 0)
        return -1;
    size_t done = 0;
    while (done < size) {
        ssize_t n = write(fd, text + done, size - done);
        if (n <= 0) {
            close(fd);
            return -1;
        }
        done += size_t(n);
    }
    return fd;
}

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
    XpmHeadScanner scanner(text, size);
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
    XpmValues values;
    if (!text.data || !ReadCheckedXpmValues(text.data, size, &values))
        return rows;
    int fd = MemoryFileWith(text.data, size);
    text = nullptr;
    if (fd < 0)
        return rows;
    std::string path = "/proc/self/fd/" + std::to_string(fd);
    ThisXpmImage xpm;
    int status = XpmReadFileToXpmImage(path.c_str(), &xpm.image, nullptr);
    close(fd);
    if (status != XpmSuccess)
        return rows;
    xpm.read = true;
    const XpmImage& image = xpm.image;
    if (image.ncolors < 1 || !image.colorTable || !image.data)
        return rows;
    xpm.rgb = new (std::nothrow) unsigned char[3 * size_t(image.ncolors)];
    if (!xpm.rgb)
        return rows;
    bool isGrey = true;
    for (unsigned i = 0; i < image.ncolors; ++i) {
        unsigned char* c = xpm.rgb + 3 * size_t(i);
        if (!ParseColour(image.colorTable[i].c_color, c))
            return rows;
        if (c[0] != c[1] || c[1] != c[2])
            isGrey = false;
    }
    int w = int(image.width), h = int(image.height);
    if (!BaseField::IsValidSize(w, h))
        return rows;
    *width = w;
    *height = h;
    *grey = isGrey;

    const unsigned* index = image.data;
    if (isGrey) {
        if (!tMatrix(rows.bytes, w, h))
            return rows;
    } else if (!tMatrix(rows.colours, w, h)) {
        return rows;
    }
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x, ++index) {
            if (*index >= image.ncolors) {
                tFreeMatrix(rows.bytes);
                tFreeMatrix(rows.colours);
                return rows;
            }
            const unsigned char* c = xpm.rgb + 3 * size_t(*index);
            if (isGrey)
                rows.bytes[y][x] = c[0];
            else
                rows.colours[y][x] = {c[0], c[1], c[2]};
        }
    }
    if (isGrey)
        Palette::Copy(palette, theBuiltinPalettes(PALETTE_PLAIN_GREY));
    return rows;
}
