#include <mirage/graphics/Bitmap.h>

#include <mirage/base/Exceptions.h>
#include <mirage/graphics/Colors.h>
#include <mirage/graphics/PixelFill.h>
#include <mirage/graphics/Png.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>
#include <new>
#include <string>

#if defined(__SANITIZE_ADDRESS__)
#define MIRAGE_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MIRAGE_ASAN 1
#endif
#endif
#ifdef MIRAGE_ASAN
#include <sanitizer/asan_interface.h>
#endif

namespace Rtl {
namespace {

std::atomic<std::size_t> BitmapLimit{std::size_t(256) << 20};

constexpr std::uint32_t WhitePixel = 0x00FFFFFF;

std::string SizeText(long long Width, long long Height) {
    return "bitmap of " + std::to_string(Width) + " x " + std::to_string(Height) + " pixels";
}

// Checks that Width x Height pixels may be had and returns their number.
std::size_t CheckedPixelCount(long long Width, long long Height) {
    if (Width < 0 || Height < 0)
        throw EOutOfResources("Out of resources: " + SizeText(Width, Height) +
                              " has a negative size");
    const std::size_t Limit = BitmapLimit.load();
    // Both factors are below 2^31, so the product of 64-bit values cannot wrap.
    const unsigned long long Pixels = (unsigned long long)Width * (unsigned long long)Height;
    const unsigned long long Bytes = Pixels * sizeof(std::uint32_t);
    if (Bytes > Limit || Pixels > std::numeric_limits<std::size_t>::max() / sizeof(std::uint32_t))
        throw EOutOfResources("Out of resources: " + SizeText(Width, Height) +
                              " exceeds the limit of " + std::to_string(Limit) + " bytes");
    return std::size_t(Pixels);
}

// Pixel buffers of small bitmaps, kept per thread when a bitmap lets them go and handed to the
// next bitmap that fits in one: a control's overlay, made and dropped on every paint, then costs
// no trip to the allocator. Nothing of a picture lives on in them, as every bitmap fills the
// pixels it takes. Under AddressSanitizer a kept buffer is poisoned, so a use after its bitmap
// is gone is still caught.
class TPixelPool {
public:
    static constexpr std::size_t LargestBuffer = std::size_t(1) << 16; // pixels: 256 KiB
    static constexpr std::size_t Capacity = 8;                         // buffers

    TPixelPool() { FFree.reserve(Capacity); }
    ~TPixelPool() {
        for (TPixelBuffer& B : FFree)
            Unpoison(B);
    }

    // The smallest kept buffer that holds Count pixels, else an empty vector.
    TPixelBuffer Take(std::size_t Count) {
        std::size_t Best = FFree.size();
        for (std::size_t I = 0; I < FFree.size(); ++I)
            if (FFree[I].capacity() >= Count &&
                (Best == FFree.size() || FFree[I].capacity() < FFree[Best].capacity()))
                Best = I;
        if (Best == FFree.size())
            return {};
        TPixelBuffer B = std::move(FFree[Best]);
        FFree[Best] = std::move(FFree.back());
        FFree.pop_back();
        Unpoison(B);
        return B;
    }

    void Give(TPixelBuffer&& Pixels) {
        if (Pixels.capacity() == 0 || Pixels.capacity() > LargestBuffer || FFree.size() == Capacity)
            return; // freed by the caller's vector
        Pixels.clear();
        Poison(Pixels);
        FFree.push_back(std::move(Pixels));
    }

private:
    static void Poison([[maybe_unused]] const TPixelBuffer& B) {
#ifdef MIRAGE_ASAN
        ASAN_POISON_MEMORY_REGION(B.data(), B.capacity() * sizeof(std::uint32_t));
#endif
    }
    static void Unpoison([[maybe_unused]] const TPixelBuffer& B) {
#ifdef MIRAGE_ASAN
        ASAN_UNPOISON_MEMORY_REGION(B.data(), B.capacity() * sizeof(std::uint32_t));
#endif
    }

