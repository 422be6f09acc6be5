/*
 * Shows a bitmap picture in a graphic control and works out where it goes. A change of the picture
 * or of a display option goes through PictureChanged, which resizes the control if asked,
 * refreshes the csOpaque style and requests a repaint. DestRect turns the options into a target
 * rectangle, and both Paint and IsOpaque use it, so the opacity answer matches what is really
 * drawn.
 */
#include <mirage/stdctrls/Image.h>

#include <algorithm>

namespace Rtl {

const TClassInfo& TImage::StaticClassInfo() {
    // Built on the first call and then shared. The false ending each Bool entry matches the
    // field's initial value in the header; change the two together.
    static const TClassInfo Info =
        TClassBuilder<TImage>("TImage", &TGraphicControl::StaticClassInfo())
            .Unit("ExtCtrls")
            .Factory()
            .Property(ControlProps::Align())
            .Property(ControlProps::Anchors())
            .Bool(
                "AutoSize", [](const TImage& I) { return I.AutoSize(); },
                [](TImage& I, std::int64_t V) { I.SetAutoSize(V != 0); }, false)
            .Bool(
                "Center", [](const TImage& I) { return I.Center(); },
                [](TImage& I, std::int64_t V) { I.SetCenter(V != 0); }, false)
            .Property(ControlProps::Constraints())
            .Property(ControlProps::Enabled())
            .Property(ControlProps::ParentShowHint())
            .Object("Picture", TPicture::StaticClassInfo(), [](TImage& I) { return &I.Picture(); })
            .Bool(
                "Proportional", [](const TImage& I) { return I.Proportional(); },
                [](TImage& I, std::int64_t V) { I.SetProportional(V != 0); }, false)
            .Property(ControlProps::ShowHint())
            .Bool(
                "Stretch", [](const TImage& I) { return I.Stretch(); },
                [](TImage& I, std::int64_t V) { I.SetStretch(V != 0); }, false)
            .Bool(
                "Transparent", [](const TImage& I) { return I.Transparent(); },
                [](TImage& I, std::int64_t V) { I.SetTransparent(V != 0); }, false)
            .Property(ControlProps::Visible())
            .Property(ControlProps::OnClick())
            .Property(ControlProps::OnDblClick())
            .Property(ControlProps::OnMouseDown())
            .Property(ControlProps::OnMouseMove())
            .Property(ControlProps::OnMouseUp())
            .Build();
    return Info;
}

TImage::TImage(TComponent* AOwner) : TGraphicControl(AOwner) {
    SetControlStyle(ControlStyle() | csReplicatable);
    SetBounds(0, 0, 105, 105);
    // Changes made inside the picture itself reach the control through this callback, just as the
    // setters do.
    FPicture.OnChange = [this] { PictureChanged(); };
}

// The size is settled first because IsOpaque compares the picture with the control's current
// bounds. An empty picture leaves the bounds alone, so AutoSize never collapses the control to
// nothing.
void TImage::PictureChanged() {
    if (FAutoSize && !FPicture.Empty())
        SetBounds(Left(), Top(), FPicture.Width(), FPicture.Height());
    SetControlStyle(IsOpaque() ? ControlStyle() | csOpaque : ControlStyle() & ~csOpaque);
    Invalidate();
}

void TImage::SetStretch(bool Value) {
    if (Value == FStretch)
        return;
    FStretch = Value;
    PictureChanged();
}

void TImage::SetCenter(bool Value) {
    if (Value == FCenter)
        return;
    FCenter = Value;
    PictureChanged();
}

void TImage::SetTransparent(bool Value) {
    if (Value == FTransparent)
        return;
    FTransparent = Value;
    PictureChanged();
}

void TImage::SetProportional(bool Value) {
    if (Value == FProportional)
        return;
    FProportional = Value;
    PictureChanged();
}

void TImage::SetAutoSize(bool Value) {
    if (Value == FAutoSize)
        return;
    FAutoSize = Value;
    PictureChanged();
}

// Proportional counts only together with Stretch. The smaller of the two scales is used so that
// both sides fit: a 200x100 picture in a 100x100 control has scales 0.5 and 1, giving 100x50.
TRect TImage::DestRect(const TBitmap& G) const {
    TRect Dest = Bounds(0, 0, G.Width(), G.Height());
    if (FStretch) {
        Dest = ClientRect();
        if (FProportional && G.Width() > 0 && G.Height() > 0) {
            double SX = double(Width()) / G.Width(), SY = double(Height()) / G.Height();
            double S = std::min(SX, SY);
            Dest = Bounds(0, 0, int(G.Width() * S), int(G.Height() * S));
        }
    }
    // Centring comes last, on the scaled size: the 100x50 result moves down 25. A picture larger
    // than the control gets a negative offset and loses both sides evenly.
    if (FCenter)
        Dest = Dest.Offset((Width() - Dest.Width()) / 2, (Height() - Dest.Height()) / 2);
    return Dest;
}

bool TImage::IsOpaque() const {
    // Asked of the picture as it is: its bitmap may have changed size since it was set, and
    // the control its size. Only a plain copy replaces what lies beneath.
    const TBitmap* G = FPicture.Graphic();
    // With no picture, or an empty one, Paint draws nothing, so the background must still show.
    if (FTransparent || !G || G->Empty() || Canvas().CopyMode() != cmSrcCopy)
        return false;
    // All four edges must be reached; a 100x105 picture in a 105x105 control leaves a strip of 5
    // pixels uncovered and is not opaque.
    const TRect Dest = DestRect(*G), Client = ClientRect();
    return Dest.Left <= Client.Left && Dest.Top <= Client.Top && Dest.Right >= Client.Right &&
           Dest.Bottom >= Client.Bottom;
}

void TImage::Paint() {
    TBitmap* G = FPicture.Graphic();
    if (!G || G->Empty())
        return;
    // The bitmap carries the transparency flag, so it is set before either drawing call.
    G->SetTransparent(FTransparent);
    const TRect Dest = DestRect(*G);
    // Equal sizes need no scaling, whether or not Stretch is on.
    if (Dest.Width() == G->Width() && Dest.Height() == G->Height())
        Canvas().Draw(Dest.Left, Dest.Top, *G);
    else
        Canvas().StretchDraw(Dest, *G);
}

} // namespace Rtl
