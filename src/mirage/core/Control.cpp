/*
 * Gives a control its bounds, visibility, inherited look and mouse events, and describes its
 * properties and messages to the class system. Typical setters compare, store the new value, then
 * send a CM_ message through Perform, WndProc and Dispatch to a handler registered in
 * StaticClassInfo, which often just invalidates. Mouse messages take the same road and end in
 * virtual methods that fire the events. Colour, font and hint flag follow the parent until the
 * control is given its own. Origin, showing state and form are cached per control against one
 * global epoch, so a change to them must go through PlaceChanged before Place is next asked.
 */
#include <mirage/core/Control.h>

#include <mirage/core/Forms.h>
#include <mirage/core/WinControl.h>

#include <array>
#include <limits>
#include <utility>
#include <vector>

namespace Rtl {

namespace {
// The standard cursors by the names a form file gives them, in the library's order.
constexpr std::array<std::pair<TCursor, std::string_view>, 22> CursorNames{{
    {crDefault, "crDefault"},
    {crArrow, "crArrow"},
    {crCross, "crCross"},
    {crIBeam, "crIBeam"},
    {crSizeNESW, "crSizeNESW"},
    {crSizeNS, "crSizeNS"},
    {crSizeNWSE, "crSizeNWSE"},
    {crSizeWE, "crSizeWE"},
    {crUpArrow, "crUpArrow"},
    {crHourGlass, "crHourGlass"},
    {crDrag, "crDrag"},
    {crNoDrop, "crNoDrop"},
    {crHSplit, "crHSplit"},
    {crVSplit, "crVSplit"},
    {crMultiDrag, "crMultiDrag"},
    {crSQLWait, "crSQLWait"},
    {crNo, "crNo"},
    {crAppStart, "crAppStart"},
    {crHelp, "crHelp"},
    {crHandPoint, "crHandPoint"},
    {crSizeAll, "crSizeAll"},
    {crNone, "crNone"},
}};
} // namespace

// Compares in 64 bits, so a number outside TCursor's range matches nothing instead of being cut
// down to a valid cursor: 65536 is not taken for crDefault. A value between the named ones, such
// as -5, gives nullopt too.
std::optional<std::string> CursorToIdent(std::int64_t Cursor) {
    for (const auto& [Value, Name] : CursorNames)
        if (Value == Cursor)
            return std::string(Name);
    return std::nullopt;
}

// The reverse search over the same table; an unknown or empty name gives nullopt, which keeps it
// apart from crDefault, whose value is 0.
std::optional<std::int64_t> IdentToCursor(std::string_view Name) {
    for (const auto& [Value, Ident] : CursorNames)
        if (SameText(Name, Ident))
            return Value;
    return std::nullopt;
}

const TEnumInfo& MouseButtonEnum() {
    static const TEnumInfo E{"TMouseButton", {"mbLeft", "mbRight", "mbMiddle"}};
    return E;
}

// The names stand in the order of THelpType's enumerators, htKeyword 0 and htContext 1, because
// StaticClassInfo passes the property's value as that ordinal in both directions.
const TEnumInfo& HelpTypeEnum() {
    static const TEnumInfo E{"THelpType", {"htKeyword", "htContext"}};
    return E;
}

namespace ControlProps {

namespace {
// Wraps accessors written for TControl in the TObject signatures that TPropInfo holds. The
// static_casts check nothing, so the property may be published only by classes derived from
// TControl. An empty D means there is no fixed default; Color and ShowHint pass none and decide
// through Stored instead.
template <class Get, class Set>
TPropInfo OrdProp(std::string Name, TPropKind Kind, Get G, Set S, std::optional<std::int64_t> D) {
    TPropInfo P;
    P.Name = std::move(Name);
    P.Kind = Kind;
    P.GetOrd = [G](const TObject& O) -> std::int64_t { return G(static_cast<const TControl&>(O)); };
    P.SetOrd = [S](TObject& O, std::int64_t V) { S(static_cast<TControl&>(O), V); };
    P.Default = D;
    return P;
}
} // namespace

TPropInfo Caption() {
    TPropInfo P;
    P.Name = "Caption";
    P.Kind = TPropKind::String;
    P.GetStr = [](const TObject& O) { return static_cast<const TControl&>(O).Caption(); };
    P.SetStr = [](TObject& O, const std::string& V) { static_cast<TControl&>(O).SetCaption(V); };
    // Left out when empty: a new control's caption is empty, and the name a control is given
    // while it is read does not become its caption.
    P.DefaultStr.emplace();
    // An engaged but empty string: the default exists and is "", which differs from having no
    // default at all.
    return P;
}

// A followed colour depends on the parent, so no constant can serve as default; the colour is
// stored when ParentColor is off. Reading it back goes through SetColor, which turns ParentColor
// off again.
TPropInfo Color() {
    TPropInfo P = OrdProp(
        "Color", TPropKind::Color, [](const TControl& C) { return C.Color(); },
        [](TControl& C, std::int64_t V) { C.SetColor(TColor(V)); }, std::nullopt);
    P.Stored = [](const TObject& O) { return static_cast<const TControl&>(O).IsColorStored(); };
    return P;
}

TPropInfo Enabled() {
    return OrdProp(
        "Enabled", TPropKind::Boolean, [](const TControl& C) { return C.Enabled(); },
        [](TControl& C, std::int64_t V) { C.SetEnabled(V != 0); }, 1);
}

// Hands out the control's own TFont, not a copy, so an edit made through the property reaches
// FFont.OnChange and thereby FontChanged, which stops the control following its parent's font.
TPropInfo Font() {
    TPropInfo P;
    P.Name = "Font";
    P.Kind = TPropKind::Class;
    P.ObjectClass = &TFont::StaticClassInfo();
    P.GetObject = [](TObject& O) -> TPersistent* { return &static_cast<TControl&>(O).Font(); };
    P.Stored = [](const TObject& O) { return static_cast<const TControl&>(O).IsFontStored(); };
    return P;
}

// The default 1 agrees with the initial true of FParentColor. Keep the two in step: a property
// left out of a form file leaves the control with the value it was constructed with. The same
// holds for the other Boolean properties here that have a default.
TPropInfo ParentColor() {
    return OrdProp(
        "ParentColor", TPropKind::Boolean, [](const TControl& C) { return C.ParentColor(); },
        [](TControl& C, std::int64_t V) { C.SetParentColor(V != 0); }, 1);
}

TPropInfo ParentFont() {
    return OrdProp(
        "ParentFont", TPropKind::Boolean, [](const TControl& C) { return C.ParentFont(); },
        [](TControl& C, std::int64_t V) { C.SetParentFont(V != 0); }, 1);
}

TPropInfo ParentShowHint() {
    return OrdProp(
        "ParentShowHint", TPropKind::Boolean, [](const TControl& C) { return C.ParentShowHint(); },
        [](TControl& C, std::int64_t V) { C.SetParentShowHint(V != 0); }, 1);
}

// Stored when ParentShowHint is off, whichever value it has, since a plain false may also be a
// deliberate departure from a parent that shows hints.
TPropInfo ShowHint() {
    TPropInfo P = OrdProp(
        "ShowHint", TPropKind::Boolean, [](const TControl& C) { return C.ShowHint(); },
        [](TControl& C, std::int64_t V) { C.SetShowHint(V != 0); }, std::nullopt);
    P.Stored = [](const TObject& O) { return static_cast<const TControl&>(O).IsShowHintStored(); };
    return P;
}

TPropInfo Visible() {
    return OrdProp(
        "Visible", TPropKind::Boolean, [](const TControl& C) { return C.Visible(); },
        [](TControl& C, std::int64_t V) { C.SetVisible(V != 0); }, 1);
}

// The accessor returns the event member by reference (auto&), so the property reads and assigns
// the control's own handler and not a temporary copy.
TPropInfo OnClick() {
    return EventProperty<TControl>(
        "OnClick", [](TControl & C) -> auto& { return C.OnClick; });
}
TPropInfo OnDblClick() {
    return EventProperty<TControl>(
        "OnDblClick", [](TControl & C) -> auto& { return C.OnDblClick; });
}
TPropInfo OnMouseDown() {
    return EventProperty<TControl>(
        "OnMouseDown", [](TControl & C) -> auto& { return C.OnMouseDown; });
}
TPropInfo OnMouseMove() {
    return EventProperty<TControl>(
        "OnMouseMove", [](TControl & C) -> auto& { return C.OnMouseMove; });
}
TPropInfo OnMouseUp() {
    return EventProperty<TControl>(
        "OnMouseUp", [](TControl & C) -> auto& { return C.OnMouseUp; });
}

} // namespace ControlProps

// Built once, on first use, from TComponent's information. Width and Height share one Stored test,
// so a class that overrides IsSizeStored switches both. Cursor's Range is that of TCursor, the
// type its setter narrows to. A message handler added to the class takes effect only when it is
// also listed here, as Dispatch finds handlers by this table and not by their names.
const TClassInfo& TControl::StaticClassInfo() {
    static const TClassInfo Info = [] {
        auto SizeStored = [](const TControl& C) { return C.IsSizeStored(); };
        return TClassBuilder<TControl>("TControl", &TComponent::StaticClassInfo())
            .Unit("Controls")
            .Int(
                "Left", [](const TControl& C) { return C.Left(); },
                [](TControl& C, std::int64_t V) { C.SetLeft(int(V)); })
            .Int(
                "Top", [](const TControl& C) { return C.Top(); },
                [](TControl& C, std::int64_t V) { C.SetTop(int(V)); })
            .Int(
                "Width", [](const TControl& C) { return C.Width(); },
                [](TControl& C, std::int64_t V) { C.SetWidth(int(V)); })
            .Stored(SizeStored)
            .Int(
                "Height", [](const TControl& C) { return C.Height(); },
                [](TControl& C, std::int64_t V) { C.SetHeight(int(V)); })
            .Stored(SizeStored)
            .Int(
                "Cursor", [](const TControl& C) { return C.Cursor(); },
                [](TControl& C, std::int64_t V) { C.SetCursor(TCursor(V)); }, crDefault)
            .Range(std::numeric_limits<TCursor>::min(), std::numeric_limits<TCursor>::max())
            .Idents(CursorToIdent, IdentToCursor)
            .Str(
                "Hint", [](const TControl& C) { return C.Hint(); },
                [](TControl& C, const std::string& V) { C.SetHint(V); }, std::string())
            .Enum(
                "HelpType", HelpTypeEnum(), [](const TControl& C) { return int(C.HelpType()); },
                [](TControl& C, std::int64_t V) { C.SetHelpType(THelpType(V)); },
                int(THelpType::htContext))
            .Str(
                "HelpKeyword", [](const TControl& C) { return C.HelpKeyword(); },
                [](TControl& C, const std::string& V) { C.SetHelpKeyword(V); }, std::string())
            .Int(
                "HelpContext", [](const TControl& C) { return C.HelpContext(); },
                [](TControl& C, std::int64_t V) { C.SetHelpContext(int(V)); }, 0)
            .Message(WM_MOUSEMOVE, &TControl::WMMouseMove)
            .Message(WM_LBUTTONDOWN, &TControl::WMLButtonDown)
            .Message(WM_LBUTTONUP, &TControl::WMLButtonUp)
            .Message(WM_LBUTTONDBLCLK, &TControl::WMLButtonDblClk)
            .Message(WM_RBUTTONDOWN, &TControl::WMRButtonDown)
            .Message(WM_RBUTTONUP, &TControl::WMRButtonUp)
            .Message(WM_RBUTTONDBLCLK, &TControl::WMRButtonDblClk)
            .Message(WM_MBUTTONDOWN, &TControl::WMMButtonDown)
            .Message(WM_MBUTTONUP, &TControl::WMMButtonUp)
            .Message(WM_MBUTTONDBLCLK, &TControl::WMMButtonDblClk)
            .Message(CM_ENABLEDCHANGED, &TControl::CMEnabledChanged)
            .Message(CM_TEXTCHANGED, &TControl::CMTextChanged)
            .Message(CM_FONTCHANGED, &TControl::CMFontChanged)
            .Message(CM_COLORCHANGED, &TControl::CMColorChanged)
            .Message(CM_VISIBLECHANGED, &TControl::CMVisibleChanged)
            .Message(CM_PARENTFONTCHANGED, &TControl::CMParentFontChanged)
            .Message(CM_PARENTCOLORCHANGED, &TControl::CMParentColorChanged)
            .Message(CM_PARENTSHOWHINTCHANGED, &TControl::CMParentShowHintChanged)
            .Message(CM_MOUSEENTER, &TControl::CMMouseEnter)
            .Message(CM_MOUSELEAVE, &TControl::CMMouseLeave)
            .Message(CM_SYSCOLORCHANGE, &TControl::CMSysColorChange)
            .Build();
    }();
    return Info;
}

// Translates bit by bit because the two sets number their members independently; other bits in
// Keys are dropped. MK_SHIFT | MK_LBUTTON becomes ssShift | ssLeft. A double click is not among
// the keys, so DoMouseDown adds ssDouble itself.
TShiftState KeysToShiftState(std::int32_t Keys) {
    TShiftState S = 0;
    if (Keys & MK_SHIFT)
        S |= ssShift;
    if (Keys & MK_CONTROL)
        S |= ssCtrl;
    if (Keys & MK_LBUTTON)
        S |= ssLeft;
    if (Keys & MK_RBUTTON)
        S |= ssRight;
    if (Keys & MK_MBUTTON)
        S |= ssMiddle;
    return S;
}

// Undoes KeysToShiftState for the five members both sides know. Others, such as ssDouble, have no
// key bit here and are lost on the way.
std::int32_t ShiftStateToKeys(TShiftState Shift) {
    std::int32_t K = 0;
    if (Shift & ssShift)
        K |= MK_SHIFT;
    if (Shift & ssCtrl)
        K |= MK_CONTROL;
    if (Shift & ssLeft)
        K |= MK_LBUTTON;
    if (Shift & ssRight)
        K |= MK_RBUTTON;
    if (Shift & ssMiddle)
        K |= MK_MBUTTON;
    return K;
}

TControl::TControl(TComponent* AOwner)
    : TComponent(AOwner),
      FControlStyle(csCaptureMouse | csClickEvents | csSetCaption | csDoubleClicks) {
    // Both callbacks capture this, so they hold only while the control stays at its address. They
    // are set after the members exist, so building the font does not reach FontChanged.
    FFont.OnChange = [this](TFont&) { FontChanged(); };
    // Applies the current bounds again, so a new constraint acts at once: SetBounds runs them
    // through ConstrainSize and returns early if they still fit.
    FConstraints.OnChange = [this] { SetBounds(FLeft, FTop, FWidth, FHeight); };
}

TControl::~TControl() {
    // Set before the parent is told, so code run by the removal can see that the control is going.
    // By now the derived parts are gone, and virtual calls reach TControl's versions at most.
    SetComponentState(csDestroying, true);
    if (FParent)
        FParent->RemoveControl(this);
}

// Never writes FParent itself: that is left to RemoveControl and InsertControl of the windowed
// control, which is a friend. The old parent lets go before the new one takes hold, so the control
// is never in two child lists. A null parent just detaches it.
void TControl::SetParent(TWinControl* AParent) {
    if (AParent == FParent)
        return;
    if (AParent == this)
        throw EInvalidOperation("A control cannot have itself as its parent");
    if (FParent)
        FParent->RemoveControl(this);
    if (AParent)
        AParent->InsertControl(this);
}

void TControl::SetName(const std::string& Value) {
    // Decided before the base class stores the new name, since afterwards Name() could no longer
    // be compared with the old caption. A control named Button1 with caption Button1 takes the
    // caption OkButton when renamed so; with caption OK it keeps OK. While the control or its
    // owner is loading, the caption is left alone.
    bool ChangeText = HasStyle(csSetCaption) && !HasState(csLoading) && Name() == FText &&
                      (!Owner() || !Owner()->HasState(csLoading));
    TComponent::SetName(Value);
    if (ChangeText)
        SetCaption(Value);
}

void TControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    // Constrained first, so the comparison below sees the size the control would really get; a
    // request that the constraints turn back into the present bounds changes nothing and fires
    // nothing.
    ConstrainSize(AWidth, AHeight);
    if (ALeft == FLeft && ATop == FTop && AWidth == FWidth && AHeight == FHeight)
        return;
    // Taken before the fields are overwritten; later there is no old size to compare with.
    const bool Resized = AWidth != FWidth || AHeight != FHeight;
    // The old place must be repainted too.
    if (TCustomForm* Form = ParentForm(); Form && Showing() && FParent)
        Form->InvalidateRect(BoundsRect().Offset(FParent->FormOrigin().X, FParent->FormOrigin().Y));
    // A cached place holds an origin but no size, so a pure resize leaves it valid. No Place call
    // may come between this and the new FLeft and FTop, or the old origin would be cached as
    // current.
    if (ALeft != FLeft || ATop != FTop)
        PlaceChanged(FParent);
    FLeft = ALeft;
    FTop = ATop;
    FWidth = AWidth;
    FHeight = AHeight;
    // Now the new place. Bounds are relative to the parent's client area, so they are shifted by
    // the parent's origin: a control at (5, 5) on a parent with origin (10, 20) is invalidated
    // from (15, 25).
    if (FParent && Showing())
        if (TCustomForm* Form = ParentForm())
            Form->InvalidateRect(
                BoundsRect().Offset(FParent->FormOrigin().X, FParent->FormOrigin().Y));
    // BoundsChanged is virtual and may lead to code that frees the control, so the tracker is
    // asked before any member is touched again. OnResize stays silent during loading.
    TFreeTracker Alive(this);
    BoundsChanged(Resized);
    if (Alive && Resized && !HasState(csLoading))
        OnResize(this);
}

