/*
 * Turns pool entries into a plan of named, typed outputs and runs each item's work without any
 * display. PlanEachEntry builds one item per entry through the file-type and file-name functions,
 * and the writer settings are copied into the plan so every item reads the same values. Before a
 * run, FindPlanClash, ReplacedItems and SharedOutputs compare canonical paths of inputs and
 * outputs. RunBatchItem then calls the plan's work, which reads with ReadBatchInput, may change
 * the object and writes with WriteBatchOutput. Each step adds status, protocol lines, box text and
 * result entries to one BatchOutcome per item.
 */
#include "filepool/batch.h"

#include "base/filedialogs.h"
#include "base/paths.h"
#include "base/shell.h"
#include "data/bytefield.h"
#include "data/doublearray.h"
#include "data/doublefield.h"
#include "data/filekinds.h"
#include "data/tomodata.h"
#include "data/valueformat.h"

#include <algorithm>
#include <climits>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <new>
#include <map>
#include <set>

int theFilePoolCounter = 0;

namespace {

// The kind of every tomographic input file a batch writes: binary, the
// only format of its writer.
const int kTomographySet = FILE_TOMOGRAPHY | FILE_PROJECTION_SET | FILE_BINARY;

// The format bits that a new output format replaces.
const int kFormatBits =
    FILE_BINARY | FILE_ASCII | FILE_ITEX | FILE_BMP | FILE_RAW_BINARY | FILE_RAW_ASCII;

// Image-format bits for a binary grey image: type 0 gives FILE_ITEX, 2 gives FILE_BMP, and any
// other type (1 included) adds no bit.
int ImageBits(int imageType)
{
    if (imageType == 0)
        return FILE_ITEX;
    if (imageType == 2)
        return FILE_BMP;
    return 0;
}

// A path with its folder resolved through links and "..", so that two
// names of one file compare equal also when the file does not exist yet.
std::string CanonicalPath(const std::string& path)
{
    // realpath with a null buffer returns a malloc'd string, so it is copied and then released
    // with free.
    if (char* real = realpath(path.c_str(), nullptr)) {
        std::string result = real;
        free(real);
        return result;
    }
    // The file did not resolve, for instance because it does not exist yet, so only its folder is
    // resolved and the last part is appended. Example: "/data/x/../new.dat" becomes
    // "/data/new.dat". A bare name, or one directly under the root, is returned as given.
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos || slash == 0)
        return path;
    std::string folder = path.substr(0, slash);
    if (char* real = realpath(folder.c_str(), nullptr)) {
        std::string result = std::string(real) + path.substr(slash);
        free(real);
        return result;
    }
    return path;
}

// Every input of the plan by canonical path, with the item it belongs to.
std::multimap<std::string, size_t> InputsByPath(const BatchPlan& plan)
{
    // A multimap, because one path can be an input of several items; the value is the item index.
    std::multimap<std::string, size_t> inputs;
    for (size_t i = 0; i < plan.items.size(); ++i)
        for (const std::string& in : plan.items[i].inputs)
            inputs.emplace(CanonicalPath(in), i);
    return inputs;
}

bool IsAsciiOutput(int type)
{
    return (type & (FILE_ASCII | FILE_RAW_ASCII)) != 0;
}

// The first part of every reader: an input that cannot be opened is the
// box that the program shows for it (the reader itself would show it).
bool InputOpens(const BatchItem& item, size_t k, BatchOutcome& outcome)
{
    // An index beyond the item's inputs fails without setting any box text.
    if (k >= item.inputs.size())
        return false;
    const char* in = item.inputs[k].c_str();
    if (const char* problem = FileOpenProblem(in)) {
        outcome.boxText = problem;
        outcome.boxCaption = in;
        return false;
    }
    return true;
}

const char* OutputPath(const BatchItem& item, size_t k)
{
    // An output index that the item lacks gives an empty name, so protocol lines still format.
    return k < item.outputs.size() ? item.outputs[k].path.c_str() : "";
}

