/*
 * Tests the floating-point helpers of base: the bit patterns of the special values and sign-aware
 * classification, min and max that skip invalid operands, and the text readers. One reader takes
 * the typed notation with words, arithmetic and comma decimals, and another takes strict data
 * tokens that must match strtod bit for bit. Further tests cover the byte and int readers with
 * their range rules, how invalid values are formatted and reported through scripted message boxes
 * or the protocol during a batch, and byte swaps, powers of two and ProtocolPrintf. The fixture
 * calls InitFloatingPoint before each test and restores thePi afterwards.
 */
#include "base/floatingpoint.h"
#include "base/seams.h"
#include "base/shell.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Compares bits rather than doubles because a NaN never compares equal and its sign shows only in
// its bits; memcpy reads the bytes without aliasing a double through an integer pointer.
uint64_t Bits(double v)
{
    uint64_t b;
    memcpy(&b, &v, 8);
    return b;
}

class FloatingPoint : public ::testing::Test {
protected:
    // Runs before every test, so the special values compared below are set up.
    void SetUp() override { InitFloatingPoint(); }
    // SetPhaseJump changes thePi in one test, so it is restored here and the change does not carry
    // into later tests.
    void TearDown() override { thePi = 3.141592653589793; }
};

} // namespace

TEST_F(FloatingPoint, SpecialValuesHaveTheirBitPatterns)
{
    // The infinities have an all-ones exponent and a zero mantissa, and both NaNs also set the top
    // mantissa bit; theIndefiniteValue differs from theInvalidValue only in the sign bit.
    EXPECT_EQ(0x7FF0000000000000ull, Bits(thePlusInfinity));
    EXPECT_EQ(0xFFF0000000000000ull, Bits(theMinusInfinity));
    EXPECT_EQ(0x7FF8000000000000ull, Bits(theInvalidValue));
    EXPECT_EQ(0xFFF8000000000000ull, Bits(theIndefiniteValue));
}

TEST_F(FloatingPoint, ClassificationBySignAndKind)
{
    // IsValid returns the sign of a finite value (-0.0 counts as negative) and 0 for NaN or
    // infinity; IsNaN and IsInfinite likewise return the sign of a matching value, and
    // SentinelSign recognises only ±DBL_MAX.
    EXPECT_EQ(1, IsValid(+0.0));
    EXPECT_EQ(-1, IsValid(-0.0));
    EXPECT_EQ(-1, IsValid(-3.0));
    EXPECT_EQ(1, IsValid(DBL_MAX));
    EXPECT_EQ(1, IsValid(5e-324));
    EXPECT_EQ(0, IsValid(theInvalidValue));
    EXPECT_EQ(0, IsValid(theIndefiniteValue));
    EXPECT_EQ(0, IsValid(thePlusInfinity));
    EXPECT_EQ(0, IsValid(theMinusInfinity));
    EXPECT_EQ(1, IsNaN(theInvalidValue));
    EXPECT_EQ(-1, IsNaN(theIndefiniteValue));
    EXPECT_EQ(0, IsNaN(thePlusInfinity));
    EXPECT_EQ(1, IsInfinite(thePlusInfinity));
    EXPECT_EQ(-1, IsInfinite(theMinusInfinity));
    EXPECT_EQ(1, SentinelSign(DBL_MAX));
    EXPECT_EQ(-1, SentinelSign(-DBL_MAX));
    EXPECT_EQ(0, SentinelSign(1.0));
    EXPECT_EQ(1, IsMaxSentinel(DBL_MAX));
    EXPECT_EQ(1, IsMinSentinel(-DBL_MAX));
}

TEST_F(FloatingPoint, MinAndMaxOfValidValues)
{
    // An invalid or infinite operand is skipped, so the other one wins; with two invalid operands
    // MaxValid gives theInvalidValue and MinValid gives theIndefiniteValue, which only the bits
    // tell apart.
    EXPECT_EQ(2.0, MinValid(theInvalidValue, 2.0));
    EXPECT_EQ(2.0, MaxValid(2.0, thePlusInfinity));
    EXPECT_EQ(-1.0, MinValid(-1.0, 3.0));
    EXPECT_EQ(Bits(theInvalidValue), Bits(MaxValid(theInvalidValue, theInvalidValue)));
    EXPECT_EQ(Bits(theIndefiniteValue), Bits(MinValid(theInvalidValue, theInvalidValue)));
}