// Keeps whatever the frame takes: with Width 100 and client width 96, a Value of 200 gives 100 -
// 96 + 200 = 204. Where ClientRect covers the whole control, the difference is 0. Constraints may
// still alter the result.
void TControl::SetClientWidth(int Value) {
    SetBounds(FLeft, FTop, FWidth - ClientWidth() + Value, FHeight);
}
void TControl::SetClientHeight(int Value) {
    SetBounds(FLeft, FTop, FWidth, FHeight - ClientHeight() + Value);
}

namespace {

// Moves on whenever a place kept by a control may no longer hold; a place is kept with the
// value it had. Starts at 1: a control made has no place kept (its epoch is 0).
std::uint64_t GPlaceEpoch = 1;

} // namespace

// Drops cached places without visiting the descendants: moving the global epoch on makes every
// stored epoch stale at once. With epoch 7 and a parent kept at 7, the epoch becomes 8, the parent
// is stamped 8 and this control holds 0. A childless control resets just itself, leaving all other
// caches intact.
void TControl::PlaceChanged(const TControl* Parent) {
    FPlaceEpoch = 0;
    // The places kept below it rest on its own; a control without children has none below.
    auto* W = dynamic_cast<const TWinControl*>(this);
    if (!W || W->ControlCount() == 0)
        return;
    // Tested before the epoch moves on, as afterwards no stored epoch equals it. A parent whose
    // place was already stale must not be stamped, or its old origin would pass for a current one.
    const bool ParentKept = Parent && Parent->FPlaceEpoch == GPlaceEpoch;
    ++GPlaceEpoch;
    // Its parent's place does not rest on it: kept still, so that a walk from below stops there
    // (a parent that moves its children one by one, as a layout does, is not walked up again
    // for each).
    if (ParentKept)
        Parent->FPlaceEpoch = GPlaceEpoch;
}

