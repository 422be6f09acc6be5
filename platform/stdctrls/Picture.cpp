/*
 * Converts pictures between BMP or PNG bytes and a bitmap, and implements how a picture is loaded,
 * assigned and streamed. LoadFromFile, SetData, SetBitmap and Assign build a new TBitmap first and
 * put it in place only when that has worked, so a failure leaves the old picture standing. They
 * record a class name along with it, which Data later uses to choose the format it writes. Changed
 * comes last in each of them, so a handler sees the new state.
 */
#include "stdctrls/Picture.h"

#include "base/FileIO.h"
#include "base/TypInfo.h"
#include "graphics/Png.h"

#include <algorithm>
#include <cstring>

namespace Rtl {

namespace {

// Put together from single bytes, so it works at unaligned offsets and with either byte order of
// the machine.
std::uint32_t ReadLE32(const std::uint8_t* P) {
    return std::uint32_t(P[0]) | (std::uint32_t(P[1]) << 8) | (std::uint32_t(P[2]) << 16) |
           (std::uint32_t(P[3]) << 24);
}
std::uint16_t ReadLE16(const std::uint8_t* P) {
    return std::uint16_t(P[0] | (P[1] << 8));
}
void PutLE32(std::vector<std::uint8_t>& V, std::uint32_t X) {
    for (int I = 0; I < 4; ++I)
        V.push_back(std::uint8_t(X >> (8 * I)));
}
void PutLE16(std::vector<std::uint8_t>& V, std::uint16_t X) {
    V.push_back(std::uint8_t(X));
    V.push_back(std::uint8_t(X >> 8));
}

bool IsPng(const std::uint8_t* Data, std::size_t Size) {
    static const std::uint8_t Sig[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    // The size is tested first, so short or empty data is never compared.
    return Size >= 8 && std::memcmp(Data, Sig, 8) == 0;
}

} // namespace

// Writes a 24-bit uncompressed BMP file: 14 bytes of file header, 40 of bitmap header, then the
// rows. Negative sizes count as zero. The top byte of each pixel is not stored.
std::vector<std::uint8_t> EncodeBmp(const TSurface& S) {
    int W = std::max(S.Width, 0), H = std::max(S.Height, 0);
    // Rounds a row up to a multiple of 4 bytes: 5 pixels give (15 + 3) & ~3 = 16.
    std::uint32_t RowBytes = (std::uint32_t(W) * 3 + 3) & ~3u;
    std::uint32_t ImageSize = RowBytes * std::uint32_t(H);
    std::vector<std::uint8_t> V;
    V.reserve(54 + ImageSize);
    V.push_back('B');
    V.push_back('M');
    PutLE32(V, 54 + ImageSize);
    PutLE32(V, 0);
    PutLE32(V, 54);
    PutLE32(V, 40);
    PutLE32(V, std::uint32_t(W));
    PutLE32(V, std::uint32_t(H));
    PutLE16(V, 1);
    PutLE16(V, 24);
    PutLE32(V, 0);
    PutLE32(V, ImageSize);
    // The resolution in pixels per metre, across and down; 3780 is about 96 dots per inch.
    PutLE32(V, 3780);
    PutLE32(V, 3780);
    PutLE32(V, 0);
    PutLE32(V, 0);
    // The height in the header is positive, which means that the bottom row comes first.
    for (int Y = H - 1; Y >= 0; --Y) {
        const std::uint32_t* Row = S.Row(Y);
        for (int X = 0; X < W; ++X) {
            V.push_back(std::uint8_t(Row[X]));
            V.push_back(std::uint8_t(Row[X] >> 8));
            V.push_back(std::uint8_t(Row[X] >> 16));
        }
        for (std::uint32_t P = std::uint32_t(W) * 3; P < RowBytes; ++P)
            V.push_back(0);
    }
    return V;
}

// Does all its checks before the first SetSize, so a rejected file leaves Into unchanged. Only
// depths of 8, 24 and 32 bits are read.
void DecodeBmp(const std::uint8_t* Data, std::size_t Size, TBitmap& Into) {
    auto Fail = [](const std::string& Why) { throw EInvalidGraphic("Bitmap image: " + Why); };
    // Fail always throws, so the code after a check can rely on it. The 54 bytes cover all the
    // fixed offsets read below.
    if (Size < 54 || Data[0] != 'B' || Data[1] != 'M')
        Fail("not a BMP file");
    std::uint32_t Offset = ReadLE32(Data + 10);
    std::uint32_t HeaderSize = ReadLE32(Data + 14);
    // Widened to 64 bits, because 14 plus a header size close to 2^32 would wrap and pass.
    if (HeaderSize < 40 || 14 + std::uint64_t(HeaderSize) > Size)
        Fail("unsupported header");
    auto W = std::int32_t(ReadLE32(Data + 18));
    auto H = std::int32_t(ReadLE32(Data + 22));
    std::uint16_t Bits = ReadLE16(Data + 28);
    std::uint32_t Compression = ReadLE32(Data + 30);
    std::uint32_t Used = ReadLE32(Data + 46);
    if (Compression != 0 && !(Compression == 3 && Bits == 32))
        Fail("compressed bitmaps are not supported");
    if (Bits != 8 && Bits != 24 && Bits != 32)
        Fail("unsupported depth of " + std::to_string(Bits) + " bits");
    // INT32_MIN has no positive counterpart, so it must go before -H is computed.
    if (W < 0 || H == INT32_MIN)
        Fail("bad size");
    bool TopDown = H < 0;
    int AbsH = TopDown ? -H : H;
    // No pixels in one direction is no picture: a zero-width bitmap of 2^31 rows would otherwise
    // cost a loop over every row, here and wherever the bitmap goes.
    if (W == 0 || AbsH == 0) {
        Into.SetSize(0, 0);
        return;
    }
    // Even the largest sides fit: (2^33 - 4) * (2^31 - 1) is just under 2^64. Offset is compared
    // first so that Size - Offset can't wrap.
    std::uint64_t RowBytes = ((std::uint64_t(W) * Bits + 31) / 32) * 4;
    if (Offset > Size || RowBytes * std::uint64_t(AbsH) > Size - Offset)
        Fail("truncated pixel data");
    // Has an entry for each possible byte, so no index needs a check; those beyond the file's
    // table stay 0, which is black.
    std::uint32_t Palette[256] = {};
    if (Bits == 8) {
        std::uint32_t Count = Used ? std::min<std::uint32_t>(Used, 256) : 256;
        std::uint64_t PalStart = 14 + std::uint64_t(HeaderSize);
        // The table must end before the pixels start. As Offset is known to lie within the file,
        // this bounds the reads below too.
        if (PalStart + Count * 4ull > Offset)
            Fail("truncated colour table");
        for (std::uint32_t I = 0; I < Count; ++I)
            Palette[I] = ReadLE32(Data + PalStart + I * 4) & 0xFFFFFF;
    }
    Into.SetSize(W, AbsH);
    for (int Y = 0; Y < AbsH; ++Y) {
        // Y is the row in the picture. Stored bottom-up with 3 rows, picture row 0 comes from
        // stored row 2.
        const std::uint8_t* Src =
            Data + Offset + RowBytes * std::uint64_t(TopDown ? Y : AbsH - 1 - Y);
        std::uint32_t* Dst = Into.ScanLine(Y);
        for (int X = 0; X < W; ++X) {
            if (Bits == 8)
                Dst[X] = Palette[Src[X]];
            else if (Bits == 24)
                Dst[X] = std::uint32_t(Src[X * 3]) | (std::uint32_t(Src[X * 3 + 1]) << 8) |
                         (std::uint32_t(Src[X * 3 + 2]) << 16);
            else
                Dst[X] = ReadLE32(Src + X * 4) & 0xFFFFFF;
        }
    }
}

// Built on the first call and shared from then on. It publishes the picture's content as one
// binary property, "Data", which goes through Data and SetData.
const TClassInfo& TPicture::StaticClassInfo() {
    static const TClassInfo Info = [] {
        TClassBuilder<TPicture> B("TPicture", &TPersistent::StaticClassInfo());
        TPropInfo Data;
        Data.Name = "Data";
        Data.Kind = TPropKind::Binary;
        Data.GetBinary = [](const TObject& O) { return static_cast<const TPicture&>(O).Data(); };
        Data.SetBinary = [](TObject& O, const std::vector<std::uint8_t>& V) {
            static_cast<TPicture&>(O).SetData(V);
        };
        // An empty picture is not written at all.
        Data.Stored = [](const TObject& O) { return !static_cast<const TPicture&>(O).Empty(); };
        B.Unit("Graphics").Property(std::move(Data));
        return B.Build();
    }();
    return Info;
}

TPicture::TPicture() = default;
TPicture::~TPicture() = default;

void TPicture::Changed() {
    if (OnChange)
        OnChange();
}

// Notifies even when the picture was empty before.
void TPicture::Clear() {
    FBitmap.reset();
    FGraphicClass.clear();
    Changed();
}

// The format is decided by the first bytes, not by the file name. An empty file matches neither
// format and is reported as unknown.
void TPicture::LoadFromFile(const std::string& FileName, std::size_t MaxBytes) {
    std::vector<std::uint8_t> Bytes;
    try {
        Bytes = ReadFileBounded(FileName, MaxBytes);
    } catch (const EReadError& E) {
        throw EInvalidGraphic(E.what()); // it names the file
    }
    auto B = std::make_unique<TBitmap>();
    if (IsPng(Bytes.data(), Bytes.size())) {
        B->LoadFromPngBytes(Bytes.data(), Bytes.size());
        FGraphicClass = "TPngImage";
    } else if (Bytes.size() >= 2 && Bytes[0] == 'B' && Bytes[1] == 'M') {
        DecodeBmp(Bytes.data(), Bytes.size(), *B);
        FGraphicClass = "TBitmap";
    } else {
        throw EInvalidGraphic(FileName + ": unknown picture format");
    }
    FBitmap = std::move(B);
    Changed();
}

// Does nothing, and writes no file, when there is no graphic.
void TPicture::SaveToFile(const std::string& FileName) const {
    if (FBitmap)
        FBitmap->SaveToFile(FileName);
}

// Copies the bitmap, so the caller keeps its own. The recorded class makes Data write it as a BMP.
void TPicture::SetBitmap(const TBitmap& Bitmap) {
    auto B = std::make_unique<TBitmap>();
    B->Assign(Bitmap);
    FBitmap = std::move(B);
    FGraphicClass = "TBitmap";
    Changed();
}

void TPicture::Assign(const TPersistent& Source) {
    if (auto* P = dynamic_cast<const TPicture*>(&Source)) {
        if (P->FBitmap) {
            // The copy is finished before the old bitmap goes, so assigning a picture to itself
            // works too.
            auto B = std::make_unique<TBitmap>();
            B->Assign(*P->FBitmap);
            FBitmap = std::move(B);
        } else {
            FBitmap.reset();
        }
        // Taken over as well, so that the copy streams in the same format as its source.
        FGraphicClass = P->FGraphicClass;
        Changed();
        return;
    }
    if (auto* B = dynamic_cast<const TBitmap*>(&Source)) {
        SetBitmap(*B);
        return;
    }
    TPersistent::Assign(Source);
}

// A 2 x 1 bitmap gives 1 + 7 + 4 + 62 = 74 bytes: the name's length, "TBitmap", the size word, and
// a BMP of 54 + 8 bytes. Without a graphic the result is empty, which SetData reads as Clear.
std::vector<std::uint8_t> TPicture::Data() const {
    std::vector<std::uint8_t> V;
    if (!FBitmap)
        return V;
    // The name can be empty when SetData got a PNG behind a name of length zero. It always fits
    // the length byte, since it is one of the two constants or was itself read with such a length.
    std::string Cls = FGraphicClass.empty() ? "TPngImage" : FGraphicClass;
    V.push_back(std::uint8_t(Cls.size()));
    V.insert(V.end(), Cls.begin(), Cls.end());
    if (Cls == "TBitmap") {
        std::vector<std::uint8_t> Bmp = EncodeBmp(FBitmap->Pixels());
        PutLE32(V, std::uint32_t(Bmp.size()));
        V.insert(V.end(), Bmp.begin(), Bmp.end());
    } else {
        std::vector<std::uint8_t> Png = FBitmap->SaveToPngBytes();
        V.insert(V.end(), Png.begin(), Png.end());
    }
    return V;
}

// The reverse of Data. Anything not named "TBitmap" must begin with the PNG signature, whatever
// its name is.
void TPicture::SetData(const std::vector<std::uint8_t>& Bytes) {
    if (Bytes.empty()) {
        Clear();
        return;
    }
    std::size_t Len = Bytes[0];
    if (1 + Len > Bytes.size())
        throw EInvalidGraphic("Picture data: truncated class name");
    std::string Cls(Bytes.begin() + 1, Bytes.begin() + 1 + std::ptrdiff_t(Len));
    const std::uint8_t* P = Bytes.data() + 1 + Len;
    std::size_t N = Bytes.size() - 1 - Len;
    auto B = std::make_unique<TBitmap>();
    if (Cls == "TBitmap") {
        if (N < 4)
            throw EInvalidGraphic("Picture data: truncated bitmap");
        std::uint32_t Size = ReadLE32(P);
        // N is at least 4 here, so the subtraction can't wrap. Bytes after the bitmap are ignored.
        if (Size > N - 4)
            throw EInvalidGraphic("Picture data: truncated bitmap");
        DecodeBmp(P + 4, Size, *B);
    } else if (IsPng(P, N)) {
        B->LoadFromPngBytes(P, N);
    } else {
        throw EInvalidGraphic("Picture data: unsupported graphic class " + Cls);
    }
    FBitmap = std::move(B);
    // The name is kept as it was read, so Data writes the same one again unless it is empty.
    FGraphicClass = Cls;
    Changed();
}

} // namespace Rtl
