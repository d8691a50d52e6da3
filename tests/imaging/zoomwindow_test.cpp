// The zoom window, opened through the menus of an image or 2D-data window:
// the magnified view and its title, the mapping between zoom and source
// pixels, its life as a child of the source, and the Save road that does
// nothing.
#include "harness/guitest.h"
#include "imagingwindows.h"

#include "app/app.h"
#include "app/mainframe.h"
#include "app/menus.h"
#include "base/preferences.h"
#include "imaging/zoomwindow.h"

#include <string>

using ZoomWindowTest = GuiTest;

namespace {

DataBitmapWindow* Shown(DataBitmapWindow* w)
{
    w->Show(true);
    EXPECT_TRUE(ActivateFrame(w->frame));
    w->saved = 1;
    return w;
}

ZoomWindow* NewestZoom(size_t count)
{
    const std::vector<ChildFrame*>& frames = ChildFrames();
    return frames.size() > count ? dynamic_cast<ZoomWindow*>(frames.back()->window) : nullptr;
}

// The zoom of the rectangle x0, y0 .. x1, y1 of w by the command id.
ZoomWindow* ZoomOf(DataBitmapWindow* w, int x0, int y0, int x1, int y1, int id)
{
    EXPECT_TRUE(ActivateFrame(w->frame));
    EXPECT_TRUE(w->canvas->SetRectangle(x0, y0, x1, y1));
    size_t windows = ChildFrames().size();
    EXPECT_TRUE(SendCommand(id));
    return NewestZoom(windows);
}

std::string Title(ChildWindow* w) { return std::string(w->frame->GetTitle().utf8_str()); }

void SetAutomaticUpdate(bool checked)
{
    theMainWindow->menuBar->Check(PREF_ZOOM_UPDATE, checked);
    SetPreferenceChecked(PREF_ZOOM_UPDATE, checked);
}

std::string Relative(ChildWindow* w)
{
    std::string path = w->fileName.data;
    return path.substr(path.rfind('/') + 1);
}

} // namespace

TEST_F(ZoomWindowTest, ZoomShowsTheMagnifiedAreaTitledWithItsCorners)
{
    Run([&] {
        struct Case {
            int id, factor;
        };
        DataBitmapWindow* w = Shown(MakeImageWindow(40, 36, workFolder + "/i.img"));
        for (Case c : {Case{3104, 4}, Case{3101, 1}, Case{3120, 20}}) {
            SCOPED_TRACE(c.id);
            ZoomWindow* zoom = ZoomOf(w, 10, 20, 19, 29, c.id);
            ASSERT_NE(nullptr, zoom);
            EXPECT_EQ(c.factor, zoom->factor);
            EXPECT_EQ(w, zoom->source);
            EXPECT_EQ(10 * c.factor, zoom->width);
            EXPECT_EQ(10 * c.factor, zoom->height);
            ByteField expected = w->displayBytes.CopyRect(10, 20, 10, 10);
            ASSERT_TRUE(expected.Zoom(c.factor, c.factor, false));
            EXPECT_TRUE(SameBytes(expected, zoom->displayBytes));
            char prefix[64];
            snprintf(prefix, sizeof prefix, "Zoom %d:1 [10:20][19:29]:  ", c.factor);
            EXPECT_EQ(std::string(prefix) + Relative(w), Title(zoom));
            // Never written, and it says so.
            EXPECT_TRUE(zoom->Save());
            EXPECT_TRUE(zoom->SaveAs());
            EXPECT_EQ(1, zoom->saved);
            CloseWindow(zoom);
        }
        CloseWindow(w);
    });
}

TEST_F(ZoomWindowTest, ZoomOfFrequencyDataNamesCentredCorners)
{
    Run([&] {
        DataBitmapWindow* w = Shown(MakeDataWindow(16, 12, KIND_FREQUENCY, workFolder + "/f.frq"));
        ZoomWindow* zoom = ZoomOf(w, 2, 3, 9, 7, 3102);
        ASSERT_NE(nullptr, zoom);
        int x0 = 2, y0 = 3, x1 = 9, y1 = 7;
        w->canvas->ToData(&x0, &y0);
        w->canvas->ToData(&x1, &y1);
        ASSERT_NE(2, x0);  // the source shows centred coordinates
        char prefix[64];
        snprintf(prefix, sizeof prefix, "Zoom 2:1 [%d:%d][%d:%d]:  ", x0, y0, x1, y1);
        EXPECT_EQ(std::string(prefix) + Relative(w), Title(zoom));
        CloseWindow(zoom);
        CloseWindow(w);
    });
}