// Returns the cached place, filling it for this control and each stale ancestor on the way. The
// reference points into the control and its contents change with the next recalculation. Path and
// the epoch are shared by all controls without a lock, so calls must stay on one thread.
const TControl::TPlace& TControl::Place() const {
    if (FPlaceEpoch == GPlaceEpoch)
        return FPlace;
    // Up to the first control whose place holds, or to the top; then down again, each place
    // from its parent's. No call per level: the tree may be as deep as code makes it.
    static std::vector<const TControl*> Path;
    const std::size_t Base = Path.size(); // a walk inside a walk (never happens) stays sound
    const TControl* C = this;
    // Collects from the control upwards, leaving the topmost stale one at the back. The loop ends
    // at a control whose place holds, which is then the parent of the last one pushed, or at null
    // above the top.
    for (; C && C->FPlaceEpoch != GPlaceEpoch; C = C->FParent)
        Path.push_back(C);
    // Taking from the back works downwards, so a parent's place is ready before its child needs
    // it. For a form, a panel at (10, 20) and a button at (5, 5), the origins come out as (0, 0),
    // (10, 20) and (15, 25).
    while (Path.size() > Base) {
        const TControl* Next = Path.back();
        Path.pop_back();
        TPlace P;
        // The top's own Left and Top are left out of the origin; ClientToScreen adds them. A top
        // that is not a form leaves Form null, yet can still count as showing.
        if (!Next->FParent) {
            // A form's client origin is (0, 0) of its own surface. The class information follows
            // the dynamic type as a dynamic_cast would (a form being destroyed is no longer one
            // once its TCustomForm part is gone), at a fraction of the cost.
            if (Next->ClassInfo().InheritsFrom(TCustomForm::StaticClassInfo()))
                P.Form = static_cast<TCustomForm*>(const_cast<TControl*>(Next));
            P.Top = Next;
            P.Showing = Next->FVisible;
        } else {
            // One hidden ancestor makes Showing false for everything below it, while each control
            // keeps its own FVisible.
            const TPlace& Up = Next->FParent->FPlace;
            P.Top = Up.Top;
            P.Form = Up.Form;
            P.Origin = {AddCoord(Up.Origin.X, Next->FLeft), AddCoord(Up.Origin.Y, Next->FTop)};
            P.Showing = Up.Showing && Next->FVisible;
        }
        Next->FPlace = P;
        Next->FPlaceEpoch = GPlaceEpoch;
    }
    return FPlace;
}

