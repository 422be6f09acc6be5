/*
 * Paints a captioned button as a colored overlay combined with what lies beneath it, and leaves
 * presses, groups and hot tracking to FModel. Mouse input, most messages and most setters are
 * forwarded to the model; Paint then asks it for the current look, draws the edge and lays the
 * overlay on top. The overlay color and copy mode belong to the control itself. FRopCode has to
 * stay in step with FMirageMode, because painting uses only the code.
 */
#include <mirage/controls/MirageButton.h>

#include <mirage/core/WinControl.h>
#include <mirage/graphics/Text.h>
#include <mirage/stdctrls/Label.h>

namespace MiraCtrl {

using namespace Rtl;

namespace {

// The edge styles of the two looks.
constexpr unsigned RaisedEdge = BDR_RAISEDINNER;
constexpr unsigned SunkenEdge = BDR_SUNKENOUTER;

// Signed 32-bit arithmetic that wraps instead of overflowing.
std::int32_t Add32(std::int32_t A, std::int32_t B) {
    // Unsigned addition wraps modulo 2^32 where signed overflow would be undefined, so 2147483647
    // + 1 comes out as -2147483648.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(A) + static_cast<std::uint32_t>(B));
}
std::int32_t Mul32(std::int32_t A, std::int32_t B) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(A) * static_cast<std::uint32_t>(B));
}
// A right shift would not do for negative odd values: -13 gives -6 here, but -7 when shifted.
std::int32_t Div2(std::int32_t A) {
    return A / 2;
} // truncates toward zero

} // namespace

// The text is taken to be half the font height wide per character, and a negative FontHeight makes
// the sums subtract the text's size from the control's. For a 75 by 25 button, FontHeight -11 and
// Length 2, Top is (-11 + 25 + 1) / 2 = 7 and Left is (-11 + 75 + 1) / 2 = 32; the pressed look
// moves this to 33, 8. A positive FontHeight pushes the caption right and down instead. The
// halvings are separate truncating steps, so merging them can shift the result by a pixel.
TPoint CaptionPosition(int Width, int Height, int FontHeight, int Length, bool PressedLook) {
    std::int32_t Top = Div2(Add32(Add32(FontHeight, Height), 1));
    std::int32_t Left = Div2(Add32(Add32(Div2(Mul32(Length, FontHeight)), Width), 1));
    if (PressedLook) {
        Top = Add32(Top, 1);
        Left = Add32(Left, 1);
    }
    return {Left, Top};
}

// Ties the ordinals of the two enumerations together, so reordering either one stops the build
// instead of silently changing what a converted state means.
static_assert(int(ButtonState::Up) == int(TButtonState::bsUp) &&
              int(ButtonState::Disabled) == int(TButtonState::bsDisabled) &&
              int(ButtonState::Pressed) == int(TButtonState::bsDown) &&
              int(ButtonState::Exclusive) == int(TButtonState::bsExclusive));

// The names stand in ordinal order, so their order here must follow the enumeration's.
const TEnumInfo& ButtonStateEnum() {
    static const TEnumInfo E{"ButtonState", {"Up", "Disabled", "Pressed", "Exclusive"}};
    return E;
}

