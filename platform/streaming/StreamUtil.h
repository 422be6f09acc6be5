#pragma once
// Helpers the form-file encodings share: character-set conversions and positioned errors.
// Internal to the streaming code.

#include "base/Exceptions.h"
#include "streaming/ObjectTree.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Rtl::StreamUtil {

// Code points of UTF-8 text. Ill-formed bytes decode as U+FFFD; encoded surrogates (which
// EncodeUtf8 writes for unpaired UTF-16 halves) decode as themselves.
std::vector<char32_t> DecodeUtf8(std::string_view S);
void AppendUtf8(std::string& Out, char32_t C);
bool IsValidUtf8(std::string_view S);

// UTF-16 code units and back; surrogate pairs combine, unpaired halves survive.
std::vector<char16_t> Utf8ToUtf16(std::string_view S);
std::string Utf16ToUtf8(const std::vector<char16_t>& S);

// Windows-1252, the code page of 8-bit strings in older form files.
std::string Cp1252ToUtf8(std::string_view S);

bool IsAscii(std::string_view S);

// A positioned error: "file.dfm:12:5: <message>".
template <class E>
[[noreturn]] void Fail(std::string_view FileName, const TSourcePos& Pos, const std::string& Msg) {
    throw E(FormatSourcePos(FileName, Pos) + Msg);
}

} // namespace Rtl::StreamUtil