// Opens the output, lets write fill it and puts it in place; the protocol
// and the outcome say how it went.
template <class Writer>
bool WriteThrough(const BatchItem& item, size_t k, BatchOutcome& outcome, Writer write)
{
    if (k >= item.outputs.size()) {
        outcome.status = BatchOutcome::FAILED;
        return false;
    }
    const char* out = item.outputs[k].path.c_str();
    FILE* file = OpenForSaving(out, "wb");
    // Three failures fall through to the error line below: the open (which also records the
    // save-problem box), a writer returning false (the file is discarded) and a failed close. Only
    // a successful close returns true.
    if (!file) {
        outcome.boxText = FileSaveProblem(out);
        outcome.boxCaption = out;
    } else if (!write(file)) {
        ThisFileDiscard(file);
    } else if (ThisFileClose(file)) {
        AppendFormatted(outcome.protocol, "\n  Created File: \"%s\"", out);
        return true;
    }
    AppendFormatted(outcome.protocol, "\n  Error Creating File \"%s\"", out);
    outcome.status = BatchOutcome::FAILED;
    return false;
}

void Invalid(const char* what, const BatchItem& item, size_t k, BatchOutcome& outcome)
{
    AppendFormatted(outcome.protocol, "\n  Invalid %s \"%s\"", what, OutputPath(item, k));
    // Only a DONE status is lowered, so a FAILED set by an earlier output of the item is kept.
    if (outcome.status == BatchOutcome::DONE)
        outcome.status = BatchOutcome::INVALID;
}

// Checks the ASCII format text against the values that an ASCII output
// prints; the writer falls back on its own default for a text that does
// not suit them.
const char* FormatFor(const BatchPlan& plan, int type, ValueFormatType values,
                      BatchOutcome& outcome)
{
    const char* format = plan.valueFormat.c_str();
    // Only ASCII kinds are checked. A returned pointer that differs from the plan's text marks the
    // replacement, while the plan's own text is still what goes to the writer.
    if (IsAsciiOutput(type) && CheckedValueFormat(format, values) != format)
        outcome.formatReplaced = true;
    return format;
}

const char* Substitute(const BatchPlan& plan)
{
    return plan.invalidSubstitute.c_str();
}

template <class Data>
void LoadAny(const std::string& path, Data& data)
{
    // Clearing first means a file that fails to open or copy leaves the object empty, never
    // holding a previous load.
    data.Clear();
    if (FileOpenProblem(path.c_str()))
        return;
    // Load receives a writable copy of the path, owned and released by NewString; a failed copy
    // skips loading.
    NewString copy;
    copy = StrDupReserve(path.c_str(), 0);
    char* name = copy.data;
    if (name)
        data.Load(name, nullptr);
}

// Reads input k of the item; a file that cannot be opened gives the box
// of its opening, an object of another size than the plan fixed is
// emptied.
template <class Data>
void ReadInput(const BatchPlan& plan, const BatchItem& item, size_t k, Data& data,
               BatchOutcome& outcome)
{
    data.Clear();
    if (!InputOpens(item, k, outcome))
        return;
    LoadAny(item.inputs[k], data);
    // A plan width of 0 fixes no size. Otherwise both sides must match: with a plan of 512 x 512,
    // a 512 x 480 field is emptied.
    if (plan.width > 0 && (data.width != plan.width || data.height != plan.height))
        data.Clear();
}

}  // namespace

void AppendFormatted(std::string& text, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    // This first call only measures. The copy is needed because a va_list cannot be used again
    // once vsnprintf has consumed it.
    int n = vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (n > 0) {
        size_t at = text.size();
        // One extra byte holds the terminating zero that vsnprintf writes; the string is then cut
        // back to n. An n of 0 or below (empty text or an encoding error) appends nothing.
        text.resize(at + size_t(n) + 1);
        vsnprintf(&text[at], size_t(n) + 1, format, args);
        text.resize(at + size_t(n));
    }
    va_end(args);
}