TPoint TControl::FormOrigin() const {
    return Place().Origin;
}

// The origin reaches to the top control's client area, and the top's Left and Top lead on to the
// screen. Point (1, 2) on a control with origin (15, 25), under a form at (100, 200), gives (116,
// 227).
TPoint TControl::ClientToScreen(TPoint P) const {
    const TPlace& Where = Place();
    const TControl* Top = Where.Top;
    const TPoint O = Where.Origin;
    return {AddCoord(AddCoord(P.X, O.X), Top->FLeft), AddCoord(AddCoord(P.Y, O.Y), Top->FTop)};
}

// The mapping is a pure shift, so where (0, 0) lands is all that is needed to undo it: (116, 227)
// less (115, 225) gives (1, 2). The subtraction is done in long long because the difference of two
// ints may not fit an int.
TPoint TControl::ScreenToClient(TPoint P) const {
    TPoint Zero = ClientToScreen({0, 0});
    return {SaturateCoord(static_cast<long long>(P.X) - Zero.X),
            SaturateCoord(static_cast<long long>(P.Y) - Zero.Y)};
}

void TControl::SetVisible(bool Value) {
    if (Value == FVisible)
        return;
    // Invalidate while still visible, so the place it leaves is repainted.
    if (!Value)
        Invalidate();
    FVisible = Value;
    // After the flag and before the message, so handlers that ask Showing get the new answer.
    PlaceChanged(FParent);
    TFreeTracker Alive(this);
    Perform(CM_VISIBLECHANGED, Value ? 1 : 0, 0);
    if (!Alive)
        return;
    // Invalidate does nothing for a control that is not showing, so a control being shown can be
    // invalidated only now that the flag is set and its place dropped.
    if (Value)
        Invalidate();
    // An aligned control takes or gives up room when it appears or goes, so its siblings need a
    // new layout; a free one does not affect them.
    if (FAlign != TAlign::alNone)
        RequestAlign();
}

