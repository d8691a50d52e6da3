/*
 * Builds the per-file work of the 2D batch commands: each function captures its parameters and
 * returns a BatchWork closure that runs once per file. InPlace and Replacing adapt the two shapes
 * of DoubleField operation to FieldWork: those that change the field and return a success flag,
 * and those that return a result field which then takes the input's place. DerivativeWork and
 * AccumulateWork read the input themselves through ReadBatchInput. FieldMoments holds running sums
 * across files: call Start first, then Add once per file, then Finish.
 */
#include "filepool/batch2d.h"

#include "data/filekinds.h"

#include <cmath>
#include <limits>
#include <utility>

namespace {

// An operation in place that refuses the data (returns false) leaves the
// field empty: there is nothing to write for that file.
BatchWork InPlace(std::function<bool(DoubleField&)> operation)
{
    // The operation is captured by value, so the closure keeps working after the caller's function
    // object is gone.
    return FieldWork([operation](DoubleField& data) {
        if (!operation(data))
            data.Clear();
    });
}

// An operation whose result is a new field (empty when refused).
BatchWork Replacing(std::function<DoubleField&(const DoubleField&)> operation)
{
    // The field becomes whatever the operation returns, so an operation that refuses the data and
    // returns an empty result leaves nothing to write.
    return FieldWork([operation](DoubleField& data) { data = operation(data); });
}

}  // namespace

BatchWork AddConstantWork(double c)
{
    return InPlace([c](DoubleField& data) { return data.AddConstant(c); });
}

BatchWork MultiplyConstantWork(double c)
{
    return InPlace([c](DoubleField& data) { return data.MultiplyConstant(c); });
}

BatchWork ShiftToZeroWork(FieldShift shift)
{
    return FieldWork([shift](DoubleField& data) {
        // For example, with a finite minimum of 2 and maximum of 10, SHIFT_MIDRANGE gives m = 6,
        // and the values then run from -4 to 4.
        double m = shift == SHIFT_MINIMUM   ? data.Min()
                   : shift == SHIFT_MAXIMUM ? data.Max()
                                            : (data.Max() + data.Min()) * 0.5;
        // Without a finite value m is NaN, which the addition refuses: the
        // file stays as it was read.
        data.AddConstant(-m);
    });
}

BatchWork ModulusWork()
{
    return InPlace([](DoubleField& data) { return data.Abs(); });
}

BatchWork SubstituteInvalidWork(const SubstitutionParameters& p)
{
    return FieldWork([p](DoubleField& data) {
        // Mode 0 substitutes the neighbourhood mean, mode 1 the neighbourhood median, and any
        // other value the three fixed replacement values.
        switch (p.mode) {
        case 0: {
            // The unit kernel of the neighbourhood mean, made for each file;
            // an empty one substitutes nothing, and the file is written as
            // it was read.
            FilterKernel kernel(unsigned(p.width), unsigned(p.height));
            if (kernel.IsEmpty())
                return;
            kernel.Fill(1.0);
            // The factor pair is 1.0 and the kernel's pixel count (9 for the default 3 x 3),
            // computed in double so that large sizes cannot overflow int.
            kernel.SetFactor(1.0, double(p.width) * double(p.height));
            data = data.SubstituteInvalidMean(kernel, p.iterations, p.minValid, nullptr);
            break;
        }
        case 1:
            data = data.SubstituteInvalidMedian(p.width, p.height, p.iterations, p.minValid,
                                                nullptr);
            break;
        default:
            // A refused replacement clears the field, so the file is reported as invalid rather
            // than written unchanged.
            if (!data.ReplaceInvalid(p.plusInfinity, p.minusInfinity, p.notANumber))
                data.Clear();
            break;
        }
    });
}

BatchWork SubtractPlane3Work(int x1, int y1, int x2, int y2, int x3, int y3)
{
    return Replacing([=](const DoubleField& data) -> DoubleField& {
        return data.SubtractPlane3(x1, y1, x2, y2, x3, y3);
    });
}

BatchWork SubtractFittedPlaneWork(std::shared_ptr<const ByteArray> mask, int maskWidth,
                                  int maskHeight)
{
    return Replacing([=](const DoubleField& data) -> DoubleField& {
        int error = 0;
        // A mask that fits the file is used as it is, and the regression's error code is not
        // looked at.
        if (mask && mask->FitsField(data))
            return data.SubtractPlanarRegression(*mask, &error);
        // Without any mask, an empty ByteArray is passed to the regression.
        ByteArray placed;
        // The top-left maskWidth x maskHeight block is placed at 0,0 in a mask of the file's size.
        if (mask)
            placed = mask->CutRect(maskWidth, maskHeight, 0, 0, data.width, data.height, 0, 0,
                                   maskWidth, maskHeight);
        return data.SubtractPlanarRegression(placed, &error);
    });
}

BatchWork DerivativeWork(bool alongX)
{
    return [alongX](const BatchPlan& plan, const BatchItem& item, BatchOutcome& outcome) {
        DoubleField data;
        // If the read fails, data stays empty, and WriteBatchOutput is still called with the empty
        // field.
        ReadBatchInput(plan, item, 0, data, outcome);
        if (!data.IsEmpty())
            data = alongX ? data.DerivativeX() : data.DerivativeY();
        // The result count before the write tells whether this write added an entry, so that no
        // earlier item's entry is retyped.
        size_t before = outcome.results.size();
        WriteBatchOutput(plan, item, 0, data, outcome);
        // The file holds 2D data under the input's name and format: its
        // entry keeps the format bits of the output's code and takes the
        // kind written, not the input's kind bits.
        const int formatBits = FILE_BINARY | FILE_ASCII | FILE_RAW_BINARY | FILE_RAW_ASCII;
        if (outcome.results.size() > before) {
            BatchResult& written = outcome.results.back();
            written.type = (written.type & formatBits) | data.kind;
        }
    };
}

