#pragma once
// TWinControl: a control that contains other controls. Children keep the library's z-order:
// graphic controls in their order, windowed controls above them in theirs.

#include <mirage/base/Keys.h>
#include <mirage/core/Control.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace Rtl {

class TWinControl : public TControl {
    RTL_DECLARE_CLASS(TWinControl)
public:
    explicit TWinControl(TComponent* AOwner);
    // Destroys the children that are still on it, whoever owns them.
    ~TWinControl() override;

    int ControlCount() const { return int(FControls.size() + FWinControls.size()); }
    // Graphic controls first, then windowed ones, each in z-order (bottom first).
    TControl* Controls(int Index) const;
    bool ContainsControl(const TControl* Control) const;
    void InsertControl(TControl* Control);
    void RemoveControl(TControl* Control);
    // Moves a child to the top (or bottom) of its kind's z-order.
    void BringToFront(TControl* Control);
    void SendToBack(TControl* Control);

    // Hands Message to every direct child in turn, synchronously, until one sets Result to
    // non-zero. Children removed or destroyed during the broadcast are skipped.
    void Broadcast(TMessage& Message);

    // What a kind of child keeps on its parent while the parent is being read, so as to reach
    // the siblings that concern it without a walk over all children (the groups of buttons).
    // The parent asks every index about each child it takes in and drops the index that does
    // not admit it; it drops all of them when a child leaves and when it is Loaded.
    class TChildIndex {
    public:
        virtual ~TChildIndex() = default;
        // Whether the index still holds with Control, just added, among the children.
        virtual bool Admits(const TControl& Control) const = 0;
    };
    TChildIndex* ChildIndex(const void* Key) const;
    // Keeps Index under Key (nullptr drops the one there).
    void SetChildIndex(const void* Key, std::unique_ptr<TChildIndex> Index);

    void Loaded() override;
    // Sends Msg to every direct child (Result is not looked at).
    void NotifyControls(std::uint32_t Msg);

    // The topmost visible child under Pos (client coordinates); disabled children only with
    // AllowDisabled, windowed children only with AllowWinControls.
    TControl* ControlAtPos(TPoint Pos, bool AllowDisabled, bool AllowWinControls = false) const;

    void GetChildren(const std::function<void(TComponent*)>& Proc, TComponent* Root) override;

    // The place in its parent's tab order: Tab visits the windowed controls of a form depth
    // first, the children of each parent by TabOrder (ties in z-order).
    int TabOrder() const { return FTabOrder; }
    void SetTabOrder(int Value) { FTabOrder = Value; }
    // Whether Tab stops at the control (a click focuses such a control too).
    bool TabStop() const { return FTabStop; }
    void SetTabStop(bool Value) { FTabStop = Value; }

    // Keyboard focus (core/Focus.cpp). A control can take the focus while it and every parent
    // up to its form are visible and enabled and it is not being destroyed.
    virtual bool CanFocus() const;
    bool Focused() const;
    // Makes the control its form's ActiveControl; EInvalidOperation when it cannot take the
    // focus.
    virtual void SetFocus();
    // The windowed controls of this one (at any depth) in tab order.
    void GetTabOrderList(std::vector<TWinControl*>& List) const;
    // The control after (or before) Current in tab order among this one's, wrapping around,
    // that can take the focus (and has TabStop, with CheckTabStop); nullptr when none.
    TWinControl* FindNextControl(TWinControl* Current, bool GoForward, bool CheckTabStop) const;

    // Keys: a key message's default handling calls these; the defaults fire the events.
    virtual void KeyDown(std::uint16_t& Key, TShiftState Shift);
    virtual void KeyUp(std::uint16_t& Key, TShiftState Shift);
    virtual void KeyPress(char32_t& Key);
    // Whether the control takes Key itself instead of leaving it to the form (Tab moves the
    // focus unless the focused control wants it).
    virtual bool WantsKey(std::uint16_t) const { return false; }

    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;
    TKeyEvent OnKeyDown;
    TKeyEvent OnKeyUp;
    TKeyPressEvent OnKeyPress;