bool TControl::Showing() const {
    return Place().Showing;
}

void TControl::SetEnabled(bool Value) {
    if (Value == FEnabled)
        return;
    // Stored before the message, so a handler that reads Enabled sees the new state.
    FEnabled = Value;
    Perform(CM_ENABLEDCHANGED, 0, 0);
}

void TControl::SetCaption(const std::string& Value) {
    if (Value == FText)
        return;
    FText = Value;
    Perform(CM_TEXTCHANGED, 0, 0);
}

// Reached through FFont.OnChange for every change of the font. A change made directly ends the
// following of the parent; one made by CMParentFontChanged is marked by FUpdatingParentFont and
// does not.
void TControl::FontChanged() {
    if (!FUpdatingParentFont)
        FParentFont = false;
    Perform(CM_FONTCHANGED, 0, 0);
}

void TControl::SetParentFont(bool Value) {
    if (Value == FParentFont)
        return;
    FParentFont = Value;
    // Held back while properties are being read, as others that matter may still be to come;
    // Loaded makes up for it through TakeFromParent. When Value is false the message still goes
    // out, but TControl's handler ignores it.
    if (FParent && !HasState(csReading))
        Perform(CM_PARENTFONTCHANGED, 0, 0);
}

void TControl::SetColor(TColor Value) {
    // Setting the colour the control already has still makes it the control's own: a later change
    // of the parent's colour no longer reaches it. No message is sent, as nothing looks different.
    if (Value == FColor) {
        FParentColor = false;
        return;
    }
    FColor = Value;
    FParentColor = false;
    Perform(CM_COLORCHANGED, 0, 0);
}

