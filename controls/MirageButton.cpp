/*
 * Runs a button that blends a coloured, captioned sheet with the pixels beneath it by a raster
 * operation and that can latch down within a group. FDown is the lasting latch, FState the look,
 * FTracking a press under way and FMouseInside the hot look of a flat button. Input handlers and
 * setters change these and ask for a paint, and Paint brings FState into line with Enabled before
 * it draws. Going down, or changing GroupIndex or AllowAllUp, is announced to the siblings under
 * the same parent. Methods that go on after user events or repaints hold a TFreeTracker, because
 * the button may be freed meanwhile.
 */
#include "controls/MirageButton.h"

#include "core/Mouse.h"
#include "core/WinControl.h"
#include "graphics/Text.h"
#include "stdctrls/Label.h"

namespace MiraCtrl {

using namespace Rtl;

namespace {

// The edge styles of the two looks.
constexpr unsigned RaisedEdge = BDR_RAISEDINNER;
constexpr unsigned SunkenEdge = BDR_SUNKENOUTER;

// Signed 32-bit arithmetic that wraps instead of overflowing.
std::int32_t Add32(std::int32_t A, std::int32_t B) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(A) + static_cast<std::uint32_t>(B));
}
std::int32_t Mul32(std::int32_t A, std::int32_t B) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(A) * static_cast<std::uint32_t>(B));
}
// Division, not a shift: -33 gives -16, where an arithmetic shift would give -17 and move the
// caption.
std::int32_t Div2(std::int32_t A) {
    return A / 2;
} // truncates toward zero

} // namespace

// Estimates the text's width as half the font height per character, and centres that. The sums
// subtract the text's size only when FontHeight is negative. For a 25 x 25 button, FontHeight -11
// and Length 2, Top is (-11 + 25 + 1) / 2 = 7 and Left is (-11 + 25 + 1) / 2 = 7; the pressed look
// makes both 8. A long caption gets a negative Left and starts outside the control.
TPoint CaptionPosition(int Width, int Height, int FontHeight, int Length, bool PressedLook) {
    std::int32_t Top = Div2(Add32(Add32(FontHeight, Height), 1));
    std::int32_t Left = Div2(Add32(Add32(Div2(Mul32(Length, FontHeight)), Width), 1));
    if (PressedLook) {
        Top = Add32(Top, 1);
        Left = Add32(Left, 1);
    }
    return {Left, Top};
}

const TEnumInfo& ButtonStateEnum() {
    static const TEnumInfo E{"ButtonState", {"Up", "Disabled", "Pressed", "Exclusive"}};
    return E;
}

// Getters read the fields but setters go through the Set methods, so a value set by property name
// has the same group and paint effects as one set in code. GroupIndex stands before Down because
// SetDown turns true into false while the group index is 0. The defaults of Margin and Spacing
// must agree with the constructor's values.
const TClassInfo& TMirageButton::StaticClassInfo() {
    using B = TMirageButton;
    static const TClassInfo Info =
        TClassBuilder<B>("TMirageButton", &TGraphicControl::StaticClassInfo())
            .Unit("MiraCtrl")
            .Factory()
            .Bool(
                "AllowAllUp", [](const B& X) { return X.FAllowAllUp; },
                [](B& X, std::int64_t V) { X.SetAllowAllUp(V != 0); }, false)
            .ReadsField()
            .Int(
                "GroupIndex", [](const B& X) { return X.FGroupIndex; },
                [](B& X, std::int64_t V) { X.SetGroupIndex(int(V)); }, 0)
            .ReadsField()
            .Bool(
                "Down", [](const B& X) { return X.FDown; },
                [](B& X, std::int64_t V) { X.SetDown(V != 0); }, false)
            .ReadsField()
            .Property(ControlProps::Caption())
            .Property(ControlProps::Enabled())
            .Bool(
                "Flat", [](const B& X) { return X.FFlat; },
                [](B& X, std::int64_t V) { X.SetFlat(V != 0); }, false)
            .ReadsField()
            .Property(ControlProps::Font())
            .Int(
                "Margin", [](const B& X) { return X.FMargin; },
                [](B& X, std::int64_t V) { X.SetMargin(int(V)); }, -1)
            .ReadsField()
            .Property(ControlProps::ParentFont())
            .Property(ControlProps::ParentShowHint())
            .Property(ControlProps::ShowHint())
            .Int(
                "Spacing", [](const B& X) { return X.FSpacing; },
                [](B& X, std::int64_t V) { X.SetSpacing(int(V)); }, 4)
            .ReadsField()
            .Property(ControlProps::Visible())
            .Property(ControlProps::OnClick())
            .Property(ControlProps::OnDblClick())
            .Property(ControlProps::OnMouseDown())
            .Property(ControlProps::OnMouseMove())
            .Property(ControlProps::OnMouseUp())
            .Color(
                "ColorBtn", [](const B& X) { return X.FColorBtn; },
                [](B& X, std::int64_t V) { X.SetColorBtn(TColor(V)); })
            .ReadsField()
            .Property(MirageModeProperty<B>())
            .Message(WM_LBUTTONDBLCLK, &B::WMLButtonDblClk)
            .Message(CM_ENABLEDCHANGED, &B::CMEnabledChanged)
            .Message(CM_BUTTONPRESSED, &B::CMButtonPressed)
            .Message(CM_DIALOGCHAR, &B::CMDialogChar)
            .Message(CM_FONTCHANGED, &B::CMFontChanged)
            .Message(CM_TEXTCHANGED, &B::CMTextChanged)
            .Message(CM_SYSCOLORCHANGE, &B::CMSysColorChange)
            .Message(CM_MOUSEENTER, &B::CMMouseEnter)
            .Message(CM_MOUSELEAVE, &B::CMMouseLeave)
            .Build();
    return Info;
}

