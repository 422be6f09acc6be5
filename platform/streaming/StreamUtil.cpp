/*
 * Converts text between UTF-8, UTF-16, code points and Windows-1252, and tests bytes for being
 * ASCII or well-formed UTF-8. Reading UTF-8 goes through one decoder that steps an index along the
 * input, and writing it goes through one encoder that appends to a string. The converters replace
 * malformed UTF-8 and carry on, while the validity check stops at the first bad sequence. No state
 * is kept between calls.
 */
#include "streaming/StreamUtil.h"

#include <cstring>

namespace Rtl::StreamUtil {

namespace {

constexpr char32_t Replacement = 0xFFFD;

// Decodes one sequence at S[I]; advances I. Returns Replacement for ill-formed input.
char32_t DecodeOne(std::string_view S, std::size_t& I, bool& Ok) {
    // The caller must ensure I < S.size(), since the lead byte is read unchecked.
    auto B = static_cast<unsigned char>(S[I]);
    Ok = true;
    if (B < 0x80) {
        ++I;
        return B;
    }
    int Len = 0;
    char32_t C = 0;
    if ((B & 0xE0) == 0xC0) {
        Len = 2;
        C = B & 0x1F;
    } else if ((B & 0xF0) == 0xE0) {
        Len = 3;
        C = B & 0x0F;
    } else if ((B & 0xF8) == 0xF0) {
        Len = 4;
        C = B & 0x07;
    } else {
        ++I;
        Ok = false;
        return Replacement;
    }
    // A sequence cut off by the end of input skips just its lead byte, as the other failures do,
    // so the bytes after it are tried again. E2 82 41 thus gives two replacements and then 'A'.
    if (I + std::size_t(Len) > S.size()) {
        ++I;
        Ok = false;
        return Replacement;
    }
    for (int K = 1; K < Len; ++K) {
        auto N = static_cast<unsigned char>(S[I + std::size_t(K)]);
        if ((N & 0xC0) != 0x80) {
            ++I;
            Ok = false;
            return Replacement;
        }
        C = (C << 6) | (N & 0x3F);
    }
    // Overlong forms and values beyond Unicode are ill-formed.
    static constexpr char32_t Min[] = {0, 0, 0x80, 0x800, 0x10000};
    // Min is indexed by sequence length. C0 80 decodes to 0, below the two-byte minimum 0x80, so
    // it is rejected.
    if (C < Min[Len] || C > 0x10FFFF) {
        ++I;
        Ok = false;
        return Replacement;
    }
    I += std::size_t(Len);
    return C;
}

} // namespace

std::vector<char32_t> DecodeUtf8(std::string_view S) {
    std::vector<char32_t> Out;
    // Each decode consumes at least one byte, so the output cannot outgrow this.
    Out.reserve(S.size());
    std::size_t I = 0;
    bool Ok = true;
    while (I < S.size())
        Out.push_back(DecodeOne(S, I, Ok));
    return Out;
}

bool IsValidUtf8(std::string_view S) {
    std::size_t I = 0;
    bool Ok = true;
    while (I < S.size()) {
        // Runs of ASCII, eight bytes at a time: most of a form file.
        std::uint64_t Eight;
        // The bounds test must come first, as it guards the eight-byte copy. The mask checks the
        // top bit of each byte, so byte order does not matter.
        if (I + 8 <= S.size() &&
            (std::memcpy(&Eight, S.data() + I, 8), (Eight & 0x8080808080808080u) == 0)) {
            I += 8;
            continue;
        }
        if (static_cast<unsigned char>(S[I]) < 0x80) {
            ++I;
            continue;
        }
        // Ok decides here, not the returned value, because a correctly encoded U+FFFD equals
        // Replacement.
        DecodeOne(S, I, Ok);
        if (!Ok)
            return false;
    }
    return true;
}

void AppendUtf8(std::string& Out, char32_t C) {
    if (C < 0x80) {
        Out += char(C);
    } else if (C < 0x800) {
        Out += char(0xC0 | (C >> 6));
        Out += char(0x80 | (C & 0x3F));
    } else if (C < 0x10000) {
        Out += char(0xE0 | (C >> 12));
        Out += char(0x80 | ((C >> 6) & 0x3F));
        Out += char(0x80 | (C & 0x3F));
    } else if (C <= 0x10FFFF) {
        Out += char(0xF0 | (C >> 18));
        Out += char(0x80 | ((C >> 12) & 0x3F));
        Out += char(0x80 | ((C >> 6) & 0x3F));
        Out += char(0x80 | (C & 0x3F));
    } else {
        // Recurses only once, since Replacement fits the three-byte branch.
        AppendUtf8(Out, Replacement);
    }
}

std::vector<char16_t> Utf8ToUtf16(std::string_view S) {
    std::vector<char16_t> Out;
    Out.reserve(S.size());
    for (char32_t C : DecodeUtf8(S)) {
        if (C >= 0x10000) {
            // U+1F600 leaves 0xF600, which splits into D83D and DE00.
            C -= 0x10000;
            Out.push_back(char16_t(0xD800 + (C >> 10)));
            Out.push_back(char16_t(0xDC00 + (C & 0x3FF)));
        } else {
            Out.push_back(char16_t(C));
        }
    }
    return Out;
}

std::string Utf16ToUtf8(const std::vector<char16_t>& S) {
    std::string Out;
    Out.reserve(S.size());
    for (std::size_t I = 0; I < S.size(); ++I) {
        char32_t C = S[I];
        if (C >= 0xD800 && C < 0xDC00 && I + 1 < S.size() && S[I + 1] >= 0xDC00 &&
            S[I + 1] < 0xE000) {
            C = 0x10000 + ((C - 0xD800) << 10) + (char32_t(S[I + 1]) - 0xDC00);
            // Skips the low surrogate already merged into C.
            ++I;
        }
        AppendUtf8(Out, C);
    }
    return Out;
}

std::string Cp1252ToUtf8(std::string_view S) {
    // 0x80..0x9F; 0 marks the five undefined positions, which map to the C1 controls.
    static constexpr char16_t High[32] = {
        0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
    std::string Out;
    Out.reserve(S.size());
    for (char Ch : S) {
        auto B = static_cast<unsigned char>(Ch);
        char32_t C = B;
        // Bytes from 0xA0 up already equal their code points. 0x80 becomes U+20AC, while 0x81 has
        // a zero entry and stays U+0081.
        if (B >= 0x80 && B < 0xA0 && High[B - 0x80])
            C = High[B - 0x80];
        AppendUtf8(Out, C);
    }
    return Out;
}

// Empty input counts as ASCII.
bool IsAscii(std::string_view S) {
    for (char C : S)
        if (static_cast<unsigned char>(C) >= 0x80)
            return false;
    return true;
}

} // namespace Rtl::StreamUtil