void TControl::SetParentColor(bool Value) {
    if (Value == FParentColor)
        return;
    FParentColor = Value;
    if (FParent && !HasState(csReading))
        Perform(CM_PARENTCOLORCHANGED, 0, 0);
}

void TControl::SetShowHint(bool Value) {
    // Cleared before the comparison, so even an unchanged value ends the following of the parent.
    FParentShowHint = false;
    if (Value == FShowHint)
        return;
    FShowHint = Value;
    Perform(CM_SHOWHINTCHANGED, 0, 0);
}

void TControl::SetParentShowHint(bool Value) {
    if (Value == FParentShowHint)
        return;
    FParentShowHint = Value;
    if (FParent && !HasState(csReading))
        Perform(CM_PARENTSHOWHINTCHANGED, 0, 0);
}

// Runs to completion before returning; Result starts at 0 and stays so unless a handler sets it.
// The message lives on the stack and no member is read afterwards, so returning is sound even if a
// handler freed the control. Callers that go on to use the control need a TFreeTracker.
std::int32_t TControl::Perform(std::uint32_t Msg, std::int32_t WParam, std::intptr_t LParam) {
    TMessage M{Msg, WParam, LParam, 0};
    WndProc(M);
    return M.Result;
}

void TControl::WndProc(TMessage& Message) {
    Dispatch(Message);
}

