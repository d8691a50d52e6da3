// Synthetic speckle interferograms of one object, for the tests of the
// speckle evaluations and of the commands that run them.
#pragma once

#include "data/bytefield.h"

#include <cmath>
#include <random>
#include <vector>

const double kPi = 3.141592653589793;

// Speckle interferograms of one object: in every pixel a random speckle
// phase psi, background A and modulation B.  Reference frame k is
// A + B cos(psi + k step), the object frame A + B cos(psi + delta).
struct Speckle {
    int w, h;
    std::vector<double> psi, A, B;

    Speckle(int width, int height, unsigned seed) : w(width), h(height)
    {
        std::mt19937 random(seed);
        std::uniform_real_distribution<double> phase(-kPi, kPi), a(90, 130), b(50, 90);
        for (int i = 0; i < w * h; ++i) {
            psi.push_back(phase(random));
            A.push_back(a(random));
            B.push_back(b(random));
        }
    }
    template <class Phase>
    ByteField Frame(Phase phase) const
    {
        ByteField f(w, h, false);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                int i = y * w + x;
                f.rows[y][x] = (unsigned char)std::lround(A[i] + B[i] * std::cos(psi[i] + phase(x, y)));
            }
        return f;
    }
    ByteField Reference(int k, double step) const
    {
        return Frame([k, step](int, int) { return k * step; });
    }
    template <class Delta>
    ByteField Object(Delta delta) const
    {
        return Frame(delta);
    }
};

// The deformation of the phase-of-difference tests: a slow tilt.
inline double Tilt(int x, int y)
{
    return 0.08 * x - 0.05 * y - 1.0;
}
