// The design host under a drag and a paste. Every counter is a figure of one operation (or of
// one call of the baseline): a time is the median over the iterations of its batch's mean, a
// count the mean over all the operations of the run. The time column is the mean over the
// iterations of one operation's time.
//
// Drag/Controls:1000: a 1920 x 1080 designed form of 1,000 overlay controls in the host window;
// the pointer, holding a 25 x 25 TMirageButton, moves one grid step at a time across the form and
// back. One operation is one pointer move through the host window's router (the pane moves the
// control, the designed form repaints what changed, the pane shows it, the host window paints and
// presents) until the pixels are presented. The baseline, in the same run, is one full repaint of
// the designed form, shown through the same pane and window. A move costs a small part of the
// baseline, so each iteration times one baseline against a batch of moves, and the iterations
// together go across the form and back a few times. Counters:
//   move_ms      milliseconds of one move (the goal: under 2)
//   paintall_ms  milliseconds of one full repaint, the baseline
//   x_paintall   a move over a full repaint (the median of the iterations' ratios)
//   painted_px   pixels of the designed form repainted per move (the old and the new rectangle)
//   window_px    pixels of the host window painted per move: those, the handles, and what else
//                follows the move, such as the inspector's Left and Top
//   presents     rectangles presented by the backend per move
//
// Paste/Controls:N: a designed form of N controls (labels, overlay buttons, edit boxes), all of
// them selected, copied and pasted in the design host: every pasted name is taken and every
// place is, so each control is renamed and moved a grid step. One operation is one paste, until
// the host has heard of it (the form pane and the inspector follow the new selection); the paste
// is undone after each, untimed. The baseline, in the same run, is the form reader reading the
// same N controls as a new form from text. Counters:
//   paste_ms     milliseconds of one paste
//   read_ms      milliseconds of one read of the same controls, the baseline
//   x_read       a paste over a read (the median of the iterations' ratios; about the same for
//                every N when a paste costs what its controls do)
//
// Both run a fixed count of iterations, the whole program in a few seconds.

#include "BenchSupport.h"

#include <design/DesignHost.h>
#include <design/Designer.h>
#include <design/FormPane.h>

#include <mirage/controls/MiraCtrl.h>
#include <mirage/core/Clipboard.h>
#include <mirage/core/Forms.h>
#include <mirage/display/HeadlessBackend.h>
#include <mirage/packages/Palette.h>
#include <mirage/stdctrls/Edit.h>
#include <mirage/stdctrls/Label.h>
#include <mirage/streaming/Streaming.h>

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <string>

using namespace Rtl;
using namespace MiraCtrl;
using namespace MirageDesign;

