#include "app/app.h"

#include "app/commandids.h"
#include "app/filedialog.h"
#include "app/inactive.h"
#include "app/mainframe.h"
#include "app/messagebox.h"
#include "app/progressframe.h"
#include "app/protocol.h"

#include "base/filedialogs.h"
#include "base/floatingpoint.h"
#include "base/preferences.h"
#include "data/palette.h"
#include "base/progress.h"
#include "base/seams.h"
#include "base/shell.h"
#include "resources/resources.h"

#include <wx/image.h>
#include <wx/log.h>
#include <wx/utils.h>

#include <cfloat>
#include <csignal>
#include <cstdio>
#include <clocale>
#include <cstdint>
#include <cstring>
#include <string>
#include <unistd.h>

wxIMPLEMENT_APP_NO_MAIN(ThisApp);

NewString theClipboardName;
MainWindow* theMainWindow = nullptr;
wxColour* theColours[COLOUR_COUNT] = {};
wxCursor* theCursors[CURSOR_COUNT] = {};
wxPen* thePens[PEN_COUNT] = {};
wxBrush* theBrushes[PEN_COUNT] = {};
wxFont* theFonts[FONT_COUNT] = {};
wxBitmap* theToolBitmap = nullptr;

ThisApp::ThisApp() : ThisApp(0, nullptr)
{
}

ThisApp::ThisApp(int argc, char** argv)
{
    theActiveFrame = nullptr;
    for (int i = 0; i < argc && argv && argv[i]; ++i)
        commandLine.emplace_back(argv[i]);
}

bool ThisApp::Initialize(int& argc, wxChar** argv)
{
    // The toolkit was handed the words that it could decode, in order; a
    // word it could not decode it never saw, so no option took it.
    std::vector<wxString> handed;
    std::vector<size_t> wordOf;
    for (size_t i = 0; i < commandLine.size(); ++i) {
        const int k = int(handed.size());
        const wxWCharBuffer decoded = wxConvLocal.cMB2WC(commandLine[i].c_str());
        if (k < argc && argv[k] && decoded && wxString(decoded) == argv[k]) {
            handed.emplace_back(argv[k]);
            wordOf.push_back(i);
        }
    }
    if (!wxApp::Initialize(argc, argv))
        return false;
    // What the toolkit left of them, in order: the rest were its options.
    std::vector<bool> taken(commandLine.size(), false);
    int left = 0;
    for (size_t k = 0; k < handed.size(); ++k) {
        if (left < argc && argv[left] && handed[k] == argv[left])
            ++left;
        else
            taken[wordOf[k]] = true;
    }
    std::vector<std::string> words;
    for (size_t i = 0; i < commandLine.size(); ++i)
        if (!taken[i])
            words.push_back(std::move(commandLine[i]));
    commandLine = std::move(words);
    return true;
}

size_t Utf8Length(const unsigned char* p)
{
    auto follows = [](unsigned char c, unsigned char lo, unsigned char hi) {
        return c >= lo && c <= hi;
    };
    const unsigned char c = p[0];
    if (c < 0x80)
        return 1;
    if (follows(c, 0xC2, 0xDF))
        return follows(p[1], 0x80, 0xBF) ? 2 : 0;
    if (follows(c, 0xE0, 0xEF)) {
        const unsigned char lo = c == 0xE0 ? 0xA0 : 0x80, hi = c == 0xED ? 0x9F : 0xBF;
        return follows(p[1], lo, hi) && follows(p[2], 0x80, 0xBF) ? 3 : 0;
    }
    if (follows(c, 0xF0, 0xF4)) {
        const unsigned char lo = c == 0xF0 ? 0x90 : 0x80, hi = c == 0xF4 ? 0x8F : 0xBF;
        return follows(p[1], lo, hi) && follows(p[2], 0x80, 0xBF) && follows(p[3], 0x80, 0xBF)
                   ? 4
                   : 0;
    }
    return 0;
}

