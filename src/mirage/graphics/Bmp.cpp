/*
 * Turns surfaces into BMP file bytes, and BMP files and DIBs back into bitmaps. Both decoders read
 * the info header through LoadInfoHeader and expand rows through UnpackRow, but each checks its
 * input by its own rules. DecodeBmp writes straight into the target once its checks have passed.
 * DecodeDib takes the layout from ReadDibHeader, unpacks into a temporary buffer and touches the
 * target last, because a bad colour index shows up only while pixels are being read.
 */
#include <mirage/graphics/Bmp.h>

#include <mirage/base/ByteOrder.h>
#include <mirage/base/Exceptions.h>
#include <mirage/graphics/Bitmap.h>

#include <algorithm>
#include <climits>

namespace Rtl {

namespace {

constexpr std::uint32_t FileHeaderSize = 14;
constexpr std::uint32_t InfoHeaderSize = 40; // BITMAPINFOHEADER
constexpr std::uint32_t Uncompressed = 0;    // BI_RGB
constexpr std::uint32_t BitFields = 3;       // BI_BITFIELDS

// The fields of a BITMAPINFOHEADER that the decoders read; P has InfoHeaderSize bytes.
struct TInfoHeader {
    std::uint32_t Size;
    std::int32_t Width;
    std::int32_t Height; // negative for rows top-down
    std::uint16_t Planes;
    std::uint16_t BitCount;
    std::uint32_t Compression;
    std::uint32_t ColorsUsed;
};

// Fields are little-endian at fixed offsets; bytes 20 to 31 and 36 to 39 are skipped. Callers
// check the length first.
TInfoHeader LoadInfoHeader(const std::uint8_t* P) {
    return {LoadLE32(P),
            std::int32_t(LoadLE32(P + 4)),
            std::int32_t(LoadLE32(P + 8)),
            LoadLE16(P + 12),
            LoadLE16(P + 14),
            LoadLE32(P + 16),
            LoadLE32(P + 32)};
}

// Rows are padded to whole 32-bit words.
std::uint64_t RowStride(std::uint64_t Width, unsigned BitCount) {
    // Adding 31 rounds up to whole words: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32 = 3
    // words, so 12 bytes.
    return (Width * BitCount + 31) / 32 * 4;
}

// A colour-table entry or a 24- or 32-bit pixel: B, G, R in that order.
std::uint32_t LoadBgr(const std::uint8_t* P) {
    return (std::uint32_t(P[2]) << 16) | (std::uint32_t(P[1]) << 8) | P[0];
}

// Entries take four bytes, of which the fourth is ignored. Nothing is bounds-checked here, so
// callers first make sure that Count entries fit both P and Out.
void LoadColorTable(const std::uint8_t* P, std::uint32_t Count, std::uint32_t* Out) {
    for (std::uint32_t I = 0; I < Count; ++I, P += 4)
        Out[I] = LoadBgr(P);
}

// The colour index of pixel X in a row of 1, 4 or 8 bits per pixel, the leftmost in the high bits.
std::uint32_t IndexAt(const std::uint8_t* Row, int X, unsigned BitCount) {
    std::size_t Bit = std::size_t(X) * BitCount;
    // For X = 5 at 4 bits, Bit is 20: byte 2, with 4 bits before it. The shift is 8 - 4 - 4 = 0,
    // which gives the low half of that byte.
    unsigned Shift = unsigned(8 - BitCount - Bit % 8);
    return (Row[Bit / 8] >> Shift) & ((1u << BitCount) - 1);
}

// One row of Width pixels of BitCount bits (1, 4, 8 through Table; 24 or 32 direct) into Out.
// Returns the first pixel whose index lies past the table, or Width when there is none.
int UnpackRow(const std::uint8_t* Row, int Width, unsigned BitCount,
              std::span<const std::uint32_t> Table, std::uint32_t* Out) {
    // Direct pixels do not touch Table, so they cannot fail; at 32 bits the fourth byte is stepped
    // over.
    if (BitCount >= 24) {
        const std::size_t Step = BitCount / 8;
        for (int X = 0; X < Width; ++X)
            Out[X] = LoadBgr(Row + std::size_t(X) * Step);
        return Width;
    }
    for (int X = 0; X < Width; ++X) {
        std::uint32_t Index = IndexAt(Row, X, BitCount);
        // Pixels left of the bad one are already in Out by now, so a caller that must not keep a
        // partial row needs a buffer of its own.
        if (Index >= Table.size())
            return X;
        Out[X] = Table[Index];
    }
    return Width;
}

// Offset counts from the start of the DIB's header. Since this does not return, each check in
// ReadDibHeader can rely on the earlier ones.
[[noreturn]] void DibFail(const std::string& Source, std::size_t Offset, const std::string& What) {
    throw EResourceError(Source + ": offset " + std::to_string(Offset) + ": " + What);
}

} // namespace

// BMP files.

std::vector<std::uint8_t> EncodeBmp(const TSurface& S) {
    // A negative side counts as zero, which yields the 54 header bytes and no pixels.
    int W = std::max(S.Width, 0), H = std::max(S.Height, 0);
    // Rounds up to a multiple of four: 5 pixels are 15 bytes, (15 + 3) & ~3 = 16, so the row loop
    // adds one zero byte.
    std::uint32_t RowBytes = (std::uint32_t(W) * 3 + 3) & ~3u;
    std::uint32_t ImageSize = RowBytes * std::uint32_t(H);
    const std::uint32_t PixelOffset = FileHeaderSize + InfoHeaderSize;
    std::vector<std::uint8_t> V;
    V.reserve(PixelOffset + ImageSize);
    V.push_back('B');
    V.push_back('M');
    AppendLE32(V, PixelOffset + ImageSize);
    AppendLE32(V, 0);
    AppendLE32(V, PixelOffset);
    AppendLE32(V, InfoHeaderSize);
    AppendLE32(V, std::uint32_t(W));
    AppendLE32(V, std::uint32_t(H));
    AppendLE16(V, 1);
    AppendLE16(V, 24);
    AppendLE32(V, Uncompressed);
    AppendLE32(V, ImageSize);
    AppendLE32(V, 3780); // 96 dots per inch
    AppendLE32(V, 3780);
    AppendLE32(V, 0);
    AppendLE32(V, 0);
    // The height was written as a positive number, which tells readers that the bottom row comes
    // first, hence the countdown.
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

void DecodeBmp(const std::uint8_t* Data, std::size_t Size, TBitmap& Into) {
    // Fail throws, so each check below may count on those before it.
    auto Fail = [](const std::string& Why) { throw EInvalidGraphic("Bitmap image: " + Why); };
    if (Size < FileHeaderSize + InfoHeaderSize || Data[0] != 'B' || Data[1] != 'M')
        Fail("not a BMP file");
    std::uint32_t Offset = LoadLE32(Data + 10);
    const TInfoHeader Info = LoadInfoHeader(Data + FileHeaderSize);
    // Summed in 64 bits, so a header size near 2^32 cannot wrap round and pass.
    if (Info.Size < InfoHeaderSize || FileHeaderSize + std::uint64_t(Info.Size) > Size)
        Fail("unsupported header");
    const std::int32_t W = Info.Width, H = Info.Height;
    const unsigned Bits = Info.BitCount;
    if (Info.Compression != Uncompressed && !(Info.Compression == BitFields && Bits == 32))
        Fail("compressed bitmaps are not supported");
    if (Bits != 8 && Bits != 24 && Bits != 32)
        Fail("unsupported depth of " + std::to_string(Bits) + " bits");
    // INT32_MIN has no positive counterpart in 32 bits, so it is turned away before the negation
    // below.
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
    std::uint64_t RowBytes = RowStride(std::uint64_t(W), Bits);
    // Offset is compared first, so Size - Offset cannot wrap. Nor can the product: a row is under
    // 2^33 bytes and there are fewer than 2^31 rows.
    if (Offset > Size || RowBytes * std::uint64_t(AbsH) > Size - Offset)
        Fail("truncated pixel data");
    // A short table leaves the remaining entries black.
    std::uint32_t Palette[256] = {};
    if (Bits == 8) {
        // Zero colours used stands for a full table; larger counts are cut to the 256 entries
        // Palette holds.
        std::uint32_t Count = Info.ColorsUsed ? std::min<std::uint32_t>(Info.ColorsUsed, 256) : 256;
        std::uint64_t PalStart = FileHeaderSize + std::uint64_t(Info.Size);
        // The table has to end before the pixels start, and Offset is known to lie within Size, so
        // the load stays inside Data.
        if (PalStart + Count * 4ull > Offset)
            Fail("truncated colour table");
        LoadColorTable(Data + PalStart, Count, Palette);
    }
    // The last Fail is behind us, so a file refused with EInvalidGraphic leaves Into unchanged.
    Into.SetSize(W, AbsH);
    for (int Y = 0; Y < AbsH; ++Y) {
        // With 3 rows stored bottom-up, Y = 0 reads stored row 2.
        const std::uint8_t* Src =
            Data + Offset + RowBytes * std::uint64_t(TopDown ? Y : AbsH - 1 - Y);
        // The result can be ignored: an 8-bit index cannot pass the 256 entries of Palette, and
        // deeper pixels use no table.
        UnpackRow(Src, W, Bits, Palette, Into.ScanLine(Y));
    }
}

// DIBs.

TDibHeader ReadDibHeader(std::span<const std::uint8_t> Dib, const std::string& Source) {
    TDibHeader H;
    if (Dib.size() < 4)
        DibFail(Source, 0,
                "truncated bitmap header: needs 4 bytes, " + std::to_string(Dib.size()) + " left");
    // Only the size is read at first; the other fields wait until the header is known to have at
    // least 40 bytes and to lie within Dib.
    H.HeaderSize = LoadLE32(Dib.data());
    if (H.HeaderSize < InfoHeaderSize)
        DibFail(Source, 0,
                "bitmap header of " + std::to_string(H.HeaderSize) +
                    " bytes: only BITMAPINFOHEADER (40 bytes) and its successors are read");
    if (H.HeaderSize > Dib.size())
        DibFail(Source, 0,
                "truncated bitmap header: " + std::to_string(H.HeaderSize) + " bytes, " +
                    std::to_string(Dib.size()) + " given");
    const TInfoHeader Info = LoadInfoHeader(Dib.data());
    H.BitCount = Info.BitCount;
    H.Compression = Info.Compression;
    constexpr std::int32_t MaxSide = 32767;
    if (Info.Width <= 0 || Info.Width > MaxSide)
        DibFail(Source, 4, "bitmap width " + std::to_string(Info.Width) + " out of range");
    if (Info.Height == 0 || Info.Height < -MaxSide || Info.Height > MaxSide)
        DibFail(Source, 8, "bitmap height " + std::to_string(Info.Height) + " out of range");
    if (Info.Planes != 1)
        DibFail(Source, 12, "bitmap with " + std::to_string(Info.Planes) + " planes (1 expected)");
    switch (H.BitCount) {
    case 1:
    case 4:
    case 8:
    case 24:
    case 32:
        break;
    default:
        DibFail(Source, 14, std::to_string(H.BitCount) + " bits per pixel are not supported");
    }
    if (H.Compression != Uncompressed)
        DibFail(Source, 16,
                "compressed bitmaps (compression " + std::to_string(H.Compression) +
                    ") are not supported");
    H.Width = Info.Width;
    H.Height = Info.Height < 0 ? -Info.Height : Info.Height;
    H.BottomUp = Info.Height > 0;
    if (H.BitCount <= 8) {
        std::uint32_t Max = 1u << H.BitCount;
        if (Info.ColorsUsed > Max)
            DibFail(Source, 32,
                    std::to_string(Info.ColorsUsed) + " colours for " + std::to_string(H.BitCount) +
                        " bits per pixel");
        // Zero means every colour the depth allows, so 16 entries at 4 bits.
        H.ColorCount = Info.ColorsUsed ? Info.ColorsUsed : Max;
    } else {
        // True-colour pixels do not go through the table, but its entries still move PixelOffset
        // back.
        if (Info.ColorsUsed > 256)
            DibFail(Source, 32,
                    std::to_string(Info.ColorsUsed) +
                        " colours in the table of a true-colour bitmap");
        H.ColorCount = Info.ColorsUsed;
    }
    const std::size_t TableBytes = std::size_t(H.ColorCount) * 4;
    if (TableBytes > Dib.size() - H.HeaderSize)
        DibFail(Source, H.HeaderSize,
                "truncated colour table: " + std::to_string(H.ColorCount) + " entries need " +
                    std::to_string(TableBytes) + " bytes, " +
                    std::to_string(Dib.size() - H.HeaderSize) + " left");
    // For 10 x 10 pixels at 8 bits with ColorsUsed 0 and a 40-byte header, pixels begin at 40 +
    // 1024 = 1064, a row takes 12 bytes, and 120 bytes must follow.
    H.PixelOffset = H.HeaderSize + TableBytes;
    H.Stride = std::size_t(RowStride(std::uint64_t(H.Width), H.BitCount));
    const std::size_t PixelBytes = H.Stride * std::size_t(H.Height);
    if (PixelBytes > Dib.size() - H.PixelOffset)
        DibFail(Source, H.PixelOffset,
                "truncated pixel data: " + std::to_string(H.Width) + " x " +
                    std::to_string(H.Height) + " at " + std::to_string(H.BitCount) + " bits need " +
                    std::to_string(PixelBytes) + " bytes, " +
                    std::to_string(Dib.size() - H.PixelOffset) + " left");
    return H;
}

std::vector<std::uint32_t> ReadDibColorTable(std::span<const std::uint8_t> Dib,
                                             const std::string& Source) {
    // Runs the full header check itself, so the table's bounds hold even when this is called on
    // its own.
    TDibHeader H = ReadDibHeader(Dib, Source);
    std::vector<std::uint32_t> Table(H.ColorCount);
    LoadColorTable(Dib.data() + H.HeaderSize, H.ColorCount, Table.data());
    return Table;
}

void DecodeDib(TBitmap& Bitmap, std::span<const std::uint8_t> Dib, const std::string& Source) {
    TDibHeader H = ReadDibHeader(Dib, Source);
    // A bitmap of more than the limit is refused before its pixels are held: at one bit a pixel
    // they would take 32 times the DIB's size.
    try {
        TBitmap::CheckSize(H.Width, H.Height);
    } catch (const EOutOfResources& E) {
        throw EOutOfResources(Source + ": " + E.what());
    }
    std::vector<std::uint32_t> Table = ReadDibColorTable(Dib, Source);
    // Decoding goes here first, so that a bad index in the last row still leaves Bitmap as it was.
    std::vector<std::uint32_t> Pixels(std::size_t(H.Width) * H.Height);
    for (int Y = 0; Y < H.Height; ++Y) {
        const std::uint8_t* Row = Dib.data() + H.PixelOffset + std::size_t(Y) * H.Stride;
        std::uint32_t* Out =
            Pixels.data() + std::size_t(H.BottomUp ? H.Height - 1 - Y : Y) * H.Width;
        int Bad = UnpackRow(Row, H.Width, H.BitCount, Table, Out);
        // The row named in the message is the stored one: in a bottom-up DIB, row 0 is the bottom
        // line of the picture.
        if (Bad < H.Width)
            throw EResourceError(Source + ": pixel " + std::to_string(Bad) + "," +
                                 std::to_string(Y) + " uses colour " +
                                 std::to_string(IndexAt(Row, Bad, H.BitCount)) + " of a table of " +
                                 std::to_string(Table.size()));
    }
    // From here on the DIB can no longer be refused. Rows are copied through ScanLine, so nothing
    // depends on how the bitmap spaces them.
    Bitmap.SetSize(H.Width, H.Height);
    for (int Y = 0; Y < H.Height; ++Y)
        std::copy_n(Pixels.data() + std::size_t(Y) * H.Width, H.Width, Bitmap.ScanLine(Y));
}

} // namespace Rtl
