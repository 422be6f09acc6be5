// Raster operations through TCanvas::CopyRect, the way controls use them (device context, clipping
// and all), for the fifteen named copy modes with a solid brush and two rarer codes with a hatch
// brush, at three sizes. Each case reports vs_memcpy: the time of one memcpy of the destination's
// bytes over the time of the operation (1 = as fast as memcpy). The memcpy copies the source
// bitmap's pixels onto the destination bitmap's, the very buffers the operation reads and writes,
// so both work on memory allocated and placed alike and equally warm; batches of the two
// alternate and the figure is the median of the batches' ratios (see BenchSupport.h).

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
    return Bench::RunRegistered(argc, argv);
}
