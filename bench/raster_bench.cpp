// Raster operations through TCanvas::CopyRect, the way controls use them (device context, clipping
// and all), for the fifteen named copy modes with a solid brush and two rarer codes with a hatch
// brush, at three sizes. Each case reports vs_memcpy: the time of one memcpy of the destination's
// bytes over the time of the operation (1 = as fast as memcpy). The memcpy copies the source
// bitmap's pixels onto the destination bitmap's, the very buffers the operation reads and writes,
// so both work on memory allocated and placed alike and equally warm; batches of the two
// alternate and the figure is the median of the batches' ratios (see BenchSupport.h).
//
// The figure depends on where the two bitmaps live. At 256 x 256 they take 512 KiB, which a core
// with a 1 MiB second-level cache keeps: the memcpy then runs at that cache's speed and an
// operation that reads the destination as well pays for its third stream of pixels. Where they do
// not fit (a smaller cache, or 512 x 512 here), the memcpy waits on the outer cache like the
// operation and the ratio comes out near 0.9 for the same code.
//
// Inset/MODE/WxH: the same operations on a rectangle at (40, 30) of a 1920 x 1080 surface, row by
// row as every control's paint is, at widths 24, 25, 33 and 100. vs_memcpy is against a memcpy of
// as many bytes (the rectangle's pixels end to end). A width that is not a multiple of 8 also
// reports px_vs_even: its time per pixel over that of the rectangle of the nearest width that is
// (24 for 25, 32 for 33, 104 for 100, same height and place), the two timed in alternation (goal:
// at most 1.1).

#include "BenchSupport.h"

#include <mirage/graphics/Bitmap.h>
#include <mirage/graphics/Canvas.h>
#include <mirage/graphics/Colors.h>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>

using namespace Rtl;

