// True-colour pictures (GIF, 24-bit BMP, XPM with colours): the pixels kept
// as RGB rows beside the bitmap, clipping into a new colour picture, and
// the weighted grey conversion.
#pragma once

#include "app/bitmapwindow.h"
#include "data/pictures.h"

class BitmapFrame;
// The dialog that asks the channel weights of the grey conversion
// (GreyscaleConverterDialog) belongs to the parameter dialogs, built on
// this library: the program registers it before the toolkit starts.  1 on
// OK with the weights written, 0 on Cancel.
using GreyscaleConverterHook = int (*)(BitmapFrame* parent, unsigned* red, unsigned* green,
                                       unsigned* blue);
void RegisterGreyscaleConverterDialog(GreyscaleConverterHook dialog);

class ColourBitmapWindow : public BitmapWindow {
public:
    // Loads the file through the toolkit; the rows are read from the
    // bitmap, so that rows and size come from the one decoding.
    ColourBitmapWindow(const char* fileName, wxBitmapType type);
    // The picture of fileName that the program's own reader decoded into
    // w x h rows (taken over); the bitmap is drawn from them.
    ColourBitmapWindow(const char* fileName, RgbPixel** rows, int w, int h);
    // A region of source; rows (taken over) are the region's pixels.
    ColourBitmapWindow(RgbPixel** rows, BitmapWindow* source, int x, int y, int w, int h);
    ~ColourBitmapWindow() override;

    bool Save() override { return true; }
    bool SaveAs() override { return true; }
    void SetName(const char* name, bool replaceExtension) override;

    RgbPixel** rgbRows = nullptr;

private:
    void CreateFrame();
};

class ColourBitmapFrame : public BitmapFrame {
public:
    explicit ColourBitmapFrame(ColourBitmapWindow* window);
    void OnMenuCommand(int id) override;
    bool HandlesCommand(int id) const override;
    void OnActivate(bool active) override;

private:
    // The grey image of the whole picture with the weights asked, in a new
    // image window named after the picture.
    void ConvertToImage();
};

class ColourBitmapCanvas : public BitmapCanvas {
public:
    ColourBitmapCanvas(ColourBitmapFrame* frame, ColourBitmapWindow* window);
    void OnEvent(wxMouseEvent& event) override;
};

// The grey image (R r + G g + B b) / (r + g + b), truncated, of a w x h
// picture; the sums are taken in 64 bits so that large weights cannot
// overflow.  Empty for a zero weight sum or when memory runs out.
ByteField& GreyFromRgb(RgbPixel* const* rows, int w, int h, unsigned r, unsigned g, unsigned b);
