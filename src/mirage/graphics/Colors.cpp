/*
 * Holds the program's table of system colours and turns colour values into text and back. A
 * negative TColor has its top bit set and carries a table index in its low byte; ColorToRGB looks
 * it up at the time of the call, so results follow later changes of the table. SetSysColor and
 * ResetSysColors update the table first and then run the registered listeners before returning.
 * The table and the listener map have no lock, so their users must stay on one thread.
 */
#include <mirage/graphics/Colors.h>

#include <mirage/base/Exceptions.h>

#include <array>
#include <charconv>
#include <cstdio>
#include <map>
#include <strings.h>

namespace Rtl {
namespace {

// The classic grey desktop scheme.
constexpr std::array<TColor, COLOR_ENDCOLORS + 1> DefaultSysColors = {
    RGB(0xC0, 0xC0, 0xC0), // SCROLLBAR
    RGB(0x00, 0x80, 0x80), // BACKGROUND
    RGB(0x00, 0x00, 0x80), // ACTIVECAPTION
    RGB(0x80, 0x80, 0x80), // INACTIVECAPTION
    RGB(0xC0, 0xC0, 0xC0), // MENU
    RGB(0xFF, 0xFF, 0xFF), // WINDOW
    RGB(0x00, 0x00, 0x00), // WINDOWFRAME
    RGB(0x00, 0x00, 0x00), // MENUTEXT
    RGB(0x00, 0x00, 0x00), // WINDOWTEXT
    RGB(0xFF, 0xFF, 0xFF), // CAPTIONTEXT
    RGB(0xC0, 0xC0, 0xC0), // ACTIVEBORDER
    RGB(0xC0, 0xC0, 0xC0), // INACTIVEBORDER
    RGB(0x80, 0x80, 0x80), // APPWORKSPACE
    RGB(0x00, 0x00, 0x80), // HIGHLIGHT
    RGB(0xFF, 0xFF, 0xFF), // HIGHLIGHTTEXT
    RGB(0xC0, 0xC0, 0xC0), // BTNFACE
    RGB(0x80, 0x80, 0x80), // BTNSHADOW
    RGB(0x80, 0x80, 0x80), // GRAYTEXT
    RGB(0x00, 0x00, 0x00), // BTNTEXT
    RGB(0xC0, 0xC0, 0xC0), // INACTIVECAPTIONTEXT
    RGB(0xFF, 0xFF, 0xFF), // BTNHIGHLIGHT
    RGB(0x00, 0x00, 0x00), // 3DDKSHADOW
    RGB(0xDF, 0xDF, 0xDF), // 3DLIGHT
    RGB(0x00, 0x00, 0x00), // INFOTEXT
    RGB(0xFF, 0xFF, 0xE1), // INFOBK
    RGB(0x00, 0x00, 0x00), // (unused)
    RGB(0x00, 0x00, 0xFF), // HOTLIGHT
    RGB(0x10, 0x84, 0xD0), // GRADIENTACTIVECAPTION
    RGB(0xB5, 0xB5, 0xB5), // GRADIENTINACTIVECAPTION
    RGB(0x00, 0x00, 0x80), // MENUHILIGHT
    RGB(0xC0, 0xC0, 0xC0), // MENUBAR
};

// Indexed directly by the COLOR_ constants. Slot 25 has no constant but must stay, or
// COLOR_HOTLIGHT (26) and those after it would read the wrong entry.
std::array<TColor, COLOR_ENDCOLORS + 1> SysColors = DefaultSysColors;

// Next only counts up, so the token of a removed listener is not handed out again. The map is
// ordered by token, so listeners run in the order they were added.
struct TListeners {
    int Next = 1;
    std::map<int, std::function<void()>> Map;
};
// Built on first use, so a static initialiser in another source file can already register a
// listener.
TListeners& Listeners() {
    static TListeners L;
    return L;
}

void NotifyListeners() {
    // A copy: a listener may add or remove listeners.
    auto Copy = Listeners().Map;
    // A listener removed during this round still runs if its turn has not come, so what it refers
    // to must outlive the round; one added now waits for the next change.
    for (auto& [Token, Fn] : Copy)
        Fn();
}

// One name and its value. clLtGray and clDkGray are not listed: they equal clSilver and clGray, so
// 0xC0C0C0 always reads back as clSilver.
struct TIdent {
    TColor Value;
    const char* Name;
};

// The identifiers form files know, in the library's order.
constexpr TIdent Idents[] = {
    {clBlack, "clBlack"},
    {clMaroon, "clMaroon"},
    {clGreen, "clGreen"},
    {clOlive, "clOlive"},
    {clNavy, "clNavy"},
    {clPurple, "clPurple"},
    {clTeal, "clTeal"},
    {clGray, "clGray"},
    {clSilver, "clSilver"},
    {clRed, "clRed"},
    {clLime, "clLime"},
    {clYellow, "clYellow"},
    {clBlue, "clBlue"},
    {clFuchsia, "clFuchsia"},
    {clAqua, "clAqua"},
    {clWhite, "clWhite"},
    {clMoneyGreen, "clMoneyGreen"},
    {clSkyBlue, "clSkyBlue"},
    {clCream, "clCream"},
    {clMedGray, "clMedGray"},
    {clScrollBar, "clScrollBar"},
    {clBackground, "clBackground"},
    {clActiveCaption, "clActiveCaption"},
    {clInactiveCaption, "clInactiveCaption"},
    {clMenu, "clMenu"},
    {clWindow, "clWindow"},
    {clWindowFrame, "clWindowFrame"},
    {clMenuText, "clMenuText"},
    {clWindowText, "clWindowText"},
    {clCaptionText, "clCaptionText"},
    {clActiveBorder, "clActiveBorder"},
    {clInactiveBorder, "clInactiveBorder"},
    {clAppWorkSpace, "clAppWorkSpace"},
    {clHighlight, "clHighlight"},
    {clHighlightText, "clHighlightText"},
    {clBtnFace, "clBtnFace"},
    {clBtnShadow, "clBtnShadow"},
    {clGrayText, "clGrayText"},
    {clBtnText, "clBtnText"},
    {clInactiveCaptionText, "clInactiveCaptionText"},
    {clBtnHighlight, "clBtnHighlight"},
    {cl3DDkShadow, "cl3DDkShadow"},
    {cl3DLight, "cl3DLight"},
    {clInfoText, "clInfoText"},
    {clInfoBk, "clInfoBk"},
    {clHotLight, "clHotLight"},
    {clGradientActiveCaption, "clGradientActiveCaption"},
    {clGradientInactiveCaption, "clGradientInactiveCaption"},
    {clMenuHighlight, "clMenuHighlight"},
    {clMenuBar, "clMenuBar"},
    {clNone, "clNone"},
    {clDefault, "clDefault"},
};

} // namespace

TColor GetSysColor(int Index) {
    if (Index < 0 || Index > COLOR_ENDCOLORS)
        return 0;
    return SysColors[std::size_t(Index)];
}

void SetSysColor(int Index, TColor Value) {
    if (Index < 0 || Index > COLOR_ENDCOLORS)
        return;
    // An entry holds plain RGB, never a reference to another system colour: clBtnFace (0x8000000F)
    // would be stored as 0x00000F, so resolve such a value with ColorToRGB first.
    SysColors[std::size_t(Index)] = Value & 0x00FFFFFF;
    NotifyListeners();
}

void ResetSysColors() {
    SysColors = DefaultSysColors;
    NotifyListeners();
}

int AddSysColorListener(std::function<void()> Listener) {
    auto& L = Listeners();
    int Token = L.Next++;
    // Listener must hold a callable, as NotifyListeners calls it untested and an empty
    // std::function throws.
    L.Map.emplace(Token, std::move(Listener));
    return Token;
}

void RemoveSysColorListener(int Token) {
    Listeners().Map.erase(Token);
}

TColor ColorToRGB(TColor Color) {
    // clBtnFace is 0x8000000F, so the index is 15. The special values are positive and merely
    // masked: clNone (0x1FFFFFFF) comes out as white, clDefault (0x20000000) as black.
    if (Color < 0)
        return GetSysColor(Color & 0xFF);
    return Color & 0x00FFFFFF;
}

std::optional<TColor> IdentToColor(std::string_view Ident) {
    // The lengths are compared first, so "clB" does not match "clBlack" and the comparison stays
    // within Ident, which need not be null-terminated. Case is ignored.
    for (const auto& I : Idents)
        if (Ident.size() == std::char_traits<char>::length(I.Name) &&
            strncasecmp(Ident.data(), I.Name, Ident.size()) == 0)
            return I.Value;
    return std::nullopt;
}

std::optional<std::string> ColorToIdent(TColor Color) {
    // Compares the unmasked value, so 0x010000FF is not taken for clRed.
    for (const auto& I : Idents)
        if (I.Value == Color)
            return std::string(I.Name);
    return std::nullopt;
}

std::string ColorToString(TColor Color) {
    if (auto Name = ColorToIdent(Color))
        return *Name;
    char Buf[16];
    std::snprintf(Buf, sizeof Buf, "$%.8X", unsigned(Color));
    return Buf;
}

TColor StringToColor(std::string_view S) {
    if (auto C = IdentToColor(S))
        return *C;
    std::string_view Digits = S;
    int Base = 10;
    bool Negative = false;
    if (!Digits.empty() && Digits[0] == '-') {
        Negative = true;
        Digits.remove_prefix(1);
    }
    // The prefix is looked for after the sign, so "-$10" is -16. A bare "0x" stays decimal and
    // fails at the x.
    if (!Digits.empty() && Digits[0] == '$') {
        Base = 16;
        Digits.remove_prefix(1);
    } else if (Digits.size() > 2 && Digits[0] == '0' && (Digits[1] == 'x' || Digits[1] == 'X')) {
        Base = 16;
        Digits.remove_prefix(2);
    }
    // Parsed in 64 bits so that a number just over 32 bits is caught by the range test below
    // instead of wrapping. The whole text must be used up; trailing blanks raise the error.
    std::uint64_t Value = 0;
    auto [Ptr, Ec] = std::from_chars(Digits.data(), Digits.data() + Digits.size(), Value, Base);
    if (Digits.empty() || Ec != std::errc() || Ptr != Digits.data() + Digits.size() ||
        Value > 0xFFFFFFFFull)
        throw EConvertError("'" + std::string(S) + "' is not a valid colour");
    auto U = static_cast<std::uint32_t>(Value);
    // Unsigned negation wraps, which restores system colours written as signed decimals:
    // "-2147483633" gives U = 0x7FFFFFF1 and the result 0x8000000F, clBtnFace.
    return static_cast<TColor>(Negative ? 0u - U : U);
}

} // namespace Rtl
