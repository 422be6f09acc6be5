#pragma once
// TCustomForm and TForm: top-level windowed controls with a 32-bit surface as backing store, and
// the paint cycle that fills it.
//
// Painting: Invalidate adds a rectangle to the form's dirty region; Update paints each dirty
// rectangle from the bottom up: the form's background, then every control that meets it in
// z-order, each on a canvas clipped to its bounds and the rectangle.

#include <mirage/core/WinControl.h>
#include <mirage/graphics/Bitmap.h>

#include <vector>

namespace Rtl {

// How the form's window is framed; only bsSizeable and bsSizeToolWin windows can be resized.
enum class TFormBorderStyle : std::uint8_t {
    bsNone,
    bsSingle,
    bsSizeable,
    bsDialog,
    bsToolWindow,
    bsSizeToolWin
};
const TEnumInfo& FormBorderStyleEnum();

class TCustomForm : public TWinControl {
    RTL_DECLARE_CLASS(TCustomForm)
public:
    explicit TCustomForm(TComponent* AOwner);
    ~TCustomForm() override;

    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
    bool IsSizeStored() const override { return false; }
    void SetClientWidth(int Value) override { SetBounds(Left(), Top(), Value, Height()); }
    void SetClientHeight(int Value) override { SetBounds(Left(), Top(), Width(), Value); }

    // The density the form is laid out at: the screen's for a new form, the file's for one
    // being read, the screen's again once Loaded has scaled it (see core/Scaling.h).
    int PixelsPerInch() const { return FPixelsPerInch; }
    void SetPixelsPerInch(int Value) { FPixelsPerInch = Value; }
    // Whether a form read at another density than the screen's is scaled to it.
    bool Scaled() const { return FScaled; }
    void SetScaled(bool Value) { FScaled = Value; }
    int TextHeight() const { return FTextHeight; }
    void SetTextHeight(int Value) { FTextHeight = Value; }
    TFormBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TFormBorderStyle Value);
    bool Sizeable() const {
        return FBorderStyle == TFormBorderStyle::bsSizeable ||
               FBorderStyle == TFormBorderStyle::bsSizeToolWin;
    }
    bool OldCreateOrder() const { return FOldCreateOrder; }
    void SetOldCreateOrder(bool Value) { FOldCreateOrder = Value; }

    // The backing store: ClientWidth x ClientHeight pixels.
    TBitmap& Surface() { return FSurface; }

    // Adds R (client coordinates) to the dirty region.
    void InvalidateRect(const TRect& R);
    bool HasPendingPaint() const { return !FDirty.empty(); }
    const std::vector<TRect>& DirtyRegion() const { return FDirty; }
    // Paints the dirty region and empties it.
    void Update() override;
    // Paints R at once from the bottom up (the form's background, then every control meeting
    // it, in z-order). Raises what a control's Paint raises; the form stays usable and R stays
    // in the dirty region.
    void PaintRect(const TRect& R);
    // Marks everything dirty and paints it.
    void PaintAll();

    // Scales the form to the screen's density when Scaled and the densities differ.
    void Loaded() override;
    void Invalidate() override;
    void Repaint() override;
    // The background in the form's colour; in csDesigning with a dot at every multiple of 8
    // pixels (the designer's grid) under the controls.
    void Paint() override;

    // Called after each paint (a window backend presents the surface).
    std::function<void(const TRect&)> OnPainted;

    // Keyboard focus (core/Focus.cpp). ActiveControl is the windowed control that has the
    // focus, or nullptr when the form itself has it; setting it sends CM_EXIT to the control
    // that loses the focus and CM_ENTER to the one that takes it. EInvalidOperation when the
    // control is not on this form or cannot take the focus.
    //
    // While the form is being read or designed nothing takes the focus: the control set is kept
    // for the form's showing (FocusOnShow), and only needs to lie on this form.
    TWinControl* ActiveControl() const;
    void SetActiveControl(TWinControl* Control);
    // The published ActiveControl, as forms store it: the control that has the focus, or else
    // the one kept to take it when the form is shown.
    TWinControl* StoredActiveControl() const;
    // What showing the form does for the focus (a backend calls it when it shows the form):
    // unless a control has the focus already or the form is being designed, the control kept by
    // SetActiveControl takes it, or, when there is none or it cannot, the first control in tab
    // order that has TabStop and can.
    void FocusOnShow();
    // Moves the focus to the next (or previous) control in tab order that has TabStop and can
    // take the focus, wrapping around; nothing happens when there is none.
    void SelectNext(TWinControl* Current, bool GoForward);
    // With KeyPreview the form's own key events fire before those of the focused control.
    bool KeyPreview() const { return FKeyPreview; }
    void SetKeyPreview(bool Value) { FKeyPreview = Value; }
    // Called when Control (or a parent of it) leaves the form: the focus is dropped without
    // messages, for the control may be half destroyed.
    void ControlRemoving(const TControl& Control);

protected:
    void SetParent(TWinControl* AParent) override;
    void CMDialogKey(TMessage& M);

private:
    // Paints the children of Parent within each of Clips (which never meet), bottom up.
    void PaintChildren(TWinControl& Top, const std::vector<TRect>& Clips);
    void PaintOne(TControl& Control, const TRect& Clip);
    // Paints Parent itself within Clip, where no opaque child of it lies.
    void PaintOwn(TWinControl& Parent, const TRect& Clip);
    // Adds Clip to the dirty region, keeping its rectangles apart.
    void AddDirty(TRect Clip, int Depth);

    TBitmap FSurface;
    std::vector<TRect> FDirty;
    int FPixelsPerInch;
    bool FScaled = true;
    int FTextHeight = 13;
    bool FOldCreateOrder = false;
    TFormBorderStyle FBorderStyle = TFormBorderStyle::bsSizeable;
    bool FKeyPreview = false;
    TWinControl* FActiveControl = nullptr;
    TFreeTracker FActiveAlive{nullptr};
    // The control that takes the focus when the form is shown (set while reading or designing).
    TWinControl* FShowFocus = nullptr;
    TFreeTracker FShowFocusAlive{nullptr};
};

class TForm : public TCustomForm {
    RTL_DECLARE_CLASS(TForm)
public:
    explicit TForm(TComponent* AOwner);
};

// Every form that exists, in creation order.
const std::vector<TCustomForm*>& Forms();

} // namespace Rtl
