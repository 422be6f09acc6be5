// The raster-operation engine: the reference evaluator, the pattern, and the front end that turns
// a blit into a kernel job (copy and overlap handled here, everything else in the kernel tables).

#include <mirage/graphics/RasterOp.h>

#include <mirage/graphics/RasterKernels.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace Rtl {

namespace {

constexpr std::uint32_t PixelMask = 0x00FFFFFFu;

std::atomic<bool>& FastPathsFlag() {
    static std::atomic<bool> Flag{[] {
        const char* Value = std::getenv("MIRAGE_ROP_FASTPATHS");
        return !(Value && std::strcmp(Value, "0") == 0);
    }()};
    return Flag;
}

// The pattern pixel at surface (X, Y), and whether the pattern writes there at all.
struct TPatternPixel {
    std::uint32_t P = 0;
    bool Writes = true;
};

TPatternPixel PatternAt(const TPattern& Pattern, int X, int Y) {
    switch (Pattern.Brush.Kind) {
    case TBrushState::TKind::Solid:
        return {Pattern.Brush.Pixel & PixelMask, true};
    case TBrushState::TKind::Null:
        return {0, true};
    case TBrushState::TKind::Hatched:
        break;
    }
    if (TPattern::HatchBit(Pattern.Brush.Hatch, X, Y))
        return {Pattern.Brush.Pixel & PixelMask, true};
    if (Pattern.BkOpaque)
        return {Pattern.BkPixel & PixelMask, true};
    return {0, false};
}

// The hatch tiles: 1 on the lines. Columns and rows count in surface coordinates modulo 8.
constexpr bool HatchOn(int Hatch, int X, int Y) {
    const bool Horizontal = Y == 3;
    const bool Vertical = X == 4;
    const bool Forward = X == Y;      // top left to bottom right
    const bool Backward = X + Y == 7; // bottom left to top right
    switch (Hatch) {
    case HS_HORIZONTAL:
        return Horizontal;
    case HS_VERTICAL:
        return Vertical;
    case HS_FDIAGONAL:
        return Forward;
    case HS_BDIAGONAL:
        return Backward;
    case HS_CROSS:
        return Horizontal || Vertical;
    case HS_DIAGCROSS:
        return Forward || Backward;
    default:
        return false;
    }
}

// Each tile as eight rows of eight bits, bit X for column X; a seventh, empty tile for styles
// that are not hatches.
struct THatchTiles {
    std::uint8_t Rows[7][8] = {};
    constexpr THatchTiles() {
        for (int Hatch = 0; Hatch < 7; ++Hatch)
            for (int Y = 0; Y < 8; ++Y)
                for (int X = 0; X < 8; ++X)
                    if (HatchOn(Hatch, X, Y))
                        Rows[Hatch][Y] |= std::uint8_t(1u << X);
    }
};
constexpr THatchTiles HatchTiles;

const std::uint8_t* HatchTile(int Hatch) {
    return HatchTiles.Rows[Hatch >= HS_HORIZONTAL && Hatch <= HS_DIAGCROSS ? Hatch : 6];
}

// The tile's rows in the order a job visits them from row Top (or up from row Bottom - 1), one
// byte each, the first in the low byte, each turned so that its bit i is column Left + i.
std::uint64_t JobTileRows(int Hatch, int Left, int Top, int Bottom, bool BottomUp) {
    std::uint64_t Rows;
    std::memcpy(&Rows, HatchTile(Hatch), sizeof Rows); // byte Y is tile row Y
    if (BottomUp)
        Rows = std::rotr(__builtin_bswap64(Rows), 8 * ((7 - (Bottom - 1)) & 7));
    else
        Rows = std::rotr(Rows, 8 * (Top & 7));
    const unsigned Shift = unsigned(Left) & 7u;
    const std::uint64_t Low = 0x0101010101010101ull * (0xFFu >> Shift); // bits kept in place
    return ((Rows >> Shift) & Low) | ((Rows << (8 - Shift)) & ~Low);
}

// Does the memory of rectangle A of surface SA meet that of rectangle B of SB?
bool SpansMeet(const TSurface& SA, int AX, int AY, const TSurface& SB, int BX, int BY, int Width,
               int Height) {
    auto Span = [Width, Height](const TSurface& S, int X, int Y, const std::uint32_t*& Lo,
                                const std::uint32_t*& Hi) {
        const std::uint32_t* First = S.Row(Y) + X;
        const std::uint32_t* Last = S.Row(Y + Height - 1) + X;
        Lo = First < Last ? First : Last;
        Hi = (First < Last ? Last : First) + Width;
    };
    const std::uint32_t *ALo, *AHi, *BLo, *BHi;
    Span(SA, AX, AY, ALo, AHi);
    Span(SB, BX, BY, BLo, BHi);
    return ALo < BHi && BLo < AHi;
}

// Cuts R to the destination and the source surfaces, moving the source origin along.
bool ClipJob(const TSurface& Dst, TRect& R, const TSurface* Src, int& SrcX, int& SrcY) {
    TRect C = IntersectRect(R, Dst.Bounds());
    if (Src) {
        const int DX = SrcX - R.Left, DY = SrcY - R.Top;
        C = IntersectRect(C, Src->Bounds().Offset(-DX, -DY));
        SrcX = C.Left + DX;
        SrcY = C.Top + DY;
    }
    R = C;
    return !R.IsEmpty();
}

} // namespace

