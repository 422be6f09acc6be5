#pragma once
// TGraphic and TBitmap: pictures that a canvas can draw. A bitmap owns 32-bit pixels (B, G, R, X
// in memory) and a canvas on them.

#include <mirage/base/Persistent.h>
#include <mirage/graphics/Canvas.h>
#include <mirage/graphics/Surface.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

namespace Rtl {

// The allocator of a bitmap's pixels: every buffer starts on a page boundary. Vector loads and
// stores then never straddle a cache line, and two bitmaps' pixels lie alike within their pages,
// so reading one while writing the other never stalls on a store to an address that matches a
// load's in its low twelve bits (which buffers a few bytes apart modulo a page do all the time).
template <class T> struct TPixelAllocator {
    using value_type = T;
    static constexpr std::size_t Alignment = 4096;

    TPixelAllocator() = default;
    template <class U> TPixelAllocator(const TPixelAllocator<U>&) {}

    T* allocate(std::size_t Count) {
        return static_cast<T*>(::operator new(Count * sizeof(T), std::align_val_t(Alignment)));
    }
    void deallocate(T* P, std::size_t) { ::operator delete(P, std::align_val_t(Alignment)); }
    // A pixel made by growing a buffer is left unset: a bitmap sets every pixel it takes, and
    // setting it twice would double the cost of a new bitmap.
    template <class U> void construct(U* P) noexcept { ::new (static_cast<void*>(P)) U; }
    template <class U, class... A> void construct(U* P, A&&... Args) {
        ::new (static_cast<void*>(P)) U(std::forward<A>(Args)...);
    }

    template <class U> bool operator==(const TPixelAllocator<U>&) const { return true; }
};

using TPixelBuffer = std::vector<std::uint32_t, TPixelAllocator<std::uint32_t>>;

class TGraphic : public TPersistent {
public:
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    virtual bool Empty() const { return Width() <= 0 || Height() <= 0; }
    // The picture as 32-bit pixels (empty surface when there are none).
    virtual TSurface Pixels() const = 0;
    // With Transparent, pixels of TransparentColor are not drawn.
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool Value) { FTransparent = Value; }
    virtual TColor TransparentColor() const;

    virtual void SaveToFile(const std::string& FileName) const = 0;
    virtual void LoadFromFile(const std::string& FileName) = 0;

private:
    bool FTransparent = false;
};

// Largest pixel buffer a bitmap may hold, in bytes (256 MiB by default).
std::size_t GetBitmapLimit();
void SetBitmapLimit(std::size_t Bytes);

class TBitmap : public TGraphic {
public:
    TBitmap();
    TBitmap(int Width, int Height);
    ~TBitmap() override;
    TBitmap(const TBitmap&) = delete;
    TBitmap& operator=(const TBitmap&) = delete;

    int Width() const override { return FSurface.Width; }
    int Height() const override { return FSurface.Height; }
    void SetWidth(int Value) { SetSize(Value, Height()); }
    void SetHeight(int Value) { SetSize(Width(), Value); }
    // New pixels are white, as a new bitmap's are. Raises EOutOfResources (naming the size) when
    // the pixels cannot be had: a negative size, an overflowing product or more than the limit.
    void SetSize(int Width, int Height);
    // The same with new pixels in Fill's colour (a system colour as it is now).
    void SetSize(int Width, int Height, TColor Fill);
    // Raises what SetSize would raise for Width x Height pixels, and allocates nothing.
    static void CheckSize(int Width, int Height);

    TCanvas& Canvas() { return FCanvas; }
    TSurface Pixels() const override { return FSurface; }
    std::uint32_t* ScanLine(int Y) { return FSurface.Row(Y); }
    const std::uint32_t* ScanLine(int Y) const { return FSurface.Row(Y); }

    void Assign(const TPersistent& Source) override;
    // PNG files (pixels are read as 32-bit, alpha dropped).
    void SaveToFile(const std::string& FileName) const override;
    void LoadFromFile(const std::string& FileName) override;
    void LoadFromPngBytes(const std::uint8_t* Data, std::size_t Size);
    std::vector<std::uint8_t> SaveToPngBytes() const;

    // Copies pixels from another surface (same size as this bitmap afterwards).
    void CopyFrom(const TSurface& Source);

    // The bottom-left pixel's colour unless a fixed colour was set; clDefault goes back to that.
    TColor TransparentColor() const override;
    void SetTransparentColor(TColor Value) { FTransparentColor = Value; }

private:
    void Adopt(TPixelBuffer&& Pixels, int Width, int Height);
    // SetSize within the buffer there is, where it suits; false where a new one is wanted.
    bool ResizeInPlace(int Width, int Height, std::uint32_t Fill);

    TColor FTransparentColor = 0x20000000; // clDefault
    TPixelBuffer FPixels;
    TSurface FSurface;
    TCanvas FCanvas;
};

} // namespace Rtl
