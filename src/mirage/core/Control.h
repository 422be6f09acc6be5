#pragma once
// TControl: a component with a place on a parent, a size, a caption, a font and mouse events.

#include <mirage/base/Events.h>
#include <mirage/base/Messages.h>
#include <mirage/core/Component.h>
#include <mirage/core/SizeConstraints.h>
#include <mirage/graphics/Canvas.h>
#include <mirage/graphics/Colors.h>
#include <mirage/graphics/Font.h>
#include <mirage/graphics/Types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Rtl {

class TWinControl;
class TCustomForm;

// Members of TControlStyle, with the library's bit numbers.
enum class TControlStyleBit : std::uint8_t {
    csAcceptsControls = 0,
    csCaptureMouse = 1,
    csDesignInteractive = 2,
    csClickEvents = 3,
    csFramed = 4,
    csSetCaption = 5,
    csOpaque = 6,
    csDoubleClicks = 7,
    csFixedWidth = 8,
    csFixedHeight = 9,
    csNoDesignVisible = 10,
    csReplicatable = 11,
    csNoStdEvents = 12,
    csDisplayDragImage = 13,
    csReflector = 14,
    csActionClient = 15,
    csMenuEvents = 16,
    csNeedsBorderPaint = 17,
    csParentBackground = 18,
};
using TControlStyle = std::uint32_t;
constexpr TControlStyle Bit(TControlStyleBit B) {
    return TControlStyle(1u << unsigned(B));
}
constexpr TControlStyle csAcceptsControls = Bit(TControlStyleBit::csAcceptsControls);
constexpr TControlStyle csCaptureMouse = Bit(TControlStyleBit::csCaptureMouse);
constexpr TControlStyle csDesignInteractive = Bit(TControlStyleBit::csDesignInteractive);
constexpr TControlStyle csClickEvents = Bit(TControlStyleBit::csClickEvents);
constexpr TControlStyle csFramed = Bit(TControlStyleBit::csFramed);
constexpr TControlStyle csSetCaption = Bit(TControlStyleBit::csSetCaption);
constexpr TControlStyle csOpaque = Bit(TControlStyleBit::csOpaque);
constexpr TControlStyle csDoubleClicks = Bit(TControlStyleBit::csDoubleClicks);
constexpr TControlStyle csFixedWidth = Bit(TControlStyleBit::csFixedWidth);
constexpr TControlStyle csFixedHeight = Bit(TControlStyleBit::csFixedHeight);
constexpr TControlStyle csNoDesignVisible = Bit(TControlStyleBit::csNoDesignVisible);
constexpr TControlStyle csReplicatable = Bit(TControlStyleBit::csReplicatable);
constexpr TControlStyle csParentBackground = Bit(TControlStyleBit::csParentBackground);

using TCursor = std::int16_t;
constexpr TCursor crDefault = 0;
constexpr TCursor crNone = -1;
constexpr TCursor crArrow = -2;
constexpr TCursor crCross = -3;
constexpr TCursor crIBeam = -4;
constexpr TCursor crSizeNESW = -6;
constexpr TCursor crSizeNS = -7;
constexpr TCursor crSizeNWSE = -8;
constexpr TCursor crSizeWE = -9;
constexpr TCursor crUpArrow = -10;
constexpr TCursor crHourGlass = -11;
constexpr TCursor crDrag = -12;
constexpr TCursor crNoDrop = -13;
constexpr TCursor crHSplit = -14;
constexpr TCursor crVSplit = -15;
constexpr TCursor crMultiDrag = -16;
constexpr TCursor crSQLWait = -17;
constexpr TCursor crNo = -18;
constexpr TCursor crAppStart = -19;
constexpr TCursor crHelp = -20;
constexpr TCursor crHandPoint = -21;
constexpr TCursor crSizeAll = -22;
// The name a form file gives a standard cursor, and back.
std::optional<std::string> CursorToIdent(std::int64_t Cursor);
std::optional<std::int64_t> IdentToCursor(std::string_view Name);
enum class THelpType : std::uint8_t { htKeyword, htContext };