TMirageButton::TMirageButton(TComponent* AOwner) : TGraphicControl(AOwner) {
    SetBounds(0, 0, 25, 25);
    SetControlStyle(csCaptureMouse | csDoubleClicks);
    SetParentFont(true);
    // Straight into the fields: construction paints nothing and sends nothing.
    FSpacing = 4;
    FMargin = -1;
    FColorBtn = 0x0000FF00;
    // FMirageMode and FRopCode describe one mode and must change together: Paint passes on only
    // the code.
    FMirageMode = TMirageCopyMode::SrcAnd;
    FRopCode = 0x008800C6;
}

TMirageButton::~TMirageButton() = default;

void TMirageButton::Loaded() {
    TGraphicControl::Loaded();
}

// Setters.

void TMirageButton::SetGroupIndex(int Value) {
    if (Value == FGroupIndex)
        return;
    // Stored before the announcement, which carries the new index: a button that is down raises
    // the down member of the group it joins, not of the one it leaves.
    FGroupIndex = Value;
    UpdateExclusive();
}

void TMirageButton::SetAllowAllUp(bool Value) {
    if (Value == FAllowAllUp)
        return;
    // The announcement is what spreads the value, since ButtonPressedBy copies it from the sender
    // even when nobody is down.
    FAllowAllUp = Value;
    UpdateExclusive();
}

// A down member of a group that does not allow all up is never raised here; only another member
// going down raises it.
void TMirageButton::SetDown(bool Value) {
    // Without a group there is nothing to latch, so a request to go down becomes a request to be
    // up.
    if (FGroupIndex == 0)
        Value = false;
    if (Value == FDown)
        return;
    if (FDown && !FAllowAllUp)
        return;
    // Must be set before UpdateExclusive, because the siblings raise themselves only if they find
    // the sender's FDown true.
    FDown = Value;
    if (Value) {
        // Pressed: the release that led here repaints. Disabled: the next paint decides.
        if (FState == ButtonState::Up)
            Invalidate();
        FState = ButtonState::Exclusive;
        UpdateExclusive();
    } else {
        FState = ButtonState::Up;
        Repaint();
    }
}

void TMirageButton::SetFlat(bool Value) {
    if (Value == FFlat)
        return;
    FFlat = Value;
    Invalidate();
}

void TMirageButton::SetMargin(int Value) {
    // A value below -1 is dropped and the old margin kept.
    if (Value == FMargin || Value < -1)
        return;
    FMargin = Value;
    Invalidate();
}

void TMirageButton::SetSpacing(int Value) {
    if (Value == FSpacing)
        return;
    FSpacing = Value;
    Invalidate();
}

void TMirageButton::SetColorBtn(TColor Value) {
    if (Value == FColorBtn)
        return;
    FColorBtn = Value;
    Invalidate();
}

void TMirageButton::SetMirageMode(TMirageCopyMode Value) {
    SetCopyMode(*this, FMirageMode, FRopCode, Value);
}

// The group protocol.

