// Text form files of 10,000 components, read into components and written back, against a plain
// pass over the same bytes (counting their lines) measured in the same run.
//
// The file is made here: a form of 40 panels holding 9,960 TMirageLabels, TMirageButtons and
// TMiraSpeedBtns with the properties a designer leaves on them (bounds, captions, colours and
// copy modes, fonts on some, groups, click handlers, a small glyph on one speed button in 25),
// written once by the form writer so that the text is in the writer's own layout.
//
// Read/TextForm10000: text to a new form with all its components (parse, check, create, set
// properties, bind handlers, Loaded; destroying the form afterwards is not timed).
// Write/TextForm10000: the form back to text. Each reports MB/s of form text (goal: at least 20),
// components per second, and x_lines, the time of the operation over the time of counting the
// lines of the same text, the two timed in alternation.
//
// Read/GroupedMirageButtons16000, Read/GroupedSpeedButtons16000: a form of 16,000 buttons of one
// kind, all in one group with one of them stored down, against the same form without the group
// (no GroupIndex, no Down), read in alternation. x_ungrouped is the time of the grouped read over
// the ungrouped one (goal: at most 1.5): the members of a group find it without a walk over
// their siblings for each.

#include "BenchSupport.h"

#include <mirage/controls/MiraCtrl.h>
#include <mirage/core/Forms.h>
#include <mirage/stdctrls/Panel.h>
#include <mirage/stdctrls/SpeedButton.h>
#include <mirage/streaming/Streaming.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <string_view>

using namespace Rtl;
using namespace MiraCtrl;

