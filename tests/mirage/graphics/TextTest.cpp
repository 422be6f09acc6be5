#include <mirage/graphics/Colors.h>
#include <mirage/graphics/Font.h>
#include <mirage/graphics/GlyphCache.h>
#include <mirage/graphics/Text.h>

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

using namespace Rtl;

namespace {

// DejaVu Sans, as its tables give it: units per em, OS/2 winAscent and winDescent, the height of
// a capital H and OS/2 xAvgCharWidth.
constexpr double DejaVuUnitsPerEm = 2048;
constexpr double DejaVuWinAscent = 1901;
constexpr double DejaVuWinDescent = 483;
constexpr double DejaVuCapHeight = 1493;
constexpr double DejaVuAvgCharWidth = 1038;

constexpr std::uint32_t White = 0x00FFFFFF;
constexpr std::uint32_t Black = 0x00000000;

int Round(double V) {
    return int(std::lround(V));
}

// Pixels with a ring of Pad pixels all round the surface, so writes outside it can be seen.
struct TPaper {
    TPaper(int W, int H, std::uint32_t Fill, int Pad = 0)
        : Pad(Pad), Pixels(std::size_t((W + 2 * Pad) * (H + 2 * Pad)), Fill) {
        Surface.Width = W;
        Surface.Height = H;
        Surface.Stride = W + 2 * Pad;
        Surface.Bits = Pixels.data() + Pad * Surface.Stride + Pad;
    }
    // Every pixel of the buffer, ring included, in surface coordinates.
    void ForAll(const std::function<void(int, int, std::uint32_t)>& Fn) const {
        for (int Y = -Pad; Y < Surface.Height + Pad; ++Y)
            for (int X = -Pad; X < Surface.Width + Pad; ++X)
                Fn(X, Y, Pixels[std::size_t((Y + Pad) * Surface.Stride + X + Pad)]);
    }
    // The smallest rectangle holding every pixel that is not Background (empty if none).
    TRect Ink(std::uint32_t Background = White) const {
        TRect R;
        ForAll([&](int X, int Y, std::uint32_t P) {
            if (P != Background)
                R = UnionRect(R, Bounds(X, Y, 1, 1));
        });
        return R;
    }
    int InkCount(std::uint32_t Background = White) const {
        int N = 0;
        ForAll([&](int, int, std::uint32_t P) { N += P != Background; });
        return N;
    }

    int Pad;
    std::vector<std::uint32_t> Pixels;
    TSurface Surface;
};

TFont MakeFont(const std::string& Name, int Height, TFontStyles Style = 0,
               TFontQuality Quality = TFontQuality::fqDefault) {
    TFont F;
    F.SetName(Name);
    F.SetHeight(Height);
    F.SetStyle(Style);
    F.SetQuality(Quality);
    return F;
}

std::string BaseName(const std::string& Path) {
    return std::filesystem::path(Path).filename().string();
}

} // namespace

// ---- TFont -----------------------------------------------------------------------------------

TEST(FontTest, Defaults) {
    TFont F;
    EXPECT_EQ(F.Name(), "MS Sans Serif");
    EXPECT_EQ(F.Height(), -11);
    EXPECT_EQ(F.Size(), 8);
    EXPECT_EQ(F.Color(), clWindowText);
    EXPECT_EQ(F.Style(), 0);
    EXPECT_EQ(F.Charset(), DEFAULT_CHARSET);
    EXPECT_EQ(F.Pitch(), TFontPitch::fpDefault);
    EXPECT_EQ(F.Quality(), TFontQuality::fqDefault);
}

TEST(FontTest, SizeAndHeightAreTiedAt96PixelsPerInch) {
    struct TCase {
        int Size;
        int Height;
    };
    // Height = -round(Size * 96 / 72)
    for (TCase C : {TCase{8, -11},
                    {9, -12},
                    {10, -13},
                    {11, -15},
                    {12, -16},
                    {14, -19},
                    {24, -32},
                    {1, -1}}) {
        TFont F;
        F.SetSize(C.Size);
        EXPECT_EQ(F.Height(), C.Height) << "Size " << C.Size;
        EXPECT_EQ(F.Size(), C.Size) << "Size " << C.Size;
    }
    // Size = round(-Height * 72 / 96): heights between the sizes round to the nearest one.
    for (TCase C : {TCase{8, -11}, {11, -14}, {11, -15}, {15, -20}, {1, -1}}) {
        TFont F;
        F.SetHeight(C.Height);
        EXPECT_EQ(F.Size(), C.Size) << "Height " << C.Height;
    }
    // A cell height gives a negative size.
    TFont F;
    F.SetHeight(13);
    EXPECT_EQ(F.Size(), -10);
}

TEST(FontTest, OnChangeFiresOncePerRealChange) {
    TFont F;
    int Count = 0;
    F.OnChange = [&](TFont& Sender) {
        EXPECT_EQ(&Sender, &F);
        ++Count;
    };
    struct TStep {
        const char* What;
        std::function<void()> Do;
        int Fires;
    };
    const TStep Steps[] = {
        {"same name", [&] { F.SetName("MS Sans Serif"); }, 0},
        {"new name", [&] { F.SetName("Tahoma"); }, 1},
        {"same height", [&] { F.SetHeight(-11); }, 0},
        {"size giving the same height", [&] { F.SetSize(8); }, 0},
        {"new size", [&] { F.SetSize(10); }, 1},
        {"new height", [&] { F.SetHeight(-11); }, 1},
        {"same colour", [&] { F.SetColor(clWindowText); }, 0},
        {"new colour", [&] { F.SetColor(clRed); }, 1},
        {"same style", [&] { F.SetStyle(0); }, 0},
        {"new style", [&] { F.SetStyle(FontStyleBit(TFontStyle::fsBold)); }, 1},
        {"same charset", [&] { F.SetCharset(DEFAULT_CHARSET); }, 0},
        {"new charset", [&] { F.SetCharset(0); }, 1},
        {"same pitch", [&] { F.SetPitch(TFontPitch::fpDefault); }, 0},
        {"new pitch", [&] { F.SetPitch(TFontPitch::fpFixed); }, 1},
        {"same quality", [&] { F.SetQuality(TFontQuality::fqDefault); }, 0},
        {"new quality", [&] { F.SetQuality(TFontQuality::fqNonAntialiased); }, 1},
    };
    for (const TStep& S : Steps) {
        int Before = Count;
        S.Do();
        EXPECT_EQ(Count - Before, S.Fires) << S.What;
    }
}

