/*
 * Builds batch works that choose per item between an image operation and a 2D operation. The
 * choice goes by the content bits of the first output's type, or the input type when there is no
 * output. ImageOr2DWork wraps the two operations via ImageWork and FieldWork and dispatches; the
 * turn, clip, convolution, median and substitution works sit on it. The subtraction works use
 * ImageWork, FieldWork or their own read and write. KeepIf turns a refused operation into an empty
 * object, and GroupSubtractionPairs lists which entry is subtracted from which.
 */
#include "filepool/batchimageor2d.h"

#include "data/arrays.h"
#include "data/bytefield.h"
#include "data/doublefield.h"
#include "data/filekinds.h"
#include "data/filterkernel.h"

#include <algorithm>
#include <utility>

namespace {

// The kind that decides the operation: the output's code keeps the
// content bits of the input with any saving format.
int ContentOf(const BatchItem& item)
{
    return item.outputs.empty() ? item.inputType : item.outputs[0].type;
}

// A field that an operation refused is invalid data, never the unchanged
// input written under the output's name.
template <class Data>
void KeepIf(bool done, Data& data)
{
    if (!done)
        data.Clear();
}

template <class Data>
bool Turned(Data& data, Turn turn)
{
    switch (turn) {
    case TURN_LEFT:
        // TURN_LEFT maps to Rotate90 and TURN_RIGHT to Rotate270.
        return data.Rotate90();
    case TURN_RIGHT:
        return data.Rotate270();
    case TURN_180:
        return data.Rotate180();
    case MIRROR_TOP_BOTTOM:
        return data.MirrorTopBottom();
    case MIRROR_LEFT_RIGHT:
        return data.MirrorLeftRight();
    }
    // A Turn outside the five cases returns false, which KeepIf turns into an empty result.
    return false;
}

void ConvolveField(DoubleField& data, const ConvolutionParameters& p)
{
    const FilterKernel& kernel = *p.kernel;
    // signedFor2D overrides absolute only here; the image branch of ConvolutionWork passes
    // p.absolute unchanged.
    bool absolute = p.absolute && !p.signedFor2D;
    // Flexible handling goes through ConvolveValid with keepInvalid and minValid; the rigorous
    // path calls Convolve, which takes no invalid-value settings.
    if (p.invalid.flexible)
        data = data.ConvolveValid(kernel, p.offset, absolute, p.repeat, p.invalid.keepInvalid,
                                  p.invalid.minValid, nullptr);
    else
        data = data.Convolve(kernel, p.offset, absolute, p.repeat, nullptr);
}

}  // namespace

BatchWork ImageOr2DWork(std::function<void(ByteField&)> image,
                        std::function<void(DoubleField&)> field)
{
    BatchWork onImage = ImageWork(std::move(image));
    BatchWork onField = FieldWork(std::move(field));
    return [onImage, onField](const BatchPlan& plan, const BatchItem& item,
                              BatchOutcome& outcome) {
        int content = ContentOf(item);
        // Image bits are tested first, so a kind with both bits is treated as an image; a kind
        // with neither calls nothing and leaves outcome untouched.
        if (content & FILE_GREY_IMAGE)
            onImage(plan, item, outcome);
        else if (content & FILE_2D)
            onField(plan, item, outcome);
    };
}

BatchWork TurnWork(Turn turn)
{
    return ImageOr2DWork([turn](ByteField& b) { KeepIf(Turned(b, turn), b); },
                         [turn](DoubleField& d) { KeepIf(Turned(d, turn), d); });
}

BatchWork ClipWork(int x1, int y1, int x2, int y2)
{
    // Corners typed in either order span the same rectangle.
    const int x = std::min(x1, x2), y = std::min(y1, y2);
    // Corners (10, 5) and (3, 8) give x=3, y=5, w=8, h=4, both corners included.
    const int w = std::max(x1, x2) - x + 1, h = std::max(y1, y2) - y + 1;
    return ImageOr2DWork([=](ByteField& b) { b = b.CopyRect(x, y, w, h); },
                         [=](DoubleField& d) { d = d.CopyRect(x, y, w, h); });
}

