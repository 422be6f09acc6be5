#pragma once
// Messages: the general record, the records the controls read, and the numbers of the window
// and component messages, with the library's values.

#include <cstdint>

namespace Rtl {

struct TMessage {
    std::uint32_t Msg = 0;
    std::int32_t WParam = 0;
    std::intptr_t LParam = 0;
    std::int32_t Result = 0;
};

// CM_DIALOGCHAR's view of the record: CharCode and KeyData packed where WParam and LParam lie.
struct TCMDialogChar {
    std::uint32_t Msg;
    std::uint16_t CharCode;
    std::uint16_t Unused;
    std::int32_t KeyData;
    std::int32_t Result;
};

// A mouse message's view: the keys held and the position, relative to the control.
struct TWMMouse {
    std::uint32_t Msg;
    std::int32_t Keys;
    std::int16_t XPos;
    std::int16_t YPos;
    std::int32_t Result;
};

// Mouse-message WParam bits.
enum : std::int32_t {
    MK_LBUTTON = 0x0001,
    MK_RBUTTON = 0x0002,
    MK_SHIFT = 0x0004,
    MK_CONTROL = 0x0008,
    MK_MBUTTON = 0x0010,
};

// Packs a position into a mouse message's LParam and back. The low 32 bits are the words of the
// library's record (X in the low word, Y in the high one, each cut to 16 bits, which TWMMouse
// reads); where LParam is wider, the upper 32 bits carry the high words of X and Y, so that
// MouseX and MouseY give every int back (a control far out on a large form, the pointer held
// by a control while it goes far beyond it).
constexpr std::intptr_t MakeMouseLParam(int X, int Y) {
    const std::uint32_t UX = std::uint32_t(X), UY = std::uint32_t(Y);
    std::uint64_t L = (UX & 0xFFFFu) | ((UY & 0xFFFFu) << 16);
    if constexpr (sizeof(std::intptr_t) >= 8)
        L |= std::uint64_t(UX >> 16) << 32 | std::uint64_t(UY >> 16) << 48;
    return std::intptr_t(L);
}
constexpr int MouseX(std::intptr_t LParam) {
    const std::uint64_t L = std::uint64_t(LParam);
    if constexpr (sizeof(std::intptr_t) >= 8)
        return int(std::uint32_t((L & 0xFFFFu) | ((L >> 32) & 0xFFFFu) << 16));
    return std::int16_t(L & 0xFFFFu);
}
constexpr int MouseY(std::intptr_t LParam) {
    const std::uint64_t L = std::uint64_t(LParam);
    if constexpr (sizeof(std::intptr_t) >= 8)
        return int(std::uint32_t(((L >> 16) & 0xFFFFu) | ((L >> 48) & 0xFFFFu) << 16));
    return std::int16_t((L >> 16) & 0xFFFFu);
}

enum : std::uint32_t {
    WM_MOUSEMOVE = 0x0200,
    WM_LBUTTONDOWN = 0x0201,
    WM_LBUTTONUP = 0x0202,
    WM_LBUTTONDBLCLK = 0x0203,
    WM_RBUTTONDOWN = 0x0204,
    WM_RBUTTONUP = 0x0205,
    WM_RBUTTONDBLCLK = 0x0206,
    WM_MBUTTONDOWN = 0x0207,
    WM_MBUTTONUP = 0x0208,
    WM_MBUTTONDBLCLK = 0x0209,
    WM_KEYDOWN = 0x0100,
    WM_KEYUP = 0x0101,
    WM_CHAR = 0x0102,
    WM_SYSCHAR = 0x0106,
    WM_PAINT = 0x000F,
    WM_USER = 0x0400,
};

enum : std::uint32_t {
    CM_BASE = 0xB000,
    CM_ACTIVATE = CM_BASE + 0,
    CM_DEACTIVATE = CM_BASE + 1,
    CM_GOTFOCUS = CM_BASE + 2,
    CM_LOSTFOCUS = CM_BASE + 3,
    CM_CANCELMODE = CM_BASE + 4,
    CM_DIALOGKEY = CM_BASE + 5,
    CM_DIALOGCHAR = CM_BASE + 6,
    CM_FOCUSCHANGED = CM_BASE + 7,
    CM_PARENTFONTCHANGED = CM_BASE + 8,
    CM_PARENTCOLORCHANGED = CM_BASE + 9,
    CM_HITTEST = CM_BASE + 10,
    CM_VISIBLECHANGED = CM_BASE + 11,
    CM_ENABLEDCHANGED = CM_BASE + 12,
    CM_COLORCHANGED = CM_BASE + 13,
    CM_FONTCHANGED = CM_BASE + 14,
    CM_CURSORCHANGED = CM_BASE + 15,
    CM_CTL3DCHANGED = CM_BASE + 16,
    CM_PARENTCTL3DCHANGED = CM_BASE + 17,
    CM_TEXTCHANGED = CM_BASE + 18,
    CM_MOUSEENTER = CM_BASE + 19,
    CM_MOUSELEAVE = CM_BASE + 20,
    CM_MENUCHANGED = CM_BASE + 21,
    CM_APPKEYDOWN = CM_BASE + 22,
    CM_APPSYSCOMMAND = CM_BASE + 23,
    CM_BUTTONPRESSED = CM_BASE + 24,
    CM_SHOWINGCHANGED = CM_BASE + 25,
    CM_ENTER = CM_BASE + 26,
    CM_EXIT = CM_BASE + 27,
    CM_DESIGNHITTEST = CM_BASE + 28,
    CM_ICONCHANGED = CM_BASE + 29,
    CM_WANTSPECIALKEY = CM_BASE + 30,
    CM_INVOKEHELP = CM_BASE + 31,
    CM_WINDOWHOOK = CM_BASE + 32,
    CM_RELEASE = CM_BASE + 33,
    CM_SHOWHINTCHANGED = CM_BASE + 34,
    CM_PARENTSHOWHINTCHANGED = CM_BASE + 35,
    CM_SYSCOLORCHANGE = CM_BASE + 36,
    CM_WININICHANGE = CM_BASE + 37,
    CM_FONTCHANGE = CM_BASE + 38,
    CM_TIMECHANGE = CM_BASE + 39,
    CM_TABSTOPCHANGED = CM_BASE + 40,
    CM_UIACTIVATE = CM_BASE + 41,
    CM_UIDEACTIVATE = CM_BASE + 42,
    CM_DOCWINDOWACTIVATE = CM_BASE + 43,
    CM_CONTROLLISTCHANGE = CM_BASE + 44,
    CM_GETDATALINK = CM_BASE + 45,
    CM_CHILDKEY = CM_BASE + 46,
    CM_DRAG = CM_BASE + 47,
    CM_HINTSHOW = CM_BASE + 48,
    CM_DIALOGHANDLE = CM_BASE + 49,
    CM_ISTOOLCONTROL = CM_BASE + 50,
    CM_RECREATEWND = CM_BASE + 51,
    CM_INVALIDATE = CM_BASE + 52,
    CM_SYSFONTCHANGED = CM_BASE + 53,
    CM_CONTROLCHANGE = CM_BASE + 54,
    CM_CHANGED = CM_BASE + 55,
};

// Views of the general record as a specific one. The layouts match field for field on the
// 32-bit message words; on 64-bit targets LParam is wider, so these read the words by hand.
inline TCMDialogChar AsDialogChar(const TMessage& M) {
    return {M.Msg, std::uint16_t(std::uint32_t(M.WParam) & 0xFFFF),
            std::uint16_t(std::uint32_t(M.WParam) >> 16), std::int32_t(M.LParam), M.Result};
}
inline TWMMouse AsMouse(const TMessage& M) {
    return {M.Msg, M.WParam, std::int16_t(MouseX(M.LParam)), std::int16_t(MouseY(M.LParam)),
            M.Result};
}

} // namespace Rtl