int NewFileType(int t, bool saveAsNew, int format, int imageType, int newKind, int* status)
{
    if (status)
        *status = BATCH_NAME_OK;
    if (newKind == 0) {
        // Overwriting, or format 0 with newKind 0, keeps t whole. Otherwise the format bits are
        // cleared and the chosen one set, and binary grey images also get their ITEX or BMP bit.
        // Example: t = FILE_2D | FILE_BINARY with format 2 gives FILE_2D | FILE_ASCII.
        if (!saveAsNew || format == 0)
            return t;
        int r = t & ~kFormatBits;
        switch (format) {
        case 1:
            return r | FILE_BINARY | ((r & FILE_GREY_IMAGE) ? ImageBits(imageType) : 0);
        case 2:
            return r | FILE_ASCII;
        case 3:
            return r | FILE_RAW_BINARY;
        case 4:
            return r | FILE_RAW_ASCII;
        default:
            return r;
        }
    }
    int c = 0;
    // For a grey image the ITEX/BMP bits given in newKind are dropped and recomputed from
    // imageType; c is added only for binary outputs.
    if (newKind & FILE_GREY_IMAGE) {
        newKind &= ~(FILE_ITEX | FILE_BMP);
        c = ImageBits(imageType);
    }
    switch (format) {
    case 0:
        // Format 0 keeps the input's binary or ASCII bit. An input with neither, such as a raw
        // one, has its whole code ORed into the new kind, and BATCH_TYPE_FORMAT is reported.
        if (t & FILE_BINARY)
            return newKind | c | FILE_BINARY;
        if (t & FILE_ASCII)
            return newKind | FILE_ASCII;
        if (status)
            *status = BATCH_TYPE_FORMAT;
        return newKind | t | c;
    case 1:
        return newKind | c | FILE_BINARY;
    case 2:
        return newKind | FILE_ASCII;
    case 3:
        return newKind | FILE_RAW_BINARY;
    case 4:
        return newKind | FILE_RAW_ASCII;
    default:
        return newKind;
    }
}

char* NewFileName(const char* in, const char* outputFolder, bool saveAsNew, int type, int namePos,
                  const char* tag, const char* extra, int* status)
{
    *status = BATCH_NAME_OK;
    if (!in) {
        *status = BATCH_NAME_MEMORY;
        return nullptr;
    }
    // Overwriting returns a copy of in without checking namePos; the position matters only for new
    // names.
    if (!saveAsNew) {
        char* copy = StrDupReserve(in, 0);
        if (!copy)
            *status = BATCH_NAME_MEMORY;
        return copy;
    }
    if (namePos != 0 && namePos != 1) {
        *status = BATCH_NAME_POSITION;
        return nullptr;
    }
    std::string path = in;
    // The output folder replaces in's folder, keeping its file name.
    if (outputFolder && *outputFolder) {
        NewString file, placed;
        file = GetFileName(in);
        placed = BuildPath(outputFolder, file.data ? file.data : "");
        if (!placed.data) {
            *status = BATCH_NAME_MEMORY;
            return nullptr;
        }
        path = placed.data;
    }
    const char* ext = ThisFileExtension(type);
    std::string extension = std::string(".") + (ext ? ext : "");
    NewString stem;
    stem = RemoveExtension(path.c_str());
    if (!stem.data) {
        *status = BATCH_NAME_MEMORY;
        return nullptr;
    }
    std::string result;
    std::string added = std::string(tag ? tag : "") + (extra ? extra : "");
    // Example: "/d/img.pic" with tag "_f", extra "2" and extension ".img" gives "/d/img_f2.img"
    // for namePos 0. For namePos 1 the added text goes in front of the base name, after the folder
    // and "/".
    if (namePos == 0) {
        result = std::string(stem.data) + added + extension;
    } else {
        NewString folder, base;
        folder = GetDirectory(stem.data);
        base = GetFileName(stem.data);
        if (!folder.data || !base.data) {
            *status = BATCH_NAME_MEMORY;
            return nullptr;
        }
        result = std::string(folder.data) + "/" + added + base.data + extension;
    }
    char* copy = StrDupReserve(result.c_str(), 0);
    if (!copy)
        *status = BATCH_NAME_MEMORY;
    return copy;
}