BatchWork ConvolutionWork(const ConvolutionParameters& parameters)
{
    const ConvolutionParameters p = parameters;
    return ImageOr2DWork(
        [p](ByteField& b) {
            // A null kernel clears the object in both branches, so the input is never written
            // unchanged.
            if (p.kernel)
                b = b.Convolve(*p.kernel, p.offset, p.absolute, p.repeat, nullptr);
            else
                b.Clear();
        },
        [p](DoubleField& d) {
            if (p.kernel)
                ConvolveField(d, p);
            else
                d.Clear();
        });
}

BatchWork MedianWork(int size, int repeat, const InvalidHandling& invalid)
{
    const InvalidHandling v = invalid;
    return ImageOr2DWork(
        [=](ByteField& b) { b = b.MedianFilter(size, size, repeat, nullptr); },
        [=](DoubleField& d) {
            // Only 2D data takes the invalid-value settings; images always use the plain size x
            // size median.
            if (v.flexible)
                d = d.MedianFilterValid(size, size, repeat, v.keepInvalid, v.minValid, nullptr);
            else
                d = d.MedianFilter(size, size, repeat, nullptr);
        });
}

BatchWork SubstituteMaskedWork(std::shared_ptr<const ByteArray> mask, double value)
{
    // The && keeps a null mask from being dereferenced; a null mask or a set call returning false
    // empties the object.
    return ImageOr2DWork(
        [mask, value](ByteField& b) { KeepIf(mask && b.SetMaskedValue(*mask, value), b); },
        [mask, value](DoubleField& d) { KeepIf(mask && d.SetMasked(*mask, value), d); });
}

BatchWork SubtractImageWork(std::shared_ptr<const ByteField> operand)
{
    // No dispatch on kind: SubtractImageWork goes through ImageWork only and SubtractFieldWork
    // through FieldWork only.
    return ImageWork([operand](ByteField& b) { KeepIf(operand && b.AbsDifference(*operand), b); });
}

BatchWork SubtractFieldWork(std::shared_ptr<const DoubleField> operand)
{
    return FieldWork([operand](DoubleField& d) { KeepIf(operand && d.Subtract(*operand), d); });
}

BatchWork GroupSubtractWork(bool images)
{
    if (images)
        return [](const BatchPlan& plan, const BatchItem& item, BatchOutcome& outcome) {
            ByteField data, reference;
            ReadBatchInput(plan, item, 0, data, outcome);
            // The reference (input 1) is read only when input 0 read. Either one empty still
            // writes an output, now empty.
            if (!data.IsEmpty()) {
                ReadBatchInput(plan, item, 1, reference, outcome);
                KeepIf(!reference.IsEmpty() && data.AbsDifference(reference), data);
            }
            WriteBatchOutput(plan, item, 0, data, outcome);
        };
    return [](const BatchPlan& plan, const BatchItem& item, BatchOutcome& outcome) {
        DoubleField data, reference;
        ReadBatchInput(plan, item, 0, data, outcome);
        if (!data.IsEmpty()) {
            ReadBatchInput(plan, item, 1, reference, outcome);
            KeepIf(!reference.IsEmpty() && data.Subtract(reference), data);
        }
        WriteBatchOutput(plan, item, 0, data, outcome);
    };
}

std::vector<GroupPair> GroupSubtractionPairs(int count, int groupSize, bool argumentLast)
{
    std::vector<GroupPair> pairs;
    // Fewer than 2 per group, or fewer entries than one group, gives no pairs.
    if (groupSize < 2 || count < groupSize)
        return pairs;
    // Entries past the last whole group are dropped: count 7 with groupSize 3 gives used 6,
    // leaving entry 6 unpaired.
    const int used = count / groupSize * groupSize;
    for (int g = 0; g < used; g += groupSize) {
        // For groupSize 3 with argumentLast false, group 0 gives (0,2) and (1,2), and group 3
        // gives (3,5) and (4,5).
        const int reference = argumentLast ? g : g + groupSize - 1;
        for (int m = g; m < g + groupSize; ++m)
            if (m != reference)
                pairs.push_back({m, reference});
    }
    return pairs;
}

