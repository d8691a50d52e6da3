#include "base/paths.h"

#include "base/filedialogs.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fnmatch.h>
#include <new>

void ForwardSlashes(char* text)
{
    for (; text && *text; ++text)
        if (*text == '\\')
            *text = '/';
}

bool IsPathSeparator(char c)
{
    return c == '/' || c == '\\';
}

bool IsAbsolutePath(const char* path)
{
    return path && IsPathSeparator(path[0]);
}

bool HasWildcard(const char* text)
{
    return text && strpbrk(text, "*?") != nullptr;
}

namespace {

// A new text of the first n characters of s followed by extra spare NULs.
char* CopyN(const char* s, size_t n, size_t extra = 0)
{
    char* out = new (std::nothrow) char[n + extra + 1];
    if (!out)
        return nullptr;
    if (n)
        memcpy(out, s, n);
    memset(out + n, 0, extra + 1);
    return out;
}

char* Empty(size_t extra = 0)
{
    return CopyN("", 0, extra);
}

bool IsEmpty(const char* s)
{
    return !s || !*s;
}

const char* LastSeparator(const char* path)
{
    const char* last = nullptr;
    for (const char* p = path; *p; ++p)
        if (IsPathSeparator(*p))
            last = p;
    return last;
}

// The '.' that starts the extension: the last one of the last component.
const char* ExtensionDot(const char* path)
{
    const char* dot = strrchr(path, '.');
    const char* sep = LastSeparator(path);
    return dot && (!sep || dot > sep) ? dot : nullptr;
}

// Steps over separators, then over one component; false at the end.
bool NextComponent(const char*& p, const char*& start, size_t& length)
{
    while (*p && IsPathSeparator(*p))
        ++p;
    if (!*p)
        return false;
    start = p;
    while (*p && !IsPathSeparator(*p))
        ++p;
    length = size_t(p - start);
    return true;
}

bool IsParentStep(const char* p)
{
    return p[0] == '.' && p[1] == '.' && (p[2] == '\0' || IsPathSeparator(p[2]));
}

// folder '/' name without touching the characters of either: the names come
// from the file system, where '\' is an ordinary character.
char* JoinPath(const char* folder, const char* name)
{
    size_t n = strlen(folder);
    return StrCat3(folder, n && folder[n - 1] == '/' ? "" : "/", name);
}

// The digits at the end of a base name: [*first, end).
const char* TrailingDigits(const char* base)
{
    const char* end = base + strlen(base);
    const char* first = end;
    while (first > base && isdigit((unsigned char)first[-1]))
        --first;
    return first;
}

} // namespace

// ---- Name parts --------------------------------------------------------------

char* RemoveExtension(const char* path)
{
    if (IsEmpty(path))
        return Empty(1);
    const char* dot = ExtensionDot(path);
    return CopyN(path, dot ? size_t(dot - path) : strlen(path), 1);
}

char* GetExtension(const char* path)
{
    if (IsEmpty(path))
        return Empty();
    const char* dot = ExtensionDot(path);
    return dot ? StrDupReserve(dot + 1, 0) : nullptr;
}

char* GetDirectory(const char* path)
{
    if (IsEmpty(path))
        return Empty();
    const char* sep = LastSeparator(path);
    if (!sep)
        return Empty();
    if (sep == path)
        return StrDupReserve("/", 0);  // the root: "" would name no folder
    return CopyN(path, size_t(sep - path));
}

char* GetFileName(const char* path)
{
    if (IsEmpty(path))
        return Empty();
    const char* sep = LastSeparator(path);
    return StrDupReserve(sep ? sep + 1 : path, 0);
}

// ---- Building names ------------------------------------------------------------

char* ReplaceExtension(const char* path, const char* ext)
{
    if (IsEmpty(path))
        return Empty();
    if (IsEmpty(ext))
        return StrDupReserve(path, 0);
    NewString base;
    base = RemoveExtension(path);
    if (!base.data)
        return nullptr;
    return StrCat3(base.data, ext[0] == '.' ? "" : ".", ext);
}

char* BuildPath(const char* folder, const char* name, const char* ext)
{
    const char* dot = IsEmpty(ext) ? "" : ".";
    char* out;
    if (IsEmpty(folder)) {
        out = StrCat3(name, dot, ext);
    } else {
        size_t n = strlen(folder);
        const char* sep = IsPathSeparator(folder[n - 1]) ? "" : "/";
        out = StrCat5(folder, sep, name, dot, ext);
    }
    ForwardSlashes(out);
    return out;
}

bool RemoveTrailingSlash(char* text)
{
    if (IsEmpty(text))
        return false;
    size_t n = strlen(text);
    if (IsPathSeparator(text[n - 1]))
        text[n - 1] = '\0';
    return true;
}

int RemoveChar(char* text, int c)
{
    if (!text)
        return 0;
    char* out = text;
    int removed = 0;
    for (char* p = text; *p; ++p) {
        if ((unsigned char)*p == (unsigned char)c)
            ++removed;
        else
            *out++ = *p;
    }
    *out = '\0';
    return removed;
}

