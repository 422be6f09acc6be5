/*
 * Implements a single-line text box over UTF-8 text. The selection is a pair of byte offsets,
 * FAnchor and FCaret, which outside callers see as character counts. Typing, deleting, cutting and
 * pasting first settle that pair and then go through SetSelText, whose FSettingText flag tells
 * CMTextChanged to keep the caret instead of resetting it. Painting measures the text, moves
 * FScrollX so that the caret is in view and draws from there; mouse positions turn back into
 * offsets through the same scroll and text area. A timer blinks the caret while the edit has the
 * focus.
 */
#include <mirage/stdctrls/Edit.h>

#include <mirage/base/Unicode.h>
#include <mirage/core/Clipboard.h>
#include <mirage/core/Forms.h>
#include <mirage/graphics/Text.h>

#include <algorithm>
#include <climits>
#include <cstdint>

namespace Rtl {

namespace {

// UTF-8 bytes after the first of a character have the form 10xxxxxx. In "é", stored as C3 A9, A9 &
// C0 gives 80, so only the second byte matches.
bool IsContinuation(char C) {
    return (static_cast<unsigned char>(C) & 0xC0) == 0x80;
}

// Moves at least one byte unless already at the end, so loops built on it finish even on malformed
// text. In "aé" it goes from 1 to 3.
std::size_t NextBoundary(std::string_view S, std::size_t Pos) {
    if (Pos >= S.size())
        return S.size();
    ++Pos;
    while (Pos < S.size() && IsContinuation(S[Pos]))
        ++Pos;
    return Pos;
}

// Start of the character before Pos, or 0 at the start. In "aé" it goes from 3 over the
// continuation byte to 1.
std::size_t PrevBoundary(std::string_view S, std::size_t Pos) {
    if (Pos == 0)
        return 0;
    --Pos;
    while (Pos > 0 && IsContinuation(S[Pos]))
        --Pos;
    return Pos;
}

// Counts the bytes that begin a character, so "aé" is 2 although it takes 3 bytes.
int CountChars(std::string_view S) {
    return int(std::count_if(S.begin(), S.end(), [](char C) { return !IsContinuation(C); }));
}

// The byte offset of character Index (clamped to the end).
std::size_t OffsetOfChar(std::string_view S, int Index) {
    // A zero or negative Index gives 0. In "aéb", Index 2 gives byte offset 3.
    std::size_t Pos = 0;
    for (int I = 0; I < Index && Pos < S.size(); ++I)
        Pos = NextBoundary(S, Pos);
    return Pos;
}

// The end of the text is not a blank; the word searches rely on this answer instead of reading
// past the end.
bool IsBlankAt(std::string_view S, std::size_t Pos) {
    return Pos < S.size() && (S[Pos] == ' ' || S[Pos] == '\t');
}

// Text fit for a single line: control characters dropped, broken UTF-8 mended.
std::string CleanText(std::string_view Text) {
    // Utf8Next advances Pos itself, hence the loop without a step. Tabs and line breaks are
    // dropped, not turned into spaces: "a", tab, "b" becomes "ab".
    std::string Out;
    for (std::size_t Pos = 0; Pos < Text.size();) {
        char32_t C = Utf8Next(Text, Pos);
        if (C < 0x20 || C == 0x7F)
            continue;
        AppendUtf8(Out, C);
    }
    return Out;
}

constexpr int Margin = 3; // the frame and the space inside it

// An edit box keeps its own colour: clWindow and no ParentColor are its defaults, so a stored
// form holds neither line unless they were changed.
TPropInfo EditColor() {
    TPropInfo P = ControlProps::Color();
    P.Default = std::int64_t(clWindow);
    return P;
}
TPropInfo EditParentColor() {
    TPropInfo P = ControlProps::ParentColor();
    P.Default = 0;
    return P;
}

} // namespace

const TClassInfo& TEdit::StaticClassInfo() {
    // Built once, on the first call. The defaults given here have to agree with what the
    // constructor sets, such as clWindow and TabStop true, because a value equal to its default is
    // left out of a stored form.
    static const TClassInfo Info =
        TClassBuilder<TEdit>("TEdit", &TCustomControl::StaticClassInfo())
            .Unit("StdCtrls")
            .Factory()
            .Property(ControlProps::Align())
            .Property(ControlProps::Anchors())
            .Bool(
                "AutoSelect", [](const TEdit& E) { return E.AutoSelect(); },
                [](TEdit& E, std::int64_t V) { E.SetAutoSelect(V != 0); }, true)
            .Bool(
                "AutoSize", [](const TEdit& E) { return E.AutoSize(); },
                [](TEdit& E, std::int64_t V) { E.SetAutoSize(V != 0); }, true)
            .Property(EditColor())
            .Property(ControlProps::Constraints())
            .Property(ControlProps::Enabled())
            .Property(ControlProps::Font())
            .Int(
                "MaxLength", [](const TEdit& E) { return E.MaxLength(); },
                [](TEdit& E, std::int64_t V) { E.SetMaxLength(int(V)); }, 0)
            .Property(EditParentColor())
            .Property(ControlProps::ParentFont())
            .Property(ControlProps::ParentShowHint())
            .Str(
                "PasswordChar", [](const TEdit& E) { return E.PasswordChar(); },
                [](TEdit& E, const std::string& V) { E.SetPasswordChar(V); }, std::string())
            .Bool(
                "ReadOnly", [](const TEdit& E) { return E.ReadOnly(); },
                [](TEdit& E, std::int64_t V) { E.SetReadOnly(V != 0); }, false)
            .Property(ControlProps::ShowHint())
            .Property(WinControlProps::TabOrder())
            .Property(WinControlProps::TabStop(true))
            .Str(
                "Text", [](const TEdit& E) { return E.Text(); },
                [](TEdit& E, const std::string& V) { E.SetText(V); }, std::string())
            .Property(ControlProps::Visible())
            .Property(EventProperty<TEdit>(
                "OnChange", [](TEdit & E) -> auto& { return E.OnChange; }))
            .Property(ControlProps::OnClick())
            .Property(ControlProps::OnDblClick())
            .Property(WinControlProps::OnEnter())
            .Property(WinControlProps::OnExit())
            .Property(WinControlProps::OnKeyDown())
            .Property(WinControlProps::OnKeyPress())
            .Property(WinControlProps::OnKeyUp())
            .Property(ControlProps::OnMouseDown())
            .Property(ControlProps::OnMouseMove())
            .Property(ControlProps::OnMouseUp())
            .Message(CM_TEXTCHANGED, &TEdit::CMTextChanged)
            .Message(CM_FONTCHANGED, &TEdit::CMFontChanged)
            .Build();
    return Info;
}

TEdit::TEdit(TComponent* AOwner) : TCustomControl(AOwner) {
    SetControlStyle(csCaptureMouse | csClickEvents | csSetCaption | csDoubleClicks | csOpaque);
    SetColor(clWindow);
    SetParentColor(false);
    SetTabStop(true);
    // The height of 21 lasts only if AutoSize is off; otherwise AdjustHeight at the end replaces
    // it with one that fits the font.
    SetBounds(Left(), Top(), 121, 21);
    // The timer has no owner: it is the edit's part, not a component of the form.
    FBlink = std::make_unique<TTimer>(nullptr);
    FBlink->SetEnabled(false);
    FBlink->SetInterval(CaretBlinkTime);
    FBlink->OnTimer = [this](TObject*) { BlinkTick(); };
    AdjustHeight();
}

TEdit::~TEdit() = default;

void TEdit::SetAutoSize(bool Value) {
    if (Value == FAutoSize)
        return;
    FAutoSize = Value;
    AdjustHeight();
}

// Makes the edit one line high: a text height of 13 gives 13 + 2 * 3 + 2 = 21. It does nothing
// during loading; Loaded calls it again then.
void TEdit::AdjustHeight() {
    if (!FAutoSize || HasState(csLoading))
        return;
    TCanvas& C = Canvas();
    // The canvas keeps its own font, so the edit's font must be assigned before measuring.
    C.Font().Assign(Font());
    SetBounds(Left(), Top(), Width(), C.TextHeight("Wg") + 2 * Margin + 2);
}

void TEdit::Loaded() {
    TCustomControl::Loaded();
    AdjustHeight();
}

void TEdit::CMFontChanged(TMessage& M) {
    TWinControl::CMFontChanged(M);
    AdjustHeight();
}

// Called on focus changes, keys and presses, so the caret stays visible while the user works and
// blinks only after a full interval of rest. When blinking is not allowed the caret flag stays on
// and the timer off.
void TEdit::RestartBlink() {
    const bool Blink = Focused() && !HasState(csDesigning) && !HasState(csDestroying);
    SetCaretShown(true);
    // Off and on again: the interval starts afresh.
    FBlink->SetEnabled(false);
    FBlink->SetEnabled(Blink);
}

void TEdit::BlinkTick() {
    // The focus can leave without a CM_EXIT (the edit taken off its form), and a form can be
    // put into the designer while the edit has it: the blink ends then, the caret shown.
    if (!Focused() || HasState(csDesigning)) {
        RestartBlink();
        return;
    }
    SetCaretShown(!FCaretShown);
}

void TEdit::DoEnter() {
    // Before a click's press is handled: the press then places the caret, so a click selects
    // nothing.
    if (FAutoSelect)
        SelectAll();
    RestartBlink();
    TCustomControl::DoEnter();
}

void TEdit::DoExit() {
    RestartBlink();
    TCustomControl::DoExit();
}

// 0 means no limit, and negative values become 0. A text already longer is left as it is; the
// limit takes effect when SetSelText inserts.
void TEdit::SetMaxLength(int Value) {
    FMaxLength = std::max(0, Value);
}

// Keeps only the first character, so "*#" becomes "*"; an empty value shows the text unmasked. The
// selection needs no change, since its offsets refer to the real text.
void TEdit::SetPasswordChar(const std::string& Value) {
    std::string One;
    if (!Value.empty()) {
        std::size_t Pos = 0;
        AppendUtf8(One, Utf8Next(Value, Pos));
    }
    if (One == FPasswordChar)
        return;
    FPasswordChar = One;
    Invalidate();
}

// Paint draws the caret only with the focus, so without it a change of the flag needs no repaint.
void TEdit::SetCaretShown(bool Value) {
    if (Value == FCaretShown)
        return;
    FCaretShown = Value;
    if (Focused())
        Invalidate();
}

// The selection may run backwards, with the caret before the anchor, so the smaller offset is its
// start.
int TEdit::SelStart() const {
    return CountChars(std::string_view(Text()).substr(0, std::min(FAnchor, FCaret)));
}

int TEdit::SelLength() const {
    auto [Lo, Hi] = std::minmax(FAnchor, FCaret);
    return CountChars(std::string_view(Text()).substr(Lo, Hi - Lo));
}

int TEdit::CaretPos() const {
    return CountChars(std::string_view(Text()).substr(0, FCaret));
}

// Also drops the selection: both ends land on the same offset, which is held between the start and
// the end of the text.
void TEdit::SetSelStart(int Value) {
    FAnchor = FCaret = OffsetOfChar(Text(), std::max(0, Value));
    Invalidate();
}

// Keeps the start and puts the caret at the far end. In "héllo" with start 1, length 2 counts
// through "él" and sets FCaret to 1 + 3 = 4.
void TEdit::SetSelLength(int Value) {
    std::size_t Start = std::min(FAnchor, FCaret);
    std::string_view Rest = std::string_view(Text()).substr(Start);
    FAnchor = Start;
    FCaret = Start + OffsetOfChar(Rest, std::max(0, Value));
    Invalidate();
}

std::string TEdit::SelText() const {
    auto [Lo, Hi] = std::minmax(FAnchor, FCaret);
    return Text().substr(Lo, Hi - Lo);
}

void TEdit::SelectAll() {
    FAnchor = 0;
    FCaret = Text().size();
    Invalidate();
}

// Replaces the selection, or inserts at the caret if there is none; an empty Value deletes. It
// does not look at FReadOnly, so callers must check that first.
void TEdit::SetSelText(std::string_view Value) {
    std::string Insert = CleanText(Value);
    // Lo and Hi are references to FAnchor and FCaret, not copies. New must therefore be built
    // before the two are assigned below.
    auto [Lo, Hi] = std::minmax(FAnchor, FCaret);
    const std::string& Old = Text();
    if (FMaxLength > 0) {
        // Room is the limit less the characters that remain. With limit 5 and "ll" selected in
        // "hello", it is 5 - (5 - 2) = 2, so "abc" is cut to "ab". A text already over the limit
        // gives a negative Room, and nothing is inserted.
        int Room =
            FMaxLength - (CountChars(Old) - CountChars(std::string_view(Old).substr(Lo, Hi - Lo)));
        Insert.resize(OffsetOfChar(Insert, std::max(0, Room)));
    }
    std::string New = Old.substr(0, Lo) + Insert + Old.substr(Hi);
    // Set before SetText, so that an OnChange handler already finds the caret behind the inserted
    // text.
    FAnchor = FCaret = Lo + Insert.size();
    FSettingText = true;
    // Clears the flag on leaving the scope, also when SetText throws; left set, it would stop
    // later outside changes from resetting the caret.
    struct TReset {
        bool& Flag;
        ~TReset() { Flag = false; }
    } Reset{FSettingText};
    SetText(New);
    Invalidate();
}

// Masked text is not copied, and without a selection the clipboard keeps its contents.
void TEdit::CopyToClipboard() {
    if (FPasswordChar.empty() && FAnchor != FCaret)
        Clipboard().SetAsText(SelText());
}

void TEdit::CutToClipboard() {
    // CopyToClipboard silently does nothing for masked text, so the test is repeated here;
    // otherwise the deletion would lose text that was never copied.
    if (FReadOnly || !FPasswordChar.empty() || FAnchor == FCaret)
        return;
    CopyToClipboard();
    SetSelText({});
}

void TEdit::PasteFromClipboard() {
    if (!FReadOnly)
        SetSelText(Clipboard().AsText());
}

void TEdit::CMTextChanged(TMessage& M) {
    TControl::CMTextChanged(M);
    if (!FSettingText) {
        // Text set from outside: the caret goes to the start, as the library's edit does.
        FAnchor = FCaret = 0;
        FScrollX = 0;
    }
    // Both offsets must lie within the new text before OnChange runs, because a handler may read
    // the selection.
    FAnchor = std::min(FAnchor, Text().size());
    FCaret = std::min(FCaret, Text().size());
    Invalidate();
    if (!HasState(csLoading) && !HasState(csReading))
        OnChange(this);
}

// With Extend the anchor stays and the selection stretches to To; without it the selection
// collapses there.
void TEdit::MoveCaret(std::size_t To, bool Extend) {
    FCaret = To;
    if (!Extend)
        FAnchor = To;
    Invalidate();
}

// Skips blanks to the left, then the word before them. In "ab  cd", 6 gives 4, and 4 gives 0.
std::size_t TEdit::WordLeft(std::size_t From) const {
    std::string_view S = Text();
    std::size_t Pos = From;
    while (Pos > 0 && IsBlankAt(S, PrevBoundary(S, Pos)))
        Pos = PrevBoundary(S, Pos);
    while (Pos > 0 && !IsBlankAt(S, PrevBoundary(S, Pos)))
        Pos = PrevBoundary(S, Pos);
    return Pos;
}

// To the start of the next word, past the blanks after this one.
std::size_t TEdit::WordRight(std::size_t From) const {
    // In "ab  cd", 0 gives 4, and 4 gives 6, the end.
    std::string_view S = Text();
    std::size_t Pos = From;
    while (Pos < S.size() && !IsBlankAt(S, Pos))
        Pos = NextBoundary(S, Pos);
    while (Pos < S.size() && IsBlankAt(S, Pos))
        Pos = NextBoundary(S, Pos);
    return Pos;
}

// A key that the edit handles leaves with Key 0; one it does not know keeps its value for the
// caller.
void TEdit::KeyDown(std::uint16_t& Key, TShiftState Shift) {
    TFreeTracker Alive(this);
    RestartBlink();
    TWinControl::KeyDown(Key, Shift);
    // The inherited call can run a handler that destroys the edit or clears Key to swallow it.
    // Text and selection are read only after this, as the handler may have changed them.
    if (!Alive || Key == 0)
        return;
    std::string_view S = Text();
    const bool Ext = Shift & ssShift;
    const bool Ctrl = Shift & ssCtrl;
    auto [Lo, Hi] = std::minmax(FAnchor, FCaret);
    switch (Key) {
    case VK_LEFT:
        // A plain arrow with a selection does not step but collapses it to the edge on that side:
        // with 2 to 5 selected, Left goes to 2 and Right to 5.
        if (Ctrl)
            MoveCaret(WordLeft(FCaret), Ext);
        else if (!Ext && Lo != Hi)
            MoveCaret(Lo, false);
        else
            MoveCaret(PrevBoundary(S, FCaret), Ext);
        break;
    case VK_RIGHT:
        if (Ctrl)
            MoveCaret(WordRight(FCaret), Ext);
        else if (!Ext && Lo != Hi)
            MoveCaret(Hi, false);
        else
            MoveCaret(NextBoundary(S, FCaret), Ext);
        break;
    case VK_HOME:
        MoveCaret(0, Ext);
        break;
    case VK_END:
        MoveCaret(S.size(), Ext);
        break;
    case VK_BACK:
        if (FReadOnly)
            break;
        // With nothing selected, moving the anchor selects the character or word to delete, and
        // SetSelText removes it like any other selection.
        if (Lo == Hi)
            FAnchor = Ctrl ? WordLeft(FCaret) : PrevBoundary(S, FCaret);
        SetSelText({});
        break;
    case VK_DELETE:
        // Shift+Delete cuts. It comes before the read-only test because CutToClipboard makes that
        // test itself.
        if (Ext) {
            CutToClipboard();
            break;
        }
        if (FReadOnly)
            break;
        if (Lo == Hi)
            FAnchor = Ctrl ? WordRight(FCaret) : NextBoundary(S, FCaret);
        SetSelText({});
        break;
    case VK_INSERT:
        if (Ctrl)
            CopyToClipboard();
        else if (Ext)
            PasteFromClipboard();
        break;
    case 'A':
    case 'C':
    case 'V':
    case 'X':
        // Without Ctrl these are ordinary letters and must reach KeyPress. Ctrl with Alt is left
        // alone too, since AltGr on Windows arrives as that pair and may type a character.
        if (!Ctrl || (Shift & ssAlt))
            return;
        if (Key == 'A')
            SelectAll();
        else if (Key == 'C')
            CopyToClipboard();
        else if (Key == 'V')
            PasteFromClipboard();
        else
            CutToClipboard();
        break;
    default:
        return;
    }
    Key = 0;
}

void TEdit::KeyPress(char32_t& Key) {
    TFreeTracker Alive(this);
    RestartBlink();
    TWinControl::KeyPress(Key);
    // Control characters are not inserted; Backspace, for one, has already done its work in
    // KeyDown.
    if (!Alive || Key < 0x20 || Key == 0x7F)
        return;
    if (!FReadOnly) {
        std::string One;
        AppendUtf8(One, Key);
        SetSelText(One);
    }
    // A read-only edit swallows the character as well.
    Key = 0;
}

std::string TEdit::DisplayText() const {
    if (FPasswordChar.empty())
        return Text();
    std::string Out;
    for (int I = CountChars(Text()); I > 0; --I)
        Out += FPasswordChar;
    return Out;
}

// Maps an offset in the text to one in DisplayText. In "aé", offset 3 is two characters, so a mask
// of one byte gives 2 and a mask of three bytes gives 6.
std::size_t TEdit::DisplayOffset(std::size_t TextOffset) const {
    if (FPasswordChar.empty())
        return TextOffset;
    return std::size_t(CountChars(std::string_view(Text()).substr(0, TextOffset))) *
           FPasswordChar.size();
}

TRect TEdit::TextArea() const {
    TRect R = ClientRect();
    // In an edit narrower or lower than its margins the area shrinks to zero size instead of
    // turning inside out.
    return {R.Left + Margin, R.Top + Margin, std::max(R.Left + Margin, R.Right - Margin),
            std::max(R.Top + Margin, R.Bottom - Margin)};
}

std::size_t TEdit::OffsetAt(int X) {
    TCanvas& C = Canvas();
    C.Font().Assign(Font());
    // The pointer's distance from the start of the text, with the scrolled-out part added; 64 bits
    // keep extreme coordinates from overflowing.
    const std::int64_t Target = std::int64_t(X) - TextArea().Left + FScrollX;
    std::string_view S = Text();
    // Text is measured without kerning, so the width of a prefix is the sum of its characters'
    // advances: one pass adds them up, character by character, instead of measuring each prefix.
    const std::int64_t Hidden = FPasswordChar.empty() ? 0 : C.TextWidth(FPasswordChar);
    std::size_t Best = 0;
    std::int64_t BestDist = Target < 0 ? -Target : Target;
    std::int64_t Width = 0;
    for (std::size_t Pos = 0; Pos < S.size();) {
        const std::size_t Next = NextBoundary(S, Pos);
        Width += FPasswordChar.empty() ? C.TextWidth(S.substr(Pos, Next - Pos)) : Hidden;
        const std::int64_t W = std::min<std::int64_t>(Width, INT32_MAX);
        const std::int64_t Dist = W > Target ? W - Target : Target - W;
        // Picks the nearest character boundary. With advances of 10, a target of 14 chooses 10
        // (distance 4) over 20 (distance 6); at 15 the two tie and the left one stays.
        if (Dist < BestDist) {
            BestDist = Dist;
            Best = Next;
        } else if (W > Target) {
            break; // past the pointer: the widths only grow from here
        }
        Pos = Next;
    }
    return Best;
}

void TEdit::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TFreeTracker Alive(this);
    // Taking the focus comes first: DoEnter may select everything, and the press below then
    // replaces that selection. Its handlers may also destroy the edit, hence the check that
    // follows.
    if (Button == TMouseButton::mbLeft && !Focused() && CanFocus())
        SetFocus();
    if (!Alive)
        return;
    RestartBlink();
    if (Button == TMouseButton::mbLeft) {
        std::size_t At = OffsetAt(X);
        if (Shift & ssDouble) {
            // The word under the pointer, or the blanks there.
            std::string_view S = Text();
            std::size_t Lo = At, Hi = At;
            // At the end there is no character under the pointer, so the one before decides: in
            // "foo " a double click at 4 selects the trailing blank.
            const bool Blank =
                IsBlankAt(S, At) || (At == S.size() && IsBlankAt(S, PrevBoundary(S, At)));
            while (Lo > 0 && IsBlankAt(S, PrevBoundary(S, Lo)) == Blank)
                Lo = PrevBoundary(S, Lo);
            while (Hi < S.size() && IsBlankAt(S, Hi) == Blank)
                Hi = NextBoundary(S, Hi);
            FAnchor = Lo;
            MoveCaret(Hi, true);
        } else {
            MoveCaret(At, (Shift & ssShift) != 0);
        }
    }
    TCustomControl::MouseDown(Button, Shift, X, Y);
}

