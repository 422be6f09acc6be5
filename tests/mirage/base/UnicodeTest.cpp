/*
 * Checks the conversions between UTF-8 and UTF-16 against tables of hand-written bytes and units.
 * Two settings steer decoding: what becomes of a lone surrogate, and whether the bytes must be
 * strict UTF-8 or merely have its shape. The first test runs whole strings under three pairings of
 * these; the second looks at the single decoding step, whose length explains how many replacements
 * a string gets. The rest cover validation, encoding and a round trip. The tests share no state
 * beyond the constant and the helpers at the top.
 */
#include <mirage/base/Unicode.h>

#include <gtest/gtest.h>

#include <string>
#include <string_view>

using namespace Rtl;

namespace {

// What bad input decodes to. Encoded as UTF-8 it is EF BF BD, the bytes the encoding tests below
// expect.
constexpr char16_t R = 0xFFFD;

// Each rule as a caller uses it: captions (Strict, Replace), form files (Strict, Keep) and
// resource names given in UTF-8 (ShapeOnly, Replace).
std::u16string Caption(std::string_view S) {
    return Utf8ToUtf16(S, TLoneSurrogate::Replace, TUtf8Check::Strict);
}
std::u16string Form(std::string_view S) {
    return Utf8ToUtf16(S, TLoneSurrogate::Keep, TUtf8Check::Strict);
}
std::u16string ResName(std::string_view S) {
    return Utf8ToUtf16(S, TLoneSurrogate::Replace, TUtf8Check::ShapeOnly);
}

// The views are made from plain literals, so they end at the first zero byte; input with a zero
// inside would need an explicit length. Expected text with lone halves or a NUL is written as a
// list of units, because a literal cannot name a surrogate and u"\0" would give an empty string.
struct TUtf8Case {
    const char* Name;
    std::string_view Utf8;
    std::u16string Caption, Form, ResName;
};

TEST(Unicode, Utf8UnderEachRule) {
    // ED A0 80 spells 0xD800. Strict with Replace refuses ED for one byte, then A0 and 80 are
    // strays, so three replacements come out; Keep yields the unit itself; ShapeOnly takes the
    // three bytes as one sequence and gives one replacement. In E0 80 AF the payload bits are 0, 0
    // and 0x2F, hence the slash under ShapeOnly.
    const TUtf8Case Cases[] = {
        {"Ascii", "Az", u"Az", u"Az", u"Az"},
        {"TwoAndThreeBytes", "\xC3\xA9\xE2\x82\xAC", u"\u00E9\u20AC", u"\u00E9\u20AC",
         u"\u00E9\u20AC"},
        {"FourBytesMakeAPair", "\xF0\x9F\x98\x80", u"\U0001F600", u"\U0001F600", u"\U0001F600"},
        {"LiteralReplacementCharacter", "\xEF\xBF\xBD", {R}, {R}, {R}},
        // Under every rule: a stray byte, a sequence cut short or broken is U+FFFD for one byte.
        {"StrayContinuation", "\x80z", {R, 'z'}, {R, 'z'}, {R, 'z'}},
        {"NoSequenceStartsWithFF", "\xFF", {R}, {R}, {R}},
        {"CutShortByTheEnd", "\xE2\x82", {R, R}, {R, R}, {R, R}},
        {"BrokenByAnAsciiByte", "\xE2\x41", {R, 'A'}, {R, 'A'}, {R, 'A'}},
        // A lone half: the form files keep it, the others replace it.
        {"LoneHighSurrogate", "\xED\xA0\x80", {R, R, R}, {0xD800}, {R}},
        {"LoneLowSurrogate", "\xED\xB0\x80z", {R, R, R, 'z'}, {0xDC00, 'z'}, {R, 'z'}},
        // Both halves written apart come back as the pair in a form file.
        {"PairWrittenAsTwoHalves",
         "\xED\xA0\xBD\xED\xB8\x80",
         {R, R, R, R, R, R},
         {0xD83D, 0xDE00},
         {R, R}},
        // Overlong forms: refused byte by byte, except in resource names.
        {"OverlongNul", "\xC0\x80", {R, R}, {R, R}, {u'\0'}},
        {"OverlongSlash", "\xE0\x80\xAF", {R, R, R}, {R, R, R}, {u'/'}},
        {"OverlongFourBytes", "\xF0\x80\x81\x81", {R, R, R, R}, {R, R, R, R}, {u'A'}},
        // Past U+10FFFF: one replacement for the whole sequence in resource names.
        {"PastTheLastCodePoint", "\xF4\x90\x80\x80", {R, R, R, R}, {R, R, R, R}, {R}},
        {"LeadF7", "\xF7\xBF\xBF\xBFz", {R, R, R, R, 'z'}, {R, R, R, R, 'z'}, {R, 'z'}},
    };
    for (const TUtf8Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        EXPECT_EQ(Caption(C.Utf8), C.Caption);
        EXPECT_EQ(Form(C.Utf8), C.Form);
        EXPECT_EQ(ResName(C.Utf8), C.ResName);
    }
}

// Length is how far a caller moves on: 1 after a refused byte, so that decoding resumes at the
// next one, or the whole sequence when its shape was accepted.
TEST(Unicode, DecodeGivesLengthAndWhetherTheSequenceWasWellFormed) {
    struct TCase {
        std::string_view Utf8;
        TLoneSurrogate Surrogate;
        TUtf8Check Check;
        char32_t CodePoint;
        int Length;
        // Tells a U+FFFD really present in the text (EF BF BD, length 3, true) from one standing
        // in for bad bytes, which has the same code point but false here.
        bool WellFormed;
    };
    using enum TLoneSurrogate;
    using enum TUtf8Check;
    // C1 BF carries the bits 1 and 0x3F, so its shape gives 1 * 64 + 63 = 0x7F. F4 90 80 80 gives
    // 0x110000, one past the last code point, which Keep does not rescue because it is no
    // surrogate.
    const TCase Cases[] = {
        {"a", Replace, Strict, U'a', 1, true},
        {"\xF0\x9F\x98\x80", Replace, Strict, U'\U0001F600', 4, true},
        {"\xEF\xBF\xBD", Replace, Strict, 0xFFFD, 3, true},
        {"\xED\xA0\x80", Replace, Strict, 0xFFFD, 1, false},
        {"\xED\xA0\x80", Keep, Strict, 0xD800, 3, true},
        {"\xED\xA0\x80", Replace, ShapeOnly, 0xFFFD, 3, false},
        {"\xC1\xBF", Replace, Strict, 0xFFFD, 1, false},
        {"\xC1\xBF", Replace, ShapeOnly, 0x7F, 2, true},
        {"\xF4\x90\x80\x80", Keep, ShapeOnly, 0xFFFD, 4, false},
        {"\xE2\x82", Replace, ShapeOnly, 0xFFFD, 1, false},
    };
    for (const TCase& C : Cases) {
        TUtf8Decoded D = DecodeUtf8(C.Utf8, 0, C.Surrogate, C.Check);
        EXPECT_EQ(D.CodePoint, C.CodePoint) << testing::PrintToString(std::string(C.Utf8));
        EXPECT_EQ(D.Length, C.Length) << testing::PrintToString(std::string(C.Utf8));
        EXPECT_EQ(D.WellFormed, C.WellFormed) << testing::PrintToString(std::string(C.Utf8));
    }
    // Pos is where decoding starts, not the start of the text.
    EXPECT_EQ(DecodeUtf8("ab\xC3\xA9", 2, TLoneSurrogate::Replace).CodePoint, U'\u00E9');
}

TEST(Unicode, ValidUtf8) {
    struct TCase {
        std::string_view Utf8;
        bool Replace, Keep;
    };
    // The cases starting with "abcdefgh" put the bad bytes right after eight ASCII ones, so a scan
    // that takes eight bytes at a step must still examine the remainder.
    for (TCase C : {TCase{"", true, true},
                    {"plain ascii, more than eight bytes", true, true},
                    {"\xC3\xA9t\xC3\xA9", true, true},
                    {"\xEF\xBF\xBD", true, true},
                    {"\xED\xA0\x80", false, true},
                    {"\xC0\x80", false, false},
                    {"abcdefgh\xFF", false, false},
                    {"abcdefgh\xE2\x82", false, false},
                    {"\xF4\x90\x80\x80", false, false}}) {
        EXPECT_EQ(IsValidUtf8(C.Utf8, TLoneSurrogate::Replace), C.Replace)
            << testing::PrintToString(std::string(C.Utf8));
        EXPECT_EQ(IsValidUtf8(C.Utf8, TLoneSurrogate::Keep), C.Keep)
            << testing::PrintToString(std::string(C.Utf8));
    }
}

TEST(Unicode, Utf16UnderEachPolicy) {
    struct TCase {
        const char* Name;
        std::u16string Utf16;
        std::string Replace, Keep;
    };
    // In TwoHighsThenALow the first D83D has no low half after it and stands alone, while the
    // second joins DE00: 0x10000 + 0x3D * 0x400 + 0x200 = 0x1F600. A high half must therefore not
    // swallow the unit after it unless that is a low one.
    const TCase Cases[] = {
        {"Ascii", u"Az", "Az", "Az"},
        {"Bmp", u"\u041F\u20AC", "\xD0\x9F\xE2\x82\xAC", "\xD0\x9F\xE2\x82\xAC"},
        {"Pair", u"\U0001F600", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
        {"LastPair", u"\U0010FFFF", "\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},
        {"LoneHigh", {0xD800}, "\xEF\xBF\xBD", "\xED\xA0\x80"},
        {"LoneLowThenAscii", {0xDC00, 'x'}, "\xEF\xBF\xBDx", "\xED\xB0\x80x"},
        {"HighAtTheEnd", {'x', 0xDBFF}, "x\xEF\xBF\xBD", "x\xED\xAF\xBF"},
        {"PairInTheWrongOrder",
         {0xDE00, 0xD83D},
         "\xEF\xBF\xBD\xEF\xBF\xBD",
         "\xED\xB8\x80\xED\xA0\xBD"},
        {"TwoHighsThenALow",
         {0xD83D, 0xD83D, 0xDE00},
         "\xEF\xBF\xBD\xF0\x9F\x98\x80",
         "\xED\xA0\xBD\xF0\x9F\x98\x80"},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        EXPECT_EQ(Utf16ToUtf8(C.Utf16, TLoneSurrogate::Replace), C.Replace);
        EXPECT_EQ(Utf16ToUtf8(C.Utf16, TLoneSurrogate::Keep), C.Keep);
    }
}

TEST(Unicode, KeepCarriesEveryUnitThereAndBack) {
    // What a form file holds as UTF-16 survives a trip through UTF-8 unit for unit.
    std::u16string All;
    // The counter is wider than a unit because a char16_t would wrap from 0xFFFF to 0 and never
    // end the loop. In this run DBFF is followed by DC00, so those two travel as the pair U+10FC00
    // and the other halves travel alone.
    for (char32_t U = 1; U <= 0xFFFF; ++U)
        All.push_back(char16_t(U));
    All += u"\U0001F600\U0010FFFF";
    All.push_back(0xD800); // a high half at the very end
    const std::string Utf8 = Utf16ToUtf8(All, TLoneSurrogate::Keep);
    EXPECT_TRUE(IsValidUtf8(Utf8, TLoneSurrogate::Keep));
    EXPECT_EQ(Utf8ToUtf16(Utf8, TLoneSurrogate::Keep), All);
}

// The appenders take one code point and no policy. AppendUtf16 passes the lone half DC00 through
// as it is, splits 0x10FFFF into DBFF DFFF, and replaces 0x110000, the first value out of range.
TEST(Unicode, EncodersReplaceWhatIsPastUnicode) {
    std::string S;
    AppendUtf8(S, 0x10FFFF);
    AppendUtf8(S, 0x110000);
    EXPECT_EQ(S, "\xF4\x8F\xBF\xBF\xEF\xBF\xBD");
    std::u16string U;
    AppendUtf16(U, 0xDC00);
    AppendUtf16(U, 0x10FFFF);
    AppendUtf16(U, 0x110000);
    EXPECT_EQ(U, (std::u16string{0xDC00, 0xDBFF, 0xDFFF, R}));
}

} // namespace
