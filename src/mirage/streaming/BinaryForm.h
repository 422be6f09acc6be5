#pragma once
// The binary encoding of form files: the signature "TPF0", then the root object. An object is
// an optional filer-flags byte (0xF0 | flags, with ffChildPos followed by an integer value),
// its class name and object name as short strings, its properties (name as a short string,
// then a tagged value) ended by vaNull, its children, and vaNull.

#include <mirage/streaming/ObjectTree.h>

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace Rtl {

inline constexpr std::array<std::uint8_t, 4> FilerSignature = {'T', 'P', 'F', '0'};

// Parses a binary form file. Raises EReadError ("file.dfm:byte 17: truncated file ...") on
// malformed input.
TFormObject ParseFormBinary(std::span<const std::uint8_t> Bytes, const std::string& FileName = {},
                            const TFormLimits& Limits = {});

// Writes the tree: integers with the smallest tag that holds them, ASCII strings as vaString
// (vaLString beyond 255 bytes), other strings as vaWString. Raises EWriteError for a name that
// does not fit a short string.
std::vector<std::uint8_t> FormTreeToBinary(const TFormObject& Root);

// The 10-byte x87 extended format, little-endian.
std::array<std::uint8_t, 10> EncodeExtended(long double Value);
long double DecodeExtended(const std::uint8_t* Bytes);

} // namespace Rtl
