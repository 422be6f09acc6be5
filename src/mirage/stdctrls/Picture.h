#pragma once
// TPicture: holds one graphic (a bitmap, or a PNG image kept as its bytes too, so that it streams
// back unchanged), as an image control and form files see it; and the BMP files it reads and
// writes.

#include <mirage/base/FileIO.h>
#include <mirage/base/Persistent.h>
#include <mirage/graphics/Bitmap.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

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

} // namespace Rtl
