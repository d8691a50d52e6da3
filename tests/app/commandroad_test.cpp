// The main frame's command road: Open with its filter checks and the
// dispatch by file kind, files opened, saved and opened again, the recent
// files, New, the commands still to come, the working folder and About.
#include "harness/guitest.h"

#include "app/app.h"
#include "app/buttonbar.h"
#include "app/childwindow.h"
#include "app/commandids.h"
#include "app/dialogbox.h"
#include "app/dialogscript.h"
#include "app/mainframe.h"
#include "app/selectfolderdialog.h"
#include "app/menus.h"
#include "data/doublearray.h"
#include "base/filedialogs.h"
#include "data/filekinds.h"
#include "base/floatingpoint.h"
#include "data/pictures.h"
#include "base/seams.h"
#include "base/shell.h"
#include "imaging/databitmap.h"
#include "tests/data/gifs.h"

#include <algorithm>
#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

using CommandRoad = GuiTest;

namespace {

MainFrame* Main()
{
    return theMainWindow->frame;
}

// The window of the active frame, or null.
DataBitmapWindow* ActiveWindow()
{
    wxFrame* active = theApp().theActiveFrame;
    if (!active || !IsChildFrame(active))
        return nullptr;
    // The dynamic_cast yields null when the child frame holds some other kind of window, so
    // callers see null both for "no child active" and for "active child is not a data bitmap
    // window".
    return dynamic_cast<DataBitmapWindow*>(static_cast<ChildFrame*>(active)->window);
}

std::string Title(ChildWindow* w)
{
    // DisplayedTitle is turned into UTF-8 bytes, so a title made from a Latin-1 file name compares
    // equal to a string holding EF BF BD where each undecodable byte stood.
    return std::string(w->DisplayedTitle().utf8_str().data());
}

void WriteAll(const std::string& path, const std::string& bytes)
{
    FILE* f = fopen(path.c_str(), "wb");
    // ASSERT_NE returns from this void helper on failure, so a path that cannot be created is
    // reported and nothing is written or closed.
    ASSERT_NE(nullptr, f) << path;
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
}

ByteField Ramp(int w, int h)
{
    // Values follow (7x + 3y) mod 251, so each fits a byte and neighbours differ; for example (1,
    // 2) gives 13 and (40, 0) gives 280 mod 251 = 29.
    ByteField f(w, h, false);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            f.rows[y][x] = (unsigned char)((7 * x + 3 * y) % 251);
    return f;
}

DoubleField Plane(int w, int h, int kind)
{
    DoubleField d(w, h, false);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            d.rows[y][x] = 0.1 * x - 0.7 * y + 1.0 / 3.0;
    d.kind = kind;
    return d;
}

void WriteImageFile(const std::string& path, const ByteField& image)
{
    FILE* f = fopen(path.c_str(), "wb");
    ASSERT_NE(nullptr, f);
    // Written as a binary grey image; the format and separator arguments are passed, but the
    // binary flag is what the open dispatch has to recognise.
    ASSERT_TRUE(image.Write(f, FILE_GREY_IMAGE | FILE_BINARY, "%d", ' '));
    fclose(f);
}

void WriteDataFile(const std::string& path, const DoubleField& data)
{
    FILE* f = fopen(path.c_str(), "wb");
    ASSERT_NE(nullptr, f);
    ASSERT_TRUE(data.Write(f, FILE_BINARY, "%.6g", ' ', ""));
    fclose(f);
}

void WriteBmpFile(const std::string& path, const ByteField& picture, int palette)
{
    FILE* f = fopen(path.c_str(), "wb");
    ASSERT_NE(nullptr, f);
    // The palette is taken from the built-in table, so a grey or a colour BMP differs only in that
    // argument and the same pixels can be reused.
    ASSERT_TRUE(WriteBmp8(f, picture, theBuiltinPalettes(palette)));
    fclose(f);
}

// Open (1200) answered with path and the filter chosen.
void OpenFile(const std::string& path, int filter = 1)
{
    // The answer must be queued before the command, because Open shows its file dialog inside the
    // command and takes the scripted reply from the queue.
    ScriptFileDialog(path.c_str(), filter);
    SendCommand(M_FILE_OPEN);
}

void CloseActive()
{
    if (DataBitmapWindow* w = ActiveWindow()) {
        // The window is marked saved first, so the forced close is not stopped by its unsaved
        // state; Pump then lets the close events run before the next check of the active frame.
        w->saved = 1;
        w->frame->Close(true);
        Pump(20);
    }
}

// Answers the value-format question of an ASCII save.
void AnswerFormat(const char* caption, const char* format)
{
    // The empty label with index 0 picks the dialog's first unlabelled text field; like every
    // scripted answer, it must be queued before the save command that raises the dialog.
    ScriptDialog(caption, [format](DialogDriver& d) {
        d.SetText("", 0, format);
        d.PressButton(DIALOG_OK);
    });
}

bool SameImage(const ByteField& a, const ByteField& b)
{
    // Sizes are compared first, so the pixel loop never indexes b past its own rows or columns.
    if (a.width != b.width || a.height != b.height)
        return false;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            if (a.rows[y][x] != b.rows[y][x])
                return false;
    return true;
}

// Text shown by the next boxes, beside the scripted answers.
std::string theBoxTexts;
int RecordingBox(const void*, const char* text, const char* caption, int kind)
{
    // A null text is recorded as nothing; the reply still comes from the scripted answers, so
    // queued expectations such as the caption keep being checked.
    theBoxTexts += text ? text : "";
    return ScriptedMessageAnswer(kind, caption, text);
}

} // namespace

