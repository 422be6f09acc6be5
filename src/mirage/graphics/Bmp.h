#pragma once
// Windows bitmaps, in their two stored forms:
//   a BMP file (file header, info header, colour table, rows), as pictures and glyphs are
//     stored in form files; and
//   a DIB, the same without the file header, as RT_BITMAP resources hold it.
// Both share the info header and the rows; each keeps the limits and the errors its readers
// have always had:
//   BMP file  8 bits with a colour table, 24 and 32 bits (uncompressed, or BI_BITFIELDS at 32
//             bits read as B, G, R, X), rows either way up, sides as large as a bitmap takes;
//             an index past the colour table is black. No pixels in one direction decode as an
//             empty bitmap. Errors raise EInvalidGraphic ("Bitmap image: ...").
//   DIB       1, 4 and 8 bits with a colour table, 24 and 32 bits, uncompressed, one plane,
//             sides of 1 to 32767; an index past the colour table is an error. Errors raise
//             EResourceError naming the source and the offset ("SOURCE: offset N: ...").
// Pixels come out as 0x00RRGGBB.

#include <mirage/graphics/Surface.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace Rtl {

class TBitmap;

// BMP files. The encoder writes 24 bits per pixel, bottom-up.
std::vector<std::uint8_t> EncodeBmp(const TSurface& Surface);
void DecodeBmp(const std::uint8_t* Data, std::size_t Size, TBitmap& Into);

// DIBs.
struct TDibHeader {
    int Width = 0;
    int Height = 0; // always positive; BottomUp tells the row order
    bool BottomUp = true;
    std::uint16_t BitCount = 0;
    std::uint32_t Compression = 0;
    std::uint32_t HeaderSize = 0;
    std::uint32_t ColorCount = 0; // entries of the colour table
    std::size_t PixelOffset = 0;  // from the start of the header
    std::size_t Stride = 0;       // bytes per row
};
// Checks the header, the colour table and the size of the pixel data.
TDibHeader ReadDibHeader(std::span<const std::uint8_t> Dib, const std::string& Source);
// The colour table as 0x00RRGGBB pixels.
std::vector<std::uint32_t> ReadDibColorTable(std::span<const std::uint8_t> Dib,
                                             const std::string& Source);
// Decodes the DIB into Bitmap, which is left as it was when the DIB is refused. A bitmap larger
// than the bitmap limit raises EOutOfResources naming the source and the limit, before its pixels
// are held.
void DecodeDib(TBitmap& Bitmap, std::span<const std::uint8_t> Dib, const std::string& Source);

} // namespace Rtl
