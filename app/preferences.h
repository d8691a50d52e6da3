// The preferences are the check marks of the items 1920-1931 of the
// File > Preferences submenu.  Ten of them (1920-1929) are kept in a
// preferences file, one line per item:
//     "%-60s  %s\n" with the item's menu label and "Checked" or "Not Checked".
#pragma once

#include "base/strings.h"

#include <cstdio>

class MainMenuBar;

// Applies a preferences file to the check marks: a line counts for the
// first label of 1920-1929 that occurs in it.  False when either is null.
bool ReadPreferences(MainMenuBar* bar, FILE* file);
// Writes the ten lines from the main frame's menu bar.  False when the file
// is null, there is no menu bar or a write fails.
bool WritePreferences(FILE* file);

// "fenk.cfg" in the program folder, then the last file loaded.
extern NewString thePreferencesPath;
// The name proposed by "&Save Preferences": the last one saved.
extern NewString theSavePreferencesName;

// The preference commands of the main frame: 1920-1929 (the mark has
// changed), 1930, 1931 and 1932-1935.
void PreferenceCommand(int id);
bool IsPreferenceCommand(int id);
