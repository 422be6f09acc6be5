// Costs of the runtime that grow with what the user gives it, each against a baseline of one
// pass over the same input measured in the same run: a ratio that stays put as the input grows
// is a linear cost.
//
// EditClick/Chars:N: a click near the right end of a 300-pixel edit box that holds N characters
// (words of mixed widths), scrolled to its end, and the paint that follows. x_measure is its time
// over that of measuring the whole text once (Canvas TextWidth).
//
// TimerWait/Designer/Timers:10000: a wait of 100 ms with 10,000 timers of 1 ms on a form in the
// designer, where no tick fires. x_pass is its time over that of one pass over the timers
// (reading each one's Interval).
// TimerWait/LongestInDesigner: a wait of 2^31-1 ms with one timer of 1 ms in the designer.
// x_short is its time over that of a wait of 1 ms with the same timer.
// TimerWait/Firing/Timers:10000: a wait of 100 ms with 10,000 timers of 10 ms whose handlers
// count: 100,000 ticks. x_calls is its time over that of calling the handler as many times.
//
// NestedLayout/Panels:N: a chain of N panels, each aligned to the client area of the one before,
// the first resized (two sizes in turn), which lays out every one. x_pass is its time over that
// of one pass down the chain (reading each panel's bounds).

#include "BenchSupport.h"

#include <mirage/core/Forms.h>
#include <mirage/core/Timer.h>
#include <mirage/display/HeadlessBackend.h>
#include <mirage/stdctrls/Edit.h>
#include <mirage/stdctrls/Panel.h>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

using namespace Rtl;