TEST(FontTest, AssignCopiesEverythingWithOneNotification) {
    TFont Source;
    Source.SetName("Liberation Serif");
    Source.SetHeight(20);
    Source.SetColor(clBlue);
    Source.SetStyle(FontStyleBit(TFontStyle::fsItalic) | FontStyleBit(TFontStyle::fsUnderline));
    Source.SetCharset(0);
    Source.SetPitch(TFontPitch::fpVariable);
    Source.SetQuality(TFontQuality::fqAntialiased);

    TFont Dest;
    int Count = 0;
    Dest.OnChange = [&](TFont&) { ++Count; };
    EXPECT_FALSE(Dest.SameAs(Source));
    Dest.Assign(Source);
    EXPECT_EQ(Count, 1);
    EXPECT_TRUE(Dest.SameAs(Source));
    EXPECT_EQ(Dest.Name(), "Liberation Serif");
    EXPECT_EQ(Dest.Height(), 20);
    EXPECT_EQ(Dest.Color(), clBlue);
    EXPECT_EQ(Dest.Style(), Source.Style());
    EXPECT_EQ(Dest.Charset(), 0);
    EXPECT_EQ(Dest.Pitch(), TFontPitch::fpVariable);
    EXPECT_EQ(Dest.Quality(), TFontQuality::fqAntialiased);
    EXPECT_TRUE(bool(Dest.OnChange)) << "the handler belongs to the owner, not to the settings";

    Dest.Assign(Source);
    EXPECT_EQ(Count, 1) << "nothing differed";

    // SameAs looks at every setting.
    TFont Other;
    Other.Assign(Source);
    Other.SetPitch(TFontPitch::fpFixed);
    EXPECT_FALSE(Other.SameAs(Source));
}

// ---- Font resolution and metrics ------------------------------------------------------------

TEST(TextTest, NamesResolveToInstalledFiles) {
    struct TCase {
        const char* Name;
        TFontStyles Style;
        const char* File;
    };
    const TFontStyles Bold = FontStyleBit(TFontStyle::fsBold);
    const TFontStyles Italic = FontStyleBit(TFontStyle::fsItalic);
    // The classic names without a face of their own (fonts-wine has those of MS Sans Serif and
    // Tahoma; see ClassicNamesMeasureAsThePlatform) take the same stand-in.
    for (TCase C : {TCase{"MS Shell Dlg", 0, "DejaVuSans.ttf"},
                    {"ms shell dlg 2", 0, "DejaVuSans.ttf"},
                    {"Segoe UI", 0, "DejaVuSans.ttf"},
                    {"MS Shell Dlg", Bold, "DejaVuSans-Bold.ttf"},
                    {"Segoe UI", Italic, "DejaVuSans-Oblique.ttf"},
                    {"MS Shell Dlg", TFontStyles(Bold | Italic), "DejaVuSans-BoldOblique.ttf"},
                    {"MS Serif", 0, "DejaVuSerif.ttf"},
                    {"Terminal", 0, "DejaVuSansMono.ttf"},
                    {"DejaVu Sans Mono", 0, "DejaVuSansMono.ttf"},
                    {"Liberation Sans", 0, "LiberationSans-Regular.ttf"},
                    {"Liberation Serif", Bold, "LiberationSerif-Bold.ttf"}}) {
        EXPECT_EQ(BaseName(ResolveFontFile(MakeFont(C.Name, -11, C.Style))), C.File)
            << C.Name << " style " << int(C.Style);
    }
    // Any name at all gives a font that exists.
    for (const char* Name : {"No Such Font At All", ""}) {
        std::string File = ResolveFontFile(MakeFont(Name, -11));
        EXPECT_TRUE(std::filesystem::exists(File)) << "'" << Name << "' -> '" << File << "'";
    }
    // An unknown name falls back by pitch; an installed one is taken whatever the pitch says.
    TFont Fixed = MakeFont("No Such Font At All", -11);
    Fixed.SetPitch(TFontPitch::fpFixed);
    EXPECT_EQ(MeasureText(Fixed, "iiii").cx, MeasureText(Fixed, "MMMM").cx);
    TFont Variable = MakeFont("No Such Font At All", -11);
    EXPECT_LT(MeasureText(Variable, "iiii").cx, MeasureText(Variable, "MMMM").cx);
    TFont Named = MakeFont("Liberation Sans", -11);
    Named.SetPitch(TFontPitch::fpFixed);
    EXPECT_EQ(BaseName(ResolveFontFile(Named)), "LiberationSans-Regular.ttf");
}

TEST(TextTest, NegativeHeightIsTheEm) {
    for (int Em : {6, 8, 11, 13, 16, 24, 37, 72}) {
        TTextMetric M = GetTextMetric(MakeFont("DejaVu Sans", -Em));
        int Ascent = Round(DejaVuWinAscent * Em / DejaVuUnitsPerEm);
        int Descent = Round(DejaVuWinDescent * Em / DejaVuUnitsPerEm);
        EXPECT_EQ(M.Ascent, Ascent) << "em " << Em;
        EXPECT_EQ(M.Descent, Descent) << "em " << Em;
        EXPECT_EQ(M.Height, Ascent + Descent) << "em " << Em;
        EXPECT_EQ(M.InternalLeading, M.Height - Em) << "em " << Em;
        EXPECT_EQ(M.AveCharWidth, Round(DejaVuAvgCharWidth * Em / DejaVuUnitsPerEm)) << Em;
        EXPECT_GT(M.MaxCharWidth, M.AveCharWidth) << "em " << Em;
        EXPECT_EQ(MeasureText(MakeFont("DejaVu Sans", -Em), "Hx").cy, M.Height);
    }
    // The default font: an em of 11 in a cell of 13, whichever face draws it.
    TTextMetric M = GetTextMetric(TFont());
    EXPECT_EQ(M.Height, 13);
    EXPECT_EQ(M.InternalLeading, 2);
}

