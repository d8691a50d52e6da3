#include "processing/fields/munkres.h"

#include "data/bytefield.h"
#include "data/intfield.h"
#include "data/base/progress.h"
#include "data/base/shell.h"

#include <climits>
#include <cstdint>
#include <memory>
#include <new>

namespace {

// One run of the method.  The reduced cost of entry (i, j) is
// cost[i][j] + rowOffset[i] + columnOffset[j]; a zero of it is a zero of
// the textbook matrix.  Within a search (from one cover step to the next
// augmentation) rows are only ever covered and columns only ever
// uncovered, and an adjustment lowers every uncovered entry of a row by
// the same amount: so the smallest uncovered value of each uncovered row
// (its slack) stays valid and only grows by the columns uncovered since.
// Each search therefore reads every entry at most once, and each step
// costs O(n) beyond that.
class Solver {
public:
    Solver(const int* const* cost, int n) : cost_(cost), n_(n) {}

    bool Allocate()
    {
        const size_t n = size_t(n_);
        offsets_.reset(new (std::nothrow) int64_t[3 * n]);
        marks_.reset(new (std::nothrow) int[7 * n]);
        covers_.reset(new (std::nothrow) unsigned char[2 * n]);
        if (!offsets_ || !marks_ || !covers_)
            return false;
        rowOffset_ = offsets_.get();
        columnOffset_ = rowOffset_ + n;
        slack_ = columnOffset_ + n;
        starInRow_ = marks_.get();
        starInColumn_ = starInRow_ + n;
        primeInRow_ = starInColumn_ + n;
        uncoveredColumns_ = primeInRow_ + n;
        seen_ = uncoveredColumns_ + n;
        freeColumns_ = seen_ + n;
        freeSmallest_ = freeColumns_ + n;
        rowCovered_ = covers_.get();
        columnCovered_ = rowCovered_ + n;
        return true;
    }

    int Run(int* columnOfRow, ProgressFrame** handle, bool* aborted)
    {
        ReduceRows();
        StarFirstZeros();
        FindFreeSmallest();
        int firstCount = -1;
        for (;;) {
            int covered = CoverStarredColumns();
            if (firstCount < 0)
                firstCount = covered;
            int percent = n_ == firstCount ? 100
                                           : 100 - (n_ - covered) * 100 / (n_ - firstCount);
            if (handle && Progress(handle, "", PROGRESS_CHECK, percent, 0)) {
                *aborted = true;
                return 1;
            }
            if (covered == n_)
                break;
            Search();
        }
        if (handle)
            Progress(handle, "", PROGRESS_FINISH, 100, 0);
        for (int i = 0; i < n_; ++i)
            columnOfRow[i] = starInRow_[i];
        return 0;
    }

private:
    int64_t Reduced(int i, int j) const
    {
        return int64_t(cost_[i][j]) + rowOffset_[i] + columnOffset_[j];
    }

    void ReduceRows()
    {
        for (int i = 0; i < n_; ++i) {
            int smallest = cost_[i][0];
            for (int j = 1; j < n_; ++j)
                if (cost_[i][j] < smallest)
                    smallest = cost_[i][j];
            rowOffset_[i] = -int64_t(smallest);
            columnOffset_[i] = 0;
        }
    }

    void StarFirstZeros()
    {
        for (int i = 0; i < n_; ++i)
            starInRow_[i] = starInColumn_[i] = -1;
        for (int i = 0; i < n_; ++i)
            for (int j = 0; j < n_; ++j)
                if (starInColumn_[j] < 0 && Reduced(i, j) == 0) {
                    starInRow_[i] = j;
                    starInColumn_[j] = i;
                    break;
                }
    }

    // Clears the row covers, covers the starred columns and counts them.
    int CoverStarredColumns()
    {
        int count = 0;
        for (int k = 0; k < n_; ++k) {
            rowCovered_[k] = 0;
            columnCovered_[k] = starInColumn_[k] >= 0;
            count += columnCovered_[k];
        }
        return count;
    }

    // The columns without a star never lose their cover-free state, so
    // every adjustment has lowered all of them alike: a row's smallest
    // uncovered value at the start of a search is its smallest cost among
    // them plus its row offset and their common column offset.  That
    // smallest cost is kept from search to search and looked for again
    // only in the rows whose smallest cost sat in the column just starred.
    void FindFreeSmallest()
    {
        free_ = 0;
        for (int j = 0; j < n_; ++j)
            if (starInColumn_[j] < 0)
                freeColumns_[free_++] = j;
        for (int i = 0; i < n_; ++i)
            freeSmallest_[i] = SmallestFreeCost(i);
    }

    int SmallestFreeCost(int i) const
    {
        const int* row = cost_[i];
        int smallest = INT_MAX;
        for (int f = 0; f < free_; ++f)
            if (row[freeColumns_[f]] < smallest)
                smallest = row[freeColumns_[f]];
        return smallest;
    }

    void ColumnStarred(int column)
    {
        for (int f = 0; f < free_; ++f)
            if (freeColumns_[f] == column) {
                freeColumns_[f] = freeColumns_[--free_];
                break;
            }
        for (int i = 0; i < n_; ++i)
            if (cost_[i][column] == freeSmallest_[i])
                freeSmallest_[i] = SmallestFreeCost(i);
    }

