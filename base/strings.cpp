#include "base/strings.h"

#include <cstdlib>
#include <cstring>
#include <new>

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

FilePtr::FilePtr(const char* name, const char* mode)
    : file(name && mode ? fopen(name, mode) : nullptr)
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
