#pragma once
// TButtonModel: what a self-painting button is besides its picture. A push button with
// GroupIndex 0; with a non-zero GroupIndex a member of a group of toggle buttons among the
// buttons of one kind on one parent, of which at most one is Down. It keeps the group fields,
// the visual state that painting shows, the press that the mouse holds and the hot-tracking
// flag of a flat button, and handles the messages that change them. A control holds one and
// hands its mouse overrides and message handlers to it; the control paints.
//
// The members of a group keep each other consistent through CM_BUTTONPRESSED, which the parent
// broadcasts to all its children; while the parent is read, an index of the groups on it hands
// the message only to the members it changes, each through its own dispatch (see
// ButtonModel.cpp).

#include <mirage/core/GraphicControl.h>
#include <mirage/core/WinControl.h>

#include <cstdint>

namespace Rtl {

// The visual state: what painting shows. Up 0, Disabled 1, Down 2 (held by the mouse while not
// latched), Exclusive 3 (latched as the group's down member, or held while latched).
enum class TButtonState : std::uint8_t { bsUp, bsDisabled, bsDown, bsExclusive };

class TButtonModel;

// A kind of button: the buttons of one class and its descendants, which form groups among
// themselves and ignore the group messages of other kinds.
struct TButtonKind {
    const TClassInfo* Class;
    // The model of Component when it is a button of this kind, else nullptr.
    TButtonModel* (*ModelOf)(TComponent* Component);
};

// The kind of TButton, which holds its model in the member Model.
template <class TButton, TButtonModel TButton::*Model> const TButtonKind& ButtonKindOf() {
    static const TButtonKind Kind{&TButton::StaticClassInfo(),
                                  [](TComponent* Component) -> TButtonModel* {
                                      auto* B = dynamic_cast<TButton*>(Component);
                                      return B ? &(B->*Model) : nullptr;
                                  }};
    return Kind;
}

// Where the rules of one kind of button part from another's.
struct TButtonRules {
    // A grouped button released outside that is not down goes back to Up; otherwise it keeps
    // the look the last move gave it (a release without a move after the press leaves Down).
    bool RaiseOnReleaseOutside = false;
    // A move without a press brings the hot-tracking flag in line when it is not set.
    bool TrackOnMove = false;
    // The accelerator works only while the button is visible and its parent is showing.
    bool AccelNeedsShowing = false;
};

class TButtonModel {
public:
    // Control holds the model and outlives no part of it; nothing is sent or painted here.
    TButtonModel(TGraphicControl& Control, const TButtonKind& Kind, const TButtonRules& Rules);
    TButtonModel(const TButtonModel&) = delete;
    TButtonModel& operator=(const TButtonModel&) = delete;

    int GroupIndex() const { return FGroupIndex; }
    // Both announce the button to its group; neither paints.
    void SetGroupIndex(int Value);
    void SetAllowAllUp(bool Value);
    bool AllowAllUp() const { return FAllowAllUp; }
    bool Down() const { return FDown; }
    // A down member of a group that does not allow all up is never raised here; only another
    // member going down raises it.
    void SetDown(bool Value);
    bool Flat() const { return FFlat; }
    void SetFlat(bool Value);
    int Margin() const { return FMargin; }
    // Values below -1 are ignored.
    void SetMargin(int Value);
    int Spacing() const { return FSpacing; }
    void SetSpacing(int Value);

    TButtonState State() const { return FState; }
    // A left press began on the enabled button and its release is still awaited.
    bool Tracking() const { return FTracking; }
    // The pointer is over the flat, enabled button.
    bool MouseInside() const { return FMouseInside; }

    // Painting first brings the state in line with Enabled: a disabled button shows Disabled
    // and loses its press; an enabled one leaves Disabled for Exclusive or Up.
    void FollowEnabled();
    // Down and Exclusive are drawn alike, sunken.
    bool LooksPressed() const {
        return FState == TButtonState::bsDown || FState == TButtonState::bsExclusive;
    }
    // A flat button shows its edge only while it looks pressed, is hot or sits in the designer.
    bool ShowsFlatEdge() const;

    // Announces the button to the other members of its group (CM_BUTTONPRESSED through the
    // parent's Broadcast). Does nothing without a group or a parent.
    void UpdateExclusive();
    // Brings a flat button's hot-tracking flag in line with the pointer.
    void UpdateTracking();

    // The control's overrides and handlers, each in full: the inherited handling first, then
    // what the button does. The control may be destroyed by any event fired on the way.
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
    void MouseMove(TShiftState Shift, int X, int Y);
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y);
    void LButtonDblClk(TMessage& Message);
    void ButtonPressed(TMessage& Message);
    // Returns whether the character was the button's accelerator (then Click has run and
    // Result is 1); the control passes any other one on.
    bool DialogChar(TMessage& Message);
    void EnabledChanged();
    void MouseEnter(TMessage& Message);
    void MouseLeave(TMessage& Message);

private:
    friend class TButtonGroups;
    // What CM_BUTTONPRESSED from Sender, a member of this button's group, does to it.
    void ButtonPressedBy(const TButtonModel& Sender);
    // Whether the button holds what ButtonPressedBy(Sender) leaves it with.
    bool Took(const TButtonModel& Sender) const;
    // The row just below the button counts as inside, the column just right of it does not.
    bool Inside(int X, int Y) const;
    void Inherited(TMessage& Message);

    TGraphicControl& FControl;
    const TButtonKind& FKind;
    const TButtonRules FRules;
    int FGroupIndex = 0;
    bool FDown = false;
    bool FTracking = false;
    bool FAllowAllUp = false;
    int FSpacing = 4;
    int FMargin = -1;
    bool FFlat = false;
    bool FMouseInside = false;
    TButtonState FState = TButtonState::bsUp;
};

} // namespace Rtl
