// The start-up of the program: shared objects, the protocol report, fonts.
#include "harness/display.h"
#include "harness/guitest.h"

#include "app/app.h"
#include "app/commandids.h"
#include "app/inactive.h"
#include "app/mainframe.h"
#include "app/menus.h"
#include "app/protocol.h"

#include "base/floatingpoint.h"
#include "base/preferences.h"
#include "base/shell.h"

#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <csignal>
#include <ftw.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <wx/debug.h>
#include <wx/filename.h>

using StartUp = GuiTest;

static std::string ExpectedStartProtocol(const std::string& work, const std::string& prog,
                                         bool binary)
{
    std::string s = "FENK: Protocol File\nWorking Folder \"" + work + "\"\n\n";
    s += "\nSearching for Configuration File \"" + prog + "/fenk.cfg\" - not found";
    s += "\nSearching for Ini-File \"" + prog + "/fenk.ini\" - not found\n\n";
    s += "Machine parameters:";
    s += "\n  sizeof(long int)        :  8";
    s += "\n  sizeof(long double)     : 16";
    s += "\n  sizeof(void*)           :  8";
    s += "\n  sizeof(short int)       :  2  (OK)";
    s += "\n  sizeof(int)             :  4  (OK)";
    s += "\n  sizeof(float)           :  4  (OK)";
    s += "\n  sizeof(double)          :  8  (OK)";
    s += "\n\nChecking size of compatibility types:";
    s += "\n  sizeof(BYTE)    :  1  (OK)";
    s += "\n  sizeof(WORD)    :  2  (OK)";
    s += "\n  sizeof(DWORD)   :  4  (OK)";
    s += "\n  sizeof(LONG)    :  4  (OK)";
    s += "\n  sizeof(RGBQUAD) :  4  (OK)";
    s += "\n\nChecking machine byte order:\n  Detected a Little Endian machine";
    s += "\n\nChecking Big Endian <-> Little Endian:";
    s += "\n  short :     1234     3412     1234  (OK)";
    s += "\n  int   : 12345678 78563412 12345678  (OK)";
    s += "\n  float : 12345678 78563412 12345678  (OK)";
    s += "\n  double: 0123456789abcdef efcdab8967452301 0123456789abcdef  (OK)";
    s += "\n\nFormat String for Special Floating Point Values:";
    s += "\n  Positive Infinity    :  inf";
    s += "\n  Negative Infinity    :  -inf";
    s += "\n  Positive Not a Number:  nan";
    s += "\n  Negative Not a Number:  -nan";
    s += "\n\nChecking Floating Point Exceptions:";
    s += "\n  Checking \"Division by Zero\" :  (OK)  inf  [1/0]";
    s += "\n  Checking \"Overflow\"         :  (OK)  inf  [DBL_MAX^2]";
    s += "\n  Checking \"Invalid Operation\":  (OK)  -nan  [0/0]";
    s += "\n  Checking \"Underflow\"        :  (OK)  0  [DBL_MIN^2]";
    s += "\n  Checking \"Precision\"        :  (OK)  1.79769e+308 -> inf";
    s += "\n\nMachine checked: No problems detected";
    if (binary)
        s += "\n\nCompatibility mode entered. Assuming that headers of binary files are binary";
    s += "\n\n\nProtocol is now enabled\n\n\n";
    return s;
}

static std::string RealPath(const std::string& p)
{
    char buf[4096];
    return realpath(p.c_str(), buf) ? std::string(buf) : p;
}

TEST_F(StartUp, WritesTheExactStartProtocolAndEndsReadOnly)
{
    Run([&] {
        EXPECT_EQ(ExpectedStartProtocol(RealPath(workFolder), programFolder, false), ProtocolText());
        ASSERT_NE(nullptr, theProtocolText);
        EXPECT_FALSE(theProtocolText->IsEditable());
        ThisMenuBar* bar = theMainWindow->menuBar;
        EXPECT_TRUE(bar->IsChecked(M_PROTOCOL_EDIT_DISABLED));
        EXPECT_TRUE(bar->IsChecked(M_PROTOCOL_VISIBLE));
        EXPECT_TRUE(bar->IsEnabled(M_FILE_EXIT));
        EXPECT_FALSE(IsBinaryMode());
    });
}