void TEdit::MouseMove(TShiftState Shift, int X, int Y) {
    // The anchor stays where the press put it. Dragging beyond an edge picks an offset in the
    // hidden text, and the next Paint scrolls it into view.
    if (Shift & ssLeft)
        MoveCaret(OffsetAt(X), true);
    TCustomControl::MouseMove(Shift, X, Y);
}

// Measures with the font now on the canvas, so Paint must assign the edit's font first.
void TEdit::ScrollToCaret(TCanvas& C) {
    const std::string Shown = DisplayText();
    const int Avail = std::max(1, TextArea().Width() - 1); // the caret takes a pixel
    const int CaretX = C.TextWidth(std::string_view(Shown).substr(0, DisplayOffset(FCaret)));
    const int Full = C.TextWidth(Shown);
    // Scrolls just far enough to the right: with Avail 100 and the caret at 130, FScrollX becomes
    // 30.
    if (CaretX - FScrollX > Avail)
        FScrollX = CaretX - Avail;
    // Going left, the caret lands a third into the view so that some text before it shows: with
    // Avail 90 and the caret at 50, FScrollX becomes 20.
    if (CaretX < FScrollX)
        FScrollX = std::max(0, CaretX - Avail / 3);
    // No empty room at the right while there is text scrolled out at the left.
    FScrollX = std::max(0, std::min(FScrollX, Full - Avail));
    if (CaretX < FScrollX)
        FScrollX = CaretX;
}

