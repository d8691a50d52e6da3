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
#include <utility>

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
    std::vector<bool> writing(size_t(n), false);
    for (size_t j = 0; j < size_t(n); ++j)
        writing[j] = (plan.items[j].inputType & kRewritten) && !unwritten[j];
    change.shared = SharedOutputs(plan, writing);
    change.replaces = ReplacedItems(plan);
    for (int j = 0; j < n; ++j)
        if (!writing[size_t(j)] || change.shared[size_t(j)])
            change.replaces[size_t(j)].clear();  // writes nothing, replaces nothing
    plan.work = CounterWork(std::move(unwritten));

    // An output can only coincide with the input of an entry whose counter
    // is the output's number, which is step further: that entry comes
    // first.
    std::vector<size_t> byCounter;
    for (int j = 0; j < n; ++j)
        byCounter.push_back(size_t(j));
    if (step > 0)
        std::stable_sort(byCounter.begin(), byCounter.end(),
                         [&](size_t a, size_t b) { return counters[a] > counters[b]; });
    else if (step < 0)
        std::stable_sort(byCounter.begin(), byCounter.end(),
                         [&](size_t a, size_t b) { return counters[a] < counters[b]; });
    // Names without a number, new extensions and counters beyond the int
    // range escape that rule: every item is placed after the items whose
    // files it replaces, depth first without recursion (a pool renumbered
    // against the counters' order is one chain through every entry).  An
    // item met again on its own chain (two files that would replace each
    // other) stays where it is and is kept by the run.
    enum { WAITING, VISITING, PLACED };
    std::vector<char> state(size_t(n), WAITING);
    std::vector<std::pair<size_t, size_t>> path;  // item, next of its replaced items
    for (size_t first : byCounter) {
        if (state[first] != WAITING)
            continue;
        state[first] = VISITING;
        path.emplace_back(first, 0);
        while (!path.empty()) {
            size_t i = path.back().first;
            size_t next = path.back().second++;
            if (next < change.replaces[i].size()) {
                size_t j = change.replaces[i][next];
                if (state[j] == WAITING) {
                    state[j] = VISITING;
                    path.emplace_back(j, 0);
                }
            } else {
                state[i] = PLACED;
                change.order.push_back(i);
                path.pop_back();
            }
        }
    }
    return true;
}

std::vector<BatchOutcome> RunCounterChange(const BatchPlan& plan, const CounterChange& change,
                                           const std::function<void(const BatchOutcome&)>& ran)
{
    std::vector<BatchOutcome> outcomes(plan.items.size());
    std::vector<bool> finished(plan.items.size(), false);
    for (size_t i : change.order) {
        // Another item's new file would take the same name, or the file
        // there has not been moved to its new name: writing would lose a
        // file.
        bool keep = i < change.shared.size() && change.shared[i];
        if (i < change.replaces.size())
            for (size_t j : change.replaces[i])
                keep = keep || !finished[j];
        if (keep) {
            outcomes[i].status = BatchOutcome::SKIPPED;
            AppendFormatted(outcomes[i].protocol, "\n  Kept Existing File \"%s\"",
                            KeptFile(plan, change, i).c_str());
            continue;
        }
        outcomes[i] = RunBatchItem(plan, i);
        finished[i] = outcomes[i].status == BatchOutcome::DONE;
        if (ran)
            ran(outcomes[i]);
    }
    return outcomes;
}

const std::string& KeptFile(const BatchPlan& plan, const CounterChange& change, size_t i)
{
    const BatchItem& item = plan.items[i];
    if (i < change.shared.size() && change.shared[i] && !item.inputs.empty())
        return item.inputs[0];
    return item.outputs[0].path;
}