TEST(TextTest, PositiveHeightIsTheCell) {
    for (int Cell : {7, 13, 16, 20, 33}) {
        TTextMetric M = GetTextMetric(MakeFont("DejaVu Sans", Cell));
        EXPECT_EQ(M.Height, Cell);
        EXPECT_EQ(M.Ascent + M.Descent, Cell);
        EXPECT_EQ(M.Ascent, Round(DejaVuWinAscent * Cell / (DejaVuWinAscent + DejaVuWinDescent)))
            << "cell " << Cell;
        double Em = Cell * DejaVuUnitsPerEm / (DejaVuWinAscent + DejaVuWinDescent);
        EXPECT_EQ(M.InternalLeading, Cell - Round(Em)) << "cell " << Cell;
    }
}

TEST(TextTest, ExtremeHeightsStayUsable) {
    for (int Height : {0, 1, -1, INT_MAX, INT_MIN}) {
        TFont F = MakeFont("MS Sans Serif", Height);
        TTextMetric M = GetTextMetric(F);
        EXPECT_GE(M.Height, 0) << Height;
        EXPECT_EQ(M.Height, M.Ascent + M.Descent) << Height;
        TPaper P(8, 8, White);
        RenderText(P.Surface, P.Surface.Bounds(), 0, 0, "Ag", F, Black);
    }
    EXPECT_EQ(GetTextMetric(MakeFont("MS Sans Serif", 0)).Height, GetTextMetric(TFont()).Height);
}

// ---- Drawing ---------------------------------------------------------------------------------

TEST(TextTest, CapitalSitsOnTheBaselineBelowTheCellTop) {
    const TFont F;
    const TTextMetric M = GetTextMetric(F);
    const int Advance = MeasureText(F, "H").cx;
    const int CapHeight = Round(DejaVuCapHeight * 11 / DejaVuUnitsPerEm);
    for (TPoint At : {Point(0, 0), Point(3, 5), Point(17, 2), Point(9, 14)}) {
        TPaper P(40, 32, White);
        RenderText(P.Surface, P.Surface.Bounds(), At.X, At.Y, "H", F, Black);
        TRect Ink = P.Ink();
        ASSERT_FALSE(Ink.IsEmpty());
        EXPECT_NEAR(Ink.Top, At.Y + M.Ascent - CapHeight, 1) << At.X << "," << At.Y;
        EXPECT_EQ(Ink.Bottom, At.Y + M.Ascent) << "the H stands on the baseline";
        EXPECT_GE(Ink.Left, At.X);
        EXPECT_LE(Ink.Left, At.X + 2);
        EXPECT_LE(Ink.Right, At.X + Advance);
    }
}

TEST(TextTest, AdvancesAreWholePixelsAsDrawn) {
    // A string drawn at once matches its characters drawn one by one at the measured advances.
    const TFont F;
    const std::string Text = "Wolf&Co 123";
    TPaper Whole(100, 20, White), Pieces(100, 20, White);
    RenderText(Whole.Surface, Whole.Surface.Bounds(), 2, 3, Text, F, Black);
    int X = 2;
    for (char C : Text) {
        std::string One(1, C);
        RenderText(Pieces.Surface, Pieces.Surface.Bounds(), X, 3, One, F, Black);
        X += MeasureText(F, One).cx;
    }
    EXPECT_EQ(Whole.Pixels, Pieces.Pixels);
    EXPECT_EQ(MeasureText(F, Text).cx, X - 2);
    EXPECT_EQ(MeasureText(F, ""), (TSize{0, GetTextMetric(F).Height}));
}

TEST(TextTest, AmpersandIsAPlainCharacter) {
    const TFont F;
    EXPECT_GT(MeasureText(F, "&A").cx, MeasureText(F, "A").cx);
    EXPECT_EQ(Utf8Length("&A"), 2);
    TPaper P(30, 20, White);
    RenderText(P.Surface, P.Surface.Bounds(), 0, 0, "&", F, Black);
    EXPECT_GT(P.InkCount(), 10);
}

TEST(TextTest, NeverWritesOutsideTheClip) {
    constexpr std::uint32_t Sentinel = 0xA5C3E1F0; // X byte set: no drawn pixel can equal it
    const TRect Clip = Rect(5, 4, 35, 20);
    const TFont Big =
        MakeFont("MS Sans Serif", -24,
                 FontStyleBit(TFontStyle::fsUnderline) | FontStyleBit(TFontStyle::fsStrikeOut));
    struct TCase {
        TRect Clip;
        int X, Y;
        bool Inks;
    };
    const TCase Cases[] = {
        {Clip, 0, 0, true},
        {Clip, 20, 10, true},
        {Clip, -12, -9, true},
        {Clip, 30, 15, true},
        {Clip, -500, 5, false},
        {Clip, 5, -500, false},
        {Clip, INT_MIN, INT_MIN, false},
        {Clip, INT_MAX - 3, INT_MAX - 3, false},
        {Clip, 100, 5, false},
        // A clip reaching past the surface is cut to it.
        {Rect(-50, -50, 500, 500), -6, -8, true},
        {Rect(-50, -50, 500, 500), 30, 14, true},
        {Rect(10, 10, 10, 30), 0, 0, false}, // empty
    };
    for (const TCase& C : Cases) {
        TPaper P(40, 24, Sentinel, 16);
        TRect Allowed = IntersectRect(C.Clip, P.Surface.Bounds());
        for (int Y = Allowed.Top; Y < Allowed.Bottom; ++Y)
            for (int X = Allowed.Left; X < Allowed.Right; ++X)
                P.Surface.At(X, Y) = White;
        RenderText(P.Surface, C.Clip, C.X, C.Y, "Wy&j", Big, Black);
        int Outside = 0, Inked = 0;
        P.ForAll([&](int X, int Y, std::uint32_t Px) {
            if (!Allowed.Contains(Point(X, Y)))
                Outside += Px != Sentinel;
            else
                Inked += Px != White;
        });
        EXPECT_EQ(Outside, 0) << "at " << C.X << "," << C.Y;
        EXPECT_EQ(Inked > 0, C.Inks) << "at " << C.X << "," << C.Y;
    }
}

