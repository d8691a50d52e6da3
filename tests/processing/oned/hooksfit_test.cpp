#include "processing/oned/hooksfit.h"
#include "tests/processing/oned/hooksrow.h"

#include "base/floatingpoint.h"
#include "base/shell.h"
#include "processing/fitting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

// One evaluation with its input, row record and results; the arrays it
// leaves are freed at the end.
struct Evaluation {
    std::vector<double> values;
    HooksFitInput input;
    HooksResonanceLineInput row;
    HooksLinearResult linear[HOOKS_DEGREES];
    HooksNonLinearResult nonLinear[HOOKS_DEGREES];
    int result = 0;

    Evaluation(const SyntheticRow& r, int degree1, int degree2, int degree3)
    {
        values = r.Values();
        input.lineCount = int(r.centres.size());
        for (size_t k = 0; k < r.centres.size(); ++k) {
            input.lineCentre[k] = r.centres[k];
            row.position[k] = r.Position(k);
        }
        input.dispersion = r.step;
        input.fitFlags[0] = degree1;
        input.fitFlags[1] = degree2;
        input.fitFlags[2] = degree3;
        input.pointCount = r.n;
        input.values = values.data();
    }
    ~Evaluation()
    {
        for (int d = 0; d < HOOKS_DEGREES; ++d)
            FreeHooksArrays(linear[d], nonLinear[d]);
        delete[] row.lambdaScale;
    }
    int Run(int iterations = 50, double epsilon = 1e-5, int propagation = 0)
    {
        input.values = values.data();
        result = EvaluateHooks(input, row, iterations, epsilon, propagation, linear, nonLinear);
        return result;
    }
};

std::string& Protocol()
{
    static std::string text;
    return text;
}

class HooksFit : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitFloatingPoint();
        theHooksDeviation = 0.314;
        Protocol().clear();
        SetProtocolSink([](const char*, const char* text, size_t length) { Protocol().append(text, length); });
    }
    void TearDown() override { SetProtocolSink(nullptr); }
};

TEST_F(HooksFit, NoiselessDegreeOneRowGivesTheLineStrengthsAndCentres)
{
    SyntheticRow r;
    Evaluation e(r, 1, 0, 0);
    ASSERT_EQ(e.Run(), 0);
    EXPECT_EQ(e.linear[0].status, 0);
    EXPECT_EQ(e.nonLinear[0].status, 0);
    EXPECT_NEAR(e.row.gradient, r.step, 1e-12 * r.step);
    EXPECT_NEAR(e.row.constant, r.lambda0, 1e-12 * r.lambda0);
    for (size_t k = 0; k < 2; ++k) {
        SCOPED_TRACE(k);
        EXPECT_NEAR(e.linear[0].nfl[k], r.nfl[k], 1e-6 * r.nfl[k]);
        EXPECT_NEAR(e.nonLinear[0].nfl[k], r.nfl[k], 1e-6 * r.nfl[k]);
        // Centres stay in pixels: they are not converted with the strengths.
        EXPECT_NEAR(e.nonLinear[0].centre[k], r.Position(k), 1e-3);
    }
    EXPECT_NEAR(e.linear[0].background[0], r.background[0], 1e-6);
    EXPECT_NEAR(e.linear[0].background[1], r.background[1], 1e-6 * std::fabs(r.background[1]));
    // Degree 1 has neither C nor D.
    for (int i : {2, 3}) {
        EXPECT_EQ(e.linear[0].background[i], 0.0);
        EXPECT_EQ(e.linear[0].backgroundError[i], 0.0);
    }
    // Unflagged degrees get no arrays.
    for (int d : {1, 2}) {
        EXPECT_EQ(e.linear[d].corrected, nullptr);
        EXPECT_EQ(e.linear[d].linearModel, nullptr);
        EXPECT_EQ(e.nonLinear[d].model, nullptr);
    }
    // Two lines: the straight line through both, without protocol lines.
    EXPECT_EQ(Protocol(), "");
}

