#include <mirage/graphics/Bitmap.h>
#include <mirage/graphics/Colors.h>

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

using namespace Rtl;

namespace {

// Sets the bitmap limit for one test and puts the old one back.
struct TLimitGuard {
    std::size_t Old = GetBitmapLimit();
    explicit TLimitGuard(std::size_t Bytes) { SetBitmapLimit(Bytes); }
    ~TLimitGuard() { SetBitmapLimit(Old); }
};

TEST(Bitmap, DefaultLimitIs256MiB) {
    EXPECT_EQ(GetBitmapLimit(), std::size_t(256) << 20);
}

TEST(Bitmap, SizesWhosePixelsCannotBeHadRaiseOutOfResources) {
    struct TCase {
        int W, H;
        std::size_t Limit;
        const char* Message; // part of the message
    };
    const TCase Cases[] = {
        {-1, 5, 0, "bitmap of -1 x 5 pixels has a negative size"},
        {5, -7, 0, "bitmap of 5 x -7 pixels has a negative size"},
        {70000, 70000, 0, "bitmap of 70000 x 70000 pixels exceeds the limit of 268435456 bytes"},
        {2147483647, 2147483647, 0, "bitmap of 2147483647 x 2147483647 pixels exceeds"},
        {100000, 100000, 0,
         "Out of resources: bitmap of 100000 x 100000 pixels exceeds the limit of 268435456 bytes"},
        {20, 20, 1599, "bitmap of 20 x 20 pixels exceeds the limit of 1599 bytes"},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Message);
        TLimitGuard Guard(Case.Limit ? Case.Limit : GetBitmapLimit());
        TBitmap B(3, 2);
        B.Canvas().SetPixel(1, 1, clRed);
        try {
            B.SetSize(Case.W, Case.H);
            ADD_FAILURE() << "no exception";
        } catch (const EOutOfResources& E) {
            EXPECT_NE(std::string(E.what()).find(Case.Message), std::string::npos) << E.what();
        }
        // A failed resize leaves the bitmap as it was.
        EXPECT_EQ(B.Width(), 3);
        EXPECT_EQ(B.Height(), 2);
        EXPECT_EQ(B.Canvas().Pixel(1, 1), clRed);
    }
    // Exactly at the limit is allowed.
    TLimitGuard Guard(1600);
    TBitmap B;
    EXPECT_NO_THROW(B.SetSize(20, 20));
    EXPECT_THROW(TBitmap(-3, 1), EOutOfResources);
}

TEST(Bitmap, ZeroSizesAreValidEmptyBitmaps) {
    const int Sizes[][2] = {{0, 0}, {0, 10}, {10, 0}};
    for (const auto& S : Sizes) {
        TBitmap B(4, 4);
        ASSERT_NO_THROW(B.SetSize(S[0], S[1]));
        EXPECT_EQ(B.Width(), S[0]);
        EXPECT_EQ(B.Height(), S[1]);
        EXPECT_TRUE(B.Empty());
        EXPECT_TRUE(B.Pixels().IsEmpty());
        B.Canvas().FillRect(Rect(0, 0, 10, 10)); // draws nothing, touches nothing
        EXPECT_EQ(B.Canvas().Pixel(0, 0), clNone);
        TBitmap Target(2, 2);
        Target.Canvas().Draw(0, 0, B);
        EXPECT_EQ(Target.Canvas().Pixel(0, 0), clWhite);
    }
}

TEST(Bitmap, ResizeKeepsPixelsAndCanvasState) {
    TBitmap B(2, 2);
    EXPECT_EQ(B.Canvas().Pixel(1, 1), clWhite); // a new bitmap is white
    B.Canvas().SetPixel(1, 1, clRed);
    B.Canvas().Brush().SetColor(clBlue);
    B.Canvas().Pen().SetColor(clLime);
    B.Canvas().Font().SetColor(clYellow);
    B.Canvas().SetCopyMode(cmSrcInvert);
    B.SetSize(4, 3);
    EXPECT_EQ(B.Canvas().ClipRect(), Rect(0, 0, 4, 3));
    EXPECT_EQ(B.Canvas().Pixel(1, 1), clRed);
    EXPECT_EQ(B.ScanLine(2)[3], 0x00FFFFFFu); // new pixels are white
    EXPECT_EQ(B.Canvas().Brush().Color(), clBlue);
    EXPECT_EQ(B.Canvas().Pen().Color(), clLime);
    EXPECT_EQ(B.Canvas().Font().Color(), clYellow);
    EXPECT_EQ(B.Canvas().CopyMode(), cmSrcInvert);
    B.Canvas().FillRect(Rect(0, 0, 4, 3)); // the canvas draws on the new pixels
    EXPECT_EQ(B.Canvas().Pixel(3, 2), clBlue);
    B.SetWidth(1);
    EXPECT_EQ(B.Width(), 1);
    EXPECT_EQ(B.Canvas().Pixel(0, 2), clBlue);
    EXPECT_EQ(B.Canvas().Pixel(1, 0), clNone);
}

