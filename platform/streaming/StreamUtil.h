#pragma once
// Helpers the form-file encodings share: the 8-bit code page and positioned errors. Internal to
// the streaming code. Form files read and write unpaired UTF-16 halves as they are: UTF-8 and
// UTF-16 go through base/Unicode.h with TLoneSurrogate::Keep.

#include <mirage/base/Exceptions.h>
#include <mirage/streaming/ObjectTree.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace Rtl::StreamUtil {

// Windows-1252, the code page of 8-bit strings in older form files.
std::string Cp1252ToUtf8(std::string_view S);

bool IsAscii(std::string_view S);

// A positioned error: "file.dfm:12:5: <message>".
template <class E>
[[noreturn]] void Fail(std::string_view FileName, const TSourcePos& Pos, const std::string& Msg) {
    throw E(FormatSourcePos(FileName, Pos) + Msg);
}

} // namespace Rtl::StreamUtil
