/*
 * Holds one decoded bitmap together with the class name it is streamed under, and converts between
 * that pair, picture files and the bytes stored in form files. Loading and assigning fill a fresh
 * TBitmap first and take it over only when that has worked, so a decoding error leaves the old
 * picture in place. Each change then ends in Changed, which reports it through OnChange.
 */
#include <mirage/stdctrls/Picture.h>

#include <mirage/base/ByteOrder.h>
#include <mirage/base/FileIO.h>
#include <mirage/base/TypInfo.h>
#include <mirage/graphics/Bmp.h>
#include <mirage/graphics/Png.h>

#include <algorithm>
#include <cstring>

namespace Rtl {

namespace {

// The size is tested first, so input shorter than the signature is not read at all.
bool IsPng(const std::uint8_t* Data, std::size_t Size) {
    static const std::uint8_t Sig[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    return Size >= 8 && std::memcmp(Data, Sig, 8) == 0;
}

} // namespace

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
        // A picture without a graphic, or with a bitmap that is itself empty, is left out of the
        // form.
        Data.Stored = [](const TObject& O) { return !static_cast<const TPicture&>(O).Empty(); };
        B.Unit("Graphics").Property(std::move(Data));
        return B.Build();
    }();
    return Info;
}

TPicture::TPicture() = default;
TPicture::~TPicture() = default;

void TPicture::Changed() {
    // Calling an empty std::function would throw, and a picture need not have a listener.
    if (OnChange)
        OnChange();
}

void TPicture::Clear() {
    FBitmap.reset();
    FGraphicClass.clear();
    Changed();
}

void TPicture::LoadFromFile(const std::string& FileName, std::size_t MaxBytes) {
    std::vector<std::uint8_t> Bytes;
    try {
        Bytes = ReadFileBounded(FileName, MaxBytes);
    } catch (const EReadError& E) {
        throw EInvalidGraphic(E.what()); // it names the file
    }
    auto B = std::make_unique<TBitmap>();
    // The leading bytes decide the format; the file's extension plays no part.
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

void TPicture::SaveToFile(const std::string& FileName) const {
    // Without a graphic no file is written and no error is raised.
    if (FBitmap)
        FBitmap->SaveToFile(FileName);
}

void TPicture::SetBitmap(const TBitmap& Bitmap) {
    // The copy is finished before the old bitmap goes, so the picture's own Graphic() may be
    // passed in.
    auto B = std::make_unique<TBitmap>();
    B->Assign(Bitmap);
    FBitmap = std::move(B);
    FGraphicClass = "TBitmap";
    Changed();
}

void TPicture::Assign(const TPersistent& Source) {
    if (auto* P = dynamic_cast<const TPicture*>(&Source)) {
        if (P->FBitmap) {
            auto B = std::make_unique<TBitmap>();
            B->Assign(*P->FBitmap);
            FBitmap = std::move(B);
        } else {
            FBitmap.reset();
        }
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

std::vector<std::uint8_t> TPicture::Data() const {
    std::vector<std::uint8_t> V;
    if (!FBitmap)
        return V;
    std::string Cls = FGraphicClass.empty() ? "TPngImage" : FGraphicClass;
    // The name goes in as a length byte and its characters: 7 and TBitmap, then a four-byte
    // little-endian size and the BMP; or 9 and TPngImage, then the PNG up to the end with no size.
    V.push_back(std::uint8_t(Cls.size()));
    V.insert(V.end(), Cls.begin(), Cls.end());
    if (Cls == "TBitmap") {
        std::vector<std::uint8_t> Bmp = EncodeBmp(FBitmap->Pixels());
        AppendLE32(V, std::uint32_t(Bmp.size()));
        V.insert(V.end(), Bmp.begin(), Bmp.end());
    } else {
        std::vector<std::uint8_t> Png = FBitmap->SaveToPngBytes();
        V.insert(V.end(), Png.begin(), Png.end());
    }
    return V;
}

void TPicture::SetData(const std::vector<std::uint8_t>& Bytes) {
    if (Bytes.empty()) {
        Clear();
        return;
    }
    std::size_t Len = Bytes[0];
    // A first byte of 9 calls for at least 10 bytes in all.
    if (1 + Len > Bytes.size())
        throw EInvalidGraphic("Picture data: truncated class name");
    std::string Cls(Bytes.begin() + 1, Bytes.begin() + 1 + std::ptrdiff_t(Len));
    const std::uint8_t* P = Bytes.data() + 1 + Len;
    std::size_t N = Bytes.size() - 1 - Len;
    auto B = std::make_unique<TBitmap>();
    if (Cls == "TBitmap") {
        // N is unsigned, so N - 4 below would wrap to a huge number if fewer than 4 bytes were
        // left.
        if (N < 4)
            throw EInvalidGraphic("Picture data: truncated bitmap");
        std::uint32_t Size = LoadLE32(P);
        if (Size > N - 4)
            throw EInvalidGraphic("Picture data: truncated bitmap");
        DecodeBmp(P + 4, Size, *B);
    } else if (IsPng(P, N)) {
        B->LoadFromPngBytes(P, N);
    } else {
        throw EInvalidGraphic("Picture data: unsupported graphic class " + Cls);
    }
    FBitmap = std::move(B);
    // A PNG is accepted under any name but TBitmap, and that name is kept, so Data writes it
    // again; only an empty one becomes TPngImage there.
    FGraphicClass = Cls;
    Changed();
}

} // namespace Rtl
