// The main frame's File > New 1D windows of zeros and the tomographic input
// windows that File > New and File > Open make.
#include "onedwindows.h"
#include "tests/dialogs/dialogdriving.h"

#include "app/dialogbox.h"
#include "app/dialogscript.h"

#include "app/roles.h"
#include "base/seams.h"
#include "base/shell.h"
#include "data/arrays.h"
#include "data/tomodata.h"
#include "oned/projection.h"
#include "oned/tomoinput.h"

#include <cstdio>
#include <string>

namespace {

// Scripts the next "Number of Data Points" dialog, whose first unlabelled field must offer the
// text given as offered. A non-null text is typed there and confirmed with OK. A null text presses
// Cancel instead.
void AnswerPoints(const char* text, const char* offered)
{
    ScriptDialog("Number of Data Points", [text, offered](DialogDriver& d) {
        EXPECT_EQ(offered, d.GetText("", 0));
        if (text) {
            d.SetText("", 0, text);
            d.PressButton(DIALOG_OK);
        } else {
            d.PressButton(DIALOG_CANCEL);
        }
    });
}

// A ".tom" file of three projections at 0, 60 and 120 degrees.
void WriteSet(const std::string& path)
{
    // Makes three projections, i = 0..2, at angle 60 i, named p0.dat to p2.dat, with samples {i,
    // 1, 2, 3}. The open test reads back the last one: angle 120, samples {2, 1, 2, 3}.
    tEntry<tomoProjection> list(3);
    for (int i = 0; i < 3; ++i) {
        tomoProjection& p = list.items[i];
        p.angle = 60.0 * i;
        p.name = StrDupReserve(("p" + std::to_string(i) + ".dat").c_str(), 0);
        p.projection = Values({double(i), 1, 2, 3}, KIND_PROJECTION);
    }
    TomoData set(list);
    set.title = StrDupReserve("plane 7", 0);
    // The set is written in binary through TomoData::Write to the path that the open test then
    // picks in its scripted file dialog.
    FILE* f = fopen(path.c_str(), "wb");
    ASSERT_NE(nullptr, f);
    ASSERT_TRUE(set.Write(f));
    fclose(f);
}

}  // namespace

class NewAndOpen : public GuiTest {};

TEST_F(NewAndOpen, NewOneDWindowsAreZerosOfTheirKindAndTheAnswerIsTheNextDefault)
{
    Run([&] {
        struct Case {
            int id;
            const char* typed;  // null: Cancel
            int points;         // 0: refused or cancelled
            int kind;
        };
        // Each case holds the menu id, the text typed (null for Cancel), the points expected (0
        // where no window may appear) and the kind the new window must carry. "5x" is read as 5
        // points.
        const Case cases[] = {
            {M_FILE_NEW_PROJECTION, "0", 0, 0},
            {M_FILE_NEW_ABEL_INTEGRAL, "-3", 0, 0},
            // Above the longest 1D array, and beyond the int range: refused
            // like a number below 1, never attempted.
            {M_FILE_NEW_ABEL_RECONSTRUCTION, "900000033", 0, 0},
            {M_FILE_NEW_PROJECTION, "99999999999", 0, 0},
            {M_FILE_NEW_PROJECTION, "none", 0, 0},
            {M_FILE_NEW_PROJECTION, nullptr, 0, 0},
            {M_FILE_NEW_PROJECTION, "5x", 5, KIND_PROJECTION},
            {M_FILE_NEW_ABEL_INTEGRAL, "7", 7, KIND_ABEL_INTEGRAL},
            {M_FILE_NEW_ABEL_RECONSTRUCTION, "3", 3, KIND_ABEL_RECONSTRUCTION},
        };
        // The first dialog must offer 512. After each accepted case the next dialog offers exactly
        // the text last typed, so the case after "5x" expects "5x" to be offered, not "5".
        std::string offered = "512";
        size_t frames = 0;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.typed ? c.typed : "Cancel");
            AnswerPoints(c.typed, offered.c_str());
            // Only a typed but refused number brings the error box. Cancel closes silently, so
            // scripting a box for it would leave the box pending and fail the check below.
            if (c.typed && !c.points)
                ScriptMessageBox(MSG_ERROR, "Error in New 1D-Data Window",
                                 "Invalid Number of Data Points Entered!", ANSWER_OK);
            ASSERT_TRUE(SendCommand(c.id));
            // With both queues empty, the dialog and any scripted box were each consumed by this
            // command.
            EXPECT_EQ(0u, PendingScriptedBoxes());
            EXPECT_EQ(0u, PendingScriptedDialogs());
            // A refused or cancelled request must leave the number of frames as it was.
            if (!c.points) {
                EXPECT_EQ(frames, FrameCount());
                continue;
            }
            offered = c.typed;
            ++frames;
            ASSERT_EQ(frames, FrameCount());
            auto* w = NewestWindow<ProjectionWindow>();
            ASSERT_NE(nullptr, w);
            EXPECT_EQ(c.kind, w->data.kind);
            // The new window holds c.points zeros, for example seven for "7". It is unnamed but
            // marked saved, and its file name starts with the working folder followed by
            // "/Noname".
            EXPECT_TRUE(SameSamples(std::vector<double>(size_t(c.points), 0.0), w->data));
            EXPECT_EQ(0, w->named);
            EXPECT_EQ(1, w->saved);
            std::string name = w->fileName.data;
            EXPECT_EQ(0u, name.find(std::string(theWorkingFolder.data) + "/Noname")) << name;
        }
        EXPECT_NE(std::string::npos, ProtocolText().find("\nCreating New File ..."));
    });
}

