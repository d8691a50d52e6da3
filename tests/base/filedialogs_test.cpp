/*
 * Drives the file dialogs, the checked opening and saving of files and the FFT error boxes through
 * scripted seams, with no real window shown. Every test scripts the dialog answer and the message
 * boxes it expects; the fixture makes an unscripted box fail the test, as does a scripted answer
 * left unused. A recorder passed with a script keeps what the dialog was asked to show, so a test
 * can check its title, folder, proposed name, filters, preselected filter and flags. A save writes
 * to a temporary file and replaces the target only when ThisFileClose succeeds, so the tests check
 * the old contents, the folder listing and the kind of file that is left. theLastOpenFolder and
 * theWorkingFolder are globals that the open tests set and read.
 */
#include "base/filedialogs.h"
#include "base/paths.h"
#include "base/seams.h"
#include "tests/base/strictseams.h"
#include "base/shell.h"

#include "tests/data/boundedchild.h"
#include "tests/data/tempfolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Every box and dialog must be scripted, and every scripted answer used.
class FileDialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        BeginStrictSeams();
    }
    void TearDown() override
    {
        EndStrictSeams();
    }

    // What the last scripted dialog was asked to show.
    struct Shown {
        // A null field of the request is kept as "(null)", so it can be told apart from an empty
        // string.
        std::string title, folder, name, filters;
        int filterIndex = -1, flags = -1;
    };
    // The callback holds shown by reference, so shown must outlive the dialog call it is scripted
    // for.
    FileDialogWhileUp Record(Shown& shown)
    {
        return [&shown](const FileDialogRequest& r) {
            shown.title = r.title ? r.title : "(null)";
            shown.folder = r.initialFolder ? r.initialFolder : "(null)";
            shown.name = r.defaultName ? r.defaultName : "(null)";
            shown.filters = r.filters ? r.filters : "(null)";
            shown.filterIndex = r.filterIndex;
            shown.flags = r.flags;
        };
    }

    TempFolder tmp;
};

std::string Text(const char* s)
{
    return s ? s : "(null)";
}

// The parts of a multiple-selection answer up to its empty name.
std::vector<std::string> Parts(const char* selection)
{
    std::vector<std::string> parts;
    // Each name ends with its own '\0', and an empty name ends the list, so "/t\0a.bin\0\0" gives
    // {"/t", "a.bin"}. A null selection gives no parts.
    for (const char* p = selection; p && *p; p += strlen(p) + 1)
        parts.push_back(p);
    return parts;
}

// Names in a folder (temporary files of a save included).
std::vector<std::string> FolderContent(const std::string& folder)
{
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (struct dirent* e = readdir(dir))
            if (strcmp(e->d_name, ".") && strcmp(e->d_name, ".."))
                names.push_back(e->d_name);
        closedir(dir);
    }
    // Sorted, so comparisons do not depend on the order readdir returns the names in.
    std::sort(names.begin(), names.end());
    return names;
}

const char* const kPhaseFilters = "Phase (*.pha)|*.pha|Phase Mod 2Pi (*.m2p)|*.m2p";

} // namespace

// ---- ThisFileDialog -----------------------------------------------------------

TEST_F(FileDialogs, SaveDialogAppendsTheExtensionOfABarePattern)
{
    Shown shown;
    ScriptFileDialog((tmp.path + "/result").c_str(), 0, Record(shown));
    char* name = ThisFileDialog(nullptr, "Save Phase", nullptr, tmp.path.c_str(), "*.pha",
                                FD_SAVE, "proposal");
    // The answer has no extension, so the extension of the bare pattern is appended to it.
    EXPECT_EQ(tmp.path + "/result.pha", Text(name));
    EXPECT_EQ("Save Phase", shown.title);
    EXPECT_EQ(tmp.path, shown.folder);
    EXPECT_EQ("proposal", shown.name);
    // A bare pattern is wrapped into a labelled filter and preselected as filter 1, which shows
    // that filter numbers start at 1.
    EXPECT_EQ("Files (*.pha)|*.pha", shown.filters);
    EXPECT_EQ(1, shown.filterIndex);
    EXPECT_EQ(FD_SAVE, shown.flags);
}

TEST_F(FileDialogs, ExtensionFromTheChosenFilter)
{
    struct Case {
        const char* pattern;
        const char* chosen;
        const char* result;
    } cases[] = {
        {"*.pha", "/d/r", "/d/r.pha"},
        {"*.pha;*.m2p", "/d/r", "/d/r.m2p"},
        {"*.*", "/d/r", "/d/r"},
        {"*", "/d/r", "/d/r"},
        {"f*.b?n", "/d/r", "/d/r"},
        {"*. x", "/d/r", "/d/r"},
        {"*.", "/d/r", "/d/r"},
        {"*.pha", "/d/r.dat", "/d/r.dat"},  // an extension of its own stays
        {"*.pha", "/d/r.", "/d/r."},
        {"*.pha", "/a.b/r", "/a.b/r.pha"},  // a '.' in the folder is no extension
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        // Filter 2 is the pattern under test. The first filter "*.*" must not give the extension,
        // because the index written back names the filter that was chosen.
        std::string filters = std::string("All (*.*)|*.*|Chosen|") + c.pattern;
        ScriptFileDialog(c.chosen, 2);
        int index = 1;
        EXPECT_EQ(c.result, Text(ThisFileDialog(nullptr, "t", &index, nullptr, filters.c_str(),
                                                FD_OPEN, nullptr)));
        EXPECT_EQ(2, index);
    }
}