TEST_F(HooksFit, PropagatedErrorsWeightTheLineFits)
{
    SyntheticRow r;
    r.noise = 0.314;
    Evaluation plain(r, 1, 0, 0), propagated(r, 1, 0, 0);
    ASSERT_EQ(plain.Run(), 0);
    ASSERT_EQ(propagated.Run(50, 1e-5, 1), 0);
    // The linear fit is the same; the line fits see other weights.
    EXPECT_EQ(propagated.linear[0].nfl[0], plain.linear[0].nfl[0]);
    EXPECT_EQ(propagated.linear[0].variance, plain.linear[0].variance);
    for (size_t k = 0; k < 2; ++k) {
        SCOPED_TRACE(k);
        EXPECT_NE(propagated.nonLinear[0].variance[k], plain.nonLinear[0].variance[k]);
        EXPECT_NEAR(propagated.nonLinear[0].nfl[k], r.nfl[k], 3.0 * propagated.nonLinear[0].nflError[k]);
    }
}

TEST_F(HooksFit, HigherDegreesGiveTheCorrectedPhaseOfTheirBackground)
{
    struct Case {
        int degree;
        double c, d;
    };
    for (Case c : {Case{2, 4e12, 0.0}, Case{3, 4e12, -2e18}}) {
        SCOPED_TRACE(c.degree);
        SyntheticRow r;
        r.background[2] = c.c;
        r.background[3] = c.d;
        Evaluation e(r, 0, c.degree == 2, c.degree == 3);
        ASSERT_EQ(e.Run(), 0);
        const HooksLinearResult& lin = e.linear[c.degree - 1];
        ASSERT_EQ(lin.status, 0);
        int compared = 0;
        for (int j = 0; j < r.n; ++j) {
            if (!IsValid(e.values[size_t(j)]))
                continue;
            ASSERT_NEAR(lin.corrected[j], r.Resonant(j), 1e-6) << "pixel " << j;
            ++compared;
        }
        EXPECT_GT(compared, r.n - 3);
        for (size_t k = 0; k < 2; ++k)
            EXPECT_NEAR(lin.nfl[k], r.nfl[k], 1e-6 * r.nfl[k]);
        // Over 10 nm the background terms are nearly collinear; the fit
        // still tells them apart.
        EXPECT_NEAR(lin.background[2], c.c, 1e-3 * std::fabs(c.c));
        EXPECT_NEAR(lin.background[3], c.d, 1e-3 * std::fabs(c.d));
        if (c.degree == 2) {
            EXPECT_EQ(lin.background[3], 0.0);
            EXPECT_EQ(lin.backgroundError[3], 0.0);
        }
    }
}

TEST_F(HooksFit, NoisyRowHasItsChiSquareAndStrengthsWithinTheirErrors)
{
    SyntheticRow r;
    r.noise = 0.314;
    for (unsigned seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        r.seed = seed;
        Evaluation e(r, 1, 0, 0);
        ASSERT_EQ(e.Run(), 0);
        const HooksLinearResult& lin = e.linear[0];
        const HooksNonLinearResult& non = e.nonLinear[0];
        EXPECT_GE(non.status, 0);
        EXPECT_NEAR(lin.variance, 1.0, 3.0 * lin.varianceError);
        for (size_t k = 0; k < 2; ++k) {
            SCOPED_TRACE(k);
            EXPECT_NEAR(lin.nfl[k], r.nfl[k], 3.0 * lin.nflError[k]);
            EXPECT_NEAR(non.nfl[k], r.nfl[k], 3.0 * non.nflError[k]);
            EXPECT_NEAR(non.variance[k], 1.0, 3.0 * non.varianceError[k]);
            EXPECT_GT(lin.nflError[k], 0.0);
            EXPECT_GT(non.nflError[k], 0.0);
        }
    }
}

TEST_F(HooksFit, StatusesFollowFromTheFittingCodes)
{
    EXPECT_EQ(HooksLinearStatus(FIT_OK), 0);
    EXPECT_EQ(HooksLinearStatus(FIT_SINGULAR), -2);
    EXPECT_EQ(HooksLinearStatus(FIT_NO_MEMORY), -1);
    EXPECT_EQ(HooksLinearStatus(FIT_NOTHING_TO_FIT), -5);
    EXPECT_EQ(HooksLineFitStatus(FIT_OK), 0);
    EXPECT_EQ(HooksLineFitStatus(FIT_ITERATION_LIMIT), 1);
    EXPECT_EQ(HooksLineFitStatus(FIT_NO_MEMORY), -1);
    EXPECT_EQ(HooksLineFitStatus(FIT_SINGULAR), -3);
    EXPECT_EQ(HooksLineFitStatus(FIT_NOTHING_TO_FIT), -3);
}

bool AllInvalid(const double* a, int n)
{
    for (int j = 0; j < n; ++j)
        if (IsValid(a[j]))
            return false;
    return true;
}