namespace {

struct TModeCase {
    const char* Name;
    TCopyMode Mode;
    bool Hatched; // a hatch brush instead of a solid one
};

const TModeCase ModeCases[] = {
    {"BLACKNESS", cmBlackness, false},   {"DSTINVERT", cmDstInvert, false},
    {"MERGECOPY", cmMergeCopy, false},   {"MERGEPAINT", cmMergePaint, false},
    {"NOTSRCCOPY", cmNotSrcCopy, false}, {"NOTSRCERASE", cmNotSrcErase, false},
    {"PATCOPY", cmPatCopy, false},       {"PATINVERT", cmPatInvert, false},
    {"PATPAINT", cmPatPaint, false},     {"SRCAND", cmSrcAnd, false},
    {"SRCCOPY", cmSrcCopy, false},       {"SRCERASE", cmSrcErase, false},
    {"SRCINVERT", cmSrcInvert, false},   {"SRCPAINT", cmSrcPaint, false},
    {"WHITENESS", cmWhiteness, false},   {"0x00E20746", 0x00E20746, true},
    {"0x00B8074A", 0x00B8074A, true},
};

// Batch: operations (and memcpys) timed together, so that one batch lasts some microseconds;
// Iterations: batches of each.
struct TSizeCase {
    int Width;
    int Height;
    int Batch;
    int Iterations;
};

const TSizeCase SizeCases[] = {{1920, 1080, 1, 200}, {256, 256, 8, 1000}, {25, 25, 256, 1000}};

// The rectangles inside a larger surface, and the width each is compared with per pixel (0: none).
struct TInsetCase {
    int Width;
    int Height;
    int EvenWidth;
};

const TInsetCase InsetCases[] = {{24, 25, 0}, {25, 25, 24}, {33, 25, 32}, {100, 100, 104}};
constexpr int InsetX = 40, InsetY = 30, SurfaceWidth = 1920, SurfaceHeight = 1080;
constexpr int InsetRounds = 1000;

void Randomise(TBitmap& Bitmap, std::uint32_t Seed) {
    std::mt19937 Random(Seed);
    for (int Y = 0; Y < Bitmap.Height(); ++Y) {
        std::uint32_t* Row = Bitmap.ScanLine(Y);
        for (int X = 0; X < Bitmap.Width(); ++X)
            Row[X] = Random() & 0x00FFFFFFu;
    }
}

void CopyRectCase(benchmark::State& State, TModeCase Mode, TSizeCase Size) {
    TBitmap Source(Size.Width, Size.Height), Dest(Size.Width, Size.Height);
    Randomise(Source, 1);
    Randomise(Dest, 2);
    TCanvas& Canvas = Dest.Canvas();
    Canvas.Brush().SetColor(clTeal);
    Canvas.Brush().SetStyle(Mode.Hatched ? TBrushStyle::bsDiagCross : TBrushStyle::bsSolid);
    Canvas.SetCopyMode(Mode.Mode);
    const TRect R = Bounds(0, 0, Size.Width, Size.Height);

    // A bitmap's rows lie end to end, so one memcpy moves all of its pixels.
    const std::size_t Bytes = std::size_t(Size.Width) * std::size_t(Size.Height) * 4;
    std::uint32_t* const To = Dest.ScanLine(0);
    const std::uint32_t* const From = Source.ScanLine(0);

    auto Operation = [&] { Canvas.CopyRect(R, Source.Canvas(), R); };
    auto Baseline = [&] {
        benchmark::DoNotOptimize(From);
        std::memcpy(To, From, Bytes);
    };
    for (int I = 0; I < 3; ++I) { // both warm before the first batch is timed
        Operation();
        Baseline();
    }
    const Bench::TPaired T = Bench::RunPaired(State, Size.Batch, Operation, Baseline);
    State.counters["vs_memcpy"] = T.Ratio > 0 ? 1 / T.Ratio : 0;
    State.counters["op_ns"] = T.Operation;
    State.counters["memcpy_ns"] = T.Baseline;
    State.SetBytesProcessed(std::int64_t(State.iterations()) * std::int64_t(Bytes));
}

// Batches of about a microsecond, as for the whole bitmaps.
int InsetBatch(int Width, int Height) {
    return Width * Height >= 10000 ? 32 : 256;
}

void InsetCase(benchmark::State& State, TModeCase Mode, TInsetCase Size) {
    TBitmap Source(SurfaceWidth, SurfaceHeight), Dest(SurfaceWidth, SurfaceHeight);
    Randomise(Source, 1);
    Randomise(Dest, 2);
    TCanvas& Canvas = Dest.Canvas();
    Canvas.Brush().SetColor(clTeal);
    Canvas.Brush().SetStyle(Mode.Hatched ? TBrushStyle::bsDiagCross : TBrushStyle::bsSolid);
    Canvas.SetCopyMode(Mode.Mode);
    const TRect R = Bounds(InsetX, InsetY, Size.Width, Size.Height);
    const TRect Even = Bounds(InsetX, InsetY, Size.EvenWidth, Size.Height);
    const int Batch = InsetBatch(Size.Width, Size.Height);

    const std::size_t Bytes = std::size_t(Size.Width) * std::size_t(Size.Height) * 4;
    std::uint32_t* const To = Dest.ScanLine(0);
    const std::uint32_t* const From = Source.ScanLine(0);
    auto Operation = [&] { Canvas.CopyRect(R, Source.Canvas(), R); };
    auto EvenOperation = [&] { Canvas.CopyRect(Even, Source.Canvas(), Even); };
    auto Memcpy = [&] {
        benchmark::DoNotOptimize(From);
        std::memcpy(To, From, Bytes);
    };
    for (int I = 0; I < 3; ++I) {
        Operation();
        Memcpy();
        if (Size.EvenWidth)
            EvenOperation();
    }
    const Bench::TPaired T = Bench::RunPaired(State, Batch, Operation, Memcpy);
    State.counters["vs_memcpy"] = T.Ratio > 0 ? 1 / T.Ratio : 0;
    State.counters["op_ns"] = T.Operation;
    State.counters["memcpy_ns"] = T.Baseline;
    if (Size.EvenWidth) {
        // The two rectangles in alternation, outside the case's own timing.
        const Bench::TPaired E = Bench::Paired(InsetRounds, Batch, Operation, EvenOperation);
        State.counters["px_vs_even"] = E.Ratio * double(Size.EvenWidth) / double(Size.Width);
        State.counters["even_ns"] = E.Baseline;
    }
    State.SetBytesProcessed(std::int64_t(State.iterations()) * std::int64_t(Bytes));
}

} // namespace

int main(int argc, char** argv) {
    for (const TSizeCase& Size : SizeCases)
        for (const TModeCase& Mode : ModeCases) {
            const std::string Name = std::string("CopyRect/") + Mode.Name + "/" +
                                     std::to_string(Size.Width) + "x" + std::to_string(Size.Height);
            benchmark::RegisterBenchmark(Name.c_str(), CopyRectCase, Mode, Size)
                ->UseManualTime()
                ->Iterations(Size.Iterations)
                ->Unit(benchmark::kMicrosecond);
        }
    for (const TInsetCase& Size : InsetCases)
        for (const TModeCase& Mode : ModeCases) {
            const std::string Name = std::string("Inset/") + Mode.Name + "/" +
                                     std::to_string(Size.Width) + "x" + std::to_string(Size.Height);
            benchmark::RegisterBenchmark(Name.c_str(), InsetCase, Mode, Size)
                ->UseManualTime()
                ->Iterations(InsetRounds)
                ->Unit(benchmark::kMicrosecond);
        }
    return Bench::RunRegistered(argc, argv);
}