TEST_F(FileDialogs, FilterIndexPreselectedAndWrittenBack)
{
    Shown shown;
    int index = 2;
    ScriptFileDialog("/d/a.pha", 1, Record(shown));
    ThisFileDialog(nullptr, "t", &index, nullptr, kPhaseFilters, FD_OPEN, nullptr);
    EXPECT_EQ(2, shown.filterIndex);
    EXPECT_EQ(1, index);
    EXPECT_EQ(FD_OPEN, shown.flags);

    index = 7;  // beyond the list: the first filter
    ScriptFileDialog("/d/a.pha", 0, Record(shown));
    ThisFileDialog(nullptr, "t", &index, nullptr, kPhaseFilters, FD_OPEN, nullptr);
    EXPECT_EQ(1, shown.filterIndex);

    ScriptFileDialog("/d/a", 0, Record(shown));
    // Without filters the dialog gets a single "*.*" filter, and without an index pointer it
    // preselects filter 1.
    EXPECT_EQ("/d/a", Text(ThisFileDialog(nullptr, "t", nullptr, nullptr, nullptr,
                                          FD_OPEN | FD_HIDE_READONLY, nullptr)));
    EXPECT_EQ("Files (*.*)|*.*", shown.filters);
    EXPECT_EQ(1, shown.filterIndex);
    EXPECT_EQ(FD_OPEN | FD_HIDE_READONLY, shown.flags);

    index = 2;
    ScriptFileDialogCancel(1);
    // A cancel returns nullptr and leaves *index alone, unlike ThisFileSelectMulti, which writes
    // it back whatever the answer.
    EXPECT_EQ(nullptr, ThisFileDialog(nullptr, "t", &index, nullptr, kPhaseFilters, FD_OPEN,
                                      nullptr));
    EXPECT_EQ(2, index);  // a cancel keeps the caller's filter
}

TEST_F(FileDialogs, OverwriteQuestionOfTheDialog)
{
    std::string existing = tmp.File("a.pha");
    ScriptFileDialog(existing.c_str());
    // The question's title is the title of the dialog, and its text names the full path between
    // two line breaks. Answering No makes the whole dialog return nullptr.
    ScriptMessageBox(MSG_YESNO, "Save", ("Replace file\n" + existing + "\n?").c_str(), ANSWER_NO);
    EXPECT_EQ(nullptr, ThisFileDialog(nullptr, "Save", nullptr, nullptr, "*.pha",
                                      FD_SAVE | FD_OVERWRITE_PROMPT, nullptr));

    ScriptFileDialog(existing.c_str());
    ScriptMessageBox(MSG_YESNO, "Save", nullptr, ANSWER_YES);
    EXPECT_EQ(existing, Text(ThisFileDialog(nullptr, "Save", nullptr, nullptr, "*.pha",
                                            FD_SAVE | FD_OVERWRITE_PROMPT, nullptr)));

    // A new name, and an existing one without the flag, are not questioned.
    ScriptFileDialog((tmp.path + "/new").c_str());
    // The extension is appended before the existence check, and "new.pha" does not exist, so no
    // question is asked and no box is scripted for it.
    EXPECT_EQ(tmp.path + "/new.pha", Text(ThisFileDialog(nullptr, "Save", nullptr, nullptr,
                                                         "*.pha", FD_SAVE | FD_OVERWRITE_PROMPT,
                                                         nullptr)));
    ScriptFileDialog(existing.c_str());
    EXPECT_EQ(existing, Text(ThisFileDialog(nullptr, "Save", nullptr, nullptr, "*.pha", FD_SAVE,
                                            nullptr)));
}

TEST_F(FileDialogs, LongNamesAreNeverCut)
{
    // Both names are 3000 characters long, so neither the proposal shown nor the returned answer
    // may pass through a buffer of a fixed smaller size.
    std::string proposal = "/d/" + std::string(3000, 'p');
    std::string chosen = "/d/" + std::string(3000, 'c');
    Shown shown;
    ScriptFileDialog(chosen.c_str(), 0, Record(shown));
    EXPECT_EQ(chosen + ".pha", Text(ThisFileDialog(nullptr, "t", nullptr, nullptr, "*.pha",
                                                   FD_SAVE, proposal.c_str())));
    EXPECT_EQ(proposal, shown.name);
}

TEST_F(FileDialogs, UnscriptedDialogFailsAndCancels)
{
    static std::vector<std::string> failures;
    failures.clear();
    // The handler collects failures instead of failing the test; the lambda captures nothing, so
    // failures is static for it to reach.
    SetSeamFailureHandler([](const std::string& what) { failures.push_back(what); });
    EXPECT_EQ(nullptr, ThisFileDialog(nullptr, "Lonely", nullptr, nullptr, nullptr, FD_OPEN,
                                      nullptr));
    // An unscripted dialog counts as one failure, names the dialog's title and acts as a cancel.
    ASSERT_EQ(1u, failures.size());
    EXPECT_NE(std::string::npos, failures[0].find("Lonely"));
}

// ---- ThisFileSelectMulti -------------------------------------------------------

