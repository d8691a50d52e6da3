/*
 * Builds per-file batch works on grey images. RemapWork and RescaleWork wrap image operations in
 * ImageWork. SquareWork reads an image and writes its squares as 2D data. MeanIntensityWork feeds
 * every image into one shared MeanIntensity, whose calls go Start once, then Add per image, then
 * Finish, which turns the running sums into mean and spread.
 */
#include "filepool/batchimage.h"

#include "base/floatingpoint.h"
#include "data/basefield.h"
#include "data/bytefield.h"
#include "data/filekinds.h"

#include <cmath>
#include <limits>

namespace {

// A remap bound as a grey value of this image.
int Bound(double bound, int own)
{
    // A sentinel bound gives own, the extreme the caller passes in. The negated test sends NaN and
    // anything at or below 0 to 0, 255 and above give 255, and 12.7 truncates to 12.
    if (SentinelSign(bound))
        return own;
    if (!(bound > 0.0))
        return 0;
    return bound >= 255.0 ? 255 : int(bound);
}

}  // namespace

BatchWork RemapWork(double newMinimum, double newMaximum)
{
    return ImageWork([newMinimum, newMaximum](ByteField& image) {
        // newMinimum is matched with image.Min() and newMaximum with Max(), so a sentinel in
        // either slot takes that image's own extreme, decided per file.
        int lo = Bound(newMinimum, image.Min());
        int hi = Bound(newMaximum, image.Max());
        image = image.Normalize((unsigned char)lo, (unsigned char)hi);
    });
}

BatchWork RescaleWork(int method, double horizontal, double vertical, bool interpolate)
{
    return ImageWork([=](ByteField& image) {
        if (method == 0) {
            image = image.Resample(horizontal, vertical, interpolate);
            return;
        }
        int w = 0, h = 0;
        // Both typed sizes must pass TypedFieldSize; if either fails the image is cleared rather
        // than written unchanged.
        if (TypedFieldSize(horizontal, &w) && TypedFieldSize(vertical, &h))
            image = image.ResampleTo(w, h, interpolate);
        else
            image.Clear();
    });
}

BatchWork SquareWork()
{
    return [](const BatchPlan& plan, const BatchItem& item, BatchOutcome& outcome) {
        ByteField image;
        ReadBatchInput(plan, item, 0, image, outcome);
        DoubleField squares;
        if (!image.IsEmpty()) {
            squares = image.Square();
            // The image is released once squared, so only the result is held while writing; an
            // unread image leaves squares empty.
            image.Clear();
        }
        WriteBatchOutput(plan, item, 0, squares, outcome);
    };
}

bool MeanIntensity::Start(int w, int h)
{
    count = 0;
    mean.Create(w, h, true);
    squares.Create(w, h, true);
    // Both fields are kept or neither, so Add's emptiness test on mean alone covers both.
    if (mean.IsEmpty() || squares.IsEmpty()) {
        mean.Clear();
        squares.Clear();
        return false;
    }
    mean.SetKind(KIND_2D_DATA);
    squares.SetKind(KIND_2D_DATA);
    return true;
}

bool MeanIntensity::Add(const ByteField& image)
{
    if (image.IsEmpty() || mean.IsEmpty() || !image.HasSameSize(mean))
        return false;
    ++count;
    // Welford's update with k the new count: d is the distance from the old mean, m moves by d/k,
    // and q gains d times the distance from the new mean. For values 2 then 4, the first gives
    // m=2, q=0; the second gives d=2, m=3, q=2.
    const double k = count;
    for (int y = 0; y < image.height; ++y) {
        const unsigned char* v = image.rows[y];
        double* m = mean.rows[y];
        double* q = squares.rows[y];
        for (int x = 0; x < image.width; ++x) {
            double d = v[x] - m[x];
            m[x] += d / k;
            q[x] += d * (v[x] - m[x]);
        }
    }
    return true;
}

bool MeanIntensity::Finish(DoubleField& meanOut, DoubleField& deviation)
{
    if (count == 0 || mean.IsEmpty())
        return false;
    // One image would divide by zero in the sample deviation, so +infinity is filled instead.
    if (count == 1) {
        squares.Fill(std::numeric_limits<double>::infinity());
    } else {
        // Zero or rounding-negative sums give 0 rather than a root of a negative. For the values 2
        // and 4, q=2 over count-1=1 gives sqrt(2) ≈ 1.414.
        const double scale = 1.0 / (count - 1);
        for (int y = 0; y < squares.height; ++y) {
            double* q = squares.rows[y];
            for (int x = 0; x < squares.width; ++x)
                q[x] = q[x] > 0.0 ? std::sqrt(q[x] * scale) : 0.0;
        }
    }
    meanOut = mean;
    deviation = squares;
    // With count reset, a second Finish without new images returns false.
    count = 0;
    return true;
}

BatchWork MeanIntensityWork(std::shared_ptr<MeanIntensity> sums)
{
    return [sums](const BatchPlan& plan, const BatchItem& item, BatchOutcome& outcome) {
        ByteField image;
        ReadBatchInput(plan, item, 0, image, outcome);
        // A missing sums object, or an image that Add refuses (unread or of another size), marks
        // the item INVALID; nothing is written either way.
        if (!sums || !sums->Add(image))
            outcome.status = BatchOutcome::INVALID;
    };
}
