#pragma once
// The tokenizer of text form files. Tokens: identifiers, integers (decimal, negative, $hex),
// floats (with an optional s, c, d suffix for single, currency and date values), strings
// (quoted pieces with '' for a quote and #nnn character codes, joined without spaces), binary
// blocks { hex } and single-character symbols. Errors raise EParserError with the file, line
// and column.

#include <mirage/streaming/ObjectTree.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Rtl {

enum class TTokenKind : std::uint8_t { EndOfFile, Symbol, Ident, Integer, Float, String, Binary };

struct TToken {
    TTokenKind Kind = TTokenKind::EndOfFile;
    char Symbol = 0;                 // Symbol
    std::string_view Text;           // the token as written (identifiers, numbers), in the text
    std::string Str;                 // String: the decoded UTF-8 value
    std::int64_t Int = 0;            // Integer
    long double Float = 0;           // Float
    char FloatSuffix = 0;            // 0, 's', 'c', 'd' (lower case)
    std::vector<std::uint8_t> Bytes; // Binary
    TSourcePos Pos;

    // For messages: "identifier 'Foo'", "'='", "end of file"...
    std::string Describe() const;
};

class TFormParser {
public:
    // Text is UTF-8.
    TFormParser(std::string_view Text, std::string FileName, const TFormLimits& Limits = {});

    const TToken& Token() const { return FToken; }
    void Next();
    // The value of the current string or binary token, moved out of it (the token is left
    // without it until Next).
    std::string TakeString() { return std::move(FToken.Str); }
    std::vector<std::uint8_t> TakeBytes() { return std::move(FToken.Bytes); }

    bool IsSymbol(char C) const { return FToken.Kind == TTokenKind::Symbol && FToken.Symbol == C; }
    // An identifier equal to Word, case-insensitive.
    bool IsKeyword(std::string_view Word) const;
    void ExpectSymbol(char C);
    // The identifier at the current token (then moves on); What names it in the error.
    std::string ExpectIdent(std::string_view What);

    [[noreturn]] void Error(const std::string& Message) const;
    [[noreturn]] void ErrorAt(const TSourcePos& Pos, const std::string& Message) const;
    // "expected <What>, found <current token>"
    [[noreturn]] void Expected(std::string_view What) const;

    const std::string& FileName() const { return FFileName; }
    const TFormLimits& Limits() const { return FLimits; }

private:
    TSourcePos Here() const;
    bool AtEnd() const { return FPos >= FText.size(); }
    char Peek(std::size_t Ahead = 0) const {
        return FPos + Ahead < FText.size() ? FText[FPos + Ahead] : '\0';
    }
    void Advance();
    void SkipBlanks();
    void ReadNumber();
    void ReadHexNumber();
    void ReadString();
    void ReadBinary();

    std::string_view FText;
    std::string FFileName;
    TFormLimits FLimits;
    std::size_t FPos = 0;
    int FLine = 1;
    int FColumn = 1;
    TToken FToken;
};

} // namespace Rtl
