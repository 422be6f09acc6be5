#pragma once
// TFormPane: the designed form in the middle of the host. It shows the form's surface (the form
// paints itself, grid and all, in csDesigning), scrolled when the form is larger than the pane,
// and the selection's grab handles over it; it turns the mouse and the keys into the designer's
// edits:
//   click                 selects the control under the pointer (Shift: adds or removes)
//   drag on a control     moves the selection, snapped to the grid (one undo step)
//   drag on a handle      resizes, snapped to the grid
//   drag on empty ground  selects what the rectangle touches
//   with a palette class  a click places one of its default size at the grid point, a drag
//                         gives its rectangle; its container is the panel (or form) under it
//   arrows                Ctrl: move by one pixel; Shift+Ctrl: resize by one pixel; without
//                         Ctrl, by a grid step
//   Delete, Esc, Tab      delete, select the parent, walk the controls
//   Ctrl+C, Ctrl+V, Ctrl+Z, Ctrl+Shift+Z   copy, paste, undo, redo
// Each move and resize repaints only what changed.

#include <mirage/core/WinControl.h>

#include <functional>
#include <string>

namespace MirageDesign {

class TDesigner;
class TPaletteBar;

class TFormPane : public Rtl::TCustomControl {
    RTL_DECLARE_CLASS(TFormPane)
public:
    explicit TFormPane(Rtl::TComponent* AOwner);
    ~TFormPane() override;

    // The designer whose form the pane shows, and the palette whose chosen class it places
    // (either may be nullptr; Attach(nullptr, nullptr) lets go). The pane hooks the form's
    // OnPainted and the designer's OnChange and OnSelectionChange, each calling the one set
    // before it, and gives them back when it lets go; the designer must outlive the pane or
    // be let go first.
    void Attach(TDesigner* Designer, TPaletteBar* Palette);

    // The class a click places: the one set here, else the palette's chosen one (nullptr:
    // clicks select). After a control is placed both are reset, unless Shift was held.
    void SetPlacing(const Rtl::TClassInfo* Class);
    const Rtl::TClassInfo* Placing() const;

    // Paints what the designed form owes and invalidates that part of the pane, and the grab
    // handles that moved; the hooks call it after every change of the designer.
    void Sync();
    // Called with the message of an edit that raised (a paste the reader refuses); without
    // one, the error goes on to the caller of the mouse or key event.
    std::function<void(const std::string&)> OnProblem;

    // Where the designed form's client point P is in the pane's client coordinates, and back.
    Rtl::TPoint FormToPane(Rtl::TPoint P) const;
    Rtl::TPoint PaneToForm(Rtl::TPoint P) const;
    // Scrolls the least that brings the designed form's client point P into view, when it lies
    // on the form (a script's pointer goes anywhere on a form larger than the pane).
    void ShowPoint(Rtl::TPoint P);
    Rtl::TPoint ScrollPos() const;
    void ScrollTo(int X, int Y);

    void Paint() override;
    // Tab, the arrows and Esc are the pane's own while it has the focus.
    bool WantsKey(std::uint16_t Key) const override;

protected:
    void MouseDown(Rtl::TMouseButton Button, Rtl::TShiftState Shift, int X, int Y) override;
    void MouseMove(Rtl::TShiftState Shift, int X, int Y) override;
    void MouseUp(Rtl::TMouseButton Button, Rtl::TShiftState Shift, int X, int Y) override;
    void KeyDown(std::uint16_t& Key, Rtl::TShiftState Shift) override;

private:
    // Runs an edit; what it raises goes to OnProblem, or on to the caller without one.
    void Guarded(const std::function<void()>& Edit);

    struct TImpl;
    TImpl* FImpl;
};

} // namespace MirageDesign
