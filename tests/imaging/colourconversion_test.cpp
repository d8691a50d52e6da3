// Convert/Copy to Image of a colour picture: the weights asked in the
// greyscale converter, the weighted grey image in a new image window named
// after the picture.
#include "imagingwindows.h"

#include "app/colourbitmap.h"
#include "app/commandids.h"
#include "app/dialogscript.h"

#include <wx/image.h>

#include <string>

namespace {

using ColourConversion = GuiTest;

// The picture is 7 by 5 pixels, so each channel function below is sampled with x from 0 to 6 and y
// from 0 to 4.
const int kW = 7, kH = 5;

// Over that range Red peaks at 190 and Green at 203, and Blue is reduced mod 256, so every channel
// fits in 0 to 255.
int Red(int x, int) { return 30 * x + 10; }
int Green(int, int y) { return 50 * y + 3; }
int Blue(int x, int y) { return (x * y * 11) % 256; }

// A 24-bit BMP opened as the user opens it.
ColourBitmapWindow* OpenColourPicture(const std::string& path)
{
    // The pixels are left uncleared because the loop sets every one of them.
    wxImage rgb(kW, kH, false);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            rgb.SetRGB(x, y, Red(x, y), Green(x, y), Blue(x, y));
    EXPECT_TRUE(rgb.SaveFile(path, wxBITMAP_TYPE_BMP));
    // The cast yields null if the loaded file did not open as a colour bitmap window.
    auto* picture = dynamic_cast<ColourBitmapWindow*>(LoadGraphicFile(path.c_str()));
    EXPECT_NE(nullptr, picture);
    if (picture) {
        picture->Show(true);
        // The picture is activated so the convert command acts on it.
        EXPECT_TRUE(ActivateFrame(picture->frame));
    }
    return picture;
}

void AnswerWeights(const char* red, const char* green, const char* blue)
{
    ScriptDialog("Greyscale Converter", [=](DialogDriver& d) {
        // Radio index 4 of the Converters group is chosen; the padded labels are matched as
        // written.
        d.SetRadio("Converters", 0, 4);
        d.SetText("Red  ", 0, red);
        d.SetText("Green", 0, green);
        d.SetText("Blue ", 0, blue);
        d.PressButton(DIALOG_OK);
    });
}

} // namespace

TEST_F(ColourConversion, ConvertToImageMakesTheWeightedGreyImageNamedAfterThePicture)
{
    Run([&] {
        ColourBitmapWindow* picture = OpenColourPicture(workFolder + "/colour.bmp");
        ASSERT_NE(nullptr, picture);
        size_t windows = ChildFrames().size();
        AnswerWeights("1", "2", "3");
        ASSERT_TRUE(SendCommand(M_FILE_CONVERT_TO_IMAGE));
        ASSERT_EQ(windows + 1, ChildFrames().size());
        // The new image window is taken to be the last child frame.
        auto* image = dynamic_cast<DataBitmapWindow*>(ChildFrames().back()->window);
        ASSERT_NE(nullptr, image);
        EXPECT_EQ(DBW_IMAGE, image->Kind());
        ASSERT_EQ(kW, image->image.width);
        ASSERT_EQ(kH, image->image.height);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                ASSERT_EQ((Red(x, y) + 2 * Green(x, y) + 3 * Blue(x, y)) / 6, image->image.rows[y][x])
                    << x << "," << y;
        EXPECT_TRUE(Palette::IsEqual(theBuiltinPalettes(PALETTE_GREY), image->palette));
        EXPECT_EQ(workFolder + "/colour.img", std::string(image->fileName.data));
        EXPECT_TRUE(image->frame->IsShown());
        CloseWindow(image);
        // Reactivating the picture makes the later commands target it again.
        EXPECT_TRUE(ActivateFrame(picture->frame));

        // Weights that sum to 0, and Cancel, make no window.
        windows = ChildFrames().size();
        AnswerWeights("0", "0", "0");
        ASSERT_TRUE(SendCommand(M_FILE_CONVERT_TO_IMAGE));
        EXPECT_EQ(windows, ChildFrames().size());
        ScriptDialog("Greyscale Converter", [](DialogDriver& d) { d.PressButton(DIALOG_CANCEL); });
        ASSERT_TRUE(SendCommand(M_FILE_CONVERT_TO_IMAGE));
        EXPECT_EQ(windows, ChildFrames().size());
        // Zero pending dialogs shows that each scripted answer was used.
        EXPECT_EQ(0u, PendingScriptedDialogs());
        CloseWindow(picture);
    });
}