// Pixel buffers of small bitmaps are reused: a new bitmap must never show an old one's picture.
TEST(Bitmap, NewPixelsAreWhiteOrTheFillAskedForWhateverCameBefore) {
    for (int Round = 0; Round < 3; ++Round) {
        {
            TBitmap Old(25, 25);
            for (int Y = 0; Y < 25; ++Y)
                for (int X = 0; X < 25; ++X)
                    Old.ScanLine(Y)[X] = 0x00123456;
        }
        TBitmap Fresh(20, 20);
        TBitmap Filled;
        Filled.SetSize(24, 24, clRed);
        for (int Y = 0; Y < 20; ++Y)
            for (int X = 0; X < 20; ++X)
                ASSERT_EQ(Fresh.ScanLine(Y)[X], 0x00FFFFFFu) << X << ", " << Y;
        for (int Y = 0; Y < 24; ++Y)
            for (int X = 0; X < 24; ++X)
                ASSERT_EQ(Filled.ScanLine(Y)[X], ColorToPixel(clRed)) << X << ", " << Y;
        // Growing keeps what it had and fills only the new pixels.
        Filled.SetSize(30, 26, clBlue);
        EXPECT_EQ(Filled.ScanLine(23)[23], ColorToPixel(clRed));
        EXPECT_EQ(Filled.ScanLine(25)[29], ColorToPixel(clBlue));
        EXPECT_EQ(Filled.ScanLine(0)[24], ColorToPixel(clBlue));
    }
}

// A window resized back and forth resizes its form's surface within the buffer it has: every
// pixel the two sizes share keeps its place, and every new one gets the fill.
TEST(Bitmap, ResizingBackAndForthKeepsEachSharedPixelWhereItWas) {
    // Larger than the buffers kept for reuse, so that its own buffer has just its size.
    TBitmap B;
    B.SetSize(400, 300, clRed);
    auto Mark = [](int X, int Y) { return std::uint32_t(Y * 1000 + X); };
    for (int Y = 0; Y < 300; ++Y)
        for (int X = 0; X < 400; ++X)
            B.ScanLine(Y)[X] = Mark(X, Y);
    const std::uint32_t* Bits = B.ScanLine(0);
    const struct { int W, H; } Sizes[] = {{397, 298}, {400, 300}, {399, 300}, {398, 299}};
    int KeptW = 400, KeptH = 300; // the part that still holds the marks
    for (const auto& S : Sizes) {
        B.SetSize(S.W, S.H, clBlue);
        ASSERT_EQ(B.Canvas().ClipRect(), Rect(0, 0, S.W, S.H));
        KeptW = std::min(KeptW, S.W);
        KeptH = std::min(KeptH, S.H);
        for (int Y = 0; Y < S.H; ++Y)
            for (int X = 0; X < S.W; ++X)
                ASSERT_EQ(B.ScanLine(Y)[X],
                          X < KeptW && Y < KeptH ? Mark(X, Y) : ColorToPixel(clBlue))
                    << S.W << "x" << S.H << " at " << X << ", " << Y;
        // What is new now counts as filled from here on.
        for (int Y = 0; Y < S.H; ++Y)
            for (int X = 0; X < S.W; ++X)
                if (X >= KeptW || Y >= KeptH)
                    B.ScanLine(Y)[X] = ColorToPixel(clBlue);
    }
    EXPECT_EQ(B.ScanLine(0), Bits) << "no new buffer";
}

TEST(Bitmap, ScanLineIsBlueGreenRedX) {
    TBitmap B(3, 2);
    B.Canvas().SetPixel(2, 1, RGB(0x11, 0x22, 0x33));
    const std::uint8_t* Bytes = reinterpret_cast<const std::uint8_t*>(B.ScanLine(1) + 2);
    EXPECT_EQ(Bytes[0], 0x33);
    EXPECT_EQ(Bytes[1], 0x22);
    EXPECT_EQ(Bytes[2], 0x11);
    EXPECT_EQ(Bytes[3], 0x00);
    B.ScanLine(0)[0] = 0x00445566;
    EXPECT_EQ(B.Canvas().Pixel(0, 0), RGB(0x44, 0x55, 0x66));
    EXPECT_EQ(B.ScanLine(1) - B.ScanLine(0), 3);
}