const TClassInfo& TMirageButton::StaticClassInfo() {
    using B = TMirageButton;
    // Built on the first call and shared from then on. Getters read the fields directly, while
    // setters go through the control's methods, so a value set by property gets the same treatment
    // as one set in code. The defaults have to match what construction leaves, such as Spacing 4
    // and Margin -1: a value equal to its default may be left out of a form and must then come
    // from the constructor. The Message entries are what connect the handlers below to their
    // messages.
    static const TClassInfo Info =
        TClassBuilder<B>("TMirageButton", &TGraphicControl::StaticClassInfo())
            .Unit("MiraCtrl")
            .Factory()
            .Bool(
                "AllowAllUp", [](const B& X) { return X.FModel.AllowAllUp(); },
                [](B& X, std::int64_t V) { X.SetAllowAllUp(V != 0); }, false)
            .ReadsField()
            .Int(
                "GroupIndex", [](const B& X) { return X.FModel.GroupIndex(); },
                [](B& X, std::int64_t V) { X.SetGroupIndex(int(V)); }, 0)
            .ReadsField()
            .Bool(
                "Down", [](const B& X) { return X.FModel.Down(); },
                [](B& X, std::int64_t V) { X.SetDown(V != 0); }, false)
            .ReadsField()
            .Property(ControlProps::Caption())
            .Property(ControlProps::Enabled())
            .Bool(
                "Flat", [](const B& X) { return X.FModel.Flat(); },
                [](B& X, std::int64_t V) { X.SetFlat(V != 0); }, false)
            .ReadsField()
            .Property(ControlProps::Font())
            .Int(
                "Margin", [](const B& X) { return X.FModel.Margin(); },
                [](B& X, std::int64_t V) { X.SetMargin(int(V)); }, -1)
            .ReadsField()
            .Property(ControlProps::ParentFont())
            .Property(ControlProps::ParentShowHint())
            .Property(ControlProps::ShowHint())
            .Int(
                "Spacing", [](const B& X) { return X.FModel.Spacing(); },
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

// Where this button's rules part from the runtime's speed button's (one line each).
constexpr TButtonRules MirageButtonRules{
    // A grouped release outside shows Exclusive when down, and otherwise keeps its last look.
    .RaiseOnReleaseOutside = false,
    // Without a press only the enter and leave messages move the hot look.
    .TrackOnMove = false,
    // The accelerator asks for Enabled only; Visible and the parent's Showing are not looked at.
    .AccelNeedsShowing = false,
};

TMirageButton::TMirageButton(TComponent* AOwner)
    : TGraphicControl(AOwner),
      FModel(*this, ButtonKindOf<TMirageButton, &TMirageButton::FModel>(), MirageButtonRules) {
    SetBounds(0, 0, 25, 25);
    SetControlStyle(csCaptureMouse | csDoubleClicks);
    SetParentFont(true);
    // Straight into the fields: construction paints nothing and sends nothing (the model starts
    // with Spacing 4 and Margin -1).
    FColorBtn = 0x0000FF00;
    // Mode and code are set as a pair, 0x008800C6 being the MirageRopCodes entry for SrcAnd,
    // ordinal 9. Change one and the other must change too: a later SetMirageMode with the same
    // mode returns early and would not correct the code.
    FMirageMode = TMirageCopyMode::SrcAnd;
    FRopCode = 0x008800C6;
}

TMirageButton::~TMirageButton() = default;

void TMirageButton::Loaded() {
    TGraphicControl::Loaded();
}

// Setters.

void TMirageButton::SetGroupIndex(int Value) {
    // The model holds the value, and the property getter reads it from there, so the control has
    // no copy to keep in step. The same goes for the five setters that follow.
    FModel.SetGroupIndex(Value);
}

void TMirageButton::SetAllowAllUp(bool Value) {
    FModel.SetAllowAllUp(Value);
}

void TMirageButton::SetDown(bool Value) {
    FModel.SetDown(Value);
}

void TMirageButton::SetFlat(bool Value) {
    FModel.SetFlat(Value);
}

void TMirageButton::SetMargin(int Value) {
    FModel.SetMargin(Value);
}

void TMirageButton::SetSpacing(int Value) {
    FModel.SetSpacing(Value);
}

void TMirageButton::SetColorBtn(TColor Value) {
    // Setting the same color again causes no repaint.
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
    FModel.UpdateExclusive();
}

void TMirageButton::CMButtonPressed(TMessage& Message) {
    FModel.ButtonPressed(Message);
}

// Painting.

void TMirageButton::Paint() {
    // 1. State follows Enabled.
    FModel.FollowEnabled();
    TCanvas& C = Canvas();
    // The canvas gets the control's font afresh at each paint, so a font change needs no more than
    // a repaint.
    C.Font().Assign(Font());

    // 2. The edge: always for a non-flat button; a flat one only when it looks pressed, is hot
    // or sits in the designer.
    const bool PressedLook = FModel.LooksPressed();
    // PressedLook is read once, after the state has followed Enabled, so the edge and the
    // caption's shift agree within one paint.
    if (!Flat() || FModel.ShowsFlatEdge()) {
        TRect Edge{0, 0, Width(), Height()};
        // The edge has to be drawn before the overlay, which is combined with it as well. Under
        // SrcAnd with color 0x0000FF00, an edge pixel of 0xC0C0C0 ends as 0x00C000.
        DrawEdge(C.Handle(), Edge, PressedLook ? SunkenEdge : RaisedEdge, BF_RECT);
    }

    // 3. The caption's place, never measured.
    const std::string Text = Caption();
    TPoint At = CaptionPosition(Width(), Height(), Font().Height(), Utf8Length(Text), PressedLook);

    // 4 and 5. The captioned overlay over the whole control.
    PaintOverlay(*this, C, FColorBtn, FRopCode, true, [&](TCanvas& Overlay) {
        // The overlay has a canvas of its own, so it needs the font too. Its origin is already
        // shifted to the part being painted, so At stays in control coordinates: with a clip
        // starting at X = 20, a caption at 32 lands in bitmap column 12. The captures by reference
        // hold because PaintOverlay calls this before it returns, or not at all when nothing is to
        // be painted.
        Overlay.Font().Assign(Font());
        Overlay.TextOut(At.X, At.Y, Text);
    });
}

// Input: the model's.

void TMirageButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    FModel.MouseDown(Button, Shift, X, Y);
}

void TMirageButton::MouseMove(TShiftState Shift, int X, int Y) {
    FModel.MouseMove(Shift, X, Y);
}

void TMirageButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    FModel.MouseUp(Button, Shift, X, Y);
}

void TMirageButton::Click() {
    TGraphicControl::Click();
}

void TMirageButton::WMLButtonDblClk(TMessage& Message) {
    FModel.LButtonDblClk(Message);
}

void TMirageButton::CMDialogChar(TMessage& Message) {
    if (!FModel.DialogChar(Message))
        DefaultHandler(Message); // an unclaimed character goes to the default handling
}

void TMirageButton::CMEnabledChanged(TMessage&) {
    FModel.EnabledChanged();
}

void TMirageButton::CMFontChanged(TMessage&) {
    // The caption's place depends on the font height but is worked out anew in Paint, so there is
    // nothing stored to update.
    Invalidate();
}
void TMirageButton::CMTextChanged(TMessage&) {
    // Paint reads the caption each time, so a repaint is enough to show the new text and its new
    // position.
    Invalidate();
}
void TMirageButton::CMSysColorChange(TMessage&) {
    // DrawEdge uses the system colors, so the edge must be drawn again when they change.
    Invalidate();
}

void TMirageButton::CMMouseEnter(TMessage& Message) {
    FModel.MouseEnter(Message);
}

void TMirageButton::CMMouseLeave(TMessage& Message) {
    FModel.MouseLeave(Message);
}

void TMirageButton::UpdateTracking() {
    FModel.UpdateTracking();
}

} // namespace MiraCtrl
