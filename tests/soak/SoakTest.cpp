// A seeded random soak: a form of a few hundred buttons of both kinds, in groups on the form and
// on four panels, driven by a long stream of pointer and keyboard input mixed with property
// changes, reparenting, destruction and creation. After every event the button model's
// invariants, the router's view of the pointer and the painted surface are checked.
//
// MIRAGE_SOAK_SEED picks the stream and MIRAGE_SOAK_EVENTS its length; a failure names both
// and the events just before it, so that it replays.

#include "TestSupport.h"
#include <mirage/controls/MiraCtrl.h>
#include <mirage/core/Forms.h>
#include <mirage/core/Mouse.h>
#include <mirage/display/HeadlessBackend.h>
#include <mirage/graphics/Png.h>
#include <mirage/stdctrls/Panel.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

using namespace Rtl;
using namespace MiraCtrl;

namespace {

std::uint64_t EnvOr(const char* Name, std::uint64_t Default) {
    const char* V = std::getenv(Name);
    return V && *V ? std::strtoull(V, nullptr, 0) : Default;
}

class TSoak;

// A button that tells the soak when it sends its group message: it is among the receivers of
// its own broadcast.
template <class Base> class TObserved : public Base {
public:
    TObserved(TComponent* Owner, TSoak* Soak) : Base(Owner), FSoak(Soak) {}
    void WndProc(TMessage& M) override;

private:
    TSoak* FSoak;
};
using TSoakButton = TObserved<TMirageButton>;
using TSoakSpeed = TObserved<TMiraSpeedBtn>;

bool IsMirage(const TControl* C) {
    return dynamic_cast<const TMirageButton*>(C) != nullptr;
}

template <class Fn> auto AsButton(TControl* C, Fn F) {
    if (auto* M = dynamic_cast<TMirageButton*>(C))
        return F(*M);
    return F(*static_cast<TMiraSpeedBtn*>(C));
}

// Where a group may legitimately hold more than one down member, or members that disagree on
// AllowAllUp: after a button joined the parent without a message. A message from a member
// clears what it settles.
struct TGroupFlags {
    bool DownUnsettled = false;
    bool AllowAllUpUnsettled = false;
};

constexpr int FormW = 480, FormH = 360;
constexpr TColor FormColor = 0x00B0C0D0;
const TColor PanelColors[] = {0x00C0E0F0, 0x00E0F0C0, 0x00F0C0E0, 0x00D0D0F0};

class TSoak {
public:
    explicit TSoak(std::uint64_t Seed) : FRandom(Seed) {
        Form = std::make_unique<TForm>(nullptr);
        Form->SetBounds(50, 40, FormW, FormH);
        Form->SetColor(FormColor);
        Parents.push_back(Form.get());
        for (int I = 0; I < 4; ++I) {
            auto* P = new TPanel(Form.get());
            P->SetBounds(10 + (I % 2) * 235, 10 + (I / 2) * 175, 225, 165);
            P->SetBevelOuter(TPanelBevel::bvNone);
            P->SetColor(PanelColors[I]);
            P->SetParent(Form.get());
            Parents.push_back(P);
        }
        for (int I = 0; I < 20; ++I)
            Create(Form.get());
        for (std::size_t P = 1; P < Parents.size(); ++P)
            for (int I = 0; I < 60; ++I)
                Create(Parents[P]);
        H = std::make_unique<THeadlessBackend>(*Form);
        H->Paint();
    }

    std::unique_ptr<TForm> Form;
    std::unique_ptr<THeadlessBackend> H;
    std::vector<TWinControl*> Parents;
    std::deque<std::string> Recent;

    // One random event; returns what it did.
    std::string Step();
    // The first broken invariant, or "".
    std::string Check(bool Thorough);

    void Sent(TControl& Sender) {
        const int Group = AsButton(&Sender, [](auto& B) { return B.GroupIndex(); });
        TGroupFlags& F = FFlags[Key(Sender.Parent(), &Sender, Group)];
        F.AllowAllUpUnsettled = false;
        if (AsButton(&Sender, [](auto& B) { return B.Down(); }))
            F.DownUnsettled = false;
    }

private:
    using TKey = std::tuple<const TWinControl*, bool, int>;
    static TKey Key(const TWinControl* Parent, const TControl* C, int Group) {
        return {Parent, IsMirage(C), Group};
    }

