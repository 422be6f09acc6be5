// Each of the fifteen copy modes pinned twice: by the raster-operation code the platform documents
// for it, and by the pixel its truth table gives for one brush, overlay and background. The
// expected pixels were worked out by hand from the formula beside each row, channel by channel;
// in the red channel P, S and D (F0, CC, AA) meet in all eight combinations of bits, so a code
// with any other truth table gives another red byte.

#include <mirage/controls/MiraCtrl.h>
#include <mirage/graphics/Bitmap.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

using namespace Rtl;
using namespace MiraCtrl;

namespace {

constexpr TColor Brush = 0x0000FFF0;      // P: blue 00, green FF, red F0
constexpr TColor Overlay = 0x00FF00CC;    // S: blue FF, green 00, red CC
constexpr TColor Background = 0x00F0F0AA; // D: blue F0, green F0, red AA

struct TModePin {
    TMirageCopyMode Mode;
    const char* Name; // as form files spell it
    std::uint32_t Code;
    TColor Result; // of Brush, Overlay and Background
};

const TModePin Pins[] = {
    {TMirageCopyMode::Blackness, "Blackness", 0x00000042, 0x00000000},     // 0
    {TMirageCopyMode::DstInvert, "DstInvert", 0x00550009, 0x000F0F55},     // ~D
    {TMirageCopyMode::MergeCopy, "MergeCopy", 0x00C000CA, 0x000000C0},     // P & S
    {TMirageCopyMode::MergePaint, "MergePaint", 0x00BB0226, 0x00F0FFBB},   // ~S | D
    {TMirageCopyMode::NotSrcCopy, "NotSrcCopy", 0x00330008, 0x0000FF33},   // ~S
    {TMirageCopyMode::NotSrcErase, "NotSrcErase", 0x001100A6, 0x00000F11}, // ~(S | D)
    {TMirageCopyMode::PatCopy, "PatCopy", 0x00F00021, 0x0000FFF0},         // P
    {TMirageCopyMode::PatInvert, "PatInvert", 0x005A0049, 0x00F00F5A},     // P ^ D
    {TMirageCopyMode::PatPaint, "PatPaint", 0x00FB0A09, 0x00F0FFFB},       // P | ~S | D
    {TMirageCopyMode::SrcAnd, "SrcAnd", 0x008800C6, 0x00F00088},           // S & D
    {TMirageCopyMode::SrcCopy, "SrcCopy", 0x00CC0020, 0x00FF00CC},         // S
    {TMirageCopyMode::SrcErase, "SrcErase", 0x00440328, 0x000F0044},       // S & ~D
    {TMirageCopyMode::SrcInvert, "SrcInvert", 0x00660046, 0x000FF066},     // S ^ D
    {TMirageCopyMode::SrcPaint, "SrcPaint", 0x00EE0086, 0x00FFF0EE},       // S | D
    {TMirageCopyMode::Whiteness, "Whiteness", 0x00FF0062, 0x00FFFFFF},     // 1
};

std::string ModeName(TMirageCopyMode Mode) {
    return *MirageCopyModeEnum().NameOf(int(Mode));
}

} // namespace

TEST(CopyModePins, EachModeHasItsNameAndDocumentedCodeInEveryControl) {
    ASSERT_EQ(std::size(Pins), std::size_t(MirageCopyModeCount));
    TMirageLabel Label(nullptr);
    TMiraSpeedBtn Speed(nullptr);
    TMirageButton Button(nullptr);
    for (std::size_t I = 0; I < std::size(Pins); ++I) {
        const TModePin& Pin = Pins[I];
        ASSERT_EQ(int(Pin.Mode), int(I)) << "rows in ordinal order";
        EXPECT_EQ(ModeName(Pin.Mode), Pin.Name);
        Label.SetMirageMode(Pin.Mode);
        Speed.SetMirageMode(Pin.Mode);
        Button.SetMirageMode(Pin.Mode);
        EXPECT_EQ(Label.RopCode(), Pin.Code) << ModeName(Pin.Mode);
        EXPECT_EQ(Speed.RopCode(), Pin.Code) << ModeName(Pin.Mode);
        EXPECT_EQ(Button.RopCode(), Pin.Code) << ModeName(Pin.Mode);
    }
}

TEST(CopyModePins, EachModesCodeCombinesBrushOverlayAndBackgroundByItsFormula) {
    // Wide enough for the vector loops of the raster engine and a tail after them.
    const int W = 21, H = 3;
    for (const TModePin& Pin : Pins) {
        TMirageLabel Control(nullptr);
        Control.SetMirageMode(Pin.Mode);
        TBitmap Source, Dest;
        Source.SetSize(W, H, Overlay);
        Dest.SetSize(W, H, Background);
        TCanvas& C = Dest.Canvas();
        C.Brush().SetColor(Brush);
        C.Brush().SetStyle(TBrushStyle::bsSolid);
        C.SetCopyMode(TCopyMode(Control.RopCode()));
        C.CopyRect(Rect(0, 0, W, H), Source.Canvas(), Rect(0, 0, W, H));
        for (int Y = 0; Y < H; ++Y)
            for (int X = 0; X < W; ++X)
                ASSERT_EQ(C.Pixel(X, Y), Pin.Result)
                    << ModeName(Pin.Mode) << " at " << X << "," << Y;
    }
}
