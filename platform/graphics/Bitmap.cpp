/*
 * Holds a picture as 32-bit pixels in one vector, with FSurface as a view of that memory and
 * FCanvas drawing through the view. Resizing, copying and loading each prepare a complete new
 * vector, check its size against a process-wide byte limit, and hand it to Adopt, which replaces
 * vector, view and canvas target together. A failure before Adopt therefore leaves the old picture
 * in place. Files and byte buffers are read and written as PNG.
 */
#include "graphics/Bitmap.h"

#include "base/Exceptions.h"
#include "graphics/Colors.h"
#include "graphics/Png.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>
#include <new>
#include <string>

namespace Rtl {
namespace {

// 256 shifted left by 20 is 268435456 bytes. At four bytes a pixel, 8192 x 8192 reaches exactly
// that and is still allowed, because only a larger size is refused.
std::atomic<std::size_t> BitmapLimit{std::size_t(256) << 20};

constexpr std::uint32_t WhitePixel = 0x00FFFFFF;

std::string SizeText(long long Width, long long Height) {
    return "bitmap of " + std::to_string(Width) + " x " + std::to_string(Height) + " pixels";
}

// Checks that Width x Height pixels may be had and returns their number.
std::size_t CheckedPixelCount(long long Width, long long Height) {
    // Must come before the casts to unsigned below, which would turn a negative size into a huge
    // one.
    if (Width < 0 || Height < 0)
        throw EOutOfResources("Out of resources: " + SizeText(Width, Height) +
                              " has a negative size");
    // Read once, so that the limit compared and the limit named in the message agree even if
    // another thread changes it meanwhile.
    const std::size_t Limit = BitmapLimit.load();
    // Both factors are below 2^31, so the product of 64-bit values cannot wrap.
    const unsigned long long Pixels = (unsigned long long)Width * (unsigned long long)Height;
    const unsigned long long Bytes = Pixels * sizeof(std::uint32_t);
    if (Bytes > Limit || Pixels > std::numeric_limits<std::size_t>::max() / sizeof(std::uint32_t))
        throw EOutOfResources("Out of resources: " + SizeText(Width, Height) +
                              " exceeds the limit of " + std::to_string(Limit) + " bytes");
    return std::size_t(Pixels);
}

std::vector<std::uint32_t> AllocatePixels(int Width, int Height, std::uint32_t Fill) {
    const std::size_t Count = CheckedPixelCount(Width, Height);
    try {
        return std::vector<std::uint32_t>(Count, Fill);
    } catch (const std::bad_alloc&) {
        throw EOutOfResources("Out of resources: " + SizeText(Width, Height) + " (" +
                              std::to_string(Count * sizeof(std::uint32_t)) +
                              " bytes) could not be allocated");
    }
}

} // namespace

std::size_t GetBitmapLimit() {
    return BitmapLimit.load();
}
// Applies to later size checks only; a bitmap already larger than the new limit keeps its pixels.
void SetBitmapLimit(std::size_t Bytes) {
    BitmapLimit.store(Bytes);
}

TColor TGraphic::TransparentColor() const {
    const TSurface P = Pixels();
    if (P.IsEmpty())
        return clNone;
    return PixelToColor(P.At(0, P.Height - 1));
}

TBitmap::TBitmap() = default;

TBitmap::TBitmap(int Width, int Height) {
    SetSize(Width, Height);
}

TBitmap::~TBitmap() = default;

// Takes over a vector that must hold Width x Height pixels, row after row without padding.
// FSurface.Bits points into FPixels, so whatever replaces the vector has to renew the view and the
// canvas as well.
void TBitmap::Adopt(std::vector<std::uint32_t>&& Pixels, int Width, int Height) {
    FPixels = std::move(Pixels);
    FSurface.Bits = FPixels.empty() ? nullptr : FPixels.data();
    FSurface.Width = Width;
    FSurface.Height = Height;
    FSurface.Stride = Width;
    // The canvas keeps its brush, pen, font and copy mode; only its surface changes.
    if (FSurface.IsEmpty())
        FCanvas.Detach();
    else
        FCanvas.Attach(FSurface);
}

void TBitmap::SetSize(int Width, int Height) {
    if (Width == FSurface.Width && Height == FSurface.Height && Width >= 0 && Height >= 0)
        return;
    std::vector<std::uint32_t> Pixels = AllocatePixels(Width, Height, WhitePixel);
    // What the old picture and the new size share is kept, as the library's bitmap keeps it.
    const int KeepW = std::min(Width, FSurface.Width), KeepH = std::min(Height, FSurface.Height);
    // Going from 4 x 4 to 6 x 2 copies the first four pixels of two rows; the two new columns on
    // the right stay white.
    if (KeepW > 0 && KeepH > 0 && !FSurface.IsEmpty())
        for (int Y = 0; Y < KeepH; ++Y)
            std::memcpy(Pixels.data() + std::size_t(Y) * std::size_t(Width), FSurface.Row(Y),
                        std::size_t(KeepW) * sizeof(std::uint32_t));
    Adopt(std::move(Pixels), Width, Height);
}

void TBitmap::CopyFrom(const TSurface& Source) {
    if (Source.Bits != nullptr && Source.Bits == FSurface.Bits && Source.Width == Width() &&
        Source.Height == Height() && Source.Stride == FSurface.Stride)
        return;
    const int W = std::max(Source.Width, 0), H = std::max(Source.Height, 0);
    // Source may be a view into this bitmap's own pixels, so they are copied out before Adopt
    // releases the old vector.
    std::vector<std::uint32_t> Pixels = AllocatePixels(W, H, WhitePixel);
    if (!Source.IsEmpty())
        for (int Y = 0; Y < H; ++Y)
            std::memcpy(Pixels.data() + std::size_t(Y) * std::size_t(W), Source.Row(Y),
                        std::size_t(W) * sizeof(std::uint32_t));
    Adopt(std::move(Pixels), W, H);
}

void TBitmap::Assign(const TPersistent& Source) {
    if (&Source == this)
        return;
    if (auto* G = dynamic_cast<const TGraphic*>(&Source)) {
        CopyFrom(G->Pixels());
        SetTransparent(G->Transparent());
        // Copies the stored setting, not the resolved colour, so clDefault stays clDefault and
        // goes on following the bottom-left pixel.
        if (auto* B = dynamic_cast<const TBitmap*>(G))
            FTransparentColor = B->FTransparentColor;
        return;
    }
    TGraphic::Assign(Source);
}

TColor TBitmap::TransparentColor() const {
    if (FTransparentColor != clDefault)
        return FTransparentColor;
    return TGraphic::TransparentColor();
}

void TBitmap::SaveToFile(const std::string& FileName) const {
    WritePng(FileName, FSurface);
}

void TBitmap::LoadFromFile(const std::string& FileName) {
    TPngImage Image = ReadPng(FileName);
    // The decoder supplies its own vector, bypassing AllocatePixels, so the limit is applied here,
    // before the current picture is replaced.
    CheckedPixelCount(Image.Width, Image.Height);
    Adopt(std::move(Image.Pixels), Image.Width, Image.Height);
}

void TBitmap::LoadFromPngBytes(const std::uint8_t* Data, std::size_t Size) {
    TPngImage Image = DecodePng(Data, Size);
    CheckedPixelCount(Image.Width, Image.Height);
    Adopt(std::move(Image.Pixels), Image.Width, Image.Height);
}

std::vector<std::uint8_t> TBitmap::SaveToPngBytes() const {
    return EncodePng(FSurface);
}

} // namespace Rtl
