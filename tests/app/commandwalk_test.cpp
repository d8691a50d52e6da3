// Every command that a window's menus and tools let the user send reaches
// a handler of the window's frame (or of the main frame), but for the two
// items of the Voigt menu, which have no fit behind them and say that the
// command is not available; an item without a handler in a window is
// disabled there.  The walk takes each kind of window, asks the frames'
// dispatch tables which of the sendable ids they carry out, and sends every
// other id the user's way: only the Voigt ids may be among them, and each
// ends in the box.  The handled commands have tests of their own.
#include "app/app.h"
#include "app/childwindow.h"
#include "app/commandids.h"
#include "app/mainframe.h"
#include "app/menus.h"
#include "app/slideshow.h"
#include "base/seams.h"
#include "base/shell.h"
#include "harness/guitest.h"
#include "imaging/command.h"
#include "imaging/hookswindow.h"
#include "tests/imaging/imagingwindows.h"
#include "oned/datawindow1d.h"
#include "oned/histogram.h"
#include "oned/lineinfo.h"
#include "oned/multiline.h"
#include "oned/projection.h"
#include "data/filekinds.h"
#include "poolwindow/poolwindow.h"
#include "oned/tomoinput.h"
#include "tests/oned/onedwindows.h"

#include <functional>
#include <string>
#include <vector>

namespace {

class CommandWalk : public GuiTest {};

ChildWindow* Shown(ChildWindow* w)
{
    w->Show(true);
    return w;
}

DoubleArray Profile(int kind)
{
    // A symmetric profile with a zero boundary, so that every Abel item
    // of an Abel integral is enabled.
    std::vector<double> v;
    for (int i = 0; i < 41; ++i)
        v.push_back(400.0 - (i - 20) * (i - 20));
    v.front() = v.back() = 0;
    return Values(v, kind);
}

ChildWindow* Projection(int kind, const std::string& name)
{
    DoubleArray values = Profile(kind);
    return Shown(new ProjectionWindow(values, name.c_str(), nullptr));
}

} // namespace