namespace {

std::string LongText(int Chars) {
    static const char* const Words[] = {"mim", "iii", "WWm", "lilt", "Qxy", "a", "mmmm"};
    std::string S;
    for (int I = 0; int(S.size()) < Chars; ++I) {
        S += Words[I % 7];
        S += ' ';
    }
    S.resize(std::size_t(Chars));
    return S;
}

void EditClickCase(benchmark::State& State) {
    const int Chars = int(State.range(0));
    TForm Form(nullptr);
    Form.SetBounds(0, 0, 320, 40);
    THeadlessBackend H(Form);
    auto* Edit = new TEdit(&Form);
    Edit->SetBounds(10, 10, 300, 21);
    Edit->SetParent(&Form);
    const std::string Text = LongText(Chars);
    Edit->SetText(Text);
    Edit->SetFocus();
    Edit->SetSelStart(Chars);
    H.Paint();
    if (Edit->ScrollX() == 0)
        State.SkipWithError("the edit did not scroll to the end of its text");
    TCanvas& C = Form.Canvas();
    C.Font().Assign(Edit->Font());
    int X = 0;
    const Bench::TPaired T = Bench::RunPaired(
        State, 1,
        [&] {
            // Two places in turn, so that every click moves the caret.
            H.Click(X++ % 2 ? 300 : 290, 20);
            H.Paint();
        },
        [&] { benchmark::DoNotOptimize(C.TextWidth(Text)); });
    if (Edit->CaretPos() < Chars - 100)
        State.SkipWithError("the click did not land near the end of the text");
    State.counters["x_measure"] = T.Ratio;
    State.counters["click_us"] = T.Operation / 1e3;
    State.counters["measure_us"] = T.Baseline / 1e3;
}

void DesignerWaitCase(benchmark::State& State) {
    const int Count = int(State.range(0));
    TComponent Owner(nullptr);
    Owner.SetDesigning(true);
    std::vector<TTimer*> Timers;
    for (int I = 0; I < Count; ++I) {
        auto* T = new TTimer(&Owner);
        T->SetInterval(1);
        T->OnTimer = [](TObject*) {};
        Timers.push_back(T);
    }
    const Bench::TPaired T = Bench::RunPaired(
        State, 1, [&] { ApplicationTimers().Advance(100); },
        [&] {
            std::uint64_t Sum = 0;
            for (const TTimer* Timer : Timers)
                Sum += Timer->Interval();
            benchmark::DoNotOptimize(Sum);
        });
    State.counters["x_pass"] = T.Ratio;
    State.counters["wait_us"] = T.Operation / 1e3;
}

void LongestWaitCase(benchmark::State& State) {
    TComponent Owner(nullptr);
    Owner.SetDesigning(true);
    auto* Timer = new TTimer(&Owner);
    Timer->SetInterval(1);
    Timer->OnTimer = [](TObject*) {};
    const Bench::TPaired T = Bench::RunPaired(
        State, 16, [&] { ApplicationTimers().Advance(2147483647); },
        [&] { ApplicationTimers().Advance(1); });
    State.counters["x_short"] = T.Ratio;
    State.counters["wait_ns"] = T.Operation;
}

void FiringWaitCase(benchmark::State& State) {
    const int Count = int(State.range(0));
    TComponent Owner(nullptr);
    std::uint64_t Ticks = 0;
    for (int I = 0; I < Count; ++I) {
        auto* T = new TTimer(&Owner);
        T->SetInterval(10);
        T->OnTimer = [&Ticks](TObject*) { ++Ticks; };
    }
    TNotifyEvent Handler;
    Handler = [&Ticks](TObject*) { ++Ticks; };
    const std::uint64_t Calls = std::uint64_t(Count) * 10;
    const Bench::TPaired T = Bench::RunPaired(
        State, 1, [&] { ApplicationTimers().Advance(100); },
        [&] {
            for (std::uint64_t I = 0; I < Calls; ++I)
                Handler(nullptr);
        });
    benchmark::DoNotOptimize(Ticks);
    State.counters["x_calls"] = T.Ratio;
    State.counters["ns_per_tick"] = T.Operation / double(Calls);
}

void NestedLayoutCase(benchmark::State& State) {
    const int Count = int(State.range(0));
    TForm Form(nullptr);
    Form.SetBounds(0, 0, 200, 100);
    std::vector<TPanel*> Panels;
    TWinControl* Parent = &Form;
    for (int I = 0; I < Count; ++I) {
        auto* P = new TPanel(&Form);
        P->SetBevelOuter(TPanelBevel::bvNone);
        if (I == 0)
            P->SetBounds(10, 10, 40, 30);
        else
            P->SetAlign(TAlign::alClient);
        P->SetParent(Parent);
        Panels.push_back(P);
        Parent = P;
    }
    int Turn = 0;
    const Bench::TPaired T = Bench::RunPaired(
        State, 1,
        [&] {
            const int W = Turn++ % 2 ? 40 : 41;
            Panels.front()->SetBounds(10, 10, W, 30);
        },
        [&] {
            long long Sum = 0;
            for (const TPanel* P : Panels)
                Sum += P->BoundsRect().Right;
            benchmark::DoNotOptimize(Sum);
        },
        [&] { Form.Update(); });
    if (Panels.back()->Width() != Panels.front()->Width())
        State.SkipWithError("the deepest panel does not fill the chain");
    State.counters["x_pass"] = T.Ratio;
    State.counters["ns_per_panel"] = T.Operation / Count;
}

} // namespace

int main(int argc, char** argv) {
    benchmark::RegisterBenchmark("EditClick", EditClickCase)
        ->ArgName("Chars")
        ->Arg(20000)
        ->Arg(100000)
        ->Arg(200000)
        ->UseManualTime()
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("TimerWait/Designer", DesignerWaitCase)
        ->ArgName("Timers")
        ->Arg(10000)
        ->UseManualTime()
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("TimerWait/LongestInDesigner", LongestWaitCase)
        ->UseManualTime()
        ->Iterations(200)
        ->Unit(benchmark::kNanosecond);
    benchmark::RegisterBenchmark("TimerWait/Firing", FiringWaitCase)
        ->ArgName("Timers")
        ->Arg(10000)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("NestedLayout", NestedLayoutCase)
        ->ArgName("Panels")
        ->Arg(1000)
        ->Arg(10000)
        ->UseManualTime()
        ->Unit(benchmark::kMicrosecond);
    return Bench::RunRegistered(argc, argv);
}