    int Rnd(int N) { return int(FRandom() % std::uint64_t(N)); }
    bool Chance(int Percent) { return Rnd(100) < Percent; }
    TControl* AnyButton() {
        return FButtons.empty() ? nullptr : FButtons[Rnd(int(FButtons.size()))];
    }
    TWinControl* AnyParent() { return Parents[Rnd(int(Parents.size()))]; }
    TPoint AnyPoint() {
        // Now and then outside the window.
        if (Chance(3))
            return {Rnd(FormW + 80) - 40, Rnd(FormH + 80) - 40};
        return {Rnd(FormW), Rnd(FormH)};
    }
    TPoint InsidePoint(TControl* C) {
        const TPoint O = C->FormOrigin();
        return {O.X + Rnd(std::max(1, C->Width())), O.Y + Rnd(std::max(1, C->Height()))};
    }
    // Every press and release comes after a move to its place, as a real pointer's do.
    void MoveTo(TPoint P) {
        FPointer = P;
        H->Move(P.X, P.Y);
    }
    // A mouse button that is held is released before it is pressed again: no pointer presses a
    // button twice.
    void ReleaseIfHeld(TMouseButton B) {
        const TShiftState Bit = B == TMouseButton::mbLeft ? ssLeft : ssRight;
        if (H->Router().ButtonsHeld() & Bit)
            H->Release(B, FPointer.X, FPointer.Y);
    }
    // A press while the other mouse button holds the capture reaches the captured button
    // wherever the pointer is; released there, the button is Up without asking for a paint.
    void NotePressThroughCapture() {
        if (TControl* C = H->Router().Captured(); C && H->Router().ButtonsHeld())
            FMayBeStale.insert_or_assign(C, TFreeTracker(C));
    }

    TControl* Create(TWinControl* Parent);
    void Reparent(TControl* C, TWinControl* To);
    void Destroy(TControl* C);
    // Forgets buttons that user code destroyed.
    void Prune();

    std::string CheckButtons();
    std::string CheckGroups();
    std::string CheckRouter();
    std::string CheckBackground();
    std::string DescribeDifference(const TSurface& A, const TSurface& B);

