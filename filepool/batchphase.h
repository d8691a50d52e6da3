// The display-free work of the phase-shifting batch commands: temporal
// phase shifting over groups of consecutive pool entries, speckle phase
// shifting against reference frames or in groups, and spatial phase
// shifting of single carrier-fringe images.  Each item writes the phase
// modulo 2 pi (output 0) and, where the command keeps one, the bit mask of
// the pixels without valid phase beside it (output 1, ".msk").
#pragma once

#include "filepool/batch.h"
#include "processing/phaseshift.h"

#include <memory>

class ByteArray;
class ByteField;
class FilterKernel;

// The thresholds of an evaluation, fixed before the first file.
struct PhaseShiftThresholds {
    bool applyMask = false;   // read the mask: its set pixels get the fill value
    double fill = 0.0;        // value of masked pixels
    double minVisibility = 0.0;  // percent
    int minRange = 0;         // minimal Imax - Imin
};

// The text of the box that a frame which did not read gives; the run
// ends there as an abort does.
std::string FrameReadError(const std::string& path);
extern const char kPhaseShiftCaption[];  // "Filepool Error: Phase-Shift"

// Writes a mask file beside an output through a temporary file: only a
// mask that holds data is written, so that an existing file of that name
// is never replaced by an empty one.  "Created Mask" or "Error Creating
// Mask File" goes to the outcome's protocol.
void WriteBatchMask(const ByteArray& mask, const std::string& path, BatchOutcome& outcome);

// Temporal phase shifting: each item is a group of the id's frame count
// of entries (inputs in order), output 0 the phase, output 1 its mask
// file.  mask is the mask read from a file when thresholds.applyMask is
// set (shared by every group, each working on a fresh copy), else unused:
// each group then starts from a clear mask of its own frames' size.  A
// frame that does not read puts FrameReadError into the outcome's box and
// writes nothing; frames of different sizes, or (when the plan fixes a
// size, that of the mask) of another size than the plan's, are invalid
// data.
BatchWork PhaseGroupWork(int id, const PhaseShiftThresholds& thresholds,
                         std::shared_ptr<const ByteArray> mask);

// Speckle phase shifting.  The run keeps one mask from step to step (each
// evaluation adds the pixels it rejects), so its items must run once
// each, in list order, on one process: a run cannot be split.
struct SpeckleSettings {
    int id = 0;          // 8800, 8810 or 8820
    int code = 8300;     // 8800: the phase-shift algorithm of the frames
    int frames = 4;      // reference frames n (8800: of the algorithm)
    int poolMode = 0;    // 0 references at top, 1 at bottom, 2 groups
    int maskWidth = 0, maskHeight = 0;  // the first entry's size, that of the mask
    PhaseShiftThresholds thresholds;
    // 8800, 8810: the smoothing of the frames.
    int offset = 0;
    bool absolute = false;
    int repeat = 0;
    int iterations = 1;
    // 8820: the neighbourhood of the fit.
    int width = 3, height = 3, minValid = 1;
};

// The speckle work.  In modes 0 and 1 each item has one input, the object
// of its step, and the n references (their absolute paths) are read here,
// once, without messages: a reference that does not read makes every step
// invalid.  In mode 2 each item is a group of n entries.  mask is the
// starting mask (read from a file, or clear, of the first entry's size);
// it is taken over.  Output 1 of a step receives the mask as it was before
// the step.
BatchWork SpeckleWork(const SpeckleSettings& settings, FilterKernel& kernel, ByteArray& mask,
                      const std::vector<std::string>& references);

// Spatial phase shifting of one carrier-fringe image per item, with
// neighbours 120 degrees (id 8900) or 90 degrees (8910) apart.  With a
// mask (not empty) every image is evaluated under it and output 1 gets the
// mask of the pixels evaluated; without one each image starts from a clear
// mask of its size and no mask file is written.
BatchWork SpatialPhaseWork(int id, const PhaseShiftThresholds& thresholds,
                           std::shared_ptr<const ByteArray> mask);