wxString FromText(const char* text)
{
    if (!text)
        return wxString();
    // Decoded here, not by the toolkit: its decoder takes an overlong form,
    // a surrogate or a code point past U+10FFFF as a letter, which GTK then
    // refuses or shows as another letter ('/' for the overlong form of it).
    // Each byte that does not decode shows as one U+FFFD, as GIO shows a
    // file name that is not UTF-8 (a file named in another encoding).
    std::string decoded;
    const char* run = text; // the first byte not yet copied
    auto p = reinterpret_cast<const unsigned char*>(text);
    while (*p) {
        if (const size_t n = Utf8Length(p)) {
            p += n;
            continue;
        }
        decoded.append(run, reinterpret_cast<const char*>(p) - run);
        decoded += "\xEF\xBF\xBD";
        run = reinterpret_cast<const char*>(++p);
    }
    decoded.append(run, reinterpret_cast<const char*>(p) - run);
    return wxString::FromUTF8(decoded.data(), decoded.size());
}

wxString ToolkitPath(const char* path)
{
    // The toolkit sets the file-name conversion at its start (from
    // G_FILENAME_ENCODING or the locale, UTF-8 by default); its UTF-8 form
    // keeps each byte that does not decode as a private-use character, so
    // that fn_str() gives the same bytes back.
    return path ? wxString(path, *wxConvFileName) : wxString();
}

std::string PathBytes(const wxString& path)
{
    const wxCharBuffer bytes = path.fn_str();
    return bytes.data() ? std::string(bytes.data()) : std::string();
}

wxSize DisplaySize()
{
    int w = 0, h = 0;
    if (DisplaySizeOverride(&w, &h))
        return wxSize(w, h);
    return wxGetDisplaySize();
}

std::string ProgramFolder()
{
    if (const char* folder = ProgramFolderOverride())
        return folder;
    // The program file as the system names it, by its bytes: the toolkit's
    // executable path decodes them by the locale, which empties or changes
    // a folder whose name is not UTF-8.  The first command-line word need
    // not name the file at all (a start from PATH or through a link).  A
    // file replaced while the program runs reads as "path (deleted)",
    // which leaves its folder as it was.
    const std::string path = LinkTarget("/proc/self/exe");
    const size_t cut = path.rfind('/');
    return cut == std::string::npos ? std::string() : path.substr(0, cut);
}

void FitFixedWindow(wxWindow* window, wxSizer* sizer)
{
    // The fixed size of an earlier measure must not hold the new one back.
    window->SetMinSize(wxDefaultSize);
    window->SetMaxSize(wxDefaultSize);
    window->SetClientSize(sizer->ComputeFittingClientSize(window));
    wxSize size = window->GetSize();
    window->SetMinSize(size);
    window->SetMaxSize(size);
    window->Centre(wxBOTH);
}

wxIcon ProgramIcon()
{
    wxIcon icon;
    icon.CopyFromBitmap(wxBitmap(fenk_icon_xpm));
    return icon;
}

namespace {

class StartUpLog : public wxLog {
protected:
    void DoLogTextAtLevel(wxLogLevel level, const wxString& text) override
    {
        if (level <= wxLOG_Error)
            fprintf(stderr, "%s\n", text.utf8_str().data());
    }
};

}  // namespace

void InstallStartUpLog()
{
    delete wxLog::SetActiveTarget(new StartUpLog);
}

bool CommandLineHas(const char* word)
{
    const std::vector<std::string>& args = theApp().commandLine;
    for (size_t i = 1; i <= 3 && i < args.size(); ++i)
        if (args[i].find(word) != std::string::npos)
            return true;
    return false;
}

void SetClipboardName(const char* title)
{
    theClipboardName = StrDupReserve(title, 0);
}

const char* GetClipboardName()
{
    return theClipboardName.data;
}

