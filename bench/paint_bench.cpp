// The paint cycle with the three overlay controls, against baselines measured in the same run.
//
// PaintAll/Controls:1000: a full repaint of a 1920 x 1080 form that holds a picture (a TImage of
// the form's size) and 1,000 controls over it: transparent TMirageLabels, TMirageButtons and
// TMiraSpeedBtns of mixed sizes, copy modes and looks, some overlapping. x_memcpy is the time of
// the repaint over the time of one memcpy of the form's surface (goal: at most 4.5 in every
// repetition, --benchmark_repetitions=13), the two timed in alternation; x_memcpy_hot over that of
// a memcpy of as many bytes timed in a loop of its own, whose buffers stay in the cache.
// PaintAll/Controls:0 is the picture and the form alone.
//
// Paint/MirageButton25x25 and Paint/MirageLabel200x20: one Paint of a default 25 x 25 button with
// a two-character caption, and of a 200 x 20 transparent label, on a canvas attached to the
// form's surface as the paint cycle attaches it (goal: each under 5 microseconds). x_blit is the
// time of the Paint over that of a SRCCOPY CopyRect of the control's rectangle on the same canvas;
// x_memcpy over that of a memcpy of the control's bytes. Paint/MiraSpeedBtn60x25 is the same for
// a flat speed button, which brings its overlay on every paint.
//
// Resize/Controls:1000: a 1920 x 1080 form with a toolbar (alTop), a status bar (alBottom) and a
// side panel (alLeft), and 1,000 controls on them and on the form, anchored in every way; each
// operation resizes it, alternating 1920 x 1080 and 1900 x 1060, lays it out and paints what
// changed. x_paintall is its time over that of one full repaint of the same form timed in
// alternation with it (goal: at most 1.5).

#include "BenchSupport.h"

#include <mirage/controls/MiraCtrl.h>
#include <mirage/core/Forms.h>
#include <mirage/stdctrls/Image.h>
#include <mirage/stdctrls/Panel.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace Rtl;
using namespace MiraCtrl;

namespace {

constexpr int FormWidth = 1920;
constexpr int FormHeight = 1080;

// A picture with something in it: soft gradients and a little noise, so no copy mode meets a
// flat colour.
void FillPicture(TBitmap& Bitmap) {
    std::mt19937 Random(7);
    for (int Y = 0; Y < Bitmap.Height(); ++Y) {
        std::uint32_t* Row = Bitmap.ScanLine(Y);
        for (int X = 0; X < Bitmap.Width(); ++X) {
            const std::uint32_t R = std::uint32_t(X * 255 / Bitmap.Width());
            const std::uint32_t G = std::uint32_t(Y * 255 / Bitmap.Height());
            const std::uint32_t B = std::uint32_t((X + Y) & 0xFF) ^ (Random() & 0x0F);
            Row[X] = (R << 16) | (G << 8) | B;
        }
    }
}

const TColor Palette[] = {clRed,  clLime,   clBlue,  clYellow, clAqua,    clFuchsia,
                          clTeal, clSilver, clOlive, clNavy,   0x0080C0FF};

const char* const Words[] = {"OK",    "Cancel", "Apply", "Help", "&File",  "Edit", "View",
                             "Tools", "Go",     "Stop",  "Run",  "&Print", "Save", "Open"};

std::string RandomCaption(std::mt19937& Random, int MaxWords) {
    std::string Caption = Words[Random() % std::size(Words)];
    const int Count = int(Random() % unsigned(MaxWords));
    for (int I = 0; I < Count; ++I) {
        Caption += ' ';
        Caption += Words[Random() % std::size(Words)];
    }
    return Caption;
}

TMirageCopyMode RandomMode(std::mt19937& Random) {
    return TMirageCopyMode(Random() % MirageCopyModeCount);
}

// The big form: a picture under 1,000 controls, placed at random with a fixed seed.
struct TBigForm {
    std::unique_ptr<TForm> Form;