char* FilePool::NewFileName(int i, bool saveAsNew, int format, int namePos, int imageType,
                            const char* tag, int newKind, const char* extra, int* status) const
{
    int local = BATCH_NAME_OK;
    // The free function writes *status unconditionally, so a null status is redirected to a local
    // slot.
    int* result = status ? status : &local;
    // The type is computed without a status, so BATCH_TYPE_FORMAT never reaches this caller; only
    // naming statuses do.
    int type = NewFileType(i, saveAsNew, format, imageType, newKind, nullptr);
    NewString in;
    in = AbsolutePath(i);
    return ::NewFileName(in.data, outputFolder.data, saveAsNew, type, namePos, tag, extra, result);
}

int FilePool::NewFileType(int i, bool saveAsNew, int format, int imageType, int newKind,
                          int* status) const
{
    // An index outside the pool is typed from kind 0.
    int t = (i >= 0 && i < Count()) ? entries.items[i].type : 0;
    return ::NewFileType(t, saveAsNew, format, imageType, newKind, status);
}

void TakeWriterSettings(BatchPlan& plan, const char* valueFormat)
{
    // Copied, not referenced, so the plan keeps the values it had when it was made.
    plan.valueFormat = valueFormat ? valueFormat : "";
    plan.delimiter = theAsciiDelimiter;
    plan.invalidSubstitute = theInvalidSubstitute.data ? theInvalidSubstitute.data : "";
}

int PlanEachEntry(const FilePool& pool, BatchPlan& plan, const char* tag, int newKind,
                  const char* extra, int* failedEntry)
{
    const SavingChoice& s = plan.saving;
    int n = pool.Count();
    int result = BATCH_NAME_OK;
    plan.items.reserve(size_t(n));
    for (int j = 0; j < n; ++j) {
        BatchItem item;
        item.entry = j;
        item.inputType = pool.entries.items[j].type;
        NewString in;
        in = pool.AbsolutePath(j);
        if (!in.data) {
            *failedEntry = j;
            return BATCH_NAME_MEMORY;
        }
        item.inputs.push_back(in.data);
        int status = BATCH_NAME_OK;
        BatchTarget target;
        // s.mode is nonzero for save-as-new. The same status variable is later reset by the naming
        // call, which is why the type status is recorded straight away.
        target.type = pool.NewFileType(j, s.mode != 0, s.format, s.imageType, newKind, &status);
        // An input of no format keeps its bits in the output's kind; the
        // plan goes on and the first such entry is reported.
        if (status == BATCH_TYPE_FORMAT && result == BATCH_NAME_OK) {
            result = status;
            *failedEntry = j;
        }
        NewString out;
        out = pool.NewFileName(j, s.mode != 0, s.format, s.namePos, s.imageType, tag, newKind,
                               extra, &status);
        if (!out.data) {
            *failedEntry = j;
            // A naming failure stops the plan at once, keeping the earlier items, and its status
            // replaces any BATCH_TYPE_FORMAT already recorded.
            return status == BATCH_NAME_OK ? int(BATCH_NAME_MEMORY) : status;
        }
        target.path = out.data;
        item.outputs.push_back(target);
        plan.items.push_back(std::move(item));
    }
    return result;
}

bool FindPlanClash(const BatchPlan& plan, std::string* clash)
{
    // Every input with the item it belongs to; an output may replace only
    // an input of its own item (Overwrite Existing File).
    std::multimap<std::string, size_t> inputs = InputsByPath(plan);
    std::set<std::string> outputs;
    for (size_t i = 0; i < plan.items.size(); ++i) {
        for (const BatchTarget& target : plan.items[i].outputs) {
            std::string out = CanonicalPath(target.path);
            bool foreign = false;
            auto range = inputs.equal_range(out);
            // The output is foreign when any other item lists the path as input, even if item i
            // lists it too.
            for (auto it = range.first; it != range.second; ++it)
                foreign = foreign || it->second != i;
            // insert's second is false for a path already output by an earlier target of this or
            // another item. Two items both writing "/d/a.img" clash at the second of them.
            if (foreign || !outputs.insert(out).second) {
                *clash = target.path;
                return true;
            }
        }
    }
    return false;
}

