// The raster-operation engine and the block transfers: the named operations, every truth table
// against the reference evaluator on both kernel sets, clipping, patterns, overlap and stretching.

#include <mirage/graphics/DeviceContext.h>
#include <mirage/graphics/RasterOp.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

using namespace Rtl;

namespace {

// Fill for images whose creator names no colour, so a pixel that still holds this value counts as
// untouched. Its top byte is not zero, while the brush pixels used here have a zero top byte, so
// copying a brush pixel can't produce it by chance.
constexpr std::uint32_t Sentinel = 0xA5C3E1F7u;

// A device context over pixels of its own.
class TImage {
public:
    // The clip starts as the whole surface, and a test that wants a smaller one sets DC.Clip
    // afterwards. Width is given twice because rows lie exactly Width pixels apart, with no
    // padding, so a test picks its row distance through the width.
    TImage(int Width, int Height, std::uint32_t Fill = Sentinel)
        : FPixels(std::size_t(Width) * std::size_t(Height), Fill) {
        DC.Surface = {FPixels.data(), Width, Height, Width};
        DC.Clip = DC.Surface.Bounds();
    }
    // Copying the context also copies a Surface.Bits that points into Other's pixels. It is
    // redirected in the body, otherwise drawing on the copy would change the original and
    // comparisons between the two would prove nothing. Brush, clip, origin and background settings
    // carry over, which lets tests clone a prepared start image.
    TImage(const TImage& Other) : FPixels(Other.FPixels), DC(Other.DC) {
        DC.Surface.Bits = FPixels.data();
    }
    // A memberwise assignment would leave DC.Surface.Bits pointing at the other image's storage,
    // so it is ruled out; copies are made by construction.
    TImage& operator=(const TImage&) = delete;

    std::uint32_t& At(int X, int Y) { return DC.Surface.At(X, Y); }
    const std::vector<std::uint32_t>& Pixels() const { return FPixels; }
    int Width() const { return DC.Surface.Width; }
    int Height() const { return DC.Surface.Height; }

