// The projection frame's own commands between the markers: tilts, one
// side, both sides, clip, the centre and the line graph of the part.
#include "onedwindows.h"

#include "app/dialogbox.h"
#include "app/dialogscript.h"
#include "app/inactive.h"
#include "base/seams.h"
#include "base/shell.h"
#include "oned/lineinfo.h"
#include "oned/projection.h"

#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/utils.h>

#include <gtk/gtk.h>

#include <cmath>
#include <string>

namespace {

class ProjectionFrameTest : public GuiTest {
protected:
    std::string Path(const char* name) const { return workFolder + "/" + name; }
};

ProjectionWindow* Show(const std::vector<double>& v, int kind, const std::string& name)
{
    DoubleArray values = Values(v, kind);
    auto* w = new ProjectionWindow(values, name.c_str(), nullptr);
    EXPECT_TRUE(w->IsOk());
    w->Show(true);
    w->saved = 1;
    EXPECT_TRUE(ActivateFrame(w->frame));
    EXPECT_TRUE(PumpUntil([w] { return w->canvas->GetClientSize().GetHeight() >= 300; }));
    return w;
}

void SetMarkers(ProjectionWindow* w, int l, int c, int r)
{
    w->canvas->SetLeft(l);
    w->canvas->SetCentre(c);
    w->canvas->SetRight(r);
    ASSERT_EQ(l, w->canvas->markerLeft);
    ASSERT_EQ(c, w->canvas->markerCentre);
    ASSERT_EQ(r, w->canvas->markerRight);
}

std::vector<double> Ramp(int n, double a, double b)
{
    std::vector<double> v;
    for (int i = 0; i < n; ++i)
        v.push_back(a + b * i);
    return v;
}

std::vector<double> Concat(std::vector<double> a, const std::vector<double>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

} // namespace

// 100 samples with the markers at 10, 20 and 30.
TEST_F(ProjectionFrameTest, CommandsBetweenTheMarkersInPlaceOrInANewWindow)
{
    struct Case {
        const char* what;
        int id;
        std::vector<double> data;
        std::vector<double> expected;
    };
    std::vector<double> bumped = Ramp(100, 2, 0.5);
    std::vector<double> bump(100, 0.0);
    for (int i = 11; i <= 29; ++i) {
        bumped[i] += 7;
        bump[i] = 7;
    }
    const std::vector<Case> cases = {
        {"left side", 2371, Ramp(100, 0, 1), Concat(Ramp(11, 10, 1), Ramp(10, 19, -1))},
        {"right side", 2372, Ramp(100, 0, 1), Concat(Ramp(10, 30, -1), Ramp(11, 20, 1))},
        {"both sides averaged", 2381, Ramp(100, 0, 1), std::vector<double>(21, 20.0)},
        {"linear tilt of a line", 2360, Ramp(100, 2, 0.5), std::vector<double>(21, 0.0)},
        {"fitted tilt", 2363, bumped, bump},
    };
    Run([&] {
        for (bool newWindow : {false, true}) {
            SetNewWindowFor1D(newWindow);
            for (const Case& c : cases) {
                SCOPED_TRACE(std::string(c.what) + (newWindow ? " in a new window" : " in place"));
                ProjectionWindow* w = Show(c.data, KIND_ABEL_INTEGRAL, Path("p.abl"));
                SetMarkers(w, 10, 20, 30);
                const size_t frames = FrameCount();
                ASSERT_TRUE(SendCommand(c.id));
                const DoubleArray* got = &w->data;
                if (newWindow) {
                    ASSERT_EQ(frames + 1, FrameCount());
                    auto* made = NewestWindow<ProjectionWindow>();
                    ASSERT_NE(nullptr, made);
                    got = &made->data;
                    EXPECT_TRUE(SameSamples(c.data, w->data)) << "the source is unchanged";
                } else {
                    EXPECT_EQ(frames, FrameCount());
                    EXPECT_EQ(0, w->saved);
                    EXPECT_EQ(int(c.expected.size()), w->displayLength);
                }
                EXPECT_TRUE(SameSamples(c.expected, *got, 1e-9));
            }
        }
        EXPECT_NE(std::string::npos,
                  ProtocolText().find("Fitted Line y = a + bx: a = 2 +- "));
    });
}

TEST_F(ProjectionFrameTest, ClipAndLineGraphTakeTheSamplesBetweenTheMarkers)
{
    Run([this] {
        for (bool newWindow : {false, true}) {
            SetNewWindowFor1D(newWindow);  // plays no part
            ProjectionWindow* w = Show(Ramp(100, 0, 1), KIND_ABEL_INTEGRAL, Path("p.abl"));
            SetMarkers(w, 10, 17, 30);
            size_t frames = FrameCount();
            ASSERT_TRUE(SendCommand(M_EDIT_CLIP));
            ASSERT_EQ(frames + 1, FrameCount());
            auto* clip = NewestWindow<ProjectionWindow>();
            ASSERT_NE(nullptr, clip);
            EXPECT_TRUE(SameSamples(Ramp(21, 10, 1), clip->data));
            EXPECT_EQ(KIND_ABEL_INTEGRAL, clip->data.kind);
            EXPECT_EQ(7, clip->canvas->markerCentre) << "the centre asked at c - l";
            EXPECT_EQ(0u, std::string(clip->fileName.data).rfind(Path("Noname"), 0));
            EXPECT_TRUE(SameSamples(Ramp(100, 0, 1), w->data));

            ASSERT_TRUE(ActivateFrame(w->frame));
            frames = FrameCount();
            ASSERT_TRUE(SendCommand(M_INFO_LINE_GRAPH));
            ASSERT_EQ(frames + 1, FrameCount());
            auto* graph = NewestWindow<LineInfoWindow>();
            ASSERT_NE(nullptr, graph);
            EXPECT_TRUE(SameSamples(Ramp(21, 10, 1), graph->data));
            EXPECT_EQ(Path("p.abl"), graph->fileName.data);
        }
    });
}

// The weighted centre of the valid samples, half rounded up; a
// projection keeps its centre, and so does a part without weight, whose
// centre is no number.
TEST_F(ProjectionFrameTest, DetermineCenterFindsTheCentreOfAnAbelProfile)
{
    Run([this] {
        std::vector<double> profile(100, 0.0);
        for (int i = 0; i < 100; ++i)
            profile[i] = std::exp(-0.01 * (i - 40) * (i - 40));
        ProjectionWindow* abel = Show(profile, KIND_ABEL_RECONSTRUCTION, Path("p.abr"));
        SetMarkers(abel, 10, 20, 70);
        ASSERT_TRUE(SendCommand(2382));
        EXPECT_EQ(40, abel->canvas->markerCentre);

        ProjectionWindow* projection = Show(profile, KIND_PROJECTION, Path("p.pjn"));
        const int centre = projection->canvas->markerCentre;
        ASSERT_NE(40, centre);
        // Disabled in the menu of a projection; the handler refuses it too.
        EXPECT_FALSE(theMainWindow->menuBar->IsEnabled(2382));
        projection->frame->OnMenuCommand(2382);  // disabled, asserted above
        EXPECT_EQ(centre, projection->canvas->markerCentre);

        ProjectionWindow* empty = Show(std::vector<double>(100, 0.0), KIND_ABEL_INTEGRAL,
                                       Path("z.abl"));
        SetMarkers(empty, 10, 20, 70);
        ASSERT_TRUE(SendCommand(2382));
        EXPECT_EQ(20, empty->canvas->markerCentre);
    });
}

TEST_F(ProjectionFrameTest, RescaleByFactorOrWidth)
{
    struct Case {
        const char* what;
        int method;  // -1: Cancel
        const char* value;
        int length;  // 100: unchanged
    };
    const Case cases[] = {
        {"factor 1.5: 150.5 truncated", 0, "1.5", 150},
        {"width 150.9 truncated", 1, "150.9", 150},
        {"Cancel", -1, "2", 100},
        {"a width beyond int", 1, "3e9", 100},
    };
    Run([&] {
        SetNewWindowFor1D(false);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            ProjectionWindow* w = Show(Ramp(100, 0, 1), KIND_ABEL_INTEGRAL, Path("p.abl"));
            ScriptDialog("Scaling Value", [c](DialogDriver& d) {
                if (c.method < 0) {
                    d.PressButton(DIALOG_CANCEL);
                    return;
                }
                d.SetRadio("Scaling Method", 0, c.method);
                d.SetText("", 0, c.value);
                d.PressButton(DIALOG_OK);
            });
            ASSERT_TRUE(SendCommand(2365));
            EXPECT_EQ(c.length, w->data.length);
            EXPECT_EQ(c.length, w->displayLength);
            if (c.length != 100) {
                EXPECT_NEAR(0.0, w->data.items[0], 1e-9);
                EXPECT_NEAR(99.0, w->data.items[c.length - 1], 1e-9);
            }
        }
    });
}

