// TPicture files: read through the bounded reader, by its limit.

#include <mirage/stdctrls/Image.h>

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <string>

using namespace Rtl;

// Saves a small PNG, then loads it with a limit one byte too low and with one that fits exactly,
// so the limit is inclusive and a refused load leaves the picture empty.
TEST(Picture, LoadFromFileTakesAFileUpToTheLimit) {
    TBitmap Source(3, 2);
    Source.Canvas().SetPixel(2, 1, clRed);
    const std::string File = MirageTest::OutputPath("picture-limit.png");
    Source.SaveToFile(File);
    const std::size_t Size = Source.SaveToPngBytes().size();

    TPicture P;
    try {
        P.LoadFromFile(File, Size - 1);
        ADD_FAILURE() << "the file is one byte longer than the limit";
    } catch (const EInvalidGraphic& E) {
        EXPECT_EQ(std::string(E.what()),
                  File + ": larger than the limit of " + std::to_string(Size - 1) + " bytes");
    }
    EXPECT_TRUE(P.Empty());
    P.LoadFromFile(File, Size);
    EXPECT_EQ(P.Width(), 3);
    EXPECT_EQ(P.GraphicClassName(), "TPngImage");
    // This device never ends, so the reader has to stop by itself once past the limit.
    EXPECT_THROW(P.LoadFromFile("/dev/zero", 4096), EInvalidGraphic);
}
