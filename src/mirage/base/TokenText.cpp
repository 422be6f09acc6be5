/*
 * Scans the shown bytes once, opening and closing quotes as runs of printable ASCII begin and end,
 * so quoted text and numbered bytes follow each other without separators.
 */
#include <mirage/base/TokenText.h>

namespace Rtl {

std::string QuoteToken(std::string_view Token, std::size_t MaxBytes) {
    std::string_view Shown = Token.substr(0, MaxBytes);
    std::string S;
    S.reserve(Shown.size() + 2);
    bool InQuotes = false;
    for (char C : Shown) {
        auto U = static_cast<unsigned char>(C);
        if (U >= 0x20 && U < 0x7F) {
            if (!InQuotes)
                S += '\'';
            InQuotes = true;
            S += C;
            if (C == '\'')
                S += '\'';
        } else {
            if (InQuotes)
                S += '\'';
            InQuotes = false;
            S += '#';
            S += std::to_string(U);
        }
    }
    if (InQuotes)
        S += '\'';
    if (Shown.empty())
        S = "''";
    // The count is the whole token's, not the part left out: 50 bytes with a limit of 40 end in
    // "... (50 bytes)".
    if (Shown.size() < Token.size()) {
        S += "... (";
        S += std::to_string(Token.size());
        S += " bytes)";
    }
    return S;
}

} // namespace Rtl
