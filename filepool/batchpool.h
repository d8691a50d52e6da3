// The display-free work of the pool's own commands that write files:
// Change File Counters renumbers every file of a pool by a constant.
#pragma once

#include "filepool/batch.h"

#include <functional>
#include <string>
#include <vector>

// The path with the number at the end of its base name replaced by number:
// the digits stay in their places, filled with leading zeros; a number that
// needs more digits than the name had widens the number in place
// ("img999.pic" with 1000 gives "img1000.pic").  A copy of the path when its
// base name ends in no digit; null when memory runs out.
char* RenumberedPath(const char* path, unsigned number);

// A counter change planned over a pool: the plan's items in list order,
// the protocol lines that precede each item's own lines, the order in
// which the items run, for each item the items whose input files its
// output replaces, and whether another item writes its output too.
struct CounterChange {
    std::vector<std::string> headings;
    std::vector<size_t> order;
    std::vector<std::vector<size_t>> replaces;
    std::vector<bool> shared;
};

// Plans adding step to the counter of every entry: each output is the
// entry's path renumbered, placed into the pool's output folder when one is
// set, with the default extension of the entry's kind, written in the same
// format.  An entry whose new counter would be below 0 (or beyond the int
// range) keeps its name and is left unwritten with the invalid-data line; a
// tomographic input gives " Type Error" and is not written.
//
// Without an output folder outputs replace other entries' files (run1 + 1
// is run2), so an item runs after every item whose input its output
// replaces: from the highest counter down for a positive step and from the
// lowest up for a negative one, a file is read before the entry whose
// output it becomes is written.  Two items can also write one output
// (run2.bin and run2.BIN both become run3.bin; a.bin is rewritten onto
// itself and a.BIN becomes a.bin): each of them is marked shared and will
// not be written, as the second write would lose the first entry's file.
// An item that writes nothing (a counter below 0, a Type Error) shares
// nothing.  False when memory runs out.
bool PlanCounterChange(const FilePool& pool, int step, BatchPlan& plan, CounterChange& change);

// Runs the items of a planned change in its order; the outcomes in list
// order.  Two rules keep a file, each by not running an item: its outcome
// is SKIPPED with the line "Kept Existing File" naming the file kept.  A
// shared item is not run and keeps its own file.  An item whose output
// would replace the input of an item that did not finish (invalid, failed,
// shared, or not run itself) is not run, and that other entry's file is
// kept.  Every pool file's old contents are afterwards still on the disk:
// in the file itself or in the new file of its item, which no other item
// writes.  ran, when given, is called after each item that ran, in the
// order of the run.
std::vector<BatchOutcome> RunCounterChange(
    const BatchPlan& plan, const CounterChange& change,
    const std::function<void(const BatchOutcome&)>& ran = nullptr);

// The file that the skipped item i of a change keeps: its own input when it
// is shared, else its output, the file of the entry it waited for.
const std::string& KeptFile(const BatchPlan& plan, const CounterChange& change, size_t i);