static void CreateDrawingObjects()
{
    static const unsigned char rgb[COLOUR_COUNT][3] = {
        {255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {0, 255, 255}, {255, 0, 255},
        {255, 255, 0}, {0, 0, 0}, {255, 255, 255}, {128, 128, 128}, {127, 0, 0},
        {0, 127, 0}, {0, 0, 127}, {255, 0, 127}};
    for (int i = 0; i < COLOUR_COUNT; ++i)
        theColours[i] = new wxColour(rgb[i][0], rgb[i][1], rgb[i][2]);

    wxImage cross(cursor_cross_xpm);
    cross.SetOption(wxIMAGE_OPTION_CUR_HOTSPOT_X, 15);
    cross.SetOption(wxIMAGE_OPTION_CUR_HOTSPOT_Y, 15);
    const wxStockCursor stock[CURSOR_COUNT] = {
        wxCURSOR_ARROW, wxCURSOR_CROSS, wxCURSOR_HAND, wxCURSOR_MAGNIFIER, wxCURSOR_NO_ENTRY,
        wxCURSOR_PENCIL, wxCURSOR_SIZEWE, wxCURSOR_WATCH, wxCURSOR_WAIT, wxCURSOR_POINT_LEFT};
    for (int i = 0; i < CURSOR_COUNT; ++i)
        theCursors[i] = i == CURSOR_CROSS ? new wxCursor(cross) : new wxCursor(stock[i]);

    // Pens and brushes in the colours 0..8 and 12.
    static const int penColour[PEN_COUNT] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 12};
    for (int i = 0; i < PEN_COUNT; ++i) {
        thePens[i] = wxThePenList->FindOrCreatePen(*theColours[penColour[i]], 1, wxPENSTYLE_SOLID);
        theBrushes[i] = wxTheBrushList->FindOrCreateBrush(*theColours[penColour[i]], wxBRUSHSTYLE_SOLID);
    }
    theToolBitmap = new wxBitmap(tool_open_xpm);
}

static const char* Verdict(bool ok)
{
    return ok ? "(OK)" : "(Error)";
}

// The type sizes, byte order and byte swapping of this machine.
static bool MachineReport()
{
    bool ok = true;
    ProtocolPrintf("Machine parameters:");
    ProtocolPrintf("\n  sizeof(long int)        : %2d", int(sizeof(long int)));
    ProtocolPrintf("\n  sizeof(long double)     : %2d", int(sizeof(long double)));
    ProtocolPrintf("\n  sizeof(void*)           : %2d", int(sizeof(void*)));

    struct Check { const char* format; int size; int required; };
    const Check basic[] = {
        {"\n  sizeof(short int)       : %2d  ", int(sizeof(short int)), 2},
        {"\n  sizeof(int)             : %2d  ", int(sizeof(int)), 4},
        {"\n  sizeof(float)           : %2d  ", int(sizeof(float)), 4},
        {"\n  sizeof(double)          : %2d  ", int(sizeof(double)), 8},
    };
    // The fixed-width types of the BMP headers.
    const Check compat[] = {
        {"\n  sizeof(BYTE)    : %2d  ", int(sizeof(uint8_t)), 1},
        {"\n  sizeof(WORD)    : %2d  ", int(sizeof(uint16_t)), 2},
        {"\n  sizeof(DWORD)   : %2d  ", int(sizeof(uint32_t)), 4},
        {"\n  sizeof(LONG)    : %2d  ", int(sizeof(int32_t)), 4},
        {"\n  sizeof(RGBQUAD) : %2d  ", int(sizeof(uint8_t[4])), 4},
    };
    auto report = [&ok](const Check& c) {
        ProtocolPrintf(c.format, c.size);
        ProtocolPrintf("%s", Verdict(c.size == c.required));
        ok = ok && c.size == c.required;
    };
    for (const Check& c : basic)
        report(c);
    ProtocolPrintf("\n\nChecking size of compatibility types:");
    for (const Check& c : compat)
        report(c);

    ProtocolPrintf("\n\nChecking machine byte order:\n  ");
    const unsigned char bytes[2] = {0x12, 0x34};
    uint16_t order;
    memcpy(&order, bytes, 2);
    if (order == 0x3412)
        ProtocolPrintf("Detected a Little Endian machine");
    else if (order == 0x1234)
        ProtocolPrintf("Detected a Big Endian machine");
    else
        ProtocolPrintf("Byte Order: Unknown");

    ProtocolPrintf("\n\nChecking Big Endian <-> Little Endian:");
    uint16_t s0 = 0x1234, s1 = ByteSwap16(s0), s2 = ByteSwap16(s1);
    ProtocolPrintf("\n  short : %8hx %8hx %8hx  ", s0, s1, s2);
    ProtocolPrintf("%s", Verdict(s2 == s0));
    ok = ok && s2 == s0;

    uint32_t i0 = 0x12345678, i1 = ByteSwap32(i0), i2 = ByteSwap32(i1);
    ProtocolPrintf("\n  int   : %8x %8x %8x  ", i0, i1, i2);
    ProtocolPrintf("%s", Verdict(i2 == i0));
    ok = ok && i2 == i0;

    uint32_t fb0 = 0x12345678, fb1 = ByteSwap32(fb0), fb2 = ByteSwap32(fb1);
    float f0, f2;
    memcpy(&f0, &fb0, 4);
    memcpy(&f2, &fb2, 4);
    ProtocolPrintf("\n  float : %8x %8x %8x  ", fb0, fb1, fb2);
    ProtocolPrintf("%s", Verdict(f2 == f0));
    ok = ok && f2 == f0;

    // Printed as low word, then high word.
    uint64_t d0 = (uint64_t(0x89ABCDEFu) << 32) | 0x01234567u;
    uint64_t d1 = ByteSwap64(d0), d2 = ByteSwap64(d1);
    double v0, v2;
    memcpy(&v0, &d0, 8);
    memcpy(&v2, &d2, 8);
    ProtocolPrintf("\n  double: %08x%08x %08x%08x %08x%08x  ", unsigned(d0), unsigned(d0 >> 32),
                   unsigned(d1), unsigned(d1 >> 32), unsigned(d2), unsigned(d2 >> 32));
    ProtocolPrintf("%s", Verdict(v2 == v0));
    ok = ok && v2 == v0;
    return ok;
}

