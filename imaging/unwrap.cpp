// Unwrapping from the image window: the driver that collects start points,
// parameters and mask, runs the spiral scan, the branch-cut methods or the
// least-squares unwrapping by the cosine transform, and reports their
// errors and statistics; the residue image window; and the five one-step
// unwrapping commands.
#include "imaging/unwrap.h"

#include "imaging/commandfamilies.h"

#include "base/floatingpoint.h"
#include "base/progress.h"
#include "base/shell.h"
#include "data/doublearray.h"
#include "base/paths.h"
#include "dialogs/branchcutdialogs.h"
#include "fieldkernels/branchcut.h"

#include <wx/utils.h>

#include <cstdio>

std::string BranchcutErrorText(int id)
{
    switch (id) {
    case 1: case 2: case 4: case 5: case 6: case 9: case 13:
        return "Memory Allocation error";
    case 7:
        return "Bordercost overflow - reduce value";
    case 8:
        return "Not Enough Partners Found - Change Parameters.";
    case 10:
        return "Startpoint(s) Error: Invalid or Masked";
    case 11:
        return "Startpoint(s) Error: Located on Branchcut";
    case 14:
        return "Calculation Aborted - Provisional Result Rejected";
    default: {
        char text[80];
        snprintf(text, sizeof text, "Shame on me - Unspecified Error in Unwrap (id = %d)", id);
        return text;
    }
    }
}