TEST_F(ZoomWindowTest, ClosingTheSourceClosesTheZoomAndClosingTheZoomLeavesTheSource)
{
    Run([&] {
        DataBitmapWindow* w = Shown(MakeDataWindow(20, 16, KIND_PHASE, workFolder + "/d.pha"));
        DoubleField data = w->data.Copy();
        ByteField display = w->displayBytes.Copy();
        ZoomWindow* first = ZoomOf(w, 1, 1, 8, 8, 3103);
        ASSERT_NE(nullptr, first);
        ASSERT_EQ(1u, w->children.size());
        CloseWindow(first);
        EXPECT_TRUE(w->children.empty());
        EXPECT_TRUE(SameField(data, w->data));
        EXPECT_TRUE(SameBytes(display, w->displayBytes));
        // The source goes on working after its zoom has gone.
        ASSERT_TRUE(ActivateFrame(w->frame));
        ASSERT_TRUE(SendCommand(3420));
        ASSERT_TRUE(SendCommand(3420));
        EXPECT_TRUE(SameField(data, w->data));

        size_t before = ChildFrames().size();
        ASSERT_NE(nullptr, ZoomOf(w, 0, 0, 3, 3, 3105));
        ASSERT_EQ(before + 1, ChildFrames().size());
        CloseWindow(w);
        for (ChildFrame* f : ChildFrames())
            EXPECT_EQ(nullptr, dynamic_cast<ZoomWindow*>(f->window));
    });
}

TEST_F(ZoomWindowTest, ZoomAndSourcePixelsMapBlockByBlock)
{
    Run([&] {
        DataBitmapWindow* w = Shown(MakeImageWindow(30, 30, workFolder + "/i.img"));
        struct Origin {
            int x0, y0;
        };
        for (int n = 1; n <= 5; ++n)
            for (Origin o : {Origin{0, 0}, Origin{3, 7}, Origin{22, 1}}) {
                SCOPED_TRACE(testing::Message() << "factor " << n << " at " << o.x0 << "," << o.y0);
                ZoomWindow* zoom = ZoomOf(w, o.x0, o.y0, o.x0 + 5, o.y0 + 4, 3100 + n);
                ASSERT_NE(nullptr, zoom);
                ZoomCanvas* canvas = zoom->Canvas();
                for (int zy = 0; zy < zoom->height; ++zy)
                    for (int zx = 0; zx < zoom->width; ++zx) {
                        int x = zx, y = zy;
                        canvas->ToData(&x, &y);
                        ASSERT_EQ(o.x0 + zx / n, x);
                        ASSERT_EQ(o.y0 + zy / n, y);
                        canvas->FromData(&x, &y);
                        ASSERT_EQ(zx - zx % n, x);
                        ASSERT_EQ(zy - zy % n, y);
                    }
                // A selection snapped to block borders covers the blocks
                // before its far corner; on the last column and row the
                // far corner's own block; never a far corner before the near one.
                struct Rect {
                    int x0, y0, x1, y1, sx0, sy0, sx1, sy1;
                };
                int W = zoom->width - 1, H = zoom->height - 1;
                for (Rect r : {Rect{n, n, 3 * n, 2 * n, 1, 1, 2, 1}, Rect{3 * n, 2 * n, n, n, 2, 1, 1, 1},
                               Rect{0, 0, W, H, 0, 0, 5, 4}, Rect{n, n, n, n, 1, 1, 1, 1}}) {
                    SCOPED_TRACE(testing::Message() << r.x0 << "," << r.y0 << " " << r.x1 << "," << r.y1);
                    int x0 = r.x0, y0 = r.y0, x1 = r.x1, y1 = r.y1;
                    canvas->ToDataRect(&x0, &y0, &x1, &y1);
                    EXPECT_EQ(o.x0 + r.sx0, x0);
                    EXPECT_EQ(o.y0 + r.sy0, y0);
                    EXPECT_EQ(o.x0 + r.sx1, x1);
                    EXPECT_EQ(o.y0 + r.sy1, y1);
                }
                CloseWindow(zoom);
            }
        CloseWindow(w);
    });
}

TEST_F(ZoomWindowTest, ActivationRefreshesTheViewOnlyWithAutomaticUpdate)
{
    Run([&] {
        DataBitmapWindow* w = Shown(MakeImageWindow(20, 20, workFolder + "/i.img"));
        ZoomWindow* zoom = ZoomOf(w, 4, 4, 7, 7, 3102);
        ASSERT_NE(nullptr, zoom);
        for (bool automatic : {false, true}) {
            SCOPED_TRACE(automatic);
            SetAutomaticUpdate(automatic);
            ASSERT_TRUE(ActivateFrame(w->frame));
            unsigned char shown = zoom->displayBytes.rows[2][2];
            w->displayBytes.rows[5][5] = automatic ? 200 : 100;
            w->RecreateBitmap(false);
            ASSERT_TRUE(ActivateFrame(zoom->frame));
            // Source pixel (5, 5) is the 2 x 2 block at (2, 2) of the view.
            for (int y : {2, 3})
                for (int x : {2, 3})
                    EXPECT_EQ(automatic ? 200 : shown, zoom->displayBytes.rows[y][x]);
        }
        SetAutomaticUpdate(true);
        CloseWindow(zoom);
        CloseWindow(w);
    });
}
