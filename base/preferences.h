// The preferences as the data layer reads them: a plain record of the check
// marks of the File > Preferences items 1920-1931, which the menu bar keeps
// in step with its marks.
#pragma once

enum PreferenceId {
    PREF_IMAGE_NEW_WINDOW = 1920,
    PREF_2D_NEW_WINDOW = 1921,
    PREF_1D_NEW_WINDOW = 1922,
    PREF_POOL_UPDATE = 1923,
    PREF_ZOOM_UPDATE = 1924,
    PREF_ABEL_STRICT = 1925,
    PREF_MASK_IN_SELECTION = 1926,
    PREF_DATA_IN_SELECTION = 1927,
    PREF_OPEN_LITTLE_ENDIAN = 1928,
    PREF_SAVE_LITTLE_ENDIAN = 1929,
    PREF_INVALID_SUBSTITUTE = 1930,
    PREF_TAB_DELIMITER = 1931,
};

bool PreferenceChecked(int id);
void SetPreferenceChecked(int id, bool checked);

// Whether binary numbers must be byte-swapped when read from or written to
// a data file: the file's order (little-endian unless the preference is
// unchecked) differs from the host's.
bool NeedsSwapOnOpen();
bool NeedsSwapOnSave();

// The compatibility mode of tomographic input files (a start-up argument
// contains "binary"): their angles are then binary doubles.  The shell
// sets it at start-up; off until then.
bool IsBinaryMode();
void SetBinaryMode(bool on);
