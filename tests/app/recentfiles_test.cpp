// The recent-file list: order, drops and duplicates, its menu items, and
// "fenk.ini".
#include "harness/guitest.h"

#include "app/app.h"
#include "app/commandids.h"
#include "app/mainframe.h"
#include "app/menus.h"
#include "app/protocol.h"

#include "base/seams.h"
#include "base/shell.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

// Valid only inside Run, while the main window exists.
static MainMenuBar* Bar()
{
    return theMainWindow->menuBar;
}

// Creates an empty file so the path exists; AddRecentFile takes only existing files. An ASSERT
// here ends only this helper, not the calling test.
static void MakeFile(const std::string& path)
{
    FILE* f = fopen(path.c_str(), "wb");
    ASSERT_NE(nullptr, f) << path;
    fclose(f);
}

static void WriteText(const std::string& path, const std::string& text)
{
    FILE* f = fopen(path.c_str(), "wb");
    ASSERT_NE(nullptr, f) << path;
    fwrite(text.data(), 1, text.size(), f);
    fclose(f);
}

// Returns "(missing)" for an absent file, so a missing ini is told apart from an empty one.
static std::string ReadText(const std::string& path)
{
    FILE* f = fopen(path.c_str(), "rb");
    if (!f)
        return "(missing)";
    std::string text;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0)
        text.append(buf, n);
    fclose(f);
    return text;
}

// The list as the items 1951-1954 name it, checked against the menu:
// one item per entry, no item after the last.
static std::vector<std::string> Recent()
{
    std::vector<std::string> paths;
    // Walks every recent-file id. An id without a path must have no menu item, and each present
    // item's label must equal its path unchanged.
    for (int id = M_FILE_RECENT_FIRST; id <= M_FILE_RECENT_LAST; ++id) {
        const char* path = Bar()->RecentFilePath(id);
        wxMenuItem* item = Bar()->fileMenu->FindItem(id);
        EXPECT_EQ(path != nullptr, item != nullptr) << id;
        if (!path)
            continue;
        paths.push_back(path);
        if (item) {
            EXPECT_EQ(wxString::FromUTF8(path), item->GetItemLabelText()) << id;
        }
    }
    return paths;
}

// File creates an empty file in the work folder and returns its full path.
class RecentFiles : public GuiTest {
protected:
    std::string File(const char* name)
    {
        std::string path = workFolder + "/" + name;
        MakeFile(path);
        return path;
    }
};

TEST_F(RecentFiles, KeepTheFourLastAndLeaveAKnownFileInPlace)
{
    Run([&] {
        EXPECT_TRUE(Recent().empty());
        std::string a = File("a.pha"), b = File("b.pha"), c = File("c.pha"), d = File("d.pha"),
                    e = File("e.pha");
        // Each new path goes to the front, so adding a, b, c, d gives d, c, b, a.
        for (const std::string& p : {a, b, c, d})
            Bar()->AddRecentFile(p.c_str());
        EXPECT_EQ((std::vector<std::string>{d, c, b, a}), Recent());
        // A fifth file pushes out the oldest, a.
        Bar()->AddRecentFile(e.c_str());
        EXPECT_EQ((std::vector<std::string>{e, d, c, b}), Recent());
        // A path already in the list keeps its place instead of moving to the front.
        Bar()->AddRecentFile(c.c_str());
        EXPECT_EQ((std::vector<std::string>{e, d, c, b}), Recent());

        // Only existing files given by an absolute path are taken.
        Bar()->AddRecentFile((workFolder + "/missing.pha").c_str());
        // A relative name, a folder and a null pointer are each passed over without error.
        Bar()->AddRecentFile("a.pha");
        Bar()->AddRecentFile(workFolder.c_str());
        Bar()->AddRecentFile(nullptr);
        EXPECT_EQ((std::vector<std::string>{e, d, c, b}), Recent());
        // There is no path for an id beyond the last recent item.
        EXPECT_EQ(nullptr, Bar()->RecentFilePath(M_FILE_RECENT_LAST + 1));

        // The items follow the separator after Exit.
        wxMenuItemList& items = Bar()->fileMenu->GetMenuItems();
        // Stepping four items back from the last item must reach the separator, with Exit just
        // before it. The four recent items are thus the menu's last items.
        wxMenuItemList::compatibility_iterator node = items.GetLast();
        for (int k = 0; k < 4; ++k)
            node = node->GetPrevious();
        EXPECT_TRUE(node->GetData()->IsSeparator());
        EXPECT_EQ(M_FILE_EXIT, node->GetPrevious()->GetData()->GetId());
    });
}

// A path is shown as it is, '&' included, and compared as it is: the items'
// labels are no stand-in for the paths.
TEST_F(RecentFiles, APathWithAnAmpersandShowsWhole)
{
    Run([&] {
        std::string rd = File("R&D data.dat"), other = File("RD data.dat");
        // rd, then other, then rd again. rd keeps its place as the second entry, and its label
        // keeps the "&" instead of taking it as a mnemonic.
        Bar()->AddRecentFile(rd.c_str());
        Bar()->AddRecentFile(other.c_str());
        Bar()->AddRecentFile(rd.c_str());
        EXPECT_EQ((std::vector<std::string>{other, rd}), Recent());
        wxMenuItem* item = Bar()->fileMenu->FindItem(M_FILE_RECENT_FIRST + 1);
        ASSERT_NE(nullptr, item);
        EXPECT_EQ(wxString::FromUTF8(rd.c_str()), item->GetItemLabelText());
        EXPECT_STREQ(rd.c_str(), Bar()->RecentFilePath(M_FILE_RECENT_FIRST + 1));
    });
}

