// The unwrap driver of the image window (DataBitmapFrame::Unwrap) and the
// texts of its branch-cut errors.
#pragma once

#include "imaging/command.h"

#include <string>

// The text of a branch-cut error id (fieldkernels/residuepairing.h).
std::string BranchcutErrorText(int id);
