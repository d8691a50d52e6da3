#include "fieldkernels/munkres.h"

#include "data/bytefield.h"
#include "data/intfield.h"
#include "base/progress.h"
#include "base/shell.h"
#include "processing/vectorclones.h"

#include <climits>
#include <cstdint>
#include <memory>
#include <new>

namespace {

// A covered row's slack: above every slack an uncovered row can have, so
// that the loops over all rows need no test of the cover.
const int64_t kCoveredRow = INT64_MAX;

// A covered column's offset in the search for zeros: far below any that
// could make an entry's reduced cost zero.
const int64_t kCoveredColumn = INT64_MIN / 4;

// The loops below run over whole rows or columns with plain arrays, so
// that the compiler takes many entries per instruction.

// Column s newly uncovered: the slack of every uncovered row is brought
// down by the row's reduced cost in that column (column holds cost[r][s],
// the column read as a row of the transposed matrix).  Returns the first
// row whose slack is zero (n for none): the first uncovered row that holds
// an uncovered zero.
FENK_VECTOR_CLONES
int UncoverColumn(const int* __restrict column, const int64_t* __restrict rowOffset,
                  int64_t columnOffset, int64_t* __restrict slack, int n)
{
    int64_t first = n;
    for (int64_t r = 0; r < n; ++r) {
        const int64_t v = int64_t(column[r]) + rowOffset[r] + columnOffset;
        const int64_t old = slack[r];
        const int64_t lowered = v < old ? v : old;
        const int64_t s = old == kCoveredRow ? old : lowered;
        slack[r] = s;
        const int64_t candidate = s == 0 ? r : n;
        first = candidate < first ? candidate : first;
    }
    return int(first);
}

// The smallest slack of the uncovered rows.
FENK_VECTOR_CLONES
int64_t SmallestSlack(const int64_t* __restrict slack, int n)
{
    int64_t m = kCoveredRow;
    for (int r = 0; r < n; ++r)
        m = slack[r] < m ? slack[r] : m;
    return m;
}

// The rows' side of an adjustment by m: covered rows gain m, uncovered rows
// in uncovered columns lose it.  Returns the first row whose slack becomes
// zero.
FENK_VECTOR_CLONES
int AdjustRows(int64_t* __restrict rowOffset, int64_t* __restrict slack, int64_t m, int n)
{
    int64_t first = n;
    for (int64_t r = 0; r < n; ++r) {
        const bool covered = slack[r] == kCoveredRow;
        rowOffset[r] += covered ? m : 0;
        const int64_t s = covered ? kCoveredRow : slack[r] - m;
        slack[r] = s;
        const int64_t candidate = s == 0 ? r : n;
        first = candidate < first ? candidate : first;
    }
    return int(first);
}

// The columns' side: uncovered columns lose m.  open holds the offsets of
// the uncovered columns and kCoveredColumn for the covered ones.
FENK_VECTOR_CLONES
void AdjustColumns(int64_t* __restrict columnOffset, int64_t* __restrict open, int64_t m, int n)
{
    for (int j = 0; j < n; ++j) {
        const bool covered = open[j] == kCoveredColumn;
        columnOffset[j] -= covered ? 0 : m;
        open[j] = covered ? kCoveredColumn : columnOffset[j];
    }
}

// The highest of the columns from .. to - 1 where the row holds an
// uncovered zero (from - 1 for none): target is minus the row's offset,
// open as for AdjustColumns.
FENK_VECTOR_CLONES
int HighestZeroIn(const int* __restrict row, const int64_t* __restrict open, int64_t target,
                  int from, int to)
{
    int64_t highest = from - 1;
    for (int64_t j = from; j < to; ++j) {
        const int64_t candidate = int64_t(row[j]) + open[j] == target ? j : from - 1;
        highest = candidate > highest ? candidate : highest;
    }
    return int(highest);
}

// One run of the method.  The reduced cost of entry (i, j) is
// cost[i][j] + rowOffset[i] + columnOffset[j]; a zero of it is a zero of
// the textbook matrix.  Within a search (from one cover step to the next
// augmentation) rows are only ever covered and columns only ever
// uncovered, and an adjustment lowers every uncovered entry of a row by
// the same amount: so the smallest uncovered value of each uncovered row
// (its slack) is kept up to date by each column as it is uncovered, and
// a row has an uncovered zero exactly when its slack is zero.  The columns
// are read as rows of a transposed copy of the matrix, so that every step
// reads memory in order; each step costs O(n), which makes the whole
// O(n^3).
class Solver {
public:
    Solver(const int* const* cost, int n) : cost_(cost), n_(n) {}