TEST_F(FileDialogs, MultipleSelectionGivesTheFolderAndTheNames)
{
    std::string a = tmp.File("a.bin"), c = tmp.File("c.bin");
    Shown shown;
    int index = 2;
    ScriptFileDialog({a, tmp.path + "/b.bin", c}, 1, Record(shown));
    char* selection = ThisFileSelectMulti(nullptr, "Files", &index, tmp.path.c_str(),
                                          "Binary (*.bin)|*.bin|All (*.*)|*.*",
                                          FD_MULTIPLE | FD_HIDE_READONLY, nullptr, "bin");
    // The selection is the folder followed by each chosen name relative to it. The flags shown
    // also include FD_OPEN.
    EXPECT_EQ((std::vector<std::string>{tmp.path, "a.bin", "b.bin", "c.bin"}), Parts(selection));
    EXPECT_EQ(1, index);
    EXPECT_EQ(2, shown.filterIndex);
    EXPECT_EQ(FD_OPEN | FD_MULTIPLE | FD_HIDE_READONLY, shown.flags);

    NewString folder;
    // Only a.bin and c.bin were created, so the split keeps just the names of existing files, as
    // full paths, and puts the shared folder into folder.
    tEntry<NewString>& files = SplitFileSelection(selection, &folder);
    ASSERT_EQ(2, files.Count());
    EXPECT_STREQ(a.c_str(), files.At(0).data);
    EXPECT_STREQ(c.c_str(), files.At(1).data);
    EXPECT_EQ(tmp.path, folder.data);
}

TEST_F(FileDialogs, SingleChoiceOfAMultipleSelectionIsAFullPath)
{
    std::string a = tmp.File("a.bin");
    ScriptFileDialog(a.c_str());
    // With a single choice the selection holds only its full path and no folder part, and the
    // split still finds one file.
    char* selection = ThisFileSelectMulti(nullptr, "Files", tmp.path.c_str(), "*.bin",
                                          FD_MULTIPLE, nullptr, nullptr);
    EXPECT_EQ(std::vector<std::string>{a}, Parts(selection));
    EXPECT_EQ(1, SplitFileSelection(selection, nullptr).Count());
}

TEST_F(FileDialogs, MultipleSelectionFromSeveralFoldersSharesTheirCommonFolder)
{
    std::string a = tmp.File("a.bin");
    tmp.Folder("sub");
    std::string b = tmp.File("sub/b.bin");
    ScriptFileDialog({a, b});
    char* selection = ThisFileSelectMulti(nullptr, "Files", nullptr, nullptr, FD_MULTIPLE,
                                          nullptr, nullptr);
    // The shared part of the two folders becomes the folder, and the name from the deeper folder
    // keeps its subfolder.
    EXPECT_EQ((std::vector<std::string>{tmp.path, "a.bin", "sub/b.bin"}), Parts(selection));
    EXPECT_EQ(2, SplitFileSelection(selection, nullptr).Count());
}

TEST_F(FileDialogs, MultipleSelectionHasNoSizeLimit)
{
    std::vector<std::string> paths;
    for (int i = 0; i < 300; ++i) {
        char name[80];
        snprintf(name, sizeof name, "a-rather-long-name-of-an-interferogram-frame-%04d.bin", i);
        paths.push_back(tmp.File(name));
    }
    ScriptFileDialog(paths);
    char* selection = ThisFileSelectMulti(nullptr, "Files", tmp.path.c_str(), "*.bin",
                                          FD_MULTIPLE, nullptr, nullptr);
    // 300 answers of over 50 characters each give the folder plus 300 names, with none dropped.
    EXPECT_EQ(301u, Parts(selection).size());
    EXPECT_EQ(300, SplitFileSelection(selection, nullptr).Count());
}

TEST_F(FileDialogs, MultipleSelectionCancelAndFilterForms)
{
    Shown shown;
    int index = 1;
    ScriptFileDialogCancel(2, Record(shown));
    EXPECT_EQ(nullptr, ThisFileSelectMulti(nullptr, "Files", &index, nullptr, kPhaseFilters,
                                           FD_MULTIPLE, nullptr, nullptr));
    EXPECT_EQ(2, index);  // written back whatever the answer

    ScriptFileDialogCancel(0, Record(shown));
    ThisFileSelectMulti(nullptr, "Files", nullptr, nullptr, FD_MULTIPLE, nullptr, nullptr);
    // Unlike ThisFileDialog, a null filter list reaches the dialog as null, with filter 0
    // preselected.
    EXPECT_EQ("(null)", shown.filters);
    EXPECT_EQ(0, shown.filterIndex);

    ScriptFileDialogCancel(0, Record(shown));
    ThisFileSelectMulti(nullptr, "Files", nullptr, kPhaseFilters, FD_MULTIPLE, nullptr, nullptr);
    // With filters but no index pointer, filter 1 is preselected.
    EXPECT_EQ(1, shown.filterIndex);
}

// ---- ThisFileOpen ---------------------------------------------------------------

