/*
 * Implements the owning handles, whose copy and assignment move the pointer and leave the source
 * null, along with opening regular files only. OpenRegularFile and FileProbe share
 * OpenRegularDescriptor, which opens without waiting and then checks the kind on the descriptor
 * itself. FileProbe puts a stdio stream over its own Read and Seek callbacks: the first page is
 * read once, by pread, and later positions are read where they stand. The StrCat functions
 * allocate exactly the sum of their parts' lengths.
 */
#include "base/strings.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <stdio_ext.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

NewString::NewString(int n, char fill)
{
    // A negative n counts by its size, so NewString(-3, 'x') holds "xxx"; going through long long
    // keeps the negation of INT_MIN from overflowing.
    size_t count = n < 0 ? size_t(-(long long)n) : size_t(n);
    data = new (std::nothrow) char[count + 1];
    if (data) {
        memset(data, fill, count);
        data[count] = '\0';
    }
}

NewString& NewString::operator=(char* buffer)
{
    // Assigning the buffer already held is a no-op; deleting it first would leave data pointing at
    // freed memory.
    if (buffer != data) {
        delete[] data;
        data = buffer;
    }
    return *this;
}

NewString& NewString::operator=(NewString& other)
{
    if (&other != this) {
        delete[] data;
        data = other.data;
        other.data = nullptr;
    }
    return *this;
}

NewString& NewString::operator=(NewString&& other)
{
    return *this = static_cast<NewString&>(other);
}

bool NewString::operator==(const NewString& other) const
{
    // Two nulls are equal; a null and a text are not.
    if (!data || !other.data)
        return !data && !other.data;
    return strcmp(data, other.data) == 0;
}

bool NewString::operator<(const NewString& other) const
{
    if (!data)
        return false;           // a null text sorts after everything
    if (!other.data)
        return true;
    return strcmp(data, other.data) < 0;  // strcmp compares as unsigned char
}

NewPString::NewPString(int n)
{
    // For n of 0 or less, data stays null; otherwise the pointer entries are left unset.
    if (n > 0)
        data = new (std::nothrow) char*[size_t(n)];
}

NewPString& NewPString::operator=(NewPString& other)
{
    if (&other != this) {
        delete[] data;
        data = other.data;
        other.data = nullptr;
    }
    return *this;
}

NewPString& NewPString::operator=(NewPString&& other)
{
    return *this = static_cast<NewPString&>(other);
}

namespace {

// The descriptor of name opened with flags, or -1 for anything but a
// regular file (errno EINVAL).  O_NONBLOCK keeps the open of a FIFO from
// waiting for its partner; the reads and writes of a regular file never
// wait in the way it changes, so it stays set, at no further call.
int OpenRegularDescriptor(const char* name, int flags, struct stat* status)
{
    // The mode 0666 matters only when O_CREAT makes the file, and the umask narrows it.
    int fd = open(name, flags | O_NONBLOCK, 0666);
    if (fd < 0)
        return -1;
    // A failed fstat is reported as EINVAL like a wrong kind, after the descriptor is closed.
    if (fstat(fd, status) != 0 || !S_ISREG(status->st_mode)) {
        close(fd);
        errno = EINVAL;
        return -1;
    }
    return fd;
}

}  // namespace

FILE* OpenRegularFile(const char* name, const char* mode)
{
    if (!name || !mode)
        return nullptr;
    int flags;
    switch (mode[0]) {
    case 'r':
        flags = 0;
        break;
    case 'w':
        flags = O_CREAT | O_TRUNC;
        break;
    case 'a':
        flags = O_CREAT | O_APPEND;
        break;
    default:
        errno = EINVAL;
        return nullptr;
    }
    bool update = strchr(mode, '+') != nullptr;
    // "r+" gives O_RDWR and "wb" gives O_CREAT | O_TRUNC | O_WRONLY; a 'b' has no effect.
    flags |= update ? O_RDWR : mode[0] == 'r' ? O_RDONLY : O_WRONLY;
    if (strchr(mode, 'x'))
        flags |= O_EXCL;
    if (strchr(mode, 'e'))
        flags |= O_CLOEXEC;
    struct stat status;
    int fd = OpenRegularDescriptor(name, flags, &status);
    if (fd < 0)
        return nullptr;
    FILE* file = fdopen(fd, mode);
    // The descriptor is closed when no stream takes it over.
    if (!file)
        close(fd);
    return file;
}

FileProbe::FileProbe(const char* name)
{
    // Each early return leaves file null, which File() reports as no regular file; the destructor
    // closes an fd that was opened.
    if (!name)
        return;
    struct stat status;
    fd = OpenRegularDescriptor(name, O_RDONLY | O_CLOEXEC, &status);
    if (fd < 0)
        return;
    length = status.st_size;
    // No write or close callback is given, so fclose leaves fd to the destructor, which closes it
    // after the stream.
    file = fopencookie(this, "r", {Read, nullptr, Seek, nullptr});
    if (!file)
        return;
    // The member buffer outlives the stream because the destructor closes the stream first.
    setvbuf(file, buffer, _IOFBF, sizeof buffer);
    // The stream is its prober's alone: its many small reads take no lock.
    __fsetlocking(file, FSETLOCKING_BYCALLER);
}