    explicit TBigForm(int Controls) {
        Form = std::make_unique<TForm>(nullptr);
        Form->SetBounds(0, 0, FormWidth, FormHeight);
        auto* Image = new TImage(Form.get());
        Image->SetBounds(0, 0, FormWidth, FormHeight);
        TBitmap Picture(FormWidth, FormHeight);
        FillPicture(Picture);
        Image->Picture().SetBitmap(Picture);
        Image->SetParent(Form.get());

        std::mt19937 Random(2024);
        auto Coord = [&](int Limit, int Size) { return int(Random() % unsigned(Limit - Size)); };
        for (int I = 0; I < Controls; ++I) {
            switch (I % 3) {
            case 0: {
                auto* L = new TMirageLabel(Form.get());
                L->SetTransparent(true);
                L->SetMirageMode(RandomMode(Random));
                L->SetColor(Palette[Random() % std::size(Palette)]);
                L->SetCaption(RandomCaption(Random, 4));
                if (Random() % 4 == 0) {
                    // A fixed box wider than its text, centred.
                    L->SetAutoSize(false);
                    L->SetAlignment(TAlignment::taCenter);
                    L->SetLayout(TTextLayout::tlCenter);
                    L->SetBounds(0, 0, 120 + int(Random() % 160), 18 + int(Random() % 12));
                }
                if (Random() % 5 == 0)
                    L->Font().SetStyle(FontStyleBit(TFontStyle::fsBold));
                L->SetBounds(Coord(FormWidth, L->Width()), Coord(FormHeight, L->Height()),
                             L->Width(), L->Height());
                L->SetParent(Form.get());
                break;
            }
            case 1: {
                auto* B = new TMirageButton(Form.get());
                B->SetMirageMode(RandomMode(Random));
                B->SetColorBtn(Palette[Random() % std::size(Palette)]);
                const bool Wide = Random() % 2 == 0;
                B->SetCaption(Wide ? RandomCaption(Random, 2) : std::string("Go"));
                const int W = Wide ? 60 + int(Random() % 60) : 25;
                const int H = Wide ? 22 + int(Random() % 10) : 25;
                B->SetBounds(Coord(FormWidth, W), Coord(FormHeight, H), W, H);
                if (Random() % 6 == 0)
                    B->SetFlat(true);
                if (Random() % 10 == 0)
                    B->SetEnabled(false);
                B->SetParent(Form.get());
                if (Random() % 8 == 0) {
                    B->SetGroupIndex(1 + I % 7);
                    B->SetDown(true);
                }
                break;
            }
            default: {
                auto* S = new TMiraSpeedBtn(Form.get());
                S->SetMirageMode(RandomMode(Random));
                S->SetColorBtn(Palette[Random() % std::size(Palette)]);
                S->SetCaption(RandomCaption(Random, 2));
                const int W = 40 + int(Random() % 60), H = 22 + int(Random() % 12);
                S->SetBounds(Coord(FormWidth, W), Coord(FormHeight, H), W, H);
                // Flat ones get the overlay on every paint.
                S->SetFlat(Random() % 2 == 0);
                S->SetParent(Form.get());
                if (Random() % 8 == 0) {
                    S->SetGroupIndex(1 + I % 5);
                    S->SetDown(true);
                }
                break;
            }
            }
        }
        Form->PaintAll();
    }
};

// One memcpy of Bytes between two buffers, in a loop of memcpys only (about 20 ms of them).
double HotMemcpyNanoseconds(std::size_t Bytes) {
    std::vector<std::uint8_t> From(Bytes, 0x5A), To(Bytes, 0xA5);
    for (int I = 0; I < 3; ++I)
        std::memcpy(To.data(), From.data(), Bytes);
    std::int64_t Count = 0;
    const auto Start = Bench::TClock::now();
    auto Now = Start;
    do {
        benchmark::DoNotOptimize(From.data());
        std::memcpy(To.data(), From.data(), Bytes);
        benchmark::ClobberMemory();
        ++Count;
        Now = Bench::TClock::now();
    } while (Now - Start < std::chrono::milliseconds(20));
    return Bench::Nanoseconds(Start, Now) / double(Count);
}

void PaintAllCase(benchmark::State& State) {
    TBigForm Big(int(State.range(0)));
    TForm& Form = *Big.Form;
    const TSurface Surface = Form.Surface().Pixels();
    const std::size_t Bytes = std::size_t(Surface.Width) * Surface.Height * sizeof(std::uint32_t);
    std::vector<std::uint8_t> Copy(Bytes);
    const Bench::TPaired T = Bench::RunPaired(
        State, 1, [&] { Form.PaintAll(); },
        [&] {
            benchmark::DoNotOptimize(Surface.Bits);
            std::memcpy(Copy.data(), Surface.Bits, Bytes);
        });
    // The same memcpy in a loop of its own, before and after: its buffers stay in the cache,
    // which a paint's surface does not, so this ratio is the stricter one.
    const double HotBefore = HotMemcpyNanoseconds(Bytes);
    const double Hot = (HotBefore + HotMemcpyNanoseconds(Bytes)) / 2;
    State.counters["x_memcpy"] = T.Ratio;
    State.counters["x_memcpy_hot"] = T.Operation / Hot;
    State.counters["paint_ms"] = T.Operation / 1e6;
    State.counters["memcpy_ms"] = T.Baseline / 1e6;
    State.counters["memcpy_hot_ms"] = Hot / 1e6;
    State.counters["controls"] = double(Form.ControlCount() - 1);
}

// The form of Resize/Controls: bars and a side panel, and anchored controls everywhere.
struct TLayoutForm {
    std::unique_ptr<TForm> Form;