// Paste keeps the name and the kind; markers of the longer data that do
// not fit the shorter are reset before anything reads the samples there.
TEST_F(ProjectionFrameTest, PasteOfShorterDataKeepsNameAndKindAndResetsTheMarkers)
{
    ClipboardLock clipboard;
    Run([this] {
        // The symmetric markers of a projection refuse the setters' moves.
        ProjectionWindow* w = Show(Ramp(100, 0, 1), KIND_PROJECTION, Path("p.pjn"));
        ASSERT_GE(w->canvas->markerRight, 90);
        ASSERT_TRUE(wxTheClipboard->Open());
        std::string text;
        for (int i = 0; i < 20; ++i)
            text += std::to_string(i * 2) + "\n";
        wxTheClipboard->SetData(new wxTextDataObject(text));
        wxTheClipboard->Close();
        SetClipboardName("/elsewhere/other.dat");
        ASSERT_TRUE(SendCommand(M_EDIT_PASTE));
        EXPECT_TRUE(SameSamples(Ramp(20, 0, 2), w->data));
        EXPECT_EQ(KIND_PROJECTION, w->data.kind);
        EXPECT_EQ(Path("p.pjn"), w->fileName.data);
        EXPECT_EQ(0, w->saved);
        EXPECT_EQ(20, w->displayLength);
        EXPECT_GE(w->canvas->markerLeft, 0);
        EXPECT_LT(w->canvas->markerRight, 20);
        EXPECT_LE(w->canvas->markerLeft, w->canvas->markerCentre);
        EXPECT_LE(w->canvas->markerCentre, w->canvas->markerRight);
    });
}