TEST_F(CommandRoad, DataFileOpensSavesAsDatAndReopensEqual)
{
    Run([&] {
        std::string path = workFolder + "/field.pha";
        DoubleField original = Plane(11, 7, KIND_PHASE);
        WriteDataFile(path, original);

        OpenFile(path);
        DataBitmapWindow* w = ActiveWindow();
        ASSERT_NE(nullptr, w);
        // Titles take the form "<kind>:  <name>" with two spaces; the kind comes from the file's
        // contents, as the reopen of copy.dat below shows.
        EXPECT_EQ("Phase:  field.pha", Title(w));
        // The opened window comes to the front, not the protocol.
        EXPECT_EQ(static_cast<wxMDIChildFrame*>(w->frame), Main()->GetActiveChild());
        // A freshly opened file counts as both saved and named, unlike a new picture, which is
        // saved but unnamed.
        EXPECT_EQ(1, w->saved);
        EXPECT_EQ(1, w->named);
        EXPECT_NE(std::string::npos,
                  ProtocolText().find("\nOpening File ...\nCreated \"Phase:  field.pha\"\n"));
        // Close is only enabled once a child window exists, so this also shows that the open
        // reached the menu update.
        EXPECT_TRUE(theMainWindow->menuBar->IsEnabled(M_FILE_CLOSE));

        std::string copy = workFolder + "/copy.dat";
        // With "%.17g" the ASCII save writes 17 significant digits, enough for every double to
        // read back exactly, which the exact compare at the end needs.
        AnswerFormat("Saving 2D-Data", "%.17g");
        ScriptFileDialog(copy.c_str());
        ASSERT_TRUE(SendCommand(M_FILE_SAVE_AS));
        // The saved copy begins with the phase id even though it is named .dat, which is why it
        // reopens as "Phase".
        EXPECT_EQ("PH", FileContents(copy).substr(0, 2));
        // A successful Save As puts the new path at the head of the recent-file list.
        EXPECT_STREQ(copy.c_str(), theMainWindow->menuBar->RecentFilePath(M_FILE_RECENT_FIRST));
        CloseActive();

        OpenFile(copy);
        DataBitmapWindow* back = ActiveWindow();
        ASSERT_NE(nullptr, back);
        EXPECT_EQ("Phase:  copy.dat", Title(back));
        ASSERT_EQ(11, back->data.width);
        ASSERT_EQ(7, back->data.height);
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 11; ++x)
                ASSERT_EQ(original.rows[y][x], back->data.rows[y][x]) << x << "," << y;
    });
}