namespace {

// A wrapped phase lent to a window that holds no data, for as long as the
// driver runs; the window is emptied again on every road.
class BorrowedPhase {
public:
    BorrowedPhase(DataBitmapWindow& w, DoubleField* phase) : window(w), active(phase != nullptr)
    {
        if (active)
            window.data = *phase;
    }
    ~BorrowedPhase()
    {
        if (active)
            window.data.Clear();
    }
    BorrowedPhase(const BorrowedPhase&) = delete;
    BorrowedPhase& operator=(const BorrowedPhase&) = delete;

private:
    DataBitmapWindow& window;
    bool active;
};

// The progress window of a branch-cut kernel goes when the kernel leaves
// it open (an early return).
struct ProgressCloser {
    ProgressFrame* handle = nullptr;
    ~ProgressCloser()
    {
        if (handle)
            Progress(&handle, "", PROGRESS_FINISH, 100, 0);
    }
};

// The start points without their last row, which became the scan start.
void DropLastPoint(IntField& points, DoubleArray& values)
{
    int n = points.height - 1;
    IntField kept = points.CopyRect(0, 0, 2, n);
    DoubleArray keptValues = values.CopyRange(0, n - 1);
    points = kept;
    values = keptValues;
}

// (dx, dy): where the picture lies in the data, for a scan start typed in
// the picture's pixels.
bool BranchCuts(DataBitmapFrame& frame, DataBitmapWindow& w, int command, IntField& points,
                DoubleArray& values, const ByteArray& mask, int dx, int dy, DoubleField& result,
                ByteField& display, unsigned char* palette)
{
    // The parameters stay with the dialogs; these are only this call's.
    double substitute = 0;
    int partners = 1, costFactor = 1, mode = 0, neighbours = 1;
    int lastPoint = 0, scanX = 0, scanY = 0;
    int setInvalid = 0, createMask = 0, showResidues = 0;
    int accepted = 0;
    switch (command) {
    case 9630:
        accepted = BranchcutLocalDialog(&frame, &substitute, &partners, &costFactor, &setInvalid,
                                        &createMask, &showResidues, 0);
        break;
    case 9620:
        accepted = BranchcutGlobalDialog(&frame, &substitute, &costFactor, &mode, &neighbours,
                                         &setInvalid, &createMask, &showResidues, 0);
        break;
    default:
        accepted = BranchcutNearestDialog(&frame, &substitute, &lastPoint, &scanX, &scanY,
                                          &setInvalid, &createMask, &showResidues, w.width,
                                          w.height, points.height, 0);
    }
    if (!accepted)
        return false;
    if (command == 9610 && lastPoint && points.height > 1) {
        scanX = points.rows[points.height - 1][0];
        scanY = points.rows[points.height - 1][1];
        DropLastPoint(points, values);
    } else {
        scanX += dx;
        scanY += dy;
    }

    wxBusyCursor busy(wxHOURGLASS_CURSOR);
    ProgressCloser progress;
    if (command == 9630)
        Progress(&progress.handle, "Branchcut Local Minimum Cost Matching", PROGRESS_CHECK, 0, 0);
    else if (command == 9620)
        Progress(&progress.handle, "Branchcut Minimum Cost Matching", PROGRESS_CHECK, 0, 0);

    const double tolerance = 1e-12;
    int error = 0, sumSquared = 0;
    double rms = 0, perValidPixel = 0;
    ByteField residues;
    ByteArray cuts;
    bool integrateCuts = !setInvalid;
    switch (command) {
    case 9630:
        result = w.data.UnwrapBranchCutLocalMatching(
            mask, points, values, partners, costFactor, substitute, tolerance, integrateCuts,
            showResidues != 0, createMask != 0, error, sumSquared, rms, perValidPixel, residues,
            cuts, &progress.handle);
        break;
    case 9620:
        result = w.data.UnwrapBranchCutMatching(
            mask, points, values, costFactor, mode, neighbours, substitute, tolerance,
            integrateCuts, showResidues != 0, createMask != 0, error, sumSquared, rms,
            perValidPixel, residues, cuts, &progress.handle);
        break;
    default:
        result = w.data.UnwrapBranchCutNearest(mask, points, scanX, scanY, values, substitute,
                                               tolerance, integrateCuts, showResidues != 0,
                                               createMask != 0, error, sumSquared, rms,
                                               perValidPixel, residues, cuts);
    }
    if (error != 0) {
        result.Clear();
        ThisMessageBox(&frame, BranchcutErrorText(error).c_str(), "Error in Branchcut", MSG_ERROR);
        return false;
    }
    if (result.IsEmpty())
        return false;

    ProtocolPrintf("\n Sum of Squared Branchcut Lengths: %d ", sumSquared);
    ProtocolPrintf("\n Per valid Pixel:                  %g", perValidPixel);
    ProtocolPrintf("\n RMS of Branchcut Length:          %g", rms);
    display = result.ToByteField(theMinusInfinity, thePlusInfinity);
    Palette::Copy(palette, theBuiltinPalettes(PALETTE_FENK));
    if (createMask && cuts.IsOk()) {
        display.SetMasked(cuts, GREY_MARK);
        // The residue window's mask shows the cuts between the residues.
        if (showResidues)
            ClearMaskWhereSet(cuts, residues);
    }
    if (showResidues)
        frame.NewImageWindow(residues, "-Residues", theBuiltinPalettes(PALETTE_DIFF), 1, 251,
                             cuts);
    return true;
}

bool SpiralScan(DataBitmapWindow& w, const IntField& points, const DoubleArray& values,
                ByteArray& mask, DoubleField& result)
{
    ByteArray nonFinite = w.data.MaskNonFinite(true, true, true);
    if (nonFinite.IsOk())
        mask.Or(nonFinite);
    ByteField orders = w.data.StepFunctionFromSeeds(points, mask, thePi, true);
    if (orders.IsEmpty())
        return false;
    if (points.height == 1) {
        result = w.data.UnwrapByImage(orders);
        int x = points.rows[0][0], y = points.rows[0][1];
        if (result.IsOk() && IsValid(result.rows[y][x])) {
            result.AddConstant(-result.rows[y][x]);
            result.AddConstant(values.items[0]);
        }
    } else {
        result = orders.FloodUnwrap(points, w.data, values);
    }
    return result.IsOk();
}

bool CosineTransform(DataBitmapWindow& w, const IntField& points, const DoubleArray& values,
                     bool useMask, const ByteArray& mask, DoubleField& result)
{
    result = w.data.UnwrapDCT();
    if (result.IsEmpty())
        return false;
    int x = points.rows[0][0], y = points.rows[0][1];
    result.AddConstant(-result.rows[y][x]);
    result.AddConstant(values.items[0]);
    if (useMask)
        result.SetMasked(mask, theInvalidValue);
    return true;
}

} // namespace

