#include "filepool/filepool.h"

#include "base/filedialogs.h"
#include "base/paths.h"
#include "base/strings.h"
#include "data/bytefield.h"
#include "data/doublearray.h"
#include "data/doublefield.h"
#include "data/filekinds.h"
#include "data/tomodata.h"

#include <climits>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

// ---- Entries -----------------------------------------------------------------------

namespace {

bool IsEmptyName(const NewString& name)
{
    return !name.data || !name.data[0];
}

// The room of a list read with n names: 50, or for more names the room of
// a list grown in steps of 10, made to hold k + 11 whenever k, the names
// read so far, was a multiple of 10.  An updated list is given back the
// same room.
int ReadListRoom(int n)
{
    const int stepped = n > 0 ? (n - 1) / 10 * 10 + 11 : 0;
    return stepped > 50 ? stepped : 50;
}

// The name stored for the absolute or relative path of a file: relative to
// the pool's folder base, or the path itself when the pool has no folder.
char* StoredName(const char* path, const char* base)
{
    return base[0] ? MakeRelativePath(path, base) : StrDupReserve(path, 0);
}

// The absolute path of a stored name (new buffer), "" for no name; without
// a base folder (a pool not yet named) the name stands as it is.
char* AbsoluteName(const NewString& name, const char* base)
{
    if (IsEmptyName(name))
        return StrDupReserve("", 0);
    return base[0] ? MakeAbsolutePath(name.data, base) : StrDupReserve(name.data, 0);
}

}  // namespace

poolFile* poolFile::StaticCopy(const poolFile& e)
{
    static poolFile copy;
    char* name = nullptr;
    if (e.name.data && !(name = StrDupReserve(e.name.data, 0)))
        return nullptr;
    copy.width = e.width;
    copy.height = e.height;
    copy.type = e.type;
    copy.name = name;
    return &copy;
}

bool poolFile::operator==(const poolFile& other) const
{
    if (IsEmptyName(name) || IsEmptyName(other.name))
        return IsEmptyName(name) && IsEmptyName(other.name);
    return strcmp(name.data, other.name.data) == 0;
}

bool poolFile::operator<(const poolFile& other) const
{
    if (IsEmptyName(name))
        return false;
    if (IsEmptyName(other.name))
        return true;
    return strcmp(name.data, other.name.data) < 0;  // unsigned bytes
}

// ---- The document ------------------------------------------------------------------

FilePool::FilePool() : entries(500) {}

FilePool::FilePool(tEntry<poolFile>& list, const char* name) : entries(list)
{
    if (name)
        fileName = StrDupReserve(name, 0);
}

char* FilePool::BaseFolder() const
{
    return GetDirectory(fileName.data);
}

char* FilePool::AbsolutePath(int i) const
{
    if (i < 0 || i >= entries.count)
        return StrDupReserve("", 0);
    NewString base;
    base = BaseFolder();
    return base.data ? AbsoluteName(entries.items[i].name, base.data) : nullptr;
}

bool FilePool::ProbeFile(const char* path, int* type, int* width, int* height)
{
    // An absolute name of more than 2 characters; the open refuses folders,
    // FIFOs and devices, and anything whose status cannot be read.  One
    // open serves the kind, its refinement by the header and the sizes, and
    // no box is shown: a file that does not read is skipped silently.
    if (!IsAbsolutePath(path) || strlen(path) <= 2)
        return false;
    // The headers read here lie within the first page of the file, which
    // the stream reads once: looking at it again costs no system call.
    FileProbe file(path);
    if (!file.File())
        return false;
    int w = 0, h = 0;
    const int kind = ThisFileKindOfOpen(file.File(), &w, &h);
    if (type)
        *type = kind;
    const int what = kind & ~(FILE_BINARY | FILE_ASCII);
    const bool sizes = width && height;
    // A picture's probe has reported its size with its kind; the headers of
    // the program's own formats are read from the start for theirs.
    const bool header = sizes && !(what & FILE_BMP);
    if (header)
        rewind(file.File());
    if ((what & FILE_2D) && !(what & FILE_FREQUENCY)) {
        if (header)
            DoubleField::ReadInfoFrom(file.File(), &w, &h);
    } else if (what & FILE_GREY_IMAGE) {
        if (header)
            ByteField::ReadInfoFrom(file.File(), &w, &h);
    } else if ((what & FILE_1D) && what != KIND_1D_DATA) {
        if (header)
            DoubleArray::ReadInfoFrom(file.File(), &w);
    } else if (what & FILE_PROJECTION_SET) {
        if (header)
            ProbeTomoStream(file.File(), &w, &h);
    } else {
        return false;
    }
    // Each reader leaves 0 where the header does not read.
    if (sizes) {
        *width = w;
        *height = h;
    }
    return true;
}