TEST_F(FileDialogs, OpenRefusesBadNames)
{
    std::string folder = tmp.Folder("sub");
    std::string missing = tmp.path + "/missing.pha";
    struct Case {
        std::string name;
        const char* box;
    } cases[] = {
        {"data.pha", "Wrong Filename: Please Specify an Absolute Path."},
        {"/a", "Wrong Filename: Please Specify an Absolute Path."},
        {folder, "Directory Specified: Cannot Open a Directory."},
        {missing, "Cannot Open the Specified File: File Does not Exist."},
    };
    // A refused name must not change the last folder, so it is set first and checked after the
    // loop.
    theLastOpenFolder = StrDupReserve("/before", 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptMessageBox(MSG_ERROR, c.name.c_str(), c.box, ANSWER_OK);
        std::string owned = c.name;
        // ThisFileOpen takes the name by char**, so it gets a writable copy instead of the
        // literal.
        char* name = &owned[0];
        EXPECT_EQ(nullptr, ThisFileOpen(nullptr, &name, nullptr, nullptr, "rb", nullptr));
    }
    EXPECT_STREQ("/before", theLastOpenFolder.data);
}

TEST_F(FileDialogs, OpenRefusesAFifoAndADeviceWithoutWaiting)
{
    std::string fifo = tmp.path + "/data.pha";
    ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
    // Opening a FIFO with no writer could wait forever, so the opens run in a bounded child
    // process. Exit code 0 means both names were refused and every scripted box was used.
    EXPECT_EXIT(_exit(BoundedChild(10, 0, 0, [&] {
                    for (std::string owned : {fifo, std::string("/dev/zero")}) {
                        ScriptMessageBox(MSG_ERROR, owned.c_str(),
                                         "Cannot Open the Specified File: Open Error.", ANSWER_OK);
                        char* name = &owned[0];
                        if (ThisFileOpen(nullptr, &name, nullptr, nullptr, "rb", nullptr) ||
                            PendingScriptedBoxes() != 0)
                            return 1;
                    }
                    return 0;
                })),
                ::testing::ExitedWithCode(0), "");
}

TEST_F(FileDialogs, OpenOfAKnownNameFollowsItsFolder)
{
    std::string file = tmp.File("a.pha", "phase");
    std::string owned = file;
    char* name = &owned[0];
    // A name given in advance opens with no dialog, and its folder becomes theLastOpenFolder.
    FILE* f = ThisFileOpen(nullptr, &name, nullptr, nullptr, "rb", nullptr);
    ASSERT_NE(nullptr, f);
    char buf[8] = {};
    EXPECT_EQ(5u, fread(buf, 1, sizeof buf, f));
    EXPECT_STREQ("phase", buf);
    fclose(f);
    EXPECT_EQ(tmp.path, theLastOpenFolder.data);
}

TEST_F(FileDialogs, OpenAsksStartingInTheLastFolder)
{
    // With no last folder, the first dialog starts in the working folder.
    theLastOpenFolder = static_cast<char*>(nullptr);
    theWorkingFolder = StrDupReserve(tmp.path.c_str(), 0);
    tmp.Folder("sub");
    std::string file = tmp.File("sub/a.pha");

    Shown shown;
    int index = 1;
    ScriptFileDialog(file.c_str(), 2, Record(shown));
    char* name = nullptr;
    FILE* f = ThisFileOpen(nullptr, &name, &index, kPhaseFilters, "rb", nullptr);
    ASSERT_NE(nullptr, f);
    fclose(f);
    EXPECT_EQ(file, Text(name));
    EXPECT_EQ(2, index);
    EXPECT_EQ("Please Specify a File to Open", shown.title);
    EXPECT_EQ(tmp.path, shown.folder);  // the working folder at first use
    EXPECT_EQ("(null)", shown.name);
    EXPECT_EQ(FD_OPEN, shown.flags);

    // The next dialog starts where the last file was opened.
    ScriptFileDialogCancel(0, Record(shown));
    name = nullptr;
    EXPECT_EQ(nullptr, ThisFileOpen(nullptr, &name, &index, kPhaseFilters, "rb", nullptr));
    EXPECT_EQ(tmp.path + "/sub", shown.folder);
    // A cancel leaves an empty string in name, not nullptr, and the earlier open of sub/a.pha has
    // moved the starting folder to sub.
    EXPECT_EQ("", Text(name));  // a cancel leaves an empty name
    // theWorkingFolder is global state, so it is cleared again for the tests that follow.
    theWorkingFolder = static_cast<char*>(nullptr);
}

TEST_F(FileDialogs, OpenProposesTheDefaultPath)
{
    Shown shown;
    ScriptFileDialogCancel(0, Record(shown));
    char* name = nullptr;
    ThisFileOpen(nullptr, &name, nullptr, "*.pha", "rb", "/x/run/frame1.pha");
    // The default path is split into its folder and its name without the extension.
    EXPECT_EQ("/x/run", shown.folder);
    EXPECT_EQ("/x/run/frame1", shown.name);
}

TEST_F(FileDialogs, OpenOfALongPathChosenInTheDialog)
{
    std::string folder = tmp.path;
    for (int i = 0; i < 5; ++i)
        folder = tmp.Folder(folder.substr(tmp.path.size()) + "/" + std::string(200, char('a' + i)));
    std::string file = folder + "/frame.pha";
    // Five folder names of 200 characters each make a path of more than 1000 characters.
    ASSERT_GT(file.size(), 1000u);
    FILE* w = fopen(file.c_str(), "wb");
    ASSERT_NE(nullptr, w);
    fclose(w);

    ScriptFileDialog(file.c_str());
    char* name = nullptr;
    FILE* f = ThisFileOpen(nullptr, &name, nullptr, "*.pha", "rb", nullptr);
    ASSERT_NE(nullptr, f);
    fclose(f);
    EXPECT_EQ(file, Text(name));
}