TEST_F(RecentFiles, VanishedFilesAreDroppedWhenTheListIsRebuilt)
{
    Run([&] {
        std::string a = File("a.dat"), b = File("b.dat"), c = File("c.dat");
        for (const std::string& p : {a, b, c})
            Bar()->AddRecentFile(p.c_str());
        remove(b.c_str());
        remove(c.c_str());
        // Rebuilding checks each entry and drops b and c, which were removed from disk.
        Bar()->UpdateRecentFiles();
        EXPECT_EQ(std::vector<std::string>{a}, Recent());
    });
}

TEST_F(RecentFiles, AreWrittenOldestFirstWhenTheMainFrameGoes)
{
    std::string a, b, c;
    Run([&] {
        a = File("a.dat");
        b = File("b.dat");
        c = File("c.dat");
        for (const std::string& p : {a, b, c})
            Bar()->AddRecentFile(p.c_str());
        remove(b.c_str());
        // With the protocol marked saved, the exit asks no protocol question and the main frame
        // goes at once.
        theProtocolWindow->saved = true;
        SendCommand(M_FILE_EXIT);
    });
    EXPECT_EQ(nullptr, theMainWindow);
    // The entries are written oldest first, one per line. b was removed before the exit and is not
    // written.
    EXPECT_EQ(a + "\n" + c + "\n", ReadText(programFolder + "/fenk.ini"));
}

TEST_F(RecentFiles, AFailedWriteKeepsTheIniFileOfTheLastRun)
{
    const std::string ini = programFolder + "/fenk.ini";
    const std::string old = "/data/last run.dat\n/data/before.dat\n";
    Run([&] {
        WriteText(ini, old);
        Bar()->AddRecentFile(File("a.dat").c_str());
        // With the failure switched on, writing the list fails and returns false. The ini of the
        // last run stays byte for byte, and so does the write at exit.
        SetTemporaryFileFailure(true);  // as in a full or write-protected folder
        EXPECT_FALSE(Bar()->WriteRecentFiles());
        EXPECT_EQ(old, ReadText(ini));
        theProtocolWindow->saved = true;
        SendCommand(M_FILE_EXIT);
    });
    EXPECT_EQ(nullptr, theMainWindow);
    EXPECT_EQ(old, ReadText(ini));
}

TEST_F(RecentFiles, ReadingRulesOfTheIniFile)
{
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::string> list;
    };
    Run([&] {
        std::string a = File("a b.dat"), b = File("b.dat"), c = File("c.dat");
        std::string aBackslashes = a;
        for (char& ch : aBackslashes)
            if (ch == '/')
                ch = '\\';
        // {A}, {B} and {C} stand for the three files, {A\} for the first
        // with backslashes.
        auto expand = [&](std::string t) {
            // Replaces every occurrence of each placeholder with its path. The backslash form is
            // checked last, so "{A}" never matches inside "{A\}".
            const std::pair<const char*, const std::string*> names[] = {
                {"{A}", &a}, {"{B}", &b}, {"{C}", &c}, {"{A\\}", &aBackslashes}};
            for (const auto& n : names)
                for (size_t at; (at = t.find(n.first)) != std::string::npos;)
                    t.replace(at, strlen(n.first), *n.second);
            return t;
        };
        const Case cases[] = {
            {"the last line becomes the first entry", "{A}\n{B}\n{C}\n", {"{C}", "{B}", "{A}"}},
            {"four lines at most", "{A}\n{B}\n{A}\n{B}\n{C}\n", {"{B}", "{A}"}},
            {"a line without its line end is not read", "{A}\n{B}", {"{A}"}},
            {"a carriage return ends the list", "{A}\r\n{B}\n", {}},
            {"a line of more than 2040 characters ends the list",
             std::string(2041, 'x') + "\n{A}\n", {}},
            {"missing files are passed over", "{A}\n/nowhere/x.dat\n\n{B}\n", {"{B}", "{A}"}},
            {"backslashes separate folders", "{A\\}\n", {"{A}"}},
        };
        for (const Case& k : cases) {
            SCOPED_TRACE(k.what);
            // Erasing and rebuilding start each case from an empty list and an empty menu.
            Bar()->recentFiles.Erase();
            Bar()->UpdateRecentFiles();
            std::string ini = workFolder + "/test.ini";
            WriteText(ini, expand(k.text));
            FILE* f = fopen(ini.c_str(), "rb");
            ASSERT_NE(nullptr, f);
            // Reads from the open stream. Each read line goes to the front of the list, as with
            // AddRecentFile.
            Bar()->ReadRecentFiles(f);
            fclose(f);
            std::vector<std::string> expected;
            for (const std::string& s : k.list)
                expected.push_back(expand(s));
            EXPECT_EQ(expected, Recent());
        }
    });
}

class RecentFilesFromFenkIni : public RecentFiles {
protected:
    // Runs before the program starts, so fenk.ini is in place when it is read at startup.
    void BeforeStart() override
    {
        a = File("first file.dat");
        b = File("second.dat");
        // Reading a, b, a puts b in front of a; the second a keeps its place, giving b, a.
        WriteText(programFolder + "/fenk.ini", a + "\n" + b + "\n" + a + "\n");
    }
    std::string a, b;
};

TEST_F(RecentFilesFromFenkIni, AreReadAtStartUpInTheOrderOfTheLastRun)
{
    Run([&] {
        EXPECT_EQ((std::vector<std::string>{b, a}), Recent());
        // Startup also reports the ini search in the protocol.
        EXPECT_NE(std::string::npos,
                  ProtocolText().find("\nSearching for Ini-File \"" + programFolder +
                                      "/fenk.ini\" - found\n\n"));
    });
}