void TControl::DefaultHandler(TMessage&) {}

// The request is counted even when it leads nowhere, because the control has no parent, is hidden
// or lies on no form.
void TControl::Invalidate() {
    ++FCounts.Invalidates;
    if (!FParent || !Showing())
        return;
    if (TCustomForm* Form = ParentForm()) {
        TPoint O = FParent->FormOrigin();
        Form->InvalidateRect(BoundsRect().Offset(O.X, O.Y));
    }
}

void TControl::Repaint() {
    ++FCounts.Repaints;
    if (!FParent || !Showing())
        return;
    if (TCustomForm* Form = ParentForm()) {
        TPoint O = FParent->FormOrigin();
        // Beneath first, always: the whole stack of the rectangle is painted from the bottom,
        // so an overlay meets a fresh background and never the one it already tinted.
        Form->PaintRect(BoundsRect().Offset(O.X, O.Y));
    }
}

// Paints all that the form has pending, not just this control's part. For a form at the top,
// ParentForm is the form itself, so a form class needs its own Update; this one would call itself
// endlessly.
void TControl::Update() {
    if (TCustomForm* Form = ParentForm())
        Form->Update();
}

TCustomForm* TControl::ParentForm() const {
    return Place().Form;
}

void TControl::Loaded() {
    TComponent::Loaded();
    TakeFromParent();
}

TComponent* TControl::GetParentComponent() const {
    return FParent;
}

// A null or non-windowed component is ignored and the present parent stays; use SetParent with
// null to detach.
void TControl::SetParentComponent(TComponent* Value) {
    if (auto* W = dynamic_cast<TWinControl*>(Value))
        SetParent(W);
}

void TControl::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    OnMouseDown(this, Button, Shift, X, Y);
}
void TControl::MouseMove(TShiftState Shift, int X, int Y) {
    OnMouseMove(this, Shift, X, Y);
}
void TControl::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    OnMouseUp(this, Button, Shift, X, Y);
}
void TControl::Click() {
    OnClick(this);
}
void TControl::DblClick() {
    OnDblClick(this);
}

void TControl::DoMouseDown(TMessage& M, TMouseButton Button, TShiftState Extra) {
    MouseDown(Button, TShiftState(KeysToShiftState(M.WParam) | Extra), MouseX(M.LParam),
              MouseY(M.LParam));
}

void TControl::DoMouseUp(TMessage& M, TMouseButton Button) {
    MouseUp(Button, KeysToShiftState(M.WParam), MouseX(M.LParam), MouseY(M.LParam));
}

void TControl::WMMouseMove(TMessage& M) {
    MouseMove(KeysToShiftState(M.WParam), MouseX(M.LParam), MouseY(M.LParam));
}

void TControl::WMLButtonDown(TMessage& M) {
    // Noted before the event fires. The press alone is no click: WMLButtonUp decides that from
    // where the button is released.
    if (HasStyle(csClickEvents))
        FClicked = true;
    DoMouseDown(M, TMouseButton::mbLeft, 0);
}