    bool Allocate()
    {
        const size_t n = size_t(n_);
        if (n > SIZE_MAX / sizeof(int) / n)
            return false;
        transposed_.reset(new (std::nothrow) int[n * n]);
        offsets_.reset(new (std::nothrow) int64_t[4 * n]);
        marks_.reset(new (std::nothrow) int[5 * n]);
        if (!transposed_ || !offsets_ || !marks_)
            return false;
        rowOffset_ = offsets_.get();
        columnOffset_ = rowOffset_ + n;
        slack_ = columnOffset_ + n;
        openColumn_ = slack_ + n;
        starInRow_ = marks_.get();
        starInColumn_ = starInRow_ + n;
        primeInRow_ = starInColumn_ + n;
        freeColumns_ = primeInRow_ + n;
        freeSmallest_ = freeColumns_ + n;
        Transpose();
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
    // In blocks of rows and columns that stay in the cache.
    void Transpose()
    {
        const int block = 64;
        for (int i0 = 0; i0 < n_; i0 += block)
            for (int j0 = 0; j0 < n_; j0 += block)
                for (int i = i0; i < i0 + block && i < n_; ++i) {
                    const int* row = cost_[i];
                    for (int j = j0; j < j0 + block && j < n_; ++j)
                        transposed_[size_t(j) * size_t(n_) + size_t(i)] = row[j];
                }
    }

    const int* Column(int j) const { return transposed_.get() + size_t(j) * size_t(n_); }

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

    // Covers the starred columns and counts them.
    int CoverStarredColumns()
    {
        int count = 0;
        for (int k = 0; k < n_; ++k) {
            const bool covered = starInColumn_[k] >= 0;
            openColumn_[k] = covered ? kCoveredColumn : columnOffset_[k];
            count += covered;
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
        const int* costs = Column(column);
        for (int i = 0; i < n_; ++i)
            if (costs[i] == freeSmallest_[i])
                freeSmallest_[i] = SmallestFreeCost(i);
    }

    // Prime, adjust and prime again until a primed zero has no star in its
    // row; then augment.  The zero is taken from the first uncovered row
    // that holds one, and within it from the highest uncovered column.
    // Primes live only for one search: a row's prime is read only after
    // the row was covered for it.
    void Search()
    {
        // At the start every row is uncovered and only the columns without
        // a star are.
        const int64_t freeOffset = columnOffset_[freeColumns_[0]];
        int row = n_;
        for (int i = 0; i < n_; ++i) {
            slack_[i] = freeSmallest_[i] + rowOffset_[i] + freeOffset;
            if (slack_[i] == 0 && row == n_)
                row = i;
        }
        for (;;) {
            if (row == n_) {
                const int64_t m = SmallestSlack(slack_, n_);
                row = AdjustRows(rowOffset_, slack_, m, n_);
                AdjustColumns(columnOffset_, openColumn_, m, n_);
                continue;
            }
            const int column = HighestUncoveredZero(row);
            primeInRow_[row] = column;
            const int star = starInRow_[row];
            if (star < 0) {
                ColumnStarred(Augment(row, column));
                return;
            }
            slack_[row] = kCoveredRow;
            openColumn_[star] = columnOffset_[star];
            row = UncoverColumn(Column(star), rowOffset_, columnOffset_[star], slack_, n_);
        }
    }

    // From the high end, a block of columns at a time.
    int HighestUncoveredZero(int row) const
    {
        const int block = 256;
        for (int to = n_; to > 0; to -= block) {
            const int from = to > block ? to - block : 0;
            const int j = HighestZeroIn(cost_[row], openColumn_, -rowOffset_[row], from, to);
            if (j >= from)
                return j;
        }
        return 0;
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
    std::unique_ptr<int[]> transposed_;  // transposed_[j n + i] = cost[i][j]
    std::unique_ptr<int64_t[]> offsets_;
    std::unique_ptr<int[]> marks_;
    int64_t* rowOffset_ = nullptr;
    int64_t* columnOffset_ = nullptr;
    int64_t* slack_ = nullptr;  // kCoveredRow for a covered row
    int* starInRow_ = nullptr;
    int* starInColumn_ = nullptr;
    int* primeInRow_ = nullptr;
    int* freeColumns_ = nullptr;  // the columns without a star
    int free_ = 0;
    int* freeSmallest_ = nullptr;  // per row: its smallest cost in them
    int64_t* openColumn_ = nullptr;  // an uncovered column's offset, else kCoveredColumn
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