TEST(TextTest, MonoDrawsOnlyTheTextColourAntialiasedBlends) {
    const std::uint32_t Red = ColorToPixel(clRed);
    struct TCase {
        TFontQuality Quality;
        bool Mono;
    };
    for (TCase C : {TCase{TFontQuality::fqNonAntialiased, true},
                    {TFontQuality::fqDefault, false},
                    {TFontQuality::fqAntialiased, false}}) {
        TPaper P(60, 20, 0xFFFFFFFF); // white with the X byte set
        RenderText(P.Surface, P.Surface.Bounds(), 1, 1, "Sowing",
                   MakeFont("Tahoma", -11, 0, C.Quality), Red);
        int Full = 0, Partial = 0;
        P.ForAll([&](int, int, std::uint32_t Px) {
            if (Px == 0xFFFFFFFF)
                return;
            EXPECT_EQ(Px >> 24, 0u) << "a drawn pixel has its X byte cleared";
            if (Px == Red) {
                ++Full;
            } else {
                ++Partial;
                // Red over white: red stays full, green and blue fall together.
                EXPECT_EQ((Px >> 16) & 255, 255u);
                EXPECT_EQ((Px >> 8) & 255, Px & 255);
            }
        });
        EXPECT_GT(Full, 0);
        if (C.Mono)
            EXPECT_EQ(Partial, 0);
        else
            EXPECT_GT(Partial, Full / 4);
    }
}

// Coverage blends into the background channel by channel, rounded to the nearest, and a pixel
// without coverage keeps even its X byte: wherever the glyph falls on the pixel grid and where
// a clip cuts it, with either way of blending (several pixels at a time, as the processor
// allows). The coverage is read back from the glyph drawn in black on white, which leaves
// 255 - coverage.
TEST(TextTest, CoverageBlendsExactlyOverAnyBackground) {
    const TFont Font = MakeFont("Tahoma", -13);
    const std::uint32_t Ink = 0x00C03A1F;
    std::mt19937 Random(11);
    struct TRestore {
        ~TRestore() { SetTextBlend(TTextBlend::Best); }
    } Restore;
    for (TTextBlend Blend : {TTextBlend::Best, TTextBlend::Baseline})
        for (const char* Glyph : {"W", "g", "@", "m"})
            for (int X = 0; X < 8; ++X)
                for (int ClipLeft : {0, X + 3}) {
                    SetTextBlend(TTextBlend::Baseline);
                    TPaper Cover(32, 24, White);
                    RenderText(Cover.Surface, Cover.Surface.Bounds(), X, 2, Glyph, Font, Black);
                    SetTextBlend(Blend);
                    TPaper Before(32, 24, 0);
                    for (std::uint32_t& Px : Before.Pixels)
                        Px = std::uint32_t(Random());
                    TPaper After = Before;
                    After.Surface.Bits = After.Pixels.data();
                    const TRect Clip{ClipLeft, 0, 32, 24};
                    RenderText(After.Surface, Clip, X, 2, Glyph, Font, Ink);
                    int Blended = 0;
                    for (int Y = 0; Y < 24; ++Y)
                        for (int PX = 0; PX < 32; ++PX) {
                            const std::size_t I = std::size_t(Y) * 32 + std::size_t(PX);
                            const std::uint32_t A = 255 - (Cover.Pixels[I] & 255);
                            const std::uint32_t D = Before.Pixels[I];
                            std::uint32_t Want = D;
                            if (A != 0 && PX >= ClipLeft) {
                                Want = 0;
                                for (int Shift : {0, 8, 16}) {
                                    const std::uint32_t S = (Ink >> Shift) & 255,
                                                        B = (D >> Shift) & 255;
                                    Want |= ((S * A + B * (255 - A) + 127) / 255) << Shift;
                                }
                                Blended += A != 255;
                            }
                            ASSERT_EQ(After.Pixels[I], Want)
                                << Glyph << " at " << X << ", clip from " << ClipLeft << ": pixel "
                                << PX << ", " << Y << " under coverage " << A;
                        }
                    EXPECT_GT(Blended, 0) << Glyph << " is antialiased";
                }
}

// The faces of Debian's fonts-wine for the classic names: MS Sans Serif in the platform's raster
// sizes, Tahoma as outlines.
bool ClassicFacesInstalled() {
    return std::filesystem::exists("/usr/share/wine/fonts/sserife.fon");
}

TEST(TextTest, ClassicNamesMeasureAsThePlatform) {
    if (!ClassicFacesInstalled())
        GTEST_SKIP() << "fonts-wine is not installed";
    const TFontStyles Bold = FontStyleBit(TFontStyle::fsBold);
    const TFontStyles Italic = FontStyleBit(TFontStyle::fsItalic);
    // A height the raster face has is drawn from it, as a character height or as a cell; other
    // heights, and italics, from the outline stand-in.
    struct TCase {
        const char* Name;
        int Height;
        TFontStyles Style;
        const char* File;
        int Cell, Ascent, Leading; // 0: not checked
    };
    for (TCase C : {TCase{"MS Sans Serif", -11, 0, "sserife.fon", 13, 11, 2},
                    {"ms sans serif", 13, 0, "sserife.fon", 13, 11, 2},
                    {"MS Sans Serif", -13, 0, "sserife.fon", 16, 13, 3},
                    {"MS Sans Serif", -16, 0, "sserife.fon", 20, 16, 4},
                    {"MS Sans Serif", 20, Bold, "sserife.fon", 20, 16, 4},
                    {"MS Sans Serif", -11, Bold, "sserife.fon", 13, 11, 2},
                    {"MS Sans Serif", -12, 0, "DejaVuSans.ttf", 0, 0, 0},
                    {"MS Sans Serif", 14, 0, "DejaVuSans.ttf", 0, 0, 0},
                    {"MS Sans Serif", -11, Italic, "DejaVuSans-Oblique.ttf", 0, 0, 0},
                    {"Tahoma", -11, 0, "tahoma.ttf", 0, 0, 0},
                    {"Tahoma", -11, Bold, "tahomabd.ttf", 0, 0, 0}}) {
        const TFont F = MakeFont(C.Name, C.Height, C.Style);
        EXPECT_EQ(BaseName(ResolveFontFile(F)), C.File) << C.Name << " " << C.Height;
        if (C.Cell == 0)
            continue;
        const TTextMetric M = GetTextMetric(F);
        EXPECT_EQ(M.Height, C.Cell) << C.Name << " " << C.Height;
        EXPECT_EQ(M.Ascent, C.Ascent) << C.Name << " " << C.Height;
        EXPECT_EQ(M.Descent, C.Cell - C.Ascent) << C.Name << " " << C.Height;
        EXPECT_EQ(M.InternalLeading, C.Leading) << C.Name << " " << C.Height;
    }
    // The default font is 8 points of it, and measures a caption as the platform's forms store it.
    const TFont Default;
    EXPECT_EQ(Default.Size(), 8);
    EXPECT_EQ(BaseName(ResolveFontFile(Default)), "sserife.fon");
    EXPECT_EQ(MeasureText(Default, "Label1"), (TSize{32, 13}));
    EXPECT_EQ(GetTextMetric(Default).AveCharWidth, 5);
    EXPECT_EQ(GetTextMetric(Default).MaxCharWidth, 11);
}

