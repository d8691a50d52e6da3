#include "processing/fringes.h"

#include "base/numerics.h"

#include <cmath>
#include <cstring>

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kDegree = 0.017453292519943295;

// Mean t and amplitude r of the cosine; false when the parameters give no
// finite grey values: a visibility of 1 (or NaN) without Imax, or a phase
// that is not finite somewhere in the image.  The cosine's argument never
// exceeds 2 pi |c| + |phi| in size.
bool FringeIntensity(unsigned char imin, unsigned char imax, double v, double c, double phi,
                     double& t, double& r)
{
    if (imax != 0) {
        t = (imax + imin) * 0.5;
        r = (imax - imin) * 0.5;
    } else {
        t = imin / (1 - v);
        r = v * t;
    }
    return std::isfinite(t) && std::isfinite(r)
           && std::isfinite(2 * kPi * std::fabs(c) + std::fabs(phi * kDegree));
}

// A grey value kept inside 0..255, then truncated.
unsigned char GreyValue(double value)
{
    if (value <= 0)
        return 0;
    if (value >= 255)
        return 255;
    return (unsigned char)value;
}

} // namespace

unsigned char** MakeStraightFringes(int w, int h, double c, unsigned char imin,
                                    unsigned char imax, double v, double phi, int direction)
{
    double t, r;
    if (!FringeIntensity(imin, imax, v, c, phi, t, r))
        return nullptr;
    unsigned char** image = NewByteMatrix(h, w);
    if (!image)
        return nullptr;
    phi *= kDegree;
    if (direction == 0) {
        double k = 2 * kPi * c / w;
        for (int x = 0; x < w; ++x)
            image[0][x] = GreyValue(std::cos(x * k + phi) * r + t);
        for (int y = 1; y < h; ++y)
            memcpy(image[y], image[0], size_t(w));
    } else if (direction == 1) {
        double k = 2 * kPi * c / h;
        for (int y = 0; y < h; ++y)
            memset(image[y], GreyValue(std::cos(phi + y * k) * r + t), size_t(w));
    }
    return image;
}

unsigned char** MakeCircularFringes(int w, int h, double c, unsigned char imin,
                                    unsigned char imax, double v, double phi)
{
    double t, r;
    if (!FringeIntensity(imin, imax, v, c, phi, t, r))
        return nullptr;
    double cx = (w - 1.0) / 2, cy = (h - 1.0) / 2;
    double corner = std::sqrt(cx * cx + cy * cy);
    // The fringe count is given from the centre to the corners: a single
    // pixel has no such distance, and no fringes can be laid out on it.
    if (!(corner > 0))
        return nullptr;
    unsigned char** image = NewByteMatrix(h, w);
    if (!image)
        return nullptr;
    phi *= kDegree;
    double k = kPi * c / corner;
    // One quarter is computed; the others are its mirror images.
    for (int y = 0; y < (h + 1) / 2; ++y) {
        for (int x = w / 2; x < w; ++x) {
            double d = std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy));
            unsigned char value = GreyValue(std::cos(d * k + phi) * r + t + 0.5);
            image[y][x] = value;
            image[y][w - 1 - x] = value;
            image[h - 1 - y][x] = value;
            image[h - 1 - y][w - 1 - x] = value;
        }
    }
    return image;
}

int AddNoiseByte(unsigned char** image, int w, int h, double p, double a, int absolute)
{
    if (!(p > 0 && p <= 1) || !(a >= 0) || (!absolute && a > 1))
        return -1;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (RandomUniform() >= p)
                continue;
            double noise = (RandomUniform() - 0.5) * 2 * a;
            double value = image[y][x];
            value += absolute ? noise : noise * value;
            if (value < 0)
                value = 0;
            if (value > 255)
                value = 255;
            image[y][x] = (unsigned char)(value + 0.5);
        }
    }
    return 0;
}
