#pragma once
// UTF-8 and UTF-16: one code point at a time, and whole strings from one form to the other.
//
// What becomes of text that is not well formed is the caller's to say, at each call:
//
//   TLoneSurrogate  a surrogate half outside a pair: a lone UTF-16 unit, or in UTF-8 the three
//                   bytes ED A0..BF xx. Replace reads it as U+FFFD; Keep carries the half over
//                   as it is (the form files write unpaired halves that way and read them back).
//   TUtf8Check      what a sequence of the right shape (a lead byte and its continuation bytes)
//                   may still be refused for.
//                     Strict     an overlong form or a value past U+10FFFF (and a surrogate under
//                                Replace) is U+FFFD for the lead byte alone; what follows is read
//                                afresh.
//                     ShapeOnly  an overlong form stands for its value; a value past U+10FFFF (and
//                                a surrogate under Replace) is one U+FFFD for the whole sequence.
//                                Resource names have always been read so.
//
// Under every rule a byte that starts no sequence, or a sequence cut short by the end or by a
// byte that does not continue it, is U+FFFD for that one byte.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace Rtl {

enum class TLoneSurrogate : std::uint8_t { Replace, Keep };
enum class TUtf8Check : std::uint8_t { Strict, ShapeOnly };

inline constexpr char32_t ReplacementCharacter = 0xFFFD;

struct TUtf8Decoded {
    char32_t CodePoint = 0;
    std::uint8_t Length = 1; // bytes taken, 1 to 4
    bool WellFormed = true;  // false when CodePoint is U+FFFD in place of what was there
};

namespace Detail {
TUtf8Decoded DecodeUtf8Sequence(std::string_view Utf8, std::size_t Pos, TLoneSurrogate Surrogate,
                                TUtf8Check Check);
}

// The code point that starts at Pos, which must lie inside Utf8.
inline TUtf8Decoded DecodeUtf8(std::string_view Utf8, std::size_t Pos, TLoneSurrogate Surrogate,
                               TUtf8Check Check = TUtf8Check::Strict) {
    auto Lead = static_cast<unsigned char>(Utf8[Pos]);
    if (Lead < 0x80)
        return {Lead, 1, true};
    return Detail::DecodeUtf8Sequence(Utf8, Pos, Surrogate, Check);
}

// Whether every sequence of Utf8 is well formed under the Strict check.
bool IsValidUtf8(std::string_view Utf8, TLoneSurrogate Surrogate);

// C in UTF-8. A surrogate half takes its three bytes; a value past U+10FFFF becomes U+FFFD.
void AppendUtf8(std::string& Out, char32_t C);
// C in UTF-16: a pair past U+FFFF, one unit below (a surrogate half as itself); a value past
// U+10FFFF becomes U+FFFD.
void AppendUtf16(std::u16string& Out, char32_t C);

std::u16string Utf8ToUtf16(std::string_view Utf8, TLoneSurrogate Surrogate,
                           TUtf8Check Check = TUtf8Check::Strict);
// A high half followed by a low half is one code point; any other half is lone.
std::string Utf16ToUtf8(std::u16string_view Utf16, TLoneSurrogate Surrogate);

} // namespace Rtl