TEST(TextTest, RasterFacesDrawWholePixelsAndMakeTheirBold) {
    if (!ClassicFacesInstalled())
        GTEST_SKIP() << "fonts-wine is not installed";
    const TFont Regular = MakeFont("MS Sans Serif", -11);
    const TFont Bold = MakeFont("MS Sans Serif", -11, FontStyleBit(TFontStyle::fsBold));
    // No pixel is blended: each is the ink or the paper.
    TPaper Text(60, 13, White);
    RenderText(Text.Surface, Text.Surface.Bounds(), 0, 0, "Label1 Ag", Regular, 0x00123456);
    Text.ForAll([](int X, int Y, std::uint32_t P) {
        EXPECT_TRUE(P == White || P == 0x00123456) << X << "," << Y;
    });
    // Bold is each glyph ORed with itself a pixel to the right, a pixel wider.
    for (const char* Glyph : {"L", "a", "W", "1", "\xC3\xA9"}) {
        EXPECT_EQ(MeasureText(Bold, Glyph).cx, MeasureText(Regular, Glyph).cx + 1) << Glyph;
        TPaper Thin(20, 13, White), Thick(20, 13, White);
        RenderText(Thin.Surface, Thin.Surface.Bounds(), 2, 0, Glyph, Regular, Black);
        RenderText(Thick.Surface, Thick.Surface.Bounds(), 2, 0, Glyph, Bold, Black);
        for (int Y = 0; Y < 13; ++Y)
            for (int X = 1; X < 20; ++X) {
                const bool Ink =
                    Thin.Surface.At(X, Y) == Black || Thin.Surface.At(X - 1, Y) == Black;
                EXPECT_EQ(Thick.Surface.At(X, Y) == Black, Ink) << Glyph << " " << X << "," << Y;
            }
    }
    // Windows-1252's characters are the face's own; others come from a stand-in, on the same
    // baseline; C1 controls stay with the face (which has nothing for them).
    Detail::TFontInstance& Instance = Detail::FontInstance(Regular);
    const std::string Own = ResolveFontFile(Regular);
    for (char32_t C : {U'A', U'\u00E9', U'\u20AC', U'\u2122', U'\u0178'}) {
        EXPECT_EQ(Instance.Source(C).File, Own) << std::hex << unsigned(C);
        EXPECT_NE(Instance.Source(C).Index, 0u) << std::hex << unsigned(C);
    }
    for (char32_t C : {U'\u0416', U'\u03A9', U'\u0141'}) {
        EXPECT_NE(Instance.Source(C).File, Own) << std::hex << unsigned(C);
        EXPECT_NE(Instance.Source(C).Index, 0u) << std::hex << unsigned(C);
    }
    EXPECT_EQ(Instance.Source(0x80).File, Own);
    EXPECT_EQ(Instance.Source(0x80).Index, 0u);
    // The lines stay in the cell: the underline below the baseline, the strike-out above it.
    const TTextMetric M = GetTextMetric(Regular);
    for (TFontStyle Style : {TFontStyle::fsUnderline, TFontStyle::fsStrikeOut}) {
        TPaper Lined(40, 13, White);
        RenderText(Lined.Surface, Lined.Surface.Bounds(), 0, 0, "  ",
                   MakeFont("MS Sans Serif", -11, FontStyleBit(Style)), Black);
        const TRect Ink = Lined.Ink();
        ASSERT_EQ(Ink.Height(), 1) << int(Style);
        EXPECT_EQ(Ink.Width(), MeasureText(Regular, "  ").cx);
        if (Style == TFontStyle::fsUnderline) {
            EXPECT_GE(Ink.Top, M.Ascent);
            EXPECT_LT(Ink.Top, M.Height);
        } else {
            EXPECT_GT(Ink.Top, M.InternalLeading);
            EXPECT_LT(Ink.Top, M.Ascent);
        }
    }
}