TEST_F(StartUp, BuildsTheMainFrameAndTheSharedObjects)
{
    Run([&] {
        MainFrame* frame = TopMainFrame();
        ASSERT_NE(nullptr, frame);
        EXPECT_EQ(wxTheApp->GetTopWindow(), frame);
        EXPECT_EQ("Fenk", frame->GetTitle());
        EXPECT_EQ("Fenk", wxTheApp->GetAppName());
        EXPECT_EQ("FENK", wxTheApp->GetClassName());
        ASSERT_NE(nullptr, frame->GetStatusBar());
        EXPECT_EQ(4, frame->GetStatusBar()->GetFieldsCount());
        EXPECT_EQ(theProtocolWindow->GetParent(), frame->GetClientWindow());
        EXPECT_EQ("Protocol", theProtocolWindow->GetTitle());

        const unsigned char pink[3] = {255, 0, 127};
        ASSERT_NE(nullptr, theColours[COLOUR_PINK]);
        EXPECT_EQ(pink[0], theColours[COLOUR_PINK]->Red());
        EXPECT_EQ(pink[2], theColours[COLOUR_PINK]->Blue());
        EXPECT_EQ(127, theColours[COLOUR_DARK_BLUE]->Blue());
        for (int i = 0; i < CURSOR_COUNT; ++i)
            EXPECT_TRUE(theCursors[i] && theCursors[i]->IsOk()) << i;
        // The last pen and brush take the pink colour, the ninth grey.
        EXPECT_EQ(*theColours[COLOUR_PINK], thePens[9]->GetColour());
        EXPECT_EQ(*theColours[COLOUR_GREY], theBrushes[8]->GetColour());
        EXPECT_EQ(1, thePens[0]->GetWidth());
        ASSERT_TRUE(theToolBitmap && theToolBitmap->IsOk());
        EXPECT_EQ(16, theToolBitmap->GetWidth());
        EXPECT_EQ(15, theToolBitmap->GetHeight());
        EXPECT_EQ(wxFONTFAMILY_TELETYPE, theFonts[FONT_PROTOCOL]->GetFamily());
        EXPECT_EQ(theProtocolText->GetFont(), *theFonts[FONT_PROTOCOL]);
        EXPECT_EQ(" ", std::string(1, theAsciiDelimiter));
        EXPECT_STREQ("", theInvalidSubstitute.data);
    });
}

TEST_F(StartUp, ComputesTheSpecialValuesAtRunTime)
{
    Run([] {
        uint64_t bits;
        memcpy(&bits, &theInvalidValue, 8);
        EXPECT_EQ(0x7FF8000000000000ull, bits);
        memcpy(&bits, &theIndefiniteValue, 8);
        EXPECT_EQ(0xFFF8000000000000ull, bits);
        EXPECT_EQ(1, IsInfinite(thePlusInfinity));
        EXPECT_EQ(-1, IsInfinite(theMinusInfinity));
    });
}

TEST(StatusLine, FieldWidthsFollowTheFrameWidth)
{
    int w[4];
    StatusFieldWidths(800, w);
    EXPECT_EQ(-1, w[0]);
    EXPECT_EQ(266, w[1]);
    EXPECT_EQ(100, w[2]);
    EXPECT_EQ(114, w[3]);
}

class NarrowDisplay : public GuiTest {
protected:
    int DisplayWidth() override { return 1200; }
};

class WideDisplay : public GuiTest {
protected:
    int DisplayWidth() override { return 1201; }
};

TEST_F(NarrowDisplay, UsesElevenPointFonts)
{
    Run([] {
        for (int i = 0; i < FONT_COUNT; ++i)
            EXPECT_EQ(11, theFonts[i]->GetPointSize()) << i;
    });
}