TEST_F(CommandRoad, ImageFileOpensSavesAsDatAndReopensEqual)
{
    Run([&] {
        std::string path = workFolder + "/ramp.img";
        ByteField original = Ramp(13, 9);
        WriteImageFile(path, original);

        OpenFile(path, 2);
        DataBitmapWindow* w = ActiveWindow();
        ASSERT_NE(nullptr, w);
        EXPECT_EQ("Image:  ramp.img", Title(w));
        EXPECT_TRUE(SameImage(original, w->image));
        // Shown over 0..255 in grey.
        EXPECT_EQ(0, memcmp(w->palette, theBuiltinPalettes(PALETTE_GREY), PALETTE_SIZE));

        // The space in the name checks that paths are passed whole through the save and the recent
        // list.
        std::string copy = workFolder + "/ramp copy.dat";
        AnswerFormat("Saving Image", "%d");
        ScriptFileDialog(copy.c_str());
        ASSERT_TRUE(SendCommand(M_FILE_SAVE_AS));
        EXPECT_STREQ(copy.c_str(), theMainWindow->menuBar->RecentFilePath(M_FILE_RECENT_FIRST));
        CloseActive();

        // Reopened from the recent-file list this time.
        SendCommand(M_FILE_RECENT_FIRST);
        DataBitmapWindow* back = ActiveWindow();
        ASSERT_NE(nullptr, back);
        EXPECT_EQ("Image:  ramp copy.dat", Title(back));
        EXPECT_TRUE(SameImage(original, back->image));
    });
}

TEST_F(CommandRoad, BmpPicturesOpenByTheirHeaderAndSaveBack)
{
    Run([&] {
        std::string colour = workFolder + "/jet.bmp";
        ByteField picture = Ramp(16, 10);
        WriteBmpFile(colour, picture, PALETTE_JET);

        // The image filter asks for a grey image: a colour BMP is refused.
        ScriptMessageBox(MSG_ERROR, colour.c_str(),
                         "Selected Bitmap is not a Greyscale Image.\n"
                         "Use \"Supported Graphic Formats\" Entry in File Selector Instead.",
                         ANSWER_OK);
        OpenFile(colour, 2);
        // After the refusal box, no window is left active.
        EXPECT_EQ(nullptr, ActiveWindow());

        OpenFile(colour, 1);
        DataBitmapWindow* w = ActiveWindow();
        ASSERT_NE(nullptr, w);
        EXPECT_EQ("256 Colour Picture:  jet.bmp", Title(w));
        // A 256-colour picture keeps its pixel indices in displayBytes, so they must equal the
        // ramp that was written.
        EXPECT_TRUE(SameImage(picture, w->displayBytes));

        std::string copy = workFolder + "/jet2.bmp";
        ScriptFileDialog(copy.c_str());
        ASSERT_TRUE(SendCommand(M_FILE_SAVE_AS));
        EXPECT_STREQ(copy.c_str(), theMainWindow->menuBar->RecentFilePath(M_FILE_RECENT_FIRST));
        CloseActive();
        OpenFile(copy, 7);
        DataBitmapWindow* back = ActiveWindow();
        ASSERT_NE(nullptr, back);
        EXPECT_TRUE(SameImage(picture, back->displayBytes));
        // The reopened copy carries the same palette it was saved with, so Save As kept the BMP's
        // own colours.
        EXPECT_EQ(0, memcmp(back->palette, theBuiltinPalettes(PALETTE_JET), 768));
        CloseActive();

        // A grey 8-bit BMP goes the same road and becomes an image window.
        std::string grey = workFolder + "/grey.bmp";
        WriteBmpFile(grey, picture, PALETTE_PLAIN_GREY);
        OpenFile(grey, 2);
        DataBitmapWindow* image = ActiveWindow();
        ASSERT_NE(nullptr, image);
        EXPECT_EQ("Image:  grey.bmp", Title(image));
        // The grey BMP lands in image, not displayBytes, which is how an image window differs from
        // a picture window.
        EXPECT_TRUE(SameImage(picture, image->image));
    });
}

