// The assignment problem on a square matrix of int costs: one entry in
// every row and every column with the smallest sum, by the Munkres
// (Hungarian) method with starred and primed zeros and row and column
// covers.  The residue pairings of the branch-cut unwrapping use it.
#pragma once

class ByteField;
class IntField;
class ProgressFrame;

// The kernel on an n x n row matrix of costs (cost[row][column]).  The
// matrix is read only: the row reduction and the adjustments are kept as
// 64-bit row and column offsets, so large costs cannot overflow.  The
// steps and their order of picks are those of the textbook method:
//   - every row reduced by its smallest entry;
//   - first stars row by row, lower columns first;
//   - an uncovered zero is taken from the first uncovered row that holds
//     one, and within that row from the highest uncovered column;
//   - an adjustment adds the smallest uncovered value to the covered rows
//     and subtracts it from the uncovered columns.
// The steps cost O(n) each (the smallest uncovered value of every
// uncovered row is kept), which makes the whole O(n^3); they read memory
// in order, the columns through a transposed copy of the matrix (n x n
// ints of work memory).
//
// columnOfRow (n ints) receives the chosen column of every row.  Progress
// is reported once per cover step through handle (null: none); a press of
// "Abort Calculation" sets *aborted.  Returns 0 when assigned, 1 when
// aborted, -1 when n < 1 or the work memory cannot be had.
int MunkresSolve(const int* const* cost, int n, int* columnOfRow, ProgressFrame** handle,
                 bool* aborted);

// The assignment of a square IntField of costs as the static result
// ByteField of the same size: 1 at the chosen entry of every row and
// column, 0 elsewhere.  The costs are only read.  Progress as above; after
// an abort aborted is set and the result is empty.  A matrix that is not
// square ("\n Cost-Matrix must be square!") and missing memory ("\n Error
// allocating help files!") are written to the protocol and give an empty
// result, as does an empty matrix.
ByteField& MunkresAssign(const IntField& cost, ProgressFrame** handle, bool& aborted);