void TControl::WMLButtonUp(TMessage& M) {
    TFreeTracker Alive(this);
    if (FClicked) {
        // Cleared before Click, so a message handled inside the click handler cannot fire the same
        // click again.
        FClicked = false;
        TPoint P{MouseX(M.LParam), MouseY(M.LParam)};
        // Releasing outside the client area drops the click but still reports the mouse-up.
        // Inside, OnClick comes before OnMouseUp, and a handler that frees the control ends the
        // sequence there.
        if (ClientRect().Contains(P)) {
            Click();
            if (!Alive)
                return;
        }
    }
    DoMouseUp(M, TMouseButton::mbLeft);
}

// Does not set FClicked, so the release that follows brings a mouse-up without a second Click. The
// usual run is down, click, up, double click, down with ssDouble, up.
void TControl::WMLButtonDblClk(TMessage& M) {
    TFreeTracker Alive(this);
    if (HasStyle(csClickEvents)) {
        DblClick();
        if (!Alive)
            return;
    }
    DoMouseDown(M, TMouseButton::mbLeft, ssDouble);
}

// The right and middle buttons leave FClicked alone, so they give down and up events but no Click
// or DblClick.
void TControl::WMRButtonDown(TMessage& M) {
    DoMouseDown(M, TMouseButton::mbRight, 0);
}
void TControl::WMRButtonUp(TMessage& M) {
    DoMouseUp(M, TMouseButton::mbRight);
}
void TControl::WMRButtonDblClk(TMessage& M) {
    DoMouseDown(M, TMouseButton::mbRight, ssDouble);
}
void TControl::WMMButtonDown(TMessage& M) {
    DoMouseDown(M, TMouseButton::mbMiddle, 0);
}
void TControl::WMMButtonUp(TMessage& M) {
    DoMouseUp(M, TMouseButton::mbMiddle);
}
void TControl::WMMButtonDblClk(TMessage& M) {
    DoMouseDown(M, TMouseButton::mbMiddle, ssDouble);
}

void TControl::CMEnabledChanged(TMessage&) {
    Invalidate();
}
void TControl::CMTextChanged(TMessage&) {
    Invalidate();
}
void TControl::CMFontChanged(TMessage&) {
    Invalidate();
}
void TControl::CMColorChanged(TMessage&) {
    Invalidate();
}
// Nothing to repaint here: SetVisible invalidates before hiding and after showing.
void TControl::CMVisibleChanged(TMessage&) {}
void TControl::CMSysColorChange(TMessage&) {}

void TControl::CMParentFontChanged(TMessage&) {
    if (!FParentFont || !FParent)
        return;
    // Assign changes FFont and so runs FontChanged. Without this mark the first font taken from
    // the parent would clear FParentFont, and later ones would be refused.
    FUpdatingParentFont = true;
    try {
        FFont.Assign(FParent->Font());
    } catch (...) {
        // Reset on failure too; a mark left standing would make the control's own later font
        // changes look inherited.
        FUpdatingParentFont = false;
        throw;
    }
    FUpdatingParentFont = false;
}

void TControl::CMParentColorChanged(TMessage&) {
    if (!FParentColor || !FParent)
        return;
    TColor C = FParent->Color();
    if (C != FColor) {
        // Written directly, since SetColor would clear FParentColor and end the following. The
        // message is sent just when the colour really differs.
        FColor = C;
        Perform(CM_COLORCHANGED, 0, 0);
    }
}

void TControl::CMParentShowHintChanged(TMessage&) {
    if (!FParentShowHint || !FParent || FParent->ShowHint() == FShowHint)
        return;
    // Set directly for the same reason as the colour: SetShowHint would clear FParentShowHint.
    FShowHint = FParent->ShowHint();
    // A windowed control passes it on to its own children.
    Perform(CM_SHOWHINTCHANGED, 0, 0);
}

void TControl::TakeFromParent() {
    if (!FParent)
        return;
    TFreeTracker Alive(this);
    for (std::uint32_t Msg :
         {CM_PARENTCOLORCHANGED, CM_PARENTFONTCHANGED, CM_PARENTSHOWHINTCHANGED}) {
        Perform(Msg, 0, 0);
        // Each message may run code that frees the control or takes it off its parent. Alive is
        // tested first because FParent may not be read from a freed control.
        if (!Alive || !FParent)
            return;
    }
}

void TControl::CMMouseEnter(TMessage&) {
    OnMouseEnter(this);
}
void TControl::CMMouseLeave(TMessage&) {
    OnMouseLeave(this);
}

} // namespace Rtl