TEST_F(CommandRoad, OpenRemembersFolderAndFilter)
{
    Run([&] {
        mkdir((workFolder + "/sub").c_str(), 0700);
        std::string path = workFolder + "/sub/a.bin";
        WriteDataFile(path, Plane(4, 3, KIND_2D_DATA));
        ScriptFileDialog(path.c_str(), 3, [&](const FileDialogRequest& r) {
            EXPECT_STREQ("Specify a File to Open", r.title);
            // The first Open starts in the working folder.
            EXPECT_EQ(workFolder, r.initialFolder);
            EXPECT_EQ(FD_OPEN, r.flags & (FD_OPEN | FD_SAVE));
            std::string filters = r.filters;
            EXPECT_EQ(0u, filters.find("All Supported Formats|*.dat;*.img;*.pic;*.bmp;*.pha;"));
            EXPECT_NE(std::string::npos, filters.find("|Tomographic Input (*.tom)|*.tom|File Pool "
                                                      "(*.fpl)|*.fpl|Supported Graphic Formats"));
            // "|All Files (*.*)|*.*" is 20 characters long, so finding it at size() - 20 proves it
            // is the last entry.
            EXPECT_EQ(filters.size() - 20, filters.find("|All Files (*.*)|*.*"));
        });
        SendCommand(M_FILE_OPEN);
        ASSERT_NE(nullptr, ActiveWindow());
        // The title names the file relative to the working folder, so the sub-folder stays in it.
        EXPECT_EQ("2D-Data:  sub/a.bin", Title(ActiveWindow()));

        ScriptFileDialogCancel(0, [&](const FileDialogRequest& r) {
            // The cancelled second Open starts in the folder of the last file opened and
            // preselects the filter used then; cancelling opens nothing.
            EXPECT_EQ(workFolder + "/sub", r.initialFolder);
            EXPECT_EQ(3, r.filterIndex);
        });
        SendCommand(M_FILE_OPEN);
    });
}

TEST_F(CommandRoad, RefusedFilesGiveTheirBoxCaptionedWithTheName)
{
    Run([&] {
        std::string image = workFolder + "/i.img", data = workFolder + "/d.bin",
                    unknown = workFolder + "/x.txt", broken = workFolder + "/broken.bin",
                    pool = workFolder + "/p.fpl",
                    tomo = workFolder + "/t.tom";
        WriteImageFile(image, Ramp(3, 3));
        WriteDataFile(data, Plane(3, 3, KIND_2D_DATA));
        WriteAll(unknown, "hello");
        // A 2D-data id whose body ends early.
        WriteAll(broken, FileContents(data).substr(0, 20));
        WriteAll(pool, "PO\nimg.pic\n");
        WriteAll(tomo, "to\n");
        struct {
            std::string path;
            int filter;
            int kind;
            const char* text;
        } cases[] = {
            {image, 3, MSG_ERROR, "Selected File Contains no 2D-Data."},
            {data, 4, MSG_ERROR, "Selected File Contains no 1D-Data."},
            {data, 2, MSG_ERROR,
             "Selected Bitmap is not a Greyscale Image.\n"
             "Use \"Supported Graphic Formats\" Entry in File Selector Instead."},
            {unknown, 1, MSG_ERROR, "Invalid File or File Format not Recognized"},
            {broken, 8, MSG_ERROR, "Invalid 2D-Data File Encountered"},
            {tomo, 5, MSG_ERROR, "Invalid Tomography Input File Encountered"},
        };
        for (auto& c : cases) {
            // Each box is expected with the file's full path as caption and the listed kind and
            // text.
            ScriptMessageBox(c.kind, c.path.c_str(), c.text, ANSWER_OK);
            OpenFile(c.path, c.filter);
            // A count of zero shows the expected box appeared and consumed its scripted answer.
            EXPECT_EQ(0u, PendingScriptedBoxes()) << c.path;
            EXPECT_EQ(nullptr, ActiveWindow()) << c.path;
        }
        // A pool list without its mode word is no pool list: nothing opens,
        // and no box says so.
        OpenFile(pool, 6);
        EXPECT_TRUE(ChildFrames().empty());
        // ProtocolText is read once here, after all the refused cases above, and holds no "Opening
        // File" line.
        EXPECT_EQ(std::string::npos, ProtocolText().find("Opening File"));
    });
}