    // Prime, adjust and prime again until a primed zero has no star in its
    // row; then augment.  Primes live only for one search: a row's prime is
    // read only after the row was covered for it.
    void Search()
    {
        // At the start only the columns without a star are uncovered.
        uncovered_ = free_;
        for (int f = 0; f < free_; ++f)
            uncoveredColumns_[f] = freeColumns_[f];
        const int64_t freeOffset = columnOffset_[freeColumns_[0]];
        for (int i = 0; i < n_; ++i) {
            slack_[i] = freeSmallest_[i] + rowOffset_[i] + freeOffset;
            seen_[i] = uncovered_;
        }
        for (;;) {
            int row = FirstRowWithUncoveredZero();
            if (row < 0) {
                Adjust();
                continue;
            }
            int column = HighestUncoveredZero(row);
            primeInRow_[row] = column;
            int star = starInRow_[row];
            if (star < 0) {
                ColumnStarred(Augment(row, column));
                return;
            }
            rowCovered_[row] = 1;
            columnCovered_[star] = 0;
            uncoveredColumns_[uncovered_++] = star;
        }
    }

    // Brings the slack of an uncovered row up to the columns uncovered so
    // far.  Rows are brought up to date only when looked at, and then along
    // the row, so that a newly uncovered column is never walked down the
    // whole matrix.
    void Refresh(int i)
    {
        if (seen_[i] == uncovered_)
            return;
        const int* row = cost_[i];
        const int64_t offset = rowOffset_[i];
        int64_t smallest = slack_[i];
        for (int f = seen_[i]; f < uncovered_; ++f) {
            int j = uncoveredColumns_[f];
            int64_t v = row[j] + offset + columnOffset_[j];
            if (v < smallest)
                smallest = v;
        }
        slack_[i] = smallest;
        seen_[i] = uncovered_;
    }

    int FirstRowWithUncoveredZero()
    {
        for (int i = 0; i < n_; ++i)
            if (!rowCovered_[i]) {
                Refresh(i);
                if (slack_[i] == 0)
                    return i;
            }
        return -1;
    }

    int HighestUncoveredZero(int row) const
    {
        for (int j = n_ - 1; j > 0; --j)
            if (!columnCovered_[j] && Reduced(row, j) == 0)
                return j;
        return 0;
    }

    // The smallest uncovered value m is added to every covered row and
    // subtracted from every uncovered column: uncovered rows in uncovered
    // columns lose m, which keeps every row's slack current.
    void Adjust()
    {
        int64_t m = INT64_MAX;
        for (int i = 0; i < n_; ++i)
            if (!rowCovered_[i]) {
                Refresh(i);
                if (slack_[i] < m)
                    m = slack_[i];
            }
        for (int i = 0; i < n_; ++i) {
            if (rowCovered_[i])
                rowOffset_[i] += m;
            else
                slack_[i] -= m;
        }
        for (int j = 0; j < n_; ++j)
            if (!columnCovered_[j])
                columnOffset_[j] -= m;
    }

    // Walks the alternating path from the primed zero: the star in its
    // column, the prime in that star's row, and so on, starring each prime
    // as it is passed (which unstars the star of the same column).  Returns
    // the column at the path's end, the one that gains a star.
    int Augment(int row, int column)
    {
        for (;;) {
            int next = starInColumn_[column];
            starInRow_[row] = column;
            starInColumn_[column] = row;
            if (next < 0)
                return column;
            row = next;
            column = primeInRow_[row];
        }
    }

    const int* const* cost_;
    int n_;
    std::unique_ptr<int64_t[]> offsets_;
    std::unique_ptr<int[]> marks_;
    std::unique_ptr<unsigned char[]> covers_;
    int64_t* rowOffset_ = nullptr;
    int64_t* columnOffset_ = nullptr;
    int64_t* slack_ = nullptr;
    int* starInRow_ = nullptr;
    int* starInColumn_ = nullptr;
    int* primeInRow_ = nullptr;
    int* uncoveredColumns_ = nullptr;  // in the order uncovered
    int uncovered_ = 0;
    int* seen_ = nullptr;  // per row: how many of them its slack includes
    int* freeColumns_ = nullptr;  // the columns without a star
    int free_ = 0;
    int* freeSmallest_ = nullptr;  // per row: its smallest cost in them
    unsigned char* rowCovered_ = nullptr;
    unsigned char* columnCovered_ = nullptr;
};

} // namespace

int MunkresSolve(const int* const* cost, int n, int* columnOfRow, ProgressFrame** handle,
                 bool* aborted)
{
    if (aborted)
        *aborted = false;
    if (!cost || !columnOfRow || n < 1)
        return -1;
    Solver solver(cost, n);
    if (!solver.Allocate())
        return -1;
    bool stopped = false;
    int result = solver.Run(columnOfRow, handle, &stopped);
    if (aborted)
        *aborted = stopped;
    return result;
}

ByteField& MunkresAssign(const IntField& cost, ProgressFrame** handle, bool& aborted)
{
    aborted = false;
    ByteField& result = ByteField::Result();
    if (cost.IsEmpty())
        return result.Clear();
    if (cost.width != cost.height) {
        ProtocolPrintf("\n Cost-Matrix must be square!");
        return result.Clear();
    }
    const int n = cost.width;
    ByteField marks(n, n, true);
    std::unique_ptr<int[]> columns(new (std::nothrow) int[size_t(n)]);
    int code = -1;
    if (!marks.IsEmpty() && columns)
        code = MunkresSolve(cost.rows, n, columns.get(), handle, &aborted);
    if (code < 0)
        ProtocolPrintf("\n Error allocating help files!");
    if (code != 0)
        return result.Clear();
    for (int i = 0; i < n; ++i)
        marks.rows[i][columns[i]] = 1;
    result = marks;
    return result;
}