    std::mt19937_64 FRandom;
    std::vector<TControl*> FButtons;
    std::map<const TControl*, TFreeTracker> FAlive;
    // Buttons that were down when their GroupIndex was set to 0, and so may stay down there.
    std::set<const TControl*> FDownAtZero;
    std::map<TKey, TGroupFlags> FFlags;
    std::map<TControl*, TFreeTracker> FMayBeStale;
    std::vector<std::uint32_t> FWant, FColorRow;
    TPoint FPointer{-1, -1};
    int FCreated = 0;
};

template <class Base> void TObserved<Base>::WndProc(TMessage& M) {
    if (M.Msg == CM_BUTTONPRESSED &&
        M.LParam == reinterpret_cast<std::intptr_t>(static_cast<TComponent*>(this)))
        FSoak->Sent(*this);
    Base::WndProc(M);
}

TControl* TSoak::Create(TWinControl* Parent) {
    const bool Mirage = Chance(50);
    TControl* C = Mirage ? static_cast<TControl*>(new TSoakButton(Form.get(), this))
                         : static_cast<TControl*>(new TSoakSpeed(Form.get(), this));
    FButtons.push_back(C);
    FAlive.emplace(C, TFreeTracker(C));
    const TRect Area = Parent->ClientRect();
    C->SetBounds(Rnd(Area.Width() + 20) - 20, Rnd(Area.Height() + 10) - 10, 12 + Rnd(50),
                 10 + Rnd(25));
    // Accelerators: "&q" marks q, and now and then a caption marks none or its second letter.
    const char First = char('a' + Rnd(26)), Second = char('a' + Rnd(26));
    const int Amp = Rnd(3);
    const std::string Caption = Amp == 0   ? std::string{'&', First, Second}
                                : Amp == 1 ? std::string{First, '&', Second}
                                           : std::string{First, Second};
    C->SetCaption(Caption);
    const int Group = Chance(30) ? 0 : 1 + Rnd(3);
    // Before the parent: no message, so the group it joins is unsettled; after it: a message.
    const bool GroupFirst = Chance(30);
    if (GroupFirst) {
        AsButton(C, [&](auto& B) {
            B.SetGroupIndex(Group);
            B.SetAllowAllUp(Chance(30));
            B.SetDown(Chance(20));
        });
        Reparent(C, Parent);
    } else {
        C->SetParent(Parent);
        AsButton(C, [&](auto& B) {
            B.SetGroupIndex(Group);
            if (Chance(20))
                B.SetDown(true);
        });
    }
    AsButton(C, [&](auto& B) { B.SetFlat(Chance(30)); });
    AsButton(C, [&](auto& B) { B.SetMirageMode(TMirageCopyMode(Rnd(MirageCopyModeCount))); });
    // A few of them act on themselves or others from their own events.
    ++FCreated;
    if (FCreated % 29 == 0)
        C->OnClick = [this, C](TObject*) { Destroy(C); };
    else if (FCreated % 31 == 0)
        C->OnClick = [this, C](TObject*) { Reparent(C, AnyParent()); };
    else if (FCreated % 37 == 0)
        C->OnMouseDown = [this, C](TObject*, TMouseButton, TShiftState, int, int) { Destroy(C); };
    else if (FCreated % 41 == 0)
        C->OnMouseUp = [this, C](TObject*, TMouseButton, TShiftState, int, int) {
            // Another button, perhaps a member of its own group.
            TControl* Other = AnyButton();
            if (Other != C && FAlive.at(Other))
                Destroy(Other);
        };
    return C;
}

void TSoak::Reparent(TControl* C, TWinControl* To) {
    C->SetParent(To);
    const int Group = AsButton(C, [](auto& B) { return B.GroupIndex(); });
    if (Group == 0)
        return;
    TGroupFlags& F = FFlags[Key(To, C, Group)];
    F.AllowAllUpUnsettled = true;
    if (AsButton(C, [](auto& B) { return B.Down(); }))
        F.DownUnsettled = true;
}

void TSoak::Destroy(TControl* C) {
    FDownAtZero.erase(C);
    delete C;
}

void TSoak::Prune() {
    std::erase_if(FButtons, [this](TControl* C) {
        auto It = FAlive.find(C);
        if (It->second)
            return false;
        FAlive.erase(It);
        FDownAtZero.erase(C);
        return true;
    });
}

std::string TSoak::Step() {
    std::ostringstream What;
    const int Roll = Rnd(100);
    TControl* Btn = AnyButton();
    auto Name = [](TControl* C) {
        std::ostringstream S;
        const TPoint O = C->FormOrigin();
        S << (IsMirage(C) ? "mirage " : "speed ") << static_cast<const void*>(C) << " '"
          << C->Caption() << "' at " << O.X << "," << O.Y << " " << C->Width() << "x"
          << C->Height();
        return S.str();
    };
    if (Roll < 22 || !Btn) {
        const TPoint P = Roll % 2 ? AnyPoint() : (Btn ? InsidePoint(Btn) : AnyPoint());
        MoveTo(P);
        What << "move " << P.X << "," << P.Y;
    } else if (Roll < 34) {
        const TPoint P = Chance(50) ? FPointer : InsidePoint(Btn);
        const auto B = Chance(85) ? TMouseButton::mbLeft : TMouseButton::mbRight;
        ReleaseIfHeld(B);
        MoveTo(P);
        H->Advance(Chance(50) ? 40 : 700);
        NotePressThroughCapture();
        H->Press(B, P.X, P.Y);
        What << "press " << int(B) << " at " << P.X << "," << P.Y;
    } else if (Roll < 46) {
        const TPoint P = Chance(50) ? FPointer : AnyPoint();
        const auto B = Chance(85) ? TMouseButton::mbLeft : TMouseButton::mbRight;
        MoveTo(P);
        H->Release(B, P.X, P.Y);
        What << "release " << int(B) << " at " << P.X << "," << P.Y;
    } else if (Roll < 56) {
        const TPoint P = InsidePoint(Btn);
        What << "click " << P.X << "," << P.Y << " on " << Name(Btn);
        ReleaseIfHeld(TMouseButton::mbLeft);
        NotePressThroughCapture();
        FPointer = P;
        H->Click(P.X, P.Y);
    } else if (Roll < 60) {
        const TPoint P = InsidePoint(Btn);
        What << "double click " << P.X << "," << P.Y << " on " << Name(Btn);
        ReleaseIfHeld(TMouseButton::mbLeft);
        NotePressThroughCapture();
        FPointer = P;
        H->DblClick(P.X, P.Y);
    } else if (Roll < 64) {
        const char32_t Ch = U'a' + char32_t(Rnd(26));
        What << "key " << char(Ch);
        H->Key(Ch, Chance(50) ? ssAlt : 0);
    } else if (Roll < 68) {
        What << "enabled " << !Btn->Enabled() << " on " << Name(Btn);
        Btn->SetEnabled(!Btn->Enabled());
    } else if (Roll < 72) {
        const int G = Chance(25) ? 0 : 1 + Rnd(3);
        What << "group " << G << " on " << Name(Btn);
        AsButton(Btn, [&](auto& B) {
            if (G == 0 && B.Down())
                FDownAtZero.insert(Btn);
            B.SetGroupIndex(G);
        });
    } else if (Roll < 76) {
        What << "allow all up on " << Name(Btn);
        AsButton(Btn, [](auto& B) { B.SetAllowAllUp(!B.AllowAllUp()); });
    } else if (Roll < 82) {
        const bool Down = Chance(60);
        What << "down " << Down << " on " << Name(Btn);
        AsButton(Btn, [&](auto& B) { B.SetDown(Down); });
    } else if (Roll < 85) {
        What << "flat on " << Name(Btn);
        AsButton(Btn, [](auto& B) { B.SetFlat(!B.Flat()); });
    } else if (Roll < 88) {
        TWinControl* To = AnyParent();
        What << "reparent " << Name(Btn) << " to " << static_cast<const void*>(To);
        Reparent(Btn, To);
    } else if (Roll < 91) {
        What << "destroy " << Name(Btn);
        Destroy(Btn);
    } else if (Roll < 94) {
        TControl* C = Create(AnyParent());
        What << "create " << Name(C);
    } else if (Roll < 97) {
        const TRect A = Btn->Parent()->ClientRect();
        What << "bounds of " << Name(Btn);
        Btn->SetBounds(Rnd(A.Width()) - 10, Rnd(A.Height()) - 10, 8 + Rnd(60), 8 + Rnd(30));
    } else {
        // The rarer ones.
        TWinControl* Panel = Parents[1 + Rnd(int(Parents.size()) - 1)];
        switch (Rnd(6)) {
        case 0: {
            const int M = Rnd(6) - 3;
            const auto Mode = TMirageCopyMode(Rnd(MirageCopyModeCount));
            What << "margin " << M << ", mode " << int(Mode) << " on " << Name(Btn);
            AsButton(Btn, [&](auto& B) {
                B.SetMargin(M);
                B.SetMirageMode(Mode);
            });
            break;
        }
        case 1:
            What << "visible " << !Btn->Visible() << " on " << Name(Btn);
            Btn->SetVisible(!Btn->Visible());
            break;
        case 2: {
            const bool Front = Chance(50);
            What << (Front ? "to front " : "to back ") << Name(Btn);
            if (Front)
                Btn->Parent()->BringToFront(Btn);
            else
                Btn->Parent()->SendToBack(Btn);
            break;
        }
        case 3:
            What << "caption of " << Name(Btn);
            Btn->SetCaption(Btn->Caption() + char('a' + Rnd(26)));
            break;
        case 4: {
            const TRect R =
                Bounds(Rnd(FormW - 100), Rnd(FormH - 80), 120 + Rnd(150), 90 + Rnd(120));
            What << "panel " << static_cast<const void*>(Panel) << " to " << R.Left << "," << R.Top
                 << " " << R.Width() << "x" << R.Height();
            Panel->SetBounds(R.Left, R.Top, R.Width(), R.Height());
            break;
        }
        case 5:
            What << "panel " << static_cast<const void*>(Panel) << " visible " << !Panel->Visible();
            Panel->SetVisible(!Panel->Visible());
            break;
        }
    }
    Prune();
    H->Paint();
    return What.str();
}

std::string TSoak::CheckButtons() {
    std::ostringstream Bad;
    const TRect FormRect = Form->ClientRect();
    TControl* Captured = H->Router().Captured();
    for (TControl* C : FButtons) {
        const bool Down = AsButton(C, [](auto& B) { return B.Down(); });
        const int Group = AsButton(C, [](auto& B) { return B.GroupIndex(); });
        if (Down && Group == 0 && !FDownAtZero.count(C))
            Bad << "down without a group, never down in one; ";
        // Disabled and painted whole: painting has shown it disabled, or code has put it down
        // since (which paints nothing while it is disabled).
        const TPoint O = C->Parent()->FormOrigin();
        const TRect Parent = IntersectRect(C->Parent()->ClientRect().Offset(O.X, O.Y), FormRect);
        const TRect Own = C->BoundsRect().Offset(O.X, O.Y);
        const bool PaintedWhole = C->Showing() && IntersectRect(Own, Parent) == Own;
        if (auto* M = dynamic_cast<TMirageButton*>(C)) {
            if (M->State() == ButtonState::Exclusive && !Down)
                Bad << "Exclusive while not Down; ";
            // (Pressed may outlive its press: a grouped button that the press reached through
            // the capture, released where it was pressed outside, keeps its look.)
            if (M->Tracking() && Captured != C)
                Bad << "Tracking without the capture; ";
            if (M->Margin() < -1)
                Bad << "Margin " << M->Margin() << "; ";
            if (M->RopCode() != MirageRopCodes[std::size_t(M->MirageMode())])
                Bad << "RopCode out of step; ";
            if (!M->Enabled() && PaintedWhole && M->State() != ButtonState::Disabled &&
                M->State() != ButtonState::Exclusive)
                Bad << "disabled, painted, but not Disabled; ";
        } else {
            auto* S = static_cast<TMiraSpeedBtn*>(C);
            if (S->State() == TButtonState::bsExclusive && !Down)
                Bad << "bsExclusive while not Down; ";
            if (S->State() == TButtonState::bsDown && !S->Dragging())
                Bad << "bsDown without a press; ";
            if (S->Dragging() && Captured != C)
                Bad << "Dragging without the capture; ";
            if (S->Margin() < -1)
                Bad << "Margin " << S->Margin() << "; ";
            if (S->NumGlyphs() < 1 || S->NumGlyphs() > 4)
                Bad << "NumGlyphs " << S->NumGlyphs() << "; ";
            if (S->RopCode() != MirageRopCodes[std::size_t(S->MirageMode())])
                Bad << "RopCode out of step; ";
            if (!S->Enabled() && PaintedWhole && S->State() != TButtonState::bsDisabled &&
                S->State() != TButtonState::bsExclusive)
                Bad << "disabled, painted, but not bsDisabled; ";
        }
        if (!Bad.str().empty())
            return (IsMirage(C) ? "mirage '" : "speed '") + C->Caption() + "': " + Bad.str();
    }
    return "";
}

std::string TSoak::CheckGroups() {
    struct TSeen {
        int Down = 0;
        std::set<bool> AllowAllUp;
    };
    std::map<TKey, TSeen> Seen;
    for (TControl* C : FButtons) {
        AsButton(C, [&](auto& B) {
            if (B.GroupIndex() == 0)
                return;
            TSeen& S = Seen[Key(B.Parent(), C, B.GroupIndex())];
            S.Down += B.Down();
            S.AllowAllUp.insert(B.AllowAllUp());
        });
    }
    for (const auto& [K, S] : Seen) {
        const TGroupFlags F = FFlags.count(K) ? FFlags.at(K) : TGroupFlags{};
        std::ostringstream Where;
        Where << (std::get<1>(K) ? "mirage" : "speed") << " group " << std::get<2>(K) << " on "
              << static_cast<const void*>(std::get<0>(K)) << ": ";
        if (S.Down > 1 && !F.DownUnsettled)
            return Where.str() + std::to_string(S.Down) + " down after a message";
        if (S.AllowAllUp.size() > 1 && !F.AllowAllUpUnsettled)
            return Where.str() + "members disagree on AllowAllUp after a message";
    }
    return "";
}

std::string TSoak::CheckRouter() {
    const TInputRouter& R = H->Router();
    TControl* Under = nullptr;
    if (R.PointerInside())
        Under = FindControlAt(*Form, R.PointerPos(), false);
    // While the capture is held only the capturing control can be hovered.
    if (Under && R.Captured() && R.Captured() != Under)
        Under = nullptr;
    if (R.Hovered() != Under)
        return "the router hovers another control than the one under the pointer";
    if (R.ButtonsHeld() == 0 && R.Captured())
        return "capture without a button held";
    if (Form->HasPendingPaint())
        return "paint pending after the paint cycle";
    return "";
}

// Every pixel that no button covers shows its container's colour: nothing painted outside its
// control, and nothing left behind where a button was. The expected picture takes the
// containers' colours and, where buttons lie, the surface's own pixels; it is built and compared
// a row at a time (cheap enough for every event, under the sanitizers too).
std::string TSoak::CheckBackground() {
    const TSurface S = Form->Surface().Pixels();
    FWant.resize(std::size_t(FormW) * FormH);
    FColorRow.resize(FormW);
    auto Row = [&](int Y) { return FWant.data() + std::ptrdiff_t(Y) * FormW; };
    auto Fill = [&](const TRect& R, TColor Color) {
        std::fill(FColorRow.begin(), FColorRow.end(), ColorToPixel(Color) & 0xFFFFFF);
        for (int Y = R.Top; Y < R.Bottom; ++Y)
            std::copy(FColorRow.begin(), FColorRow.begin() + std::max(0, R.Width()),
                      Row(Y) + R.Left);
    };
    auto Cover = [&](TWinControl& P, const TRect& Area) {
        const TPoint O = P.FormOrigin();
        for (int I = 0; I < P.ControlCount(); ++I) {
            TControl* C = P.Controls(I);
            if (IsWinControl(C) || !C->Visible())
                continue;
            const TRect R = IntersectRect(C->BoundsRect().Offset(O.X, O.Y), Area);
            for (int Y = R.Top; Y < R.Bottom; ++Y)
                std::copy(S.Row(Y) + R.Left, S.Row(Y) + std::max(R.Left, R.Right), Row(Y) + R.Left);
        }
    };
    const TRect All = Form->ClientRect();
    Fill(All, FormColor);
    Cover(*Form, All);
    for (std::size_t I = 1; I < Parents.size(); ++I) {
        if (!Parents[I]->Visible())
            continue;
        const TRect Area = IntersectRect(Parents[I]->BoundsRect(), All);
        Fill(Area, Parents[I]->Color());
        Cover(*Parents[I], Area);
    }
    for (int Y = 0; Y < FormH; ++Y) {
        // The X byte of a surface pixel is not part of its colour.
        const std::uint32_t* Got = S.Row(Y);
        const std::uint32_t* Want = Row(Y);
        if (std::memcmp(Got, Want, std::size_t(FormW) * 4) == 0)
            continue;
        for (int X = 0; X < FormW; ++X)
            if ((Got[X] & 0xFFFFFF) != (Want[X] & 0xFFFFFF)) {
                std::ostringstream M;
                M << "pixel " << X << "," << Y << " is " << std::hex << (Got[X] & 0xFFFFFF)
                  << ", its container's colour " << (Want[X] & 0xFFFFFF);
                return M.str();
            }
    }
    return "";
}

// Where A and B differ, and every button that meets that place, with its state.
std::string TSoak::DescribeDifference(const TSurface& A, const TSurface& B) {
    TRect Box;
    for (int Y = 0; Y < FormH; ++Y)
        for (int X = 0; X < FormW; ++X)
            if ((A.At(X, Y) ^ B.At(X, Y)) & 0xFFFFFF)
                Box = UnionRect(Box, {X, Y, X + 1, Y + 1});
    std::ostringstream S;
    S << "differences within " << Box.Left << "," << Box.Top << " - " << Box.Right << ","
      << Box.Bottom << "; buttons there:";
    for (TControl* C : FButtons) {
        const TPoint O = C->Parent()->FormOrigin();
        const TRect R = C->BoundsRect().Offset(O.X, O.Y);
        if (IntersectRect(R, Box).IsEmpty() || !C->Visible())
            continue;
        S << "\n    " << (IsMirage(C) ? "mirage '" : "speed '") << C->Caption() << "' at " << R.Left
          << "," << R.Top << " " << R.Width() << "x" << R.Height() << " on "
          << static_cast<const void*>(C->Parent()) << " enabled " << C->Enabled();
        AsButton(C, [&](auto& Btn) {
            S << " group " << Btn.GroupIndex() << " down " << Btn.Down() << " state "
              << int(Btn.State()) << " flat " << Btn.Flat() << " mode " << int(Btn.MirageMode());
        });
        if (auto* M = dynamic_cast<TMirageButton*>(C))
            S << " tracking " << M->Tracking() << " inside " << M->MouseInside();
        else if (auto* Sp = dynamic_cast<TSpeedButton*>(C))
            S << " dragging " << Sp->Dragging() << " inside " << Sp->MouseInControl();
    }
    return S.str();
}

std::string TSoak::Check(bool Thorough) {
    for (std::string Bad : {CheckButtons(), CheckGroups(), CheckRouter(), CheckBackground()})
        if (!Bad.empty())
            return Bad;
    // What the paint cycle built up equals a fresh paint of everything, once no press lasts
    // (a press may change a look that its release repaints).
    if (Thorough && H->Router().ButtonsHeld() == 0) {
        // Two looks are stale by design, where a release outside changes State without asking
        // for a paint: a press that reached a button through the other mouse button's capture,
        // and a button left down after its GroupIndex went to 0 (its moves showed it down).
        for (auto& [C, Alive] : FMayBeStale)
            if (Alive)
                C->Invalidate();
        FMayBeStale.clear();
        for (TControl* C : FButtons)
            if (AsButton(C, [](auto& B) { return B.Down() && B.GroupIndex() == 0; }))
                C->Invalidate();
        Form->Update();
        TBitmap Built;
        Built.CopyFrom(Form->Surface().Pixels());
        Form->PaintAll();
        std::string Diff = MirageTest::CompareSurfaces(Built.Pixels(), Form->Surface().Pixels());
        if (!Diff.empty()) {
            const std::string Was = MirageTest::OutputPath("soak.painted.png");
            const std::string Full = MirageTest::OutputPath("soak.repainted.png");
            WritePng(Was, Built.Pixels());
            WritePng(Full, Form->Surface().Pixels());
            return "the painted surface differs from a full repaint: " + Diff + "; " +
                   DescribeDifference(Built.Pixels(), Form->Surface().Pixels()) + " (" + Was +
                   ", " + Full + ")";
        }
    }
    return "";
}

} // namespace