void TMirageButton::UpdateExclusive() {
    // Without a group or a parent there are no siblings to tell.
    if (FGroupIndex == 0 || !Parent())
        return;
    // While the parent is read, through its index of the groups (the same members change).
    if (TButtonGroups<TMirageButton>::Announce(*this))
        return;
    TMessage M;
    M.Msg = CM_BUTTONPRESSED;
    M.WParam = FGroupIndex;
    // Sent as the address of the TComponent base, which the receiver hands to FindLiveComponent
    // before casting back to a button.
    M.LParam = reinterpret_cast<std::intptr_t>(static_cast<TComponent*>(this));
    M.Result = 0;
    Parent()->Broadcast(M);
}

void TMirageButton::CMButtonPressed(TMessage& Message) {
    if (Message.WParam != FGroupIndex)
        return;
    // Only a live TMirageButton counts as a sender; anything else in LParam is ignored.
    auto* Sender = dynamic_cast<TMirageButton*>(FindLiveComponent(Message.LParam));
    // The broadcast goes to the parent's children, the sender among them; without this test a
    // button going down would find both FDown flags true and raise itself.
    if (!Sender || Sender == this)
        return;
    TButtonGroups<TMirageButton>::Forget(Parent());
    ButtonPressedBy(*Sender);
}

// Writes FDown directly because SetDown refuses to raise a member while AllowAllUp is false. If B
// is down and A goes down in the same group, B ends here with FDown false and state Up.
void TMirageButton::ButtonPressedBy(TMirageButton& Sender) {
    if (Sender.FDown && FDown) {
        FDown = false;
        FState = ButtonState::Up;
        Invalidate();
    }
    FAllowAllUp = Sender.FAllowAllUp;
}

// Painting.

void TMirageButton::Paint() {
    // 1. State follows Enabled.
    if (!Enabled()) {
        // FDown is left alone, so enabling the button again can bring back Exclusive. Clearing
        // FTracking drops a press under way: its release then makes no Click.
        FState = ButtonState::Disabled;
        FTracking = false;
    } else if (FState == ButtonState::Disabled) {
        FState = FDown && FGroupIndex != 0 ? ButtonState::Exclusive : ButtonState::Up;
    }
    TCanvas& C = Canvas();
    C.Font().Assign(Font());

    // 2. The edge: always for a non-flat button; a flat one only when it looks pressed, is hot
    // or sits in the designer.
    bool PressedLook = FState == ButtonState::Pressed || FState == ButtonState::Exclusive;
    bool Hot = FMouseInside && FState != ButtonState::Disabled;
    if (!FFlat || PressedLook || Hot || HasState(csDesigning)) {
        // Drawn before the overlay, so the raster operation combines the sheet with the edge as
        // well as with the background.
        TRect Edge{0, 0, Width(), Height()};
        DrawEdge(C.Handle(), Edge, PressedLook ? SunkenEdge : RaisedEdge, BF_RECT);
    }

    // 3. The caption's place, never measured.
    const std::string Text = Caption();
    TPoint At = CaptionPosition(Width(), Height(), Font().Height(), Utf8Length(Text), PressedLook);

    // 4 and 5. The captioned overlay over the whole control.
    PaintOverlay(*this, C, FColorBtn, FRopCode, true, [&](TCanvas& Overlay) {
        // The overlay has a canvas of its own, so the font assigned to C above does not reach it.
        // Text drawn here goes through the same raster operation as the colour.
        Overlay.Font().Assign(Font());
        Overlay.TextOut(At.X, At.Y, Text);
    });
}

// Input.

bool TMirageButton::Inside(int X, int Y) const {
    return X >= 0 && X < ClientWidth() && Y >= 0 && Y <= ClientHeight();
}

void TMirageButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TFreeTracker Alive(this);
    TGraphicControl::MouseDown(Button, Shift, X, Y);
    // Enabled is read after the inherited call, whose event handler may have disabled or freed the
    // button.
    if (!Alive || Button != TMouseButton::mbLeft || !Enabled())
        return;
    if (!FDown) {
        FState = ButtonState::Pressed;
        Invalidate();
    }
    // Set for a latched button too, which keeps its Exclusive look during the press; otherwise its
    // release could not toggle it.
    FTracking = true;
}

// While a press lasts:
//   pointer inside: Pressed (Exclusive when Down) | outside: Up (Exclusive when Down)
void TMirageButton::MouseMove(TShiftState Shift, int X, int Y) {
    TFreeTracker Alive(this);
    TGraphicControl::MouseMove(Shift, X, Y);
    if (!Alive || !FTracking)
        return;
    ButtonState NewState = FDown ? ButtonState::Exclusive : ButtonState::Up;
    if (Inside(X, Y))
        NewState = FDown ? ButtonState::Exclusive : ButtonState::Pressed;
    // Only crossing the button's border changes the state, so other moves cause no paint.
    if (NewState != FState) {
        FState = NewState;
        Invalidate();
    }
}

