#include "data/lines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

namespace {

using Points = std::vector<std::pair<int, int>>;

// Takes over a point list from the line functions.
Points Take(IntPoint* list, int n)
{
    Points points;
    for (int i = 0; i < n; ++i)
        points.emplace_back(list[i].x, list[i].y);
    delete[] list;
    return points;
}

struct Line {
    int x0, y0, x1, y1;
};

// Lines into all eight octants, diagonals and axis-parallel ones.
const Line kLines[] = {
    {0, 0, 3, 1}, {0, 0, 1, 3}, {5, 5, -2, 7}, {5, 5, 4, -3}, {-3, 2, 9, -4}, {0, 0, 6, 6},
    {0, 0, -6, 6}, {2, 1, 2, 9}, {7, 4, -5, 4}, {10, -10, -13, 25}, {0, 0, 17, 5},
};

} // namespace

TEST(LinePoints, FollowsBresenham)
{
    int count = 0;
    EXPECT_EQ(Points({{0, 0}, {1, 0}, {2, 1}, {3, 1}}), Take(LinePoints(0, 0, 3, 1, &count), 4));
    EXPECT_EQ(4, count);
    EXPECT_EQ(Points({{2, 2}}), Take(LinePoints(2, 2, 2, 2, &count), 1));
    EXPECT_EQ(1, count);
    // A diagonal walks with y as major axis; a steep line moves x when due.
    EXPECT_EQ(Points({{0, 0}, {1, 1}, {2, 2}}), Take(LinePoints(0, 0, 2, 2, nullptr), 3));
    EXPECT_EQ(Points({{0, 0}, {1, 1}, {1, 2}, {2, 3}, {2, 4}}),
              Take(LinePoints(0, 0, 2, 4, nullptr), 5));
}

TEST(LinePoints, WalksOneMajorStepAtATimeFromEndToEnd)
{
    for (const Line& l : kLines) {
        SCOPED_TRACE(testing::Message() << l.x0 << "," << l.y0 << " -> " << l.x1 << "," << l.y1);
        int dx = std::abs(l.x1 - l.x0), dy = std::abs(l.y1 - l.y0);
        int count = -1;
        Points p = Take(LinePoints(l.x0, l.y0, l.x1, l.y1, &count), std::max(dx, dy) + 1);
        ASSERT_EQ(std::max(dx, dy) + 1, count);
        EXPECT_EQ(std::make_pair(l.x0, l.y0), p.front());
        EXPECT_EQ(std::make_pair(l.x1, l.y1), p.back());
        for (size_t i = 1; i < p.size(); ++i) {
            int sx = std::abs(p[i].first - p[i - 1].first);
            int sy = std::abs(p[i].second - p[i - 1].second);
            EXPECT_EQ(1, std::max(sx, sy)) << i;  // 8-connected, no repeats
            EXPECT_EQ(1, dy < dx ? sx : sy) << i;  // the major axis always moves
        }
        // Drawn from the other end, the line has as many pixels.
        int back = -1;
        delete[] LinePoints(l.x1, l.y1, l.x0, l.y0, &back);
        EXPECT_EQ(count, back);
    }
}

TEST(LinePoints, EveryNthPixelStartsWithTheFirst)
{
    int count = 0;
    Points all = Take(LinePoints(0, 0, 9, 2, &count), 10);
    Points every = Take(LinePointsEvery(0, 0, 9, 2, 2, &count), 4);
    EXPECT_EQ(4, count);
    EXPECT_EQ(Points({all[0], all[3], all[6], all[9]}), every);
    EXPECT_EQ(every, Take(LinePointsEvery(0, 0, 9, 2, -2, &count), 4));
    EXPECT_EQ(all, Take(LinePointsEvery(0, 0, 9, 2, 0, &count), 10));
    EXPECT_EQ(10, count);
    // (n + |step|) / (|step| + 1) pixels for a line of n.
    for (int step = 1; step < 12; ++step) {
        delete[] LinePointsEvery(0, 0, 9, 2, step, &count);
        EXPECT_EQ((10 + step) / (step + 1), count) << step;
    }
}

TEST(LinePoints, FirstNPixelsGoOnPastTheEnd)
{
    EXPECT_EQ(nullptr, LinePointsN(0, 0, 3, 1, 0));
    EXPECT_EQ(nullptr, LinePointsN(0, 0, 3, 1, -4));
    for (const Line& l : kLines) {
        int dx = std::abs(l.x1 - l.x0), dy = std::abs(l.y1 - l.y0);
        int n = std::max(dx, dy);
        if (n == 0)
            continue;
        Points line = Take(LinePoints(l.x0, l.y0, l.x1, l.y1, nullptr), n + 1);
        Points walk = Take(LinePointsN(l.x0, l.y0, l.x1, l.y1, 3 * n + 1), 3 * n + 1);
        // The pattern repeats with the line's own period.
        for (int i = 0; i <= 3 * n; ++i) {
            auto expected = line[size_t(i % n)];
            expected.first += (i / n) * (l.x1 - l.x0);
            expected.second += (i / n) * (l.y1 - l.y0);
            EXPECT_EQ(expected, walk[size_t(i)]) << i;
        }
    }
}

// ---- Polylines -----------------------------------------------------------------

namespace {

PolylineVertices Vertices(const Points& points)
{
    PolylineVertices v;
    for (auto& p : points) {
        v.x[v.count] = p.first;
        v.y[v.count] = p.second;
        ++v.count;
    }
    return v;
}

} // namespace

