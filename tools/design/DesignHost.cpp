#include "DesignHost.h"

#include "Designer.h"
#include "FormPane.h"
#include "Inspector.h"
#include "PaletteBar.h"

#include <mirage/base/Keys.h>
#include <mirage/packages/Palette.h>
#include <mirage/stdctrls/Edit.h>
#include <mirage/stdctrls/Panel.h>

#include <algorithm>
#include <filesystem>

namespace MirageDesign {

using namespace Rtl;

namespace {

constexpr int PaletteHeight = 64;
constexpr int InspectorWidth = 260;
constexpr int StatusHeight = 20;
// Room around the designed form in the pane when the window is made to fit it.
constexpr int PaneMargin = 2 * GridStep + 16;
constexpr const char* UnsavedWarning =
    "unsaved changes: Ctrl+S saves them; close again to discard them";

// A part of the host window, along one of its sides (Size across it) or filling what is left.
template <class T> T* Docked(TCustomForm& Window, const char* Name, TAlign Align, int Size) {
    auto* C = new T(&Window);
    C->SetName(Name);
    C->SetAlign(Align);
    // Size counts only across the docked side; with alClient it is ignored, which is why the pane
    // passes 0.
    if (Align == TAlign::alTop || Align == TAlign::alBottom)
        C->SetHeight(Size);
    else if (Align == TAlign::alLeft || Align == TAlign::alRight)
        C->SetWidth(Size);
    C->SetParent(&Window);
    return C;
}

} // namespace

TDesignHost::TDesignHost(std::unique_ptr<TDesigner> Designer)
    : FDesigner(std::move(Designer)), FWindow(std::make_unique<TForm>(nullptr)) {
    TCustomForm& Designed = FDesigner->Form();
    FWindow->SetName("DesignHost");
    // Large enough for the designed form beside the inspector, within a usual screen.
    const int Width = std::clamp(Designed.Width() + PaneMargin + InspectorWidth, 960, 1600);
    const int Height =
        std::clamp(Designed.Height() + PaneMargin + PaletteHeight + StatusHeight, 720, 1000);
    FWindow->SetBounds(40, 40, Width, Height);

    FPalette = Docked<TPaletteBar>(*FWindow, "Palette", TAlign::alTop, PaletteHeight);
    FStatus = Docked<TPanel>(*FWindow, "Status", TAlign::alBottom, StatusHeight);
    FStatus->SetBevelOuter(TPanelBevel::bvLowered);
    FStatus->SetAlignment(TAlignment::taLeftJustify);
    FStatus->SetCaption("");
    FInspector = Docked<TObjectInspector>(*FWindow, "Inspector", TAlign::alRight, InspectorWidth);
    FPane = Docked<TFormPane>(*FWindow, "Pane", TAlign::alClient, 0);

    FDesigner->OnChange = [this] {
        // A change withdraws a warning about closing: the next close asks again, and the status
        // line no longer tells of changes that may be gone (an undo back to the saved form).
        if (FCloseWarned) {
            FCloseWarned = false;
            if (Status() == " " + std::string(UnsavedWarning))
                ShowStatus("");
        }
        FInspector->Refresh();
        FWindow->SetCaption(Title());
        if (OnChanged)
            OnChanged();
    };
    FDesigner->OnSelectionChange = [this] {
        FInspector->Refresh();
        if (OnChanged)
            OnChanged();
    };
    FInspector->SetDesigner(FDesigner.get());
    FPane->Attach(FDesigner.get(), FPalette);
    FPalette->Rebuild();

    // The host's own keys come before those of the control with the focus.
    FWindow->SetKeyPreview(true);
    FWindow->OnKeyDown = [this](TObject*, std::uint16_t& Key, TShiftState Shift) {
        if (Key == 'S' && (Shift & ssCtrl) && !(Shift & (ssAlt | ssShift))) {
            Key = 0;
            // What is being typed in the inspector goes in first; a refused value stays out.
            FInspector->CommitEdit();
            Save();
        } else if (Key == 'Q' && (Shift & ssCtrl) && !(Shift & (ssAlt | ssShift))) {
            Key = 0;
            if (OnQuit && CanClose())
                OnQuit();
        } else if (Key == 'Z' && (Shift & ssCtrl) && !(Shift & ssAlt) && !EditBoxFocused()) {
            // Undo and redo wherever the focus is, but in an edit box, which has its own.
            Key = 0;
            Guarded([&] {
                if (Shift & ssShift)
                    FDesigner->Redo();
                else
                    FDesigner->Undo();
            });
            FPane->Sync();
        }
    };
    // What an edit on the form refuses is told in the status line; the form stays as it was.
    FPane->OnProblem = [this](const std::string& Message) { ShowStatus(Message); };
    FWindow->SetCaption(Title());
    FPane->SetFocus();
}

TDesignHost::~TDesignHost() {
    // The views let go of the designer before it goes.
    FPane->Attach(nullptr, nullptr);
    FInspector->SetDesigner(nullptr);
    // The callbacks use the inspector and the window, so they are cleared before the window is
    // destroyed. The reset is explicit because members would otherwise go only after this body, in
    // their declaration order reversed.
    FDesigner->OnChange = nullptr;
    FDesigner->OnSelectionChange = nullptr;
    FWindow.reset();
}

TScriptHost TDesignHost::ScriptHost() {
    // A script's edits raise what they refuse, to be told at their lines.
    FRaise = true;
    FPane->OnProblem = nullptr;
    TScriptHost S;
    S.Verbs.push_back({"palette", [this](const TScriptEvent& E) {
                           if (E.Value.empty() || E.Value.find(' ') != std::string::npos)
                               throw EConvertError("expected 'palette CLASS'");
                           FPalette->ClickClass(E.Value);
                       }});
    S.Verbs.push_back({"inspect", [this](const TScriptEvent& E) {
                           const std::size_t Space = E.Value.find(' ');
                           if (E.Value.empty() || Space == std::string::npos)
                               throw EConvertError("expected 'inspect PROPERTY VALUE'");
                           FInspector->EditRow(E.Value.substr(0, Space), E.Value.substr(Space + 1));
                       }});
    // A point on the form that is out of the pane's view is scrolled to first, as a user would.
    S.MapPoint = [this](TPoint P) {
        FPane->ShowPoint(P);
        return FormToWindow(P);
    };
    S.SetRoot = &FDesigner->Form();
    return S;
}

std::vector<std::string> TDesignHost::WhereLines(bool Palette) {
    std::vector<std::string> Lines;
    auto Add = [&](const std::string& What, const TControl& C, const TRect& R) {
        // The rectangle is relative to its control, so the control's position is added to the
        // middle: Left 700 with a rectangle from 100 to 200 gives 850.
        Lines.push_back("where " + What + " " + std::to_string(C.Left() + (R.Left + R.Right) / 2) +
                        " " + std::to_string(C.Top() + (R.Top + R.Bottom) / 2));
    };
    const TPoint Origin = FormToWindow({0, 0});
    Lines.push_back("where form " + std::to_string(Origin.X) + " " + std::to_string(Origin.Y));
    if (Palette) {
        // Each page is made active before its buttons are measured, and the user's page is put
        // back after the loop.
        const int Active = FPalette->ActivePage();
        for (int P = 0; P < FPalette->PageCount(); ++P) {
            Add("tab " + FPalette->PageName(P), *FPalette, FPalette->TabRect(P));
            const TPalettePage* Page = FindPalettePage(FPalette->PageName(P));
            if (!Page)
                continue;
            FPalette->SetActivePage(P);
            // Button 0 stands for no item, so button B belongs to item B - 1. The double bound
            // keeps both indexes valid if the counts differ.
            for (int B = 1; B < FPalette->ButtonCount() && B <= int(Page->Items.size()); ++B)
                Add("palette " + Page->Items[std::size_t(B - 1)].Class->Name, *FPalette,
                    FPalette->ButtonRect(B));
        }
        FPalette->SetActivePage(Active);
    }
    for (const TInspectorRow& Row : FInspector->Rows())
        if (const TRect R = FInspector->ValueRect(Row.Path); !R.IsEmpty())
            Add("inspector " + Row.Path, *FInspector, R);
    return Lines;
}

TPoint TDesignHost::FormToWindow(TPoint P) const {
    const TPoint InPane = FPane->FormToPane(P);
    return {AddCoord(InPane.X, FPane->Left()), AddCoord(InPane.Y, FPane->Top())};
}

std::string TDesignHost::Title() const {
    const std::string File = std::filesystem::path(FDesigner->FileName()).filename().string();
    // A form MainForm saved in forms/main.frm reads "MainForm - main.frm", with " *" added while
    // modified; an unnamed form shows the file name alone.
    std::string T =
        FDesigner->Form().Name().empty() ? File : FDesigner->Form().Name() + " - " + File;
    if (FDesigner->Modified())
        T += " *";
    return T;
}

void TDesignHost::SetProblems(std::vector<std::string> Lines) {
    FPalette->SetProblems(std::move(Lines));
}

void TDesignHost::ShowStatus(const std::string& Text) {
    FStatus->SetCaption(" " + Text);
}

// The text comes back with the leading space that ShowStatus puts before it.
const std::string& TDesignHost::Status() const {
    return FStatus->Caption();
}

// Failures are caught here whatever FRaise says, so callers, scripts included, must look at the
// result.
bool TDesignHost::Save() {
    try {
        FDesigner->Save();
        ShowStatus("saved " + FDesigner->FileName());
        FWindow->SetCaption(Title());
        return true;
    } catch (const Exception& E) {
        ShowStatus(E.what());
        return false;
    }
}

bool TDesignHost::EditBoxFocused() const {
    // The cast also gives null when no control is active, so undo then goes to the designer.
    return dynamic_cast<const TEdit*>(FWindow->ActiveControl()) != nullptr;
}

void TDesignHost::Guarded(const std::function<void()>& Edit) {
    try {
        Edit();
    } catch (const Exception& E) {
        // Rethrowing with a bare throw keeps the exception's original type for the script runner.
        if (FRaise)
            throw;
        ShowStatus(E.what());
    }
}

bool TDesignHost::WarnBeforeClose() {
    if (FCloseWarned)
        return true;
    FCloseWarned = true;
    ShowStatus(UnsavedWarning);
    return false;
}

bool TDesignHost::CanClose() {
    if (!FDesigner->Modified())
        return true;
    // With unsaved changes and no ConfirmClose set, the answer is no, so edits are not dropped
    // unasked.
    return ConfirmClose && ConfirmClose();
}

} // namespace MirageDesign