TEST_F(CommandRoad, RecentFileOpensByItsKindNotItsName)
{
    std::string path;
    Run([&] {
        // An image behind a 2D-data name.
        path = workFolder + "/looks like data.bin";
        WriteImageFile(path, Ramp(5, 4));
        // The path goes straight into the list, so the only way in is the recent-file command, and
        // the .bin name must not decide the kind.
        theMainWindow->menuBar->AddRecentFile(path.c_str());
        SendCommand(M_FILE_RECENT_FIRST);
        ASSERT_NE(nullptr, ActiveWindow());
        EXPECT_EQ("Image:  looks like data.bin", Title(ActiveWindow()));
        // An id without an entry does nothing.  It has no menu item, so no
        // user can send it: sent directly, past the check for missing and
        // disabled commands.
        Main()->OnMenuCommand(M_FILE_RECENT_LAST);
        // The single window opened above is still the only one, so the unused id neither opened
        // nor closed anything.
        EXPECT_EQ(1u, ChildFrames().size());
    });
}

TEST_F(CommandRoad, FilesNamedInLatin1OpenLikeAnyOther)
{
    Run([&] {
        // 0xFF and 0xE9 begin no UTF-8 sequence: the toolkit must be handed
        // the name's own bytes; the title shows each as U+FFFD.
        const std::string gif = workFolder + "/bad\xff.gif", bmp = workFolder + "/caf\xe9.bmp",
                          data = workFolder + "/d\xe9.pha";
        WriteAll(gif, Gif(8, 6, [](int x, int y) { return x + 8 * y; }));
        WriteBmpFile(bmp, Ramp(16, 10), PALETTE_JET);
        WriteDataFile(data, Plane(5, 4, KIND_PHASE));
        const struct {
            std::string path;
            const char* title;
            int width;
        } cases[] = {
            {gif, "RGB Colour Picture:  bad\xEF\xBF\xBD.gif", 8},
            {bmp, "256 Colour Picture:  caf\xEF\xBF\xBD.bmp", 16},
            {data, "Phase:  d\xEF\xBF\xBD.pha", 5},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.title);
            OpenFile(c.path);
            wxFrame* active = theApp().theActiveFrame;
            ASSERT_TRUE(active && IsChildFrame(active));
            // The cast targets BitmapWindow, so one check covers the GIF, BMP and phase windows
            // alike, whatever their derived class.
            auto* w = dynamic_cast<BitmapWindow*>(static_cast<ChildFrame*>(active)->window);
            ASSERT_NE(nullptr, w);
            EXPECT_EQ(c.title, Title(w));
            // The width shows the contents were read, not only that a window with the right title
            // appeared.
            EXPECT_EQ(c.width, w->width);
            w->saved = 1;
            w->frame->Close(true);
            Pump(20);
        }

        // Saved under such a name, the file has it; the list keeps its bytes.
        OpenFile(bmp);
        ASSERT_NE(nullptr, ActiveWindow());
        const std::string copy = workFolder + "/copy\xe9.bmp";
        ScriptFileDialog(copy.c_str());
        ASSERT_TRUE(SendCommand(M_FILE_SAVE_AS));
        EXPECT_STREQ(copy.c_str(), theMainWindow->menuBar->RecentFilePath(M_FILE_RECENT_FIRST));
        // Saving an opened BMP under another name writes the same bytes it was read from.
        EXPECT_EQ(FileContents(bmp), FileContents(copy));
        // After Save As, the window takes the new name, with the invalid byte again shown as
        // U+FFFD.
        EXPECT_EQ("256 Colour Picture:  copy\xEF\xBF\xBD.bmp", Title(ActiveWindow()));
    });
}

TEST_F(CommandRoad, ScaleBarIsANewUnnamedPicture)
{
    Run([&] {
        SendCommand(M_FILE_NEW_SCALE_BAR);
        DataBitmapWindow* w = ActiveWindow();
        ASSERT_NE(nullptr, w);
        EXPECT_EQ("256 Colour Picture:  bar.bmp", Title(w));
        EXPECT_EQ(1, w->saved);
        // A new scale bar has a title but no file behind it: named is 0 while saved is 1.
        EXPECT_EQ(0, w->named);
        ASSERT_EQ(128, w->displayBytes.width);
        ASSERT_EQ(256, w->displayBytes.height);
        for (int y : {0, 1, 128, 255})
            for (int x : {0, 127})
                EXPECT_EQ(y, w->displayBytes.rows[y][x]);
        EXPECT_NE(std::string::npos,
                  ProtocolText().find("\nCreating New File ...\nCreated \"256 Colour Picture:  bar.bmp\""));
    });
}