bool TPattern::HatchBit(int Hatch, int X, int Y) {
    return HatchOn(Hatch, X & 7, Y & 7);
}

bool RopFastPathsEnabled() {
    return FastPathsFlag().load(std::memory_order_relaxed);
}

void SetRopFastPaths(bool Enabled) {
    FastPathsFlag().store(Enabled, std::memory_order_relaxed);
}

void RopBltReference(const TSurface& Dst, const TRect& Rect, const TSurface* Src, int SrcX,
                     int SrcY, const TPattern& Pattern, std::uint32_t Rop) {
    const bool NeedS = RopNeedsSource(Rop);
    const bool NeedP = RopNeedsPattern(Rop);
    if (Dst.IsEmpty() || (NeedS && (!Src || Src->IsEmpty())))
        return;
    TRect R = Rect;
    if (!ClipJob(Dst, R, NeedS ? Src : nullptr, SrcX, SrcY))
        return;
    const int W = R.Width(), H = R.Height();
    // The whole source is read before anything is written.
    std::vector<std::uint32_t> Source;
    if (NeedS) {
        Source.resize(std::size_t(W) * std::size_t(H));
        for (int Y = 0; Y < H; ++Y)
            for (int X = 0; X < W; ++X)
                Source[std::size_t(Y) * W + X] = Src->At(SrcX + X, SrcY + Y);
    }
    const std::uint8_t Truth = RopTruthTable(Rop);
    for (int Y = 0; Y < H; ++Y)
        for (int X = 0; X < W; ++X) {
            std::uint32_t& D = Dst.At(R.Left + X, R.Top + Y);
            TPatternPixel P;
            if (NeedP) {
                P = PatternAt(Pattern, R.Left + X, R.Top + Y);
                if (!P.Writes)
                    continue;
            }
            const std::uint32_t S = NeedS ? Source[std::size_t(Y) * W + X] : 0;
            D = RopReference(Truth, P.P, S, D);
        }
}

