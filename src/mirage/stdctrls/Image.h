#pragma once
// TImage: a control that shows a picture (stdctrls/Picture.h).

#include <mirage/core/GraphicControl.h>
#include <mirage/stdctrls/Picture.h>

namespace Rtl {

class TImage : public TGraphicControl {
    RTL_DECLARE_CLASS(TImage)
public:
    explicit TImage(TComponent* AOwner);

    TPicture& Picture() { return FPicture; }
    bool Stretch() const { return FStretch; }
    void SetStretch(bool Value);
    bool Center() const { return FCenter; }
    void SetCenter(bool Value);
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool Value);
    bool Proportional() const { return FProportional; }
    void SetProportional(bool Value);
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool Value);

    void Paint() override;
    // Opaque while the picture, drawn as it is now, covers the whole control.
    bool IsOpaque() const override;

private:
    void PictureChanged();
    // Where Paint puts the picture, in client coordinates.
    TRect DestRect(const TBitmap& G) const;
    TPicture FPicture;
    bool FStretch = false;
    bool FCenter = false;
    bool FTransparent = false;
    bool FProportional = false;
    bool FAutoSize = false;
};

} // namespace Rtl
