/*
 * Holds one process-wide pointer to the clipboard in use, which nested TClipboardInUse scopes swap
 * and put back; while it is null, a clipboard in memory answers.
 */
#include <mirage/core/Clipboard.h>

namespace Rtl {

namespace {

TClipboard*& Current() {
    static TClipboard* Board = nullptr;
    return Board;
}

} // namespace

TClipboard& Clipboard() {
    static TMemoryClipboard Fallback;
    TClipboard* Board = Current();
    return Board ? *Board : Fallback;
}

TClipboardInUse::TClipboardInUse(TClipboard* Board) : FBefore(Current()) {
    Current() = Board;
}

TClipboardInUse::~TClipboardInUse() {
    Current() = FBefore;
}

} // namespace Rtl
