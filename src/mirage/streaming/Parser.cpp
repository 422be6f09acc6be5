/*
 * Turns the text form of a form file into tokens, one at a time, for a caller that looks at the
 * current token and then asks for the next. Next skips blanks, clears FToken, records where the
 * token starts and picks a reader by the first character: numbers, hex numbers, strings and binary
 * data have their own, while identifiers and symbols are handled in place. The readers move FPos,
 * FLine and FColumn together, so a message can point at the exact spot. Problems go through
 * ErrorAt to StreamUtil::Fail as EParserError, and FLimits bounds strings and binary data while
 * they are still being read.
 */
#include <mirage/streaming/Parser.h>

#include <mirage/base/TokenText.h>
#include <mirage/base/TypInfo.h>
#include <mirage/base/Unicode.h>
#include <mirage/streaming/StreamUtil.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <type_traits>

namespace Rtl {

namespace {

// The value of a decimal number that from_chars found out of range (it leaves its output alone
// then, and says so of long double subnormals too): the C library's conversion in the "C" locale
// gives the subnormal, a zero for what is too small and an infinity for what is too large.
template <class F> F NearestFloat(const char* First, const char* Last) {
    // Made on the first call and kept for the life of the program, so a decimal point is read as
    // '.' even if the process has switched to a locale with a comma.
    static const locale_t CLocale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    // First and Last mark a piece of the larger text, but the strto functions stop at a NUL or a
    // character that doesn't fit. The copy gives them an end at Last.
    const std::string S(First, Last);
    // Each type has its own conversion, so the value is rounded once, straight to F. Reading a
    // long double and narrowing it could round twice.
    if constexpr (std::is_same_v<F, float>)
        return strtof_l(S.c_str(), nullptr, CLocale);
    else if constexpr (std::is_same_v<F, double>)
        return strtod_l(S.c_str(), nullptr, CLocale);
    else
        return strtold_l(S.c_str(), nullptr, CLocale);
}

// A decimal number as an F; Ec is result_out_of_range when it is too large for F.
template <class F> long double ReadFloat(const char* First, const char* Last, std::errc& Ec) {
    F V = 0;
    auto R = std::from_chars(First, Last, V);
    // A conversion that stops before Last has met something that isn't part of the number, so the
    // whole text is refused instead of being cut short.
    Ec = R.ptr == Last ? R.ec : std::errc::invalid_argument;
    // Too small is not an error here, only too large is. As a float, "1e-50" becomes 0 and Ec is
    // cleared, while "1e39" becomes infinity and Ec stays result_out_of_range.
    if (Ec == std::errc::result_out_of_range) {
        V = NearestFloat<F>(First, Last);
        if (std::isfinite(V))
            Ec = std::errc();
    }
    return V;
}

// ASCII letters, digits and '_', whatever the C locale says.
enum : std::uint8_t { ccDigit = 1, ccIdentStart = 2 };
// Built at compile time. Entries not set below stay 0, including all bytes from 0x80 up, so UTF-8
// text outside quotes never counts as part of an identifier.
constexpr std::array<std::uint8_t, 256> CharClasses = [] {
    std::array<std::uint8_t, 256> T{};
    for (int C = '0'; C <= '9'; ++C)
        T[std::size_t(C)] = ccDigit;
    for (int C = 'a'; C <= 'z'; ++C)
        T[std::size_t(C)] = T[std::size_t(C - 'a' + 'A')] = ccIdentStart;
    T['_'] = ccIdentStart;
    return T;
}();
// The cast matters in these three tests: a char can be negative for bytes from 0x80 up and would
// then index outside the table.
bool IsDigit(char C) {
    return CharClasses[static_cast<unsigned char>(C)] & ccDigit;
}
bool IsIdentStart(char C) {
    return CharClasses[static_cast<unsigned char>(C)] & ccIdentStart;
}
bool IsIdentChar(char C) {
    return CharClasses[static_cast<unsigned char>(C)] != 0;
}
// Returns -1 for anything that isn't a hex digit, so callers test for >= 0; 0 is a valid digit.
int HexValue(char C) {
    if (C >= '0' && C <= '9')
        return C - '0';
    if (C >= 'a' && C <= 'f')
        return C - 'a' + 10;
    if (C >= 'A' && C <= 'F')
        return C - 'A' + 10;
    return -1;
}

// The surrogate halves written as three-byte sequences (ED A0..BF xx) in S.
std::size_t SurrogateHalves(std::string_view S) {
    std::size_t N = 0;
    // ED followed by a byte below A0 starts an ordinary character (U+D000 to U+D7FF), so the
    // second byte has to be looked at too. ReadString takes one byte off per half found: a pair
    // written as 3 + 3 bytes then counts as the 4 it takes once joined.
    for (std::size_t I = 0; I + 1 < S.size(); ++I)
        if (static_cast<unsigned char>(S[I]) == 0xED &&
            static_cast<unsigned char>(S[I + 1]) >= 0xA0)
            ++N;
    return N;
}

std::string CharName(char C) {
    return QuoteToken(std::string_view(&C, 1));
}

// A decimal number with at most four decimals, exactly, in units of 1/10000.
bool ParseCurrencyUnits(std::string_view S, std::int64_t& Units) {
    // Works in integers so that no decimal fraction is rounded: "-12.34" collects 12, then 3, 4
    // and two filling zeros, giving 123400 and so -123400 units. False means the text doesn't fit
    // this form, such as an exponent or a fifth decimal, and ReadNumber then takes the
    // floating-point way.
    bool Neg = !S.empty() && S[0] == '-';
    if (Neg)
        S.remove_prefix(1);
    std::size_t Dot = S.find('.');
    std::string_view IntPart = S.substr(0, Dot);
    std::string_view Frac = Dot == std::string_view::npos ? std::string_view() : S.substr(Dot + 1);
    if (IntPart.empty() || Frac.size() > 4)
        return false;
    // A negative value reaches one unit further than a positive one (the lowest Int64).
    const unsigned __int128 Most =
        (unsigned __int128)std::numeric_limits<std::int64_t>::max() + (Neg ? 1 : 0);
    unsigned __int128 V = 0;
    for (char C : IntPart) {
        if (!IsDigit(C))
            return false;
        V = V * 10 + unsigned(C - '0');
        // Checked at each digit, so a long run of digits cannot overflow V. The four decimals
        // added below multiply it by 10000 at most, which 128 bits hold easily.
        if (V > Most)
            return false;
    }
    for (std::size_t I = 0; I < 4; ++I) {
        char C = I < Frac.size() ? Frac[I] : '0';
        if (!IsDigit(C))
            return false;
        V = V * 10 + unsigned(C - '0');
    }
    // The check in the loop covered only the whole part. With the decimals in,
    // 922337203685477.5807 is the largest positive value that passes.
    if (V > Most)
        return false;
    // Negated as unsigned, because the lowest Int64 has no positive counterpart: 2^63 wraps to
    // itself and converts to that lowest value.
    Units = Neg ? std::int64_t(0 - std::uint64_t(V)) : std::int64_t(V);
    return true;
}

} // namespace

// Used for the "found ..." half of messages. Numbers are shown as they were written, suffix
// included, while strings and binary data are only named, which keeps long contents out of the
// message.
std::string TToken::Describe() const {
    switch (Kind) {
    case TTokenKind::EndOfFile:
        return "end of file";
    case TTokenKind::Symbol:
        return CharName(Symbol);
    case TTokenKind::Ident:
        return "identifier '" + std::string(Text) + "'";
    case TTokenKind::Integer:
        return "integer " + std::string(Text);
    case TTokenKind::Float:
        return "number " + std::string(Text);
    case TTokenKind::String:
        return "string";
    case TTokenKind::Binary:
        return "binary data";
    }
    return "token";
}

// Reads the first token at once, so a caller can test the current token without calling Next
// first. It also means that bad text at the very start raises from the constructor.
TFormParser::TFormParser(std::string_view Text, std::string FileName, const TFormLimits& Limits)
    : FText(Text), FFileName(std::move(FileName)), FLimits(Limits) {
    Next();
}

// Only identifier tokens qualify: a quoted 'end' is a String token and is not taken for the word.
bool TFormParser::IsKeyword(std::string_view Word) const {
    return FToken.Kind == TTokenKind::Ident && SameText(FToken.Text, Word);
}

// Moves on only after a match. On a mismatch the token stays current, so the message gives its
// position and describes it.
void TFormParser::ExpectSymbol(char C) {
    if (!IsSymbol(C))
        Expected(std::string("'") + C + "'");
    Next();
}

std::string TFormParser::ExpectIdent(std::string_view What) {
    if (FToken.Kind != TTokenKind::Ident)
        Expected(What);
    // Copied before Next, which clears FToken.Text for the following token.
    std::string S(FToken.Text);
    Next();
    return S;
}

// Reports at the start of the current token, not at the character reached. Readers that want
// another place, such as an opening quote, call ErrorAt.
void TFormParser::Error(const std::string& Message) const {
    ErrorAt(FToken.Pos, Message);
}

void TFormParser::ErrorAt(const TSourcePos& Pos, const std::string& Message) const {
    StreamUtil::Fail<EParserError>(FFileName, Pos, Message);
}

void TFormParser::Expected(std::string_view What) const {
    Error("expected " + std::string(What) + ", found " + FToken.Describe());
}

// Column counts characters and Offset counts bytes, so the two drift apart on a line with
// non-ASCII text.
TSourcePos TFormParser::Here() const {
    TSourcePos P;
    P.Line = FLine;
    P.Column = FColumn;
    P.Offset = std::int64_t(FPos);
    return P;
}

// Must not be called at the end of the text, as it reads FText[FPos] without a check. In a "\r\n"
// pair the '\r' changes nothing and the '\n' starts the new line, so the pair counts once; a '\r'
// alone counts as a line end.
void TFormParser::Advance() {
    char C = FText[FPos++];
    if (C == '\n' || (C == '\r' && Peek() != '\n')) {
        ++FLine;
        FColumn = 1;
    } else if (C == '\r') {
        // The '\n' that follows ends the line.
    } else if ((static_cast<unsigned char>(C) & 0xC0) != 0x80) {
        ++FColumn; // columns count characters, not UTF-8 bytes
    }
}

void TFormParser::SkipBlanks() {
    const char* const Text = FText.data();
    const std::size_t Size = FText.size();
    while (true) {
        // Indentation and line ends first, counted in locals: most of what there is to skip.
        std::size_t Pos = FPos;
        int Line = FLine;
        int Column = FColumn;
        while (Pos < Size) {
            if (Text[Pos] == ' ') {
                ++Column;
            } else if (Text[Pos] == '\n') {
                ++Line;
                Column = 1;
            } else {
                break;
            }
            ++Pos;
        }
        // The locals go back to the members before anything else, since both Advance and the
        // callers go on from the members.
        FPos = Pos;
        FLine = Line;
        FColumn = Column;
        if (Pos == Size)
            return;
        const char C = Text[Pos];
        if (C == '\t' || C == '\f' || C == '\v') {
            ++FPos; // one column, as Advance counts it
            ++FColumn;
        } else if (C == '\r') {
            // Left to Advance, which looks at the next character to tell "\r\n" from a lone '\r'.
            Advance();
        } else if ((C == '\0' || C == '\x1A') && Pos + 1 == Size) {
            Advance(); // a terminating NUL or end-of-file mark
        } else {
            return;
        }
    }
}

void TFormParser::Next() {
    SkipBlanks();
    // Cleared field by field, so the strings keep their room for the next token.
    FToken.Kind = TTokenKind::EndOfFile;
    FToken.Symbol = 0;
    FToken.Text = {};
    FToken.Str.clear();
    FToken.Int = 0;
    FToken.Float = 0;
    FToken.FloatSuffix = 0;
    FToken.Bytes.clear();
    // Set after the blanks and before any reader runs, because Error reports at FToken.Pos.
    FToken.Pos = Here();
    if (AtEnd()) {
        FToken.Kind = TTokenKind::EndOfFile;
        return;
    }
    char C = Peek();
    // A dot is not an identifier character, so a path such as "Font.Height" arrives as three
    // tokens: identifier, '.' and identifier.
    if (IsIdentStart(C)) {
        // Identifier characters are ASCII: one column each.
        const std::size_t Start = FPos;
        const std::size_t Size = FText.size();
        ++FPos;
        while (FPos < Size && IsIdentChar(FText[FPos]))
            ++FPos;
        FColumn += int(FPos - Start);
        FToken.Kind = TTokenKind::Ident;
        FToken.Text = FText.substr(Start, FPos - Start);
        if (FToken.Text.size() > 255)
            Error("identifier longer than 255 characters");
        return;
    }
    // A minus sign belongs to the number and is no symbol of its own. A '-' without a decimal
    // digit right after it, as in "-$10" or "- 5", ends up as an unexpected character.
    if (IsDigit(C) || (C == '-' && IsDigit(Peek(1)))) {
        ReadNumber();
        return;
    }
    if (C == '$') {
        ReadHexNumber();
        return;
    }
    if (C == '\'' || C == '#') {
        ReadString();
        return;
    }
    if (C == '{') {
        ReadBinary();
        return;
    }
    switch (C) {
    case '=':
    case ':':
    case '[':
    case ']':
    case ',':
    case '(':
    case ')':
    case '<':
    case '>':
    case '+':
    case '.':
        Advance();
        FToken.Kind = TTokenKind::Symbol;
        FToken.Symbol = C;
        return;
    default:
        break;
    }
    if (static_cast<unsigned char>(C) >= 0x80) {
        // Report the whole character.
        std::size_t End = FPos + 1;
        while (End < FText.size() && (static_cast<unsigned char>(FText[End]) & 0xC0) == 0x80)
            ++End;
        Error("unexpected character '" + std::string(FText.substr(FPos, End - FPos)) + "'");
    }
    Error("unexpected character " + CharName(C));
}

// Takes the longest run that looks like a number, then an optional suffix letter, and converts
// only after that. A number without dot, exponent or suffix is an Integer; all others are Float.
void TFormParser::ReadNumber() {
    std::size_t Start = FPos;
    if (Peek() == '-')
        Advance();
    while (IsDigit(Peek()))
        Advance();
    bool IsFloat = false;
    bool SeenDot = false;
    bool SeenExp = false;
    // The fraction and exponent: digits, one '.', an exponent mark and its sign.
    while (true) {
        char C = Peek();
        if (C == '.' && !SeenDot && !SeenExp) {
            SeenDot = IsFloat = true;
            Advance();
        } else if ((C == 'e' || C == 'E') && !SeenExp &&
                   (IsDigit(Peek(1)) || ((Peek(1) == '-' || Peek(1) == '+') && IsDigit(Peek(2))))) {
            SeenExp = IsFloat = true;
            Advance();
            if (Peek() == '-' || Peek() == '+')
                Advance();
        } else if (IsDigit(C) && IsFloat) {
            Advance();
        } else {
            break;
        }
    }
    // Number leaves the suffix out, since the conversions must end exactly at its last character.
    // FToken.Text, set further down, keeps the suffix for messages.
    std::string_view Number = FText.substr(Start, FPos - Start);
    char Suffix = 0;
    char S = Peek();
    if (S == 's' || S == 'S' || S == 'c' || S == 'C' || S == 'd' || S == 'D' || S == 'f' ||
        S == 'F') {
        // The letter is a suffix only if the number ends there. In "1d5" the 'd' is left in place
        // and the check below refuses the number.
        if (!IsIdentChar(Peek(1))) {
            Suffix = char(std::tolower(static_cast<unsigned char>(S)));
            // An 'f' makes the number a Float but leaves no suffix, so it is read at full long
            // double precision, as "1.5" is.
            if (Suffix == 'f')
                Suffix = 0;
            IsFloat = true;
            Advance();
        }
    }
    if (IsIdentChar(Peek()))
        Error("invalid number " + QuoteToken(FText.substr(Start, FPos - Start + 1)));
    FToken.Text = FText.substr(Start, FPos - Start);
    const char* First = Number.data();
    const char* Last = Number.data() + Number.size();
    if (!IsFloat) {
        FToken.Kind = TTokenKind::Integer;
        auto R = std::from_chars(First, Last, FToken.Int);
        if (R.ec == std::errc::result_out_of_range)
            Error("integer " + std::string(FToken.Text) + " out of range");
        if (R.ec != std::errc() || R.ptr != Last)
            Error("invalid number " + QuoteToken(FToken.Text));
        return;
    }
    FToken.Kind = TTokenKind::Float;
    FToken.FloatSuffix = Suffix;
    // "1.5c" gives exactly 15000 units here, and Float is derived from them. More than four
    // decimals, an exponent or too large a value goes on to the floating-point conversion below.
    if (Suffix == 'c') {
        std::int64_t Units = 0;
        if (ParseCurrencyUnits(Number, Units)) {
            FToken.Float = static_cast<long double>(Units) / 10000;
            FToken.Int = Units;
            return;
        }
    }
    std::errc Ec = std::errc();
    // The suffix sets precision as well as range: "0.1s" is the float nearest to 0.1, widened
    // afterwards, and "1e39s" is out of range although "1e39" is not.
    if (Suffix == 's')
        FToken.Float = ReadFloat<float>(First, Last, Ec);
    else if (Suffix == 'd')
        FToken.Float = ReadFloat<double>(First, Last, Ec);
    else
        FToken.Float = ReadFloat<long double>(First, Last, Ec);
    if (Ec == std::errc::result_out_of_range)
        Error("number " + std::string(FToken.Text) + " out of range");
    if (Ec != std::errc())
        Error("invalid number " + QuoteToken(FToken.Text));
    if (Suffix == 'c') {
        long double Scaled = FToken.Float * 10000;
        // The bounds lie a little inside the Int64 range, so the conversion below stays defined
        // after 0.5 is added. Values that ParseCurrencyUnits found too large are refused here as
        // well.
        if (!(Scaled > -9.2e18L && Scaled < 9.2e18L))
            Error("currency value " + std::string(FToken.Text) + " out of range");
        // Rounds to the nearest unit, halves away from zero: 1.23456 scales to 12345.6 and becomes
        // 12346. The cast alone would cut towards zero.
        FToken.Int = static_cast<std::int64_t>(Scaled < 0 ? Scaled - 0.5L : Scaled + 0.5L);
    }
}

void TFormParser::ReadHexNumber() {
    std::size_t Start = FPos;
    Advance(); // '$'
    std::uint64_t V = 0;
    int Digits = 0;
    while (HexValue(Peek()) >= 0) {
        // Counts digits, not value, so leading zeros use up the sixteen places too. Stopping
        // before the shift means that no bits of V are pushed out.
        if (++Digits > 16)
            Error("integer " + std::string(FText.substr(Start, FPos - Start + 1)) +
                  "... out of range");
        V = (V << 4) | std::uint64_t(HexValue(Peek()));
        Advance();
    }
    if (Digits == 0 || IsIdentChar(Peek()))
        Error("invalid hexadecimal number " + QuoteToken(FText.substr(Start, FPos - Start + 1)));
    FToken.Kind = TTokenKind::Integer;
    FToken.Text = FText.substr(Start, FPos - Start);
    // Sixteen digits are a 64-bit pattern, as the library reads them.
    FToken.Int = static_cast<std::int64_t>(V);
}

void TFormParser::ReadString() {
    // Pieces that touch, as in 'a'#13#10'b', form one token; a blank between them ends it. They
    // are gathered as UTF-16 so that two codes can join into one character: #55357#56832 are the
    // halves of U+1F600, four bytes in UTF-8.
    std::u16string Units;
    // What the string will at least take in UTF-8: pieces keep their size or grow (a stray
    // byte becomes a two- or three-byte character), except that half of a surrogate pair,
    // written as three bytes or as a character code, may end up as two bytes of the pair's
    // four; any other character code takes its own size. Refusing on this bound never refuses
    // a string within the limit and stops a runaway one early; the exact size is checked at
    // the end.
    std::size_t Bytes = 0;
    auto Check = [&] {
        if (Bytes > FLimits.MaxStringBytes)
            Error("string longer than " + std::to_string(FLimits.MaxStringBytes) + " bytes");
    };
    while (true) {
        char C = Peek();
        if (C == '\'') {
            TSourcePos Open = Here();
            Advance();
            std::size_t Start = FPos;
            std::string Piece;
            while (true) {
                if (AtEnd() || Peek() == '\n' || Peek() == '\r')
                    ErrorAt(Open, "unterminated string");
                if (Peek() == '\'') {
                    // A doubled quote stands for one. In 'it''s' the first append takes "it'" with
                    // the first quote, both quotes are skipped, and Start moves on to the "s".
                    if (Peek(1) == '\'') {
                        Piece.append(FText.substr(Start, FPos - Start + 1));
                        Advance();
                        Advance();
                        Start = FPos;
                        continue;
                    }
                    break;
                }
                Advance();
            }
            Piece.append(FText.substr(Start, FPos - Start));
            Advance(); // closing quote
            Bytes += Piece.size() - SurrogateHalves(Piece);
            Check();
            // A string of one piece of ASCII is itself: no trip through UTF-16.
            if (Units.empty() && Peek() != '#' && Peek() != '\'' &&
                std::all_of(Piece.begin(), Piece.end(),
                            [](char Ch) { return static_cast<unsigned char>(Ch) < 0x80; })) {
                // Returning without the final size check is fine, because for ASCII the count that
                // Check has just tested is the exact size.
                FToken.Kind = TTokenKind::String;
                FToken.Str = std::move(Piece);
                return;
            }
            Units += Utf8ToUtf16(Piece, TLoneSurrogate::Keep);
        } else if (C == '#') {
            TSourcePos At = Here();
            Advance();
            std::uint32_t V = 0;
            int Digits = 0;
            if (Peek() == '$') {
                Advance();
                while (HexValue(Peek()) >= 0) {
                    V = V * 16 + std::uint32_t(HexValue(Peek()));
                    // Tested after each digit, which also keeps V small enough that the next
                    // multiplication cannot overflow 32 bits.
                    if (V > 0x10FFFF)
                        ErrorAt(At, "character code out of range");
                    ++Digits;
                    Advance();
                }
            } else {
                while (IsDigit(Peek())) {
                    V = V * 10 + std::uint32_t(Peek() - '0');
                    if (V > 0x10FFFF)
                        ErrorAt(At, "character code out of range");
                    ++Digits;
                    Advance();
                }
            }
            // Digits is what tells a bare '#' from "#0", as V is 0 for both.
            if (Digits == 0)
                ErrorAt(At, "expected a character code after '#'");
            const bool Surrogate = V >= 0xD800 && V < 0xE000;
            Bytes += V < 0x80 ? 1 : V < 0x800 || Surrogate ? 2 : V < 0x10000 ? 3 : 4;
            AppendUtf16(Units, V);
            Check();
        } else {
            break;
        }
    }
    FToken.Kind = TTokenKind::String;
    FToken.Str = Utf16ToUtf8(Units, TLoneSurrogate::Keep);
    if (FToken.Str.size() > FLimits.MaxStringBytes)
        Error("string longer than " + std::to_string(FLimits.MaxStringBytes) + " bytes");
}

void TFormParser::ReadBinary() {
    TSourcePos Open = Here();
    Advance(); // '{'
    std::vector<std::uint8_t> Out;
    // High holds the first digit of a byte until the second arrives, and -1 when none is waiting.
    // Blanks leave it alone, so a line may break between the two digits: "4" and "1" still give
    // 0x41.
    int High = -1;
    while (true) {
        if (AtEnd())
            ErrorAt(Open, "unterminated binary data");
        char C = Peek();
        if (C == '}')
            break;
        if (C == ' ' || C == '\t' || C == '\r' || C == '\n') {
            Advance();
            continue;
        }
        int H = HexValue(C);
        if (H < 0)
            ErrorAt(Here(), "invalid character " + CharName(C) + " in binary data");
        if (High < 0) {
            High = H;
        } else {
            Out.push_back(std::uint8_t(High * 16 + H));
            High = -1;
            // Checked as each byte is added, so an oversized block stops one byte past the limit
            // instead of being read to its end.
            if (Out.size() > FLimits.MaxBinaryBytes)
                ErrorAt(Open, "binary data longer than " + std::to_string(FLimits.MaxBinaryBytes) +
                                  " bytes");
        }
        Advance();
    }
    // A digit still waiting at '}' is half a byte. An empty "{}" passes and gives a Binary token
    // with no bytes.
    if (High >= 0)
        ErrorAt(Open, "binary data has an odd number of hex digits");
    Advance(); // '}'
    FToken.Kind = TTokenKind::Binary;
    FToken.Bytes = std::move(Out);
}

} // namespace Rtl
