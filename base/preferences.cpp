/*
 * Keeps the check marks of the preference items in one process-wide record built on first use,
 * each item at its distance from the first id, together with the tomographic binary-mode flag; the
 * swap queries compare the two endianness marks with the host's byte order.
 */
#include "base/preferences.h"

#include "base/floatingpoint.h"

namespace {

const int kFirst = PREF_IMAGE_NEW_WINDOW;
const int kLast = PREF_TAB_DELIMITER;

struct Record {
    bool checked[kLast - kFirst + 1];
    bool binaryMode = false;
    Record()
    {
        for (bool& c : checked)
            c = false;
        // Files are little-endian unless the user says otherwise.
        checked[PREF_OPEN_LITTLE_ENDIAN - kFirst] = true;
        checked[PREF_SAVE_LITTLE_ENDIAN - kFirst] = true;
    }
};

Record& Prefs()
{
    static Record record;
    return record;
}

} // namespace

bool PreferenceChecked(int id)
{
    // Ids outside the item range read as unchecked, and setting them does nothing.
    if (id < kFirst || id > kLast)
        return false;
    return Prefs().checked[id - kFirst];
}

void SetPreferenceChecked(int id, bool checked)
{
    if (id >= kFirst && id <= kLast)
        Prefs().checked[id - kFirst] = checked;
}

bool NeedsSwapOnOpen()
{
    bool little = PreferenceChecked(PREF_OPEN_LITTLE_ENDIAN);
    return IsBigEndian() ? little : !little;
}

bool NeedsSwapOnSave()
{
    bool little = PreferenceChecked(PREF_SAVE_LITTLE_ENDIAN);
    return IsBigEndian() ? little : !little;
}

bool IsBinaryMode()
{
    return Prefs().binaryMode;
}

void SetBinaryMode(bool on)
{
    Prefs().binaryMode = on;
}
