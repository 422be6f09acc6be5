/*
 * Tests the bitmap decoders and the encoder on files built byte by byte in memory. BmpFile lays
 * out a whole file, WithHeaderSize alters one, and Dib cuts off the file header to get the
 * resource form. DecodeBmp or DecodeDib turns the bytes into a TBitmap that PixelsOf flattens for
 * comparison, while ErrorOf and DibErrorOf turn an expected exception into its text. The two
 * decoders treat a colour index past the table differently: DecodeBmp gives black, DecodeDib
 * throws. The bitmap limit is not held by a single bitmap, so the test that lowers it must put it
 * back.
 */
#include <mirage/graphics/Bmp.h>

#include <mirage/base/ByteOrder.h>
#include <mirage/base/Exceptions.h>
#include <mirage/graphics/Bitmap.h>

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

using namespace Rtl;

namespace {

using TBytes = std::vector<std::uint8_t>;

// A BMP file of Width x Height (negative: top-down) at Bits per pixel; Rows holds the stored
// rows as they lie in the file, padding included; Table the colour table as 0x00RRGGBB, whose
// size is the count of colours used unless ColorsUsed says otherwise.
TBytes BmpFile(int Width, int Height, int Bits, const TBytes& Rows,
               const std::vector<std::uint32_t>& Table = {}, std::uint32_t Compression = 0,
               int ColorsUsed = -1) {
    TBytes B{'B', 'M'};
    // The file header takes 14 bytes, the info header 40 and a table entry four, so a two-colour
    // table puts the rows at byte 62.
    const auto Offset = std::uint32_t(54 + Table.size() * 4);
    AppendLE32(B, Offset + std::uint32_t(Rows.size()));
    AppendLE32(B, 0);
    AppendLE32(B, Offset);
    AppendLE32(B, 40);
    AppendLE32(B, std::uint32_t(Width));
    // The cast keeps the sign in two's complement: -2 is stored as 0xFFFFFFFE, and reading it back
    // as signed is what marks the file top-down.
    AppendLE32(B, std::uint32_t(Height));
    AppendLE16(B, 1);
    AppendLE16(B, std::uint16_t(Bits));
    AppendLE32(B, Compression);
    AppendLE32(B, std::uint32_t(Rows.size()));
    AppendLE32(B, 0);
    AppendLE32(B, 0);
    AppendLE32(B, ColorsUsed < 0 ? std::uint32_t(Table.size()) : std::uint32_t(ColorsUsed));
    AppendLE32(B, 0);
    // Stored little-endian, 0x00102030 becomes 30 20 10 00, the blue, green, red, reserved order
    // of a BMP table.
    for (std::uint32_t C : Table)
        AppendLE32(B, C);
    B.insert(B.end(), Rows.begin(), Rows.end());
    return B;
}

// Joins the scan lines from the top row down, so expected lists read in picture order whatever
// order the file stored. Going through ScanLine row by row assumes nothing about how rows follow
// one another in memory.
std::vector<std::uint32_t> PixelsOf(const TBitmap& B) {
    std::vector<std::uint32_t> P;
    for (int Y = 0; Y < B.Height(); ++Y)
        P.insert(P.end(), B.ScanLine(Y), B.ScanLine(Y) + B.Width());
    return P;
}

// Catches EInvalidGraphic alone; an exception of an unrelated type escapes and fails the calling
// test instead of passing as a message.
std::string ErrorOf(const TBytes& File) {
    try {
        TBitmap B;
        DecodeBmp(File.data(), File.size(), B);
    } catch (const EInvalidGraphic& E) {
        return E.what();
    }
    return "no error";
}

TEST(Bmp, DecodesEachDepthEitherWayUp) {
    // Two rows of two pixels; the first stored row is the bottom one unless the height is
    // negative.
    const std::uint32_t A = 0x102030, B = 0x405060, C = 0x708090, D = 0xA0B0C0;
    struct TCase {
        const char* Name;
        int Bits;
        std::uint32_t Compression;
        TBytes Rows;
        std::vector<std::uint32_t> Table;
    };
    // Rows are padded to four bytes, so two 24-bit pixels take 6 bytes plus 2 of padding.
    // ThirtyTwo fills the fourth byte of a pixel with 0xFF while the expected colours have 0
    // there, so the decoder has to drop that byte.
    const TCase Cases[] = {
        {"Eight", 8, 0, {0, 1, 0, 0, 2, 3, 0, 0}, {A, B, C, D}},
        {"TwentyFour",
         24,
         0,
         {0x30, 0x20, 0x10, 0x60, 0x50, 0x40, 0, 0, 0x90, 0x80, 0x70, 0xC0, 0xB0, 0xA0, 0, 0},
         {}},
        {"ThirtyTwo",
         32,
         0,
         {0x30, 0x20, 0x10, 0xFF, 0x60, 0x50, 0x40, 0xFF, 0x90, 0x80, 0x70, 0xFF, 0xC0, 0xB0, 0xA0,
          0xFF},
         {}},
        {"BitFields",
         32,
         3,
         {0x30, 0x20, 0x10, 0, 0x60, 0x50, 0x40, 0, 0x90, 0x80, 0x70, 0, 0xC0, 0xB0, 0xA0, 0},
         {}},
    };
    for (const TCase& K : Cases) {
        SCOPED_TRACE(K.Name);
        TBitmap Up, Down;
        TBytes F = BmpFile(2, 2, K.Bits, K.Rows, K.Table, K.Compression);
        DecodeBmp(F.data(), F.size(), Up);
        EXPECT_EQ(PixelsOf(Up), (std::vector<std::uint32_t>{C, D, A, B})) << "bottom-up";
        // The same stored bytes with the sign of the height flipped: only the order of the rows
        // may change.
        F = BmpFile(2, -2, K.Bits, K.Rows, K.Table, K.Compression);
        DecodeBmp(F.data(), F.size(), Down);
        EXPECT_EQ(PixelsOf(Down), (std::vector<std::uint32_t>{A, B, C, D})) << "top-down";
    }
}

TEST(Bmp, AnIndexPastAShortColourTableIsBlack) {
    // Index 2 is the first one past a table of two colours, and it sits between valid indexes so
    // that a shift of the row would show too.
    TBytes F = BmpFile(3, 1, 8, {1, 2, 0, 0}, {0x111111, 0x222222});
    TBitmap B;
    DecodeBmp(F.data(), F.size(), B);
    EXPECT_EQ(PixelsOf(B), (std::vector<std::uint32_t>{0x222222, 0x000000, 0x111111}));
}

// File with its info header grown to HeaderSize bytes (as BITMAPV4HEADER and V5 are), the
// extra fields zero; the table and the rows move along.
TBytes WithHeaderSize(TBytes F, std::uint32_t HeaderSize) {
    // The subtraction is unsigned, so HeaderSize must be at least 40. The sizes used here give 0,
    // 68 and 84 extra bytes.
    const std::uint32_t Extra = HeaderSize - 40;
    StoreLE32(F.data() + 14, HeaderSize);
    StoreLE32(F.data() + 10, LoadLE32(F.data() + 10) + Extra);
    StoreLE32(F.data() + 2, LoadLE32(F.data() + 2) + Extra);
    // The fields patched above lie before byte 54, so inserting here does not move them.
    F.insert(F.begin() + 54, Extra, 0);
    return F;
}

TEST(Bmp, TheColourTableFollowsTheHeaderItsSizeNamesAndHoldsAll256Colours) {
    std::vector<std::uint32_t> Table(256);
    // Gives the entries distinct colours, from 0x100000 at index 0 to 0x10FFFF at 255, so a table
    // read from the wrong place yields a wrong pixel.
    for (std::uint32_t I = 0; I < 256; ++I)
        Table[I] = 0x100000 + I * 0x0101;
    for (std::uint32_t HeaderSize : {40u, 108u, 124u}) {
        SCOPED_TRACE(HeaderSize);
        const TBytes F = WithHeaderSize(BmpFile(3, 1, 8, {255, 0, 254, 0}, Table), HeaderSize);
        TBitmap B;
        DecodeBmp(F.data(), F.size(), B);
        EXPECT_EQ(PixelsOf(B), (std::vector<std::uint32_t>{Table[255], Table[0], Table[254]}));
    }
}

TEST(Bmp, NoPixelsInOneDirectionIsAnEmptyBitmap) {
    // Neither file holds any pixel data, and a height of 1 << 30 must not matter when the width is
    // 0. The bitmap starts as 4 x 4 to show that decoding replaces the old size; 3 x 0 comes out
    // as 0 x 0, not 3 x 0.
    for (auto [W, H] : {std::pair{0, 1 << 30}, std::pair{3, 0}}) {
        TBytes F = BmpFile(W, H, 24, {});
        TBitmap B(4, 4);
        DecodeBmp(F.data(), F.size(), B);
        EXPECT_EQ(B.Width(), 0) << H;
        EXPECT_EQ(B.Height(), 0) << H;
    }
}

TEST(Bmp, RefusesWhatItCannotRead) {
    const TBytes Row24{1, 2, 3, 0};
    // Takes the file by value, so Good and Pal stay intact for the cases that follow.
    auto With = [](TBytes F, std::size_t At, std::uint32_t V) {
        StoreLE32(F.data() + At, V);
        return F;
    };
    const TBytes Good = BmpFile(1, 1, 24, Row24);
    const TBytes Pal = BmpFile(1, 1, 8, {0, 0, 0, 0}, {0x0000FF, 0x00FF00});
    struct TCase {
        const char* Name;
        TBytes File;
        const char* Message;
    };
    // Cases sit close to a limit where one exists. Short has 53 bytes, one less than the two
    // headers need. PixelsCutShort is two pixels wide, so its row needs 8 bytes and has 4.
    // TableOverlapsPixels moves the pixel offset to 58, leaving room for one of the two table
    // entries. SmallestHeight uses INT_MIN, whose negation does not fit an int.
    const TCase Cases[] = {
        {"Short", TBytes(Good.begin(), Good.begin() + 53), "not a BMP file"},
        {"NoMagic",
         [&] {
             TBytes F = Good;
             F[1] = 'X';
             return F;
         }(),
         "not a BMP file"},
        {"CoreHeader", With(Good, 14, 12), "unsupported header"},
        {"HeaderPastTheEnd", With(Good, 14, 4000), "unsupported header"},
        {"Rle8", BmpFile(1, 1, 8, {0, 0, 0, 0}, {0}, 1), "compressed bitmaps are not supported"},
        {"BitFieldsAt24", BmpFile(1, 1, 24, Row24, {}, 3), "compressed bitmaps are not supported"},
        {"SixteenBits", BmpFile(1, 1, 16, Row24), "unsupported depth of 16 bits"},
        {"FourBits", BmpFile(1, 1, 4, Row24, {0}), "unsupported depth of 4 bits"},
        {"NegativeWidth", BmpFile(-1, 1, 24, Row24), "bad size"},
        {"SmallestHeight", BmpFile(1, INT_MIN, 24, Row24), "bad size"},
        {"PixelsCutShort", BmpFile(2, 1, 24, Row24), "truncated pixel data"},
        {"OffsetPastTheEnd", With(Good, 10, 4000), "truncated pixel data"},
        {"TableOverlapsPixels", With(Pal, 10, 54 + 4), "truncated colour table"},
    };
    for (const TCase& C : Cases)
        EXPECT_EQ(ErrorOf(C.File), std::string("Bitmap image: ") + C.Message) << C.Name;
}

TEST(Bmp, EncodesTwentyFourBitsBottomUpAndReadsBack) {
    TBitmap B(3, 2);
    const std::uint32_t P[6] = {0x010203, 0x040506, 0x070809, 0x0A0B0C, 0x0D0E0F, 0x101112};
    for (int I = 0; I < 6; ++I)
        B.ScanLine(I / 3)[I % 3] = P[I];
    const TBytes F = EncodeBmp(B.Pixels());
    // Three pixels take 9 bytes, padded to 12, so two rows and the headers make 78.
    ASSERT_EQ(F.size(), 54u + 2 * 12);
    EXPECT_EQ(LoadLE32(F.data() + 2), F.size());
    EXPECT_EQ(LoadLE32(F.data() + 10), 54u);
    EXPECT_EQ(LoadLE16(F.data() + 28), 24);
    // The bottom row first, B, G, R, padded to four bytes.
    EXPECT_EQ(TBytes(F.begin() + 54, F.begin() + 66),
              (TBytes{0x0C, 0x0B, 0x0A, 0x0F, 0x0E, 0x0D, 0x12, 0x11, 0x10, 0, 0, 0}));
    TBitmap Back;
    DecodeBmp(F.data(), F.size(), Back);
    EXPECT_EQ(PixelsOf(Back), PixelsOf(B));
}

// A DIB as a resource holds it: the info header, the table, the rows.
TBytes Dib(int Width, int Height, int Bits, const std::vector<std::uint32_t>& Table,
           const TBytes& Rows) {
    // Dropping the 14 bytes of the file header also drops the pixel offset, so DecodeDib has to
    // work out where the rows start from the info header and the table.
    TBytes F = BmpFile(Width, Height, Bits, Rows, Table);
    return TBytes(F.begin() + 14, F.end());
}

// Like ErrorOf, but for EResourceError, whose text begins with the source name passed to
// DecodeDib, here "dib".
std::string DibErrorOf(const TBytes& D) {
    try {
        TBitmap B;
        DecodeDib(B, D, "dib");
    } catch (const EResourceError& E) {
        return E.what();
    }
    return "no error";
}

TEST(Dib, FewerBitsThanAByteHoldTheLeftmostPixelHighest) {
    const std::uint32_t K = 0x000000, W = 0xFFFFFF;
    TBitmap One;
    // 10 pixels: 1011 0001 | 01
    DecodeDib(One, Dib(10, 1, 1, {K, W}, {0xB1, 0x40, 0, 0}), "one");
    EXPECT_EQ(PixelsOf(One), (std::vector<std::uint32_t>{W, K, W, W, K, K, K, W, K, W}));
    TBitmap Four;
    // 0x21 holds index 2 in its high half and 1 in its low half, and the third pixel is the high
    // half of the next byte.
    DecodeDib(Four, Dib(3, 1, 4, {0x10, 0x20, 0x30}, {0x21, 0x00, 0, 0}), "four");
    EXPECT_EQ(PixelsOf(Four), (std::vector<std::uint32_t>{0x30, 0x20, 0x10}));
}

TEST(Dib, RowsArePaddedToWholeWords) {
    // One pixel of one bit a row still takes four bytes: the second row starts at byte 4.
    const std::uint32_t K = 0x000000, W = 0xFFFFFF;
    TBitmap B;
    DecodeDib(B, Dib(1, 2, 1, {K, W}, {0x80, 0, 0, 0, 0x00, 0, 0, 0}), "one");
    EXPECT_EQ(PixelsOf(B), (std::vector<std::uint32_t>{K, W})) << "bottom-up: the top row last";
}

TEST(Dib, ATrueColourBitmapsTableOfUpTo256ColoursComesBeforeItsPixels) {
    TBitmap B;
    // Were the table taken for pixels, the result would be 0x111111.
    DecodeDib(B, Dib(1, 1, 24, {0x111111, 0x222222}, {0x30, 0x20, 0x10, 0}), "table");
    EXPECT_EQ(PixelsOf(B), (std::vector<std::uint32_t>{0x102030}));
    EXPECT_EQ(DibErrorOf(Dib(1, 1, 24, std::vector<std::uint32_t>(256), {1, 2, 3, 0})), "no error");
    // Offset 32 is the colour count field, counted from the start of the info header.
    EXPECT_EQ(DibErrorOf(Dib(1, 1, 24, std::vector<std::uint32_t>(257), {1, 2, 3, 0})),
              "dib: offset 32: 257 colours in the table of a true-colour bitmap");
}

TEST(Dib, AnIndexEqualToTheTableSizeIsRefused) {
    EXPECT_EQ(DibErrorOf(Dib(2, 1, 4, {0x10, 0x20}, {0x12, 0, 0, 0})),
              "dib: pixel 1,0 uses colour 2 of a table of 2");
    EXPECT_EQ(DibErrorOf(Dib(2, 1, 4, {0x10, 0x20}, {0x11, 0, 0, 0})), "no error");
}

TEST(Dib, ABitmapOverTheLimitIsRefusedNamingTheSourceAndTheLimit) {
    // Reads the old limit when constructed and sets it back when the scope ends, even by an
    // exception. It must be declared before SetBitmapLimit is called, or it would save the lowered
    // limit.
    struct TLimit {
        std::size_t Saved = GetBitmapLimit();
        ~TLimit() { SetBitmapLimit(Saved); }
    } Restore;
    SetBitmapLimit(1024);
    // The stored rows take 512 bytes, under the limit, but 64 x 64 pixels at four bytes each take
    // 16384.
    const TBytes Big = Dib(64, 64, 1, {0, 0xFFFFFF}, TBytes(64 * 8, 0));
    TBitmap B(3, 3);
    try {
        DecodeDib(B, Big, "icons.res: bitmap 7");
        ADD_FAILURE() << "a bitmap over the limit was decoded";
    } catch (const EOutOfResources& E) {
        EXPECT_EQ(std::string(E.what()), "icons.res: bitmap 7: Out of resources: bitmap of 64 x 64 "
                                         "pixels exceeds the limit of 1024 bytes");
    }
    EXPECT_EQ(B.Width(), 3) << "the bitmap is left as it was";
    // 16 x 16 pixels at four bytes each are exactly 1024, so a bitmap that just meets the limit is
    // accepted.
    EXPECT_NO_THROW(DecodeDib(B, Dib(16, 16, 1, {0, 0xFFFFFF}, TBytes(16 * 4, 0)), "fits"));
}

TEST(Dib, SidesUpTo32767) {
    auto Header = [](int Width, int Height) {
        // One-bit rows round up to whole 32-bit words: a width of 32767 gives 1024 words, or 4096
        // bytes. Taking the absolute height before the conversion keeps a top-down size from
        // wrapping.
        const auto Rows = std::size_t((Width + 31) / 32 * 4) * std::size_t(std::abs(Height));
        return Dib(Width, Height, 1, {0, 0xFFFFFF}, TBytes(Rows, 0));
    };
    for (auto [Width, Height] : {std::pair{32767, 1}, std::pair{1, 32767}, std::pair{1, -32767}})
        EXPECT_EQ(ReadDibHeader(Header(Width, Height), "dib").Width, Width);
    // 32768 is the first value past the range, and the message names the byte offset of the
    // offending field in the info header: 4 for the width, 8 for the height.
    EXPECT_EQ(DibErrorOf(Header(32768, 1)), "dib: offset 4: bitmap width 32768 out of range");
    EXPECT_EQ(DibErrorOf(Header(1, -32768)), "dib: offset 8: bitmap height -32768 out of range");
}

} // namespace
