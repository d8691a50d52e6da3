// The mouse road of the picture canvas: capture, the selection handshake
// and the five drawing modes.
#include "app/app.h"
#include "app/bitmapwindow.h"
#include "app/commandids.h"
#include "app/slideshow.h"
#include "base/floatingpoint.h"
#include "base/shell.h"

#include <wx/utils.h>

#include <algorithm>
#include <cstdlib>
#include <new>
#include <string>

void BitmapCanvas::OnMouseEvent(wxMouseEvent& event)
{
    OnEvent(event);
}

// The mouse is held only between a press and its release; hovering
// read-outs come from the motion events the canvas gets anyway.
void BitmapCanvas::UpdateMouseCapture(wxMouseEvent& event)
{
    if (!window->frame || theApp().theActiveFrame != window->frame)
        return;
    if (event.LeftDown() || event.RightDown()) {
        if (!HasCapture() && IsShownOnScreen())
            CaptureMouse();
    } else if (event.LeftUp() || event.RightUp()) {
        ReleaseMouseIfCaptured();
    }
}

void BitmapCanvas::OnEvent(wxMouseEvent& event)
{
    UpdateMouseCapture(event);
    if (window->width <= 0 || window->height <= 0)
        return;
    wxPoint p = CalcUnscrolledPosition(event.GetPosition());
    int mx = std::min(std::max(p.x, 0), window->width - 1);
    int my = std::min(std::max(p.y, 0), window->height - 1);

    // While a slide show collects, a click adds this picture to it, and
    // nothing else happens.
    if (theCollectingSlideShow) {
        if (event.LeftDown()) {
            AddToSlideShow();
            return;
        }
        if (!wxIsBusy() && theCursors[CURSOR_HAND])
            SetCursor(*theCursors[CURSOR_HAND]);
        ShowPosition(mx, my);
        window->SetStatusText("Click to Add Picture to Slide Show", 0);
        return;
    }

    if (theSelectionSource == window) {
        if (theCursors[CURSOR_CROSS])
            SetCursor(*theCursors[CURSOR_CROSS]);
        window->SetStatusText("Click on Window from which to get the Selection", 0);
    } else if (theSelectionSource) {
        if (event.LeftDown()) {
            BitmapWindow* waiting = theSelectionSource;
            CopySelectionTo(waiting);
            if (waiting->frame) {
                waiting->frame->OnMenuCommand(M_EDIT_COPY_SELECTION);
                waiting->frame->Activate();
                waiting->frame->Show();
            }
            ReleaseMouseIfCaptured();
            return;
        }
        if (theCursors[CURSOR_HAND])
            SetCursor(*theCursors[CURSOR_HAND]);
        window->SetStatusText("Left Click on Window to get the Selection", 0);
    }

    if (event.LeftDown())
        SyncDrawMode();
    switch (window->DrawMode()) {
    case DRAW_RECTANGLE:
        RectangleMode(event, mx, my);
        break;
    case DRAW_LINE:
        LineMode(event, mx, my);
        break;
    case DRAW_CROSSHAIR:
        CrosshairMode(event, mx, my);
        break;
    case DRAW_POLYGON:
        PolygonMode(event, mx, my);
        break;
    case DRAW_POINTS:
        PointsMode(event, mx, my);
        break;
    }
    if (event.LeftUp()) {
        dragActive = false;
        selX0 = curX0, selY0 = curY0, selX1 = curX1, selY1 = curY1;
    }
    ShowPosition(mx, my);
}

