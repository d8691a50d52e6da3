// The Fresnel transform dialog of holograms and object waves: its items,
// the rules of the mode and the reference wave, the object image read on
// OK, and the conversion of what it returns to SI units.
#include "harness/guitest.h"

#include "dialogdriving.h"

#include "dialogs/dialogpattern.h"
#include "dialogs/fftdialogs.h"

#include "base/filedialogs.h"
#include "data/filekinds.h"

#include <cmath>
#include <cstdio>
#include <fstream>

namespace {

using FresnelDialogs = GuiTest;

const char kTitle[] = "Fresnel Transform";
const char kMode[] = "Reconstruction Mode";
const char kWave[] = "Reference Wave";
const char kXShift[] = "x-Shift  ";
const char kYShift[] = "y-Shift  ";
// In UTF-8 the degree sign takes two bytes, so this string holds 20 bytes while the label checked
// below counts 19 characters.
const char kAngle[] = "Angle to z-Axis (\u00b0)";
const char kSource[] = "Source x,y,z (m)           ";
const char kAmplitude[] = "Reference Amplitude          ";
const char kPixelWidth[] = "Detector Pixel Width (\u00b5m)    ";
const char kPixelHeight[] = "Detector Pixel Height (\u00b5m)   ";
const char kDistance[] = "Reconstruction Distance (m)  ";
const char kWavelength[] = "Wavelength (nm)              ";
const char kSuppress[] = " Suppress Zero Order by Mean Value Sutraction";
const char kPhase[] = " Reconstruct Phase";
const char kImage[] = " Reconstruct Image";
const char kObject[] = "Object Intensity";

// Every output of a call, set to marks.
struct Fresnel {
    // Each output starts at a mark (-7, or 7 for the char flags) that no case expects the dialog
    // to write, so a field still holding its mark after a call was not written by it.
    int paddedWidth = -7, paddedHeight = -7;
    char image = 7, phase = 7, suppress = 7;
    int mode = -7, xShift = -7, yShift = -7, wave = -7;
    double sourceX = -7, sourceY = -7, sourceZ = -7, angle = -7, amplitude = -7;
    double pixelWidth = -7, pixelHeight = -7, distance = -7, wavelength = -7;
    // Filled only by an OK in object mode; it stays empty after a hologram-mode call or a Cancel.
    ByteField object;

    // Passes no parent window and the address of every field. objectMode 0 gives the hologram
    // dialog and 1 the object dialog; the tests expect 1 after OK and 0 after Cancel.
    int Call(unsigned width, unsigned height, int objectMode)
    {
        return FresnelDialog(nullptr, width, height, &paddedWidth, &paddedHeight, &image, &phase,
                             &suppress, &mode, &xShift, &yShift, &wave, &sourceX, &sourceY,
                             &sourceZ, &angle, &amplitude, &pixelWidth, &pixelHeight, &distance,
                             &wavelength, objectMode, object);
    }
};

} // namespace