TEST_F(HooksFit, EachStatusArisesWhereItShould)
{
    // Not found lines leave too few for the lambda scale: nothing is made.
    {
        SyntheticRow r;
        Evaluation e(r, 1, 0, 0);
        e.row.notFound[1] = 1;
        EXPECT_EQ(e.Run(), -1);
        EXPECT_EQ(e.row.lambdaScale, nullptr);
        EXPECT_EQ(e.linear[0].corrected, nullptr);
    }
    // No valid phase value: the normal equations are singular; the line
    // fits are not run and keep what the caller put there.
    {
        SyntheticRow r;
        Evaluation e(r, 1, 0, 0);
        for (double& v : e.values)
            v = theInvalidValue;
        e.nonLinear[0].status = 77;
        e.nonLinear[0].nfl[0] = 5.0;
        EXPECT_EQ(e.Run(), -1);
        EXPECT_EQ(e.linear[0].status, -2);
        EXPECT_EQ(e.nonLinear[0].status, 77);
        EXPECT_EQ(e.nonLinear[0].nfl[0], 5.0);
        ASSERT_NE(e.linear[0].corrected, nullptr);
        EXPECT_TRUE(AllInvalid(e.linear[0].corrected, r.n));
        EXPECT_TRUE(AllInvalid(e.linear[0].linearModel, r.n));
        EXPECT_TRUE(AllInvalid(e.nonLinear[0].model, r.n));
    }
    // The first line's segment holds no valid value: its fit fails, the
    // second line is not fitted and no model is made.
    {
        SyntheticRow r;
        Evaluation e(r, 1, 0, 0);
        for (int j = 0; j < 205; ++j)
            e.values[size_t(j)] = theInvalidValue;
        EXPECT_EQ(e.Run(), 0);
        EXPECT_EQ(e.linear[0].status, 0);
        EXPECT_EQ(e.nonLinear[0].status, -3);
        EXPECT_EQ(e.nonLinear[0].nfl[1], 0.0);
        EXPECT_EQ(e.nonLinear[0].centre[1], 0.0);
        EXPECT_TRUE(AllInvalid(e.nonLinear[0].model, r.n));
    }
    // The last of three lines is not on this row: it is not fitted, keeps
    // zero entries and adds nothing to the model.
    {
        SyntheticRow r;
        r.centres = {503e-9, 507e-9, 509e-9};
        r.nfl = {1e20, 5e19, 2e19};
        Evaluation e(r, 1, 0, 0);
        e.row.notFound[2] = 1;
        EXPECT_EQ(e.Run(), 0);
        EXPECT_EQ(e.nonLinear[0].status, -4);
        EXPECT_NEAR(e.nonLinear[0].nfl[1], r.nfl[1], 1e-6 * r.nfl[1]);
        EXPECT_EQ(e.nonLinear[0].nfl[2], 0.0);
        EXPECT_EQ(e.nonLinear[0].centre[2], 0.0);
        EXPECT_EQ(e.nonLinear[0].variance[2], 0.0);
        // Two found lines: the straight line, no protocol lines.
        EXPECT_EQ(Protocol(), "");
        const int at = int(r.Position(2));
        ASSERT_TRUE(IsValid(e.nonLinear[0].model[at]));
        double l = r.Lambda(at), model = 0.0;
        for (size_t k = 0; k < 2; ++k) {
            double c = r.centres[k];
            model += r.nfl[k] / kHooksNflPerStrength * c * c * l / (l * l - c * c);
        }
        EXPECT_NEAR(e.nonLinear[0].model[at], model, 1e-6 * std::fabs(model));
    }
    // The precision cannot be reached in a single iteration.
    {
        SyntheticRow r;
        r.noise = 0.314;
        Evaluation e(r, 1, 0, 0);
        EXPECT_EQ(e.Run(1, 0.0), 0);
        EXPECT_EQ(e.nonLinear[0].status, 1);
    }
}

