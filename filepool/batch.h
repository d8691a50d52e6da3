// The display-free half of a batch run over a file pool: the naming and
// typing of output files, the plan that a run fixes before its first file,
// and the per-file work as functions of (plan, item).  Nothing here shows a
// box, a dialog or a progress window: the per-file work returns its status,
// the files it wrote and its protocol text, so that a plan can run in the
// pool window as well as without a display (one chunk of items per task).
#pragma once

#include "filepool/filepool.h"

#include <functional>
#include <string>
#include <vector>

class ByteField;
class DoubleField;
class DoubleArray;
class TomoData;

// The number appended to the title of each result pool; stepped after each
// use, by every batch command, for the whole run of the program.
extern int theFilePoolCounter;

// The four saving options of a batch command, as the saving options dialog
// returns them (dialogs/pooldialogs.h: SavingMode, SavingFormat).
struct SavingChoice {
    int mode = 0;       // 0 overwrite the input, 1 save as a new file
    int format = 0;     // 0 same, 1 binary, 2 ASCII, 3 raw binary, 4 raw ASCII
    int namePos = 0;    // 0 the tag after the base name, 1 before it
    int imageType = 1;  // binary images: 0 ITEX (.pic), 1 image (.img), 2 BMP
};

// What the naming of an output can run into; the pool window shows the
// internal-error box for each failure.
enum BatchNameStatus {
    BATCH_NAME_OK = 0,
    BATCH_NAME_POSITION,  // an unknown name position: no name
    BATCH_TYPE_FORMAT,    // "same format" for an input that is neither binary nor ASCII
    BATCH_NAME_MEMORY,    // memory ran out: no name
};

// The kind code of the output of an input of kind t.  newKind 0 keeps the
// input's kind in the chosen format; another newKind (a kind without
// format bits) is the output's kind.  *status (when given) receives
// BATCH_TYPE_FORMAT for the one case in which no format can be chosen.
int NewFileType(int t, bool saveAsNew, int format, int imageType, int newKind,
                int* status = nullptr);

// The full path of the output of the input at the absolute path in (new
// buffer, owned by the caller), or null with *status set.  Save as new:
// in placed into outputFolder (when not empty), the extension of type, and
// the tag with the extra text after the base name (namePos 0) or before it
// (namePos 1).  Overwrite: in itself.
char* NewFileName(const char* in, const char* outputFolder, bool saveAsNew, int type, int namePos,
                  const char* tag, const char* extra, int* status);

// Lines through their centres, each from (x + dx, y + dy) to
// (x - dx, y - dy): the lines along which some commands cut every file.
struct LineSet {
    std::vector<IntPoint> centres;
    int dx = 0, dy = 0;
};

// One output of an item: its full path and its file kind code.
struct BatchTarget {
    std::string path;
    int type = 0;
};

// One unit of work: usually one pool entry read into one output, for some
// commands a group of entries or several outputs.
struct BatchItem {
    int entry = -1;                   // the pool entry the item stands for (its first one)
    int inputType = 0;                // that entry's stored kind code
    std::vector<std::string> inputs;  // absolute paths, in pool order
    std::vector<BatchTarget> outputs;
};

// An entry for the result pool: a file that the work wrote.
struct BatchResult {
    int width = 0, height = 0;  // 1D data: its length and 0
    int type = 0;               // the output's kind code, for data OR its kind
    std::string path;           // full path
};

// What one item did.
struct BatchOutcome {
    enum Status {
        DONE,       // every output written
        INVALID,    // the data did not read or the operation left it empty
        FAILED,     // an output could not be written
        SKIPPED,    // not run: its output would replace a file still needed
    };
    Status status = DONE;
    std::string protocol;              // protocol text, written after the item's "Working on" line
    std::vector<BatchResult> results;  // files written, in order
    // A box that the program shows for this item (an input that could not
    // be opened: the text and, as caption, the file's name); empty: none.
    std::string boxText, boxCaption;
    // The ASCII format text did not suit the values written and the
    // writer's own default was used instead.
    bool formatReplaced = false;
};

struct BatchPlan;
// The per-item work of one operation.  It captures its parameters by value
// (numbers, masks, kernels), so that the plan holds everything it needs.
using BatchWork = std::function<void(const BatchPlan& plan, const BatchItem& item,
                                     BatchOutcome& outcome)>;