BatchWork ZoomWork(int fx, int fy)
{
    return InPlace([fx, fy](DoubleField& data) { return data.Zoom(fx, fy); });
}

BatchWork OperandWork(FieldOperation operation, std::shared_ptr<const DoubleField> operand)
{
    return InPlace([operation, operand](DoubleField& data) {
        // Without an operand field every file is refused, and so is cleared.
        if (!operand)
            return false;
        switch (operation) {
        case OPERAND_ADD:
            return data.Add(*operand);
        case OPERAND_MULTIPLY:
            return data.Multiply(*operand);
        default:
            // Any value other than add or multiply divides.
            return data.Divide(*operand);
        }
    });
}

BatchWork SelectiveMedianWork(int size, double limit, int relative, int repeat)
{
    return Replacing([=](const DoubleField& data) -> DoubleField& {
        return data.SelectiveMedian(size, limit, relative, repeat, nullptr);
    });
}

BatchWork SelectiveSmoothingWork(int size, double limit, int relative, int strict)
{
    return Replacing([=](const DoubleField& data) -> DoubleField& {
        return data.SelectiveSmoothing(size, limit, relative, strict, nullptr);
    });
}

BatchWork AdaptiveMedianWork(int size, double centreLimit, double beta, double gamma,
                             int minValid, double deviation, int repeat)
{
    return Replacing([=](const DoubleField& data) -> DoubleField& {
        return data.AdaptiveMedian(size, centreLimit, beta, gamma, minValid, deviation, repeat,
                                   nullptr);
    });
}

BatchWork TrigonometricWork(std::shared_ptr<const FilterKernel> kernel, int passes,
                            bool validTreatment, int minValid, bool keepInvalid,
                            bool fillOnLastPass)
{
    return Replacing([=](const DoubleField& data) -> DoubleField& {
        // Only phase data modulo 2 pi is filtered; anything else gets the shared Result field
        // cleared, which leaves nothing to write.
        if (!kernel || data.kind != KIND_PHASE_MOD_2PI) {
            DoubleField::Result().Clear();
            return DoubleField::Result();
        }
        DoubleField& result = data.TrigonometricFilter(*kernel, passes, validTreatment, minValid,
                                                       keepInvalid, fillOnLastPass, nullptr);
        // The filter's result is marked as phase again, so the file keeps its kind.
        if (result.IsOk())
            result.kind = KIND_PHASE_MOD_2PI;
        return result;
    });
}

// ---- Mean and deviation over files -------------------------------------------

bool FieldMoments::Start(int w, int h)
{
    // Restarting sets the count to zero; Add refuses fields until mean has been created.
    count = 0;
    mean.Create(w, h, true);
    squares.Create(w, h, true);
    mean.kind = squares.kind = KIND_2D_DATA;
    return mean.IsOk() && squares.IsOk();
}

bool FieldMoments::Add(const DoubleField& data)
{
    // A field is refused when it is empty, when Start has not made the sums, or when its size
    // differs from theirs.
    if (data.IsEmpty() || mean.IsEmpty() || !mean.HasSameSize(data))
        return false;
    ++count;
    const double n = double(count);
    for (int y = 0; y < data.height; ++y) {
        const double* x = data.rows[y];
        double* m = mean.rows[y];
        double* q = squares.rows[y];
        for (int i = 0; i < data.width; ++i) {
            // For example, adding 2 and then 4 gives m = 2 and q = 0 after the first file; the
            // second has n = 2 and delta = 2, so m = 3 and q = 0 + 2*(4-3) = 2, and Finish gives
            // sqrt(2/1), about 1.414.
            double delta = x[i] - m[i];
            m[i] += delta / n;
            q[i] += delta * (x[i] - m[i]);
        }
    }
    return true;
}

void FieldMoments::Finish(DoubleField& meanOut, DoubleField& sigmaOut)
{
    if (count < 1) {
        meanOut.Clear();
        sigmaOut.Clear();
        return;
    }
    if (count == 1) {
        // A single file has no sample deviation, so every pixel's deviation is set to +infinity.
        squares.Fill(std::numeric_limits<double>::infinity());
    } else {
        // The sum of squared deviations is divided by count - 1 (the sample variance), and its
        // square root is the deviation.
        squares.MultiplyConstant(1.0 / double(count - 1));
        squares.Apply([](double v) { return std::sqrt(v); });
    }
    meanOut = mean;
    sigmaOut = squares;
    meanOut.kind = sigmaOut.kind = KIND_2D_DATA;
    // Only the count is reset, and squares now holds the deviation rather than the sum.
    count = 0;
}

BatchWork AccumulateWork(std::shared_ptr<FieldMoments> moments)
{
    return [moments](const BatchPlan& plan, const BatchItem& item, BatchOutcome& outcome) {
        DoubleField data;
        ReadBatchInput(plan, item, 0, data, outcome);
        // Add's result is ignored, so a field that is empty or of another size is simply skipped.
        if (moments)
            moments->Add(data);
    };
}