// ---- Absolute and relative paths ---------------------------------------------

char* MakeRelativePath(const char* path, const char* base)
{
    if (IsEmpty(path) || IsEmpty(base))
        return Empty();
    if (IsAbsolutePath(path) != IsAbsolutePath(base)) {
        char* out = StrDupReserve(path, 0);
        ForwardSlashes(out);
        return out;
    }
    // Walk both in step over their equal leading components.
    const char* p = path;
    const char* b = base;
    const char *ps = nullptr, *bs = nullptr;
    size_t pl = 0, bl = 0;
    bool havePath = NextComponent(p, ps, pl);
    bool haveBase = NextComponent(b, bs, bl);
    while (havePath && haveBase && pl == bl && memcmp(ps, bs, pl) == 0) {
        havePath = NextComponent(p, ps, pl);
        haveBase = NextComponent(b, bs, bl);
    }
    size_t parents = 0;
    while (haveBase) {
        ++parents;
        haveBase = NextComponent(b, bs, bl);
    }
    // The rest of the path, its components joined by single '/'.
    const char* rest = ps;
    size_t restLength = 0;
    if (havePath) {
        restLength = pl;
        const char* q = p;
        const char* s;
        size_t l;
        while (NextComponent(q, s, l))
            restLength += 1 + l;
    }
    char* out = new (std::nothrow) char[3 * parents + restLength + 1];
    if (!out)
        return nullptr;
    char* w = out;
    for (size_t i = 0; i < parents; ++i, w += 3)
        memcpy(w, "../", 3);
    if (havePath) {
        memcpy(w, rest, pl);
        w += pl;
        const char* q = rest + pl;
        const char* s;
        size_t l;
        while (NextComponent(q, s, l)) {
            *w++ = '/';
            memcpy(w, s, l);
            w += l;
        }
    }
    *w = '\0';
    return out;
}

char* MakeAbsolutePath(const char* path, const char* base)
{
    if (IsEmpty(path) || IsEmpty(base))
        return Empty();
    if (IsAbsolutePath(path)) {
        char* out = StrDupReserve(path, 0);
        ForwardSlashes(out);
        return out;
    }
    NewString folder;
    folder = StrDupReserve(base, 0);
    if (!folder.data)
        return nullptr;
    ForwardSlashes(folder.data);
    bool rooted = folder.data[0] == '/';
    size_t n = strlen(folder.data);
    while (n > 0 && folder.data[n - 1] == '/')
        folder.data[--n] = '\0';

    // Each leading ".." takes one folder off the base; at the root it stays
    // there, above a relative base it is kept.
    const char* p = path;
    while (IsParentStep(p)) {
        char* sep = strrchr(folder.data, '/');
        if (sep)
            *sep = '\0';
        else if (!rooted && folder.data[0])
            folder.data[0] = '\0';
        else if (!rooted)
            break;
        p += 2;
        while (IsPathSeparator(*p))
            ++p;
    }
    const char* head = folder.data[0] ? folder.data : (rooted ? "" : nullptr);
    char* out;
    if (!head)
        out = StrDupReserve(p, 0);
    else if (*p)
        out = StrCat3(head, "/", p);
    else
        out = StrDupReserve(*head ? head : "/", 0);
    ForwardSlashes(out);
    return out;
}

// ---- Numbered file names --------------------------------------------------------

char* NextNumberedFileName(const char* name)
{
    NewString base;
    base = RemoveExtension(name);  // one spare character for a carry
    if (!base.data)
        return nullptr;
    char* end = base.data + strlen(base.data);
    char* first = const_cast<char*>(TrailingDigits(base.data));
    if (first == end)
        return Empty();
    // Decimal increment on the digits themselves: no width limit, and
    // "%0*lu" at the old digit count gives the same text.
    char* d = end;
    while (d > first && d[-1] == '9')
        *--d = '0';
    if (d > first) {
        ++d[-1];
    } else {
        memmove(first + 1, first, size_t(end - first) + 1);
        *first = '1';
    }
    NewString ext;
    ext = GetExtension(name);
    if (!ext.data)
        return StrDupReserve(base.data, 0);
    return StrCat3(base.data, ".", ext.data);
}

int GetFileNumber(const char* name)
{
    NewString base;
    base = RemoveExtension(name);
    if (!base.data)
        return -1;
    const char* first = TrailingDigits(base.data);
    if (!*first)
        return -1;
    long long value = 0;
    for (const char* d = first; *d; ++d) {
        value = value * 10 + (*d - '0');
        if (value > INT_MAX)
            return -1;
    }
    return int(value);
}