TEST_F(WideDisplay, UsesTwelvePointFonts)
{
    Run([] {
        for (int i = 0; i < FONT_COUNT; ++i)
            EXPECT_EQ(12, theFonts[i]->GetPointSize()) << i;
        EXPECT_EQ(wxFONTFAMILY_SWISS, theFonts[FONT_BUTTON]->GetFamily());
    });
}

class BinaryWord : public GuiTest {
protected:
    std::vector<std::string> CommandLineWords() override { return {"x", "y", "binarydata"}; }
};

class BinaryWordTooLate : public GuiTest {
protected:
    std::vector<std::string> CommandLineWords() override { return {"a", "b", "c", "binary"}; }
};

TEST_F(BinaryWord, InTheFirstThreeEntersTheCompatibilityMode)
{
    Run([&] {
        EXPECT_TRUE(IsBinaryMode());
        EXPECT_EQ(ExpectedStartProtocol(RealPath(workFolder), programFolder, true), ProtocolText());
    });
}

TEST_F(BinaryWordTooLate, InFourthPlaceHasNoEffect)
{
    Run([] {
        EXPECT_FALSE(IsBinaryMode());
        EXPECT_EQ(std::string::npos, ProtocolText().find("Compatibility mode"));
    });
}

// The toolkit drops a command-line word that it cannot decode; the words
// are read as the program was given them, so the later ones keep their
// places.
class WordNotInUtf8 : public GuiTest {
protected:
    std::vector<std::string> CommandLineWords() override
    {
        return {"caf\xe9", "trace", "c", "binary"};
    }
};

TEST_F(WordNotInUtf8, KeepsItsPlaceAndThoseOfTheWordsAfterIt)
{
    Run([] {
        EXPECT_TRUE(CommandLineHas("caf\xe9"));
        EXPECT_TRUE(CommandLineHas("trace"));
        EXPECT_FALSE(CommandLineHas("binary"));
        EXPECT_FALSE(IsBinaryMode());
    });
}

// The toolkit takes its own options out of the command line; the
// program's words are read after them, by their bytes, in their places.
class ToolkitNameOption : public GuiTest {
protected:
    std::vector<std::string> CommandLineWords() override
    {
        return {"--name=probe", "caf\xe9", "x", "binary"};
    }
};

class ToolkitDisplayOption : public GuiTest {
protected:
    std::vector<std::string> CommandLineWords() override
    {
        const char* display = getenv("DISPLAY");
        return {"--display", display ? display : "", "binary", "trace"};
    }
};

TEST_F(ToolkitNameOption, TakesNoPlaceOfTheProgramsWords)
{
    Run([] {
        EXPECT_TRUE(CommandLineHas("caf\xe9"));
        EXPECT_FALSE(CommandLineHas("--name"));
        EXPECT_TRUE(IsBinaryMode());
    });
}

TEST_F(ToolkitDisplayOption, AndItsValueTakeNoPlaceOfTheProgramsWords)
{
    Run([] {
        EXPECT_TRUE(CommandLineHas("trace"));
        EXPECT_FALSE(CommandLineHas("--display"));
        EXPECT_TRUE(IsBinaryMode());
    });
}

// fenk.cfg and fenk.ini as FIFOs: opening one would wait for a writer for
// ever.  The alarm ends a start-up that hangs, failing the test.
class FifoFiles : public GuiTest {
protected:
    void BeforeStart() override
    {
        for (const char* name : {"/fenk.cfg", "/fenk.ini"})
            ASSERT_EQ(0, mkfifo((programFolder + name).c_str(), 0600));
        alarm(60);
    }
};

TEST_F(FifoFiles, AreNotFoundAtStartUp)
{
    Run([&] {
        alarm(0);
        EXPECT_EQ(ExpectedStartProtocol(RealPath(workFolder), programFolder, false), ProtocolText());
    });
}