void BitmapCanvas::RectangleMode(wxMouseEvent& event, int mx, int my)
{
    const int w = window->width, h = window->height;
    if (rectangleFollowing && event.ControlDown()) {
        int dx = mx - curX0, dy = my - curY0;
        int s = std::max(std::abs(dx), std::abs(dy));
        int sx, sy, limitX, limitY;
        if (dx > 0 && dy > 0)
            sx = 1, sy = 1, limitX = w - 1 - curX0, limitY = h - 1 - curY0;
        else if (dx < 0 && dy < 0)
            sx = -1, sy = -1, limitX = curX0, limitY = curY0;
        else if (dx > 0)
            sx = 1, sy = -1, limitX = w - 1 - curX0, limitY = curY0;
        else
            sx = -1, sy = 1, limitX = curX0, limitY = h - 1 - curY0;
        s = std::min(s, std::min(limitX, limitY));
        ToggleLines();
        curX1 = curX0 + sx * s, curY1 = curY0 + sy * s;
        ToggleLines();
    } else if (rectangleFollowing && event.LeftDown()) {
        rectangleFollowing = false;
    } else if (rectangleFollowing && event.ShiftDown()) {
        int dx = mx - curX0, dy = my - curY0;
        ToggleLines();
        curX1 = dx >= 1 ? curX0 + PrevPowerOf2(dx) - 1 : curX0 - PrevPowerOf2(-dx) + 1;
        curY1 = dy >= 1 ? curY0 + PrevPowerOf2(dy) - 1 : curY0 - PrevPowerOf2(-dy) + 1;
        // A zero distance would put the corner one pixel past the first;
        // at the picture's edge that is outside it.
        curX1 = std::min(std::max(curX1, 0), w - 1);
        curY1 = std::min(std::max(curY1, 0), h - 1);
        ToggleLines();
    } else if (rectangleFollowing) {
        ToggleLines();
        curX1 = mx, curY1 = my;
        ToggleLines();
    } else if (event.LeftDown()) {
        dragActive = true;
        ToggleLines();
        curX0 = curX1 = mx, curY0 = curY1 = my;
        ToggleLines();
        rectangleFollowing = true;
    }
    // A press, drag and release ends the rectangle at the release, which
    // commits it: a corner that went on following would show another
    // rectangle than the one the next command takes (a menu chosen over the
    // picture moved it).  A click, released where it was pressed, leaves
    // the corner following until the second click.
    if (event.LeftUp() && rectangleFollowing && (curX1 != curX0 || curY1 != curY0))
        rectangleFollowing = false;
}

void BitmapCanvas::LineMode(wxMouseEvent& event, int mx, int my)
{
    if (lineFollowing && event.LeftDown()) {
        lineFollowing = false;
    } else if (lineFollowing) {
        ToggleLines();
        if (event.ControlDown() && std::abs(my - curY0) < std::abs(mx - curX0))
            curX1 = mx, curY1 = curY0;
        else if (event.ControlDown())
            curX1 = curX0, curY1 = my;
        else
            curX1 = mx, curY1 = my;
        ToggleLines();
    } else if (event.LeftDown()) {
        dragActive = true;
        ToggleLines();
        curX0 = curX1 = mx, curY0 = curY1 = my;
        ToggleLines();
        lineFollowing = true;
    }
    // As for the rectangle: a press, drag and release ends the line at the
    // release, where it is committed; a click leaves the end following
    // until the second click.
    if (event.LeftUp() && lineFollowing && (curX1 != curX0 || curY1 != curY0))
        lineFollowing = false;
}

void BitmapCanvas::CrosshairMode(wxMouseEvent& event, int mx, int my)
{
    if (dragActive && event.Dragging()) {
        ToggleLines();
        curX0 = curX1 = mx, curY0 = curY1 = my;
        ToggleLines();
    } else if (!dragActive && event.LeftDown()) {
        dragActive = true;
        ToggleLines();
        curX0 = curX1 = mx, curY0 = curY1 = my;
        ToggleLines();
    }
}

void BitmapCanvas::ResizePoints(int rows)
{
    IntField bigger(2, rows, true, 0);
    if (bigger.IsEmpty())
        return;
    for (int i = 0; i < std::min(rows, points.IsEmpty() ? 0 : points.height); ++i)
        bigger.rows[i][0] = points.rows[i][0], bigger.rows[i][1] = points.rows[i][1];
    points = bigger;
}

