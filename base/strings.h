// Owning handles for heap texts, text tables and open streams.
//
// Copying a handle moves the resource: the source is left empty, so no two
// handles ever share a buffer or a stream.  A deep copy is always explicit.
#pragma once

#include <cstddef>
#include <cstdio>

#include <sys/types.h>

class NewString {
public:
    char* data = nullptr;   // array-new text, or null (no text)

    NewString() = default;
    NewString(NewString& other) : data(other.data) { other.data = nullptr; }
    NewString(NewString&& other) : data(other.data) { other.data = nullptr; }
    // |n| copies of fill followed by a NUL; null when memory runs out.
    NewString(int n, char fill);
    ~NewString() { delete[] data; data = nullptr; }

    // Takes ownership of an array-new buffer; null empties the string.
    NewString& operator=(char* buffer);
    NewString& operator=(NewString& other);
    NewString& operator=(NewString&& other);

    bool operator==(const NewString& other) const;
    bool operator<(const NewString& other) const;

    char* At(int offset) const { return data ? data + offset : nullptr; }
};

class NewPString {
public:
    char** data = nullptr;  // the pointer array only; the texts are not owned

    explicit NewPString(int n);
    NewPString(NewPString& other) : data(other.data) { other.data = nullptr; }
    NewPString(NewPString&& other) : data(other.data) { other.data = nullptr; }
    NewPString& operator=(NewPString& other);
    NewPString& operator=(NewPString&& other);
    ~NewPString() { delete[] data; }
};

// Opens a regular file with an fopen mode; null for anything else.  A FIFO
// would block the open until a partner arrives and a device such as
// /dev/zero never ends, so both are refused without waiting, and so are
// folders.  The kind is checked on the opened descriptor itself, so a name
// swapped between a look and the open cannot slip through.
FILE* OpenRegularFile(const char* name, const char* mode);

// A regular file opened to read its kind and sizes from its head, with the
// refusals of OpenRegularFile.  Its stream reads the file's first page
// once, at its first read there, and anything beyond it where it stands
// (pread); it seeks without a system call.  A probe that reads a head,
// goes back to the start and reads it again costs an open, a look at the
// status, one read and a close, and no block from the heap of the size of
// a page: the probe lives where its caller puts it.
class FileProbe {
public:
    explicit FileProbe(const char* name);
    ~FileProbe();
    FileProbe(const FileProbe&) = delete;
    FileProbe& operator=(const FileProbe&) = delete;

    // Null for a name that is no regular file.
    FILE* File() const { return file; }

private:
    static ssize_t Read(void* probe, char* buffer, size_t size);
    static int Seek(void* probe, off64_t* offset, int whence);

    int fd = -1;
    off64_t length = 0;     // at the open
    off64_t at = 0;         // the stream's position
    ssize_t headRead = -1;  // bytes of the head read; -1 before the read
    FILE* file = nullptr;
    char head[4096];
    // The stream's own: it forgets what its buffer holds at every seek, and
    // what it reads again from the head is copied from there.
    char buffer[4096];
};

class FilePtr {
public:
    // OpenRegularFile: null for a name that is no regular file.
    FilePtr(const char* name, const char* mode);
    explicit FilePtr(FILE* f = nullptr) : file(f) {}
    FilePtr(FilePtr& other) : file(other.file) { other.file = nullptr; }
    FilePtr(FilePtr&& other) : file(other.file) { other.file = nullptr; }
    ~FilePtr() { Close(); }

    FilePtr& operator=(FILE* f);
    FilePtr& operator=(FilePtr& other);
    FilePtr& operator=(FilePtr&& other);

    FILE* File() const { return file; }

private:
    void Close();
    FILE* file = nullptr;
};

// New array-new texts owned by the caller; a null argument counts as "".
// Null when memory runs out.
char* StrDupReserve(const char* s, int extra);
char* StrCat2(const char* a, const char* b);
char* StrCat3(const char* a, const char* b, const char* c);
char* StrCat4(const char* a, const char* b, const char* c, const char* d);
char* StrCat5(const char* a, const char* b, const char* c, const char* d, const char* e);

// True when the text holds a line feed or a carriage return: a name or
// title that a line-based file format stores on one line would not read
// back as written.  False for null.
bool HoldsLineBreak(const char* text);
