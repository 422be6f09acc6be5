/*
 * Tests PNG decoding and encoding, mostly on files that a small writer builds byte by byte from a
 * TPngSpec. MakePng puts a filter byte before each row, wraps the rows with Zlib and frames the
 * parts with Chunk, which adds lengths and CRCs. The tests then decode the bytes from memory or
 * through a file and compare pixels, or break the bytes and look for parts of the error text that
 * ErrorOf returns. The bitmap limit is shared state, so the test that changes it also restores it.
 */
#include <mirage/graphics/Png.h>

#include <mirage/base/Exceptions.h>
#include <mirage/graphics/Bitmap.h>

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

using namespace Rtl;

namespace {

// ---------------------------------------------------------------------------------------------
// A small PNG writer of our own (stored deflate blocks), so the tests can make every kind of
// file the decoder must take, and break them on purpose, without going through the code under
// test.

using TBytes = std::vector<std::uint8_t>;

// The value is inverted on entry and again on exit, so passing an earlier result as Crc carries
// the sum on over more data. Starting from 0 gives the usual all-ones start.
std::uint32_t Crc32(const std::uint8_t* Data, std::size_t Size, std::uint32_t Crc = 0) {
    Crc = ~Crc;
    for (std::size_t K = 0; K < Size; ++K) {
        Crc ^= Data[K];
        for (int Bit = 0; Bit < 8; ++Bit)
            Crc = (Crc >> 1) ^ (0xEDB88320u & (0u - (Crc & 1u)));
    }
    return ~Crc;
}

// Writes the highest byte first, as PNG and the zlib checksum need: 0x01020304 goes out as 01 02
// 03 04.
void Put32(TBytes& Out, std::uint32_t V) {
    for (int Shift = 24; Shift >= 0; Shift -= 8)
        Out.push_back(std::uint8_t(V >> Shift));
}

// The length counts the data alone, while the CRC covers the type and the data. Type must have at
// least four characters, as exactly four are read. With no data, as for IEND, the length is 0 and
// the CRC covers the type only.
void Chunk(TBytes& Out, const char* Type, const TBytes& Data) {
    Put32(Out, std::uint32_t(Data.size()));
    TBytes Body(Type, Type + 4);
    Body.insert(Body.end(), Data.begin(), Data.end());
    Out.insert(Out.end(), Body.begin(), Body.end());
    Put32(Out, Crc32(Body.data(), Body.size()));
}

TBytes Zlib(const TBytes& Raw) {
    TBytes Z = {0x78, 0x01};
    std::size_t Pos = 0;
    // The loop runs at least once, so empty input still gets the final block that a deflate stream
    // must end with.
    do {
        // A stored block has a 16-bit length, so longer input is split: 90001 bytes become blocks
        // of 65535 and 24466.
        const std::size_t N = std::min<std::size_t>(65535, Raw.size() - Pos);
        const bool Final = Pos + N == Raw.size();
        Z.push_back(Final ? 1 : 0);
        // The length and then its complement go out low byte first, unlike the numbers written by
        // Put32.
        Z.push_back(std::uint8_t(N));
        Z.push_back(std::uint8_t(N >> 8));
        Z.push_back(std::uint8_t(~N));
        Z.push_back(std::uint8_t(~N >> 8));
        Z.insert(Z.end(), Raw.begin() + std::ptrdiff_t(Pos), Raw.begin() + std::ptrdiff_t(Pos + N));
        Pos += N;
    } while (Pos < Raw.size());
    // Adler-32 over the unpacked bytes, with A starting at 1. For the bytes 0 and 1, A ends as 2
    // and B as 3, so the checksum is 0x00030002.
    std::uint32_t A = 1, B = 0;
    for (std::uint8_t C : Raw) {
        A = (A + C) % 65521;
        B = (B + A) % 65521;
    }
    Put32(Z, (B << 16) | A);
    return Z;
}

// Nothing checks Rows against W, H or Depth, so a spec can describe a file whose header disagrees
// with its data. Some of the error tests depend on that.
struct TPngSpec {
    int W, H, Depth, ColorType;
    std::vector<TBytes> Rows; // packed samples of each row (of each pass), no filter byte
    TBytes Palette;           // PLTE
    TBytes Transparency;      // tRNS
    bool Interlaced = false;  // Adam7: Rows are the passes' rows in order
    TPngSpec(int W, int H, int Depth, int ColorType, std::vector<TBytes> Rows, TBytes Palette = {},
             TBytes Transparency = {}, bool Interlaced = false)
        : W(W), H(H), Depth(Depth), ColorType(ColorType), Rows(std::move(Rows)),
          Palette(std::move(Palette)), Transparency(std::move(Transparency)),
          Interlaced(Interlaced) {}
};

TBytes MakePng(const TPngSpec& Spec) {
    TBytes Out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    TBytes Header;
    Put32(Header, std::uint32_t(Spec.W));
    Put32(Header, std::uint32_t(Spec.H));
    Header.insert(Header.end(), {std::uint8_t(Spec.Depth), std::uint8_t(Spec.ColorType), 0, 0,
                                 std::uint8_t(Spec.Interlaced ? 1 : 0)});
    Chunk(Out, "IHDR", Header);
    // PLTE must come before tRNS, and both before IDAT. An empty vector leaves its chunk out.
    if (!Spec.Palette.empty())
        Chunk(Out, "PLTE", Spec.Palette);
    if (!Spec.Transparency.empty())
        Chunk(Out, "tRNS", Spec.Transparency);
    TBytes Raw;
    for (const TBytes& Row : Spec.Rows) {
        // Filter type 0 means the row is stored as it is, so the bytes in a spec are the samples
        // the decoder should see. Rows of an interlaced pass get the byte too.
        Raw.push_back(0);
        Raw.insert(Raw.end(), Row.begin(), Row.end());
    }
    Chunk(Out, "IDAT", Zlib(Raw));
    Chunk(Out, "IEND", {});
    return Out;
}

void WriteFile(const std::string& Path, const TBytes& Bytes) {
    // Binary mode keeps bytes such as 0x0A unchanged on every platform. The stream closes when the
    // function returns, so the file is complete before it is read back.
    std::ofstream F(Path, std::ios::binary);
    F.write(reinterpret_cast<const char*>(Bytes.data()), std::streamsize(Bytes.size()));
}

// ---------------------------------------------------------------------------------------------

TEST(Png, DecodesEveryColourTypeToBlueGreenRedZero) {
    struct TCase {
        const char* Name;
        TPngSpec Spec;
        std::vector<std::uint32_t> Want; // row by row
    };
    // Samples of 16 bits keep their high byte, so 0x1234, 0x5678, 0x9ABC becomes 0x12569A. Samples
    // under 8 bits are packed from the top: in Palette2, 0b00011000 holds the entries 0, 1, 2 and
    // two bits of padding. Alpha is dropped and not blended, so a fully transparent pixel keeps
    // its colour.
    const TCase Cases[] = {
        {"Rgb8", {2, 1, 8, 2, {{0x10, 0x20, 0x30, 0xFF, 0x00, 0x80}}}, {0x102030, 0xFF0080}},
        {"Rgba8AlphaDropped",
         {2, 1, 8, 6, {{0x10, 0x20, 0x30, 0x00, 0xAA, 0xBB, 0xCC, 0x80}}},
         {0x102030, 0xAABBCC}},
        {"Rgb16",
         {1, 2, 16, 2, {{0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC}, {0xFF, 0xFF, 0, 0, 0x01, 0x02}}},
         {0x12569A, 0xFF0001}},
        {"Grey8", {3, 1, 8, 0, {{0x00, 0x7F, 0xFF}}}, {0x000000, 0x7F7F7F, 0xFFFFFF}},
        {"Grey1", {3, 1, 1, 0, {{0b10100000}}}, {0xFFFFFF, 0x000000, 0xFFFFFF}},
        {"Grey16", {1, 1, 16, 0, {{0xAB, 0xCD}}}, {0xABABAB}},
        {"GreyAlpha8", {2, 1, 8, 4, {{0x40, 0x00, 0xC0, 0xFF}}}, {0x404040, 0xC0C0C0}},
        {"Palette2",
         {3, 2, 2, 3, {{0b00011000}, {0b11000100}}, {255, 0, 0, 0, 255, 0, 0, 0, 255, 9, 8, 7}},
         {0xFF0000, 0x00FF00, 0x0000FF, 0x090807, 0xFF0000, 0x00FF00}},
        {"Rgb8Interlaced",
         // 2 x 2 in Adam7: pass 1 holds (0, 0), pass 6 holds (1, 0), pass 7 the second row.
         {2, 2, 8, 2, {{1, 1, 1}, {2, 2, 2}, {3, 3, 3, 4, 4, 4}}, {}, {}, true},
         {0x010101, 0x020202, 0x030303, 0x040404}},
        {"PaletteWithTransparency",
         {2, 1, 8, 3, {{0, 1}}, {1, 2, 3, 4, 5, 6}, {0, 255}},
         {0x010203, 0x040506}},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        const TBytes File = MakePng(Case.Spec);
        const TPngImage Image = DecodePng(File.data(), File.size());
        ASSERT_EQ(Image.Width, Case.Spec.W);
        ASSERT_EQ(Image.Height, Case.Spec.H);
        EXPECT_EQ(Image.Pixels, Case.Want);
    }
}

TEST(Png, EncodeAndDecodeRoundTrip) {
    // X bytes of the surface are not part of the picture: they come back as 0.
    std::vector<std::uint32_t> Bits;
    // The top byte of each value equals K, as the lower three bytes do not carry into it for K up
    // to 34. The comparison therefore has to mask it off, and only the first pixel would match
    // without the mask.
    for (int K = 0; K < 7 * 5; ++K)
        Bits.push_back(std::uint32_t(K * 0x01070B13u));
    const TSurface S{Bits.data(), 7, 5, 7};
    const TBytes Bytes = EncodePng(S);
    TPngImage Image = DecodePng(Bytes.data(), Bytes.size());
    ASSERT_EQ(Image.Width, 7);
    ASSERT_EQ(Image.Height, 5);
    for (std::size_t K = 0; K < Bits.size(); ++K)
        ASSERT_EQ(Image.Pixels[K], Bits[K] & 0x00FFFFFFu) << K;

    // A view with a stride wider than its width, through a file.
    const TSurface View{Bits.data() + 1, 3, 4, 7};
    const std::string File = MirageTest::OutputPath("png-roundtrip.png");
    WritePng(File, View);
    Image = ReadPng(File);
    ASSERT_EQ(Image.Width, 3);
    ASSERT_EQ(Image.Height, 4);
    // The last pixel of the view is entry 1 + 3 * 7 + 2 = 24 of Bits but entry 11 of the decoded
    // image, whose rows are packed without gaps. Ignoring the stride or the offset would pick
    // another value.
    EXPECT_EQ(Image.Pixels[3 * 3 + 2], View.At(2, 3) & 0x00FFFFFFu);
}

// Only EInvalidGraphic is caught, so an exception of another type escapes and fails the test. When
// nothing is thrown the fixed text comes back, which holds none of the fragments the tests search
// for.
std::string ErrorOf(const std::function<void()>& Fn) {
    try {
        Fn();
    } catch (const EInvalidGraphic& E) {
        return E.what();
    }
    return "(no EInvalidGraphic)";
}

TEST(Png, ErrorsNameTheFileAndTheProblem) {
    TPngSpec Spec{4, 4, 8, 2, std::vector<TBytes>(4, TBytes(12, 0x55))};
    const TBytes Good = MakePng(Spec);
    TBytes BadCrc = Good;
    // IHDR's data takes bytes 16 to 28 and its stored CRC bytes 29 to 32, so after this change the
    // stored and the computed CRC differ.
    BadCrc[30] ^= 0xFF; // inside IHDR's data
    // MakePng computes the CRC over the odd depth, so the checksum matches and the decoder has to
    // object to the value itself.
    TBytes BadDepth = MakePng({2, 1, 7, 2, {{1, 2, 3, 4, 5, 6}}});

    struct TCase {
        const char* Name;
        TBytes Bytes; // written to a file named after the case; empty: no file at all
        const char* Problem;
    };
    // The good file has 120 bytes. Cutting at 20 ends inside IHDR's data, and dropping the last 30
    // ends inside IDAT's data.
    const TCase Cases[] = {
        {"missing", {}, "cannot open"},
        {"text", TBytes{'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'}, "not a PNG file"},
        {"empty-file", TBytes{}, "not a PNG file"},
        {"signature-only", TBytes(Good.begin(), Good.begin() + 8), "the data ends early"},
        {"truncated-header", TBytes(Good.begin(), Good.begin() + 20), "the data ends early"},
        {"truncated-image", TBytes(Good.begin(), Good.end() - 30), "the data ends early"},
        {"bad-crc", BadCrc, "CRC"},
        {"bad-depth", BadDepth, "IHDR"},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        const std::string Path = MirageTest::OutputPath(std::string("png-error-") + Case.Name);
        // A file left by an earlier run would otherwise still be there, and the missing case needs
        // the path to be free.
        std::remove(Path.c_str());
        // The name decides, not the bytes: "empty-file" has no bytes either, but it is created
        // with length 0 and must give a different error from a file that is not there.
        if (std::string(Case.Name) != "missing")
            WriteFile(Path, Case.Bytes);
        const std::string Message = ErrorOf([&] { ReadPng(Path); });
        EXPECT_NE(Message.find("\"" + Path + "\""), std::string::npos) << Message;
        EXPECT_NE(Message.find(Case.Problem), std::string::npos) << Message;
    }
    // A file longer than the reader's limit is refused before it is decoded.
    const std::string Whole = MirageTest::OutputPath("png-error-limit");
    WriteFile(Whole, Good);
    const std::string Limited = ErrorOf([&] { ReadPng(Whole, 16); });
    // The path appears twice, once in quotes as the prefix shared by these errors and once in the
    // text of the limit error itself.
    EXPECT_NE(Limited.find("\"" + Whole + "\": " + Whole + ": larger than the limit of 16 bytes"),
              std::string::npos)
        << Limited;
    // The limit is inclusive: a file of exactly that many bytes is read.
    EXPECT_NO_THROW(ReadPng(Whole, Good.size()));
    // In memory the name is "<memory>" unless one is given.
    const std::string Memory = ErrorOf([&] { DecodePng(Good.data(), Good.size() - 30); });
    EXPECT_NE(Memory.find("\"<memory>\": the data ends early"), std::string::npos) << Memory;
    const std::string Named = ErrorOf([&] { DecodePng(Good.data(), 5, "icon.png"); });
    EXPECT_NE(Named.find("\"icon.png\""), std::string::npos) << Named;
}

TEST(Png, ASignatureCutShortEndsEarly) {
    const TBytes Good = MakePng({1, 1, 8, 0, {{0}}});
    // These sizes are all shorter than the 8-byte signature but match its beginning, so the data
    // counts as cut short and not as another format.
    for (std::size_t Size : {1u, 5u, 7u}) {
        const std::string Message = ErrorOf([&] { DecodePng(Good.data(), Size); });
        EXPECT_NE(Message.find("the data ends early (" + std::to_string(Size) + " bytes)"),
                  std::string::npos)
            << Message;
    }
    // Seven bytes again, but the last one differs from the signature. The bytes present are thus
    // compared first, and a mismatch outweighs the short length.
    TBytes Other(Good.begin(), Good.begin() + 7);
    Other[6] = 'X';
    const std::string Message = ErrorOf([&] { DecodePng(Other.data(), Other.size()); });
    EXPECT_NE(Message.find("not a PNG file"), std::string::npos) << Message;
}

TEST(Png, WriteErrorsNameTheFile) {
    std::vector<std::uint32_t> Bits(4, 0);
    const TSurface S{Bits.data(), 2, 2, 2};
    const std::string Path = MirageTest::OutputPath("no-such-dir") + "/x.png";
    std::string Message = ErrorOf([&] { WritePng(Path, S); });
    EXPECT_NE(Message.find("\"" + Path + "\": cannot create"), std::string::npos) << Message;
    // A default surface has nothing to encode, and the error must come from EncodePng itself, with
    // no file involved.
    Message = ErrorOf([&] { EncodePng(TSurface{}); });
    EXPECT_NE(Message.find("no pixels"), std::string::npos) << Message;
}

TEST(Png, LargeImagesAreRefusedBeforeDecoding) {
    // A header that claims 30000 x 30000 pixels: refused for the bitmap limit, not allocated.
    TPngSpec Spec{30000, 30000, 8, 2, {TBytes(90000, 0)}};
    // The pixels would need 30000 * 30000 * 4 = 3,600,000,000 bytes, but the file holds a single
    // row. An error that names the size shows the header was judged before the missing rows were
    // noticed.
    const TBytes File = MakePng(Spec);
    const std::string Message = ErrorOf([&] { DecodePng(File.data(), File.size()); });
    EXPECT_NE(Message.find("30000 x 30000"), std::string::npos) << Message;
}

TEST(Png, TheBitmapLimitCountsFourBytesAPixelAndTakesAnImageOfExactlyItsSize) {
    // Saved is read when Restore is created, so Restore has to come before the first
    // SetBitmapLimit. Its destructor puts the limit back even if an assertion or exception ends
    // the test early, which keeps the tiny limits from reaching later tests.
    struct TLimit {
        std::size_t Saved = GetBitmapLimit();
        ~TLimit() { SetBitmapLimit(Saved); }
    } Restore;
    const TBytes File = MakePng({2, 2, 8, 0, {{1, 2}, {3, 4}}}); // 16 bytes as pixels
    SetBitmapLimit(16);
    EXPECT_EQ(DecodePng(File.data(), File.size()).Pixels.size(), 4u);
    // The image needs 2 * 2 * 4 = 16 bytes, so one byte less is enough to refuse it.
    SetBitmapLimit(15);
    const std::string Message = ErrorOf([&] { DecodePng(File.data(), File.size()); });
    EXPECT_NE(Message.find("an image of 2 x 2 pixels is larger than the bitmap limit of 15 bytes"),
              std::string::npos)
        << Message;
    // Sides are not bounded but by the limit: a row of 40,000 pixels reads.
    SetBitmapLimit(Restore.Saved);
    // This row needs 160,000 bytes as pixels, so it can be read only after the saved limit is back
    // in force. Checking the last pixel shows that the row was decoded to its end.
    const TBytes Wide = MakePng({40000, 1, 8, 0, {TBytes(40000, 0x7F)}});
    const TPngImage Image = DecodePng(Wide.data(), Wide.size());
    EXPECT_EQ(Image.Width, 40000);
    EXPECT_EQ(Image.Pixels.back(), 0x7F7F7Fu);
}

} // namespace