bool FilePool::ProbeEntry(int i)
{
    if (i < 0 || i >= entries.count)
        return false;
    NewString path;
    path = AbsolutePath(i);
    poolFile& e = entries.items[i];
    ++probeCount;
    return path.data && ProbeFile(path.data, &e.type, &e.width, &e.height);
}

int FilePool::Update(const std::function<void(const char* path)>& probing)
{
    const int n = Count();
    int dropped = 0;
    for (int i = n - 1; i >= 0; --i) {
        if (probing) {
            NewString path;
            path = AbsolutePath(i);
            probing(path.data ? path.data : "");
        }
        if (!ProbeEntry(i)) {
            poolFile none;
            entries.items[i] = none;
            ++dropped;
        }
    }
    if (dropped > 0)
        CloseGaps();
    return dropped;
}

void FilePool::CloseGaps()
{
    const int kept = entries.Compact();
    entries.Shrink(ReadListRoom(kept));
}

int FilePool::Remove(const std::vector<int>& indices)
{
    const int n = Count();
    int dropped = 0;
    for (int i : indices) {
        if (i < 0 || i >= n || IsEmptyName(entries.items[i].name))
            continue;  // outside the pool, or dropped already
        poolFile none;
        entries.items[i] = none;
        ++dropped;
    }
    if (dropped > 0)
        CloseGaps();
    return dropped;
}

void FilePool::Clear()
{
    entries.Erase();
    CloseGaps();
}

int FilePool::Add(const std::vector<std::string>& paths, int at)
{
    NewString base;
    base = BaseFolder();
    if (!base.data)
        return -1;
    std::vector<poolFile> admitted;
    try {
        admitted.reserve(paths.size());
        for (const std::string& path : paths) {
            poolFile e;
            if (!ProbeFile(path.c_str(), &e.type, &e.width, &e.height))
                continue;
            e.name = StoredName(path.c_str(), base.data);
            if (!e.name.data)
                return -1;
            if (!e.name.data[0])
                continue;  // the pool's own folder names no file
            admitted.push_back(std::move(e));
        }
    } catch (const std::bad_alloc&) {
        return -1;
    }
    if (admitted.size() > size_t(INT_MAX))
        return -1;
    const int n = int(admitted.size());
    const int used = Count();
    if (at < 0 || at > used)
        at = used;
    if (!entries.Insert(at, n))
        return -1;
    for (int k = 0; k < n; ++k)
        entries.items[at + k] = admitted[size_t(k)];
    return n;
}

int FilePool::AllTypes() const
{
    int all = 0;
    for (int i = 0, n = Count(); i < n; ++i)
        all |= entries.items[i].type;
    return all;
}

int FilePool::FindType(int mask) const
{
    for (int i = 0, n = Count(); i < n; ++i)
        if (entries.items[i].type & mask)
            return i;
    return -1;
}

// ---- Reading a list ----------------------------------------------------------------

namespace {

// The mode word is looked for in this many characters after the id; what
// is left of the first line counts as the start of the first path.
constexpr size_t kFirstLineLength = 1999;

}  // namespace

