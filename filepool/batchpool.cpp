#include "filepool/batchpool.h"

#include "base/paths.h"
#include "data/bytefield.h"
#include "data/doublearray.h"
#include "data/doublefield.h"
#include "data/filekinds.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// The kinds that the counter change reads and writes again.
const int kRewritten = FILE_GREY_IMAGE | FILE_1D | FILE_2D;

// Writes nothing: the invalid-data line of the output's kind.
void LeaveUnwritten(const BatchPlan& plan, const BatchItem& item, BatchOutcome& outcome)
{
    if (item.inputType & FILE_GREY_IMAGE) {
        ByteField none;
        WriteBatchOutput(plan, item, 0, none, outcome);
    } else if (item.inputType & FILE_1D) {
        DoubleArray none;
        WriteBatchOutput(plan, item, 0, none, outcome);
    } else {
        DoubleField none;
        WriteBatchOutput(plan, item, 0, none, outcome);
    }
}

BatchWork CounterWork(std::vector<bool> unwritten)
{
    BatchWork rewrite = ConvertWork();
    return [rewrite, unwritten](const BatchPlan& plan, const BatchItem& item,
                                BatchOutcome& outcome) {
        if (!(item.inputType & kRewritten)) {
            outcome.protocol += "\n Type Error";
            outcome.status = BatchOutcome::INVALID;
        } else if (item.entry >= 0 && size_t(item.entry) < unwritten.size() &&
                   unwritten[size_t(item.entry)]) {
            LeaveUnwritten(plan, item, outcome);
        } else {
            rewrite(plan, item, outcome);
        }
    };
}

}  // namespace

char* RenumberedPath(const char* path, unsigned number)
{
    NewString base;
    base = RemoveExtension(path);
    if (!base.data)
        return nullptr;
    size_t end = strlen(base.data);
    size_t first = end;
    while (first > 0 && isdigit((unsigned char)base.data[first - 1]))
        --first;
    char digits[16];
    int count = snprintf(digits, sizeof digits, "%u", number);
    if (first == end || count <= 0)
        return StrDupReserve(path, 0);
    if (size_t(count) <= end - first)
        return SetFileNumber(path, number, 0, true);
    // Wider than the old number: the digits take the old number's place and
    // the rest of the name (its extension) follows unchanged.
    std::string widened = std::string(path, first) + digits + (path + end);
    return StrDupReserve(widened.c_str(), 0);
}

bool PlanCounterChange(const FilePool& pool, int step, BatchPlan& plan, CounterChange& change)
{
    // Save as new, same format, the number at the end of the name, an
    // empty tag: the output differs from its input only by its number, its
    // folder and its extension.
    plan.saving = SavingChoice();
    plan.saving.mode = 1;
    plan.items.clear();
    change.headings.clear();
    change.order.clear();
    int n = pool.Count();
    std::vector<bool> unwritten(size_t(n), false);
    std::vector<int> counters(size_t(n), -1);
    for (int j = 0; j < n; ++j) {
        NewString in;
        in = pool.AbsolutePath(j);
        if (!in.data)
            return false;
        int c = GetFileNumber(in.data);
        long long renumbered = (long long)c + step;
        NewString numbered;
        if (c >= 0 && renumbered >= 0 && renumbered <= INT_MAX) {
            numbered = RenumberedPath(in.data, unsigned(renumbered));
            counters[size_t(j)] = c;
        } else {
            numbered = StrDupReserve(in.data, 0);
            unwritten[size_t(j)] = c >= 0;
        }
        if (!numbered.data)
            return false;
        BatchItem item;
        item.entry = j;
        item.inputType = pool.entries.items[j].type;
        item.inputs.push_back(in.data);
        BatchTarget target;
        target.type = NewFileType(item.inputType, true, 0, plan.saving.imageType, 0);
        int status = BATCH_NAME_OK;
        NewString out;
        out = NewFileName(numbered.data, pool.outputFolder.data, true, target.type, 0, "", "",
                          &status);
        if (!out.data)
            return false;
        target.path = out.data;
        item.outputs.push_back(target);
        plan.items.push_back(std::move(item));
        change.headings.push_back(std::string("\n tempname1 = ") + in.data +
                                  "\n counter = " + std::to_string(c) +
                                  ", tempname = " + numbered.data + "\n oldname = " +
                                  numbered.data + ", newname = " + out.data);
    }
    plan.work = CounterWork(std::move(unwritten));
    for (int j = 0; j < n; ++j)
        change.order.push_back(size_t(j));
    // An output can only coincide with the input of an entry whose counter
    // is the output's number, which is step further: that entry runs first.
    if (step > 0)
        std::stable_sort(change.order.begin(), change.order.end(),
                         [&](size_t a, size_t b) { return counters[a] > counters[b]; });
    else if (step < 0)
        std::stable_sort(change.order.begin(), change.order.end(),
                         [&](size_t a, size_t b) { return counters[a] < counters[b]; });
    return true;
}
