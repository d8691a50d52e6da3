#include "base/strings.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

NewString::NewString(int n, char fill)
{
    size_t count = n < 0 ? size_t(-(long long)n) : size_t(n);
    data = new (std::nothrow) char[count + 1];
    if (data) {
        memset(data, fill, count);
        data[count] = '\0';
    }
}

NewString& NewString::operator=(char* buffer)
{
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
    int fd = open(name, flags | O_NONBLOCK, 0666);
    if (fd < 0)
        return -1;
    if (fstat(fd, status) != 0 || !S_ISREG(status->st_mode)) {
        close(fd);
        errno = EINVAL;
        return -1;
    }
    return fd;
}

// A probed file: its descriptor, its length at the open, the stream's
// position in it and its head, read once at the first read within it.
// The stream keeps no buffer of its own (it would forget its contents at
// every seek), so that each read within the head is a copy from here.
struct ProbedFile {
    int fd;
    off64_t length;
    off64_t at = 0;
    ssize_t headRead = -1;  // bytes of the head read; -1 before the read
    char head[4096];

    ProbedFile(int descriptor, off64_t size) : fd(descriptor), length(size) {}
};

ssize_t ReadProbed(void* cookie, char* buffer, size_t size)
{
    auto* file = static_cast<ProbedFile*>(cookie);
    const auto page = off64_t(sizeof file->head);
    if (file->at < page && file->headRead < 0) {
        file->headRead = pread(file->fd, file->head, sizeof file->head, 0);
        if (file->headRead < 0)
            return -1;
    }
    ssize_t n;
    if (file->at < page) {
        // A head that came short is the whole file.
        const off64_t left = file->headRead - file->at;
        n = left > 0 ? ssize_t(std::min(size_t(left), size)) : 0;
        memcpy(buffer, file->head + file->at, size_t(n));
    } else {
        n = pread(file->fd, buffer, size, file->at);
    }
    if (n > 0)
        file->at += n;
    return n;
}

// A seek only moves the position that the next read starts from.  The end
// is the length at the open: a probe looks at a file as it found it.
int SeekProbed(void* cookie, off64_t* offset, int whence)
{
    auto* file = static_cast<ProbedFile*>(cookie);
    const off64_t from = whence == SEEK_SET   ? 0
                         : whence == SEEK_CUR ? file->at
                         : whence == SEEK_END ? file->length
                                              : -1;
    if (from < 0 || *offset < -from || (*offset > 0 && from > INT64_MAX - *offset)) {
        errno = EINVAL;
        return -1;
    }
    file->at = from + *offset;
    *offset = file->at;
    return 0;
}

int CloseProbed(void* cookie)
{
    auto* file = static_cast<ProbedFile*>(cookie);
    const int result = close(file->fd);
    delete file;
    return result;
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
    if (!file)
        close(fd);
    return file;
}

FILE* OpenRegularFileToProbe(const char* name)
{
    if (!name)
        return nullptr;
    struct stat status;
    int fd = OpenRegularDescriptor(name, O_RDONLY | O_CLOEXEC, &status);
    if (fd < 0)
        return nullptr;
    auto* probed = new (std::nothrow) ProbedFile(fd, status.st_size);
    FILE* file = probed ? fopencookie(probed, "r", {ReadProbed, nullptr, SeekProbed, CloseProbed})
                        : nullptr;
    if (!file) {
        delete probed;
        close(fd);
        return nullptr;
    }
    setvbuf(file, nullptr, _IONBF, 0);
    return file;
}

FilePtr::FilePtr(const char* name, const char* mode) : file(OpenRegularFile(name, mode))
{
}

void FilePtr::Close()
{
    if (file)
        fclose(file);
    file = nullptr;
}

FilePtr& FilePtr::operator=(FILE* f)
{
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
    memset(out + len, 0, room + 1);
    return out;
}

static char* Join(const char* const* parts, int n)
{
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
