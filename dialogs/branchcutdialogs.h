// The parameters of branch-cut unwrapping, one dialog per way of pairing
// the residues.  Each asks the value that replaces invalid phases (within
// -pi..pi) and three switches of the output: set the branch cuts to
// invalid, create a mask that shows the cuts, show the residues in an
// extra image.  With filePool (the batch of a file pool) the last two are
// shown disabled and their remembered values are returned.  All value
// pointers are outputs: the fields show the values accepted last.  Each
// returns 1 for OK and 0 for Cancel or the close box; on 0 nothing is
// written.  None of them writes to the protocol.
#pragma once

#include <wx/window.h>

// Pairing with the cheapest of the nearest partners: how many partners
// (>= 1) are scanned, and the cost factor (>= 1) of a connection to the
// border.
int BranchcutLocalDialog(wxWindow* parent, double* substitute, int* partners, int* costFactor,
                         int* setInvalid, int* createMask, int* showResidues, char filePool);

// Pairing at minimum total cost: the border cost factor (>= 1), which
// border pixels are kept (mode 0 those within the neighbourhood of any
// residue, 1 the nearest to any residue, 2 all) and, in mode 0, how many
// neighbours (>= 1) are scanned.  The number of neighbours is written in
// every mode: in modes 1 and 2 it is the one accepted last.
int BranchcutGlobalDialog(wxWindow* parent, double* substitute, int* costFactor, int* mode,
                          int* neighbours, int* setInvalid, int* createMask, int* showResidues,
                          char filePool);

// Pairing with the nearest neighbour along a scan from a start point
// within width x height, or (lastPoint 1) from the last point of the
// window's multiple-point selection, which needs more than one selected
// point.  With lastPoint 1 the scan start accepted last is written back.
int BranchcutNearestDialog(wxWindow* parent, double* substitute, int* lastPoint, int* scanX,
                           int* scanY, int* setInvalid, int* createMask, int* showResidues,
                           int width, int height, int points, char filePool);