    explicit TLayoutForm(int Controls) {
        Form = std::make_unique<TForm>(nullptr);
        Form->SetBounds(0, 0, FormWidth, FormHeight);
        auto Bar = [&](TAlign Align, int Size) {
            auto* P = new TPanel(Form.get());
            P->SetBounds(0, 0, Size, Size);
            P->SetAlign(Align);
            P->SetParent(Form.get());
            return P;
        };
        TPanel* Parents[] = {Bar(TAlign::alTop, 40), Bar(TAlign::alBottom, 24),
                             Bar(TAlign::alLeft, 240)};
        const TAnchors Ways[] = {akLeft | akTop,     akLeft | akTop,           akRight | akTop,
                                 akRight | akBottom, akLeft | akRight | akTop, akLeft | akBottom};
        std::mt19937 Random(99);
        for (int I = 0; I < Controls; ++I) {
            // A tenth on each bar and the side panel, the rest on the form.
            TWinControl* Parent = I % 10 < 3 ? static_cast<TWinControl*>(Parents[I % 10])
                                             : static_cast<TWinControl*>(Form.get());
            const int PW = Parent->ClientWidth(), PH = Parent->ClientHeight();
            TControl* C = nullptr;
            int W = 0, H = 0;
            switch (I % 3) {
            case 0: {
                auto* L = new TMirageLabel(Form.get());
                L->SetTransparent(true);
                L->SetMirageMode(RandomMode(Random));
                L->SetCaption(RandomCaption(Random, 2));
                C = L;
                W = L->Width();
                H = L->Height();
                break;
            }
            case 1: {
                auto* B = new TMirageButton(Form.get());
                B->SetMirageMode(RandomMode(Random));
                B->SetColorBtn(Palette[Random() % std::size(Palette)]);
                B->SetCaption("Go");
                C = B;
                W = 25;
                H = 22;
                break;
            }
            default: {
                auto* S = new TMiraSpeedBtn(Form.get());
                S->SetMirageMode(RandomMode(Random));
                S->SetCaption(RandomCaption(Random, 1));
                S->SetFlat(Random() % 2 == 0);
                C = S;
                W = 40 + int(Random() % 40);
                H = 22;
                break;
            }
            }
            W = std::min(W, PW - 1);
            H = std::min(H, PH - 1);
            C->SetBounds(int(Random() % unsigned(PW - W)), int(Random() % unsigned(PH - H)), W, H);
            C->SetParent(Parent);
            C->SetAnchors(Ways[Random() % std::size(Ways)]);
        }
        Form->PaintAll();
    }
};

void ResizeCase(benchmark::State& State) {
    TLayoutForm Big(int(State.range(0)));
    TForm& Form = *Big.Form;
    bool Small = false;
    int Layouts = Form.LayoutCount();
    double Rects = 0, Resizes = 0;
    const Bench::TPaired T = Bench::RunPaired(
        State, 2,
        [&] {
            Small = !Small;
            Form.SetBounds(0, 0, Small ? FormWidth - 20 : FormWidth,
                           Small ? FormHeight - 20 : FormHeight);
            Rects += double(Form.DirtyRegion().size());
            ++Resizes;
            Form.Update();
        },
        [&] { Form.PaintAll(); });
    State.counters["x_paintall"] = T.Ratio;
    State.counters["resize_ms"] = T.Operation / 1e6;
    State.counters["paintall_ms"] = T.Baseline / 1e6;
    State.counters["dirty_rects"] = Rects / Resizes;
    State.counters["layouts"] = double(Form.LayoutCount() - Layouts);
}

// One control on a small form over a picture, its canvas attached as the paint cycle does it.
template <class T> struct TOneControl {
    TForm Form{nullptr};
    T* Control;

    explicit TOneControl(const TRect& Bounds) {
        Form.SetBounds(0, 0, 320, 240);
        auto* Image = new TImage(&Form);
        Image->SetBounds(0, 0, 320, 240);
        TBitmap Picture(320, 240);
        FillPicture(Picture);
        Image->Picture().SetBitmap(Picture);
        Image->SetParent(&Form);
        Control = new T(&Form);
        Control->SetBounds(Bounds.Left, Bounds.Top, Bounds.Width(), Bounds.Height());
        Control->SetParent(&Form);
        Form.PaintAll();
    }

    // Attached for the life of the case; nothing else paints meanwhile.
    TCanvas& Attach() {
        TCanvas& C = *Control->ControlCanvas();
        C.Attach(Form.Surface().Pixels(), Control->FormOrigin(), Control->BoundsRect());
        return C;
    }
};

// Paint against a SRCCOPY CopyRect of the control's rectangle (from a bitmap of its size) on the
// same attached canvas, and against a memcpy of its bytes.
template <class T>
void OnePaintCase(benchmark::State& State, TOneControl<T>& One, const char* Label) {
    TCanvas& C = One.Attach();
    const TRect Client = One.Control->ClientRect();
    TBitmap Source(Client.Width(), Client.Height());
    FillPicture(Source);
    auto Blit = [&] {
        const TCopyMode Saved = C.CopyMode();
        C.SetCopyMode(cmSrcCopy);
        C.CopyRect(Client, Source.Canvas(), Client);
        C.SetCopyMode(Saved);
    };
    const std::size_t Bytes = std::size_t(Client.Width()) * Client.Height() * 4;
    std::vector<std::uint8_t> From(Bytes, 0x5A), To(Bytes);
    auto Copy = [&] {
        benchmark::DoNotOptimize(From.data());
        std::memcpy(To.data(), From.data(), Bytes);
    };
    constexpr int Batch = 256;
    // Two passes, so each baseline has its own ratio; the paint's time is the first pass's.
    double BlitRatio = 0, CopyRatio = 0, PaintNs = 0;
    {
        const Bench::TPaired R = Bench::RunPaired(
            State, Batch, [&] { One.Control->Paint(); }, Blit);
        BlitRatio = R.Ratio;
        PaintNs = R.Operation;
    }
    std::vector<double> Ratios;
    for (int K = 0; K < 64; ++K) {
        const auto T0 = Bench::TClock::now();
        for (int I = 0; I < Batch; ++I) {
            Copy();
            benchmark::ClobberMemory();
        }
        const auto T1 = Bench::TClock::now();
        for (int I = 0; I < Batch; ++I) {
            One.Control->Paint();
            benchmark::ClobberMemory();
        }
        const auto T2 = Bench::TClock::now();
        Ratios.push_back(Bench::Nanoseconds(T1, T2) / Bench::Nanoseconds(T0, T1));
    }
    CopyRatio = Bench::Median(Ratios);
    C.Detach();
    State.counters["paint_us"] = PaintNs / 1000;
    State.counters["x_blit"] = BlitRatio;
    State.counters["x_memcpy"] = CopyRatio;
    State.SetLabel(Label);
}

void ButtonCase(benchmark::State& State) {
    TOneControl<TMirageButton> One(Bounds(40, 30, 25, 25));
    One.Control->SetCaption("OK");
    OnePaintCase(State, One, "25x25, caption 'OK', SrcAnd");
}

void LabelCase(benchmark::State& State) {
    TOneControl<TMirageLabel> One(Bounds(40, 30, 200, 20));
    One.Control->SetAutoSize(false);
    One.Control->SetTransparent(true);
    One.Control->SetCaption("A transparent label");
    One.Control->SetBounds(40, 30, 200, 20);
    OnePaintCase(State, One, "200x20, transparent, SrcPaint");
}

void SpeedButtonCase(benchmark::State& State) {
    TOneControl<TMiraSpeedBtn> One(Bounds(40, 30, 60, 25));
    One.Control->SetCaption("Open");
    One.Control->SetFlat(true);
    OnePaintCase(State, One, "60x25, flat, caption 'Open', SrcAnd");
}

} // namespace

int main(int argc, char** argv) {
    // With no controls: what the picture and the form's background cost alone.
    benchmark::RegisterBenchmark("PaintAll/Controls", PaintAllCase)
        ->Arg(1000)
        ->Arg(0)
        ->UseManualTime()
        ->MinTime(1.0)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Resize/Controls", ResizeCase)
        ->Arg(1000)
        ->UseManualTime()
        ->MinTime(1.0)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Paint/MirageButton25x25", ButtonCase)
        ->UseManualTime()
        ->Iterations(2000)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("Paint/MirageLabel200x20", LabelCase)
        ->UseManualTime()
        ->Iterations(2000)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("Paint/MiraSpeedBtn60x25", SpeedButtonCase)
        ->UseManualTime()
        ->Iterations(2000)
        ->Unit(benchmark::kMicrosecond);
    return Bench::RunRegistered(argc, argv);
}