TEST_F(FresnelDialogs, HologramModeConvertsToSIUnitsAndPadsByPowersOfTwo)
{
    // The pad labels carry the size passed to the call, here 512 by 256, so they change with each
    // call's size.
    const char kPadWidth[] = "Zero Pad Width to  512   x ";
    const char kPadHeight[] = "Zero Pad Height to 256   x ";
    // Each ScriptDialog is set before the call that opens the dialog, and its script runs while
    // that dialog is shown.
    Run([&] {
        Fresnel f;
        ScriptDialog(kTitle, [&](DialogDriver& d) {
            // The object image item exists only in object mode.
            EXPECT_FALSE(HasItem(d, kObject));
            ExpectShown(d, {{CHOICE, kPadWidth, 0, "0"},
                            {CHOICE, kPadHeight, 0, "0"},
                            {RADIO, kMode, 0, "1"},
                            {RADIO, kWave, 0, "0"},
                            {TEXT, kXShift, 0, "0"},
                            {TEXT, kAngle, 0, "0"},
                            {TEXT, kSource, 0, "0"},
                            {TEXT, "", 0, "0"},
                            {TEXT, "", 1, "0"},
                            {TEXT, kAmplitude, 0, "100"},
                            {TEXT, kPixelWidth, 0, "1"},
                            {TEXT, kPixelHeight, 0, "1"},
                            {TEXT, kDistance, 0, "1"},
                            {TEXT, kWavelength, 0, "514"},
                            {CHECK, kSuppress, 0, "1"},
                            {CHECK, kPhase, 0, "1"},
                            {CHECK, kImage, 0, "1"}});
            // '°' and 'µ' reach the toolkit as one character each.
            int converted = 0;
            // Counts the labels whose decoded text equals a constant and whose length counts the
            // sign once: "Angle to z-Axis (°)" has 19 characters and the pixel width label 29.
            for (wxWindow* w : d.box.GetChildren())
                if (wxStaticText* t = dynamic_cast<wxStaticText*>(w))
                    converted += (t->GetLabel() == wxString::FromUTF8(kAngle) &&
                                  t->GetLabel().length() == 19) +
                                 (t->GetLabel() == wxString::FromUTF8(kPixelWidth) &&
                                  t->GetLabel().length() == 29);
            EXPECT_EQ(2, converted);
            // The single FFT shifts nothing; the plane wave has no source.
            EXPECT_FALSE(d.IsEnabled(kXShift));
            EXPECT_FALSE(d.IsEnabled(kYShift));
            // The angle goes with the plane wave, index 0 of the reference wave.
            EXPECT_TRUE(d.IsEnabled(kAngle));
            EXPECT_FALSE(d.IsEnabled(kSource));
            // The second unlabeled text is the z of the source; the first is its y, as the OK of
            // the second call shows.
            EXPECT_FALSE(d.IsEnabled("", 1));
            // Selecting mode 0 enables both shifts at once, before any OK, and returning to 1
            // disables them again.
            d.SetRadio(kMode, 0, 0);
            EXPECT_TRUE(d.IsEnabled(kXShift));
            EXPECT_TRUE(d.IsEnabled(kYShift));
            d.SetRadio(kMode, 0, 1);
            EXPECT_FALSE(d.IsEnabled(kXShift));
            // Typed but not read in this mode.
            d.SetText(kXShift, 0, "12");
            // Width index 2 pads 512 to 2048; index 0 keeps 256. "0,25" checks that a comma is
            // read as a decimal point.
            SetAll(d, {{CHOICE, kPadWidth, 0, "2"},
                       {CHOICE, kPadHeight, 0, "0"},
                       {TEXT, kAngle, 0, "90"},
                       {TEXT, kSource, 0, "5"},
                       {TEXT, kPixelWidth, 0, "6.7"},
                       {TEXT, kPixelHeight, 0, "0"},
                       {TEXT, kDistance, 0, "0,25"},
                       {TEXT, kWavelength, 0, "633"},
                       {CHECK, kSuppress, 0, "0"},
                       {CHECK, kImage, 0, "0"}});
            d.PressButton(DIALOG_OK);
        });
        // Only the protocol text this call adds is compared, so the length before it is kept.
        const size_t before = ProtocolText().size();
        ASSERT_EQ(1, f.Call(512, 256, 0));
        // The padded size is the size times 2 to the choice index: 512 * 2^2 = 2048, 256 * 2^0 =
        // 256.
        EXPECT_EQ(2048, f.paddedWidth);
        EXPECT_EQ(256, f.paddedHeight);
        EXPECT_EQ(1, f.mode);
        // The marks show that neither the shift nor, with wave 0, the source was written.
        EXPECT_EQ(-7, f.xShift);
        EXPECT_EQ(0, f.wave);
        // Degrees become radians, 90 to π/2; micrometres and nanometres become metres, 6.7 to
        // 6.7e-6 and 633 to 6.33e-7; the distance is already in metres.
        EXPECT_DOUBLE_EQ(M_PI / 2, f.angle);
        EXPECT_EQ(-7, f.sourceX);
        EXPECT_DOUBLE_EQ(6.7e-6, f.pixelWidth);
        // A zero pixel height is accepted and returned as zero.
        EXPECT_EQ(0, f.pixelHeight);
        EXPECT_DOUBLE_EQ(0.25, f.distance);
        EXPECT_DOUBLE_EQ(6.33e-7, f.wavelength);
        // The amplitude keeps the default 100 it showed and comes back unscaled.
        EXPECT_EQ(100, f.amplitude);
        EXPECT_EQ(0, f.suppress);
        EXPECT_EQ(1, f.phase);
        EXPECT_EQ(0, f.image);
        EXPECT_TRUE(f.object.IsEmpty());
        // In hologram mode the call adds only a quoted empty name and the title to the protocol.
        EXPECT_EQ("\n\"\"  Fresnel Transform\n", ProtocolText().substr(before));

        // The spherical wave with the convolution: source and shifts; the
        // dialog shows what it was given at the last OK.
        Fresnel g;
        ScriptDialog(kTitle, [&](DialogDriver& d) {
            // The pad labels now show 100 by 30, while the indices and texts are those accepted at
            // the previous OK.
            ExpectShown(d, {{CHOICE, "Zero Pad Width to  100   x ", 0, "2"},
                            {CHOICE, "Zero Pad Height to 30    x ", 0, "0"},
                            {TEXT, kAngle, 0, "90"},
                            {TEXT, kPixelWidth, 0, "6.7"},
                            {TEXT, kWavelength, 0, "633"},
                            {CHECK, kSuppress, 0, "0"}});
            // Height index 5 pads 30 by 2^5 to 960; width index 2 pads 100 to 400.
            SetAll(d, {{RADIO, kMode, 0, "0"},
                       {RADIO, kWave, 0, "1"},
                       {TEXT, kXShift, 0, "-3"},
                       {TEXT, kYShift, 0, "4"},
                       {TEXT, kSource, 0, "0.1"},
                       {TEXT, "", 0, "-0.2"},
                       {TEXT, "", 1, "3"},
                       {CHOICE, "Zero Pad Height to 30    x ", 0, "5"}});
            // The spherical wave disables the angle and enables the source fields at once.
            EXPECT_FALSE(d.IsEnabled(kAngle));
            EXPECT_TRUE(d.IsEnabled("", 0));
            d.PressButton(DIALOG_OK);
        });
        ASSERT_EQ(1, g.Call(100, 30, 0));
        EXPECT_EQ(400, g.paddedWidth);
        EXPECT_EQ(960, g.paddedHeight);
        EXPECT_EQ(0, g.mode);
        EXPECT_EQ(-3, g.xShift);
        EXPECT_EQ(4, g.yShift);
        EXPECT_EQ(1, g.wave);
        // The angle is not written with the spherical wave; the source coordinates come back as
        // typed, in metres.
        EXPECT_EQ(-7, g.angle);
        EXPECT_EQ(0.1, g.sourceX);
        EXPECT_EQ(-0.2, g.sourceY);
        EXPECT_EQ(3, g.sourceZ);

        // Cancel writes nothing.
        Fresnel h;
        ScriptDialog(kTitle, [](DialogDriver& d) { d.PressButton(DIALOG_CANCEL); });
        EXPECT_EQ(0, h.Call(64, 64, 0));
        EXPECT_EQ(-7, h.paddedWidth);
        EXPECT_EQ(-7, h.wavelength);
    });
}