bool DataBitmapFrame::Unwrap(bool useMask, ByteArray& mask, int command, DoubleField& result,
                             ByteField& display, unsigned char* palette)
{
    DataBitmapWindow& w = *Window();
    bool borrow = result.IsOk();
    if (borrow && (w.data.IsOk() || result.width < w.width || result.height < w.height))
        return false;
    // A phase lent from the spectrum of the picture padded to powers of two
    // (6430) holds the picture centred, as the padding placed it; the start
    // points, picked and typed in the picture's pixels, move with it.
    const int dx = borrow ? (result.width - w.width) / 2 : 0;
    const int dy = borrow ? (result.height - w.height) / 2 : 0;
    BorrowedPhase lent(w, borrow ? &result : nullptr);

    DoubleArray values;
    bool cancelled = false;
    IntField points = w.GetUnwrapStartPoints(values, dx, dy, &cancelled);
    if (points.IsEmpty()) {
        // A cancel is the user's choice, not an error.
        if (!cancelled)
            ProtocolPrintf("\n xy-Creation error");
        return false;
    }

    ByteArray work;
    if (useMask && mask.IsEmpty())
        work = w.displayBytes.MakeMask(GREY_MARK, GREY_MARK, true);
    else if (!mask.IsEmpty())
        work = mask.Copy();
    int bytes = int((size_t(w.data.width) * size_t(w.data.height) + 7) / 8);
    if (work.IsEmpty())
        work.Create(bytes, true);
    if (work.IsEmpty())
        return false;

    bool done = false;
    switch (command) {
    case 9610:
    case 9620:
    case 9630:
        return BranchCuts(*this, w, command, points, values, work, dx, dy, result, display,
                          palette);
    case 9130:
        done = SpiralScan(w, points, values, work, result);
        break;
    case 9700:
        done = CosineTransform(w, points, values, useMask, work, result);
        break;
    default:
        return false;
    }
    if (!done)
        return false;
    display = result.ToByteField(theMinusInfinity, thePlusInfinity);
    Palette::Copy(palette, theBuiltinPalettes(PALETTE_FENK));
    return true;
}

DataBitmapWindow* DataBitmapFrame::NewImageWindow(ByteField& image, const char* text,
                                                  const unsigned char* palette,
                                                  unsigned char low, unsigned char high,
                                                  ByteArray& mask)
{
    DataBitmapWindow& w = *Window();
    ByteField display = image.Stretch(low, high);
    if (display.IsEmpty())
        return nullptr;
    if (mask.IsOk())
        display.SetMasked(mask, GREY_MARK);
    NewString bare, name;
    bare = RemoveExtension(w.fileName.data);
    name = StrCat3(bare.data, text, ".img");
    auto* made = new (std::nothrow) DataBitmapWindow(image, display, name.data, palette);
    if (!made)
        return nullptr;
    if (!made->IsOk()) {
        delete made;
        return nullptr;
    }
    made->displayMin = low;
    made->displayMax = high;
    made->Show(true);
    return made;
}

namespace {

// 9130, 9610, 9620, 9630, 9700: the driver fills the results after its own
// messages; the common end shows a filled result as a new phase window
// named after the source.
void OneStepUnwrap(DataBitmapFrame& frame, CommandState& state, int id)
{
    if (!OpenCommand(state, WK_MOD_2PI, false))
        return;
    ByteArray none;
    frame.Unwrap(true, none, id, state.data, state.display, state.palette);
}

const IdRange kOneStepIds[] = {{9130, 9130}, {9610, 9630}, {9700, 9700}, {0, 0}};

} // namespace

const CommandFamily& OneStepUnwrapFamily()
{
    static const CommandFamily family = {"one-step unwrapping", kOneStepIds, OneStepUnwrap};
    return family;
}