// The release of any mouse button ends a press the left one began:
//   push button: Up, Click if inside | grouped, inside: toggles Down, Click | outside: no Click
void TMirageButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TFreeTracker Alive(this);
    TGraphicControl::MouseUp(Button, Shift, X, Y);
    if (!Alive || !FTracking)
        return;
    // Cleared first, because CMMouseLeave ignores a leave while a press lasts and UpdateTracking
    // may send one at the end.
    FTracking = false;
    // Decided once, before a Click handler can resize the button.
    bool ReleasedInside = Inside(X, Y);
    if (FGroupIndex == 0) {
        FState = ButtonState::Up;
        FMouseInside = false;
        if (ReleasedInside)
            Invalidate();
    } else if (ReleasedInside) {
        // SetDown may refuse: a down member of a group without AllowAllUp stays down, yet Click
        // still follows.
        SetDown(!FDown);
        if (!Alive)
            return;
        // SetDown does not paint when it latches a Pressed button, so that is done here.
        if (FDown)
            Repaint();
    } else {
        if (FDown)
            FState = ButtonState::Exclusive;
        Repaint();
    }
    if (!Alive)
        return;
    if (ReleasedInside) {
        // Comes after the state is settled, so the handler sees the new Down value.
        Click();
        if (!Alive)
            return;
    }
    // Looks up the pointer afresh, since a leave during the press was ignored and Click may have
    // moved things.
    UpdateTracking();
}

void TMirageButton::Click() {
    TGraphicControl::Click();
}

void TMirageButton::WMLButtonDblClk(TMessage& Message) {
    TFreeTracker Alive(this);
    RTL_INHERITED_MESSAGE(TMirageButton, Message);
    // Tested after the inherited handler, which may free the button or change its latch.
    if (Alive && FDown)
        DblClick();
}

void TMirageButton::CMDialogChar(TMessage& Message) {
    const std::string Text = Caption();
    if (IsAccel(AsDialogChar(Message).CharCode, Text) && Enabled()) {
        // An accelerator only clicks: Down and FState stay as they are, unlike after a mouse
        // release. Click may free the button, so nothing of it is touched afterwards.
        Click();
        Message.Result = 1;
        return;
    }
    DefaultHandler(Message);
}

void TMirageButton::CMEnabledChanged(TMessage&) {
    TFreeTracker Alive(this);
    // Does nothing when the button has just been disabled; Paint then drops the hot look through
    // the Disabled state.
    UpdateTracking();
    if (Alive)
        Repaint();
}

void TMirageButton::CMFontChanged(TMessage&) {
    Invalidate();
}
void TMirageButton::CMTextChanged(TMessage&) {
    Invalidate();
}
void TMirageButton::CMSysColorChange(TMessage&) {
    Invalidate();
}

void TMirageButton::CMMouseEnter(TMessage& Message) {
    TFreeTracker Alive(this);
    RTL_INHERITED_MESSAGE(TMirageButton, Message);
    if (!Alive)
        return;
    if (FFlat && !FMouseInside && Enabled()) {
        FMouseInside = true;
        Repaint();
    }
}

void TMirageButton::CMMouseLeave(TMessage& Message) {
    TFreeTracker Alive(this);
    RTL_INHERITED_MESSAGE(TMirageButton, Message);
    if (!Alive)
        return;
    // During a press the hot look is kept, and MouseUp settles it through UpdateTracking.
    if (FFlat && FMouseInside && Enabled() && !FTracking) {
        FMouseInside = false;
        Invalidate();
    }
}

// The flag is first set to the opposite of the truth, so the message sent next always finds it
// in the state that makes its handler act.
void TMirageButton::UpdateTracking() {
    // Only an enabled flat button has a hot look to correct.
    if (!FFlat || !Enabled())
        return;
    TPoint P;
    GetCursorPos(P);
    bool Over = FindDragTarget(P, true) == this;
    // With the pointer over the button this stores false, so CMMouseEnter passes its test, sets
    // true and repaints. Storing the truth would make the handler skip the repaint.
    FMouseInside = !Over;
    if (!Over)
        Perform(CM_MOUSELEAVE, 0, 0);
    else
        Perform(CM_MOUSEENTER, 0, 0);
}

} // namespace MiraCtrl