    // Layout of the aligned and anchored children (core/Align.cpp). The aligned ones take their
    // edges of the client area in turn: alTop, alBottom, alLeft, alRight, then alClient what is
    // left; within a kind by their place (top to bottom, bottom to top, left to right, right to
    // left). The layout runs when the control or an aligned child changes size, visibility or
    // alignment; not while the control is read (Loaded lays it out) and not between DisableAlign
    // and the EnableAlign that matches it, which lays out once for all that changed.
    void DisableAlign() { ++FAlignLevel; }
    void EnableAlign();
    // Lays the children out now, or as soon as layout is allowed again.
    void Realign();
    bool AlignDisabled() const { return FAlignLevel > 0; }
    // Layouts run since the control was made.
    int LayoutCount() const { return FLayouts; }
    // The part of the client area the aligned children share.
    virtual TRect AlignRect() const { return ClientRect(); }

    // Windowed controls paint their own background here (panels draw their bevels).
    TCanvas* ControlCanvas() override { return &FCanvas; }
    TCanvas& Canvas() { return FCanvas; }

protected:
    friend class TControl;
    void BoundsChanged(bool Resized) override;
    void CMFontChanged(TMessage& M);
    void CMColorChanged(TMessage& M);
    void CMShowHintChanged(TMessage& M);
    void CMDialogChar(TMessage& M);
    void CMSysColorChange(TMessage& M);
    void CMEnabledChanged(TMessage& M);
    void CMEnter(TMessage& M);
    void CMExit(TMessage& M);
    void WMKeyDown(TMessage& M);
    void WMKeyUp(TMessage& M);
    void WMChar(TMessage& M);
    virtual void DoEnter();
    virtual void DoExit();

private:
    friend class TCustomForm;
    struct TChildEntry {
        TControl* Control;
        std::uint64_t Serial;
    };
    // The direct children as they are now, graphic ones first.
    std::vector<TChildEntry> ChildSnapshot() const;
    // Whether the child of a snapshot taken when RemoveControl had run RemovalsBefore times is
    // still alive and a child.
    bool StillChild(const TChildEntry& Entry, std::uint64_t RemovalsBefore) const;
    // Hands Message to the children of a snapshot that are still children, until one answers
    // (UntilAnswered) or with Result cleared for each.
    void SendToChildren(TMessage& Message, bool UntilAnswered);

    std::vector<TControl*> FControls;
    std::vector<TControl*> FWinControls;
    std::uint64_t FRemovals = 0; // children that have left, for ChildSnapshot's users
    std::vector<std::pair<const void*, std::unique_ptr<TChildIndex>>> FChildIndexes;
    TCanvas FCanvas;
    int FTabOrder = -1;
    bool FTabStop = false;
    void AlignControls();
    // The layouts queued while too many ran inside one another, run once none runs.
    static void RunQueuedLayouts();
    // Frees the children still on the control, last first (both destructors).
    void FreeChildren();
    int FAlignLevel = 0;
    bool FLayoutQueued = false;
    bool FAlignPending = false;
    bool FAligning = false; // inside AlignControls: the children's moves are its own
    int FLayouts = 0;
};

// A windowed control that paints itself (TPanel descends from it).
class TCustomControl : public TWinControl {
    RTL_DECLARE_CLASS(TCustomControl)
public:
    explicit TCustomControl(TComponent* AOwner);
};

// Is the control a windowed one (it lies above the graphic controls of its parent)?
bool IsWinControl(const TControl* Control);

// Published properties that TWinControl declares and descendants publish in their own order.
namespace WinControlProps {
TPropInfo TabOrder();
TPropInfo TabStop(bool Default);
TPropInfo OnEnter();
TPropInfo OnExit();
TPropInfo OnKeyDown();
TPropInfo OnKeyPress();
TPropInfo OnKeyUp();
} // namespace WinControlProps

} // namespace Rtl