TEST(Polyline, ResamplesAStraightPolylineEvenly)
{
    PolylineVertices v = Vertices({{0, 0}, {3, 0}, {6, 0}, {10, 0}});
    PolylineSamples out;
    ASSERT_TRUE(ResamplePolyline(v, out));
    ASSERT_EQ(11, out.count);
    // Ten samples spaced 10 / 9 apart, then the last vertex.
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(10 * i / 9, out.x[i]) << i;
        EXPECT_EQ(0, out.y[i]) << i;
    }
    EXPECT_GE(out.x[9], 9);
    EXPECT_EQ(10, out.x[10]);
    EXPECT_EQ(0, out.y[10]);
}

TEST(Polyline, FollowsACurvedPath)
{
    // Vertices on the parabola y = x^2 / 20.
    PolylineVertices v = Vertices({{0, 0}, {10, 5}, {20, 20}, {30, 45}, {40, 80}});
    PolylineSamples out;
    ASSERT_TRUE(ResamplePolyline(v, out));
    ASSERT_EQ(10 + 15 + 25 + 35 + 1, out.count);
    EXPECT_EQ(40, out.x[out.count - 1]);
    EXPECT_EQ(80, out.y[out.count - 1]);
    for (int i = 0; i < out.count; ++i) {
        // within the truncation of both coordinates of the curve
        double nearest = 1e9;
        for (double x = 0; x <= 40; x += 0.01)
            nearest = std::min(nearest, std::hypot(x - out.x[i], x * x / 20 - out.y[i]));
        EXPECT_LT(nearest, 1.6) << i;
        if (i > 0) {
            // evenly spaced along the path: steps of at most two pixels
            EXPECT_LE(std::abs(out.x[i] - out.x[i - 1]), 2) << i;
            EXPECT_LE(std::abs(out.y[i] - out.y[i - 1]), 2) << i;
        }
    }
}

TEST(Polyline, TooManyOrTooFewVertices)
{
    PolylineSamples out;
    // More than ten, none, or a count that is not one: no vertex is read.
    for (int count : {11, 0, -1, INT_MIN}) {
        PolylineVertices v;
        v.count = count;
        out.count = 55;
        EXPECT_FALSE(ResamplePolyline(v, out)) << count;
        EXPECT_EQ(0, out.count) << count;
    }
    // Segments of 3 and 4 pixels: 7 + 1 points, but three vertices are too
    // few for the spline.
    PolylineVertices three = Vertices({{0, 0}, {3, 1}, {3, 5}});
    EXPECT_FALSE(ResamplePolyline(three, out));
    EXPECT_EQ(8, out.count);
    EXPECT_EQ(3, out.x[7]);
    EXPECT_EQ(5, out.y[7]);
}

TEST(Polyline, ARepeatedVertexIsRefused)
{
    PolylineVertices v = Vertices({{0, 0}, {5, 5}, {5, 5}, {9, 2}, {12, 8}});
    PolylineSamples out;
    EXPECT_FALSE(ResamplePolyline(v, out));
    EXPECT_EQ(5 + 0 + 4 + 6 + 1, out.count);
    EXPECT_EQ(12, out.x[15]);
}

TEST(Polyline, LengthIsLimitedTo1999Points)
{
    PolylineVertices v = Vertices({{0, 0}, {1000, 0}, {1000, 1000}, {3000, 1000}});
    PolylineSamples out;
    ASSERT_TRUE(ResamplePolyline(v, out));
    EXPECT_EQ(2000, out.count);
    EXPECT_EQ(3000, out.x[1999]);
    EXPECT_EQ(1000, out.y[1999]);
}

TEST(Polyline, VerticesAnywhereInTheIntRangeGiveSamplesWithinIt)
{
    // Straight polylines across the whole int range: the samples go from
    // the first vertex to the last without a step back beyond the rounding
    // of single precision, and the ends stay at the ends of the range.
    const int third = 715827882;
    const struct {
        const char* what;
        Points vertices;
        bool xRises, yRises;
    } cases[] = {
        {"along x", {{INT_MIN, 0}, {-third, 0}, {third, 0}, {INT_MAX, 0}}, true, false},
        {"diagonal", {{INT_MIN, INT_MIN}, {-third, -third}, {third, third}, {INT_MAX, INT_MAX}}, true, true},
        {"down y", {{7, INT_MAX}, {7, third}, {7, -third}, {7, INT_MIN}}, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PolylineSamples out;
        ASSERT_TRUE(ResamplePolyline(Vertices(c.vertices), out));
        ASSERT_EQ(2000, out.count);
        EXPECT_EQ(c.vertices.back().first, out.x[1999]);
        EXPECT_EQ(c.vertices.back().second, out.y[1999]);
        EXPECT_LT(std::abs((long long)out.x[0] - c.vertices[0].first), 1024);
        EXPECT_LT(std::abs((long long)out.y[0] - c.vertices[0].second), 1024);
        for (int i = 1; i < out.count; ++i) {
            long long sx = c.xRises ? 1 : -1, sy = c.yRises ? 1 : -1;
            if (c.vertices[0].first == c.vertices.back().first)
                sx = 0;
            if (c.vertices[0].second == c.vertices.back().second)
                sy = 0;
            EXPECT_GT(sx * ((long long)out.x[i] - out.x[i - 1]), -1024) << i;
            EXPECT_GT(sy * ((long long)out.y[i] - out.y[i - 1]), -1024) << i;
        }
    }
    // A zigzag between the ends of the range swings past them: its samples
    // are clipped to the int range and it still ends at its last vertex.
    PolylineSamples out;
    ASSERT_TRUE(ResamplePolyline(Vertices({{INT_MIN, 0}, {INT_MAX, 1}, {INT_MIN, 2}, {INT_MAX, 3}, {0, INT_MAX}}), out));
    EXPECT_EQ(2000, out.count);
    EXPECT_EQ(0, out.x[1999]);
    EXPECT_EQ(INT_MAX, out.y[1999]);
}
