// Point lists of the multiple-point dialog: text files of coordinates
// (x y per point), of values (one per point) or of both (x y value).
#pragma once

#include <cstdio>
#include <string>
#include <vector>

// The longest token kept: a longer run of characters reads as several
// tokens of at most this many characters.
const size_t kMaxPointTokenLength = 499;

// The tokens of a point list: runs of characters separated by blanks,
// tabs, CR, LF, FF, VT, ':' and ';'.  At most maxTokens are kept; a file
// holding more returns false with tooMany set, and nothing beyond the
// limit is ever stored.  False also for a null file or a read error.
bool ReadPointListTokens(FILE* file, size_t maxTokens, std::vector<std::string>& tokens,
                         bool& tooMany);