TEST_F(FileDialogs, OpenErrorOfAnExistingFile)
{
    // A mode that stdio refuses fails the open also for root, who reads
    // every file whatever its permissions.
    std::string file = tmp.File("a.pha");
    ScriptMessageBox(MSG_ERROR, file.c_str(), "Cannot Open the Specified File: Open Error.",
                     ANSWER_OK);
    std::string owned = file;
    char* name = &owned[0];
    // "q" is no stdio mode, so the open fails for every user. The folder is already followed
    // because the name passed its existence checks before the open.
    EXPECT_EQ(nullptr, ThisFileOpen(nullptr, &name, nullptr, nullptr, "q", nullptr));
    EXPECT_EQ(tmp.path, theLastOpenFolder.data);  // followed even though the open failed
}

// ---- ThisFileSave and safe writing -------------------------------------------

TEST_F(FileDialogs, SavePreselectsTheFilterOfTheExtension)
{
    struct Case {
        const char* name;
        const char* wildcard;
        const char* folder;
        const char* proposal;
        int filterIndex;
    } cases[] = {
        {"/x/a.m2p", kPhaseFilters, "/x", "/x/a", 2},
        {"/x/a.pha", kPhaseFilters, "/x", "/x/a", 1},
        {"/x/a.bin", kPhaseFilters, "/x", "/x/a", 1},  // no match: beyond the list
        {"/x/a", kPhaseFilters, "/x", "/x/a", 1},
        {"a.m2p", kPhaseFilters, "(null)", "a", 2},
        {"", kPhaseFilters, "(null)", "", 1},
        {"/x/a.m2p", "*.m2p", "/x", "/x/a", 1},
        {"/a.m2p", kPhaseFilters, "/", "/a", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Shown shown;
        ScriptFileDialogCancel(0, Record(shown));
        std::string owned = c.name;
        char* name = &owned[0];
        EXPECT_EQ(nullptr, ThisFileSave(nullptr, &name, c.wildcard, "wb"));
        // A cancel leaves the caller's name pointer as it was.
        EXPECT_EQ(&owned[0], name);  // a cancel leaves the name
        EXPECT_EQ("Please Specify a Filename to Save", shown.title);
        EXPECT_EQ(c.folder, shown.folder);
        EXPECT_EQ(c.proposal, shown.name);
        EXPECT_EQ(c.filterIndex, shown.filterIndex);
        EXPECT_EQ(FD_SAVE, shown.flags);
    }
}

TEST_F(FileDialogs, SaveOfANewFile)
{
    ScriptFileDialog((tmp.path + "/new").c_str(), 2);
    char* name = nullptr;
    FILE* f = ThisFileSave(nullptr, &name, kPhaseFilters, "wb");
    ASSERT_NE(nullptr, f);
    // The chosen filter 2 gives the extension ".m2p".
    EXPECT_EQ(tmp.path + "/new.m2p", Text(name));
    fputs("m2p", f);
    EXPECT_TRUE(ThisFileClose(f));
    EXPECT_EQ("m2p", tmp.Read(tmp.path + "/new.m2p"));
    // Only the target is left in the folder, so the temporary file was renamed over it and nothing
    // else remains.
    EXPECT_EQ(std::vector<std::string>{"new.m2p"}, FolderContent(tmp.path));
}

TEST_F(FileDialogs, SaveOverAnExistingFileOnlyWhenConfirmed)
{
    std::string file = tmp.File("a.pha", "old");
    const char* question = "The Specified File Already Exits. Overwrite the Existing File?";

    ScriptFileDialog(file.c_str());
    ScriptMessageBox(MSG_YESNO, file.c_str(), question, ANSWER_NO);
    char* name = nullptr;
    EXPECT_EQ(nullptr, ThisFileSave(nullptr, &name, "*.pha", "wb"));
    // Answering No returns nullptr and does not set the name.
    EXPECT_EQ(nullptr, name);
    EXPECT_EQ("old", tmp.Read(file));

    ScriptFileDialog(file.c_str());
    ScriptMessageBox(MSG_YESNO, file.c_str(), question, ANSWER_YES);
    FILE* f = ThisFileSave(nullptr, &name, "*.pha", "wb");
    ASSERT_NE(nullptr, f);
    fputs("new", f);
    // The text goes to a temporary file, and the target changes only when ThisFileClose succeeds.
    EXPECT_EQ("old", tmp.Read(file));  // untouched until the save is complete
    EXPECT_TRUE(ThisFileClose(f));
    EXPECT_EQ("new", tmp.Read(file));
    EXPECT_EQ(std::vector<std::string>{"a.pha"}, FolderContent(tmp.path));
}

TEST_F(FileDialogs, SaveRefusesFoldersAndUnwritablePlaces)
{
    // The folder's name already ends in ".pha", so no extension is appended and the directory
    // check is reached.
    std::string folder = tmp.Folder("sub.pha");
    ScriptFileDialog(folder.c_str());
    ScriptMessageBox(MSG_ERROR, folder.c_str(), "Directory Specified: Cannot Save to a Directory",
                     ANSWER_OK);
    char* name = nullptr;
    EXPECT_EQ(nullptr, ThisFileSave(nullptr, &name, "*.pha", "wb"));

    // The parent folder does not exist, so opening for writing fails with an error box and the
    // name stays nullptr.
    std::string nowhere = tmp.path + "/missing/a.pha";
    ScriptFileDialog(nowhere.c_str());
    ScriptMessageBox(MSG_ERROR, nowhere.c_str(), "Cannot Write to Specified File: Open Error",
                     ANSWER_OK);
    EXPECT_EQ(nullptr, ThisFileSave(nullptr, &name, "*.pha", "wb"));
    EXPECT_EQ(nullptr, name);
}

TEST_F(FileDialogs, SaveRefusesAFifoAlsoAtTheEndOfALink)
{
    // Replaced by the rename, the FIFO would become a regular file.
    std::string fifo = tmp.path + "/data.pha", link = tmp.path + "/link.pha";
    ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
    ASSERT_EQ(0, symlink(fifo.c_str(), link.c_str()));
    // The FIFO is refused both by its own name and through a link, and each refusal uses its
    // scripted box.
    for (const std::string& target : {fifo, link}) {
        SCOPED_TRACE(target);
        ScriptMessageBox(MSG_ERROR, target.c_str(), "Cannot Write to Specified File: Open Error",
                         ANSWER_OK);
        FILE* f = ThisFileOpenWrite(nullptr, target.c_str(), "wb");
        EXPECT_EQ(nullptr, f);
        if (f) {
            fputs("new", f);
            ThisFileClose(f);
        }
        EXPECT_EQ(0u, PendingScriptedBoxes());
    }
    struct stat status;
    ASSERT_EQ(0, lstat(fifo.c_str(), &status));
    EXPECT_TRUE(S_ISFIFO(status.st_mode));
    ASSERT_EQ(0, lstat(link.c_str(), &status));
    EXPECT_TRUE(S_ISLNK(status.st_mode));
    // Neither the FIFO nor the link was replaced, and no temporary file remains.
    EXPECT_EQ((std::vector<std::string>{"data.pha", "link.pha"}), FolderContent(tmp.path));
}

TEST_F(FileDialogs, SaveRefusesAFifoThatAppearsWhileTheFileIsWritten)
{
    // The check of the open alone would let the rename turn the FIFO into
    // a regular file and report a save that never reached a reader of it.
    const struct {
        const char* what;
        bool existed;
    } cases[] = {{"new name", false}, {"existing file", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string target = tmp.path + "/data.pha";
        if (c.existed)
            tmp.File("data.pha", "old");
        // OpenForSaving opens for a save without any dialog or box, so the target can be swapped
        // for a FIFO before the close.
        FILE* f = OpenForSaving(target.c_str(), "wb");
        ASSERT_NE(nullptr, f);
        fputs("new", f);
        unlink(target.c_str());
        ASSERT_EQ(0, mkfifo(target.c_str(), 0600));
        // The close must check the target again and refuse the rename, leaving the FIFO in place
        // and no temporary file.
        EXPECT_FALSE(ThisFileClose(f));
        struct stat status;
        ASSERT_EQ(0, lstat(target.c_str(), &status));
        EXPECT_TRUE(S_ISFIFO(status.st_mode));
        EXPECT_EQ(std::vector<std::string>{"data.pha"}, FolderContent(tmp.path));
        unlink(target.c_str());
    }
}

TEST_F(FileDialogs, OpenWriteOfAKnownName)
{
    // A null name returns nullptr without a box; strict mode would fail on any box that was not
    // scripted.
    EXPECT_EQ(nullptr, ThisFileOpenWrite(nullptr, nullptr, "wb"));

    ScriptMessageBox(MSG_ERROR, tmp.path.c_str(), "Directory Specified: Cannot Save to a Directory",
                     ANSWER_OK);
    EXPECT_EQ(nullptr, ThisFileOpenWrite(nullptr, tmp.path.c_str(), "wb"));

    std::string file = tmp.File("a.bin", "old");
    chmod(file.c_str(), 0640);
    // A known name is replaced without the overwrite question.
    FILE* f = ThisFileOpenWrite(nullptr, file.c_str(), "wb");  // never asks
    ASSERT_NE(nullptr, f);
    fputs("new", f);
    EXPECT_TRUE(ThisFileClose(f));
    EXPECT_EQ("new", tmp.Read(file));
    struct stat status;
    ASSERT_EQ(0, stat(file.c_str(), &status));
    // The replacement takes on the old file's permission bits, here 0640.
    EXPECT_EQ(0640u, status.st_mode & 07777u);  // the file keeps its permissions
}

TEST_F(FileDialogs, DiscardedSaveLeavesTheOldFile)
{
    std::string file = tmp.File("a.bin", "old");
    FILE* f = ThisFileOpenWrite(nullptr, file.c_str(), "wb");
    ASSERT_NE(nullptr, f);
    fputs("half", f);
    // Discarding removes the temporary file and leaves the old file unchanged.
    ThisFileDiscard(f);
    EXPECT_EQ("old", tmp.Read(file));
    EXPECT_EQ(std::vector<std::string>{"a.bin"}, FolderContent(tmp.path));

    std::string fresh = tmp.path + "/fresh.bin";
    f = ThisFileOpenWrite(nullptr, fresh.c_str(), "wb");
    ASSERT_NE(nullptr, f);
    ThisFileDiscard(f);
    // A discarded save of a new name leaves no empty file behind.
    EXPECT_EQ(std::vector<std::string>{"a.bin"}, FolderContent(tmp.path));  // no empty file
}

TEST_F(FileDialogs, SaveThroughALinkReplacesTheFileItNames)
{
    std::string file = tmp.File("target.bin", "old");
    std::string link = tmp.path + "/link.bin";
    ASSERT_EQ(0, symlink(file.c_str(), link.c_str()));
    FILE* f = ThisFileOpenWrite(nullptr, link.c_str(), "wb");
    ASSERT_NE(nullptr, f);
    fputs("new", f);
    EXPECT_TRUE(ThisFileClose(f));
    // The file the link names gets the new contents, and the link itself stays a link.
    EXPECT_EQ("new", tmp.Read(file));
    struct stat status;
    ASSERT_EQ(0, lstat(link.c_str(), &status));
    EXPECT_TRUE(S_ISLNK(status.st_mode));
}

TEST_F(FileDialogs, SaveThroughADanglingLinkCreatesTheFileItNames)
{
    tmp.Folder("data");
    const struct {
        const char* what;
        std::string link, points, made;
    } cases[] = {
        {"absolute", tmp.path + "/abs.bin", tmp.path + "/data/abs.bin", tmp.path + "/data/abs.bin"},
        {"relative to the link's folder", tmp.path + "/rel.bin", "data/rel.bin",
         tmp.path + "/data/rel.bin"},
        {"through a second link", tmp.path + "/chain.bin", "abs2.bin", tmp.path + "/data/abs2.bin"},
    };
    // chain.bin points to this link, which points to data/abs2.bin, so the save must follow both
    // links.
    ASSERT_EQ(0, symlink((tmp.path + "/data/abs2.bin").c_str(), (tmp.path + "/abs2.bin").c_str()));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A relative link target is resolved against the link's folder, not the current directory.
        ASSERT_EQ(0, symlink(c.points.c_str(), c.link.c_str()));
        FILE* f = ThisFileOpenWrite(nullptr, c.link.c_str(), "wb");
        ASSERT_NE(nullptr, f);
        fputs("new", f);
        EXPECT_TRUE(ThisFileClose(f));
        EXPECT_EQ("new", tmp.Read(c.made));
        EXPECT_EQ("new", tmp.Read(c.link));
        struct stat status;
        ASSERT_EQ(0, lstat(c.link.c_str(), &status));
        EXPECT_TRUE(S_ISLNK(status.st_mode));
    }
}

// 600 bytes of every value, so that a partial or emptied file shows.
std::string OldContent()
{
    std::string old;
    // 37 is odd, so any 256 consecutive values of i give every byte once: i = 0 gives 0, 1 gives
    // 37 and 7 gives 259 % 256 = 3.
    for (unsigned i = 0; i < 600; ++i)
        old += char(i * 37u % 256u);
    return old;
}

TEST_F(FileDialogs, WithoutATemporaryFileTheSaveIsRefusedAndTheOldFileKept)
{
    std::string file = tmp.File("a.bin", OldContent());
    std::string fresh = tmp.path + "/fresh.bin";
    // From here on the temporary file of a save cannot be made.
    SetTemporaryFileFailure(true);
    for (const std::string& target : {file, fresh}) {
        SCOPED_TRACE(target);
        ScriptMessageBox(MSG_ERROR, target.c_str(), "Cannot Write to Specified File: Open Error",
                         ANSWER_OK);
        EXPECT_EQ(nullptr, ThisFileOpenWrite(nullptr, target.c_str(), "wb"));
        // OpenForSaving fails in the same way but shows no box, so nothing is scripted for it.
        EXPECT_EQ(nullptr, OpenForSaving(target.c_str(), "wb"));  // the same, without a box

        char* name = nullptr;
        ScriptFileDialog(target.c_str());
        // Only the existing file brings up the overwrite question before the error box.
        if (target == file)
            ScriptMessageBox(MSG_YESNO, file.c_str(),
                             "The Specified File Already Exits. Overwrite the Existing File?",
                             ANSWER_YES);
        ScriptMessageBox(MSG_ERROR, target.c_str(), "Cannot Write to Specified File: Open Error",
                         ANSWER_OK);
        EXPECT_EQ(nullptr, ThisFileSave(nullptr, &name, "*.bin", "wb"));
        EXPECT_EQ(nullptr, name);
    }
    EXPECT_EQ(OldContent(), tmp.Read(file));
    EXPECT_EQ(std::vector<std::string>{"a.bin"}, FolderContent(tmp.path));  // no empty file

    // Modes that never empty the target still open it in place.
    FILE* a = OpenForSaving(file.c_str(), "ab");
    ASSERT_NE(nullptr, a);
    fputs("+", a);
    EXPECT_TRUE(ThisFileClose(a));
    EXPECT_EQ(OldContent() + "+", tmp.Read(file));
}

TEST_F(FileDialogs, FileInAFolderThatIsNotWritableIsKept)
{
    // Root could create the temporary file in the locked folder, so the refusal would not happen.
    if (geteuid() == 0)
        GTEST_SKIP() << "root writes into every folder";
    std::string folder = tmp.Folder("locked");
    std::string file = folder + "/a.bin";
    {
        FILE* f = fopen(file.c_str(), "wb");
        ASSERT_NE(nullptr, f);
        fwrite(OldContent().data(), 1, 600, f);
        fclose(f);
    }
    // No temporary file can be made beside the file, so the save is refused even though the file
    // itself is writable.
    ASSERT_EQ(0, chmod(folder.c_str(), 0555));  // the file itself stays writable
    ScriptMessageBox(MSG_ERROR, file.c_str(), "Cannot Write to Specified File: Open Error",
                     ANSWER_OK);
    // The old contents must survive the refusal in full, which the 600 bytes of OldContent show.
    EXPECT_EQ(nullptr, ThisFileOpenWrite(nullptr, file.c_str(), "wb"));
    EXPECT_EQ(OldContent(), tmp.Read(file));
    // Gives the folder its write permission back, after the checks have run.
    chmod(folder.c_str(), 0755);
}

TEST_F(FileDialogs, WriteProtectedFileStaysProtected)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "root writes every file";
    std::string file = tmp.File("ro.bin", "old");
    chmod(file.c_str(), 0444);
    ScriptMessageBox(MSG_ERROR, file.c_str(), "Cannot Write to Specified File: Open Error",
                     ANSWER_OK);
    // A rename in the writable folder could replace a read-only file, so the file's own permission
    // must be checked as well.
    EXPECT_EQ(nullptr, ThisFileOpenWrite(nullptr, file.c_str(), "wb"));
    EXPECT_EQ("old", tmp.Read(file));
}