// Where a control lies on its parent: a free place, or an edge (or what is left) of the parent's
// client area.
enum class TAlign : std::uint8_t { alNone, alTop, alBottom, alLeft, alRight, alClient };
// The sides of the parent a control keeps its distance to.
enum class TAnchorKind : std::uint8_t { akLeft, akTop, akRight, akBottom };
using TAnchors = std::uint8_t;
constexpr TAnchors Bit(TAnchorKind K) {
    return TAnchors(1u << unsigned(K));
}
constexpr TAnchors akLeft = Bit(TAnchorKind::akLeft);
constexpr TAnchors akTop = Bit(TAnchorKind::akTop);
constexpr TAnchors akRight = Bit(TAnchorKind::akRight);
constexpr TAnchors akBottom = Bit(TAnchorKind::akBottom);

// What the paint cycle did for a control: requests and actual paints. Tests read these.
struct TPaintCounts {
    int Invalidates = 0; // Invalidate calls
    int Repaints = 0;    // Repaint calls
    int Paints = 0;      // Paint calls made by the paint cycle
};

class TControl : public TComponent {
    RTL_DECLARE_CLASS(TControl)
public:
    explicit TControl(TComponent* AOwner);
    ~TControl() override;

    // Parent: the windowed control this one lies on (non-owning). Setting it moves the control
    // to the end of the new parent's z-order.
    TWinControl* Parent() const { return FParent; }
    virtual void SetParent(TWinControl* AParent);
    // With csSetCaption, a caption that still equals the name follows a new name.
    void SetName(const std::string& Value) override;

    int Left() const { return FLeft; }
    int Top() const { return FTop; }
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    void SetLeft(int Value) { SetBounds(Value, FTop, FWidth, FHeight); }
    void SetTop(int Value) { SetBounds(FLeft, Value, FWidth, FHeight); }
    void SetWidth(int Value) { SetBounds(FLeft, FTop, Value, FHeight); }
    void SetHeight(int Value) { SetBounds(FLeft, FTop, FWidth, Value); }
    virtual void SetBounds(int ALeft, int ATop, int AWidth, int AHeight);
    TRect BoundsRect() const { return Bounds(FLeft, FTop, FWidth, FHeight); }
    virtual TRect ClientRect() const { return {0, 0, FWidth, FHeight}; }
    int ClientWidth() const { return ClientRect().Width(); }
    int ClientHeight() const { return ClientRect().Height(); }
    virtual void SetClientWidth(int Value);
    // Layout (core/Align.cpp). Aligned controls are placed by their parent; anchored ones keep
    // their distances to the anchored sides of the parent's client area as it changes size (both
    // sides of an axis: the control stretches; neither: it keeps its left or top).
    TAlign Align() const { return FAlign; }
    void SetAlign(TAlign Value);
    TAnchors Anchors() const { return FAnchors; }
    void SetAnchors(TAnchors Value);
    TSizeConstraints& Constraints() { return FConstraints; }
    const TSizeConstraints& Constraints() const { return FConstraints; }
    // Width and Height as the constraints let the control have them.
    void ConstrainSize(int& AWidth, int& AHeight) const;
    // Called after the control's size has changed.
    TNotifyEvent OnResize;
    virtual void SetClientHeight(int Value);
    // The client origin in the coordinates of the form's client area.
    TPoint FormOrigin() const;
    TPoint ClientToScreen(TPoint P) const;
    TPoint ScreenToClient(TPoint P) const;

