#pragma once
// PNG files of 32-bit surfaces, through libpng. Errors raise EInvalidGraphic naming the file (or
// "<memory>") and the problem. Files are read through the bounded reader (a file longer than
// MaxBytes is refused before it is held) and written beside the target, then renamed over it.

#include <mirage/base/FileIO.h>
#include <mirage/graphics/Surface.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Rtl {

struct TPngImage {
    int Width = 0;
    int Height = 0;
    std::vector<std::uint32_t> Pixels; // B, G, R, X in memory, X = 0; alpha is dropped
};

void WritePng(const std::string& FileName, const TSurface& Surface);
std::vector<std::uint8_t> EncodePng(const TSurface& Surface);
TPngImage ReadPng(const std::string& FileName, std::size_t MaxBytes = DefaultMaxFileBytes);
TPngImage DecodePng(const std::uint8_t* Data, std::size_t Size,
                    const std::string& Name = "<memory>");

} // namespace Rtl