FileProbe::~FileProbe()
{
    if (file)
        fclose(file);
    if (fd >= 0)
        close(fd);
}

ssize_t FileProbe::Read(void* probe, char* to, size_t size)
{
    auto* self = static_cast<FileProbe*>(probe);
    const auto page = off64_t(sizeof self->head);
    // A failed head read leaves headRead negative, so a later read tries again.
    if (self->at < page && self->headRead < 0) {
        self->headRead = pread(self->fd, self->head, sizeof self->head, 0);
        if (self->headRead < 0)
            return -1;
    }
    ssize_t n;
    if (self->at < page) {
        // A head that came short is the whole file.
        const off64_t left = self->headRead - self->at;
        // With a 100-byte file, a read at 40 gets 60 bytes and a read at 100 gets 0, the end. A
        // read that starts in the head returns at most what is left of it, and the next read
        // continues with pread.
        n = left > 0 ? ssize_t(std::min(size_t(left), size)) : 0;
        memcpy(to, self->head + self->at, size_t(n));
    } else {
        n = pread(self->fd, to, size, self->at);
    }
    // The end (0) or a failure (-1) leaves the position where it is.
    if (n > 0)
        self->at += n;
    return n;
}

// A seek only moves the position that the next read starts from.  The end
// is the length at the open: a probe looks at a file as it found it.
int FileProbe::Seek(void* probe, off64_t* offset, int whence)
{
    auto* self = static_cast<FileProbe*>(probe);
    const off64_t from = whence == SEEK_SET   ? 0
                         : whence == SEEK_CUR ? self->at
                         : whence == SEEK_END ? self->length
                                              : -1;
    // An unknown whence, a position below 0 or a sum beyond INT64_MAX is refused: from 100 with
    // SEEK_CUR, an offset of -150 fails.
    if (from < 0 || *offset < -from || (*offset > 0 && from > INT64_MAX - *offset)) {
        errno = EINVAL;
        return -1;
    }
    self->at = from + *offset;
    *offset = self->at;
    return 0;
}

FilePtr::FilePtr(const char* name, const char* mode) : file(OpenRegularFile(name, mode))
{
}

void FilePtr::Close()
{
    if (file)
        fclose(file);
    // Nulling the pointer makes a later Close, as in the destructor, do nothing.
    file = nullptr;
}

FilePtr& FilePtr::operator=(FILE* f)
{
    // Assigning the stream already held keeps it open.
    if (f != file) {
        Close();
        file = f;
    }
    return *this;
}

FilePtr& FilePtr::operator=(FilePtr& other)
{
    if (&other != this) {
        Close();
        file = other.file;
        other.file = nullptr;
    }
    return *this;
}

FilePtr& FilePtr::operator=(FilePtr&& other)
{
    return *this = static_cast<FilePtr&>(other);
}

char* StrDupReserve(const char* s, int extra)
{
    size_t len = s ? strlen(s) : 0;
    size_t room = extra > 0 ? size_t(extra) : 0;
    char* out = new (std::nothrow) char[len + room + 1];
    if (!out)
        return nullptr;
    if (len)
        memcpy(out, s, len);
    // The reserve and the terminator are all zero: "ab" with extra 3 becomes six bytes, "ab"
    // followed by four NULs.
    memset(out + len, 0, room + 1);
    return out;
}

static char* Join(const char* const* parts, int n)
{
    // Lengths are summed first, so the copy needs a single allocation; null parts are skipped, and
    // all-null parts give "".
    size_t total = 0;
    for (int i = 0; i < n; ++i)
        total += parts[i] ? strlen(parts[i]) : 0;
    char* out = new (std::nothrow) char[total + 1];
    if (!out)
        return nullptr;
    char* p = out;
    for (int i = 0; i < n; ++i) {
        if (!parts[i])
            continue;
        size_t len = strlen(parts[i]);
        memcpy(p, parts[i], len);
        p += len;
    }
    *p = '\0';
    return out;
}

char* StrCat2(const char* a, const char* b)
{
    const char* parts[] = {a, b};
    return Join(parts, 2);
}

char* StrCat3(const char* a, const char* b, const char* c)
{
    const char* parts[] = {a, b, c};
    return Join(parts, 3);
}

char* StrCat4(const char* a, const char* b, const char* c, const char* d)
{
    const char* parts[] = {a, b, c, d};
    return Join(parts, 4);
}

char* StrCat5(const char* a, const char* b, const char* c, const char* d, const char* e)
{
    const char* parts[] = {a, b, c, d, e};
    return Join(parts, 5);
}

bool HoldsLineBreak(const char* text)
{
    return text && strpbrk(text, "\r\n");
}