TEST_F(CommandRoad, TheVoigtFitSaysItIsNotAvailable)
{
    Run([&] {
        for (int id : std::initializer_list<int>{M_VOIGT_FIT_PREFERENCES, M_VOIGT_START_FIT}) {
            // The box is expected with no fixed caption; it is re-queued for each id because each
            // box consumes one answer.
            ScriptMessageBox(MSG_ATTENTION, nullptr, "This command is not available", ANSWER_OK);
            SendCommand(id);
            EXPECT_EQ(0u, PendingScriptedBoxes()) << id;
        }
        // Neither Voigt command opens a window.
        EXPECT_TRUE(ChildFrames().empty());
        // Spatial phase shifting belongs to the active window: with none,
        // nothing happens.  Its item is disabled then; sent directly on
        // purpose.
        EXPECT_FALSE(theMainWindow->menuBar->IsEnabled(M_SPATIAL_PHASE_SHIFT_120));
        Main()->OnMenuCommand(M_SPATIAL_PHASE_SHIFT_120);
    });
}

TEST_F(CommandRoad, WorkingFolderChangesTitlesOfOpenWindows)
{
    Run([&] {
        std::string sub = workFolder + "/sub";
        mkdir(sub.c_str(), 0700);
        std::string path = sub + "/a.bin";
        WriteDataFile(path, Plane(4, 3, KIND_2D_DATA));
        OpenFile(path);
        ASSERT_NE(nullptr, ActiveWindow());
        EXPECT_EQ("2D-Data:  sub/a.bin", Title(ActiveWindow()));

        std::string text = "Working Folder set to \"" + sub + "\"";
        ScriptDialog("Set Working Folder", [&](DialogDriver& d) {
            // The dialog opens filled with the current working folder.
            EXPECT_EQ(workFolder, d.GetText("Folder:"));
            // A folder that does not exist is refused and the dialog stays.
            std::string missing = workFolder + "/none";
            ScriptMessageBox(MSG_ERROR, "Select Folder",
                             ("Invalid Folder \"" + missing + "\" Selected").c_str(), ANSWER_OK);
            d.SetText("Folder:", 0, missing.c_str());
            d.PressButton(DIALOG_OK);
            // After an invalid folder, the error box is shown and the dialog stays open for
            // another entry.
            EXPECT_TRUE(d.IsOpen());
            // So is an empty one here.
            ScriptMessageBox(MSG_ERROR, "Select Folder", "Invalid Folder \"\" Selected", ANSWER_OK);
            d.SetText("Folder:", 0, "");
            d.PressButton(DIALOG_OK);
            EXPECT_TRUE(d.IsOpen());
            // The success box is queued before the valid entry, since confirming the entry raises
            // it at once.
            ScriptMessageBox(MSG_WARNING, "Set Working Folder", text.c_str(), ANSWER_OK);
            // One trailing separator goes in the dialog, one in the command.
            d.SetText("Folder:", 0, (sub + "//").c_str());
            d.PressReturn("Folder:");
        });
        SendCommand(M_PREFERENCES_WORKING_FOLDER);
        EXPECT_STREQ(sub.c_str(), theWorkingFolder.data);
        // The protocol gets the confirmation after a blank line.
        EXPECT_NE(std::string::npos, ProtocolText().find("\n\n" + text + "\n"));
        ASSERT_NE(nullptr, ActiveWindow());
        // Titles of open windows are redrawn relative to the new working folder, so the "sub/"
        // prefix goes away.
        EXPECT_EQ("2D-Data:  a.bin", Title(ActiveWindow()));

        // Browse takes the folder of the file chosen; Cancel changes nothing.
        ScriptDialog("Set Working Folder", [&](DialogDriver& d) {
            ScriptFileDialog(path.c_str(), 0, [&](const FileDialogRequest& r) {
                EXPECT_STREQ("Select Folder", r.title);
                // Browsing starts in the current working folder, sub, even though the field was
                // just set to workFolder.
                EXPECT_EQ(sub, r.initialFolder);
            });
            d.SetText("Folder:", 0, workFolder.c_str());
            d.PressButton(33333);
            // The field takes the folder of the chosen file, which is sub.
            EXPECT_EQ(sub, d.GetText("Folder:"));
            d.PressButton(DIALOG_CANCEL);
        });
        SendCommand(M_PREFERENCES_WORKING_FOLDER);
        // Cancel leaves the working folder as the earlier OK set it.
        EXPECT_STREQ(sub.c_str(), theWorkingFolder.data);
    });
}