std::vector<std::vector<size_t>> ReplacedItems(const BatchPlan& plan)
{
    std::multimap<std::string, size_t> inputs = InputsByPath(plan);
    std::vector<std::vector<size_t>> replaced(plan.items.size());
    for (size_t i = 0; i < plan.items.size(); ++i) {
        std::set<std::string> own;
        for (const std::string& in : plan.items[i].inputs)
            own.insert(CanonicalPath(in));
        std::set<size_t> others;
        for (const BatchTarget& target : plan.items[i].outputs) {
            std::string out = CanonicalPath(target.path);
            // An output equal to one of the item's own inputs is skipped entirely, even when
            // another item also reads that path.
            if (own.count(out))
                continue;
            auto range = inputs.equal_range(out);
            for (auto it = range.first; it != range.second; ++it)
                others.insert(it->second);
        }
        // The std::set leaves the indices sorted and without duplicates, so they come in list
        // order.
        replaced[i].assign(others.begin(), others.end());
    }
    return replaced;
}

std::vector<bool> SharedOutputs(const BatchPlan& plan, const std::vector<bool>& writing)
{
    // Items beyond writing's length count as not writing.
    size_t n = std::min(plan.items.size(), writing.size());
    std::map<std::string, std::set<size_t>> writers;
    for (size_t i = 0; i < n; ++i)
        if (writing[i])
            for (const BatchTarget& target : plan.items[i].outputs)
                writers[CanonicalPath(target.path)].insert(i);
    std::vector<bool> shared(plan.items.size(), false);
    for (const auto& [path, items] : writers)
        if (items.size() > 1)
            for (size_t i : items)
                shared[i] = true;
    return shared;
}

BatchOutcome RunBatchItem(const BatchPlan& plan, size_t i)
{
    BatchOutcome outcome;
    // An index out of range, or a plan without work, gives INVALID with no protocol line.
    if (i >= plan.items.size() || !plan.work) {
        outcome.status = BatchOutcome::INVALID;
        return outcome;
    }
    try {
        // Only std::bad_alloc is caught; any other exception reaches the caller.
        plan.work(plan, plan.items[i], outcome);
    } catch (const std::bad_alloc&) {
        // Out of memory in the work's own containers: nothing more of this
        // item is written; the run goes on with the next one.
        outcome.status = BatchOutcome::INVALID;
        AppendFormatted(outcome.protocol, "\n  Invalid Data \"%s\"", OutputPath(plan.items[i], 0));
    }
    return outcome;
}

void ReadBatchInput(const BatchPlan& plan, const BatchItem& item, size_t k, ByteField& data,
                    BatchOutcome& outcome)
{
    ReadInput(plan, item, k, data, outcome);
}

void ReadBatchInput(const BatchPlan& plan, const BatchItem& item, size_t k, DoubleField& data,
                    BatchOutcome& outcome)
{
    ReadInput(plan, item, k, data, outcome);
}

void ReadBatchInput(const BatchPlan& plan, const BatchItem& item, size_t k, DoubleArray& data,
                    BatchOutcome& outcome)
{
    data.Clear();
    if (!InputOpens(item, k, outcome))
        return;
    LoadAny(item.inputs[k], data);
    // For 1D data only the length is compared with the plan's width; the height plays no part.
    if (plan.width > 0 && data.length != plan.width)
        data.Clear();
}

void LoadQuietly(const std::string& path, ByteField& data)
{
    LoadAny(path, data);
}

void LoadQuietly(const std::string& path, DoubleField& data)
{
    LoadAny(path, data);
}

void LoadQuietly(const std::string& path, DoubleArray& data)
{
    LoadAny(path, data);
}

void ReadBatchInput(const BatchPlan&, const BatchItem& item, size_t k, TomoData& data,
                    BatchOutcome& outcome)
{
    data.Clear();
    if (!InputOpens(item, k, outcome))
        return;
    NewString copy;
    copy = StrDupReserve(item.inputs[k].c_str(), 0);
    char* name = copy.data;
    if (name)
        data.Read(&name);
    // A file that opened but did not read leaves the set as it was: empty.
    if (!name)
        data.Clear();
}

void WriteBatchOutput(const BatchPlan&, const BatchItem& item, size_t k, const TomoData& data,
                      BatchOutcome& outcome)
{
    // An output index that the item lacks is reported as invalid data, not as a failed write.
    if (!data.IsValid() || k >= item.outputs.size()) {
        Invalid("Tomography File", item, k, outcome);
        return;
    }
    if (WriteThrough(item, k, outcome, [&](FILE* file) { return data.Write(file); }))
        outcome.results.push_back({data.PointsPerProjection(), data.projections.Count(),
                                   kTomographySet, item.outputs[k].path});
}