// The kind-free names stay, the others take the new kind's extension;
// either way the window is unsaved and Save asks for a name.
TEST_F(ProjectionFrameTest, KindChangeKeepsOrReplacesTheExtension)
{
    Run([this] {
        struct Case {
            const char* name;
            const char* expected;
        };
        for (const Case& c : {Case{"a.dat", "a.dat"}, Case{"a.pjn", "a.abl"}}) {
            SCOPED_TRACE(c.name);
            ProjectionWindow* w = Show(Ramp(100, 0, 1), KIND_PROJECTION, Path(c.name));
            w->SetName(Path(c.name).c_str(), false);
            ASSERT_TRUE(SendCommand(1707));
            EXPECT_EQ(KIND_ABEL_INTEGRAL, w->data.kind);
            EXPECT_EQ(Path(c.expected), w->fileName.data);
            EXPECT_EQ(0, w->saved);
            EXPECT_EQ(0, w->named);
            ScriptFileDialogCancel();
            ASSERT_TRUE(SendCommand(M_FILE_SAVE));
            EXPECT_EQ(0, w->saved);
        }
    });
}

TEST_F(ProjectionFrameTest, SubtractPressedTwiceEndsTheMode)
{
    Run([this] {
        ProjectionWindow* w = Show(Ramp(100, 0, 1), KIND_PROJECTION, Path("p.pjn"));
        ASSERT_TRUE(SendCommand(M_EDIT_1D_SUBTRACT));
        EXPECT_EQ(w, theSubtractSource1D);
        EXPECT_TRUE(theMainWindow->menuBar->IsChecked(M_EDIT_1D_SUBTRACT));
        ASSERT_TRUE(SendCommand(M_EDIT_1D_SUBTRACT));
        EXPECT_EQ(nullptr, theSubtractSource1D);
        EXPECT_FALSE(theMainWindow->menuBar->IsChecked(M_EDIT_1D_SUBTRACT));
    });
}

