// The canvas on which a 1D curve is plotted: a plot rectangle fixed when
// the canvas is made, tick marks around it, vertical marker lines, mouse
// capture while a button is held and the key r for a refresh.
//
// Everything is drawn by the program into a backing store: the RGB pixels
// of the visible client area, placed at the scroll position in the
// virtual canvas.  GTK device contexts have no bitwise exclusive-or, so
// markers are XORed into those pixels, and drawing one twice gives the
// store back bit for bit.  The store is painted afresh (Paint) whenever
// the visible area moves, is resized or is marked stale; a paint event
// otherwise copies the store to the screen.
#pragma once

#include <wx/colour.h>
#include <wx/font.h>
#include <wx/scrolwin.h>

#include <vector>

class TickCanvas : public wxScrolledCanvas {
public:
    enum DrawMode { MODE_COPY, MODE_XOR };

    TickCanvas(wxWindow* parent, int x, int y, int w, int h, long style, int left, int top,
               int width, int height, const char* name);
    ~TickCanvas() override;

    // A left or right press captures the mouse, its release frees it.
    // Subclasses call it first in their own handler.
    virtual void OnEvent(wxMouseEvent& event);
    // r or R sends the refresh command to the owner (the main frame hands
    // it to the active frame); every key then takes the toolkit's road.
    virtual void OnChar(wxKeyEvent& event);
    // Clears the store in copy mode; the drawing mode stays as it was.
    virtual void Clear();
    virtual void DrawTicks();
    // The vertical line of sample i from the top to the bottom row of the
    // plot rectangle, with the current pen and mode.
    virtual void DrawMarker(int i);

    // Draws the whole picture into the store; the base clears it.
    virtual void Paint();

    // ---- Drawing on the store (virtual canvas positions, clipped) ----
    void SetPen(const wxColour& colour) { pen = colour; }
    const wxColour& GetPen() const { return pen; }
    void SetDrawMode(DrawMode m) { mode = m; }
    DrawMode GetDrawMode() const { return mode; }
    // The colour Clear fills with.
    void SetClearColour(const wxColour& colour) { clearColour = colour; }
    // Both end points included.
    void DrawLine(int x0, int y0, int x1, int y1);
    void DrawPoint(int x, int y);
    // w x h pixels filled with colour, in copy mode.
    void FillRectangle(int x, int y, int w, int h, const wxColour& colour);
    // The outline with the current pen and the inside filled with fill.
    void DrawRectangle(int x, int y, int w, int h, const wxColour& fill);
    // The text with its top left corner at (x, y) on a background of bg.
    void DrawText(const char* text, int x, int y, const wxFont& font, const wxColour& fg,
                  const wxColour& bg);
    void TextExtent(const char* text, const wxFont& font, int* w, int* h);

    // The size of the virtual canvas.  It takes effect once the canvas has
    // room for its scroll bars (GTK refuses bars squeezed below their own
    // size while a new frame is still tiny).
    void SetScrollArea(int w, int h);

    // Paints the store afresh and shows it.
    void Redraw();
    // The RGB pixel at virtual position (x, y), painting the store first
    // when it does not cover the visible area; null outside the store.
    const unsigned char* StorePixel(int x, int y);
    // The store as it is (for comparing before and after).
    const std::vector<unsigned char>& Store() const { return store; }

    wxWindow* owner;
    int width, height, left, top, right, bottom;

protected:
    // Copies the dirty part of the store to the screen.
    void Flush();

private:
    void OnPaintEvent(wxPaintEvent& event);
    void OnMouseEvent(wxMouseEvent& event);
    void OnCharEvent(wxKeyEvent& event);
    void OnSizeEvent(wxSizeEvent& event);
    // Whether the store covers exactly the visible part of the canvas.
    bool StoreFits() const;
    void FitStore();
    void PutPixel(int x, int y);
    void MarkDirty(int x0, int y0, int x1, int y1);

    std::vector<unsigned char> store;
    int storeX = 0, storeY = 0, storeW = 0, storeH = 0;
    bool painting = false;
    bool stale = true;
    wxSize scrollArea{-1, -1};  // painted for another state than the one shown
    int dirtyX0 = 0, dirtyY0 = 0, dirtyX1 = -1, dirtyY1 = -1;
    wxColour pen = *wxBLACK;
    wxColour clearColour = *wxWHITE;
    DrawMode mode = MODE_COPY;
};