TEST_F(FileDialogs, CloseOfAnyOtherStream)
{
    std::string file = tmp.path + "/plain.txt";
    FILE* f = fopen(file.c_str(), "wb");
    ASSERT_NE(nullptr, f);
    fputs("x", f);
    // ThisFileClose also closes a stream from a plain fopen and returns true; a null stream gives
    // false.
    EXPECT_TRUE(ThisFileClose(f));
    EXPECT_EQ("x", tmp.Read(file));
    EXPECT_FALSE(ThisFileClose(nullptr));

    // An appending mode opens the file in place, so "y" follows the "x" already there.
    FILE* a = ThisFileOpenWrite(nullptr, file.c_str(), "ab");  // appends in place
    ASSERT_NE(nullptr, a);
    fputs("y", a);
    EXPECT_TRUE(ThisFileClose(a));
    EXPECT_EQ("xy", tmp.Read(file));
}

// ---- Checks and messages -------------------------------------------------------

TEST_F(FileDialogs, ExistingFilesAndFolders)
{
    std::string file = tmp.File("a.bin");
    EXPECT_TRUE(IsExistingFile(file.c_str()));
    EXPECT_FALSE(IsExistingFile(tmp.path.c_str()));
    EXPECT_FALSE(IsExistingFile((tmp.path + "/b.bin").c_str()));
    // Relative names, folders, "/", the empty string and null are never existing files.
    EXPECT_FALSE(IsExistingFile("a.bin"));
    EXPECT_FALSE(IsExistingFile("/"));
    EXPECT_FALSE(IsExistingFile(""));
    EXPECT_FALSE(IsExistingFile(nullptr));

    EXPECT_TRUE(IsDirectoryOrDrive(tmp.path.c_str()));
    EXPECT_TRUE(IsDirectoryOrDrive("/"));
    EXPECT_FALSE(IsDirectoryOrDrive(file.c_str()));
    // Only absolute folder paths count, so "." and "D:" are refused.
    EXPECT_FALSE(IsDirectoryOrDrive("."));  // not absolute
    EXPECT_FALSE(IsDirectoryOrDrive("D:"));
    EXPECT_FALSE(IsDirectoryOrDrive(""));
    EXPECT_FALSE(IsDirectoryOrDrive(nullptr));
}