// Everything a run needs, fixed before its first file.
struct BatchPlan {
    std::string operationName;  // as in "Convert: Working on File"
    std::string baseFolder;     // the pool's folder: result names are relative to it
    SavingChoice saving;
    // What the writers read, taken from the program's settings when the
    // plan is made.
    std::string valueFormat;        // ASCII format text of the command's family
    char delimiter = ' ';           // theAsciiDelimiter
    std::string invalidSubstitute;  // theInvalidSubstitute
    // Sizes that every loaded object must have (0: not fixed); a loaded
    // object of another size is invalid data for its item.
    int width = 0, height = 0;
    std::vector<BatchItem> items;
    BatchWork work;
};

// The settings of the program that the writers read, copied into plan.
void TakeWriterSettings(BatchPlan& plan, const char* valueFormat);

// One item per entry of pool, in list order, each with one output named
// from the plan's saving choice, tag, newKind and extra text.  On a naming
// failure the plan is left incomplete, *failedEntry names the entry and the
// status is returned.  BATCH_TYPE_FORMAT (inputs of no format for a new
// kind) completes the plan and names the first such entry; else
// BATCH_NAME_OK.
int PlanEachEntry(const FilePool& pool, BatchPlan& plan, const char* tag, int newKind,
                  const char* extra, int* failedEntry);

// The first output of the plan that coincides with another output, or with
// an input of another item (by canonical path), in *clash; false when the
// plan has none.
bool FindPlanClash(const BatchPlan& plan, std::string* clash);

// For each item of the plan, the other items with an input (by canonical
// path) that one of its outputs would replace, in list order.  An item
// whose input is also its own is left out: what replaces that file is the
// same entry's new file.
std::vector<std::vector<size_t>> ReplacedItems(const BatchPlan& plan);

// For each item of the plan that writes (writing[i]), whether another item
// that writes has an output that coincides (by canonical path) with one of
// its own; an item whose output is its own input writes that file too.
// False for the items that write nothing.
std::vector<bool> SharedOutputs(const BatchPlan& plan, const std::vector<bool>& writing);

// Runs the work of item i; a failure of memory makes the item invalid.
BatchOutcome RunBatchItem(const BatchPlan& plan, size_t i);

// ---- Building blocks of the per-item work -------------------------------

// Appends printf-formatted text of any length (protocol lines, box texts).
void AppendFormatted(std::string& text, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

// Reads the named file without any box: the data are empty when it does
// not open or does not read.
void LoadQuietly(const std::string& path, ByteField& data);
void LoadQuietly(const std::string& path, DoubleField& data);
void LoadQuietly(const std::string& path, DoubleArray& data);

// Reads input k of the item into the object (empty when it does not read).
// An input that cannot be opened puts the opening box into the outcome.
// An object of a size other than the plan's fixed one is made empty.
void ReadBatchInput(const BatchPlan& plan, const BatchItem& item, size_t k, ByteField& data,
                    BatchOutcome& outcome);
void ReadBatchInput(const BatchPlan& plan, const BatchItem& item, size_t k, DoubleField& data,
                    BatchOutcome& outcome);
void ReadBatchInput(const BatchPlan& plan, const BatchItem& item, size_t k, DoubleArray& data,
                    BatchOutcome& outcome);
// A tomographic input file; an unreadable one leaves the set empty.
void ReadBatchInput(const BatchPlan& plan, const BatchItem& item, size_t k, TomoData& data,
                    BatchOutcome& outcome);

// Writes the object to output k of the item: an empty object gives the
// invalid-data line with the output's name; else the file is written
// through a temporary file and put in place, with the "Created File" line
// and a result entry, or the "Error Creating File" line.
void WriteBatchOutput(const BatchPlan& plan, const BatchItem& item, size_t k,
                      const ByteField& data, BatchOutcome& outcome);
void WriteBatchOutput(const BatchPlan& plan, const BatchItem& item, size_t k,
                      const DoubleField& data, BatchOutcome& outcome);
void WriteBatchOutput(const BatchPlan& plan, const BatchItem& item, size_t k,
                      const DoubleArray& data, BatchOutcome& outcome);
// A set that is not valid gives "Invalid Tomography File"; a written one
// enters the pool with its points per projection, projections and the
// kind of a tomographic input file.
void WriteBatchOutput(const BatchPlan& plan, const BatchItem& item, size_t k,
                      const TomoData& data, BatchOutcome& outcome);

// The work of the commands that read one file, change it and write it:
// input 0 read, the operation applied, output 0 written.  An operation
// that fails leaves its object empty.
BatchWork ImageWork(std::function<void(ByteField&)> operation);
BatchWork FieldWork(std::function<void(DoubleField&)> operation);
BatchWork ArrayWork(std::function<void(DoubleArray&)> operation);

// The work of Convert: the input read by the reader of its kind (images,
// then 1D data, then 2D data) and written unchanged in the chosen format.
BatchWork ConvertWork();