FilePool* FilePool::Read(FILE* file, const char* name)
{
    if (!file || ThisFileReadId(file) != POOL_FILE_CODE)
        return nullptr;

    char first[kFirstLineLength + 1];
    if (!fgets(first, int(sizeof first), file))
        return nullptr;
    // A NUL inside the line ends the search, as it ends the text.
    if (!strstr(first, "absolute") && !strstr(first, "relative"))
        return nullptr;

    NewString base;
    base = GetDirectory(name);
    if (!base.data)
        return nullptr;

    // The names go into a buffer that grows by doubling, and the list is
    // made once at the end: growing the list itself name by name would copy
    // it over and over.
    std::vector<NewString> names;

    // Every run of CR and LF ends a path.  A line that names a path longer
    // than the longest the system can open, once resolved against the
    // list's folder, names no file and is dropped whole: a relative line may
    // be longer than the absolute path it names (the writer puts "../" for
    // each folder of the list's own path).  A line holding a NUL cannot be
    // one path either.  What a line may hold at all is bounded, so that a
    // hostile list cannot make the reader hold more than this per line.
    const size_t longestLine = 4 * size_t(PATH_MAX);
    std::string path;
    bool dropped = false;
    auto takePath = [&]() -> bool {
        if (!path.empty() && !dropped) {
            for (char& c : path)
                if (c == '\\')
                    c = '/';
            NewString resolved;
            resolved = base.data[0] ? MakeAbsolutePath(path.c_str(), base.data)
                                    : StrDupReserve(path.c_str(), 0);
            if (!resolved.data)
                return false;
            dropped = strlen(resolved.data) >= size_t(PATH_MAX);
        }
        if (!path.empty() && !dropped) {
            names.emplace_back();
            names.back() = StoredName(path.c_str(), base.data);
            if (!names.back().data)
                return false;
            // A path of the list's own folder comes back empty: it names no
            // file, and an empty name would end the pool before the rest.
            if (!names.back().data[0])
                names.pop_back();
        }
        path.clear();
        dropped = false;
        return true;
    };

    // The rest of a first line longer than its limit is still in the stream:
    // it begins the first path.
    try {
        path.reserve(PATH_MAX);
        for (int c; (c = getc(file)) != EOF;) {
            if (c == '\r' || c == '\n') {
                if (!takePath())
                    return nullptr;
                continue;
            }
            if (dropped)
                continue;
            if (c == '\0' || path.size() >= longestLine) {
                dropped = true;
                continue;
            }
            path.push_back(char(c));
        }
        if (ferror(file) || !takePath())
            return nullptr;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    if (names.size() > size_t(INT_MAX - 11))
        return nullptr;  // more names than an int counts
    const int n = int(names.size());
    tEntry<poolFile> list(ReadListRoom(n));
    if (list.count == 0)
        return nullptr;
    for (int i = 0; i < n; ++i)
        list.items[i].name = names[size_t(i)];
    FilePool* pool = new (std::nothrow) FilePool(list, name);
    if (pool && name && !pool->fileName.data) {
        delete pool;  // named nowhere, its relative names would name nothing
        return nullptr;
    }
    return pool;
}

FilePool* FilePool::Load(const char* name)
{
    FilePtr file(name, "rb");
    return file.File() ? Read(file.File(), name) : nullptr;
}

// ---- Writing a list ----------------------------------------------------------------

int FilePool::Write(FILE* file, const char* name, int mode, tEntry<NewString>& rebased) const
{
    tEntry<NewString> none;
    rebased = none;
    if (!file || !name || !ThisFileWriteId(file, POOL_FILE_CODE))
        return 0;
    if (fputs(mode == POOL_ABSOLUTE ? " absolute" : " relative", file) == EOF)
        return 0;

    NewString oldFolder, newFolder;
    oldFolder = BaseFolder();
    newFolder = GetDirectory(name);
    if (!oldFolder.data || !newFolder.data)
        return 0;
    const bool same = oldFolder.data[0] && newFolder.data[0] &&
                      strcmp(oldFolder.data, newFolder.data) == 0;
    const int n = Count();
    if (!same && n > 0) {
        tEntry<NewString> names(n);
        if (names.count != n)
            return 0;
        rebased = names;
    }

    for (int i = 0; i < n; ++i) {
        const poolFile& e = entries.items[i];
        if (HoldsLineBreak(e.name.data))
            return 0;  // it would come back as two paths
        NewString absolute;
        absolute = AbsoluteName(e.name, oldFolder.data);
        if (!absolute.data)
            return 0;
        const char* stored = e.name.data ? e.name.data : "";
        if (!same) {
            rebased.items[i] = newFolder.data[0] ? MakeRelativePath(absolute.data, newFolder.data)
                                                 : StrDupReserve(absolute.data, 0);
            if (!rebased.items[i].data)
                return 0;
            stored = rebased.items[i].data;
        }
        if (fprintf(file, "\n%s", mode == POOL_ABSOLUTE ? absolute.data : stored) < 0)
            return 0;
    }
    return 2;
}

bool FilePool::Adopt(tEntry<NewString>& rebased, const char* name)
{
    // The new file name first: names re-based onto a folder that the pool
    // does not carry would name other files.
    NewString copy;
    copy = name ? StrDupReserve(name, 0) : nullptr;
    if (!copy.data)
        return false;
    fileName = copy;
    for (int i = 0; i < rebased.count && i < entries.count; ++i)
        entries.items[i].name = rebased.items[i];
    return true;
}

bool FilePool::Save(const char* name, int mode)
{
    FILE* file = OpenForSaving(name, "wb");
    if (!file)
        return false;
    tEntry<NewString> rebased;
    if (Write(file, name, mode, rebased) == 0) {
        ThisFileDiscard(file);
        return false;
    }
    return ThisFileClose(file) && Adopt(rebased, name);
}

void FilePool::ExtremeSize(int* width, int* height, bool largest) const
{
    *width = *height = 0;
    for (int i = 0, n = Count(); i < n; ++i) {
        const poolFile& e = entries.items[i];
        if (i == 0 || (largest ? e.width > *width : e.width < *width))
            *width = e.width;
        if (i == 0 || (largest ? e.height > *height : e.height < *height))
            *height = e.height;
    }
}

void FilePool::SmallestSize(int* width, int* height) const
{
    ExtremeSize(width, height, false);
}

void FilePool::LargestSize(int* width, int* height) const
{
    ExtremeSize(width, height, true);
}

int FilePool::FirstOtherSize() const
{
    for (int i = 1, n = Count(); i < n; ++i)
        if (entries.items[i].width != entries.items[0].width ||
            entries.items[i].height != entries.items[0].height)
            return i;
    return -1;
}