void TEdit::Paint() {
    TCanvas& C = Canvas();
    const TRect R = ClientRect();
    const bool HasFocus = Focused();
    // A 1-pixel frame, in the highlight colour while the edit has the focus.
    C.Brush().SetStyle(TBrushStyle::bsSolid);
    C.Brush().SetColor(HasFocus ? clHighlight : clBtnShadow);
    C.FrameRect(R);
    C.Brush().SetColor(Enabled() ? Color() : clBtnFace);
    C.FillRect({R.Left + 1, R.Top + 1, R.Right - 1, R.Bottom - 1});
    C.Font().Assign(Font());
    if (!Enabled())
        C.Font().SetColor(clGrayText);
    // Must run before X is worked out below, since it may change FScrollX.
    ScrollToCaret(C);
    const TRect Area = TextArea();
    const std::string Shown = DisplayText();
    const int Y = Area.Top + std::max(0, (Area.Height() - C.TextHeight("Wg")) / 2);
    const int X = Area.Left - FScrollX;
    C.Brush().SetStyle(TBrushStyle::bsClear);
    C.TextRect(Area, X, Y, Shown);
    auto [Lo, Hi] = std::minmax(FAnchor, FCaret);
    // The selected part is drawn a second time over the plain text in highlight colours. Without
    // the focus the selection is kept but not shown.
    if (HasFocus && Lo != Hi) {
        std::string_view V = Shown;
        const int X0 = X + C.TextWidth(V.substr(0, DisplayOffset(Lo)));
        const std::string_view Sel =
            V.substr(DisplayOffset(Lo), DisplayOffset(Hi) - DisplayOffset(Lo));
        // Cuts the highlight to the text area, as a selection may begin or end in scrolled-out
        // text.
        TRect SelR = IntersectRect({X0, Area.Top, X0 + C.TextWidth(Sel), Area.Bottom}, Area);
        C.Brush().SetStyle(TBrushStyle::bsSolid);
        C.Brush().SetColor(clHighlight);
        C.FillRect(SelR);
        C.Font().SetColor(clHighlightText);
        C.Brush().SetStyle(TBrushStyle::bsClear);
        C.TextRect(SelR, X0, Y, Sel);
    }
    if (HasFocus && FCaretShown) {
        const int CX = X + C.TextWidth(std::string_view(Shown).substr(0, DisplayOffset(FCaret)));
        // ScrollToCaret keeps one pixel free for this: in an area 115 wide the caret is at most
        // 114 from the left, still inside.
        if (CX >= Area.Left && CX < Area.Right) {
            C.Brush().SetStyle(TBrushStyle::bsSolid);
            // Uses the edit's own font colour, because the canvas font may have been set to
            // clHighlightText above.
            C.Brush().SetColor(Font().Color());
            C.FillRect({CX, Area.Top, CX + 1, Area.Bottom});
        }
    }
}

} // namespace Rtl
