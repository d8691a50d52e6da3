// Conversions of image and 2D-data windows sent through the menus: a
// picture's palette weighted into grey (with weights whose sums leave 32
// bits), 2D data and images as images, any window as a picture, images and
// spectra as 2D data; the names of the new windows.
#include "harness/guitest.h"
#include "imagingwindows.h"

#include <string>

using Conversions = GuiTest;

namespace {

// Display index 0 red, 1 green, 2 blue, 3 white.
DataBitmapWindow* ColourPicture(const std::string& name)
{
    unsigned char palette[PALETTE_SIZE];
    Palette::Init(palette);
    palette[0] = 0;
    palette[1 + 0] = 255;
    palette[257 + 1] = 255;
    palette[513 + 2] = 255;
    palette[1 + 3] = palette[257 + 3] = palette[513 + 3] = 255;
    ByteField none, picture(4, 2, false);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            picture.rows[y][x] = (unsigned char)x;
    return ShownSaved(new DataBitmapWindow(none, picture, name.c_str(), palette));
}

void AnswerWeights(const char* red, const char* green, const char* blue)
{
    ScriptDialog("Greyscale Converter", [=](DialogDriver& d) {
        d.SetRadio("Converters", 0, 4);
        d.SetText("Red  ", 0, red);
        d.SetText("Green", 0, green);
        d.SetText("Blue ", 0, blue);
        d.PressButton(DIALOG_OK);
    });
}

DataBitmapWindow* Newest()
{
    return dynamic_cast<DataBitmapWindow*>(ChildFrames().back()->window);
}

std::string Leaf(const DataBitmapWindow* w)
{
    std::string name = w->fileName.data ? w->fileName.data : "";
    return name.substr(name.rfind('/') + 1);
}

} // namespace

TEST_F(Conversions, PictureToImageWeighsThePaletteInSixtyFourBits)
{
    Run([&] {
        const struct {
            const char *r, *g, *b;
            int red, green, blue, white;  // -1: no window
        } cases[] = {
            {"77", "151", "28", 76, 150, 27, 255},
            {"0", "0", "0", -1, -1, -1, -1},
            // The 32-bit weight sum wraps to 0 here.
            {"2147483647", "2147483647", "2", 127, 127, 0, 255},
            {"2147483647", "2147483647", "2147483647", 85, 85, 85, 255},
        };
        DataBitmapWindow* w = ColourPicture(workFolder + "/p.bmp");
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.r) + " " + c.g + " " + c.b);
            size_t windows = ChildFrames().size();
            AnswerWeights(c.r, c.g, c.b);
            ASSERT_TRUE(SendCommand(1610));
            if (c.red < 0) {
                EXPECT_EQ(windows, ChildFrames().size());
                continue;
            }
            ASSERT_EQ(windows + 1, ChildFrames().size());
            DataBitmapWindow* made = Newest();
            ASSERT_NE(nullptr, made);
            EXPECT_EQ(DBW_IMAGE, made->Kind());
            EXPECT_EQ("p.img", Leaf(made));
            EXPECT_EQ(c.red, made->image.rows[1][0]);
            EXPECT_EQ(c.green, made->image.rows[1][1]);
            EXPECT_EQ(c.blue, made->image.rows[1][2]);
            EXPECT_EQ(c.white, made->image.rows[1][3]);
            CloseWindow(made);
            ASSERT_TRUE(ActivateFrame(w->frame));
        }
        CloseWindow(w);
    });
}

TEST_F(Conversions, DataAndImagesBecomeImagesPicturesAndData)
{
    Run([&] {
        DataBitmapWindow* data = ShownSaved(MakeDataWindow(6, 4, KIND_PHASE, workFolder + "/d.pha"));
        data->displayBytes.rows[2][3] = GREY_MARK;

        // 2D data as an image over their own range, the mask carried.
        ASSERT_TRUE(SendCommand(1610));
        DataBitmapWindow* made = Newest();
        ASSERT_NE(data, made);
        EXPECT_EQ(DBW_IMAGE, made->Kind());
        EXPECT_EQ("d.img", Leaf(made));
        EXPECT_TRUE(SameBytes(data->data.ToByteFieldClipped(-DBL_MAX, DBL_MAX), made->image));
        EXPECT_EQ(GREY_MARK, made->displayBytes.rows[2][3]);
        CloseWindow(made);

        // Any window as a picture of its display, named after it.
        ASSERT_TRUE(ActivateFrame(data->frame));
        ASSERT_TRUE(SendCommand(1620));
        made = Newest();
        ASSERT_NE(data, made);
        EXPECT_EQ(DBW_PICTURE, made->Kind());
        EXPECT_EQ("d.bmp", Leaf(made));
        EXPECT_TRUE(SameBytes(data->displayBytes, made->displayBytes));
        CloseWindow(made);

        // 2D data copied keep their kind in a "Noname" window.
        ASSERT_TRUE(ActivateFrame(data->frame));
        ASSERT_TRUE(SendCommand(1630));
        made = Newest();
        ASSERT_NE(data, made);
        EXPECT_EQ(KIND_PHASE, made->data.kind);
        EXPECT_TRUE(SameField(data->data, made->data));
        EXPECT_EQ(0u, Leaf(made).find("Noname"));
        CloseWindow(made);
        CloseWindow(data);

        // An image as 2D data of its grey values, shown through its range.
        DataBitmapWindow* image = ShownSaved(MakeImageWindow(6, 4, workFolder + "/i.img"));
        ASSERT_TRUE(SendCommand(1630));
        made = Newest();
        ASSERT_NE(image, made);
        EXPECT_EQ(DBW_DATA, made->Kind());
        EXPECT_EQ("i.bin", Leaf(made));
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 6; ++x)
                ASSERT_EQ(double(image->image.rows[y][x]), made->data.rows[y][x]);
        EXPECT_EQ(image->displayMin, made->displayMin);
        EXPECT_EQ(image->displayMax, made->displayMax);
        CloseWindow(made);

        // An image copied: a "Noname" image window.
        ASSERT_TRUE(ActivateFrame(image->frame));
        ASSERT_TRUE(SendCommand(1610));
        made = Newest();
        ASSERT_NE(image, made);
        EXPECT_EQ(DBW_IMAGE, made->Kind());
        EXPECT_TRUE(SameBytes(image->image, made->image));
        EXPECT_EQ(0u, Leaf(made).find("Noname"));
        CloseWindow(made);
        CloseWindow(image);
    });
}