TEST_F(FileDialogs, FFTErrors)
{
    struct Case {
        int code;
        bool stops;
        const char* text;
    } cases[] = {
        {1, true, "Error in Dimension of 2D-Data/Image - not powered by 2."},
        {3, true, "Mask does NOT Fit to 2D Frequency Data."},
        {5, false, "Zero-Frequency is NOT Masked in Back-FFT to 2D Modulo 2Pi Data."},
        {7, false, "Unmasked Frequencies in Symmetrical Quadrants."},
        {9, true, "Mask is NOT Symmetrical to Central Pixel.\nBack-FFT can not Result in Image Data."},
        {11, true, "Mask does NOT Fit to Image."},
        {-12000, true, "Mask does NOT Fit to 2D Modulo 2Pi Data."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        ScriptMessageBox(MSG_ERROR, "Error: Fast Fourier Transformation", c.text, ANSWER_OK);
        // Each of these codes shows its box with its own text and returns true, while IsFFTError
        // is true only for the codes that stop the work.
        EXPECT_TRUE(ShowFFTError(nullptr, c.code));
        EXPECT_EQ(c.stops, IsFFTError(c.code));
    }
    // These codes show no box and are not errors.
    for (int code : {0, 2, 4, -1, 12000}) {
        EXPECT_FALSE(ShowFFTError(nullptr, code));  // strict mode: any box would fail
        EXPECT_FALSE(IsFFTError(code));
    }
}