void BitmapCanvas::PolygonMode(wxMouseEvent& event, int mx, int my)
{
    if (event.LeftDClick()) {
        // GTK delivers down, up, down, double click: the second down added
        // nothing, and the first one's point becomes the marker.
        if (polygonClosed || pointCount <= 3)
            return;
        ToggleLines();
        polygonClosed = true;
        --pointCount;
        markerX = points.rows[pointCount][0], markerY = points.rows[pointCount][1];
        ResizePoints(pointCount + 1);
        ToggleLines();
        return;
    }
    if (event.LeftDown() && polygonClosed && event.ControlDown()) {
        ToggleLines();
        markerX = mx, markerY = my;
        if (points.height > pointCount)
            points.rows[pointCount][0] = mx, points.rows[pointCount][1] = my;
        ToggleLines();
        return;
    }
    if (event.LeftDown() && polygonClosed) {
        RemoveLines();
        ResizePoints(7);
        if (points.IsEmpty())
            return;
        points.rows[0][0] = mx, points.rows[0][1] = my;
        pointCount = 1;
        curX1 = mx, curY1 = my;
        ToggleLines();
        return;
    }
    if (event.LeftDown()) {
        // The second press of a double click (GTK) adds no point.
        if (pointCount > 0 && points.rows[pointCount - 1][0] == mx && points.rows[pointCount - 1][1] == my)
            return;
        ToggleLines();
        if (pointCount == 0) {
            points.Clear();
            ResizePoints(7);
        } else if (pointCount + 1 >= points.height) {
            // A list taken over from another canvas may already be longer
            // than this canvas's growth step: never shrink below the count.
            ResizePoints(std::max(listGrowth * 6, pointCount + 7));
            ++listGrowth;
        }
        if (points.IsEmpty() || pointCount >= points.height) {
            ToggleLines();
            return;
        }
        points.rows[pointCount][0] = mx, points.rows[pointCount][1] = my;
        ++pointCount;
        curX1 = mx, curY1 = my;
        ToggleLines();
        return;
    }
    if (event.RightDown() && !polygonClosed && pointCount > 1) {
        ToggleLines();
        --pointCount;
        points.rows[pointCount][0] = points.rows[pointCount][1] = 0;
        curX1 = mx, curY1 = my;
        ToggleLines();
        return;
    }
    if (event.Moving() || event.Dragging()) {
        if (!polygonClosed && pointCount >= 1) {
            ToggleLines();
            curX1 = mx, curY1 = my;
            ToggleLines();
        }
    }
}

void BitmapCanvas::PointsMode(wxMouseEvent& event, int mx, int my)
{
    if (event.LeftDown() && event.ControlDown() && pointCount > 0) {
        ToggleLines();
        points.Clear();
        ResizePoints(1);
        if (points.IsEmpty()) {
            pointCount = 0;
            return;
        }
        points.rows[0][0] = mx, points.rows[0][1] = my;
        pointCount = 1;
        curX1 = mx, curY1 = my;
        ToggleLines();
    } else if (event.LeftDown() && event.ShiftDown() && pointCount > 0) {
        ToggleLines();
        points.Clear();
        pointCount = 0;
    } else if (event.LeftDown()) {
        ToggleLines();
        int n = pointCount;
        ResizePoints(n + 1);
        if (!points.IsEmpty() && points.height == n + 1) {
            points.rows[n][0] = mx, points.rows[n][1] = my;
            pointCount = n + 1;
        }
        ToggleLines();
    } else if (event.RightDown() && pointCount > 1) {
        ToggleLines();
        --pointCount;
        ResizePoints(pointCount);
        ToggleLines();
    }
}

void BitmapCanvas::AddToSlideShow()
{
    FlipWindow* show = theCollectingSlideShow;
    // No selection goes along with the picture.
    RemoveLines();
    wxImage picture = window->StoreImage();
    wxBitmap* bitmap = picture.IsOk() ? new (std::nothrow) wxBitmap(picture) : nullptr;
    if (!bitmap || !bitmap->IsOk()) {
        delete bitmap;
        std::string title(window->DisplayedTitle().utf8_str());
        ThisMessageBox(window->frame, "Internal Error in Add to Slide Show", title.c_str(),
                       MSG_ERROR);
        return;
    }
    show->AddPicture(bitmap, window->fileName.data);
    ReleaseMouseIfCaptured();
    show->Show(true);
}