TEST(Soak, RandomInputAndChangesKeepTheButtonModelAndThePaintSound) {
    const std::uint64_t Seed = EnvOr("MIRAGE_SOAK_SEED", 20240611);
    const std::uint64_t Events = EnvOr("MIRAGE_SOAK_EVENTS", 1500);
    // How often the surface is compared with a full repaint (every event narrows a failure down).
    const std::uint64_t Every = std::max<std::uint64_t>(1, EnvOr("MIRAGE_SOAK_REPAINT_EVERY", 16));
    std::cout << "[ soak     ] seed " << Seed << ", " << Events << " events\n";
    TSoak S(Seed);
    ASSERT_EQ(S.Check(true), "") << "seed " << Seed << ", before the first event";
    for (std::uint64_t I = 0; I < Events; ++I) {
        const std::string What = S.Step();
        S.Recent.push_back(What);
        if (S.Recent.size() > 16)
            S.Recent.pop_front();
        const std::string Bad = S.Check(I % Every == Every - 1 || I + 1 == Events);
        if (!Bad.empty()) {
            std::ostringstream Trail;
            for (const std::string& R : S.Recent)
                Trail << "\n    " << R;
            FAIL() << Bad << "\n  seed " << Seed << ", event " << I << " (MIRAGE_SOAK_SEED=" << Seed
                   << " MIRAGE_SOAK_EVENTS=" << I + 1
                   << " replays it); the last events:" << Trail.str();
        }
    }
}
