// Numbers in files and in the protocol do not follow the process's numeric
// locale: under a locale with a decimal comma, what the data library writes
// and reads is what it writes and reads under "C".
#include "data/doublearray.h"
#include "data/doublefield.h"
#include "data/filekinds.h"
#include "data/filterkernel.h"
#include "data/hooks.h"
#include "data/tomodata.h"
#include "base/floatingpoint.h"
#include "base/numberlocale.h"
#include "base/shell.h"

#include "datafiles.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <clocale>
#include <cstdio>
#include <string>

namespace {

// Runs each test under a numeric locale with a decimal comma, as a program
// that embeds the library may set one; skips when there is none.
class DecimalCommaLocale : public ::testing::Test {
protected:
    // The current numeric locale is saved so that TearDown can restore it. The candidate names are
    // tried in order, and the first one accepted stays in force.
    void SetUp() override
    {
        InitFloatingPoint();
        previous = setlocale(LC_NUMERIC, nullptr);
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "fr_FR.UTF-8"})
            if (setlocale(LC_NUMERIC, name))
                break;
        // The check is made on behaviour, not on the name: if printf still writes 2.5 with a
        // point, no candidate took effect, so the old locale comes back and the test is skipped.
        char probe[16];
        snprintf(probe, sizeof probe, "%.1f", 2.5);
        if (std::string(probe) != "2,5") {
            setlocale(LC_NUMERIC, previous.c_str());
            GTEST_SKIP() << "no locale with a decimal comma is installed";
        }
    }
    // Restoring the locale keeps later tests in the process from running under the decimal comma.
    void TearDown() override { setlocale(LC_NUMERIC, previous.c_str()); }

    // Kept as a std::string because the text that setlocale returns may be overwritten by the next
    // setlocale call.
    std::string previous;
};

} // namespace

TEST_F(DecimalCommaLocale, FilesAndTheProtocolAreWrittenWithADecimalPoint)
{
    DoubleArray a(2, true);
    a.items[0] = 1.125;
    a.items[1] = -2.5;
    FilePtr f(tmpfile());
    ASSERT_TRUE(a.WriteAsciiValues(f.File(), "%.3f", ' ', nullptr));
    // A separator follows each value, so the text ends with a blank.
    EXPECT_EQ("1.125 -2.500 ", ContentsOf(f.File()));

    char* text = a.ToText("%g");
    ASSERT_NE(nullptr, text);
    // Each value ends with CR LF, and the caller frees the text with delete[].
    EXPECT_EQ("1.125\r\n-2.5\r\n", std::string(text));
    delete[] text;

    DoubleField field(0.5, 2, 1);
    FilePtr g(tmpfile());
    ASSERT_TRUE(field.WriteAsciiValues(g.File(), "%.2e", ' ', nullptr));
    // Here a separator comes before each value and each row ends with a newline.
    EXPECT_EQ(" 5.00e-01 5.00e-01\n", ContentsOf(g.File()));

    FilterKernel k(1u, 1u);
    k.Fill(0.25);
    k.SetFactor(1.5, 4.0);
    // The factor is shown as numerator/denominator.
    EXPECT_STREQ("1.5/4", k.FactorText());
    EXPECT_STREQ("0.25", k.ValueText(0, 0));
    FilePtr h(tmpfile());
    ASSERT_TRUE(k.Write(h.File()));
    EXPECT_NE(std::string::npos, ContentsOf(h.File()).find(" 1 1 1.5 4\n 0.25"));

    ProtocolCapture protocol;
    ProtocolPrintf("\n%.2f", 3.75);
    // The batch flag is set only around the report and cleared before the checks.
    theBatchRunning = 1;
    ReportInvalidDouble(DBL_MAX, "f");
    theBatchRunning = 0;
    EXPECT_EQ(0u, protocol.text().find("\n3.75\n"));
    // DBL_MAX appears quoted, with sixteen decimals and a point.
    EXPECT_NE(std::string::npos, protocol.text().find("\"1.797693134862316e+308\""));
}