// A line met before whose glyphs are all or nothing is drawn again from one mask of it: every
// way of drawing gives the pixels of the glyphs drawn one by one, the first time and after, for
// faces whose glyphs blend too, where a clip or the surface's edge cuts the line, and for lines
// too long to keep.
TEST(TextTest, EveryWayOfDrawingALineGivesTheSamePixels) {
    struct TRestore {
        ~TRestore() { SetTextBlend(TTextBlend::Best); }
    } Restore;
    const TFont Fonts[] = {
        MakeFont("MS Sans Serif", -11),
        MakeFont("MS Sans Serif", -11,
                 FontStyleBit(TFontStyle::fsBold) | FontStyleBit(TFontStyle::fsUnderline)),
        MakeFont("Tahoma", -13), // blended
        MakeFont("DejaVu Sans", -12, 0, TFontQuality::fqNonAntialiased),
    };
    const std::string Long(300, 'W');
    const std::string Texts[] = {
        "Label1 Ag",
        "W",
        std::string(40, 'i') + "|" + std::string(40, 'm'), // a mask of several words a row
        "Mixed \xD0\x96\xCE\xA9 stand-ins",                // glyphs of another face among them
        "   ",
        Long,
    };
    struct TPlace {
        TRect Clip;
        int X, Y;
    };
    const TPlace Places[] = {
        {Rect(0, 0, 90, 20), 0, 2}, {Rect(0, 0, 90, 20), -7, -4},   {Rect(0, 0, 90, 20), 61, 9},
        {Rect(5, 3, 23, 9), 3, 0},  {Rect(17, 0, 18, 20), -300, 1}, {Rect(-9, -9, 99, 29), -1, 12},
    };
    std::mt19937 Random(5);
    auto Draw = [&](TTextBlend Kind, const TPaper& Paper, const TPlace& P, const std::string& T,
                    const TFont& F) {
        SetTextBlend(Kind);
        TPaper Out = Paper;
        Out.Surface.Bits = Out.Pixels.data() + Out.Pad * Out.Surface.Stride + Out.Pad;
        RenderText(Out.Surface, P.Clip, P.X, P.Y, T, F, 0x00C03A1F);
        return Out.Pixels;
    };
    for (const TFont& F : Fonts)
        for (const std::string& T : Texts) {
            const int Width = MeasureText(F, T).cx;
            for (const TPlace& P : Places) {
                TPaper Paper(90, 20, 0, 2);
                for (std::uint32_t& Px : Paper.Pixels)
                    Px = std::uint32_t(Random());
                const std::vector<std::uint32_t> Want = Draw(TTextBlend::Baseline, Paper, P, T, F);
                for (TTextBlend Kind : {TTextBlend::Best, TTextBlend::Portable, TTextBlend::Best})
                    EXPECT_TRUE(Draw(Kind, Paper, P, T, F) == Want)
                        << F.Name() << " " << int(F.Style()) << " '" << T.substr(0, 20) << "' at "
                        << P.X << "," << P.Y << ", way " << int(Kind);
            }
            EXPECT_EQ(MeasureText(F, T).cx, Width) << "measured again, once drawn";
        }
    // Lines drawn once each are not all kept.
    SetTextBlend(TTextBlend::Best);
    TPaper Paper(40, 13, White);
    for (int I = 0; I < 40000; ++I)
        RenderText(Paper.Surface, Paper.Surface.Bounds(), 0, 0, std::to_string(I), Fonts[0], Black);
    EXPECT_LE(KeptTextRuns(), std::size_t(1) << 14);
}

TEST(TextTest, BoldIsWiderAndInkier) {
    const TFont Regular = MakeFont("MS Sans Serif", -11);
    const TFont Bold = MakeFont("MS Sans Serif", -11, FontStyleBit(TFontStyle::fsBold));
    EXPECT_GT(MeasureText(Bold, "Hello World").cx, MeasureText(Regular, "Hello World").cx);
    EXPECT_GE(GetTextMetric(Bold).AveCharWidth, GetTextMetric(Regular).AveCharWidth);
    TPaper A(100, 20, White), B(100, 20, White);
    RenderText(A.Surface, A.Surface.Bounds(), 0, 0, "Hello", Regular, Black);
    RenderText(B.Surface, B.Surface.Bounds(), 0, 0, "Hello", Bold, Black);
    EXPECT_GT(B.Ink().Width(), A.Ink().Width());
    EXPECT_GT(B.InkCount(), A.InkCount());
}

TEST(TextTest, MissingBoldAndItalicFacesAreSynthesised) {
    // A family with a single, regular face (from the larger DejaVu set).
    const std::string Family = "DejaVu Math TeX Gyre";
    if (BaseName(ResolveFontFile(MakeFont(Family, -16))) != "DejaVuMathTeXGyre.ttf")
        GTEST_SKIP() << Family << " is not installed";
    const TFontStyles Bold = FontStyleBit(TFontStyle::fsBold);
    const TFontStyles Italic = FontStyleBit(TFontStyle::fsItalic);
    auto Draw = [&](TFontStyles Style) {
        TPaper P(120, 30, White);
        RenderText(P.Surface, P.Surface.Bounds(), 2, 0, "Hill", MakeFont(Family, -16, Style),
                   Black);
        return P;
    };
    const TPaper Regular = Draw(0);
    const TPaper Emboldened = Draw(Bold);
    const TPaper Slanted = Draw(Italic);
    EXPECT_GT(Emboldened.InkCount(), Regular.InkCount() * 11 / 10);
    EXPECT_GT(MeasureText(MakeFont(Family, -16, Bold), "Hill").cx,
              MeasureText(MakeFont(Family, -16), "Hill").cx);
    EXPECT_NE(Slanted.Pixels, Regular.Pixels);
    // Slanting leans the tops to the right and keeps the advances.
    EXPECT_GT(Slanted.Ink().Right, Regular.Ink().Right);
    EXPECT_EQ(MeasureText(MakeFont(Family, -16, Italic), "Hill").cx,
              MeasureText(MakeFont(Family, -16), "Hill").cx);
}

TEST(TextTest, UnderlineAndStrikeOutSpanTheText) {
    const TFont Plain = MakeFont("DejaVu Sans", -11);
    const int Width = MeasureText(Plain, "Hi").cx;
    const TTextMetric M = GetTextMetric(Plain);
    struct TCase {
        TFontStyle Style;
        int MinRow, MaxRow; // rows (from the cell top) the line may lie on
    };
    for (TCase C : {TCase{TFontStyle::fsUnderline, M.Ascent, M.Height - 1},
                    {TFontStyle::fsStrikeOut, 1, M.Ascent - 1}}) {
        TPaper Unlined(40, 20, White), Lined(40, 20, White);
        RenderText(Unlined.Surface, Unlined.Surface.Bounds(), 4, 2, "Hi", Plain, Black);
        RenderText(Lined.Surface, Lined.Surface.Bounds(), 4, 2, "Hi",
                   MakeFont("DejaVu Sans", -11, FontStyleBit(C.Style)), Black);
        // The line is where the two differ, and every pixel it covers is full ink.
        TRect Line;
        for (int Y = 0; Y < 20; ++Y)
            for (int X = 0; X < 40; ++X)
                if (Unlined.Surface.At(X, Y) != Lined.Surface.At(X, Y)) {
                    Line = UnionRect(Line, Bounds(X, Y, 1, 1));
                    EXPECT_EQ(Lined.Surface.At(X, Y), Black);
                }
        ASSERT_FALSE(Line.IsEmpty());
        EXPECT_EQ(Line.Left, 4);
        EXPECT_EQ(Line.Right, 4 + Width);
        EXPECT_GE(Line.Top, 2 + C.MinRow);
        EXPECT_LE(Line.Bottom, 2 + C.MaxRow + 1);
        for (int Y = Line.Top; Y < Line.Bottom; ++Y)
            for (int X = Line.Left; X < Line.Right; ++X)
                EXPECT_EQ(Lined.Surface.At(X, Y), Black) << X << "," << Y;
    }
}

