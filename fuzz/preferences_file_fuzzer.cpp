// Preferences files ("fenk.cfg"): lines that name a menu item and its mark.
// What a file sets, written out as the program writes preferences and read
// again, sets the same.
#include "base/shellfiles.h"
#include "base/strings.h"

#include "fuzzstream.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The labels of the items 1920-1929 as the menu shows them.
const std::vector<std::string>& Labels()
{
    static const std::vector<std::string> labels = {
        "&Image:  Create New Window",
        "&2D-Data:  Create New Window",
        "&1D-Data:  Create New Window",
        "File &Pool:  Automatically Update",
        "&Zoom Window:  Automatically Update",
        "&Abel Inversion:  Strict Symmetry Checking",
        "&Mask:  Enable Operations in Selected Area",
        "Image/2&D-Data:  Enable Operations in Selected Area",
        "&Open File Assuming Little Endian Byte Order",
        "Sa&ve File with Little Endian Byte Order",
    };
    return labels;
}

// The mark of each label after reading: -1 unset, else the last mark.
std::vector<int> Read(FILE* file, bool* read)
{
    std::vector<int> marks(Labels().size(), -1);
    *read = ReadPreferenceLines(file, Labels(), [&](size_t label, PreferenceMark mark) {
        if (label >= marks.size())
            abort();
        if (mark != PREFERENCE_INVALID)
            marks[label] = mark;
    });
    return marks;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FilePtr in(FuzzStream(data, size));
    bool read = false;
    std::vector<int> marks = Read(in.File(), &read);
    if (!read)
        return 0;
    MemoryFile out;
    for (size_t i = 0; i < marks.size(); ++i)
        if (marks[i] >= 0)
            fprintf(out.Writer(), "%-60s  %s\n", Labels()[i].c_str(),
                    marks[i] == PREFERENCE_CHECKED ? "Checked" : "Not Checked");
    FILE* again = out.Reader();
    if (!again)
        return 0;  // nothing was set
    bool readAgain = false;
    if (Read(again, &readAgain) != marks || !readAgain)
        abort();
    return 0;
}
