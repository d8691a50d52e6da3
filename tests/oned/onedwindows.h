// Helpers of the 1D window tests: arrays compared with NaN equal to NaN,
// the preference that sends results to new windows, and the frames made
// by a command.
#pragma once

#include "app/childwindow.h"
#include "app/commandids.h"
#include "app/mainframe.h"
#include "app/menus.h"
#include "app/app.h"
#include "base/preferences.h"
#include "data/doublearray.h"
#include "harness/guitest.h"

#include <cmath>
#include <vector>

inline DoubleArray Values(const std::vector<double>& v, int kind = KIND_1D_DATA)
{
    DoubleArray a(int(v.size()), false);
    for (size_t i = 0; i < v.size(); ++i)
        a.items[i] = v[i];
    a.kind = kind;
    return a;
}

inline std::vector<double> Samples(const DoubleArray& a)
{
    std::vector<double> v;
    for (int i = 0; a.IsOk() && i < a.length; ++i)
        v.push_back(a.items[i]);
    return v;
}

// Equal sample by sample, a NaN matching a NaN.
inline ::testing::AssertionResult SameSamples(const std::vector<double>& expected,
                                              const DoubleArray& actual, double tolerance = 0)
{
    std::vector<double> got = Samples(actual);
    bool same = got.size() == expected.size();
    for (size_t i = 0; same && i < got.size(); ++i)
        same = std::isnan(expected[i]) ? std::isnan(got[i])
                                       : expected[i] == got[i] ||
                                             std::fabs(expected[i] - got[i]) <= tolerance;
    if (same)
        return ::testing::AssertionSuccess();
    ::testing::AssertionResult failure = ::testing::AssertionFailure();
    failure << "expected {";
    for (double x : expected)
        failure << x << " ";
    failure << "} got {";
    for (double x : got)
        failure << x << " ";
    return failure << "}";
}

// Sets "&1D-Data:  Create New Window" as the user does, by its menu item.
inline void SetNewWindowFor1D(bool on)
{
    if (theMainWindow->menuBar->IsChecked(PREF_1D_NEW_WINDOW) != on)
        SendCommand(PREF_1D_NEW_WINDOW);
}

inline size_t FrameCount()
{
    return ChildFrames().size();
}

// The window of the frame made last.
template <class W> W* NewestWindow()
{
    const std::vector<ChildFrame*>& frames = ChildFrames();
    return frames.empty() ? nullptr : dynamic_cast<W*>(frames.back()->window);
}