    bool Visible() const { return FVisible; }
    void SetVisible(bool Value);
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }
    // Visible, and every parent up to the form visible too.
    bool Showing() const;
    bool Enabled() const { return FEnabled; }
    virtual void SetEnabled(bool Value);

    const std::string& Caption() const { return FText; }
    void SetCaption(const std::string& Value);
    const std::string& Text() const { return FText; }
    void SetText(const std::string& Value) { SetCaption(Value); }

    TFont& Font() { return FFont; }
    const TFont& Font() const { return FFont; }
    void SetFont(const TFont& Value) { FFont.Assign(Value); }
    bool ParentFont() const { return FParentFont; }
    void SetParentFont(bool Value);
    bool IsFontStored() const { return !FParentFont; }

    TColor Color() const { return FColor; }
    void SetColor(TColor Value);
    bool ParentColor() const { return FParentColor; }
    void SetParentColor(bool Value);
    bool IsColorStored() const { return !FParentColor; }

    bool ShowHint() const { return FShowHint; }
    void SetShowHint(bool Value);
    bool ParentShowHint() const { return FParentShowHint; }
    void SetParentShowHint(bool Value);
    bool IsShowHintStored() const { return !FParentShowHint; }
    const std::string& Hint() const { return FHint; }
    void SetHint(const std::string& Value) { FHint = Value; }
    TCursor Cursor() const { return FCursor; }
    void SetCursor(TCursor Value) { FCursor = Value; }
    THelpType HelpType() const { return FHelpType; }
    void SetHelpType(THelpType Value) { FHelpType = Value; }
    const std::string& HelpKeyword() const { return FHelpKeyword; }
    void SetHelpKeyword(const std::string& Value) { FHelpKeyword = Value; }
    int HelpContext() const { return FHelpContext; }
    void SetHelpContext(int Value) { FHelpContext = Value; }

    TControlStyle ControlStyle() const { return FControlStyle; }
    void SetControlStyle(TControlStyle Value) { FControlStyle = Value; }
    bool HasStyle(TControlStyle S) const { return (FControlStyle & S) != 0; }

    // Delivers a message at once through the control's dispatch and returns its Result.
    std::int32_t Perform(std::uint32_t Msg, std::int32_t WParam, std::intptr_t LParam);
    // The control's window procedure: the entry for every message (the router calls it).
    virtual void WndProc(TMessage& Message);
    void DefaultHandler(TMessage& Message) override;

    // Adds the control's bounds to its form's dirty region; nothing is painted before the next
    // paint cycle (the form's Update, or the event loop). Harmless without a parent.
    virtual void Invalidate();
    // Paints the control before it returns. A control that is not csOpaque has what lies beneath
    // it repainted first, so an overlay never meets the background it already tinted.
    virtual void Repaint();
    // Paints whatever the form has pending.
    virtual void Update();
    void Refresh() { Repaint(); }

    TPaintCounts PaintCounts() const { return FCounts; }
    void ResetPaintCounts() { FCounts = {}; }

    // Mouse and click operations; the defaults fire the events.
    virtual void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
    virtual void MouseMove(TShiftState Shift, int X, int Y);
    virtual void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y);
    virtual void Click();
    virtual void DblClick();

    // The form this control lies on (the top of its parent chain), or nullptr.
    TCustomForm* ParentForm() const;

    // Streaming: a control is written inside its parent.
    bool HasParent() const override { return true; }
    // Once read, a control takes from its parent what it follows (colour, font, hint flag): the
    // reader put it on its parent before its properties, which decide what it follows.
    void Loaded() override;
    TComponent* GetParentComponent() const override;
    void SetParentComponent(TComponent* Value) override;

    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TMouseEvent OnMouseDown;
    TMouseMoveEvent OnMouseMove;
    TMouseEvent OnMouseUp;
    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseLeave;

    // Whether the control's paint sets every pixel of its bounds, whatever lay there before: the
    // paint cycle then leaves its parent's own paint out beneath it. csOpaque unless a class
    // knows better from its state at the time.
    virtual bool IsOpaque() const { return HasStyle(csOpaque); }
    // The canvas the paint cycle attaches to the form's surface before it calls Paint; controls
    // that draw nothing have none.
    virtual TCanvas* ControlCanvas() { return nullptr; }
    // Draws the control on ControlCanvas(); called by the paint cycle only.
    virtual void Paint() {}
    // Form files store Width and Height unless a class says otherwise (forms store their
    // client size instead).
    virtual bool IsSizeStored() const { return true; }