struct NumberCase {
    const char* text;
    double expected;  // NaN compares by bits with theInvalidValue
};

TEST_F(FloatingPoint, ParseNumberReadsTheInputNotation)
{
    const double pi = 3.141592653589793;
    // The notation reads max, min, pi and inf in any case, chains * and / from left to right,
    // takes a comma as the decimal point and multiplies a number written right before pi; so
    // "2*3/4" is 6/4 = 1.5, "2*max" stays DBL_MAX, "6/" ignores the missing divisor and "12abc"
    // stops at the first unknown character.
    const NumberCase cases[] = {
        {"max", DBL_MAX}, {"Min", -DBL_MAX}, {"2*max", DBL_MAX}, {"MAX/2", DBL_MAX},
        {"2*3/4", 1.5}, {"6/", 6.0}, {"/2", 0.0}, {"1,5", 1.5}, {"3,5*2", 7.0},
        {"pi/2", pi / 2}, {"-pi", -pi}, {"PI", pi}, {"+PI", pi}, {"2PI", 2 * pi},
        {"0.5PI", pi / 2}, {"0pi", 0.0}, {"-0pi", 0.0}, {"+0pi", 0.0}, {".0pi", 0.0},
        {"  -pi", -pi}, {"-inf", -INFINITY}, {"+inf", INFINITY}, {"inf", INFINITY},
        {"", 0.0}, {"abc", 0.0}, {"12abc", 12.0}, {"2*-3", -6.0}, {"1e3", 1000.0},
    };
    for (const NumberCase& c : cases)
        EXPECT_EQ(c.expected, ParseNumber(c.text)) << c.text;
    // nan, invalid and a null text all give theInvalidValue, and Atod agrees with ParseNumber.
    EXPECT_EQ(Bits(theInvalidValue), Bits(ParseNumber("nan")));
    EXPECT_EQ(Bits(theInvalidValue), Bits(ParseNumber("invalid")));
    EXPECT_EQ(Bits(theInvalidValue), Bits(ParseNumber(nullptr)));
    EXPECT_EQ(ParseNumber("2*3/4"), Atod("2*3/4"));
}

TEST_F(FloatingPoint, TypedPiIsPiWhateverThePhaseJump)
{
    const double pi = 3.141592653589793;
    // Afterwards thePi holds 2.5, yet a typed pi still reads as the true constant.
    ASSERT_TRUE(SetPhaseJump(2.5));
    EXPECT_EQ(pi, ParseNumber("PI"));
    EXPECT_EQ(2 * pi, ParseNumber("2PI"));
    EXPECT_EQ(-pi, ParseNumber("-PI"));
    EXPECT_EQ(pi / 2, ParseNumber("pi/2"));
    EXPECT_EQ(2.5, thePi);
}

TEST_F(FloatingPoint, ParseNumberConvertsOnlyTheFirstCharactersOfALongText)
{
    // The longest number a value format prints converts whole ...
    std::string digits(300, '1');
    // Three hundred ones convert whole to about 1.11e299; the tolerance of 1e285 allows for
    // rounding in the last digits.
    EXPECT_NEAR(1.111111111111111e299, ParseNumber(digits.c_str()), 1e285);
    // ... a typed text beyond the copy from its first characters: here
    // "1." and zeros, without the exponent that follows them.
    std::string cut = "1." + std::string(kMaxNumberTokenLength - 2, '0') + "1e5";
    EXPECT_EQ(1.0, ParseNumber(cut.c_str()));
}

TEST_F(FloatingPoint, ParseDataValueReadsTheTokenNotation)
{
    // Data tokens know no max, pi or arithmetic: "max" reads 0, "2*3" stops at the star with 2,
    // and "1,5,7" ends at the second comma with 1.5.
    const NumberCase cases[] = {
        {"1,5", 1.5}, {"1,5,7", 1.5}, {"-inf", -INFINITY}, {"+INF", INFINITY},
        {"inf", INFINITY}, {"2.5e-3", 2.5e-3}, {"max", 0.0}, {"pi", 0.0}, {"2*3", 2.0},
    };
    for (const NumberCase& c : cases)
        EXPECT_EQ(c.expected, ParseDataValue(c.text)) << c.text;
    // Every NaN spelling, signed or with a payload, yields theInvalidValue's bits, so its sign is
    // dropped.
    for (const char* nan : {"-NAN", "nan", "+nan", "NaN(123)"})
        EXPECT_EQ(Bits(theInvalidValue), Bits(ParseDataValue(nan))) << nan;
    EXPECT_EQ(Bits(theInvalidValue), Bits(ParseDataValue(nullptr)));
}