TEST_F(DecimalCommaLocale, HooksFileIsWrittenWithADecimalPoint)
{
    Hooks h;
    h.width = 64;
    h.height = 48;
    h.lineCount = 1;
    h.dispersion = 0.0125;
    h.lines[0].wavelength = 589.6;
    h.lines[0].nodeCount = 4;
    FilePtr f(tmpfile());
    ASSERT_TRUE(h.Write(f.File()));
    EXPECT_EQ("HL 64 48\n1 4 0.0125\n\n\n589.6\n        0    0    0    0\n        0    0    0    0",
              ContentsOf(f.File()));
}

TEST_F(DecimalCommaLocale, NumbersAreReadAsUnderC)
{
    struct Case {
        const char* text;
        double value;
    };
    // Typed numbers: leading blanks, a leading '+' and the decimal comma.
    for (const Case& c : {Case{"2.5", 2.5}, Case{"2,5", 2.5}, Case{"  +2.5", 2.5},
                          Case{"+2,5e1", 25.0}, Case{"0.5PI", 0.5 * thePi},
                          Case{"1.5*2,5", 3.75}, Case{"-.25", -0.25}})
        EXPECT_EQ(c.value, ParseNumber(c.text)) << c.text;
    // Kernel factors: plain decimals.
    for (const Case& c : {Case{"2.5", 2.5}, Case{" +2.5", 2.5}, Case{"1.5/ 4", 0.375}}) {
        FilterKernel k(1u, 1u);
        // A blank after the slash is accepted: 1.5 / 4 = 0.375.
        ASSERT_TRUE(k.SetFactorText(c.text));
        EXPECT_EQ(c.value, k.Factor()) << c.text;
    }
    // Data tokens, the plain ones and those that take the general road.
    for (const Case& c : {Case{"2.5", 2.5}, Case{"+2.5", 2.5}, Case{"2,5", 2.5},
                          Case{"+1.5e-3", 1.5e-3}}) {
        double v = 0;
        EXPECT_TRUE(ParseDataToken(c.text, &v)) << c.text;
        EXPECT_EQ(c.value, v) << c.text;
    }
    double v = 0;
    char* end = nullptr;
    // Leading blanks are skipped, and end points at the first character that is not part of the
    // number.
    v = CStrtod(" 1.75x", &end);
    EXPECT_EQ(1.75, v);
    EXPECT_STREQ("x", end);
}

TEST_F(DecimalCommaLocale, AsciiFileReadsBackWhatWasWritten)
{
    DoubleArray a(3, true);
    a.items[0] = 0.1;
    a.items[1] = -1234.5678;
    a.items[2] = 6.02e23;
    FilePtr f(tmpfile());
    // %.17g writes enough digits for each double to read back exactly, so the values can be
    // compared with equality.
    ASSERT_TRUE(a.Write(f.File(), FILE_ASCII, "%.17g", '\n', nullptr));
    rewind(f.File());
    DoubleArray b;
    // The file's id must be accepted as a kind before ReadText reads the values.
    int code = ThisFileReadId(f.File());
    ASSERT_TRUE(b.SetKind(code));
    b.ReadText(f.File());
    ASSERT_EQ(3, b.length);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(a.items[i], b.items[i]) << i;
}

TEST_F(DecimalCommaLocale, TomographicInputReadsBackWhatWasWritten)
{
    TomoData set;
    tomoProjection& e = set.projections.At(0);
    e.angle = 22.5;
    e.projection.Create(1.0, 3);
    FilePtr f(tmpfile());
    ASSERT_TRUE(set.Write(f.File()));
    // The angle is written with a point, on a line of its own.
    EXPECT_NE(std::string::npos, ContentsOf(f.File()).find("\n22.5\n"));
    rewind(f.File());
    TomoData back;
    ASSERT_TRUE(back.ReadFrom(f.File()));
    ASSERT_EQ(1, back.projections.Count());
    EXPECT_EQ(22.5, back.projections.items[0].angle);
}