protected:
    friend class TWinControl;
    friend class TCustomForm;
    void CountPaint() { ++FCounts.Paints; }
    // After SetBounds has changed anything: keeps the anchor distances, asks the parent to lay
    // out again where an aligned child changed, and fires OnResize.
    virtual void BoundsChanged(bool Resized);
    // Takes the distances to the parent's right and bottom from the bounds as they are now.
    void UpdateAnchorRules();
    // The bounds the anchors give in a parent client area of ParentWidth x ParentHeight.
    TRect AnchoredBounds(int ParentWidth, int ParentHeight) const;
    // Asks the parent to lay out its aligned children again.
    void RequestAlign();
    virtual void FontChanged();
    // Takes the parent's colour, font and hint flag where the control follows them, through the
    // messages a parent sends when its own values change (on insertion, and once read).
    void TakeFromParent();
    // Message handlers of TControl.
    void WMMouseMove(TMessage& M);
    void WMLButtonDown(TMessage& M);
    void WMLButtonUp(TMessage& M);
    void WMLButtonDblClk(TMessage& M);
    void WMRButtonDown(TMessage& M);
    void WMRButtonUp(TMessage& M);
    void WMRButtonDblClk(TMessage& M);
    void WMMButtonDown(TMessage& M);
    void WMMButtonUp(TMessage& M);
    void WMMButtonDblClk(TMessage& M);
    void CMEnabledChanged(TMessage& M);
    void CMTextChanged(TMessage& M);
    void CMFontChanged(TMessage& M);
    void CMColorChanged(TMessage& M);
    void CMVisibleChanged(TMessage& M);
    void CMParentFontChanged(TMessage& M);
    void CMParentColorChanged(TMessage& M);
    void CMParentShowHintChanged(TMessage& M);
    void CMMouseEnter(TMessage& M);
    void CMMouseLeave(TMessage& M);
    void CMSysColorChange(TMessage& M);

    // Mouse state the router keeps per control (csClicked in the library).
    bool FClicked = false;

private:
    void DoMouseDown(TMessage& M, TMouseButton Button, TShiftState Extra);
    void DoMouseUp(TMessage& M, TMouseButton Button);

    // Where the control's client area lies on its form, whether it shows, and the form. Kept
    // from one change of the tree to the next, so that a deep tree is not walked up for every
    // control on it: a walk stops at the first control whose place still holds.
    struct TPlace {
        const TControl* Top = nullptr; // the top of the parent chain
        TCustomForm* Form = nullptr;
        TPoint Origin;
        bool Showing = false;
    };
    const TPlace& Place() const;
    // The control moved, was shown or hidden, or changed parent: its own place no longer
    // holds, nor, if it has children, that of any control but Parent (its parent, or the one
    // it left).
    void PlaceChanged(const TControl* Parent);

    TWinControl* FParent = nullptr;
    int FLeft = 0;
    int FTop = 0;
    int FWidth = 0;
    int FHeight = 0;
    bool FVisible = true;
    bool FEnabled = true;
    std::string FText;
    TFont FFont;
    bool FParentFont = true;
    bool FUpdatingParentFont = false;
    TColor FColor = clWindow;
    bool FParentColor = true;
    bool FShowHint = false;
    bool FParentShowHint = true;
    std::string FHint;
    TCursor FCursor = crDefault;
    THelpType FHelpType = THelpType::htContext;
    std::string FHelpKeyword;
    int FHelpContext = 0;
    TControlStyle FControlStyle;
    TPaintCounts FCounts;
    mutable TPlace FPlace;
    mutable std::uint64_t FPlaceEpoch = 0; // FPlace holds while this is the global epoch
    TAlign FAlign = TAlign::alNone;
    TAnchors FAnchors = akLeft | akTop;
    TSizeConstraints FConstraints;
    // Distances from the right and bottom edges to the parent's client width and height.
    int FAnchorRight = 0;
    int FAnchorBottom = 0;
};

// Mouse-message keys to a shift state, and back.
TShiftState KeysToShiftState(std::int32_t Keys);
std::int32_t ShiftStateToKeys(TShiftState Shift);

// Published properties that TControl declares and descendants publish in their own order.
namespace ControlProps {
TPropInfo Caption();
TPropInfo Color();
TPropInfo Enabled();
TPropInfo Font();
TPropInfo ParentColor();
TPropInfo ParentFont();
TPropInfo ParentShowHint();
TPropInfo ShowHint();
TPropInfo Visible();
TPropInfo Align();
TPropInfo Anchors();
TPropInfo Constraints();
TPropInfo OnResize();
TPropInfo OnClick();
TPropInfo OnDblClick();
TPropInfo OnMouseDown();
TPropInfo OnMouseMove();
TPropInfo OnMouseUp();
} // namespace ControlProps

// Enumerations the control classes publish.
const TEnumInfo& MouseButtonEnum();
const TEnumInfo& HelpTypeEnum();
const TEnumInfo& AlignEnum();
const TEnumInfo& AnchorKindEnum();

} // namespace Rtl