TEST_F(StartUp, PathsCrossTheToolkitWithTheirOwnBytes)
{
    Run([&] {
        // The file-name conversion is the toolkit's, set at its start: a
        // Latin-1 name, a byte that ends no UTF-8 letter, and UTF-8.
        for (const std::string& name : {workFolder + "/bad\xff.gif", workFolder + "/caf\xe9.bmp",
                                       workFolder + "/\xc3\xbc\xff.pha", workFolder + "/caf\xc3\xa9.dat"}) {
            SCOPED_TRACE(FromText(name.c_str()).utf8_str().data());
            FILE* f = fopen(name.c_str(), "wb");
            ASSERT_NE(nullptr, f);
            fclose(f);
            const wxString path = ToolkitPath(name.c_str());
            EXPECT_EQ(name, PathBytes(path));
            EXPECT_TRUE(wxFileExists(path));
            EXPECT_TRUE(wxDirExists(wxFileName(path).GetPath()));
            EXPECT_EQ(name, PathBytes(wxFileName(path).GetFullPath()));
        }
        // A UTF-8 name is the same text as it is shown.
        EXPECT_EQ(FromText("caf\xc3\xa9.dat"), ToolkitPath("caf\xc3\xa9.dat"));
    });
}

namespace {

// The probe program, built beside this test binary.
std::string ProbeProgram()
{
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0)
        return std::string();
    std::string path(self, size_t(n));
    return path.substr(0, path.rfind('/')) + "/programfolder_probe";
}

bool CopyProgram(const std::string& from, const std::string& to)
{
    std::ifstream in(from, std::ios::binary);
    std::ofstream out(to, std::ios::binary);
    out << in.rdbuf();
    out.close();
    return in && out && chmod(to.c_str(), 0755) == 0;
}

// What the program at path prints, run in the locale given.
std::string ProgramOutput(const std::string& path, const char* locale)
{
    const std::string command = std::string("LANG=") + locale + " LC_ALL=" + locale + " '" + path + "'";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return "(not run)";
    std::string out;
    char buffer[512];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.append(buffer, n);
    return pclose(pipe) == 0 ? out : "(failed: " + out + ")";
}

int RemoveEntry(const char* path, const struct stat*, int, struct FTW*)
{
    return remove(path);
}

} // namespace

// The program folder is that of the program file, by its bytes, whatever
// the locale makes of them; a start through a link in another folder finds
// the folder of the file itself.
TEST(ProgramFolder, IsTheFolderOfTheProgramFileByItsBytes)
{
    char pattern[] = "/tmp/fenk-exe-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(pattern));
    const std::string root = pattern;
    const std::string probe = ProbeProgram();
    for (const char* name : {"prog\xe9", "bad\xff", "caf\xc3\xa9"}) {
        const std::string folder = root + "/" + name;
        SCOPED_TRACE(FromText(folder.c_str()).utf8_str().data());
        ASSERT_EQ(0, mkdir(folder.c_str(), 0755));
        ASSERT_TRUE(CopyProgram(probe, folder + "/fenk")) << probe;
        for (const char* locale : {"C.UTF-8", "C"})
            EXPECT_EQ(folder, ProgramOutput(folder + "/fenk", locale)) << locale;
    }
    ASSERT_EQ(0, symlink((root + "/prog\xe9/fenk").c_str(), (root + "/fenk").c_str()));
    EXPECT_EQ(root + "/prog\xe9", ProgramOutput(root + "/fenk", "C.UTF-8"));
    nftw(root.c_str(), RemoveEntry, 8, FTW_DEPTH | FTW_PHYS);
}

