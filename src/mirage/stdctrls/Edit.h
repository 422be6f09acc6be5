#pragma once
// TEdit: a single-line edit box. Positions (SelStart, SelLength, CaretPos) count characters
// (code points), never bytes: the caret never stands inside a character.
//
// Keys: Left/Right by character, with Ctrl by word; Home/End; Shift with any of them extends
// the selection; Backspace/Delete remove the selection or one character; Ctrl+A selects all;
// Ctrl+C/X/V (and Ctrl+Insert, Shift+Delete, Shift+Insert) copy, cut and paste through the
// clipboard in use (core/Clipboard.h). Mouse: a press places the caret (Shift extends), a drag
// selects, a double click selects the word.
//
// While the edit has the focus its caret blinks, driven by a timer of its own; every key, click
// and change of focus shows it again and starts the blink afresh. No timer runs while the edit
// has no focus. With AutoSize (the default) the edit's height follows its font.

#include <mirage/core/Timer.h>
#include <mirage/core/WinControl.h>

#include <memory>
#include <string>
#include <string_view>

namespace Rtl {

// Milliseconds the caret stays shown, then hidden, while it blinks.
constexpr std::uint32_t CaretBlinkTime = 530;

class TEdit : public TCustomControl {
    RTL_DECLARE_CLASS(TEdit)
public:
    explicit TEdit(TComponent* AOwner);
    ~TEdit() override;

    // The height follows the font (the text's height, the frame and the space inside it).
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool Value);
    // Gives the edit the height its font asks for (AutoSize does it after every change).
    void AdjustHeight();

    // With AutoSelect (the default) the whole text is selected when the edit takes the focus
    // by the keyboard (Tab), by code or by its form's showing; a click places the caret.
    bool AutoSelect() const { return FAutoSelect; }
    void SetAutoSelect(bool Value) { FAutoSelect = Value; }

    // At most this many characters can be typed or pasted (0: no limit); text set in code is
    // kept whole.
    int MaxLength() const { return FMaxLength; }
    void SetMaxLength(int Value);
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool Value) { FReadOnly = Value; }
    // Shown instead of every character when set (one character, UTF-8); copying is refused.
    const std::string& PasswordChar() const { return FPasswordChar; }
    void SetPasswordChar(const std::string& Value);

    int SelStart() const;
    int SelLength() const;
    void SetSelStart(int Value);
    void SetSelLength(int Value);
    std::string SelText() const;
    // Where the caret stands (the moving end of the selection).
    int CaretPos() const;
    void SelectAll();
    // Replaces the selection with Text (control characters dropped, cut to MaxLength).
    void SetSelText(std::string_view Text);
    void CopyToClipboard();
    void CutToClipboard();
    void PasteFromClipboard();

    // Whether the caret is drawn while the edit has the focus; the blink timer toggles it.
    bool CaretShown() const { return FCaretShown; }
    void SetCaretShown(bool Value);
    // Whether the caret is blinking now (the edit has the focus).
    bool Blinking() const { return FBlink->Enabled(); }
    // The first pixel of the text that shows (the text scrolls to keep the caret in view).
    int ScrollX() const { return FScrollX; }

    void Loaded() override;
    void Paint() override;

    TNotifyEvent OnChange;

protected:
    void KeyDown(std::uint16_t& Key, TShiftState Shift) override;
    void KeyPress(char32_t& Key) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void CMTextChanged(TMessage& M);
    void CMFontChanged(TMessage& M);
    void DoEnter() override;
    void DoExit() override;

private:
    // Shows the caret and starts its blink afresh while the edit has the focus; stops the blink
    // otherwise.
    void RestartBlink();
    void BlinkTick();

    // The text as shown (PasswordChar in place of each character).
    std::string DisplayText() const;
    // Byte offset of the character at Pos in the display text, for a byte offset in Text.
    std::size_t DisplayOffset(std::size_t TextOffset) const;
    // The byte offset in Text of the character boundary nearest client X.
    std::size_t OffsetAt(int X);
    void MoveCaret(std::size_t To, bool Extend);
    std::size_t WordLeft(std::size_t From) const;
    std::size_t WordRight(std::size_t From) const;
    TRect TextArea() const;
    // Keeps the caret inside the text area (updates FScrollX).
    void ScrollToCaret(TCanvas& C);

    // The selection is [min(FAnchor, FCaret), max(...)), in bytes on character boundaries.
    std::size_t FAnchor = 0;
    std::size_t FCaret = 0;
    int FMaxLength = 0;
    bool FReadOnly = false;
    std::string FPasswordChar;
    bool FCaretShown = true;
    bool FAutoSize = true;
    bool FAutoSelect = true;
    std::unique_ptr<TTimer> FBlink;
    bool FSettingText = false;
    int FScrollX = 0;
};

} // namespace Rtl