namespace {

constexpr int FormWidth = 1920;
constexpr int FormHeight = 1080;
// Moves timed against each full repaint, and the iterations: together across the form and back
// eight times.
constexpr int DragBatch = 64;
constexpr int DragIterations = 8 * 2 * (FormWidth - 16 * GridStep) / GridStep / DragBatch;

std::unique_ptr<TForm> BuildForm(int Controls, TMirageButton*& Dragged) {
    auto Form = std::make_unique<TForm>(nullptr);
    Form->SetName("Big");
    Form->SetClientWidth(FormWidth);
    Form->SetClientHeight(FormHeight);
    std::mt19937 Random(7);
    const TColor Colors[] = {clRed, clLime, clBlue, clYellow, clAqua, clFuchsia, clTeal};
    for (int I = 0; I < Controls; ++I) {
        TControl* C = nullptr;
        switch (I % 3) {
        case 0: {
            auto* L = new TMirageLabel(Form.get());
            L->SetCaption("Label");
            L->SetMirageMode(TMirageCopyMode(Random() % MirageCopyModeCount));
            C = L;
            break;
        }
        case 1: {
            auto* B = new TMirageButton(Form.get());
            B->SetColorBtn(Colors[Random() % std::size(Colors)]);
            B->SetMirageMode(TMirageCopyMode(Random() % MirageCopyModeCount));
            C = B;
            break;
        }
        default: {
            auto* S = new TMiraSpeedBtn(Form.get());
            S->SetCaption("Go");
            S->SetMirageMode(TMirageCopyMode(Random() % MirageCopyModeCount));
            C = S;
            break;
        }
        }
        C->SetName(C->ClassName().substr(1) + std::to_string(I + 1));
        C->SetBounds(int(Random() % (FormWidth - 60)), int(Random() % (FormHeight - 30)), 40, 22);
        C->SetParent(Form.get());
    }
    Dragged = new TMirageButton(Form.get());
    Dragged->SetName("Dragged");
    Dragged->SetColorBtn(clLime);
    Dragged->SetBounds(8 * GridStep, FormHeight / 2, 25, 25);
    Dragged->SetParent(Form.get());
    return Form;
}

void DragCase(benchmark::State& State) {
    TMirageButton* Dragged = nullptr;
    std::unique_ptr<TForm> Built = BuildForm(int(State.range(0)), Dragged);
    TForm& Designed = *Built;
    // Every pixel the designed form repaints, counted before the pane sees it.
    double Painted = 0;
    Designed.OnPainted = [&](const TRect& R) { Painted += double(R.Width()) * R.Height(); };
    TDesignHost Host(std::make_unique<TDesigner>(std::move(Built), "big.dfm", TFormEncoding::Text));
    // A window that shows the whole form beside the inspector.
    Host.Window().SetBounds(0, 0, FormWidth + 320, FormHeight + 120);
    // And every pixel of the host window painted (the backend presents each one after).
    double WindowPainted = 0;
    Host.Window().OnPainted = [&](const TRect& R) {
        WindowPainted += double(R.Width()) * R.Height();
    };
    THeadlessBackend Backend(Host.Window());
    Backend.Paint();
    Host.Designer().Select(Dragged);
    Backend.Paint();

    const TPoint Grab = Host.FormToWindow({Dragged->Left() + 12, Dragged->Top() + 12});
    const int StartLeft = Dragged->Left();
    Backend.Move(Grab.X, Grab.Y);
    Backend.Press(TMouseButton::mbLeft, Grab.X, Grab.Y);
    int Step = 0, Way = 1;
    const int Steps = (FormWidth - 16 * GridStep) / GridStep;
    // What the moves paint and present; the baseline's own is counted apart.
    double Moves = 0, Repaints = 0, RepaintPainted = 0;
    int RepaintPresents = 0;
    // Whether, after a batch, the button was ever found elsewhere than under the pointer, or the
    // form had repainted nothing for the batch's moves.
    bool Strayed = false, Unpainted = false;
    double PaintedBefore = 0;
    const int PresentsBefore = Backend.PresentCount();
    Painted = 0;
    WindowPainted = 0;
    const Bench::TPaired T = Bench::RunPaired(
        State, Bench::TBatch(DragBatch, 1),
        [&] {
            Step += Way;
            if (Step == Steps || Step == 0)
                Way = -Way;
            Backend.Move(Grab.X + Step * GridStep, Grab.Y, ssLeft);
            Backend.Paint();
            ++Moves;
        },
        [&] {
            // The whole form repainted and shown through the same pane and window.
            const double Keep = Painted, KeepWindow = WindowPainted;
            const int KeepPresents = Backend.PresentCount();
            Designed.PaintAll();
            Backend.Paint();
            RepaintPainted += Painted - Keep;
            RepaintPresents += Backend.PresentCount() - KeepPresents;
            Painted = Keep;
            WindowPainted = KeepWindow;
            ++Repaints;
        },
        [&] {
            if (Dragged->Left() != StartLeft + Step * GridStep)
                Strayed = true;
            if (Painted == PaintedBefore)
                Unpainted = true;
            PaintedBefore = Painted;
        });
    Backend.Release(TMouseButton::mbLeft, Grab.X + Step * GridStep, Grab.Y);
    // A drag that moved nothing, or a baseline that painted less than the form, timed nothing
    // worth a ratio.
    if (Strayed)
        State.SkipWithError("the button did not follow the pointer");
    if (Unpainted)
        State.SkipWithError("a batch of moves repainted nothing of the form");
    if (Moves != Repaints * DragBatch)
        State.SkipWithError("the full repaints were not timed one to a batch of moves");
    if (RepaintPainted < Repaints * FormWidth * FormHeight)
        State.SkipWithError("the full repaint did not repaint the whole form");
    State.counters["move_ms"] = T.Operation / 1e6;
    State.counters["paintall_ms"] = T.Baseline / 1e6;
    State.counters["x_paintall"] = T.Ratio;
    State.counters["painted_px"] = Painted / Moves;
    State.counters["window_px"] = WindowPainted / Moves;
    State.counters["presents"] =
        double(Backend.PresentCount() - PresentsBefore - RepaintPresents) / Moves;
}

// A form of N controls on a grid of their own, named as the designer names them.
std::unique_ptr<TForm> PasteForm(int Controls) {
    auto Form = std::make_unique<TForm>(nullptr);
    Form->SetName("Pasted");
    // Small, so that the form's own surface costs little beside its controls.
    Form->SetClientWidth(320);
    Form->SetClientHeight(240);
    for (int I = 0; I < Controls; ++I) {
        TControl* C = nullptr;
        switch (I % 3) {
        case 0:
            C = new TLabel(Form.get());
            break;
        case 1:
            C = new TMirageButton(Form.get());
            break;
        default:
            C = new TEdit(Form.get());
            break;
        }
        C->SetName(C->ClassName().substr(1) + std::to_string(I + 1));
        C->SetBounds(8 + (I % 40) * 48, 8 + (I / 40) * 24, 40, 20);
        C->SetParent(Form.get());
    }
    return Form;
}

void PasteCase(benchmark::State& State) {
    const int N = int(State.range(0));
    TMemoryClipboard Board;
    TClipboardInUse UseBoard(&Board);
    TDesignHost Host(std::make_unique<TDesigner>(PasteForm(N), "pasted.dfm", TFormEncoding::Text));
    TDesigner& D = Host.Designer();
    D.SelectRect(D.Form(), Rect(0, 0, 1 << 20, 1 << 20));
    D.CopySelection();
    const std::string Text = WriteFormText(D.Form());
    if (ReadFormFromString(Text)->ComponentCount() != N)
        State.SkipWithError("the form read back does not hold the controls");
    const Bench::TPaired T = Bench::RunPaired(
        State, 1,
        [&] {
            D.Paste();
            if (D.Form().ComponentCount() != 2 * N)
                State.SkipWithError("the paste did not paste them all");
        },
        [&] {
            std::unique_ptr<TComponent> Read = ReadFormFromString(Text);
            benchmark::DoNotOptimize(Read.get());
        },
        [&] { D.Undo(); });
    State.counters["paste_ms"] = T.Operation / 1e6;
    State.counters["read_ms"] = T.Baseline / 1e6;
    State.counters["x_read"] = T.Ratio;
}

} // namespace

int main(int argc, char** argv) {
    MiraCtrl::Register();
    RegisterStandardComponents();
    benchmark::RegisterBenchmark("Paste/Controls", PasteCase)
        ->Arg(500)
        ->Arg(1000)
        ->Arg(2000)
        ->Arg(4000)
        ->UseManualTime()
        ->Iterations(9)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Drag/Controls", DragCase)
        ->Arg(1000)
        ->UseManualTime()
        ->Iterations(DragIterations)
        ->Unit(benchmark::kMillisecond);
    return Bench::RunRegistered(argc, argv);
}