TEST_F(HooksFit, LambdaScaleTakesItsFormFromTheNumberOfLines)
{
    double gradient = 0.0, constant = 0.0;
    // One line: the dispersion through its position.
    const double onePosition[] = {10.0}, oneCentre[] = {500e-9};
    double* s = FitLambdaScale(onePosition, oneCentre, 0.02e-9, 50, 1, 1, &gradient, &constant);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(gradient, 0.02e-9);
    EXPECT_NEAR(s[10], 500e-9, 1e-22);
    EXPECT_NEAR(s[0], 500e-9 - 10 * 0.02e-9, 1e-22);
    delete[] s;
    // Two lines: through both points.
    const double twoPositions[] = {10.0, 30.0}, twoCentres[] = {500e-9, 501e-9};
    s = FitLambdaScale(twoPositions, twoCentres, 0.0, 50, 2, 1, &gradient, &constant);
    ASSERT_NE(s, nullptr);
    EXPECT_NEAR(s[10], 500e-9, 1e-21);
    EXPECT_NEAR(s[30], 501e-9, 1e-21);
    delete[] s;
    EXPECT_EQ(Protocol(), "");
    // Three lines: the least-squares line, reported with its errors.
    const double threePositions[] = {0.0, 10.0, 20.0}, threeCentres[] = {1.0, 2.0, 4.0};
    s = FitLambdaScale(threePositions, threeCentres, 0.0, 5, 3, 1, &gradient, &constant);
    ASSERT_NE(s, nullptr);
    EXPECT_DOUBLE_EQ(gradient, 0.15);
    EXPECT_NEAR(constant, 5.0 / 6.0, 1e-12);
    EXPECT_DOUBLE_EQ(s[4], constant + 4 * gradient);
    delete[] s;
    char expected[200];
    snprintf(expected, sizeof expected,
             "\n Fit for lambda scale: Gradient = %lg +/- %lg\n                       Constant = %lg +/- %lg",
             gradient, std::sqrt(1.0 / 200.0), constant, std::sqrt(5.0 / 6.0));
    EXPECT_EQ(Protocol(), expected);
    // Three lines at one position leave no line to fit.
    const double samePositions[] = {5.0, 5.0, 5.0};
    EXPECT_EQ(FitLambdaScale(samePositions, threeCentres, 0.0, 5, 3, 1, &gradient, &constant), nullptr);
}

TEST_F(HooksFit, EqualPositionsMakeEverythingInvalid)
{
    SyntheticRow r;
    Evaluation e(r, 1, 0, 0);
    e.row.position[1] = e.row.position[0];
    EXPECT_EQ(e.Run(), -1);
    ASSERT_NE(e.row.lambdaScale, nullptr);
    EXPECT_TRUE(AllInvalid(e.row.lambdaScale, r.n));
    EXPECT_TRUE(AllInvalid(e.linear[0].corrected, r.n));
    EXPECT_TRUE(AllInvalid(e.linear[0].linearModel, r.n));
    EXPECT_TRUE(AllInvalid(e.nonLinear[0].model, r.n));
}

TEST_F(HooksFit, WithoutAFlagOnlyTheLambdaScaleIsMade)
{
    SyntheticRow r;
    Evaluation e(r, 0, 0, 0);
    EXPECT_EQ(e.Run(), 0);
    ASSERT_NE(e.row.lambdaScale, nullptr);
    EXPECT_NEAR(e.row.lambdaScale[100], r.Lambda(100), 1e-20);
    for (int d = 0; d < HOOKS_DEGREES; ++d) {
        EXPECT_EQ(e.linear[d].corrected, nullptr);
        EXPECT_EQ(e.linear[d].linearModel, nullptr);
        EXPECT_EQ(e.nonLinear[d].model, nullptr);
    }
}

// A linear fit on exactly representable wavelengths 1 + j / 8 around one
// line at 2: two pixels span 0.25.
struct ExactLine {
    static const int n = 17;
    double lambda[n], values[n], corrected[n], model[n];
    const double centre = 2.0;
    const double strength = 3.0;
    ExactLine()
    {
        for (int j = 0; j < n; ++j) {
            double l = lambda[j] = 1.0 + j / 8.0;
            values[j] = (l == centre ? 1e6 : strength * centre * centre * l / (l * l - centre * centre)) + 0.5 +
                        0.25 / l;
        }
    }
};