static void FloatingPointReport()
{
    ProtocolPrintf("\n\nFormat String for Special Floating Point Values:");
    ProtocolPrintf("\n  Positive Infinity    :  %g", thePlusInfinity);
    ProtocolPrintf("\n  Negative Infinity    :  %g", theMinusInfinity);
    ProtocolPrintf("\n  Positive Not a Number:  %g", theInvalidValue);
    ProtocolPrintf("\n  Negative Not a Number:  %g", theIndefiniteValue);

    // Each of these would trap with exceptions enabled; volatile makes them
    // happen now, on this processor.
    volatile double zero = 0.0, one = 1.0, big = DBL_MAX, tiny = DBL_MIN;
    ProtocolPrintf("\n\nChecking Floating Point Exceptions:");
    ProtocolPrintf("\n  Checking \"Division by Zero\" :  ");
    ProtocolPrintf("(OK)  %g  [1/0]", one / zero);
    ProtocolPrintf("\n  Checking \"Overflow\"         :  ");
    ProtocolPrintf("(OK)  %g  [DBL_MAX^2]", big * big);
    ProtocolPrintf("\n  Checking \"Invalid Operation\":  ");
    ProtocolPrintf("(OK)  %g  [0/0]", zero / zero);
    ProtocolPrintf("\n  Checking \"Underflow\"        :  ");
    ProtocolPrintf("(OK)  %g  [DBL_MIN^2]", tiny * tiny);
    ProtocolPrintf("\n  Checking \"Precision\"        :  ");
    volatile float narrowed = float(big);
    ProtocolPrintf("(OK)  %g -> %g", double(big), double(narrowed));
}

// The working folder's bytes as the system gives them.
static std::string CurrentFolder()
{
    // getcwd with growing storage: a deep folder is not cut short.
    std::string buffer(256, '\0');
    while (!getcwd(&buffer[0], buffer.size())) {
        if (errno != ERANGE)
            return std::string();
        buffer.resize(buffer.size() * 2);
    }
    buffer.resize(strlen(buffer.c_str()));
    if (buffer.size() > 1 && (buffer.back() == '/' || buffer.back() == '\\'))
        buffer.pop_back();
    return buffer;
}