void WriteBatchOutput(const BatchPlan& plan, const BatchItem& item, size_t k,
                      const ByteField& data, BatchOutcome& outcome)
{
    if (data.IsEmpty() || k >= item.outputs.size()) {
        Invalid("Image", item, k, outcome);
        return;
    }
    int type = item.outputs[k].type;
    const char* format = FormatFor(plan, type, VALUE_INT, outcome);
    if (WriteThrough(item, k, outcome, [&](FILE* file) {
            return data.Write(file, type, format, plan.delimiter);
        }))
        outcome.results.push_back({data.width, data.height, type, item.outputs[k].path});
}

void WriteBatchOutput(const BatchPlan& plan, const BatchItem& item, size_t k,
                      const DoubleField& data, BatchOutcome& outcome)
{
    if (data.IsEmpty() || k >= item.outputs.size()) {
        Invalid("2D-Data", item, k, outcome);
        return;
    }
    int type = item.outputs[k].type;
    const char* format = FormatFor(plan, type, VALUE_DOUBLE, outcome);
    if (WriteThrough(item, k, outcome, [&](FILE* file) {
            // Invalid values are written as the plan's substitute text.
            return data.Write(file, type, format, plan.delimiter, Substitute(plan));
        }))
        outcome.results.push_back(
            {data.width, data.height, type | data.kind, item.outputs[k].path});
}

void WriteBatchOutput(const BatchPlan& plan, const BatchItem& item, size_t k,
                      const DoubleArray& data, BatchOutcome& outcome)
{
    if (data.IsEmpty() || k >= item.outputs.size()) {
        Invalid("1D-Data", item, k, outcome);
        return;
    }
    int type = item.outputs[k].type;
    const char* format = FormatFor(plan, type, VALUE_DOUBLE, outcome);
    if (WriteThrough(item, k, outcome, [&](FILE* file) {
            // Arrays are always written with a newline between values; plan.delimiter is not used.
            return data.Write(file, type, format, '\n', Substitute(plan));
        }))
        outcome.results.push_back({data.length, 0, type | data.kind, item.outputs[k].path});
}

namespace {

template <class Data>
BatchWork TransformWork(std::function<void(Data&)> operation)
{
    // The operation is captured by value, so the work stays valid after the caller's copy is gone.
    return [operation](const BatchPlan& plan, const BatchItem& item, BatchOutcome& outcome) {
        Data data;
        ReadBatchInput(plan, item, 0, data, outcome);
        // A null operation leaves the object unchanged, which is how Convert rewrites files in a
        // new format.
        if (!data.IsEmpty() && operation)
            operation(data);
        // Writing runs even when reading or the operation left the object empty, so such items get
        // the invalid-data line for output 0.
        WriteBatchOutput(plan, item, 0, data, outcome);
    };
}

}  // namespace

BatchWork ImageWork(std::function<void(ByteField&)> operation)
{
    return TransformWork<ByteField>(std::move(operation));
}

BatchWork FieldWork(std::function<void(DoubleField&)> operation)
{
    return TransformWork<DoubleField>(std::move(operation));
}

BatchWork ArrayWork(std::function<void(DoubleArray&)> operation)
{
    return TransformWork<DoubleArray>(std::move(operation));
}

BatchWork ConvertWork()
{
    return [](const BatchPlan& plan, const BatchItem& item, BatchOutcome& outcome) {
        // inputType is the kind stored in the pool. The tests run in order, so a code with the
        // grey-image bit is read as an image whatever other bits it carries.
        if (item.inputType & FILE_GREY_IMAGE)
            TransformWork<ByteField>({})(plan, item, outcome);
        else if (item.inputType & FILE_1D)
            TransformWork<DoubleArray>({})(plan, item, outcome);
        else if (item.inputType & FILE_2D)
            TransformWork<DoubleField>({})(plan, item, outcome);
        else
            Invalid("Data", item, 0, outcome);
    };
}