TEST_F(FloatingPoint, DataTokensConvertWholeOrNotAtAll)
{
    // "%+#.40f" of -DBL_MAX prints a sign, 309 integer digits, the point and 40 decimals; the
    // buffer holds the token limit plus the terminator.
    char widest[kMaxNumberTokenLength + 1];
    snprintf(widest, sizeof widest, "%+#.40f", -DBL_MAX);
    const std::string longest(kMaxNumberTokenLength, '1');
    const struct {
        std::string token;
        bool converts;
        double value;
    } cases[] = {
        {widest, true, -DBL_MAX},  // the longest number a value format prints
        {longest.substr(0, 309) + ",5", true, 1.111111111111111e308},
        {"0." + std::string(kMaxNumberTokenLength - 3, '0') + "1", true, 0.0},
        {longest + "1", false, 0.0},
        {"1" + std::string(599, '0'), false, 0.0},
        {std::string(kMaxNumberTokenLength + 1, 'x') + "nan", false, 0.0},
    };
    // v starts at -7, so the zero that a refused token must write is visible.
    for (const auto& c : cases) {
        double v = -7;
        EXPECT_EQ(c.converts, ParseDataToken(c.token.c_str(), &v)) << c.token;
        // The tolerance scales with |value|, so it is zero where 0 is expected: refusals and the
        // tiny token that underflows to zero must give exactly 0.
        EXPECT_NEAR(c.value, v, std::fabs(c.value) * 1e-15) << c.token;
    }
}

TEST_F(FloatingPoint, DataTokensOfPlainDecimalsReadAsStrtodReadsThem)
{
    // Plain decimals take a one-pass road; every token must come out as
    // the C library converts it, bit for bit, and fail where it fails.
    std::string longDigits = "0." + std::string(250, '3') + "7";
    const char* tokens[] = {"0", "-0", "0.1", "-.5", "5.", "1e", "1e+", "1e-5x", "1-2",
                            "2.2250738585072011e-308", "4.9e-324", "2e-400", "1e400",
                            "-1.7976931348623157e308", "123456789012345678901234567890",
                            "9007199254740993", "0.30000000000000004", "--1", "-", ".",
                            "e5", "1.5.3", "00012", longDigits.c_str()};
    // strtod converts nothing when end stays at t. Converted values must match bit for bit: "1e"
    // and "1-2" read 1, and "9007199254740993" rounds to 2^53.
    for (const char* t : tokens) {
        char* end = nullptr;
        double expected = strtod(t, &end);
        bool converts = end != t;
        double v = -7;
        EXPECT_EQ(converts, ParseDataToken(t, &v)) << t;
        if (converts) {
            EXPECT_EQ(Bits(expected), Bits(v)) << t;
        }
    }
}

TEST_F(FloatingPoint, ParseByteAcceptsOneNumberInRange)
{
    // The result is the value 0 to 255, or -1 for empty text, trailing junk, anything out of range
    // or digits too long to hold; surrounding spaces are accepted.
    EXPECT_EQ(0, ParseByte("0"));
    EXPECT_EQ(255, ParseByte(" 255 "));
    EXPECT_EQ(-1, ParseByte("256"));
    EXPECT_EQ(-1, ParseByte("-1"));
    EXPECT_EQ(-1, ParseByte(""));
    EXPECT_EQ(-1, ParseByte("12x"));
    EXPECT_EQ(-1, ParseByte("99999999999999999999"));
}

TEST_F(FloatingPoint, TypedIntsReadAsAtolButSaturateOutsideTheIntRange)
{
    const struct {
        const char* text;
        int expected;
    } cases[] = {
        {"42", 42},
        {"  -7", -7},
        {"+12abc", 12},
        {"3.9", 3},
        {"abc", 0},
        {"", 0},
        {"-", 0},
        {"2147483647", INT_MAX},
        {"-2147483648", INT_MIN},
        {"4294967297", INT_MAX},       // would wrap to 1
        {"4294967346", INT_MAX},       // would wrap to 50
        {"-4294967297", INT_MIN},
        {"99999999999999999999999", INT_MAX},
        {"-99999999999999999999999", INT_MIN},
    };
    // Leading spaces, a sign and trailing junk are handled as atol handles them, but values beyond
    // the int range clamp to INT_MAX or INT_MIN instead of wrapping.
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, ParseTypedInt(c.text)) << '"' << c.text << '"';
    EXPECT_EQ(0, ParseTypedInt(nullptr));
}