    std::vector<TPixelBuffer> FFree;
};

// The calling thread's pool; none once the thread's own objects are being destroyed (a static
// bitmap freed after that frees its pixels itself).
thread_local TPixelPool* ThreadPool = nullptr;
thread_local bool ThreadPoolGone = false;

struct TPixelPoolOwner {
    ~TPixelPoolOwner() {
        delete ThreadPool;
        ThreadPool = nullptr;
        ThreadPoolGone = true;
    }
};

TPixelPool* Pool() {
    if (!ThreadPool && !ThreadPoolGone) {
        static thread_local TPixelPoolOwner Owner;
        ThreadPool = new TPixelPool;
    }
    return ThreadPool;
}

void ReleasePixels(TPixelBuffer&& Pixels) {
    if (TPixelPool* P = Pool())
        P->Give(std::move(Pixels));
}

TPixelBuffer AllocatePixels(int Width, int Height, std::uint32_t Fill) {
    const std::size_t Count = CheckedPixelCount(Width, Height);
    try {
        TPixelBuffer Pixels;
        if (TPixelPool* P = Pool(); P && Count > 0 && Count <= TPixelPool::LargestBuffer)
            Pixels = P->Take(Count);
        // Grown without setting the pixels (see TPixelAllocator), then filled sixteen bytes at
        // a time: the vector's own fill sets one word at a time.
        Pixels.clear();
        Pixels.resize(Count);
        FillPixels(Pixels.data(), std::ptrdiff_t(Count), Fill);
        return Pixels;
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

TBitmap::~TBitmap() {
    ReleasePixels(std::move(FPixels));
}

void TBitmap::Adopt(TPixelBuffer&& Pixels, int Width, int Height) {
    TPixelBuffer Old = std::move(FPixels);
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
    ReleasePixels(std::move(Old));
}

void TBitmap::SetSize(int Width, int Height) {
    SetSize(Width, Height, clWhite);
}

void TBitmap::CheckSize(int Width, int Height) {
    CheckedPixelCount(Width, Height);
}

void TBitmap::SetSize(int Width, int Height, TColor Fill) {
    if (Width == FSurface.Width && Height == FSurface.Height && Width >= 0 && Height >= 0)
        return;
    // What the old picture and the new size share is kept, as the library's bitmap keeps it.
    if (ResizeInPlace(Width, Height, ColorToPixel(Fill)))
        return;
    TPixelBuffer Pixels = AllocatePixels(Width, Height, ColorToPixel(Fill));
    const int KeepW = std::min(Width, FSurface.Width), KeepH = std::min(Height, FSurface.Height);
    if (KeepW > 0 && KeepH > 0 && !FSurface.IsEmpty())
        for (int Y = 0; Y < KeepH; ++Y)
            std::memcpy(Pixels.data() + std::size_t(Y) * std::size_t(Width), FSurface.Row(Y),
                        std::size_t(KeepW) * sizeof(std::uint32_t));
    Adopt(std::move(Pixels), Width, Height);
}

bool TBitmap::ResizeInPlace(int Width, int Height, std::uint32_t Fill) {
    // A window resized by the user goes back and forth about one size: its buffer is reused
    // while it holds the new size and is not more than twice as large.
    if (FSurface.IsEmpty() || Width <= 0 || Height <= 0)
        return false;
    const std::size_t Count = CheckedPixelCount(Width, Height);
    if (Count > FPixels.capacity() || Count * 2 < FPixels.capacity())
        return false;
    const int OldW = FSurface.Width;
    const int KeepW = std::min(Width, OldW), KeepH = std::min(Height, FSurface.Height);
    if (Count > FPixels.size())
        FPixels.resize(Count); // within the capacity: nothing moves
    std::uint32_t* P = FPixels.data();
    const auto W = std::size_t(Width), Old = std::size_t(OldW);
    if (Width <= OldW) {
        // Rows move towards the start: first to last.
        for (std::size_t Y = 1; Y < std::size_t(KeepH); ++Y)
            std::memmove(P + Y * W, P + Y * Old, std::size_t(KeepW) * sizeof(std::uint32_t));
    } else {
        // Rows move towards the end: last to first, each followed by the new columns.
        for (std::size_t Y = std::size_t(KeepH); Y-- > 0;) {
            std::memmove(P + Y * W, P + Y * Old, std::size_t(KeepW) * sizeof(std::uint32_t));
            FillPixels(P + Y * W + KeepW, std::ptrdiff_t(W) - KeepW, Fill);
        }
    }
    FillPixels(P + std::size_t(KeepH) * W, std::ptrdiff_t(Count - std::size_t(KeepH) * W), Fill);
    FPixels.resize(Count);
    FSurface.Bits = FPixels.data();
    FSurface.Width = Width;
    FSurface.Height = Height;
    FSurface.Stride = Width;
    FCanvas.Attach(FSurface);
    return true;
}

void TBitmap::CopyFrom(const TSurface& Source) {
    if (Source.Bits != nullptr && Source.Bits == FSurface.Bits && Source.Width == Width() &&
        Source.Height == Height() && Source.Stride == FSurface.Stride)
        return;
    const int W = std::max(Source.Width, 0), H = std::max(Source.Height, 0);
    TPixelBuffer Pixels = AllocatePixels(W, H, WhitePixel);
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
    CheckedPixelCount(Image.Width, Image.Height);
    // Into pixels of the bitmap's own alignment.
    CopyFrom({Image.Pixels.data(), Image.Width, Image.Height, Image.Width});
}

void TBitmap::LoadFromPngBytes(const std::uint8_t* Data, std::size_t Size) {
    TPngImage Image = DecodePng(Data, Size);
    CheckedPixelCount(Image.Width, Image.Height);
    // Into pixels of the bitmap's own alignment.
    CopyFrom({Image.Pixels.data(), Image.Width, Image.Height, Image.Width});
}

std::vector<std::uint8_t> TBitmap::SaveToPngBytes() const {
    return EncodePng(FSurface);
}

} // namespace Rtl