    void Randomise(std::mt19937& Random) {
        for (auto& P : FPixels)
            P = Random();
    }

private:
    // Must not be resized after construction: DC.Surface.Bits points into this storage.
    std::vector<std::uint32_t> FPixels;

public:
    TDeviceContext DC;
};

// How an operation is evaluated.
enum class TPath { Reference, Baseline, Best };
// The paths that are compared with the reference; Reference itself is absent because it supplies
// the expected image.
const TPath FastPaths[] = {TPath::Baseline, TPath::Best};

const char* Name(TPath Path) {
    switch (Path) {
    case TPath::Reference:
        return "reference";
    case TPath::Baseline:
        return "baseline kernels";
    case TPath::Best:
        return "best kernels";
    }
    // Reached just for a value outside the enumeration; the cases above all return.
    return "";
}

// Runs Body with the given path selected, then puts the defaults back.
void WithPath(TPath Path, const std::function<void()>& Body) {
    // The path is chosen through settings that outlive the call, not through an argument of the
    // blit, so every choice has to be undone afterwards. Body must return normally for that to
    // happen, and calls must not be nested: the inner one would put the defaults back while the
    // outer body is still running.
    SetRopFastPaths(Path != TPath::Reference);
    SetRopKernelSet(Path == TPath::Baseline ? TRopKernelSet::Baseline : TRopKernelSet::Best);
    Body();
    SetRopFastPaths(true);
    SetRopKernelSet(TRopKernelSet::Best);
}

TBrushState SolidBrush(std::uint32_t Pixel) {
    TBrushState B;
    B.Kind = TBrushState::TKind::Solid;
    B.Pixel = Pixel;
    return B;
}

// Pixel colours the lines of the hatch. What the gaps get is decided by the device context:
// BkPixel when BkMode is OPAQUE, nothing when it is TRANSPARENT.
TBrushState HatchBrush(int Hatch, std::uint32_t Pixel) {
    TBrushState B;
    B.Kind = TBrushState::TKind::Hatched;
    B.Pixel = Pixel;
    B.Hatch = Hatch;
    return B;
}

// Hatch and Pixel keep their defaults, since the tests expect this kind to act as a pattern of
// zero bits.
TBrushState NullBrush() {
    TBrushState B;
    B.Kind = TBrushState::TKind::Null;
    return B;
}

// Gives the list one element type, so that named operation constants and plain hexadecimal
// literals can stand in the same braces. The returned vector is a temporary that a range-based for
// keeps alive until the loop ends.
std::vector<std::uint32_t> Rops(std::initializer_list<std::uint32_t> List) {
    return List;
}

// Eight digits and the terminating zero take 9 of the 16 characters.
std::string Hex(std::uint32_t V) {
    char Buffer[16];
    std::snprintf(Buffer, sizeof Buffer, "%08X", V);
    return Buffer;
}

// ---------------------------------------------------------------------------------------------

struct TNamedCase {
    const char* Name;
    std::uint32_t Rop;
    // A plain function pointer, so the lambdas in the table can't capture anything; they get all
    // three operands even where the formula ignores some.
    std::uint32_t (*Expected)(std::uint32_t P, std::uint32_t S, std::uint32_t D);
};

// The formulas work on whole 32-bit words, so the top byte is checked like the colour bytes. For
// example, S = AAAAAAAA and D = 0F0F0F0F give SRCERASE S & ~D = AAAAAAAA & F0F0F0F0 = A0A0A0A0.
const TNamedCase NamedOps[] = {
    {"BLACKNESS", BLACKNESS, [](std::uint32_t, std::uint32_t, std::uint32_t) { return 0u; }},
    {"DSTINVERT", DSTINVERT, [](std::uint32_t, std::uint32_t, std::uint32_t D) { return ~D; }},
    {"MERGECOPY", MERGECOPY, [](std::uint32_t P, std::uint32_t S, std::uint32_t) { return P & S; }},
    {"MERGEPAINT", MERGEPAINT,
     [](std::uint32_t, std::uint32_t S, std::uint32_t D) { return ~S | D; }},
    {"NOTSRCCOPY", NOTSRCCOPY, [](std::uint32_t, std::uint32_t S, std::uint32_t) { return ~S; }},
    {"NOTSRCERASE", NOTSRCERASE,
     [](std::uint32_t, std::uint32_t S, std::uint32_t D) { return ~(S | D); }},
    {"PATCOPY", PATCOPY, [](std::uint32_t P, std::uint32_t, std::uint32_t) { return P; }},
    {"PATINVERT", PATINVERT, [](std::uint32_t P, std::uint32_t, std::uint32_t D) { return P ^ D; }},
    {"PATPAINT", PATPAINT,
     [](std::uint32_t P, std::uint32_t S, std::uint32_t D) { return P | ~S | D; }},
    {"SRCAND", SRCAND, [](std::uint32_t, std::uint32_t S, std::uint32_t D) { return S & D; }},
    {"SRCCOPY", SRCCOPY, [](std::uint32_t, std::uint32_t S, std::uint32_t) { return S; }},
    {"SRCERASE", SRCERASE, [](std::uint32_t, std::uint32_t S, std::uint32_t D) { return S & ~D; }},
    {"SRCINVERT", SRCINVERT, [](std::uint32_t, std::uint32_t S, std::uint32_t D) { return S ^ D; }},
    {"SRCPAINT", SRCPAINT, [](std::uint32_t, std::uint32_t S, std::uint32_t D) { return S | D; }},
    {"WHITENESS", WHITENESS,
     [](std::uint32_t, std::uint32_t, std::uint32_t) { return 0xFFFFFFFFu; }},
};

// Operand values: the pattern is a brush pixel (X byte 0); source and destination use all 32 bits.
struct TOperands {
    std::uint32_t P, S, D;
};
// The third row can tell any two truth tables apart by itself. In its second lowest byte P is CC,
// S is AA and D is 0F, and the eight bit positions of these hold each of the eight combinations of
// P, S and D bits exactly once.
const TOperands OperandValues[] = {
    {0x00000000, 0x00000000, 0x00000000}, {0x00FFFFFF, 0xFFFFFFFF, 0xFFFFFFFF},
    {0x00F0CC00, 0xAAAAAAAA, 0x0F0F0F0F}, {0x00123456, 0x89ABCDEF, 0xFEDCBA98},
    {0x00FF00FF, 0x00000000, 0xFFFFFFFF}, {0x00808080, 0xFF00FF00, 0x00FF00FF},
};

TEST(RasterOpTest, NamedOperationsGiveTheirFormulas) {
    for (const TNamedCase& Case : NamedOps)
        for (const TOperands& V : OperandValues) {
            const std::uint32_t Expected = Case.Expected(V.P, V.S, V.D);
            // The evaluator is tied to the independent formulas first, because later tests take
            // the reference path as the truth. A failure here is not fatal, so the blits below
            // still run and show whether they agree with the formula.
            EXPECT_EQ(RopReference(RopTruthTable(Case.Rop), V.P, V.S, V.D), Expected)
                << Case.Name << " P=" << Hex(V.P) << " S=" << Hex(V.S) << " D=" << Hex(V.D);
            for (TPath Path : {TPath::Reference, TPath::Baseline, TPath::Best}) {
                // A row long enough for the vector loops and the tail.
                const int W = 29;
                // Uniform images make the expected value the same for each pixel, whatever its
                // column. With chunks of eight, a width of 29 is three chunks and five pixels
                // over, and the second row checks that the step from row to row is right.
                TImage Src(W, 2, V.S), Dst(W, 2, V.D);
                Dst.DC.Brush = SolidBrush(V.P);
                WithPath(Path, [&] {
                    EXPECT_TRUE(BitBlt(&Dst.DC, 0, 0, W, 2, &Src.DC, 0, 0, Case.Rop));
                });
                for (int Y = 0; Y < 2; ++Y)
                    for (int X = 0; X < W; ++X)
                        ASSERT_EQ(Dst.At(X, Y), Expected)
                            << Case.Name << " via " << Name(Path) << " at " << X << "," << Y
                            << " P=" << Hex(V.P) << " S=" << Hex(V.S) << " D=" << Hex(V.D);
            }
        }
}

// The truth table sits in bits 16 to 23 of a code. Two codes with the table E2 and different low
// words must therefore draw the same picture.
TEST(RasterOpTest, LowWordOfTheCodeIsIgnored) {
    TImage A(9, 3), B(9, 3);
    std::mt19937 Random(7);
    A.Randomise(Random);
    // Both copies are taken before anything is drawn, so the two blits start from equal
    // destinations and read a source that neither of them changes.
    TImage Src(A), Expected(A);
    // E2 takes the pattern where a source bit is 1 and keeps the destination where it is 0, so the
    // brush has to be the same on both sides.
    A.DC.Brush = Expected.DC.Brush = SolidBrush(0x00336699);
    BitBlt(&Expected.DC, 0, 0, 9, 3, &Src.DC, 0, 0, 0x00E20746);
    BitBlt(&A.DC, 0, 0, 9, 3, &Src.DC, 0, 0, 0x00E2FFFF);
    EXPECT_EQ(A.Pixels(), Expected.Pixels());
}

// ---------------------------------------------------------------------------------------------

struct TBrushCase {
    const char* Name;
    TBrushState Brush;
    int BkMode;
};

// The hatches come with both background modes because they take different routes: an opaque hatch
// writes its gaps too, a transparent one must skip them. Solid and null brushes give one value for
// the whole rectangle.
const TBrushCase Brushes[] = {
    {"solid", SolidBrush(0x00C08040), OPAQUE},
    {"null", NullBrush(), OPAQUE},
    {"hatch diagcross opaque", HatchBrush(HS_DIAGCROSS, 0x0000FF80), OPAQUE},
    {"hatch cross transparent", HatchBrush(HS_CROSS, 0x00FF0000), TRANSPARENT},
    {"hatch fdiagonal transparent", HatchBrush(HS_FDIAGONAL, 0x00123456), TRANSPARENT},
    {"hatch horizontal opaque", HatchBrush(HS_HORIZONTAL, 0x00ABCDEF), OPAQUE},
};

// Destination rectangle (logical), clip (surface) and origin of the destination DC.
struct TGeometry {
    // X and Y are logical and become surface coordinates by adding Origin. SrcX and SrcY are the
    // source position of the rectangle's top left corner before any cutting, so they move along
    // when the left or top is cut away.
    int X, Y, W, H;
    TRect Clip;
    TPoint Origin;
    int SrcX, SrcY;
};

// The numbers are chosen for a 48 x 24 destination and a 40 x 22 source. Other image sizes would
// change which edges cut a rectangle. The full 48 x 24 case, for instance, shrinks to 40 x 22 as
// soon as the operation reads the source.
const TGeometry Geometries[] = {
    {0, 0, 1, 1, {0, 0, 48, 24}, {0, 0}, 0, 0},
    {3, 2, 7, 5, {0, 0, 48, 24}, {0, 0}, 1, 4},
    {5, 1, 33, 17, {0, 0, 48, 24}, {0, 0}, 2, 0},
    {-4, -3, 40, 20, {6, 2, 45, 21}, {1, 2}, 3, 3},   // cut by the clip on every side
    {0, 0, 48, 24, {0, 0, 48, 24}, {0, 0}, 0, 0},     // whole rows, end to end
    {11, 7, 17, 9, {13, 8, 16, 16}, {-2, 3}, 34, 10}, // three columns, the last has no source
    {2, 3, 45, 4, {0, 0, 48, 24}, {0, 0}, -5, 20},    // source runs off left and bottom
    // Rows of one to three chunks of eight, with and without a last, overlapping chunk, from
    // every column of the hatch tile and over all its rows.
    {5, 0, 8, 24, {0, 0, 48, 24}, {0, 0}, 0, 0},
    {1, 3, 13, 9, {0, 0, 48, 24}, {0, 0}, 4, 1},
    {6, 1, 21, 11, {0, 0, 48, 24}, {0, 0}, 0, 2},
    {3, 4, 25, 17, {0, 0, 48, 24}, {0, 0}, 7, 0},
    {2, 6, 9, 10, {0, 0, 48, 24}, {0, 0}, 3, 1},      // one chunk and one pixel more
    {7, 2, 17, 13, {0, 0, 48, 24}, {0, 0}, 5, 6},     // two chunks and one pixel more
    {24, 5, 24, 19, {0, 0, 48, 24}, {0, 0}, 16, 3},   // ends on the right and bottom edges
    {30, 14, 30, 15, {0, 0, 48, 24}, {-2, -1}, 9, 5}, // cut by both edges to 20 x 10
};

// The rectangle a blit may write: destination rectangle cut to the clip, the surface and the
// source surface (all surface coordinates).
TRect WritableRect(const TGeometry& G, const TImage& Dst, const TImage* Src) {
    // Moves the rectangle from logical to surface coordinates first, because the clip and the
    // surface bounds are already given in those.
    TRect R = Bounds(G.X + G.Origin.X, G.Y + G.Origin.Y, G.W, G.H);
    R = IntersectRect(R, IntersectRect(G.Clip, Dst.DC.Surface.Bounds()));
    // Src is null for operations that read no source; then the extent of the source surface must
    // not narrow the result.
    if (Src) {
        // DX and DY lead from a destination pixel to its source pixel, so shifting the source
        // bounds back by them gives the destination pixels that have a source. For {11, 7, 17, 9}
        // with origin {-2, 3}, the rectangle starts at (9, 10) and DX is 34 - 9 = 25. The clip
        // leaves columns 13 to 15, but column 15 would read source column 40, which doesn't exist,
        // so the result is {13, 10, 15, 16}.
        const int DX = G.SrcX - (G.X + G.Origin.X), DY = G.SrcY - (G.Y + G.Origin.Y);
        R = IntersectRect(R, Src->DC.Surface.Bounds().Offset(-DX, -DY));
    }
    return R;
}

// Each pair of brush and geometry gets one random source and one random start image. All 256 truth
// tables are drawn on fresh copies of that start, first by the reference and then by each fast
// path. Whole images are compared, not just the rectangle, so a stray write outside it fails as
// well.
TEST(RasterOpTest, EveryCodeMatchesTheReference) {
    // The fixed seed makes the images the same on each run, so a reported failure can be repeated.
    std::mt19937 Random(20240611);
    for (const TBrushCase& Brush : Brushes)
        for (const TGeometry& G : Geometries) {
            TImage Src(40, 22), Start(48, 24);
            Src.Randomise(Random);
            Start.Randomise(Random);
            Start.DC.Brush = Brush.Brush;
            Start.DC.BkMode = Brush.BkMode;
            // Shows in the gaps of the opaque hatches. It differs from the hatch colours, so
            // mixing up foreground and background changes the picture.
            Start.DC.BkPixel = 0x00204060;
            Start.DC.Clip = G.Clip;
            Start.DC.Origin = G.Origin;
            for (unsigned Truth = 0; Truth < 256; ++Truth) {
                // The table goes to bits 16 to 23, so Truth = 0xCC becomes 0x00CC1234. The low
                // word is deliberately not the usual one for the operation; it must not matter.
                const std::uint32_t Rop = (Truth << 16) | 0x1234;
                TImage Expected(Start);
                WithPath(TPath::Reference, [&] {
                    BitBlt(&Expected.DC, G.X, G.Y, G.W, G.H, &Src.DC, G.SrcX, G.SrcY, Rop);
                });
                for (TPath Path : FastPaths) {
                    // A new copy for each path, because most operations read the destination and
                    // would otherwise combine with the result of the path before.
                    TImage Actual(Start);
                    WithPath(Path, [&] {
                        BitBlt(&Actual.DC, G.X, G.Y, G.W, G.H, &Src.DC, G.SrcX, G.SrcY, Rop);
                    });
                    ASSERT_EQ(Actual.Pixels(), Expected.Pixels())
                        << "code " << Hex(Rop) << " via " << Name(Path) << ", " << Brush.Name
                        << ", rect " << G.X << "," << G.Y << " " << G.W << "x" << G.H;
                }
            }
        }
}

// Rows of every width up to five chunks, from every column of a chunk and of the hatch tile, on
// surfaces whose rows are and are not a whole number of chunks apart: each way a row can start
// and end (a pixel alone, an overlapping last chunk, whole chunks), with and without a pattern
// that changes from row to row, and the source at another column than the destination.
TEST(RasterOpTest, RowsOfEveryWidthAndColumnMatchTheReference) {
    struct TOperation {
        std::uint32_t Rop;
        TBrushState Brush;
        int BkMode;
    };
    // A small choice that still mixes the operands in different ways: source alone, source with
    // destination, pattern alone, pattern with destination, and all three. In the last two, the
    // source selects bit by bit: E2 gives the pattern where the source is 1 and the destination
    // where it is 0, and B8 does the opposite.
    const TOperation Operations[] = {
        {SRCCOPY, SolidBrush(0x00C08040), OPAQUE},
        {SRCAND, SolidBrush(0x00C08040), OPAQUE},
        {PATCOPY, SolidBrush(0x00C08040), OPAQUE},
        {PATINVERT, SolidBrush(0x00C08040), OPAQUE},
        {PATPAINT, HatchBrush(HS_DIAGCROSS, 0x0000FF80), OPAQUE},
        {DSTINVERT, NullBrush(), OPAQUE},
        {0x00E20746, HatchBrush(HS_DIAGCROSS, 0x00123456), TRANSPARENT},
        {0x00B8074A, HatchBrush(HS_FDIAGONAL, 0x00ABCDEF), OPAQUE},
    };
    std::mt19937 Random(4711);
    // 56 is seven chunks of eight, so each row starts at the same place within a chunk. With 53,
    // each row starts five pixels further on than the one above, which changes how the rows are
    // aligned in memory.
    for (const int Stride : {53, 56})
        for (const TOperation& Op : Operations) {
            // TImage puts rows exactly its width apart, so passing Stride as the width sets the
            // row distance.
            TImage Src(Stride, 12), Start(Stride, 12);
            Src.Randomise(Random);
            Start.Randomise(Random);
            Start.DC.Brush = Op.Brush;
            Start.DC.BkMode = Op.BkMode;
            Start.DC.BkPixel = 0x00204060;
            for (int Width = 1; Width <= 40; ++Width)
                for (int X = 0; X <= 8; ++X) {
                    // Y runs through 0, 1, 2 and SrcX through 5, 8, 2 as X grows, which varies the
                    // tile row and the source column without further loops. Nothing is cut here:
                    // the furthest column is 8 + 40 = 48 of at least 53, and the last row ends at
                    // 2 + 10 = 12, the height of the images. Larger limits in the loops would need
                    // larger images.
                    const int Y = X % 3, SrcX = (3 * X + 5) % 9, SrcY = 1;
                    TImage Expected(Start);
                    WithPath(TPath::Reference, [&] {
                        BitBlt(&Expected.DC, X, Y, Width, 10, &Src.DC, SrcX, SrcY, Op.Rop);
                    });
                    for (TPath Path : FastPaths) {
                        TImage Actual(Start);
                        WithPath(Path, [&] {
                            BitBlt(&Actual.DC, X, Y, Width, 10, &Src.DC, SrcX, SrcY, Op.Rop);
                        });
                        ASSERT_EQ(Actual.Pixels(), Expected.Pixels())
                            << "code " << Hex(Op.Rop) << " via " << Name(Path) << ", " << Width
                            << " wide at column " << X << ", rows " << Stride << " apart";
                    }
                }
        }
}

// The engine cuts what it is handed to both surfaces itself, whatever the caller did.
TEST(RasterOpTest, EngineCutsRectanglesToTheSurfaces) {
    // Calls the engine directly, without a device context, so no clip or origin has narrowed the
    // rectangle beforehand.
    std::mt19937 Random(23);
    TImage Src(20, 10);
    Src.Randomise(Random);
    struct TCase {
        // Left, top, right and bottom in surface coordinates, not a width and height as in the
        // blit calls.
        TRect R;
        int SrcX, SrcY;
    };
    // Meant for a 24 x 12 destination and a 20 x 10 source. When the left or top is cut, the
    // source position must move by the same amount: for {-3, -2, 6, 4} the first pixel written is
    // (0, 0), and it takes source pixel (3, 2). In the fourth case columns 12 to 15 would read
    // source columns 20 to 23 and stay as they were.
    const TCase Cases[] = {
        {{10, 4, 30, 9}, 0, 0},  // past the destination's right edge
        {{2, 5, 12, 15}, 3, 0},  // past its bottom
        {{-3, -2, 6, 4}, 0, 0},  // before its top left
        {{0, 0, 16, 6}, 8, 0},   // the source runs out on the right
        {{0, 0, 10, 8}, 0, 4},   // and below
        {{4, 1, 14, 6}, -2, -1}, // and before its top left
    };
    for (const TCase& Case : Cases)
        for (std::uint32_t Rop : Rops({SRCCOPY, SRCINVERT, PATINVERT, 0x00E20746u})) {
            // Both images start with the same fill, so pixels that neither call writes compare
            // equal.
            TImage Expected(24, 12), Actual(24, 12);
            TPattern Pattern;
            Pattern.Brush = HatchBrush(HS_CROSS, 0x00FF8040);
            RopBltReference(Expected.DC.Surface, Case.R, &Src.DC.Surface, Case.SrcX, Case.SrcY,
                            Pattern, Rop);
            RopBlt(Actual.DC.Surface, Case.R, &Src.DC.Surface, Case.SrcX, Case.SrcY, Pattern, Rop);
            EXPECT_EQ(Actual.Pixels(), Expected.Pixels())
                << Hex(Rop) << " rect " << Case.R.Left << "," << Case.R.Top;
        }
}

// Checks just the pixels outside the rectangle that WritableRect works out on its own. This
// catches an error in the cutting that the reference and the fast paths might share, which
// comparing them with each other can't show.
TEST(RasterOpTest, NothingOutsideTheClippedRectangleIsWritten) {
    std::mt19937 Random(99);
    for (const TGeometry& G : Geometries) {
        TImage Src(40, 22);
        Src.Randomise(Random);
        for (unsigned Truth = 0; Truth < 256; ++Truth) {
            const std::uint32_t Rop = Truth << 16;
            // BitBlt is handed the source for each code, but its size limits the writable area
            // just for the codes that read it.
            const TImage* Source = RopNeedsSource(Rop) ? &Src : nullptr;
            for (TPath Path : {TPath::Reference, TPath::Baseline, TPath::Best}) {
                TImage Dst(48, 24); // every pixel a sentinel
                Dst.DC.Brush = SolidBrush(0x00FFFFFF);
                Dst.DC.Clip = G.Clip;
                Dst.DC.Origin = G.Origin;
                WithPath(Path, [&] {
                    BitBlt(&Dst.DC, G.X, G.Y, G.W, G.H, &Src.DC, G.SrcX, G.SrcY, Rop);
                });
                const TRect Inside = WritableRect(G, Dst, Source);
                for (int Y = 0; Y < Dst.Height(); ++Y)
                    for (int X = 0; X < Dst.Width(); ++X)
                        if (!Inside.Contains({X, Y})) {
                            ASSERT_EQ(Dst.At(X, Y), Sentinel)
                                << "code " << Hex(Rop) << " via " << Name(Path) << " wrote " << X
                                << "," << Y;
                        }
            }
        }
    }
}

// ---------------------------------------------------------------------------------------------

TEST(RasterOpTest, OnlyPixelsWithASourceAreWritten) {
    // A 10x10 source; the source rectangle starts at (-3, -2) and runs 4 past the right edge.
    TImage Src(10, 10);
    // X stays below 16, so each source pixel has a value of its own that names its place: column 3
    // of row 2 holds 0x23.
    for (int Y = 0; Y < 10; ++Y)
        for (int X = 0; X < 10; ++X)
            Src.At(X, Y) = std::uint32_t(Y * 16 + X);
    for (std::uint32_t Rop : Rops({SRCCOPY, SRCINVERT, MERGECOPY})) {
        for (TPath Path : {TPath::Reference, TPath::Best}) {
            TImage Dst(24, 24, 0);
            // The source columns asked for are -3 to 13 and the rows -2 to 5. Of these, columns 0
            // to 9 and rows 0 to 5 exist, so destination columns 8 to 17 and rows 7 to 12 are
            // written and the rest of the rectangle keeps its zeros.
            WithPath(Path, [&] { BitBlt(&Dst.DC, 5, 5, 17, 8, &Src.DC, -3, -2, Rop); });
            for (int Y = 0; Y < 24; ++Y)
                for (int X = 0; X < 24; ++X) {
                    const int SX = X - 5 - 3, SY = Y - 5 - 2;
                    const bool Has = X >= 5 && X < 22 && Y >= 5 && Y < 13 && SX >= 0 && SX < 10 &&
                                     SY >= 0 && SY < 10;
                    // No brush is set, so the pattern operand 0x00FFFFFF stands for the brush a
                    // new context starts with; MERGECOPY depends on it. The destination operand is
                    // 0, the fill of Dst.
                    const std::uint32_t Want =
                        Has ? RopReference(RopTruthTable(Rop), 0x00FFFFFF, Src.At(SX, SY), 0) : 0;
                    ASSERT_EQ(Dst.At(X, Y), Want) << Hex(Rop) << " at " << X << "," << Y;
                }
        }
    }
}

TEST(RasterOpTest, LogicalCoordinatesGoThroughBothOrigins) {
    TImage Src(8, 8, 0), Dst(16, 16, 0);
    // At takes surface coordinates and ignores the origin. The other source pixels are 0, so a
    // blit that skipped the source origin would fetch 0 from surface pixel (1, 3).
    Src.At(3, 4) = 0x11223344;
    Src.DC.Origin = {2, 1}; // logical (1, 3) is surface (3, 4)
    Dst.DC.Origin = {5, 6}; // logical (0, 0) is surface (5, 6)
    EXPECT_TRUE(BitBlt(&Dst.DC, 0, 0, 1, 1, &Src.DC, 1, 3, SRCCOPY));
    EXPECT_EQ(Dst.At(5, 6), 0x11223344u);
}

TEST(RasterOpTest, NullContextsAndOperandsAreRefused) {
    TImage Src(4, 4), Dst(4, 4);
    EXPECT_FALSE(BitBlt(nullptr, 0, 0, 4, 4, &Src.DC, 0, 0, SRCCOPY));
    EXPECT_FALSE(BitBlt(&Dst.DC, 0, 0, 4, 4, nullptr, 0, 0, SRCCOPY));
    EXPECT_FALSE(PatBlt(nullptr, 0, 0, 4, 4, PATCOPY));
    EXPECT_FALSE(PatBlt(&Dst.DC, 0, 0, 4, 4, SRCCOPY)); // a pattern blit has no source
    EXPECT_FALSE(StretchBlt(nullptr, 0, 0, 4, 4, &Src.DC, 0, 0, 2, 2, SRCCOPY));
    EXPECT_FALSE(StretchBlt(&Dst.DC, 0, 0, 4, 4, nullptr, 0, 0, 2, 2, SRCCOPY));
    // Sixteen sentinels show that the refused calls on Dst failed before writing anything, not
    // halfway through.
    EXPECT_EQ(Dst.Pixels(), std::vector<std::uint32_t>(16, Sentinel));
    // Operations that read no source take none.
    EXPECT_TRUE(BitBlt(&Dst.DC, 0, 0, 4, 4, nullptr, 0, 0, BLACKNESS));
    EXPECT_EQ(Dst.Pixels(), std::vector<std::uint32_t>(16, 0));
    // The 9 x 9 source extent differs from the destination's, but with no source to read there is
    // nothing to scale or to cut.
    EXPECT_TRUE(StretchBlt(&Dst.DC, 0, 0, 4, 4, nullptr, 0, 0, 9, 9, WHITENESS));
    EXPECT_EQ(Dst.Pixels(), std::vector<std::uint32_t>(16, 0xFFFFFFFFu));
}

TEST(RasterOpTest, NegativeExtentsReachBackFromThePosition) {
    TImage Src(8, 8, 0), A(8, 8, 0), B(8, 8, 0);
    std::mt19937 Random(3);
    Src.Randomise(Random);
    // The position is the exclusive end of the rectangle: from (6, 7), extents -4 and -3 cover
    // columns 2 to 5 and rows 4 to 6. The source goes back by the same amounts, from (5, 5) to (1,
    // 2), so the picture is moved and not mirrored, unlike a StretchBlt whose extents differ in
    // sign.
    BitBlt(&A.DC, 6, 7, -4, -3, &Src.DC, 5, 5, SRCCOPY);
    BitBlt(&B.DC, 2, 4, 4, 3, &Src.DC, 1, 2, SRCCOPY);
    EXPECT_EQ(A.Pixels(), B.Pixels());
    TImage C(8, 8, 0), D(8, 8, 0);
    PatBlt(&C.DC, 6, 7, -4, -3, WHITENESS);
    PatBlt(&D.DC, 2, 4, 4, 3, WHITENESS);
    EXPECT_EQ(C.Pixels(), D.Pixels());
}

// ---------------------------------------------------------------------------------------------

TEST(RasterOpTest, HatchTilesHaveTheirShapes) {
    auto Bit = [](int Hatch, int X, int Y) { return TPattern::HatchBit(Hatch, X, Y); };
    // Relies on the hatch constants being consecutive numbers from HS_HORIZONTAL to HS_DIAGCROSS.
    for (int Hatch = HS_HORIZONTAL; Hatch <= HS_DIAGCROSS; ++Hatch)
        for (int Y = -16; Y < 16; ++Y)
            for (int X = -16; X < 16; ++X) {
                ASSERT_EQ(Bit(Hatch, X, Y), Bit(Hatch, X + 8, Y)) << Hatch;
                ASSERT_EQ(Bit(Hatch, X, Y), Bit(Hatch, X, Y + 8)) << Hatch;
            }
    for (int I = 0; I < 8; ++I) {
        // Count the lines in one tile. Without them, a tile that is all ones or all zeros would
        // pass the symmetry checks below.
        int Row = 0, Column = 0, Forward = 0, Backward = 0;
        for (int J = 0; J < 8; ++J) {
            // Horizontal: the same in every column; vertical: the same in every row.
            EXPECT_EQ(Bit(HS_HORIZONTAL, J, I), Bit(HS_HORIZONTAL, 0, I));
            EXPECT_EQ(Bit(HS_VERTICAL, I, J), Bit(HS_VERTICAL, I, 0));
            // Forward diagonals run down to the right, backward ones up to the right.
            EXPECT_EQ(Bit(HS_FDIAGONAL, J, I), Bit(HS_FDIAGONAL, J + 1, I + 1));
            // For I = 0 this asks for row -1, which is row 7 of the tile above by the period
            // checked at the start of the test.
            EXPECT_EQ(Bit(HS_BDIAGONAL, J, I), Bit(HS_BDIAGONAL, J + 1, I - 1));
            EXPECT_EQ(Bit(HS_CROSS, J, I), Bit(HS_HORIZONTAL, J, I) || Bit(HS_VERTICAL, J, I));
            EXPECT_EQ(Bit(HS_DIAGCROSS, J, I), Bit(HS_FDIAGONAL, J, I) || Bit(HS_BDIAGONAL, J, I));
            // Row goes down column 0 and Column along row 0, while Forward and Backward go along
            // row I. Each must meet exactly one line pixel among the eight.
            Row += Bit(HS_HORIZONTAL, 0, J);
            Column += Bit(HS_VERTICAL, J, 0);
            Forward += Bit(HS_FDIAGONAL, J, I);
            Backward += Bit(HS_BDIAGONAL, J, I);
        }
        EXPECT_EQ(Row, 1);
        EXPECT_EQ(Column, 1);
        EXPECT_EQ(Forward, 1);
        EXPECT_EQ(Backward, 1);
    }
}

TEST(RasterOpTest, HatchIsAlignedToTheSurface) {
    const std::uint32_t Fore = 0x00FF8000, Back = 0x00000080;
    for (int Hatch = HS_HORIZONTAL; Hatch <= HS_DIAGCROSS; ++Hatch)
        for (TPath Path : {TPath::Reference, TPath::Baseline, TPath::Best}) {
            // Patches blitted from many logical and surface origins.
            TImage Dst(37, 29, 0);
            Dst.DC.Brush = HatchBrush(Hatch, Fore);
            Dst.DC.BkPixel = Back;
            Dst.DC.BkMode = OPAQUE;
            WithPath(Path, [&] {
                // Patches are 9 x 7 while the steps are 2 to 8 columns and 3 to 7 rows, so they
                // cover the surface without gaps and mostly overlap. K changes with each patch and
                // varies both the steps and the origins. If the tile followed the patch or the
                // origin, neighbouring patches would not fit together.
                for (int Y = 0, K = 0; Y < 29; Y += 3 + K % 5, ++K)
                    for (int X = 0; X < 37; X += 2 + K % 7, ++K) {
                        Dst.DC.Origin = {K % 11 - 5, K % 3};
                        // Taking the origin off again puts the patch at surface position (X, Y)
                        // whatever the origin is. With K = 0 the origin is (-5, 0), so the logical
                        // column is 5 and the surface column 0.
                        PatBlt(&Dst.DC, X - Dst.DC.Origin.X, Y - Dst.DC.Origin.Y, 9, 7, PATCOPY);
                    }
            });
            for (int Y = 0; Y < 29; ++Y)
                for (int X = 0; X < 37; ++X)
                    ASSERT_EQ(Dst.At(X, Y), TPattern::HatchBit(Hatch, X, Y) ? Fore : Back)
                        << "hatch " << Hatch << " via " << Name(Path) << " at " << X << "," << Y;
        }
}

TEST(RasterOpTest, TransparentHatchLeavesTheBackground) {
    for (TPath Path : {TPath::Reference, TPath::Baseline, TPath::Best}) {
        TImage Dst(21, 13);
        Dst.DC.Brush = HatchBrush(HS_CROSS, 0x000000FF);
        Dst.DC.BkMode = TRANSPARENT;
        // PATINVERT: on the lines P ^ D, elsewhere nothing at all.
        WithPath(Path, [&] { PatBlt(&Dst.DC, 0, 0, 21, 13, PATINVERT); });
        for (int Y = 0; Y < 13; ++Y)
            for (int X = 0; X < 21; ++X)
                ASSERT_EQ(Dst.At(X, Y),
                          TPattern::HatchBit(HS_CROSS, X, Y) ? (Sentinel ^ 0xFFu) : Sentinel)
                    << Name(Path) << " at " << X << "," << Y;
    }
}

// The image starts with sentinels, so the zeros prove that a null brush still writes; it doesn't
// turn the call into one that does nothing.
TEST(RasterOpTest, NullBrushIsZero) {
    TImage Dst(5, 5);
    Dst.DC.Brush = NullBrush();
    PatBlt(&Dst.DC, 0, 0, 5, 5, PATCOPY);
    EXPECT_EQ(Dst.Pixels(), std::vector<std::uint32_t>(25, 0));
}

// ---------------------------------------------------------------------------------------------

TEST(RasterOpTest, OverlapReadsTheSourceFirst) {
    std::mt19937 Random(5);
    // Each shift is smaller than the 27 x 11 rectangle, so source and destination overlap for each
    // pair of offsets. Going down, rows must not be overwritten before they are read; going right
    // within the same rows, the same holds for pixels. An offset of 8 also pushes the rectangle
    // past the right or bottom edge of the 41 x 23 surface, which joins cutting with overlap.
    const int Offsets[] = {-9, -3, -1, 0, 1, 2, 8};
    // Bottom-up rows take the hatch tile's rows in reverse: a tile that is not symmetric top to
    // bottom shows a wrong order.
    const TBrushCase Hatches[] = {{"diagcross", HatchBrush(HS_DIAGCROSS, 0x00FFC0FF), OPAQUE},
                                  {"fdiagonal", HatchBrush(HS_FDIAGONAL, 0x00FFC0FF), TRANSPARENT}};
    for (const TBrushCase& Brush : Hatches)
        for (std::uint32_t Rop : Rops({SRCCOPY, SRCINVERT, NOTSRCCOPY, 0x00E20746u, 0x00B8074Au}))
            for (int DY : Offsets)
                for (int DX : Offsets)
                    for (TPath Path : {TPath::Reference, TPath::Baseline, TPath::Best}) {
                        TImage Surface(41, 23);
                        Surface.Randomise(Random);
                        Surface.DC.Brush = Brush.Brush;
                        Surface.DC.BkPixel = 0x00400020;
                        Surface.DC.BkMode = Brush.BkMode;
                        // The expected result: the reference, reading from an untouched copy.
                        TImage Copy(Surface), Expected(Surface);
                        WithPath(TPath::Reference, [&] {
                            BitBlt(&Expected.DC, 10 + DX, 10 + DY, 27, 11, &Copy.DC, 10, 10, Rop);
                        });
                        WithPath(Path, [&] {
                            BitBlt(&Surface.DC, 10 + DX, 10 + DY, 27, 11, &Surface.DC, 10, 10, Rop);
                        });
                        ASSERT_EQ(Surface.Pixels(), Expected.Pixels())
                            << Hex(Rop) << " shifted " << DX << "," << DY << " via " << Name(Path)
                            << ", " << Brush.Name;
                    }
}

// ---------------------------------------------------------------------------------------------

TEST(RasterOpTest, StretchOfEqualSizesIsBitBlt) {
    std::mt19937 Random(11);
    TImage Src(20, 20);
    Src.Randomise(Random);
    for (std::uint32_t Rop : Rops({SRCCOPY, SRCPAINT, 0x00B8074Au})) {
        TImage A(30, 30), B(30, 30);
        A.DC.Brush = B.DC.Brush = HatchBrush(HS_BDIAGONAL, 0x00102030);
        // The source starts at column -2, so the first two columns of the rectangle have no
        // source. Both calls must leave the same sentinels there as well as agree on the pixels
        // they draw.
        EXPECT_TRUE(StretchBlt(&A.DC, 3, 4, 15, 12, &Src.DC, -2, 5, 15, 12, Rop));
        EXPECT_TRUE(BitBlt(&B.DC, 3, 4, 15, 12, &Src.DC, -2, 5, Rop));
        EXPECT_EQ(A.Pixels(), B.Pixels()) << Hex(Rop);
    }
}

TEST(RasterOpTest, StretchRepeatsAndPicksNearestPixels) {
    TImage Src(6, 4, 0);
    for (int Y = 0; Y < 4; ++Y)
        for (int X = 0; X < 6; ++X)
            Src.At(X, Y) = std::uint32_t(0x100 * Y + X);
    // The row number goes in the second byte and the column in the lowest, so a result pixel tells
    // which source pixel it came from.
    for (TPath Path : {TPath::Reference, TPath::Best}) {
        // Twice the size: every source pixel becomes a 2x2 block.
        TImage Up(12, 8, 0);
        WithPath(Path, [&] { StretchBlt(&Up.DC, 0, 0, 12, 8, &Src.DC, 0, 0, 6, 4, SRCCOPY); });
        for (int Y = 0; Y < 8; ++Y)
            for (int X = 0; X < 12; ++X)
                ASSERT_EQ(Up.At(X, Y), Src.At(X / 2, Y / 2)) << X << "," << Y;
        // Half the size: every pixel comes from its own 2x2 block.
        TImage Down(3, 2, 0);
        WithPath(Path, [&] { StretchBlt(&Down.DC, 0, 0, 3, 2, &Src.DC, 0, 0, 6, 4, SRCCOPY); });
        for (int Y = 0; Y < 2; ++Y)
            for (int X = 0; X < 3; ++X) {
                const std::uint32_t V = Down.At(X, Y);
                // Checks just the block a pixel was taken from, because any of its four pixels
                // counts as a right choice. For example, 0x203 is column 3 of row 2 and belongs to
                // result pixel (1, 1).
                const int SX = int(V & 0xFF), SY = int(V >> 8);
                EXPECT_TRUE(SX / 2 == X && SY / 2 == Y) << X << "," << Y << " took " << Hex(V);
            }
    }
}

TEST(RasterOpTest, StretchMirrorsOnNegativeExtents) {
    std::mt19937 Random(13);
    TImage Src(7, 5);
    Src.Randomise(Random);
    // Same magnitude, opposite signs: a pure mirror, in each direction and both.
    for (int MX : {1, -1})
        for (int MY : {1, -1}) {
            // Without a mirrored direction this would be a plain copy, which the test of equal
            // sizes covers.
            if (MX == 1 && MY == 1)
                continue;
            TImage Dst(7, 5, 0);
            const int W = 7 * MX, H = 5 * MY;
            // A mirrored direction starts at the exclusive end: from 7 with extent -7, the columns
            // covered are 6 down to 0. Column 0 of the result therefore shows source column 6.
            ASSERT_TRUE(StretchBlt(&Dst.DC, MX < 0 ? 7 : 0, MY < 0 ? 5 : 0, W, H, &Src.DC, 0, 0, 7,
                                   5, SRCCOPY));
            for (int Y = 0; Y < 5; ++Y)
                for (int X = 0; X < 7; ++X)
                    ASSERT_EQ(Dst.At(X, Y), Src.At(MX < 0 ? 6 - X : X, MY < 0 ? 4 - Y : Y))
                        << MX << "," << MY << " at " << X << "," << Y;
        }
    // Doubling and mirroring at once, the sign on the source side.
    TImage Dst(14, 5, 0);
    // Starting at 7 with extent -7, the source is read from column 6 down to 0, and each column is
    // used twice: result columns 0 and 1 show column 6, and column 13 shows column 0.
    StretchBlt(&Dst.DC, 0, 0, 14, 5, &Src.DC, 7, 0, -7, 5, SRCCOPY);
    for (int Y = 0; Y < 5; ++Y)
        for (int X = 0; X < 14; ++X)
            ASSERT_EQ(Dst.At(X, Y), Src.At(6 - X / 2, Y)) << X << "," << Y;
}

TEST(RasterOpTest, StretchWritesOnlyPixelsWithASourceAndCombines) {
    TImage Src(4, 4, 0);
    for (int Y = 0; Y < 4; ++Y)
        for (int X = 0; X < 4; ++X)
            Src.At(X, Y) = std::uint32_t(0x10 * Y + X + 1);
    for (TPath Path : {TPath::Reference, TPath::Best}) {
        TImage Dst(20, 20, 0xFF00FF00);
        Dst.DC.Clip = {0, 0, 20, 9};
        // Source rectangle (-2, -2) 8x8 doubled: source columns and rows -2..5 of which 0..3
        // exist, so destination columns and rows 4..11 are written, cut by the clip at row 9.
        WithPath(Path,
                 [&] { StretchBlt(&Dst.DC, 0, 0, 16, 16, &Src.DC, -2, -2, 8, 8, SRCINVERT); });
        for (int Y = 0; Y < 20; ++Y)
            for (int X = 0; X < 20; ++X) {
                const bool Has = X >= 4 && X < 12 && Y >= 4 && Y < 9;
                // Halving gives the place within the source rectangle and the 2 taken off is its
                // start: column 4 reads source column 0 and column 11 reads column 3. Has is
                // tested first, so At is never asked for a source pixel that doesn't exist.
                const std::uint32_t Want =
                    Has ? 0xFF00FF00 ^ Src.At(X / 2 - 2, Y / 2 - 2) : 0xFF00FF00;
                ASSERT_EQ(Dst.At(X, Y), Want) << Name(Path) << " at " << X << "," << Y;
            }
    }
}

TEST(RasterOpTest, StretchOntoItselfReadsTheSourceFirst) {
    std::mt19937 Random(17);
    TImage Surface(16, 16);
    Surface.Randomise(Random);
    TImage Copy(Surface), Expected(Surface);
    // The expected image reads from a separate copy. On the shared surface the two areas overlap:
    // written in order from the top left, pixel (2, 2) would be replaced before pixel (6, 6),
    // which takes its colour from it, is drawn.
    StretchBlt(&Expected.DC, 2, 2, 12, 12, &Copy.DC, 0, 0, 6, 6, SRCCOPY);
    StretchBlt(&Surface.DC, 2, 2, 12, 12, &Surface.DC, 0, 0, 6, 6, SRCCOPY);
    EXPECT_EQ(Surface.Pixels(), Expected.Pixels());
}

// ---------------------------------------------------------------------------------------------

TEST(RasterOpTest, BackgroundAndTextState) {
    TImage Dst(1, 1);
    Dst.DC.BkPixel = 0x00112233;
    // The setters take and return colour refs while the context stores pixels, with red and blue
    // exchanged. The call returns the previous colour, so the stored 0x00112233 comes back as
    // 0x00332211.
    EXPECT_EQ(SetBkColor(&Dst.DC, 0x00CCBBAA), 0x00332211u); // colour refs are 0x00BBGGRR
    EXPECT_EQ(Dst.DC.BkPixel, 0x00AABBCCu);
    Dst.DC.TextPixel = 0x00010203;
    EXPECT_EQ(SetTextColor(&Dst.DC, 0x000000FF), 0x00030201u);
    EXPECT_EQ(Dst.DC.TextPixel, 0x00FF0000u);
    // The returned OPAQUE is the mode a new context starts with, as the test hasn't set one.
    EXPECT_EQ(SetBkMode(&Dst.DC, TRANSPARENT), OPAQUE);
    EXPECT_EQ(SetBkMode(&Dst.DC, 7), 0); // not a mode: refused, nothing changed
    EXPECT_EQ(Dst.DC.BkMode, TRANSPARENT);
    // The failure value can't be confused with a previous colour, whose top byte is zero.
    EXPECT_EQ(SetBkColor(nullptr, 0), 0xFFFFFFFFu);
    EXPECT_EQ(SetTextColor(nullptr, 0), 0xFFFFFFFFu);
    EXPECT_EQ(SetBkMode(nullptr, OPAQUE), 0);
}

} // namespace