namespace {

constexpr int Panels = 40;
constexpr int ControlsPerPanel = 249; // 40 panels + 9,960 controls = 10,000 components

const char* const Words[] = {"OK",       "Cancel", "Apply",  "Help",   "&File", "Edit",
                             "Customer", "Name",   "Amount", "Total:", "Date",  "&Print"};
const TColor Colours[] = {clRed, clLime, clYellow, clAqua, clSilver, clTeal, 0x00C08040};

std::string Caption(std::mt19937& Random) {
    std::string S = Words[Random() % std::size(Words)];
    if (Random() % 2)
        S += std::string(" ") + Words[Random() % std::size(Words)];
    return S;
}

TMirageCopyMode Mode(std::mt19937& Random) {
    return TMirageCopyMode(Random() % MirageCopyModeCount);
}

void NoHandler(TObject*, const TEventArgs&) {}

// Binds a click handler by name, as the reader does.
void SetClick(TComponent& C, const std::string& Name) {
    C.ClassInfo().FindProperty("OnClick")->SetEvent(C, Name, NoHandler);
}

TFormReadOptions ReadOptions() {
    TFormReadOptions Options;
    Options.FileName = "bench.dfm";
    Options.ResolveHandler = [](const std::string&) { return THandler(NoHandler); };
    return Options;
}

// The form text: built in code, then written.
std::string MakeFormText() {
    RegisterClasses();
    std::mt19937 Random(99);
    TForm Form(nullptr);
    Form.SetName("BenchForm");
    Form.SetStreamedClassName("TBenchForm");
    Form.SetBounds(0, 0, 1920, 1080);
    TBitmap Glyph(16, 16);
    for (int Y = 0; Y < 16; ++Y)
        for (int X = 0; X < 16; ++X)
            Glyph.ScanLine(Y)[X] = (X == Y || X + Y == 15) ? 0x00000080u : 0x00C0C0C0u;
    int Count = 0;
    for (int P = 0; P < Panels; ++P) {
        auto* Panel = new TPanel(&Form);
        Panel->SetName("Panel" + std::to_string(P + 1));
        Panel->SetBounds((P % 8) * 240, (P / 8) * 216, 236, 212);
        Panel->SetParent(&Form);
        for (int I = 0; I < ControlsPerPanel; ++I) {
            const std::string N = std::to_string(++Count);
            const int X = int(Random() % 200), Y = int(Random() % 190);
            switch (I % 3) {
            case 0: {
                auto* L = new TMirageLabel(&Form);
                L->SetName("Label" + N);
                L->SetParent(Panel);
                L->SetLeft(X);
                L->SetTop(Y);
                L->SetCaption(Caption(Random));
                L->SetTransparent(Random() % 4 != 0);
                L->SetMirageMode(Mode(Random));
                L->SetColor(Colours[Random() % std::size(Colours)]);
                if (Random() % 5 == 0) {
                    L->Font().SetHeight(-13);
                    L->Font().SetStyle(FontStyleBit(TFontStyle::fsBold));
                }
                if (Random() % 6 == 0)
                    SetClick(*L, "Label" + N + "Click");
                break;
            }
            case 1: {
                auto* B = new TMirageButton(&Form);
                B->SetName("Button" + N);
                B->SetParent(Panel);
                B->SetBounds(X, Y, 25 + int(Random() % 3) * 25, 25);
                B->SetCaption(Caption(Random));
                B->SetColorBtn(Colours[Random() % std::size(Colours)]);
                B->SetMirageMode(Mode(Random));
                B->SetFlat(Random() % 4 == 0);
                if (Random() % 5 == 0)
                    B->SetGroupIndex(1 + int(Random() % 3));
                SetClick(*B, "Button" + N + "Click");
                break;
            }
            default: {
                auto* S = new TMiraSpeedBtn(&Form);
                S->SetName("SpeedBtn" + N);
                S->SetParent(Panel);
                S->SetBounds(X, Y, 23 + int(Random() % 3) * 20, 22);
                S->SetCaption(Random() % 3 == 0 ? std::string() : Caption(Random));
                S->SetColorBtn(Colours[Random() % std::size(Colours)]);
                S->SetMirageMode(Mode(Random));
                S->SetFlat(Random() % 2 == 0);
                if (Random() % 4 == 0) {
                    S->SetGroupIndex(1 + int(Random() % 4));
                    S->SetAllowAllUp(true);
                }
                if (Random() % 25 == 0)
                    S->SetGlyph(Glyph);
                SetClick(*S, "SpeedBtn" + N + "Click");
                break;
            }
            }
        }
    }
    return WriteFormText(Form);
}

const std::string& FormText() {
    static const std::string Text = MakeFormText();
    return Text;
}

std::int64_t CountLines(std::string_view Text) {
    return std::count(Text.begin(), Text.end(), '\n');
}

void Report(benchmark::State& State, const Bench::TPaired& T, std::size_t Bytes,
            std::int64_t Components) {
    State.counters["MB_per_s"] = double(Bytes) / T.Operation * 1e9 / 1e6;
    State.counters["components_per_s"] = double(Components) / T.Operation * 1e9;
    State.counters["x_lines"] = T.Ratio;
    State.counters["lines_MB_per_s"] = double(Bytes) / T.Baseline * 1e9 / 1e6;
    State.counters["components"] = double(Components);
    State.counters["text_MB"] = double(Bytes) / 1e6;
}

void ReadCase(benchmark::State& State) {
    const std::string& Text = FormText();
    const TFormReadOptions Options = ReadOptions();
    std::unique_ptr<TComponent> Root;
    std::int64_t Components = 0;
    const Bench::TPaired T = Bench::RunPaired(
        State, 1, [&] { Root.reset(ReadFormFromString(Text, nullptr, Options)); },
        [&] { benchmark::DoNotOptimize(CountLines(Text)); },
        [&] {
            Components = std::int64_t(Root->ComponentCount());
            Root.reset(); // the form is destroyed outside the timing
        });
    Report(State, T, Text.size(), Components);
}

void WriteCase(benchmark::State& State) {
    const std::string& Text = FormText();
    std::unique_ptr<TComponent> Root(ReadFormFromString(Text, nullptr, ReadOptions()));
    std::string Out;
    const Bench::TPaired T = Bench::RunPaired(
        State, 1, [&] { Out = WriteFormText(*Root); },
        [&] { benchmark::DoNotOptimize(CountLines(Text)); });
    if (Out != Text)
        State.SkipWithError("the form did not write back as it was read");
    Report(State, T, Out.size(), std::int64_t(Root->ComponentCount()));
}

constexpr int GroupMembers = 16000;

// GroupMembers buttons of class TButton on one form; with Grouped, all in group 1 and the one in
// the middle down.
template <class TButton> std::string MakeGroupText(bool Grouped) {
    RegisterClasses();
    TForm Form(nullptr);
    Form.SetName("GroupForm");
    Form.SetBounds(0, 0, 1920, 1080);
    for (int I = 0; I < GroupMembers; ++I) {
        auto* B = new TButton(&Form);
        B->SetName("Button" + std::to_string(I + 1));
        B->SetParent(&Form);
        B->SetBounds((I % 64) * 30, (I / 64) % 36 * 30, 25, 25);
        if (Grouped) {
            B->SetGroupIndex(1);
            if (I == GroupMembers / 2)
                B->SetDown(true);
        }
    }
    return WriteFormText(Form);
}

template <class TButton> void GroupCase(benchmark::State& State) {
    const std::string Grouped = MakeGroupText<TButton>(true);
    const std::string Ungrouped = MakeGroupText<TButton>(false);
    const TFormReadOptions Options = ReadOptions();
    std::unique_ptr<TComponent> Root, Plain;
    // Both forms are destroyed outside the timing.
    const Bench::TPaired T = Bench::RunPaired(
        State, 1, [&] { Root.reset(ReadFormFromString(Grouped, nullptr, Options)); },
        [&] { Plain.reset(ReadFormFromString(Ungrouped, nullptr, Options)); },
        [&] {
            auto* Middle = dynamic_cast<TButton*>(
                Root->FindComponent("Button" + std::to_string(GroupMembers / 2 + 1)));
            if (!Middle || !Middle->Down())
                State.SkipWithError("the stored Down did not survive the read");
            Root.reset();
            Plain.reset();
        });
    State.counters["x_ungrouped"] = T.Ratio;
    State.counters["grouped_ms"] = T.Operation / 1e6;
    State.counters["ungrouped_ms"] = T.Baseline / 1e6;
}

} // namespace

int main(int argc, char** argv) {
    // Long enough for a dozen reads or more, so the median does not rest on three.
    benchmark::RegisterBenchmark("Read/TextForm10000", ReadCase)
        ->UseManualTime()
        ->MinTime(2.0)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Write/TextForm10000", WriteCase)
        ->UseManualTime()
        ->MinTime(1.0)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Read/GroupedMirageButtons16000", GroupCase<TMirageButton>)
        ->UseManualTime()
        ->MinTime(1.0)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Read/GroupedSpeedButtons16000", GroupCase<TSpeedButton>)
        ->UseManualTime()
        ->MinTime(1.0)
        ->Unit(benchmark::kMillisecond);
    return Bench::RunRegistered(argc, argv);
}
