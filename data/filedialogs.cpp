/*
 * Tells an existing file from an existing folder through stat and its mode bits, for absolute
 * names only.
 */
#include "data/filedialogs.h"

#include "data/paths.h"

#include <cstring>
#include <sys/stat.h>

bool IsExistingFile(const char* name)
{
    struct stat status;
    return IsAbsolutePath(name) && strlen(name) > 2 && stat(name, &status) == 0 &&
           !S_ISDIR(status.st_mode);
}

bool IsDirectoryOrDrive(const char* name)
{
    struct stat status;
    return IsAbsolutePath(name) && stat(name, &status) == 0 && S_ISDIR(status.st_mode);
}
