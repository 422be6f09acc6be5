// TPicture files: read through the bounded reader, by its limit.

#include <mirage/core/Forms.h>
#include <mirage/stdctrls/Image.h>

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace Rtl;

// The limit is tried from both sides of the file's exact size: one byte less must throw, the size
// itself must load.
TEST(Picture, LoadFromFileTakesAFileUpToTheLimit) {
    TBitmap Source(3, 2);
    Source.Canvas().SetPixel(2, 1, clRed);
    const std::string File = MirageTest::OutputPath("picture-limit.png");
    Source.SaveToFile(File);
    // Encoding the bitmap again gives the length without asking the file system; this counts on
    // SaveToFile writing the same number of bytes.
    const std::size_t Size = Source.SaveToPngBytes().size();

    TPicture P;
    try {
        P.LoadFromFile(File, Size - 1);
        ADD_FAILURE() << "the file is one byte longer than the limit";
    } catch (const EInvalidGraphic& E) {
        EXPECT_EQ(std::string(E.what()),
                  File + ": larger than the limit of " + std::to_string(Size - 1) + " bytes");
    }
    // The refused load must leave nothing behind, and the same object must still be able to load
    // afterwards.
    EXPECT_TRUE(P.Empty());
    P.LoadFromFile(File, Size);
    EXPECT_EQ(P.Width(), 3);
    EXPECT_EQ(P.GraphicClassName(), "TPngImage");
    // This device never reaches an end, so the read itself has to stop at the limit.
    EXPECT_THROW(P.LoadFromFile("/dev/zero", 4096), EInvalidGraphic);
}

// The paint cycle leaves the form's own paint out beneath an opaque image, so an image must be
// opaque only while its picture, as it is drawn now, covers it: else the form's old pixels show.
TEST(Image, IsOpaqueOnlyWhileItsPictureCoversItAsDrawn) {
    // A colour that neither the form nor the pictures use, so a pixel still holding it was not
    // painted.
    constexpr std::uint32_t Stale = 0x00FF00FF;
    struct TCase {
        const char* Name;
        std::function<void(TImage&)> Set;
        bool Opaque;
    };
    const TCase Cases[] = {
        {"picture of its size", [](TImage&) {}, true},
        {"larger than its picture", [](TImage& I) { I.SetBounds(0, 0, 30, 20); }, false},
        {"stretched",
         [](TImage& I) {
             I.SetBounds(0, 0, 30, 20);
             I.SetStretch(true);
         },
         true},
        {"stretched in proportion",
         [](TImage& I) {
             // The 20 by 15 picture can grow only 1.5 times before it fills the width of 30; that
             // makes it about 22 high, so rows of the 25 stay bare.
             I.SetBounds(0, 0, 30, 25);
             I.SetStretch(true);
             I.SetProportional(true);
         },
         false},
        {"smaller, centred",
         [](TImage& I) {
             I.SetBounds(2, 2, 10, 10);
             I.SetCenter(true);
         },
         true},
        {"transparent", [](TImage& I) { I.SetTransparent(true); }, false},
        {"another copy mode", [](TImage& I) { I.Canvas().SetCopyMode(cmSrcAnd); }, false},
        {"its bitmap made smaller",
         [](TImage& I) { I.Picture().Graphic()->SetSize(10, 10, clBlue); }, false},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        TForm F(nullptr);
        F.SetClientWidth(40);
        F.SetClientHeight(30);
        F.SetColor(clYellow);
        auto* I = new TImage(&F);
        I->SetBounds(0, 0, 20, 15);
        TBitmap Picture;
        Picture.SetSize(20, 15, clBlue);
        Picture.Canvas().SetPixel(0, 14, clRed); // the corner a transparent picture leaves out
        I->Picture().SetBitmap(Picture);
        I->SetParent(&F);
        // The change comes last because some cases override the bounds set above or need the
        // graphic to exist already.
        C.Set(*I);
        EXPECT_EQ(I->IsOpaque(), C.Opaque);
        F.PaintAll();
        const TSurface S = F.Surface().Pixels();
        for (int Y = 0; Y < S.Height; ++Y)
            for (int X = 0; X < S.Width; ++X)
                S.At(X, Y) = Stale;
        // Only this second paint is judged: S views the form's own pixels, so whatever it skips
        // keeps the stale colour.
        F.PaintAll();
        int Left = 0;
        for (int Y = 0; Y < S.Height; ++Y)
            for (int X = 0; X < S.Width; ++X)
                Left += (S.At(X, Y) & 0x00FFFFFFu) == Stale;
        EXPECT_EQ(Left, 0) << "pixels neither the form nor the picture painted";
    }
}