TEST_F(FloatingPoint, TypedNumbersReadOnlyTextsThatBeginWithANumber)
{
    // The outputs start at this value, so a refusal that writes anything shows up.
    const double kRefused = -12345.0;  // left in place by a refusal
    const struct {
        const char* text;
        bool number;
        int asInt;
        double asDouble;
    } cases[] = {
        {"abc", false, 0, 0},
        {"", false, 0, 0},
        {"   ", false, 0, 0},
        {"-", false, 0, 0},
        {"+.", false, 0, 0},
        {"x5", false, 0, 0},
        {"- 5", false, 0, 0},
        {"e5", false, 0, 0},
        {"*2", false, 0, 0},
        {"a max", false, 0, 0},
        {"(1)", false, 0, 0},
        {"3.5", true, 3, 3.5},
        {"5x", true, 5, 5.0},
        {" -7", true, -7, -7.0},
        {"+12", true, 12, 12.0},
        {".5", true, 0, 0.5},
        {"-,5", true, 0, -0.5},
        {"2*3/4", true, 2, 1.5},
        {"Pi", true, 0, M_PI},
        {"-pi/2", true, 0, -M_PI / 2},
        {"max", true, 0, DBL_MAX},
        {"Min", true, 0, -DBL_MAX},
        {"-inf", true, 0, -INFINITY},
        {"99999999999", true, INT_MAX, 99999999999.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE('"' + std::string(c.text) + '"');
        // int(kRefused) is -12345, the int counterpart of the marker.
        int i = int(kRefused);
        double d = kRefused;
        // A text is a number only if, after leading spaces, it starts with a digit, a sign or
        // point followed by a digit, or a word of the notation; "- 5" fails on the space and "-,5"
        // passes because the comma is a point. As int, "2*3/4" reads only the leading 2 and
        // "99999999999" clamps.
        EXPECT_EQ(c.number, IsTypedNumber(c.text));
        EXPECT_EQ(c.number, ReadTypedInt(c.text, &i));
        EXPECT_EQ(c.number, ReadTypedDouble(c.text, &d));
        EXPECT_EQ(c.number ? c.asInt : int(kRefused), i);
        EXPECT_EQ(c.number ? c.asDouble : kRefused, d);
    }
    // The words of the notation that read as invalid values are numbers of
    // it too; the caller's range check refuses them.
    for (const char* text : {"nan", " INVALID", "+inf"}) {
        // These read as numbers but hold invalid values, which IsValid reports as 0.
        double d = 0.0;
        EXPECT_TRUE(ReadTypedDouble(text, &d)) << text;
        EXPECT_EQ(0, IsValid(d)) << text;
    }
    EXPECT_FALSE(IsTypedNumber(nullptr));
}

TEST_F(FloatingPoint, FormatValueNamesTheInvalidValues)
{
    struct Case {
        double v;
        const char* text;
    };
    // Finite values use the caller's format ("%.4g" makes 1.23456 into "1.235"); infinities are
    // named with their sign and both NaNs as "Invalid".
    const Case cases[] = {{1.23456, "1.235"}, {-0.5, "-0.5"}, {thePlusInfinity, "+Infinity"},
                          {theMinusInfinity, "-Infinity"}, {theInvalidValue, "Invalid"},
                          {theIndefiniteValue, "Invalid"}};
    for (const Case& c : cases) {
        char out[32];
        FormatValue(out, sizeof out, "%.4g", c.v);
        EXPECT_STREQ(c.text, out);
    }
}

TEST_F(FloatingPoint, CheckedConversionsReportInvalidResults)
{
    // ResetSeams empties the queue of scripted boxes, and strict scripting makes any box shown
    // without a script fail. Each ScriptMessageBox queues one expected box with its answer, the
    // first with its full text and the second, for vAtod("max"), with a null text.
    ResetSeams();
    SetStrictScripting(true);
    ScriptMessageBox(MSG_ERROR, "Floating Point Error",
                     "Invalid Floating Point Value Encountered\nReturn Value of  \"inf\"  may "
                     "result in CORRUPTED data\n[ Function:  vAtod() ]",
                     ANSWER_OK);
    EXPECT_EQ(INFINITY, vAtod("inf"));
    ScriptMessageBox(MSG_ERROR, "Floating Point Error", nullptr, ANSWER_OK);
    EXPECT_EQ(DBL_MAX, vAtod("max"));
    EXPECT_EQ(DBL_MAX, vmAtod("max"));  // the sentinel passes silently
    EXPECT_EQ(2.0, vmAtod("2"));
    // No box is left over: vAtod reported both inf and the sentinel, while vmAtod reported
    // neither.
    EXPECT_EQ(0u, PendingScriptedBoxes());
    ResetSeams();
}

TEST_F(FloatingPoint, ReportDuringABatchGoesToTheProtocol)
{
    // Static so that the captureless lambda, which converts to a plain function pointer, can reach
    // it.
    static std::string captured;
    captured.clear();
    SetProtocolSink([](const char*, const char* text, size_t) { captured += text; });
    ResetSeams();
    SetStrictScripting(true);  // any box would fail the test
    // While a batch runs, the report goes to the protocol sink instead of a box, so strict
    // scripting would fail on any box shown.
    theBatchRunning = 1;
    double out = ReportInvalidDouble(theIndefiniteValue, "vmAtod");
    theBatchRunning = 0;
    SetProtocolSink(nullptr);
    EXPECT_EQ(Bits(theIndefiniteValue), Bits(out));
    // The protocol text starts with a newline and prints theIndefiniteValue as "-nan".
    EXPECT_EQ(0u, captured.find("\nInvalid Floating Point Value Encountered\nReturn Value of  \"-nan\""));
    EXPECT_NE(std::string::npos, captured.find("[ Function:  vmAtod() ]"));
    SetStrictScripting(false);
}

TEST(ByteOrder, SwapsAndHostOrder)
{
    EXPECT_EQ(0x3412, ByteSwap16(0x1234));
    EXPECT_EQ(0x78563412u, ByteSwap32(0x12345678u));
    EXPECT_EQ(0xEFCDAB8967452301ull, ByteSwap64(0x0123456789ABCDEFull));
    uint16_t probe = 1;
    unsigned char first;
    // On a little-endian host the first byte of the value 1 is 1, so a zero first byte means
    // big-endian.
    memcpy(&first, &probe, 1);
    EXPECT_EQ(first == 0, IsBigEndian());
}

TEST(PowersOf2, AsTheFftPaddingNeedsThem)
{
    // NextPowerOf2 rounds up, with 0 giving 1 and 2^30 + 1 giving 2^30; PrevPowerOf2 rounds down
    // with 0 giving 0; ArePowersOf2 needs both arguments to be powers of two, and 0 is not one.
    EXPECT_EQ(1, NextPowerOf2(0));
    EXPECT_EQ(1, NextPowerOf2(1));
    EXPECT_EQ(4, NextPowerOf2(3));
    EXPECT_EQ(1024, NextPowerOf2(1024));
    EXPECT_EQ(1 << 30, NextPowerOf2((1u << 30) + 1));
    EXPECT_EQ(0, PrevPowerOf2(0));
    EXPECT_EQ(4, PrevPowerOf2(5));
    EXPECT_EQ(8, PrevPowerOf2(8));
    EXPECT_FALSE(ArePowersOf2(0, 8));
    EXPECT_TRUE(ArePowersOf2(512, 8));
    EXPECT_FALSE(ArePowersOf2(512, 12));
}

TEST(ProtocolPrintf, FormatsLongTextsWithoutTruncation)
{
    static std::string captured;
    captured.clear();
    // Assigning keeps only the last message, here the one under test.
    SetProtocolSink([](const char*, const char* text, size_t) { captured = text; });
    std::string path(6000, 'p');
    int n = ProtocolPrintf("\nSaved \"%s\"", path.c_str());
    SetProtocolSink(nullptr);
    // The 6000-character path plus "\nSaved \"" (8) and the closing quote (1) gives 6009, the
    // formatted length that is returned.
    EXPECT_EQ(int(path.size() + 9), n);
    EXPECT_EQ("\nSaved \"" + path + "\"", captured);
    EXPECT_EQ(3, ProtocolPrintf("%d", 123));  // dropped without a sink, length still told
}