TEST(TextTest, Utf8) {
    struct TCase {
        const char* Text;
        int Length;
    };
    for (TCase C : {TCase{"", 0},
                    {"abc", 3},
                    {"\xC3\xA9t\xC3\xA9", 3},
                    {"\xE2\x82\xAC", 1},
                    {"\xF0\x9F\x98\x80", 1},
                    {"\xFF", 1},
                    {"\xE2\x82", 2},
                    {"a\xC0\x80z", 4},
                    {"\xED\xA0\x80", 3},
                    {"\xF4\x90\x80\x80", 4}}) {
        EXPECT_EQ(Utf8Length(C.Text), C.Length) << C.Text;
    }
    std::string_view S = "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\x80";
    std::size_t Pos = 0;
    for (char32_t Expected : {U'A', U'\u00E9', U'\u20AC', U'\U0001F600', U'\uFFFD'})
        EXPECT_EQ(Utf8Next(S, Pos), Expected);
    EXPECT_EQ(Pos, S.size());

    // Malformed text still draws (replacement characters) and measures.
    TPaper P(60, 20, White);
    RenderText(P.Surface, P.Surface.Bounds(), 0, 0, "\xFF\xE2\x82", TFont(), Black);
    EXPECT_GT(P.InkCount(), 0);
    EXPECT_GT(MeasureText(TFont(), "\xC3\xA9").cx, 0);
}

// ---- Characters the font lacks ---------------------------------------------------------------

namespace {

// Latin, Cyrillic, Greek and CJK letters: DejaVu has the first three, only a CJK font the last.
constexpr const char* MixedCaption =
    "Mirage \xD0\x9C\xD0\xB8\xD1\x80\xD0\xB0\xD0\xB6 "
    "\xCE\x91\xCE\xBD\xCF\x84\xCE\xB9\xCE\xBA\xCE\xB1\xCF\x84\xCE\xBF\xCF\x80\xCF\x84\xCF\x81"
    "\xCE\xB9\xCF\x83\xCE\xBC\xCF\x8C\xCF\x82 \xE8\x9C\x83\xE6\xB0\x97\xE6\xA5\xBC";
constexpr std::string_view Cjk = "\xE8\x9C\x83\xE6\xB0\x97\xE6\xA5\xBC";
// A private-use character of the last plane: no installed font has it.
constexpr const char* Unassigned = "\xF4\x8F\xBF\xBD";

std::vector<std::string> Characters(std::string_view Utf8) {
    std::vector<std::string> Out;
    for (std::size_t Pos = 0; Pos < Utf8.size();) {
        std::size_t Start = Pos;
        Utf8Next(Utf8, Pos);
        Out.emplace_back(Utf8.substr(Start, Pos - Start));
    }
    return Out;
}

// One character drawn alone at the top-left of a surface of its font's cell.
std::vector<std::uint32_t> Cell(const TFont& F, const std::string& Character) {
    TSize S = MeasureText(F, Character);
    TPaper P(std::max(S.cx, 1) + 4, S.cy, White);
    RenderText(P.Surface, P.Surface.Bounds(), 0, 0, Character, F, Black);
    return P.Pixels;
}

} // namespace

TEST(TextTest, EveryCharacterOfAMixedCaptionIsDrawn) {
    const TFontStyles Bold = FontStyleBit(TFontStyle::fsBold);
    for (const TFont& F : {MakeFont("DejaVu Sans", -11), MakeFont("DejaVu Sans", -16, Bold),
                           MakeFont("Liberation Serif", 14),
                           MakeFont("DejaVu Sans", -13, 0, TFontQuality::fqNonAntialiased)}) {
        Detail::TFontInstance& Instance = Detail::FontInstance(F);
        const std::string Own = ResolveFontFile(F);
        const std::vector<std::uint32_t> Box = Cell(F, Unassigned);
        EXPECT_EQ(Instance.Source(0x10FFFD).Index, 0u) << "the missing-glyph shape";
        for (const std::string& C : Characters(MixedCaption)) {
            std::size_t Pos = 0;
            char32_t CodePoint = Utf8Next(C, Pos);
            Detail::TFontInstance::TGlyphSource S = Instance.Source(CodePoint);
            EXPECT_NE(S.Index, 0u) << F.Name() << " U+" << std::hex << unsigned(CodePoint);
            // The font's own glyph wherever it has one; a CJK font's for the ideographs.
            if (CodePoint < 0x3000) {
                EXPECT_EQ(S.File, Own) << std::hex << unsigned(CodePoint);
            } else {
                EXPECT_NE(S.File, Own) << std::hex << unsigned(CodePoint);
            }
            if (C != " ") {
                EXPECT_NE(Cell(F, C), Box) << F.Name() << " U+" << std::hex << unsigned(CodePoint);
            }
        }
    }
    // The CJK font has one face: for bold and italic it is emboldened and slanted, as the font's
    // own regular face would be.
    const std::string Ideographs(Cjk);
    TPaper Regular(120, 30, White), Heavy(120, 30, White), Slanted(120, 30, White);
    RenderText(Regular.Surface, Regular.Surface.Bounds(), 0, 0, Ideographs,
               MakeFont("DejaVu Sans", -16), Black);
    RenderText(Heavy.Surface, Heavy.Surface.Bounds(), 0, 0, Ideographs,
               MakeFont("DejaVu Sans", -16, Bold), Black);
    RenderText(Slanted.Surface, Slanted.Surface.Bounds(), 0, 0, Ideographs,
               MakeFont("DejaVu Sans", -16, FontStyleBit(TFontStyle::fsItalic)), Black);
    EXPECT_GT(Heavy.InkCount(), Regular.InkCount());
    EXPECT_NE(Slanted.Pixels, Regular.Pixels);
    EXPECT_GT(Slanted.InkCount(), 0);
}

