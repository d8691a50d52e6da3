// The per-file work of the batch commands that apply alike to 8-bit images
// and to 2D data: each entry is worked on by the operation of its kind (an
// image by the image operation, 2D data by the 2D operation; any other
// entry is passed over), so that one pool of both kinds turns, clips and
// filters in one run.  Display-free: no box, dialog or progress.
#pragma once

#include "filepool/batch.h"

#include <functional>
#include <memory>
#include <vector>

class ByteArray;
class FilterKernel;

// The work of an item by its output's kind: an image read, changed by
// image and written as an image; 2D data likewise by field; an entry of
// neither kind writes nothing and says nothing.  An operation that fails
// leaves its object empty (the invalid-data line follows).
BatchWork ImageOr2DWork(std::function<void(ByteField&)> image,
                        std::function<void(DoubleField&)> field);

// The quarter turns, the half turn and the mirrors, the same way for
// images and 2D data: Left moves (x, y) to (y, W-1-x), counter-clockwise on
// the screen; Right to (H-1-y, x); TopBottom flips the rows, LeftRight the
// columns.
enum Turn { TURN_LEFT, TURN_RIGHT, TURN_180, MIRROR_TOP_BOTTOM, MIRROR_LEFT_RIGHT };
BatchWork TurnWork(Turn turn);

// The rectangle of corners (x1, y1) and (x2, y2), in either order, cut
// out; a file that does not hold it is invalid data.
BatchWork ClipWork(int x1, int y1, int x2, int y2);

// How a filter of 2D data treats invalid values in its window: rigorously
// (results only where the whole window is valid) or flexibly (from at
// least minValid valid values; keepInvalid leaves invalid values invalid).
struct InvalidHandling {
    bool flexible = false;
    bool keepInvalid = true;
    int minValid = 1;
};

struct ConvolutionParameters {
    std::shared_ptr<const FilterKernel> kernel;
    int offset = 0;
    bool absolute = true;
    int repeat = 1;
    // The signed sum for 2D data whatever absolute says (the high-pass:
    // the sign of an edge is the measurement, where an image can only show
    // its size).
    bool signedFor2D = false;
    InvalidHandling invalid;
};
BatchWork ConvolutionWork(const ConvolutionParameters& parameters);

// The size x size median, repeat times.
BatchWork MedianWork(int size, int repeat, const InvalidHandling& invalid);

// Every pixel whose mask bit is set takes value (+DBL_MAX and -DBL_MAX:
// the file's own maximum and minimum).  The mask is for files of the
// plan's fixed size; a file of another size is invalid data.
BatchWork SubstituteMaskedWork(std::shared_ptr<const ByteArray> mask, double value);

// Each image replaced by its absolute difference with operand, each 2D
// field by its difference with operand; a file with which the difference
// cannot be made is invalid data, never written unchanged.
BatchWork SubtractImageWork(std::shared_ptr<const ByteField> operand);
BatchWork SubtractFieldWork(std::shared_ptr<const DoubleField> operand);

// The subtraction within a group: input 0 is the file worked on, input 1
// the group's reference.  A reference that does not read, or a difference
// that cannot be made, makes the item invalid data.
BatchWork GroupSubtractWork(bool images);

// One file worked on and the reference subtracted from it.
struct GroupPair {
    int entry;
    int reference;
};
// The pairs of a pool of count entries in groups of groupSize, in list
// order; only whole groups count.  The argument (the file worked on) is
// leading: the last of each group is the reference; the argument is last:
// the first of each group is the reference.
std::vector<GroupPair> GroupSubtractionPairs(int count, int groupSize, bool argumentLast);