namespace {

void ReportToolkitAssertion(const wxString& file, int line, const wxString& function,
                            const wxString& condition, const wxString& message)
{
    wxString text = wxString::Format("\nToolkit Assertion \"%s\" in %s (%s:%d): %s", condition,
                                     function, file, line, message);
    fprintf(stderr, "%s\n", text.utf8_str().data());
    ProtocolPrintf("%s", text.utf8_str().data());
}

} // namespace

void InstallAssertHandler()
{
    wxAssertHandler_t current = wxTheAssertHandler;
    wxSetDefaultAssertHandler();
    wxAssertHandler_t toolkits = wxSetAssertHandler(current);
    if (!current || current == toolkits)
        wxSetAssertHandler(ReportToolkitAssertion);
}

bool ThisApp::OnInit()
{
    // From here on the toolkit's own log target shows what it logs.
    if (dynamic_cast<StartUpLog*>(wxLog::GetActiveTarget()))
        delete wxLog::SetActiveTarget(nullptr);
    InstallAssertHandler();
    SetBinaryMode(CommandLineHas("binary"));
    setlocale(LC_NUMERIC, "C");
    // A write past the file-size limit (ulimit -f) then fails with EFBIG
    // and is reported like a full disk; the signal's default would end the
    // program in the middle of a save and lose every window's work.
    signal(SIGXFSZ, SIG_IGN);

    int points = DisplaySize().GetWidth() > 1200 ? 12 : 11;
    theFonts[FONT_BUTTON] = wxTheFontList->FindOrCreateFont(points, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL);
    theFonts[FONT_LABEL] = wxTheFontList->FindOrCreateFont(points, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL);
    theFonts[FONT_PROTOCOL] = wxTheFontList->FindOrCreateFont(points, wxFONTFAMILY_MODERN, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL);
    theFonts[FONT_PROGRESS] = wxTheFontList->FindOrCreateFont(points, wxFONTFAMILY_MODERN, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL);

    theInvalidSubstitute = StrDupReserve("", 0);
    theAsciiDelimiter = ' ';
    thePi = 3.141592653589793;
    theWorkingFolder = StrDupReserve(CurrentFolder().c_str(), 0);

    SetAppName("Fenk");
    SetClassName("FENK");

    theInactiveHandler = new InactiveHandler;
    CreateDrawingObjects();
    InitDisplayPalettes();
    wxInitAllImageHandlers();

    InstallMessageBoxes();
    InstallProtocolSink();
    InstallFileDialogs();
    InstallProgressWindow();
    new MainWindow;

    bool ok = MachineReport();
    InitFloatingPoint();
    FloatingPointReport();
    ProtocolPrintf(ok ? "\n\nMachine checked: No problems detected"
                      : "\n\nProblems detected: Program may behave unforeseen");
    if (IsBinaryMode())
        ProtocolPrintf("\n\nCompatibility mode entered. Assuming that headers of binary files are binary");
    ProtocolPrintf("\n\n\nProtocol is now enabled\n\n\n");

    theMainWindow->Show(true);
    theMainWindow->frame->OnMenuCommand(M_PROTOCOL_EDIT_DISABLED);
    SetTopWindow(theMainWindow->frame);
    // The toolkit may have reset the numeric locale while starting.
    setlocale(LC_NUMERIC, "C");
    return true;
}

int ThisApp::OnExit()
{
    delete theInactiveHandler;
    theInactiveHandler = nullptr;
    for (wxColour*& c : theColours) {
        delete c;
        c = nullptr;
    }
    for (wxCursor*& c : theCursors) {
        delete c;
        c = nullptr;
    }
    delete theToolBitmap;
    theToolBitmap = nullptr;
    SetProtocolSink(nullptr);
    SetMessageBoxImpl(nullptr);
    SetFileDialogImpl(nullptr);
    SetProgressImpl(nullptr);
    return wxApp::OnExit();
}
