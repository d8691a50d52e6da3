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
#include <wx/gdicmn.h>
#include <wx/scrolwin.h>

#include <string>
#include <utility>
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

    // ---- Axis labels: whole, inside the canvas, never on each other ----
    // A label as drawn: its text and the pixels it covers on the virtual
    // canvas.
    struct Label {
        std::string text;
        wxRect rect;
    };
    // The value written in at most room pixels: "%g" and two blanks when
    // they fit, else the most significant digits that fit ("%g" of fewer
    // digits, or failing that the exponent notation; exponents written
    // short, "1.6e4"; the blanks kept), else the narrowest of these
    // without the blanks.
    std::string FitNumber(double value, int room, const wxFont& font);
    // The value as a y label whose right end lies left of x end, centred
    // on row y (FitNumber with the room from the canvas's left edge).
    void DrawValueLabel(double value, int end, int y, const wxFont& font, const wxColour& fg,
                        const wxColour& bg);
    // Index labels under the plot, tops at row y, each (index, x) centred
    // on x where there is room.  The first two are the ends of the axis:
    // both always shown, the second moved right of the first on a plot too
    // narrow for both.  Any further one lies between them and is left out
    // when it would touch either.
    void DrawIndexLabels(const std::vector<std::pair<int, int>>& labels, int y,
                         const wxFont& font, const wxColour& fg, const wxColour& bg);
    // The labels drawn since the last Clear.
    const std::vector<Label>& Labels() const { return labels; }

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

    // Draws text at (x, y) and records it as a label.
    void DrawLabel(const std::string& text, int x, int y, int w, int h, const wxFont& font,
                   const wxColour& fg, const wxColour& bg);

    std::vector<unsigned char> store;
    std::vector<Label> labels;
    int storeX = 0, storeY = 0, storeW = 0, storeH = 0;
    bool painting = false;
    bool stale = true;
    wxSize scrollArea{-1, -1};  // painted for another state than the one shown
    int dirtyX0 = 0, dirtyY0 = 0, dirtyX1 = -1, dirtyY1 = -1;
    wxColour pen = *wxBLACK;
    wxColour clearColour = *wxWHITE;
    DrawMode mode = MODE_COPY;
};
