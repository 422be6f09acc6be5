#pragma once
// Keys: the library's virtual-key codes and the KeyData word that key messages carry.
//
// WM_KEYDOWN and WM_KEYUP carry the virtual key in WParam; WM_CHAR carries one character (a
// Unicode code point) in WParam. LParam is KeyData: a repeat count of one in the low word, the
// Alt context bit (29) as the window system sets it, and the Shift and Ctrl state the key came
// with in bits 24 and 25, so that a handler reads the whole shift state from the message.

#include <mirage/base/Events.h>

#include <cstdint>

namespace Rtl {

enum : std::uint16_t {
    VK_BACK = 0x08,
    VK_TAB = 0x09,
    VK_RETURN = 0x0D,
    VK_SHIFT = 0x10,
    VK_CONTROL = 0x11,
    VK_MENU = 0x12,
    VK_ESCAPE = 0x1B,
    VK_SPACE = 0x20,
    VK_PRIOR = 0x21,
    VK_NEXT = 0x22,
    VK_END = 0x23,
    VK_HOME = 0x24,
    VK_LEFT = 0x25,
    VK_UP = 0x26,
    VK_RIGHT = 0x27,
    VK_DOWN = 0x28,
    VK_INSERT = 0x2D,
    VK_DELETE = 0x2E,
    // '0'..'9' and 'A'..'Z' are their own codes.
    VK_F1 = 0x70,
    VK_F12 = 0x7B,
};

constexpr std::intptr_t KF_SHIFTSTATE = std::intptr_t(1) << 24;
constexpr std::intptr_t KF_CTRLSTATE = std::intptr_t(1) << 25;
constexpr std::intptr_t KF_ALTDOWN = std::intptr_t(1) << 29;

constexpr std::intptr_t MakeKeyData(TShiftState Shift) {
    std::intptr_t D = 1;
    if (Shift & ssShift)
        D |= KF_SHIFTSTATE;
    if (Shift & ssCtrl)
        D |= KF_CTRLSTATE;
    if (Shift & ssAlt)
        D |= KF_ALTDOWN;
    return D;
}

constexpr TShiftState KeyDataToShiftState(std::intptr_t KeyData) {
    TShiftState S = 0;
    if (KeyData & KF_SHIFTSTATE)
        S |= ssShift;
    if (KeyData & KF_CTRLSTATE)
        S |= ssCtrl;
    if (KeyData & KF_ALTDOWN)
        S |= ssAlt;
    return S;
}

} // namespace Rtl