void RopBlt(const TSurface& Dst, const TRect& Rect, const TSurface* Src, int SrcX, int SrcY,
            const TPattern& Pattern, std::uint32_t Rop) {
    if (!RopFastPathsEnabled()) {
        RopBltReference(Dst, Rect, Src, SrcX, SrcY, Pattern, Rop);
        return;
    }
    const std::uint8_t Truth = RopTruthTable(Rop);
    const bool NeedS = RopNeedsSource(Rop);
    const bool NeedP = RopNeedsPattern(Rop);
    if (Dst.IsEmpty() || (NeedS && (!Src || Src->IsEmpty())))
        return;
    // The rectangle is read field by field, as the caller stored it (a wider read of narrower
    // stores waits for them to reach the cache). What the block transfers hand over is inside
    // both surfaces already; anything else is cut to them.
    const int Left = Rect.Left, Top = Rect.Top, Right = Rect.Right, Bottom = Rect.Bottom;
    TRect R{Left, Top, Right, Bottom};
    const bool Inside =
        Left >= 0 && Top >= 0 && Left < Right && Top < Bottom && Right <= Dst.Width &&
        Bottom <= Dst.Height &&
        (!NeedS || (SrcX >= 0 && SrcY >= 0 && std::int64_t(SrcX) + (Right - Left) <= Src->Width &&
                    std::int64_t(SrcY) + (Bottom - Top) <= Src->Height));
    if (!Inside && !ClipJob(Dst, R, NeedS ? Src : nullptr, SrcX, SrcY))
        return;
    const int W = R.Width(), H = R.Height();

    RasterKernels::TRopJob Job;
    Job.Dst = Dst.Row(R.Top) + R.Left;
    Job.DstStride = Dst.Stride;
    Job.Width = W;
    Job.Height = H;

    // The source, and the order of rows that reads every source pixel before it is overwritten.
    std::vector<std::uint32_t> Snapshot;
    bool Overlap = false;
    bool BottomUp = false;
    if (NeedS) {
        Job.Src = Src->Row(SrcY) + SrcX;
        Job.SrcStride = Src->Stride;
        Overlap = SpansMeet(Dst, R.Left, R.Top, *Src, SrcX, SrcY, W, H);
        if (Overlap) {
            const bool SameSurface = Src->Bits == Dst.Bits && Src->Stride == Dst.Stride;
            if (SameSurface && SrcY < R.Top) {
                BottomUp = true;
            } else if (SameSurface && (SrcY > R.Top || SrcX == R.Left)) {
                // Top-down reads each row before it is written; the same rectangle is in place.
            } else if (Truth == 0xCC && SameSurface) {
                // Rows onto themselves, shifted sideways: memmove below.
            } else {
                Snapshot.resize(std::size_t(W) * std::size_t(H));
                for (int Y = 0; Y < H; ++Y)
                    std::memcpy(&Snapshot[std::size_t(Y) * W], Src->Row(SrcY + Y) + SrcX,
                                std::size_t(W) * sizeof(std::uint32_t));
                Job.Src = Snapshot.data();
                Job.SrcStride = W;
                Overlap = false;
            }
        }
    }
    if (BottomUp) {
        Job.Dst += Job.DstStride * (H - 1);
        Job.DstStride = -Job.DstStride;
        Job.Src += Job.SrcStride * (H - 1);
        Job.SrcStride = -Job.SrcStride;
    }

    // A copy goes through the C library, but rows of a control's width apart from each other go
    // through the kernel: up to about 128 pixels a call of memcpy per row costs more than the
    // kernel's chunks, and its cost moves with the row's length by steps of its own (a row of 100
    // pixels cost 10-15% more per pixel than one of 104).
    constexpr int NarrowCopy = 128;
    const bool Contiguous = Job.DstStride == W && Job.SrcStride == W;
    if (Truth == 0xCC && (Overlap || Contiguous || W >= NarrowCopy)) {
        const std::size_t Bytes = std::size_t(W) * sizeof(std::uint32_t);
        if (!Overlap && Contiguous) {
            // In pieces that the C library copies through the cache: one big copy would bypass
            // it, and the pixels written are mostly drawn over again soon (a picture under the
            // controls of a form).
            constexpr std::size_t Piece = std::size_t(64) << 10;
            const std::size_t Total = Bytes * std::size_t(H);
            auto* D = reinterpret_cast<unsigned char*>(Job.Dst);
            const auto* S = reinterpret_cast<const unsigned char*>(Job.Src);
            for (std::size_t Done = 0; Done < Total; Done += Piece)
                std::memcpy(D + Done, S + Done, std::min(Piece, Total - Done));
            return;
        }
        for (int Y = 0; Y < H; ++Y) {
            std::uint32_t* D = Job.Dst + Y * Job.DstStride;
            const std::uint32_t* S = Job.Src + Y * Job.SrcStride;
            if (Overlap)
                std::memmove(D, S, Bytes);
            else
                std::memcpy(D, S, Bytes);
        }
        return;
    }

    // The pattern.
    bool Masked = false;
    if (NeedP && Pattern.Brush.Kind == TBrushState::TKind::Hatched) {
        Job.PatternFore = Pattern.Brush.Pixel & PixelMask;
        Job.PatternBack = Pattern.BkPixel & PixelMask;
        Masked = !Pattern.BkOpaque; // opaque: the pattern writes everywhere
        Job.PatternBits = JobTileRows(Pattern.Brush.Hatch, R.Left, R.Top, R.Bottom, BottomUp);
    } else {
        if (NeedP && Pattern.Brush.Kind == TBrushState::TKind::Solid)
            Job.PatternFore = Job.PatternBack = Pattern.Brush.Pixel & PixelMask;
        // One long row when the rows lie end to end.
        if (Job.DstStride == W && (!NeedS || Job.SrcStride == W) && !Overlap) {
            Job.Width = std::ptrdiff_t(W) * H;
            Job.Height = 1;
        }
    }

    const RasterKernels::TRopKernelTable& Kernels = RasterKernels::ActiveKernels();
    (Masked ? Kernels.Masked : Kernels.Plain)[Truth](Job);
}

namespace RasterKernels {

namespace {

const TRopKernelTable& BestKernels() {
    static const TRopKernelTable& Table = []() -> const TRopKernelTable& {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") ? Avx2Kernels() : BaselineKernels();
    }();
    return Table;
}

std::atomic<const TRopKernelTable*>& ActiveTable() {
    static std::atomic<const TRopKernelTable*> Table{&BestKernels()};
    return Table;
}

} // namespace

const TRopKernelTable& ActiveKernels() {
    return *ActiveTable().load(std::memory_order_relaxed);
}

} // namespace RasterKernels

void SetRopKernelSet(TRopKernelSet Set) {
    RasterKernels::ActiveTable().store(Set == TRopKernelSet::Baseline
                                           ? &RasterKernels::BaselineKernels()
                                           : &RasterKernels::BestKernels(),
                                       std::memory_order_relaxed);
}

TRopKernelSet RopKernelSet() {
    return &RasterKernels::ActiveKernels() == &RasterKernels::BestKernels()
               ? TRopKernelSet::Best
               : TRopKernelSet::Baseline;
}

} // namespace Rtl