TEST_F(FresnelDialogs, ObjectModeReadsTheObjectImageOnOk)
{
    // The lambda captures this copy of the work folder.
    const std::string folder = workFolder;
    Run([&folder] {
        const std::string image = folder + "/object.img";
        const std::string text = folder + "/text.img";
        {
            // A 4 by 3 image with one pixel set to 9, so the read image can be told from a blank
            // one of the same size.
            ByteField field(4, 3, true);
            field.rows[1][2] = 9;
            FILE* out = fopen(image.c_str(), "wb");
            ASSERT_TRUE(out);
            ASSERT_TRUE(field.WriteBinary(out));
            fclose(out);
        }
        // A file that is no image, for the refusal.
        std::ofstream(text) << "no image\n";

        Fresnel f;
        ScriptDialog(kTitle, [&](DialogDriver& d) {
            // Object mode shows no reference wave, angle, source or zero order item.
            for (const char* label : {kWave, kAngle, kSource, kSuppress})
                EXPECT_FALSE(HasItem(d, label)) << label;
            // The object field starts empty at the first call.
            EXPECT_EQ("", d.GetText(kObject));
            d.SetText(kObject, 0, text.c_str());
            // OK with a file that is no image shows this error and keeps the dialog open.
            ExpectRefusedOk(d, {"Error in Fresnel Transform Dialog",
                                "Object Intensity File is not Valid"});
            // An empty field lets the reader ask.
            d.SetText(kObject, 0, "");
            // Queued before OK, so the file request that OK makes for the empty field is answered
            // with the image path.
            ScriptFileDialog(image.c_str());
            d.PressButton(DIALOG_OK);
        });
        const size_t before = ProtocolText().size();
        // The object is read at OK with the size and pixels of the file.
        ASSERT_EQ(1, f.Call(4, 3, 1));
        ASSERT_EQ(4, f.object.width);
        ASSERT_EQ(3, f.object.height);
        EXPECT_EQ(9, f.object.rows[1][2]);
        // Suppress, wave and angle keep their marks: object mode writes none of them.
        EXPECT_EQ(7, f.suppress);
        EXPECT_EQ(-7, f.wave);
        EXPECT_EQ(-7, f.angle);
        // Object mode adds a line with the quoted object path after the title.
        EXPECT_EQ("\n\"\"  Fresnel Transform\n  Object Intensity:  \"" + image + "\"",
                  ProtocolText().substr(before));

        // Browse starts at the object file accepted last.
        Fresnel g;
        ScriptDialog(kTitle, [&](DialogDriver& d) {
            EXPECT_EQ(image, d.GetText(kObject));
            // Besides the folder and default name taken from the accepted path, the request
            // carries its own title and the image file filters.
            ScriptFileDialog(text.c_str(), 0, [&](const FileDialogRequest& r) {
                EXPECT_STREQ("Specify the Object Image File", r.title);
                EXPECT_EQ(folder, r.initialFolder);
                EXPECT_EQ(image, r.defaultName);
                EXPECT_STREQ(ImageFileFilter(), r.filters);
            });
            d.PressButton(BUTTON_BROWSE_MAIN_FILE);
            // Browse only puts the chosen path in the field; it is not read, so the text file is
            // not refused here and the Cancel that follows writes no object.
            EXPECT_EQ(text, d.GetText(kObject));
            d.PressButton(DIALOG_CANCEL);
        });
        EXPECT_EQ(0, g.Call(4, 3, 1));
        EXPECT_TRUE(g.object.IsEmpty());
    });
}
