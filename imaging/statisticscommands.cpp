// The statistics commands of the image and 2D-data window: extreme
// values, sum, average, the number of masked points and the number of
// phase residues.  Each reports the whole field and, when a rectangle is
// selected, its part inside the picture too, with and without the
// masked pixels, in a box and in the protocol; the window stays as it is.
// They never ask for an area: only a selection counts.
#include "imaging/command.h"
#include "imaging/commandfamilies.h"

#include "base/floatingpoint.h"
#include "base/shell.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <string>

namespace {

enum {
    ID_EXTREME_VALUES = 10300,
    ID_SUM = 10400,
    ID_AVERAGE = 10500,
    ID_MASKED_POINTS = 10700,
    ID_RESIDUES = 10800,
};

const unsigned IMAGE_OR_DATA = WK_IMAGE | WK_DATA;

// The selected rectangle, ordered and clipped to the picture: a selection
// reaching past the right or bottom edge (a typed or copied one) is
// reported by its part inside.  One with a negative corner, or with
// nothing inside, is no area.
struct Area {
    bool present = false;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    long long Pixels() const { return (long long)(x1 - x0 + 1) * (y1 - y0 + 1); }
};

Area SelectedArea(const DataBitmapWindow& w)
{
    Area a;
    if (!w.canvas || !w.canvas->GetRectangle(&a.x0, &a.y0, &a.x1, &a.y1))
        return a;
    if (a.x0 < 0 || a.y0 < 0 || a.x1 < 0 || a.y1 < 0)
        return a;
    a.x1 = std::min(a.x1, w.width - 1);
    a.y1 = std::min(a.y1, w.height - 1);
    a.present = a.x0 <= a.x1 && a.y0 <= a.y1;
    return a;
}

// A value of the report: no valid value prints as NaN with its sign
// clear, whatever NaN the operation returned.
double Shown(double v)
{
    return std::isnan(v) ? theInvalidValue : v;
}

// An image's statistic: -1 means there was no pixel to take.
double ShownGrey(long long v)
{
    return v < 0 ? theInvalidValue : double(v);
}

void Append(std::string& report, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Append(std::string& report, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    int n = vsnprintf(nullptr, 0, format, args);
    va_end(args);
    if (n > 0) {
        std::string part(size_t(n) + 1, '\0');
        vsnprintf(&part[0], part.size(), format, again);
        part.resize(size_t(n));
        report += part;
    }
    va_end(again);
}

const char* ImageName(const DataBitmapWindow& w)
{
    return w.Kind() == DBW_IMAGE ? "Image" : "2D-Data";
}

const char* FileName(const DataBitmapWindow& w)
{
    return w.fileName.data ? w.fileName.data : "";
}

// The report in its box over the frame.
void ShowReport(CommandState& state, const std::string& report, const char* caption)
{
    ThisMessageBox(&state.frame, report.c_str(), caption, MSG_WARNING);
}

// Minimum and maximum with their pixels.
struct Extremes {
    double min, max;
    int minX = -1, minY = -1, maxX = -1, maxY = -1;
};

// Over the rectangle, all pixels (mask null) or the unmasked ones.
Extremes ExtremesOf(const DataBitmapWindow& w, const ByteArray* mask, int x0, int y0, int x1,
                    int y1)
{
    Extremes e;
    if (w.Kind() == DBW_IMAGE) {
        const ByteField& f = w.image;
        int lo = mask ? f.MinMasked(*mask, x0, y0, x1, y1, &e.minX, &e.minY)
                      : f.MinRect(x0, y0, x1, y1, &e.minX, &e.minY);
        int hi = mask ? f.MaxMasked(*mask, x0, y0, x1, y1, &e.maxX, &e.maxY)
                      : f.MaxRect(x0, y0, x1, y1, &e.maxX, &e.maxY);
        e.min = ShownGrey(lo);
        e.max = ShownGrey(hi);
    } else {
        const DoubleField& f = w.data;
        e.min = Shown(mask ? f.MinMasked(*mask, x0, y0, x1, y1, &e.minX, &e.minY)
                           : f.MinRect(x0, y0, x1, y1, &e.minX, &e.minY));
        e.max = Shown(mask ? f.MaxMasked(*mask, x0, y0, x1, y1, &e.maxX, &e.maxY)
                           : f.MaxRect(x0, y0, x1, y1, &e.maxX, &e.maxY));
    }
    return e;
}

void AppendExtremes(std::string& report, const Extremes& e, const char* which)
{
    Append(report, "\nMin: (%4d:%4d)  %-10.8g   Max: (%4d:%4d)  %-10.8g   :%s", e.minX, e.minY,
           e.min, e.maxX, e.maxY, e.max, which);
}

void ExtremeValues(CommandState& state)
{
    if (!OpenCommand(state, WK_IMAGE | WK_ANY_DATA, false))
        return;
    DataBitmapWindow& w = state.window;
    state.ShowBusy();
    std::string report;
    if (w.Kind() == DBW_DATA && w.data.kind == KIND_FREQUENCY) {
        double min = 0, max = 0;
        w.data.SpectrumRange(&min, &max, w.spectrumOption ? 1 : -1);
        Append(report, "\nMin: %-10.8g   Max: %-10.8g   :Whole Frequency 2D-Data", Shown(min),
               Shown(max));
    } else {
        ByteArray mask = w.displayBytes.MakeMask(GREY_MARK, GREY_MARK, true);
        const char* name = ImageName(w);
        const int x1 = w.width - 1, y1 = w.height - 1;
        Append(report, "\nWhole %s:", name);
        AppendExtremes(report, ExtremesOf(w, nullptr, 0, 0, x1, y1), "Includes Masked Values");
        AppendExtremes(report, ExtremesOf(w, &mask, 0, 0, x1, y1), "Excludes Masked Values");
        Area a = SelectedArea(w);
        if (a.present) {
            Append(report, "\n\nArea [%d:%d] [%d:%d] in %s:", a.x0, a.y0, a.x1, a.y1, name);
            AppendExtremes(report, ExtremesOf(w, nullptr, a.x0, a.y0, a.x1, a.y1),
                           "Includes Masked Values");
            AppendExtremes(report, ExtremesOf(w, &mask, a.x0, a.y0, a.x1, a.y1),
                           "Excludes Masked Values");
        }
    }
    ShowReport(state, report, "Extreme Values");
    ProtocolPrintf("\n\"%s\"  Extreme Values%s\n", FileName(w), report.c_str());
}

// The sums of the rectangle, all pixels and the unmasked ones; 2D data
// add their finite values only.
void Sums(const DataBitmapWindow& w, const ByteArray& mask, int x0, int y0, int x1, int y1,
          double* all, double* unmasked)
{
    if (w.Kind() == DBW_IMAGE) {
        *all = ShownGrey(w.image.SumRect(x0, y0, x1, y1));
        *unmasked = ShownGrey(w.image.SumMasked(mask, x0, y0, x1, y1));
    } else {
        *all = Shown(w.data.SumRect(x0, y0, x1, y1));
        *unmasked = Shown(w.data.SumMasked(mask, x0, y0, x1, y1));
    }
}

// 10400, 10500: averages divide by every pixel of the field or area,
// invalid 2D values included, and by the unmasked ones without the mask.
void SumOrAverage(CommandState& state, int id)
{
    if (!OpenCommand(state, IMAGE_OR_DATA, false))
        return;
    DataBitmapWindow& w = state.window;
    state.ShowBusy();
    const bool average = id == ID_AVERAGE;
    const char* what = average ? "Average" : "Sum";
    const char* name = ImageName(w);
    ByteArray mask = w.displayBytes.MakeMask(GREY_MARK, GREY_MARK, true);

    auto values = [&](int x0, int y0, int x1, int y1, double* all, double* unmasked) {
        Sums(w, mask, x0, y0, x1, y1, all, unmasked);
        if (!average)
            return;
        double n = double(x1 - x0 + 1) * double(y1 - y0 + 1);
        double m = mask.CountBitsRect(x0, y0, x1, y1, w.width, w.height);
        *all /= n;
        *unmasked = n > m ? *unmasked / (n - m) : theInvalidValue;
    };

    std::string report;
    double all, unmasked;
    values(0, 0, w.width - 1, w.height - 1, &all, &unmasked);
    Append(report, "\nWhole %s:\n%s: %-10.8g   :Includes Masked Values", name, what, all);
    Append(report, "\n%s: %-10.8g   :Excludes Masked Values", what, unmasked);
    Area a = SelectedArea(w);
    if (a.present) {
        values(a.x0, a.y0, a.x1, a.y1, &all, &unmasked);
        Append(report, "\n\nArea [%d:%d][%d:%d] in %s:\n%s: %-10.8g   :Includes Masked Values",
               a.x0, a.y0, a.x1, a.y1, name, what, all);
        Append(report, "\n%s: %-10.8g   :Excludes Masked Values", what, unmasked);
    }
    std::string caption = std::string(what) + " of Points";
    ShowReport(state, report, caption.c_str());
    ProtocolPrintf("\n\"%s\"  %s%s\n", FileName(w), what, report.c_str());
}

// 10700.
void MaskedPoints(CommandState& state)
{
    if (!OpenCommand(state, WK_IMAGE | WK_ANY_DATA, false))
        return;
    DataBitmapWindow& w = state.window;
    ByteArray mask = w.displayBytes.MakeMask(GREY_MARK, GREY_MARK, true);
    const char* name = ImageName(w);
    std::string report;
    int total = w.width * w.height;
    int masked = mask.CountBitsRect(0, 0, w.width - 1, w.height - 1, w.width, w.height);
    Append(report, "\nWhole %s:\nTotal: %d   Masked: %d   Unmasked: %d", name, total, masked,
           total - masked);
    Area a = SelectedArea(w);
    if (a.present) {
        total = int(a.Pixels());
        masked = mask.CountBitsRect(a.x0, a.y0, a.x1, a.y1, w.width, w.height);
        Append(report, "\n\nArea [%d:%d][%d:%d] in %s:\nTotal: %d   Masked: %d   Unmasked: %d",
               a.x0, a.y0, a.x1, a.y1, name, total, masked, total - masked);
    }
    ShowReport(state, report, "Number of Masked Points");
    ProtocolPrintf("\n\"%s\"  Number of Masked Points%s\n", FileName(w), report.c_str());
}

// 10800: every residue needs a partner or the border, so the pairs are at
// least the larger of the two counts.  A count that fails reports nothing.
void Residues(CommandState& state)
{
    if (!OpenCommand(state, WK_MOD_2PI, false))
        return;
    DataBitmapWindow& w = state.window;
    state.ShowBusy();
    ByteArray mask = w.displayBytes.MakeMask(GREY_MARK, GREY_MARK, true);
    int plus = 0, minus = 0, border = 0;
    if (!w.data.CountResidues(mask, 0.0, plus, minus, border))
        return;
    int pairs = std::max(plus, minus);
    double density = pairs / (double(w.data.width) * double(w.data.height));
    std::string report;
    Append(report,
           "\nWhole Field:\nNumber of Borderpixels:   %d\nNumber of + Residues:     %d\n"
           "Number of - Residues:     %d\nMinimum Number of Pairs:  %d\n"
           "Density:                  %g",
           border, plus, minus, pairs, density);
    Area a = SelectedArea(w);
    if (a.present) {
        if (!w.data.CountResiduesInRect(a.x0, a.y0, a.x1, a.y1, mask, 0.0, plus, minus, border))
            return;
        pairs = std::max(plus, minus);
        density = pairs / double(a.Pixels());
        Append(report,
               "\n\nArea [%d:%d][%d:%d]:                 \nNumber of Borderpixels:   %d\n"
               "Number of + Residues:     %d\nNumber of - Residues:     %d\n"
               "Minimum Number of Pairs:  %d\nDensity:                  %g",
               a.x0, a.y0, a.x1, a.y1, border, plus, minus, pairs, density);
    }
    ShowReport(state, report, "Number of Residues");
    ProtocolPrintf("\n\"%s\"  Number of Residues%s\n", FileName(w), report.c_str());
}

void RunStatistics(DataBitmapFrame&, CommandState& state, int id)
{
    switch (id) {
    case ID_EXTREME_VALUES:
        ExtremeValues(state);
        break;
    case ID_SUM:
    case ID_AVERAGE:
        SumOrAverage(state, id);
        break;
    case ID_MASKED_POINTS:
        MaskedPoints(state);
        break;
    case ID_RESIDUES:
        Residues(state);
        break;
    default:
        break;
    }
}

const IdRange kStatisticsIds[] = {{ID_EXTREME_VALUES, ID_EXTREME_VALUES},
                                  {ID_SUM, ID_SUM},
                                  {ID_AVERAGE, ID_AVERAGE},
                                  {ID_MASKED_POINTS, ID_MASKED_POINTS},
                                  {ID_RESIDUES, ID_RESIDUES},
                                  {0, 0}};

} // namespace

const CommandFamily& StatisticsFamily()
{
    static const CommandFamily family = {"statistics", kStatisticsIds, RunStatistics};
    return family;
}
