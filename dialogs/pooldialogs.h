// The dialogs of the file pools and their batch commands: how results are
// saved, the grouping of an in-pool subtraction, and the mask that the
// phase-shift batches apply.
#pragma once

#include "data/arrays.h"

#include <wx/window.h>

// The saving options.  Choices are counted from 0 in the order shown.
enum SavingMode { SAVE_OVERWRITE, SAVE_AS_NEW };
enum SavingFormat { FORMAT_SAME, FORMAT_BINARY, FORMAT_ASCII, FORMAT_RAW_BINARY,
                    FORMAT_RAW_ASCII };
// The bits of an option mask: what a batch command can offer.
enum SavingOption {
    OPTION_OVERWRITE = 1,    // "Overwrite Existing File"
    OPTION_SAME_FORMAT = 2,  // "Same Format" (with OPTION_ASCII)
    OPTION_ASCII = 4,        // the ASCII formats and their format text
    OPTION_IMAGE_TYPE = 8,   // "Binary Image File Type"
    OPTION_RAW_BINARY = 16,  // "Raw Binary"
};
// The size of the caller's tag and ASCII format buffers, NUL included.
enum { SAVING_TEXT_SIZE = 200 };

// "Saving Options For File Pool": the saving mode, format, new-filename
// position and binary image file type, all starting at the choices
// accepted last, and the file tag and ASCII format text, starting at the
// caller's.  With an output folder (not empty) overwriting is not offered.
// On OK the choices and the texts (cut to SAVING_TEXT_SIZE - 1 bytes) go
// to the caller; after Cancel nothing is changed.  A raw format must be
// confirmed.  1 on OK, 0 on Cancel.
int FilePoolSavingOptionsDialog(wxWindow* parent, int* mode, int* format, int* namePos,
                                int* imageType, char* tag, char* asciiFormat, int optionMask,
                                const char* outputFolder);

// "In-FilePool Subtraction": the size of the groups (asked only when
// groupSize is given; at least 2, remembered) and whether the argument of
// each group is its last file (1) or its leading file (0), which is asked
// afresh at every call.  1 on OK, 0 on Cancel.
int FilePoolSubtractDialog(wxWindow* parent, int* groupSize, char* argumentLast);

// The mask of a batch: "Use Mask" or "Don't use Mask" (unless noChoice)
// and the mask file, both remembered.  OK reads the mask file; a file that
// does not read as a mask keeps the dialog open.  On OK the mask read is
// moved into *mask, which is empty for "Don't use Mask".  width and height
// are those of the data the mask is for; they are not checked here.
// 1 on OK, 0 on Cancel.
int OpenMaskDialog(wxWindow* parent, ByteArray* mask, int width, int height, bool noChoice,
                   const char* title);