char* SetFileNumber(const char* name, unsigned number, int width, bool inPlace)
{
    char digits[16];
    int digitCount = snprintf(digits, sizeof digits, "%u", number);
    NewString base;
    base = RemoveExtension(name);
    if (!base.data)
        return nullptr;
    if (inPlace) {
        // Only the file name's own characters are overwritten, never its folder.
        const char* sep = LastSeparator(base.data);
        size_t baseEnd = strlen(base.data);
        size_t fileStart = sep ? size_t(sep - base.data) + 1 : 0;
        if (size_t(digitCount) > baseEnd - fileStart)
            return nullptr;
        char* out = StrDupReserve(name, 0);
        if (!out)
            return nullptr;
        size_t at = baseEnd - size_t(digitCount);
        memcpy(out + at, digits, size_t(digitCount));
        while (at > fileStart && isdigit((unsigned char)out[at - 1]))
            out[--at] = '0';
        return out;
    }
    if (width > 0 && digitCount > width)
        return nullptr;
    int zeros = width > digitCount ? width - digitCount : 0;
    NewString ext, padding(zeros, '0');
    ext = GetExtension(name);
    if (!padding.data)
        return nullptr;
    return StrCat5(base.data, padding.data, digits, ".", ext.data);
}

// ---- File lists ----------------------------------------------------------------

namespace {

tEntry<NewString>& SelectedFiles()
{
    static tEntry<NewString> files;
    return files;
}

tEntry<NewString>& ListedFiles()
{
    static tEntry<NewString> files;
    return files;
}

// Stores a name at index i.  The list doubles when full, so that a folder
// of 100,000 files is not copied over ten thousand times; Trim then gives
// back what a list grown ten places ahead would not hold.
void Store(tEntry<NewString>& list, int i, char* name)
{
    if (i >= list.count && i < INT_MAX / 2)
        list.Slot(i > list.count * 2 ? i : list.count * 2);
    list.At(i) = name;
}

// The room of a list of n stored names: 100, or for more names the room of
// a list grown ten places ahead.  Count() then walks no long unused tail.
void Trim(tEntry<NewString>& list, int n)
{
    const int stepped = n > 0 ? (n - 1) / 10 * 10 + 11 : 0;
    list.Shrink(stepped > 100 ? stepped : 100);
}

} // namespace

tEntry<NewString>& SplitFileSelection(const char* selection, NewString* folder)
{
    tEntry<NewString>& selected = SelectedFiles();
    tEntry<NewString> files(IsEmpty(selection) ? 0 : 100);
    if (IsEmpty(selection)) {
        selected = files;
        return selected;
    }
    if (IsDirectoryOrDrive(selection) || HasWildcard(selection)) {
        if (folder)
            *folder = StrDupReserve(selection, 0);
        int i = 0;
        for (const char* name = selection + strlen(selection) + 1; *name;
             name += strlen(name) + 1) {
            char* path = JoinPath(selection, name);
            if (path && IsExistingFile(path))
                Store(files, i++, path);
            else
                delete[] path;
        }
        Trim(files, i);
    } else if (IsExistingFile(selection)) {
        if (folder)
            *folder = GetDirectory(selection);
        files.At(0) = StrDupReserve(selection, 0);
    }
    selected = files;
    return selected;
}

tEntry<NewString>& ListFiles(char* pattern)
{
    tEntry<NewString>& listed = ListedFiles();
    tEntry<NewString> files(IsEmpty(pattern) ? 0 : 100);
    if (IsEmpty(pattern)) {
        listed = files;
        return listed;
    }
    RemoveTrailingSlash(pattern);
    NewString folder, mask;
    if (HasWildcard(pattern)) {
        folder = GetDirectory(pattern);
        mask = GetFileName(pattern);
    } else if (IsDirectoryOrDrive(pattern)) {
        folder = StrDupReserve(pattern, 0);
        mask = StrDupReserve("*", 0);
    }
    // Wildcards stand only in the last component, as in the file search of
    // the toolkit; "*.*" names every file, also those without a '.'.
    DIR* dir = nullptr;
    if (folder.data && mask.data && *folder.data && !HasWildcard(folder.data))
        dir = opendir(folder.data);
    if (dir) {
        const char* match = strcmp(mask.data, "*.*") == 0 ? "*" : mask.data;
        int i = 0;
        while (struct dirent* entry = readdir(dir)) {
            if (fnmatch(match, entry->d_name, FNM_PERIOD) != 0)
                continue;
            // The entry's own type spares a look at its status, which would
            // cost as much as reading the file's head; links and entries of
            // an unknown type are looked at.
            if (entry->d_type == DT_DIR)
                continue;
            char* path = JoinPath(folder.data, entry->d_name);
            if (path && (entry->d_type == DT_REG ? IsAbsolutePath(path) : IsExistingFile(path)))
                Store(files, i++, path);
            else
                delete[] path;
        }
        closedir(dir);
        Trim(files, i);
        // The standard sort: the list's own heap sort compares about twice
        // as often, which a folder of many files feels.
        std::sort(files.items, files.items + i);
    }
    listed = files;
    return listed;
}

std::string LowerExtension(const char* path)
{
    NewString ext;
    ext = path ? GetExtension(path) : nullptr;
    std::string text = ext.data ? ext.data : "";
    if (!text.empty() && text[0] == '.')
        text.erase(0, 1);
    for (char& c : text)
        c = (char)tolower((unsigned char)c);
    return text;
}