// The fit line follows whatever the protocol holds, with no line break
// put before it.
TEST_F(ProjectionFrameTest, FittedTiltPrintsItsLineWithoutALeadingLineBreak)
{
    Run([this] {
        std::vector<double> bumped = Ramp(100, 2, 0.5);
        for (int i = 11; i <= 29; ++i)
            bumped[i] += 7;
        ProjectionWindow* w = Show(bumped, KIND_ABEL_INTEGRAL, Path("p.abl"));
        SetMarkers(w, 10, 20, 30);
        ProtocolPrintf("marker:");
        ASSERT_TRUE(SendCommand(2363));
        EXPECT_NE(std::string::npos,
                  ProtocolText().find("marker:Fitted Line y = a + bx: a = 2 +- "));
    });
}

// A length change in place: the markers come back inside the data, the
// window is unsaved, and the plot rectangle, the window's width, its scroll
// area and its size stay those of the old length.
TEST_F(ProjectionFrameTest, DataChangeInPlaceKeepsThePlotRectangleAndTheWindow)
{
    Run([this] {
        SetNewWindowFor1D(false);
        ProjectionWindow* w = Show(Ramp(100, 0, 1), KIND_ABEL_INTEGRAL, Path("p.abl"));
        // The sizes are read from the window as the toolkit has laid it out
        // in its tab, before and after: until then the frame has the size
        // it was asked to take, and the layout may come at once (a new text
        // on the status line) or at the toolkit's next frame.
        GtkWidget* page = w->frame->GetHandle();
        auto laidOut = [w, page] {
            return PumpUntil([w, page] {
                return gtk_widget_get_allocated_width(page) == w->frame->GetSize().GetWidth() &&
                       gtk_widget_get_allocated_height(page) == w->frame->GetSize().GetHeight();
            });
        };
        ASSERT_TRUE(laidOut());
        SetMarkers(w, 10, 20, 30);
        ProjectionCanvas* canvas = w->canvas;
        const int rectangle[6] = {canvas->left, canvas->top,   canvas->right,
                                  canvas->bottom, canvas->width, canvas->height};
        const int width = w->width;
        const wxSize virtualSize = canvas->GetVirtualSize();
        const wxSize clientSize = w->frame->GetClientSize();
        ASSERT_TRUE(SendCommand(2371));
        ASSERT_EQ(21, w->data.length);
        EXPECT_EQ(21, w->displayLength);
        EXPECT_EQ(0, w->saved);
        EXPECT_EQ(0, canvas->markerLeft);
        EXPECT_EQ(10, canvas->markerCentre);
        EXPECT_EQ(20, canvas->markerRight);
        const int after[6] = {canvas->left, canvas->top,   canvas->right,
                              canvas->bottom, canvas->width, canvas->height};
        for (int k = 0; k < 6; ++k)
            EXPECT_EQ(rectangle[k], after[k]) << "plot rectangle entry " << k;
        EXPECT_EQ(width, w->width);
        ASSERT_TRUE(laidOut());
        EXPECT_EQ(virtualSize, canvas->GetVirtualSize());
        EXPECT_EQ(clientSize, w->frame->GetClientSize());
    });
}

// The busy cursor a command begins ends in the common end; an end without
// a begin leaves a busy cursor that a scope holds alone.
TEST_F(ProjectionFrameTest, CommonEndEndsTheBusyCursorACommandBegan)
{
    Run([this] {
        Show(Ramp(100, 0, 1), KIND_ABEL_INTEGRAL, Path("p.abl"));
        BeginCommandBusyCursor();
        ASSERT_TRUE(wxIsBusy());
        ASSERT_TRUE(SendCommand(M_VIEW_REFRESH));
        EXPECT_EQ(0, CommandBusyCursorLevels());
        EXPECT_FALSE(wxIsBusy());
        {
            wxBusyCursor scope;
            ASSERT_TRUE(SendCommand(M_VIEW_REFRESH));
            EXPECT_TRUE(wxIsBusy());
        }
        EXPECT_FALSE(wxIsBusy());
        EXPECT_EQ(0, CommandBusyCursorLevels());
    });
}