TEST_F(CommandWalk, EveryEnabledCommandReachesAHandlerButTheVoigtFit)
{
    struct Kind {
        const char* what;
        std::function<ChildWindow*(const std::string& folder)> make;
    };
    const Kind kinds[] = {
        {"image", [](const std::string& f) { return Shown(MakeImageWindow(8, 8, f + "/i.img")); }},
        {"picture",
         [](const std::string& f) { return Shown(MakePictureWindow(8, 8, f + "/p.bmp")); }},
        {"step function",
         [](const std::string& f) {
             DataBitmapWindow* w = MakeDataWindow(8, 8, KIND_PHASE_MOD_2PI, f + "/s.m2p");
             w->image = Ramp(8, 8);
             return Shown(w);
         }},
        {"2D data",
         [](const std::string& f) { return Shown(MakeDataWindow(6, 6, KIND_2D_DATA, f + "/d.bin")); }},
        {"phase",
         [](const std::string& f) { return Shown(MakeDataWindow(8, 8, KIND_PHASE, f + "/d.pha")); }},
        {"phase mod 2 pi",
         [](const std::string& f) {
             return Shown(MakeDataWindow(8, 8, KIND_PHASE_MOD_2PI, f + "/d.m2p"));
         }},
        {"frequency",
         [](const std::string& f) { return Shown(MakeDataWindow(8, 8, KIND_FREQUENCY, f + "/d.frq")); }},
        {"tomographic reconstruction",
         [](const std::string& f) {
             return Shown(MakeDataWindow(6, 5, KIND_TOMO_RECONSTRUCTION, f + "/d.tor"));
         }},
        {"projection", [](const std::string& f) { return Projection(KIND_PROJECTION, f + "/a.pjn"); }},
        {"Abel integral",
         [](const std::string& f) { return Projection(KIND_ABEL_INTEGRAL, f + "/a.abl"); }},
        {"Abel reconstruction",
         [](const std::string& f) { return Projection(KIND_ABEL_RECONSTRUCTION, f + "/a.abr"); }},
        {"line graph",
         [](const std::string& f) {
             DoubleArray values = Profile(KIND_1D_DATA);
             return Shown(new LineInfoWindow(values, (f + "/l.dat").c_str()));
         }},
        {"zoom of an image",
         [](const std::string& f) -> ChildWindow* {
             DataBitmapWindow* source = MakeImageWindow(8, 8, f + "/z.img");
             Shown(source);
             source->saved = 1;
             ActivateFrame(source->frame);
             source->canvas->SetRectangle(1, 1, 4, 4);
             EXPECT_TRUE(SendCommand(3102));
             ChildWindow* zoom = ChildFrames().back()->window;
             EXPECT_EQ(source, zoom->parent);
             return zoom;
         }},
        {"Hooks window",
         [](const std::string& f) -> ChildWindow* {
             DataBitmapWindow* source = MakeImageWindow(40, 30, f + "/hooks.img");
             Shown(source);
             source->saved = 1;
             CommandState state(*static_cast<DataBitmapFrame*>(source->frame), 0);
             state.show = new HooksWindow(source, 2, 4);
             CommonEnd(state);
             EXPECT_NE(nullptr, source->hooksWindow);
             source->hooksWindow->saved = 1;
             return source->hooksWindow;
         }},
        {"multiline graph",
         [](const std::string& f) {
             auto* w = new MultiLineWindow;
             DoubleArray values = Profile(KIND_1D_DATA);
             w->AddLine(values, (f + "/l.dat").c_str());
             return Shown(w);
         }},
        {"histogram",
         [](const std::string& f) {
             DoubleArray counts = Values({3, 0, 1, 7});
             return Shown(new HistogramWindow(counts, (f + "/h.dat").c_str()));
         }},
        {"tomographic input",
         [](const std::string& f) {
             auto* w = new TomoInputWindow;
             DoubleArray values = Values({1, 2, 1});
             w->InsertProjection(values, (f + "/p.pjn").c_str());
             return Shown(w);
         }},
        {"slide show",
         [](const std::string&) -> ChildWindow* {
             wxBitmap* pictures[2] = {new wxBitmap(4, 3), new wxBitmap(5, 2)};
             return Shown(new FlipWindow(pictures, nullptr, 2));
         }},
        {"table",
         [](const std::string& f) {
             DoubleArray values = Values({1.5, 2, -3});
             return Shown(new DataWindow1D(values, (f + "/t.asc").c_str()));
         }},
        {"file pool",
         [](const std::string& f) {
             // Entries of every kind, so that every pool command is enabled;
             // they name no files, so the update on activation stays off.
             theMainWindow->menuBar->Check(1923, false);
             tEntry<poolFile> list(5);
             const int types[] = {FILE_GREY_IMAGE, KIND_PHASE_MOD_2PI, KIND_PROJECTION,
                                  FILE_PROJECTION_SET};
             for (int i = 0; i < 4; ++i) {
                 list.At(i).name = StrDupReserve(("e" + std::to_string(i)).c_str(), 0);
                 list.At(i).type = types[i] | FILE_BINARY;
             }
             return Shown(new FilePoolWindow(list, (f + "/pool.fpl").c_str()));
         }},
    };
    const std::vector<int> voigt = {M_VOIGT_FIT_PREFERENCES, M_VOIGT_START_FIT};
    Run([&] {
        for (const Kind& k : kinds) {
            SCOPED_TRACE(k.what);
            ChildWindow* w = k.make(workFolder);
            ASSERT_TRUE(w->IsOk());
            ASSERT_TRUE(ActivateFrame(w->frame));
            std::vector<int> fallback;
            for (int id : SendableCommands()) {
                if (MainFrame::HandlesCommand(id) || w->frame->HandlesCommand(id))
                    continue;
                SCOPED_TRACE(id);
                // A check item (the mask pens) keeps its mark: nothing changed.
                bool checked = theMainWindow->menuBar->IsChecked(id);
                ScriptMessageBox(MSG_ATTENTION, w->fileName.data, "This command is not available",
                                 ANSWER_OK);
                ASSERT_TRUE(SendCommand(id));
                ASSERT_EQ(0u, PendingScriptedBoxes()) << "command " << id << " is silent";
                ASSERT_EQ(w->frame, theApp().theActiveFrame);
                EXPECT_EQ(checked, theMainWindow->menuBar->IsChecked(id));
                fallback.push_back(id);
            }
            EXPECT_EQ(voigt, fallback) << "the enabled ids without a handler";
            w->saved = 1;
            // A zoom closes with its source.
            ChildWindow* root = w;
            while (root->parent)
                root = root->parent;
            root->saved = 1;
            root->frame->Close(true);
            Pump(20);
        }
    });
}
