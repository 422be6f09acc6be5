/*
 * Converts between UTF-8 and UTF-16 one code point at a time, keeping no state between calls.
 * Reading UTF-8 goes through the decoder, which returns a value and the number of bytes it took;
 * the loops advance by that number, which is at least 1, so they end on malformed input too.
 * Writing goes through the two append functions, which accept any 32-bit value.
 */
#include <mirage/base/Unicode.h>

#include <cstring>

namespace Rtl {

namespace {

bool IsSurrogate(char32_t C) {
    return C >= 0xD800 && C <= 0xDFFF;
}

} // namespace

TUtf8Decoded Detail::DecodeUtf8Sequence(std::string_view Utf8, std::size_t Pos,
                                        TLoneSurrogate Surrogate, TUtf8Check Check) {
    constexpr TUtf8Decoded Stray{ReplacementCharacter, 1, false};
    auto Lead = static_cast<unsigned char>(Utf8[Pos]);
    if (Lead < 0x80)
        return {Lead, 1, true};
    std::size_t Length;
    // Least is the smallest value that needs a sequence of this length, so a C below it is an
    // overlong form: C0 80 gives C = 0, under 0x80.
    char32_t C, Least;
    if ((Lead & 0xE0) == 0xC0) {
        Length = 2;
        C = Lead & 0x1Fu;
        Least = 0x80;
    } else if ((Lead & 0xF0) == 0xE0) {
        Length = 3;
        C = Lead & 0x0Fu;
        Least = 0x800;
    } else if ((Lead & 0xF8) == 0xF0) {
        Length = 4;
        C = Lead & 0x07u;
        Least = 0x10000;
    } else {
        return Stray;
    }
    // Subtracting cannot wrap because Pos lies inside Utf8. The test must come before the loop,
    // which reads up to Pos + Length - 1.
    if (Length > Utf8.size() - Pos)
        return Stray;
    for (std::size_t K = 1; K < Length; ++K) {
        auto Next = static_cast<unsigned char>(Utf8[Pos + K]);
        if ((Next & 0xC0) != 0x80)
            return Stray;
        // Each continuation byte adds six low bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
        C = (C << 6) | (Next & 0x3Fu);
    }
    const bool Refused = C > 0x10FFFF || (IsSurrogate(C) && Surrogate == TLoneSurrogate::Replace);
    // C0 80 shows the difference: here it is one code point 0 of length 2, while Strict gives
    // U+FFFD for C0 and another for 80.
    if (Check == TUtf8Check::ShapeOnly) {
        if (Refused)
            return {ReplacementCharacter, std::uint8_t(Length), false};
        return {C, std::uint8_t(Length), true};
    }
    if (Refused || C < Least)
        return Stray;
    return {C, std::uint8_t(Length), true};
}

bool IsValidUtf8(std::string_view Utf8, TLoneSurrogate Surrogate) {
    std::size_t I = 0;
    while (I < Utf8.size()) {
        // Runs of ASCII, eight bytes at a time: most of a form file.
        std::uint64_t Eight;
        // The bound is tested before the copy, and memcpy allows any alignment. The mask is the
        // same in every byte, so byte order does not matter.
        if (I + 8 <= Utf8.size() &&
            (std::memcpy(&Eight, Utf8.data() + I, 8), (Eight & 0x8080808080808080u) == 0)) {
            I += 8;
            continue;
        }
        TUtf8Decoded D = DecodeUtf8(Utf8, I, Surrogate);
        if (!D.WellFormed)
            return false;
        I += D.Length;
    }
    return true;
}

void AppendUtf8(std::string& Out, char32_t C) {
    if (C > 0x10FFFF)
        C = ReplacementCharacter;
    if (C < 0x80) {
        Out += char(C);
    } else if (C < 0x800) {
        Out += char(0xC0 | (C >> 6));
        Out += char(0x80 | (C & 0x3F));
    } else if (C < 0x10000) {
        Out += char(0xE0 | (C >> 12));
        Out += char(0x80 | ((C >> 6) & 0x3F));
        Out += char(0x80 | (C & 0x3F));
    } else {
        Out += char(0xF0 | (C >> 18));
        Out += char(0x80 | ((C >> 12) & 0x3F));
        Out += char(0x80 | ((C >> 6) & 0x3F));
        Out += char(0x80 | (C & 0x3F));
    }
}

void AppendUtf16(std::u16string& Out, char32_t C) {
    if (C > 0x10FFFF)
        C = ReplacementCharacter;
    if (C < 0x10000) {
        Out.push_back(char16_t(C));
        return;
    }
    // U+1F600 leaves 0xF600, whose upper bits 0x3D and lower ten bits 0x200 give the pair D83D
    // DE00.
    C -= 0x10000;
    Out.push_back(char16_t(0xD800 + (C >> 10)));
    Out.push_back(char16_t(0xDC00 + (C & 0x3FF)));
}

std::u16string Utf8ToUtf16(std::string_view Utf8, TLoneSurrogate Surrogate, TUtf8Check Check) {
    std::u16string Out;
    // Enough for the whole result: four bytes give at most two units, and a refused byte gives
    // one.
    Out.reserve(Utf8.size());
    for (std::size_t I = 0; I < Utf8.size();) {
        TUtf8Decoded D = DecodeUtf8(Utf8, I, Surrogate, Check);
        AppendUtf16(Out, D.CodePoint);
        I += D.Length;
    }
    return Out;
}

std::string Utf16ToUtf8(std::u16string_view Utf16, TLoneSurrogate Surrogate) {
    std::string Out;
    // Only a starting size, since one unit can take three bytes; the string grows as needed.
    Out.reserve(Utf16.size());
    for (std::size_t I = 0; I < Utf16.size(); ++I) {
        char32_t C = Utf16[I];
        if (C >= 0xD800 && C <= 0xDBFF && I + 1 < Utf16.size() && Utf16[I + 1] >= 0xDC00 &&
            Utf16[I + 1] <= 0xDFFF) {
            C = 0x10000 + ((C - 0xD800) << 10) + (char32_t(Utf16[I + 1]) - 0xDC00);
            ++I;
        } else if (IsSurrogate(C) && Surrogate == TLoneSurrogate::Replace) {
            C = ReplacementCharacter;
        }
        AppendUtf8(Out, C);
    }
    return Out;
}

} // namespace Rtl