TEST(Bitmap, AssignCopiesPixels) {
    TBitmap A(3, 2);
    A.Canvas().SetPixel(2, 1, clRed);
    A.SetTransparent(true);
    TBitmap B(7, 7);
    B.Assign(A);
    EXPECT_EQ(B.Width(), 3);
    EXPECT_EQ(B.Height(), 2);
    EXPECT_TRUE(B.Transparent());
    EXPECT_EQ(B.Canvas().Pixel(2, 1), clRed);
    B.Canvas().SetPixel(2, 1, clBlue); // a copy, not a share
    EXPECT_EQ(A.Canvas().Pixel(2, 1), clRed);
    B.Assign(B);
    EXPECT_EQ(B.Canvas().Pixel(2, 1), clBlue);
}

TEST(Bitmap, TransparentColorIsTheBottomLeftPixel) {
    TBitmap B(3, 3);
    B.Canvas().SetPixel(0, 2, clMaroon);
    B.Canvas().SetPixel(0, 0, clRed);
    EXPECT_EQ(B.TransparentColor(), clMaroon);
    B.SetTransparentColor(clRed);
    EXPECT_EQ(B.TransparentColor(), clRed);
    B.SetTransparentColor(clDefault);
    EXPECT_EQ(B.TransparentColor(), clMaroon);
}

TEST(Bitmap, PngRoundTripThroughBytesAndFiles) {
    TBitmap A(5, 3);
    for (int Y = 0; Y < 3; ++Y)
        for (int X = 0; X < 5; ++X)
            A.ScanLine(Y)[X] = std::uint32_t(0x00010203 * (X + 1) + 0x00402010 * Y);
    TBitmap B;
    const std::vector<std::uint8_t> Bytes = A.SaveToPngBytes();
    B.LoadFromPngBytes(Bytes.data(), Bytes.size());
    ASSERT_EQ(B.Width(), 5);
    ASSERT_EQ(B.Height(), 3);
    for (int Y = 0; Y < 3; ++Y)
        EXPECT_EQ(std::memcmp(A.ScanLine(Y), B.ScanLine(Y), 5 * 4), 0);

    const std::string File = MirageTest::OutputPath("bitmap-roundtrip.png");
    A.SaveToFile(File);
    TBitmap C(1, 1);
    C.Canvas().Brush().SetColor(clRed);
    C.LoadFromFile(File);
    ASSERT_EQ(C.Width(), 5);
    EXPECT_EQ(C.ScanLine(2)[4], A.ScanLine(2)[4]);
    C.Canvas().FillRect(Rect(0, 0, 5, 3)); // the canvas is on the loaded pixels
    EXPECT_EQ(C.ScanLine(2)[4], 0x00FF0000u);
}

// The raster kernels count on it: pixels start on a page boundary however a bitmap got them
// (new, reused from a dropped bitmap, resized, copied, loaded).
TEST(Bitmap, PixelsStartOnAPageBoundary) {
    auto OnPage = [](const TBitmap& B) {
        return reinterpret_cast<std::uintptr_t>(B.ScanLine(0)) % 4096 == 0;
    };
    for (int Size : {1, 7, 25, 256, 700}) {
        TBitmap A(Size, Size);
        EXPECT_TRUE(OnPage(A)) << Size;
        A.SetSize(Size + 3, Size);
        EXPECT_TRUE(OnPage(A)) << Size;
        TBitmap B;
        B.Assign(A);
        EXPECT_TRUE(OnPage(B)) << Size;
        const std::vector<std::uint8_t> Bytes = A.SaveToPngBytes();
        TBitmap C(2, 2);
        C.LoadFromPngBytes(Bytes.data(), Bytes.size());
        EXPECT_TRUE(OnPage(C)) << Size;
    }
}

TEST(Bitmap, FailedLoadLeavesTheBitmapAlone) {
    TBitmap B(2, 2);
    B.Canvas().SetPixel(1, 1, clRed);
    EXPECT_THROW(B.LoadFromFile(MirageTest::OutputPath("no-such-bitmap.png")), EInvalidGraphic);
    const std::uint8_t Junk[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    EXPECT_THROW(B.LoadFromPngBytes(Junk, sizeof Junk), EInvalidGraphic);
    EXPECT_EQ(B.Width(), 2);
    EXPECT_EQ(B.Canvas().Pixel(1, 1), clRed);
}

TEST(Bitmap, LoadingRespectsTheLimit) {
    TBitmap A(40, 40);
    const std::vector<std::uint8_t> Bytes = A.SaveToPngBytes();
    TLimitGuard Guard(1000);
    TBitmap B;
    EXPECT_THROW(B.LoadFromPngBytes(Bytes.data(), Bytes.size()), Exception);
    EXPECT_EQ(B.Width(), 0);
}

} // namespace