TEST_F(NewAndOpen, NewTomographicInputIsAnEmptySet)
{
    Run([&] {
        ASSERT_TRUE(SendCommand(M_FILE_NEW_TOMO_INPUT));
        auto* w = NewestWindow<TomoInputWindow>();
        ASSERT_NE(nullptr, w);
        // The new set holds no projections and has no name taken from a file.
        EXPECT_EQ(0, w->set.projections.Count());
        EXPECT_EQ(0, w->named);
        EXPECT_NE(std::string::npos, ProtocolText().find("\nCreating New File ..."));
    });
}

TEST_F(NewAndOpen, OpenPutsATomFileIntoItsWindowAndABrokenOneGivesItsBox)
{
    Run([&] {
        // The set is written into the test's work folder and then opened through the scripted file
        // dialog.
        std::string path = workFolder + "/set.tom";
        WriteSet(path);
        ScriptFileDialog(path.c_str());
        ASSERT_TRUE(SendCommand(M_FILE_OPEN));
        auto* w = NewestWindow<TomoInputWindow>();
        ASSERT_NE(nullptr, w);
        EXPECT_EQ(path, w->fileName.data);
        ASSERT_EQ(3, w->set.projections.Count());
        // This is the third projection from WriteSet: 60 · 2 = 120 degrees. named is 1 here
        // because the window came from a file, unlike the new windows above.
        EXPECT_EQ(120, w->set.projections.items[2].angle);
        EXPECT_TRUE(SameSamples({2, 1, 2, 3}, w->set.projections.items[2].projection));
        EXPECT_EQ(1, w->named);
        EXPECT_NE(std::string::npos, ProtocolText().find("\nOpening File ..."));

        // Cut in the middle of its values: the header still names it a
        // projection set, the body does not read.
        std::string bytes = FileContents(path);
        std::string broken = workFolder + "/broken.tom";
        FILE* f = fopen(broken.c_str(), "wb");
        ASSERT_NE(nullptr, f);
        // All but the last 20 bytes of the good file are copied into broken.tom.
        fwrite(bytes.data(), 1, bytes.size() - 20, f);
        fclose(f);
        // The error box is titled with the broken file's path, and OK dismisses it.
        ScriptMessageBox(MSG_ERROR, broken.c_str(), "Invalid Tomography Input File Encountered",
                         ANSWER_OK);
        ScriptFileDialog(broken.c_str());
        ASSERT_TRUE(SendCommand(M_FILE_OPEN));
        EXPECT_EQ(0u, PendingScriptedBoxes());
        // Only the good file's window stays open; the broken file adds no frame.
        EXPECT_EQ(1u, FrameCount());
    });
}