TEST(TextTest, StandInGlyphsMeasureAsDrawnOnTheFontsBaseline) {
    // The caption drawn at once matches its characters drawn one by one at the measured
    // advances, and the line keeps the font's own cell.
    const TFont F = MakeFont("DejaVu Sans", -16);
    TPaper Whole(400, 24, White), Pieces(400, 24, White);
    RenderText(Whole.Surface, Whole.Surface.Bounds(), 2, 3, MixedCaption, F, Black);
    int X = 2;
    for (const std::string& C : Characters(MixedCaption)) {
        RenderText(Pieces.Surface, Pieces.Surface.Bounds(), X, 3, C, F, Black);
        X += MeasureText(F, C).cx;
    }
    EXPECT_EQ(Whole.Pixels, Pieces.Pixels);
    EXPECT_EQ(MeasureText(F, MixedCaption), (TSize{X - 2, GetTextMetric(F).Height}));
    EXPECT_LE(Whole.Ink().Right, X);

    // An ideograph is as wide as the em, not as the missing-glyph box.
    for (const std::string& C : Characters(Cjk)) {
        EXPECT_NEAR(MeasureText(F, C).cx, 16, 1);
        EXPECT_NE(MeasureText(F, C).cx, MeasureText(F, Unassigned).cx);
    }

    // At one em under two fonts of different ascents, the ideographs are the same shapes moved
    // by the difference: they sit on each font's own baseline and are sized by its em.
    const TFont Other = MakeFont("Liberation Sans", -16);
    const int Shift = GetTextMetric(F).Ascent - GetTextMetric(Other).Ascent;
    ASSERT_NE(Shift, 0);
    TPaper A(80, 40, White), B(80, 40, White);
    RenderText(A.Surface, A.Surface.Bounds(), 0, 10, std::string(Cjk), F, Black);
    RenderText(B.Surface, B.Surface.Bounds(), 0, 10 + Shift, std::string(Cjk), Other, Black);
    EXPECT_EQ(A.Pixels, B.Pixels);
    EXPECT_FALSE(A.Ink().IsEmpty());

    // Liberation Sans lacks U+2200 and borrows DejaVu Sans's: drawn for it, the glyph is DejaVu
    // Sans's own at the same em, to the pixel, with Liberation's baseline in place of DejaVu's.
    const std::string ForAll = "\xE2\x88\x80";
    TPaper Own(40, 40, White), Borrowed(40, 40, White);
    RenderText(Own.Surface, Own.Surface.Bounds(), 3, 10, ForAll, F, Black);
    RenderText(Borrowed.Surface, Borrowed.Surface.Bounds(), 3, 10 + Shift, ForAll, Other, Black);
    EXPECT_EQ(Own.Pixels, Borrowed.Pixels);
    EXPECT_EQ(MeasureText(Other, ForAll).cx, MeasureText(F, ForAll).cx);
    EXPECT_EQ(MeasureText(Other, ForAll).cy, GetTextMetric(Other).Height);
}

TEST(TextTest, StandInsAreLookedUpOncePerFontAndCharacter) {
    // A long caption of ideographs, at a size nothing else uses.
    std::string Long;
    for (char32_t C = 0x4E00; C < 0x4E00 + 300; ++C) {
        Long += char(0xE0 | (C >> 12));
        Long += char(0x80 | ((C >> 6) & 0x3F));
        Long += char(0x80 | (C & 0x3F));
    }
    const TFont F = MakeFont("MS Serif", -19);
    TPaper P(6000, 30, White);
    const Detail::TFallbackCounts Before = Detail::FallbackCounts();
    RenderText(P.Surface, P.Surface.Bounds(), 0, 0, Long, F, Black);
    const Detail::TFallbackCounts First = Detail::FallbackCounts();
    EXPECT_LE(First.Sorts - Before.Sorts, 1u);
    EXPECT_EQ(First.Searches - Before.Searches, 300u);
    RenderText(P.Surface, P.Surface.Bounds(), 0, 0, Long, F, Black);
    EXPECT_GE(MeasureText(F, Long).cx, P.Ink().Right);
    // The same font at other sizes and in another rendering mode asks fontconfig nothing.
    for (int Height : {-20, -21, 25})
        RenderText(P.Surface, P.Surface.Bounds(), 0, 0, Long, MakeFont("MS Serif", Height), Black);
    RenderText(P.Surface, P.Surface.Bounds(), 0, 0, Long,
               MakeFont("MS Serif", -19, 0, TFontQuality::fqNonAntialiased), Black);
    const Detail::TFallbackCounts Again = Detail::FallbackCounts();
    EXPECT_EQ(Again.Sorts, First.Sorts);
    EXPECT_EQ(Again.Searches, First.Searches);
    EXPECT_GT(P.InkCount(), 0);

    // Control characters keep the font's own (empty) glyph and are never looked for elsewhere,
    // whatever an installed font may draw for them.
    MeasureText(MakeFont("MS Serif", -23), "a\tb\r\n\x1B\xC2\x85");
    EXPECT_EQ(Detail::FallbackCounts().Searches, Again.Searches);
}

TEST(TextTest, StandInIsTheNearestFontThatHasTheCharacter) {
    // The Liberation fonts lack U+2200; of the many installed fonts that have it, the one taken
    // is the first fontconfig ranks for the font: the same kind of face in the same style.
    struct TCase {
        const char* Name;
        TFontStyles Style;
        const char* File;
    };
    const TFontStyles Bold = FontStyleBit(TFontStyle::fsBold);
    for (TCase C : {TCase{"Liberation Sans", 0, "DejaVuSans.ttf"},
                    {"Liberation Sans", Bold, "DejaVuSans-Bold.ttf"},
                    {"Liberation Serif", 0, "DejaVuSerif.ttf"},
                    {"Liberation Mono", 0, "DejaVuSansMono.ttf"}}) {
        const TFont F = MakeFont(C.Name, -13, C.Style);
        Detail::TFontInstance::TGlyphSource S = Detail::FontInstance(F).Source(0x2200);
        EXPECT_EQ(BaseName(S.File), C.File) << C.Name << " style " << int(C.Style);
        EXPECT_NE(S.Index, 0u) << C.Name;
    }
}
