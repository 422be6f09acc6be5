/*
 * Converts 8-bit form strings to UTF-8 and tests whether a string is plain ASCII.
 */
#include <mirage/streaming/StreamUtil.h>

#include <mirage/base/Unicode.h>

namespace Rtl::StreamUtil {

std::string Cp1252ToUtf8(std::string_view S) {
    // 0x80..0x9F; 0 marks the five undefined positions, which map to the C1 controls.
    static constexpr char16_t High[32] = {
        0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
    std::string Out;
    Out.reserve(S.size());
    for (char Ch : S) {
        // Where char is signed, 0x80 and above would be negative and break the range test and the
        // index.
        auto B = static_cast<unsigned char>(Ch);
        char32_t C = B;
        // 0x80 becomes U+20AC, 0x81 has a 0 entry and stays U+0081, and 0xE9 lies outside the
        // table and stays U+00E9.
        if (B >= 0x80 && B < 0xA0 && High[B - 0x80])
            C = High[B - 0x80];
        AppendUtf8(Out, C);
    }
    return Out;
}

bool IsAscii(std::string_view S) {
    for (char C : S)
        if (static_cast<unsigned char>(C) >= 0x80)
            return false;
    return true;
}

} // namespace Rtl::StreamUtil
