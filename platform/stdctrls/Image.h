#pragma once
// TPicture and TImage. A picture holds one graphic (a bitmap, or a PNG image kept as its bytes
// too, so that it streams back unchanged); an image control shows it.

#include "base/FileIO.h"
#include "core/WinControl.h"
#include "graphics/Bitmap.h"

#include <memory>

namespace Rtl {

class TPicture : public TPersistent {
    RTL_DECLARE_CLASS(TPicture)
public:
    TPicture();
    ~TPicture() override;

    // The graphic, or nullptr when empty.
    TBitmap* Graphic() const { return FBitmap.get(); }
    bool Empty() const { return !FBitmap || FBitmap->Empty(); }
    int Width() const { return FBitmap ? FBitmap->Width() : 0; }
    int Height() const { return FBitmap ? FBitmap->Height() : 0; }
    // The class name streamed in front of the data ("TPngImage" or "TBitmap").
    const std::string& GraphicClassName() const { return FGraphicClass; }

    // A PNG or BMP file, read through the bounded reader; EInvalidGraphic naming the file when it
    // cannot be read, is longer than MaxBytes or is neither.
    void LoadFromFile(const std::string& FileName, std::size_t MaxBytes = DefaultMaxFileBytes);
    void SaveToFile(const std::string& FileName) const;
    void SetBitmap(const TBitmap& Bitmap);
    void Clear();
    void Assign(const TPersistent& Source) override;

    // Data as form files store it: the class name as a short string, then the graphic's bytes
    // (a PNG file for TPngImage; a size word and a BMP file for TBitmap).
    std::vector<std::uint8_t> Data() const;
    void SetData(const std::vector<std::uint8_t>& Bytes);

    std::function<void()> OnChange;

private:
    void Changed();
    std::unique_ptr<TBitmap> FBitmap;
    std::string FGraphicClass;
};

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

private:
    void PictureChanged();
    // Picture() hands out a reference to this member, so it is valid only as long as the control
    // lives.
    TPicture FPicture;
    bool FStretch = false;
    bool FCenter = false;
    bool FTransparent = false;
    bool FProportional = false;
    bool FAutoSize = false;
};

} // namespace Rtl
