// A synthetic row for the tests of the Hooks evaluation.
#pragma once

#include "base/floatingpoint.h"
#include "processing/oned/hooksfit.h"

#include <cmath>
#include <random>
#include <vector>

// A row of phase values over lambda_j = 500 nm + 0.025 nm j: a resonance
// term per line plus a background A + B/l + C l^2 + D l^3, optionally with
// seeded Gaussian noise.  The pixel at a line's core carries no phase.
struct SyntheticRow {
    int n = 400;
    double lambda0 = 500e-9;
    double step = 0.025e-9;
    std::vector<double> centres = {503e-9, 507e-9};
    std::vector<double> nfl = {1e20, 5e19};
    double background[4] = {2.0, -1.5e-6, 0.0, 0.0};
    double noise = 0.0;
    unsigned seed = 7;

    double Lambda(int j) const { return lambda0 + step * j; }
    double Position(size_t k) const { return (centres[k] - lambda0) / step; }
    double Resonant(int j) const
    {
        double l = Lambda(j), sum = 0.0;
        for (size_t k = 0; k < centres.size(); ++k) {
            double c = centres[k];
            sum += nfl[k] / kHooksNflPerStrength * c * c * l / (l * l - c * c);
        }
        return sum;
    }
    double Background(int j) const
    {
        double l = Lambda(j);
        return background[0] + background[1] / l + background[2] * l * l + background[3] * l * l * l;
    }
    std::vector<double> Values() const
    {
        std::mt19937 random(seed);
        std::normal_distribution<double> gauss(0.0, noise > 0.0 ? noise : 1.0);
        std::vector<double> v(static_cast<size_t>(n));
        for (int j = 0; j < n; ++j) {
            v[size_t(j)] = Resonant(j) + Background(j) + (noise > 0.0 ? gauss(random) : 0.0);
            for (double c : centres)
                if (std::fabs(Lambda(j) - c) < step / 2)
                    v[size_t(j)] = theInvalidValue;
        }
        return v;
    }
};