TEST_F(CommandRoad, FolderDialogTakesAnEmptyAnswerOnlyWhenAllowedAndKeepsTheRoot)
{
    Run([&] {
        // A typed '\' separates folders too.
        std::string backslashed = workFolder + "\\";
        // For example, a work folder "/tmp/w" is typed as "\tmp\w\", and must come back as
        // "/tmp/w": backslashes read as separators and the trailing one is dropped.
        std::replace(backslashed.begin(), backslashed.end(), '/', '\\');
        struct {
            std::string typed;
            std::string accepted;
        } cases[] = {{"", ""}, {"/", "/"}, {backslashed, workFolder}};
        for (auto& c : cases) {
            ScriptDialog("Set Output Folder", [&](DialogDriver& d) {
                d.SetText("Folder:", 0, c.typed.c_str());
                d.PressButton(DIALOG_OK);
            });
            // The dialog is called directly here, so its scripted answer is queued just before the
            // call.
            const char* answer = SelectFolderDialog(nullptr, workFolder.c_str(), "Set Output Folder", true);
            ASSERT_NE(nullptr, answer) << c.typed;
            EXPECT_EQ(c.accepted, answer);
        }
        ScriptDialog("Set Output Folder", [&](DialogDriver& d) { d.PressButton(DIALOG_CANCEL); });
        // Cancel returns null, which tells it apart from the accepted empty answer.
        EXPECT_EQ(nullptr, SelectFolderDialog(nullptr, workFolder.c_str(), "Set Output Folder", true));
    });
}

TEST_F(CommandRoad, AboutNamesVersionBuildAndToolkit)
{
    Run([&] {
        // The box is replaced so its text is recorded while the scripted answer still checks the
        // caption; the null text leaves the content to the checks below.
        SetMessageBoxImpl(RecordingBox);
        ScriptMessageBox(MSG_WARNING, "About FENK", nullptr, ANSWER_OK);
        SendCommand(M_HELP_ABOUT);
        EXPECT_NE(std::string::npos, theBoxTexts.find("Version  1.5\n"));
        EXPECT_NE(std::string::npos, theBoxTexts.find("\nBuilt "));
        // Only fragments are checked, so the build details after "Built " and the toolkit's minor
        // version can vary.
        EXPECT_NE(std::string::npos, theBoxTexts.find("wxWidgets 3."));
    });
}

TEST_F(CommandRoad, RectangleModeIsCheckedAtStartAndModesFollowTheCommands)
{
    Run([&] {
        MainMenuBar* bar = theMainWindow->menuBar;
        // Rectangle mode is checked at start in both the menu and the button bar.
        EXPECT_TRUE(bar->IsChecked(M_DRAW_RECTANGLE));
        EXPECT_TRUE(theMainWindow->buttonBar->GetToolState(M_DRAW_RECTANGLE));
        SendCommand(M_DRAW_POLYGON);
        for (int id : {M_DRAW_LINE, M_DRAW_RECTANGLE, M_DRAW_CROSSHAIRS, M_DRAW_POLYGON,
                       M_DRAW_POINTS}) {
            // After the polygon command, exactly one of the five draw modes is checked, and the
            // menu and the tools agree.
            EXPECT_EQ(id == M_DRAW_POLYGON, bar->IsChecked(id)) << id;
            EXPECT_EQ(id == M_DRAW_POLYGON, theMainWindow->buttonBar->GetToolState(id)) << id;
        }
        // The global mode table follows the command as well as the menu.
        EXPECT_EQ(1, theDrawModes[DRAW_POLYGON]);
    });
}
