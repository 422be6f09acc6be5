// Raster operations through TCanvas::CopyRect, the way controls use them (device context, clipping
// and all), for the fifteen named copy modes with a solid brush and two rarer codes with a hatch
// brush, at three sizes. Each case reports vs_memcpy: the time of one memcpy of the destination's
// bytes, measured in the same run, over the time of the operation (1 = as fast as memcpy).

#include "BenchSupport.h"

#include "graphics/Bitmap.h"
#include "graphics/Canvas.h"
#include "graphics/Colors.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

using namespace Rtl;

namespace {

using TClock = std::chrono::steady_clock;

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

struct TSizeCase {
    int Width;
    int Height;
};

const TSizeCase SizeCases[] = {{1920, 1080}, {256, 256}, {25, 25}};

void Randomise(TBitmap& Bitmap, std::uint32_t Seed) {
    std::mt19937 Random(Seed);
    for (int Y = 0; Y < Bitmap.Height(); ++Y) {
        std::uint32_t* Row = Bitmap.ScanLine(Y);
        for (int X = 0; X < Bitmap.Width(); ++X)
            Row[X] = Random() & 0x00FFFFFFu;
    }
}

// Nanoseconds of one memcpy of Bytes bytes between two warm buffers, averaged over a few
// milliseconds of copying.
double MemcpyNanoseconds(std::size_t Bytes) {
    std::vector<std::uint8_t> From(Bytes, 0x5A), To(Bytes, 0xA5);
    for (int I = 0; I < 3; ++I) {
        std::memcpy(To.data(), From.data(), Bytes);
        benchmark::ClobberMemory();
    }
    const auto Budget = std::chrono::milliseconds(20);
    std::int64_t Count = 0;
    const auto Start = TClock::now();
    auto Now = Start;
    do {
        for (int I = 0; I < 16; ++I) {
            benchmark::DoNotOptimize(From.data());
            std::memcpy(To.data(), From.data(), Bytes);
            benchmark::ClobberMemory();
        }
        Count += 16;
        Now = TClock::now();
    } while (Now - Start < Budget);
    return std::chrono::duration<double, std::nano>(Now - Start).count() / double(Count);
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

    // The baseline is taken before and after the operation's loop and averaged, so that a change
    // in the machine's load during the case weighs on both sides alike.
    const std::size_t Bytes = std::size_t(Size.Width) * std::size_t(Size.Height) * 4;
    const double Before = MemcpyNanoseconds(Bytes);

    const auto Start = TClock::now();
    for (auto _ : State) {
        Canvas.CopyRect(R, Source.Canvas(), R);
        benchmark::ClobberMemory();
    }
    const double Elapsed = std::chrono::duration<double, std::nano>(TClock::now() - Start).count();
    const double PerOperation = Elapsed / double(State.iterations());
    const double Baseline = (Before + MemcpyNanoseconds(Bytes)) / 2;
    State.counters["vs_memcpy"] = Baseline / PerOperation;
    State.SetBytesProcessed(std::int64_t(State.iterations()) * Size.Width * Size.Height * 4);
}

} // namespace

int main(int argc, char** argv) {
    for (const TSizeCase& Size : SizeCases)
        for (const TModeCase& Mode : ModeCases) {
            const std::string Name = std::string("CopyRect/") + Mode.Name + "/" +
                                     std::to_string(Size.Width) + "x" + std::to_string(Size.Height);
            benchmark::RegisterBenchmark(Name.c_str(), CopyRectCase, Mode, Size)
                ->UseRealTime()
                ->Unit(benchmark::kMicrosecond);
        }
    return Bench::RunRegistered(argc, argv);
}