TEST_F(StartUp, ToolkitAssertionsGoToTheProtocolUnlessAHandlerIsSet)
{
    Run([&] {
        // The handler of the tests, set before the start, stayed.
        wxAssertHandler_t tests = wxTheAssertHandler;
        InstallAssertHandler();
        EXPECT_EQ(tests, wxTheAssertHandler);

        wxSetDefaultAssertHandler();
        wxAssertHandler_t toolkits = wxTheAssertHandler;
        InstallAssertHandler();
        EXPECT_NE(toolkits, wxTheAssertHandler);
        wxFAIL_MSG("a probe of the handler");
        wxSetAssertHandler(tests);
        EXPECT_NE(std::string::npos, ProtocolText().find("Toolkit Assertion"));
        EXPECT_NE(std::string::npos, ProtocolText().find("a probe of the handler"));
    });
}

// Text shown to the toolkit is decoded strictly: each byte that does not
// decode shows as one U+FFFD, as GIO shows a file name, also where a lax
// decoder would take an overlong form, a surrogate or a code point past
// U+10FFFF as a letter.
TEST(Text, ShowsEachByteThatDoesNotDecodeAsOneReplacementLetter)
{
    const std::string r = "\xEF\xBF\xBD";
    const struct {
        std::string text, shown;
    } cases[] = {
        {"", ""},
        {"caf\xc3\xa9 \xe2\x86\xb5 \xf0\x9f\x98\x80 \xf4\x8f\xbf\xbf", "caf\xc3\xa9 \xe2\x86\xb5 \xf0\x9f\x98\x80 \xf4\x8f\xbf\xbf"},
        {"caf\xe9", "caf" + r},
        {r, r},
        // A cut sequence, and a stray continuation byte.
        {"a\xe4\xbd.bmp", "a" + r + r + ".bmp"},
        {"\xbf" "x", r + "x"},
        // Overlong forms of '/': a file of this name would show as "a/.bmp".
        {"a\xe0\x80\xaf.bmp", "a" + r + r + r + ".bmp"},
        {"a\xc0\xaf.bmp", "a" + r + r + ".bmp"},
        {"\xf0\x80\x80\xaf", r + r + r + r},
        // Surrogates, and code points past U+10FFFF.
        {"a\xed\xa0\x80.bmp", "a" + r + r + r + ".bmp"},
        {"\xed\xbf\xbf", r + r + r},
        {"\xf4\x90\x80\x80", r + r + r + r},
        {"\xf5\x80\x80\x80", r + r + r + r},
    };
    for (const auto& c : cases) {
        const wxString text = FromText(c.text.c_str());
        EXPECT_EQ(c.shown, std::string(text.utf8_str().data())) << c.shown;
    }
}

#ifdef FENK_PROGRAM
// Without DISPLAY, the display named by the toolkit's own option is the
// one the program starts on, in either of the option's two forms.
TEST(DisplayOption, StartsTheProgramWithoutDisplaySet)
{
    const char* name = getenv("DISPLAY");
    ASSERT_TRUE(name && *name);
    char pattern[] = "/tmp/fenk-display-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(pattern));
    const std::string folder = pattern;
    for (const std::string& options :
         {"--display '" + std::string(name) + "'", "'--display=" + std::string(name) + "'"}) {
        SCOPED_TRACE(options);
        const std::string command = "cd '" + folder +
                                    "' && exec env -u DISPLAY -u WAYLAND_DISPLAY '" FENK_PROGRAM
                                    "' " + options + " 2>errors";
        const char* argv[] = {"/bin/sh", "-c", command.c_str(), nullptr};
        pid_t pid = 0;
        ASSERT_EQ(0, posix_spawn(&pid, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv),
                                 environ));
        // Up until its main window shows, or it ends.
        int status = 0;
        bool ended = false, shows = false;
        for (int wait = 0; wait < 600 && !ended && !shows; ++wait) {
            usleep(50 * 1000);
            ended = waitpid(pid, &status, WNOHANG) == pid;
            shows = !ended && ShowsAWindow(pid);
        }
        EXPECT_TRUE(shows) << FileContents(folder + "/errors");
        if (!ended) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
        }
    }
    nftw(folder.c_str(), RemoveEntry, 8, FTW_DEPTH | FTW_PHYS);
}
#endif