TEST_F(HooksFit, PixelsWithinTwoPixelsOfALineTakeNoPartAndHaveNoLinearModel)
{
    // The pixel at the line centre itself holds a value: its basis is no
    // number and would poison every normal equation.
    ExactLine x;
    HooksLinearResult result;
    ASSERT_EQ(FitSellmeierLinear(x.values, x.lambda, x.n, 1, &x.centre, 1, result, x.corrected, nullptr,
                                 x.model),
              0);
    EXPECT_NEAR(result.nfl[0], x.strength, 1e-9);
    EXPECT_NEAR(result.background[0], 0.5, 1e-9);
    EXPECT_NEAR(result.background[1], 0.25, 1e-9);
    for (int j = 0; j < x.n; ++j) {
        SCOPED_TRACE(j);
        bool inBand = std::fabs(x.lambda[j] - x.centre) <= 0.25;  // 1.75 and 2.25 included
        EXPECT_EQ(IsValid(x.model[j]) == 0, inBand);
        // The corrected phase is there wherever the phase is.
        EXPECT_NEAR(x.corrected[j], x.values[j] - 0.5 - 0.25 / x.lambda[j], 1e-6);
    }
}

TEST_F(HooksFit, InvalidPhaseIsLeftOutButKeepsItsLinearModel)
{
    ExactLine x;
    x.values[3] = theInvalidValue;
    HooksLinearResult result;
    double errors[ExactLine::n];
    ASSERT_EQ(FitSellmeierLinear(x.values, x.lambda, x.n, 1, &x.centre, 1, result, x.corrected, errors,
                                 x.model),
              0);
    EXPECT_NEAR(result.nfl[0], x.strength, 1e-9);
    EXPECT_FALSE(IsValid(x.corrected[3]));
    EXPECT_TRUE(IsValid(x.model[3]));
    // With an error array every pixel gets the background's errors plus the
    // deviation.
    for (int j = 0; j < x.n; ++j)
        EXPECT_NEAR(errors[j], result.backgroundError[0] + result.backgroundError[1] / x.lambda[j] + 0.314, 1e-12);
}

TEST_F(HooksFit, TheLineModelIsInvalidWithinTwoPixelsOfEachFittedCentre)
{
    SyntheticRow r;
    Evaluation e(r, 1, 0, 0);
    ASSERT_EQ(e.Run(), 0);
    const HooksNonLinearResult& non = e.nonLinear[0];
    for (int j = 0; j < r.n; ++j) {
        bool near = std::fabs(non.centre[0] - j) <= 2.0 || std::fabs(non.centre[1] - j) <= 2.0;
        EXPECT_EQ(IsValid(non.model[j]) == 0, near) << "pixel " << j;
    }
    EXPECT_NEAR(non.model[50], r.Resonant(50), 1e-6 * std::fabs(r.Resonant(50)));
}

TEST_F(HooksFit, SegmentsOutsideTheRowAreClampedToIt)
{
    // The second line's position lies far right of the row, so the mean
    // wavelength of the two lines falls beyond its end: the first line owns
    // the whole row, the second has no pixel left and its fit fails.
    SyntheticRow r;
    r.centres = {503e-9, 530e-9};
    Evaluation e(r, 1, 0, 0);
    EXPECT_EQ(e.Run(), 0);
    EXPECT_EQ(e.nonLinear[0].status, -3);
    EXPECT_NEAR(e.nonLinear[0].nfl[0], r.nfl[0], 1e-6 * r.nfl[0]);

    // The same with the lines' order reversed on the row: the first bound
    // lies before the row's start and the first line has no pixel.
    SyntheticRow left;
    left.centres = {470e-9, 503e-9};
    Evaluation f(left, 1, 0, 0);
    EXPECT_EQ(f.Run(), 0);
    EXPECT_EQ(f.nonLinear[0].status, -3);
}

TEST_F(HooksFit, SettersRefuseWhatTheFitsCannotUse)
{
    const int iterations = theFitIterations;
    const double epsilon = theFitEpsilon;
    EXPECT_FALSE(SetFitIterations(0));
    EXPECT_EQ(theFitIterations, iterations);
    EXPECT_TRUE(SetFitIterations(1));
    EXPECT_EQ(theFitIterations, 1);
    EXPECT_FALSE(SetFitEpsilon(-1e-05));
    EXPECT_FALSE(SetFitEpsilon(std::numeric_limits<double>::quiet_NaN()));
    EXPECT_EQ(theFitEpsilon, epsilon);
    EXPECT_TRUE(SetFitEpsilon(0.0));
    EXPECT_EQ(theFitEpsilon, 0.0);
    EXPECT_TRUE(SetFitErrorPropagation(1));
    EXPECT_EQ(theFitErrorPropagation, 1);
    theFitIterations = iterations;
    theFitEpsilon = epsilon;
    theFitErrorPropagation = 0;
}

} // namespace
