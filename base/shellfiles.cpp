/*
 * Reads the shell's three kinds of file from streams that the caller opens and turns their
 * contents into plain values. Preference lines are reported label by label through a callback, the
 * recent-file list comes back as a vector of paths, and a protocol file comes back as one string.
 * Each reader stops quietly on a null stream, and the two that allocate catch bad_alloc and return
 * an empty result.
 */
#include "base/shellfiles.h"

#include "base/strings.h"

#include <cstring>
#include <new>

// ---- Preferences file ------------------------------------------------------------

bool ReadPreferenceLines(FILE* file, const std::vector<std::string>& labels,
                         const std::function<void(size_t label, PreferenceMark mark)>& found)
{
    if (!file)
        return false;
    // One byte more than the limit leaves room for fgets' terminator, so a 2500-character line
    // arrives as 1999 characters and then as the remaining 501.
    char line[kPreferenceLineLength + 1];
    while (fgets(line, sizeof line, file)) {
        for (size_t i = 0; i < labels.size(); ++i) {
            if (labels[i].empty() || !strstr(line, labels[i].c_str()))
                continue;
            // "Not Checked" is tested first because it contains "Checked"; in the other order
            // every unchecked item would read as checked.
            if (strstr(line, "Not Checked"))
                found(i, PREFERENCE_NOT_CHECKED);
            else if (strstr(line, "Checked"))
                found(i, PREFERENCE_CHECKED);
            else
                found(i, PREFERENCE_INVALID);
            // Only the first matching label counts for a line.
            break;
        }
    }
    // fgets returns null both at the end of the file and on a read error; ferror tells the two
    // apart.
    return !ferror(file);
}

// ---- Recent-file list -----------------------------------------------------------

std::vector<std::string> ReadRecentFileList(FILE* file)
{
    std::vector<std::string> paths;
    if (!file)
        return paths;
    try {
        for (int n = 0; n < kRecentFileCount; ++n) {
            std::string line;
            int c = getc(file);
            while (c != EOF && c != '\n' && c != '\r' && line.size() < kRecentFileLineLength) {
                line += char(c == '\\' ? '/' : c);
                c = getc(file);
            }
            // A line is taken only when a line feed ends it. The end of the file, a carriage
            // return or a 2041st character leaves c elsewhere and ends the list, while exactly
            // 2040 characters followed by a line feed still count.
            if (c != '\n')
                break;
            paths.push_back(line);
        }
    } catch (const std::bad_alloc&) {
        paths.clear();
    }
    return paths;
}

// ---- Protocol files --------------------------------------------------------------

bool ReadProtocolText(FILE* file, std::string& text)
{
    text.clear();
    if (!file)
        return false;
    try {
        char buffer[65536];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, file)) > 0) {
            // The window shows text, which ends at a NUL.
            if (const void* nul = memchr(buffer, '\0', n)) {
                text.append(buffer, size_t(static_cast<const char*>(nul) - buffer));
                // A NUL ends the text with success, whatever follows it in the file.
                return true;
            }
            text.append(buffer, n);
        }
    } catch (const std::bad_alloc&) {
        text.clear();
        return false;
    }
    return !ferror(file);
}

bool ReadProtocolFile(const char* name, std::string& text)
{
    text.clear();
    // FilePtr opens only regular files and closes the stream on return.
    FilePtr file(name, "rb");
    if (!file.File())
        return false;
    return ReadProtocolText(file.File(), text);
}
