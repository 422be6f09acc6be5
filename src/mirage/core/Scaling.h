#pragma once
// The screen's density and the scaling of forms to it.
//
// A form file carries the density it was laid out at (PixelsPerInch). When a form whose Scaled
// is true is read on a screen of another density, the form is scaled once, at the end of its
// read, by Screen().PixelsPerInch() / PixelsPerInch: the client size, every control's place
// and size, and every font the controls do not take from their parent (its Height, so text is
// drawn at the new size). The form then carries the screen's density, and writing it stores
// that density with the new sizes.

namespace Rtl {

class TControl;
class TCustomForm;

constexpr int DefaultPixelsPerInch = 96;
// The densities a host accepts from its user (--dpi).
constexpr int MinPixelsPerInch = 24;
constexpr int MaxPixelsPerInch = 480;

// The screen the forms are shown on. The host sets its density from the display or from its
// command line before it reads forms; it is 96 until then.
class TScreen {
public:
    int PixelsPerInch() const { return FPixelsPerInch; }
    // Values outside MinPixelsPerInch..MaxPixelsPerInch are ignored.
    void SetPixelsPerInch(int Value);

private:
    int FPixelsPerInch = DefaultPixelsPerInch;
};

TScreen& Screen();

// Scales Control by M / D: its bounds, its font unless it takes its parent's, and, for a
// windowed control, its children in turn. csFixedWidth and csFixedHeight keep that size.
void ScaleControl(TControl& Control, int M, int D);

// Scales Form's children, client size, font and TextHeight from Form.PixelsPerInch() to
// NewPixelsPerInch and gives it that density. The form's place on the screen stays.
// Nothing happens when the two agree or the form's density is not a positive one. While the
// form is being read, only the controls that read brings are scaled: those it was read with
// before keep their (scaled) bounds. An inherited control the file names is scaled whole,
// even where the file restates only some of its properties.
void ScaleForm(TCustomForm& Form, int NewPixelsPerInch);

// What other units keep on a control and must scale with it (constraints, for one): each
// scaler registered is called for every control ScaleControl scales, before its bounds
// change, so that limits already have their new values when the new bounds meet them.
using TControlScaler = void (*)(TControl& Control, int M, int D);
void AddControlScaler(TControlScaler Scaler);

} // namespace Rtl
