/*
 * Measures and draws a caption, with optional word wrap, alignment and an underlined accelerator
 * character. Caption, font and option changes lead to AdjustBounds, which sizes the label by
 * running DoDrawText in measuring mode; Paint runs the same routine to draw, so the line breaks
 * follow one set of rules in both. StripAccelChars removes the '&' markers and gives the
 * accelerator's place as a code-point index, which DoDrawText follows through its line breaks.
 * IsAccel reads the same markers from the raw caption to match a typed character.
 */
#include <mirage/stdctrls/Label.h>

#include <mirage/core/WinControl.h>
#include <mirage/graphics/Text.h>

#include <algorithm>
#include <cctype>
#include <vector>

namespace Rtl {

const TEnumInfo& AlignmentEnum() {
    // The names stand in the order of the enum's values (0, 1, 2), since the property getter and
    // setter convert by plain cast. Reordering one list means reordering the other.
    static const TEnumInfo E{"TAlignment", {"taLeftJustify", "taRightJustify", "taCenter"}};
    return E;
}

const TEnumInfo& TextLayoutEnum() {
    static const TEnumInfo E{"TTextLayout", {"tlTop", "tlCenter", "tlBottom"}};
    return E;
}

namespace {

// Decodes the code point starting at S[I] and moves I past it, as the text layer does (a stray
// or malformed byte counts as one), so that counts of code points agree with Utf8Length.
char32_t NextCodePoint(std::string_view S, std::size_t& I) {
    return Utf8Next(S, I);
}

// Used only to compare characters. The multiplication sign 0xD7 lies among the Latin-1 capitals
// but has no lower case, so it is left out; characters outside the handled ranges come back
// unchanged and match only themselves.
char32_t FoldCase(char32_t C) {
    if (C < 0x80)
        return char32_t(std::tolower(int(C)));
    // Latin-1 and Cyrillic capitals fold by a fixed offset.
    if ((C >= 0xC0 && C <= 0xDE && C != 0xD7) || (C >= 0x410 && C <= 0x42F))
        return C + 0x20;
    // This Cyrillic block lies further from its small letters: 0x401 becomes 0x451.
    if (C >= 0x400 && C <= 0x40F)
        return C + 0x50;
    return C;
}

} // namespace

// Count is the number of code points written so far, so at a marker it is the index the next
// character will get. "A&&B&C" gives "A&BC" with index 3, the C. AccelIndex may be null when only
// the text is wanted.
std::string StripAccelChars(std::string_view Caption, int* AccelIndex) {
    std::string Out;
    int Index = -1;
    int Count = 0;
    for (std::size_t I = 0; I < Caption.size();) {
        if (Caption[I] == '&') {
            // A pair is consumed whole, so its second '&' is never taken for a marker.
            if (I + 1 < Caption.size() && Caption[I + 1] == '&') {
                Out += '&';
                I += 2;
                ++Count;
                continue;
            }
            ++I;
            // The first marker wins; later ones are removed without moving the index. A lone '&'
            // at the end marks nothing and is dropped.
            if (I < Caption.size() && Index < 0)
                Index = Count;
            continue;
        }
        std::size_t Start = I;
        NextCodePoint(Caption, I);
        Out.append(Caption.substr(Start, I - Start));
        ++Count;
    }
    if (AccelIndex)
        *AccelIndex = Index;
    return Out;
}

// The first single '&' decides the answer and later markers are not looked at, in line with the
// one character StripAccelChars reports. For "A && E&xit" the pair is skipped and only x or X
// matches.
bool IsAccel(std::uint16_t CharCode, std::string_view Caption) {
    for (std::size_t I = 0; I < Caption.size();) {
        if (Caption[I] != '&') {
            NextCodePoint(Caption, I);
            continue;
        }
        ++I;
        if (I >= Caption.size())
            return false;
        if (Caption[I] == '&') {
            ++I;
            continue;
        }
        char32_t Hot = NextCodePoint(Caption, I);
        return FoldCase(Hot) == FoldCase(char32_t(CharCode));
    }
    return false;
}

// Registers the message handlers but no factory and no properties; TLabel adds those.
const TClassInfo& TCustomLabel::StaticClassInfo() {
    static const TClassInfo Info =
        TClassBuilder<TCustomLabel>("TCustomLabel", &TGraphicControl::StaticClassInfo())
            .Unit("StdCtrls")
            .Message(CM_TEXTCHANGED, &TCustomLabel::CMTextChanged)
            .Message(CM_FONTCHANGED, &TCustomLabel::CMFontChanged)
            .Build();
    return Info;
}

const TClassInfo& TLabel::StaticClassInfo() {
    static const TClassInfo Info = [] {
        TClassBuilder<TLabel> B("TLabel", &TCustomLabel::StaticClassInfo());
        B.Unit("StdCtrls")
            .Factory()
            .Property(ControlProps::Align())
            .Enum(
                "Alignment", AlignmentEnum(), [](const TLabel& L) { return int(L.Alignment()); },
                [](TLabel& L, std::int64_t V) { L.SetAlignment(TAlignment(V)); },
                int(TAlignment::taLeftJustify))
            .Property(ControlProps::Anchors())
            .Bool(
                "AutoSize", [](const TLabel& L) { return L.AutoSize(); },
                [](TLabel& L, std::int64_t V) { L.SetAutoSize(V != 0); }, true)
            .Property(ControlProps::Caption())
            .Property(ControlProps::Color())
            .Property(ControlProps::Constraints())
            .Property(ControlProps::Enabled());
        // Built by hand because the property refers to another component rather than holding a
        // plain value.
        TPropInfo Focus;
        Focus.Name = "FocusControl";
        Focus.Kind = TPropKind::Component;
        Focus.ObjectClass = &TWinControl::StaticClassInfo();
        Focus.GetComponent = [](const TObject& O) -> TComponent* {
            return static_cast<const TLabel&>(O).FocusControl();
        };
        // A component that is not a TWinControl casts to null, which clears the link instead of
        // storing a pointer of the wrong type.
        Focus.SetComponent = [](TObject& O, TComponent* C) {
            static_cast<TLabel&>(O).SetFocusControl(dynamic_cast<TWinControl*>(C));
        };
        B.Property(std::move(Focus))
            .Property(ControlProps::Font())
            .Property(ControlProps::ParentColor())
            .Property(ControlProps::ParentFont())
            .Property(ControlProps::ParentShowHint())
            .Bool(
                "ShowAccelChar", [](const TLabel& L) { return L.ShowAccelChar(); },
                [](TLabel& L, std::int64_t V) { L.SetShowAccelChar(V != 0); }, true)
            .Property(ControlProps::ShowHint())
            .Bool(
                "Transparent", [](const TLabel& L) { return L.Transparent(); },
                [](TLabel& L, std::int64_t V) { L.SetTransparent(V != 0); }, false)
            .Enum(
                "Layout", TextLayoutEnum(), [](const TLabel& L) { return int(L.Layout()); },
                [](TLabel& L, std::int64_t V) { L.SetLayout(TTextLayout(V)); },
                int(TTextLayout::tlTop))
            .Property(ControlProps::Visible())
            .Bool(
                "WordWrap", [](const TLabel& L) { return L.WordWrap(); },
                [](TLabel& L, std::int64_t V) { L.SetWordWrap(V != 0); }, false)
            .Property(ControlProps::OnClick())
            .Property(ControlProps::OnDblClick())
            .Property(ControlProps::OnMouseDown())
            .Property(ControlProps::OnMouseMove())
            .Property(ControlProps::OnMouseUp());
        return B.Build();
    }();
    return Info;
}

TCustomLabel::TCustomLabel(TComponent* AOwner) : TGraphicControl(AOwner) {
    // csOpaque agrees with FTransparent starting as false; SetTransparent keeps the two in step
    // from then on.
    SetControlStyle(ControlStyle() | csOpaque | csReplicatable);
    SetBounds(0, 0, 65, 17);
    SetColor(clBtnFace);
    SetParentColor(true);
}

// Ends the notification link so that the focus control does not go on referring to a label that is
// gone.
TCustomLabel::~TCustomLabel() {
    if (FFocusControl)
        RemoveFreeNotification(FFocusControl);
}

void TCustomLabel::SetAlignment(TAlignment Value) {
    if (Value == FAlignment)
        return;
    FAlignment = Value;
    // Alignment moves lines inside the label but does not alter the measured extent, so a repaint
    // is enough.
    Invalidate();
}

void TCustomLabel::SetAutoSize(bool Value) {
    if (Value == FAutoSize)
        return;
    FAutoSize = Value;
    AdjustBounds();
}

void TCustomLabel::SetLayout(TTextLayout Value) {
    if (Value == FLayout)
        return;
    FLayout = Value;
    Invalidate();
}

void TCustomLabel::SetWordWrap(bool Value) {
    if (Value == FWordWrap)
        return;
    FWordWrap = Value;
    AdjustBounds();
    // Requested separately because AdjustBounds returns early without AutoSize, yet the line
    // breaks have changed.
    Invalidate();
}

void TCustomLabel::SetTransparent(bool Value) {
    if (Value == FTransparent)
        return;
    FTransparent = Value;
    // Paint skips the background fill when transparent, so the label may no longer claim to cover
    // what lies beneath it.
    SetControlStyle(Value ? ControlStyle() & ~csOpaque : ControlStyle() | csOpaque);
    Invalidate();
}

void TCustomLabel::SetShowAccelChar(bool Value) {
    if (Value == FShowAccelChar)
        return;
    FShowAccelChar = Value;
    AdjustBounds();
    Invalidate();
}

// The label does not own the control. It asks to be told of the control's destruction, and drops
// the request to the old one first, so at most one link exists at a time.
void TCustomLabel::SetFocusControl(TWinControl* Value) {
    if (Value == FFocusControl)
        return;
    if (FFocusControl)
        RemoveFreeNotification(FFocusControl);
    FFocusControl = Value;
    if (Value)
        FreeNotification(Value);
}

void TCustomLabel::Notification(TComponent* AComponent, TOperation Operation) {
    TGraphicControl::Notification(AComponent, Operation);
    // Clears the pointer before it can dangle; the destructor and SetFocusControl both use it when
    // it is not null.
    if (Operation == TOperation::opRemove && AComponent == FFocusControl)
        FFocusControl = nullptr;
}

void TCustomLabel::Loaded() {
    TGraphicControl::Loaded();
    // AdjustBounds does nothing while csLoading is set, so the size that fits the loaded
    // properties is worked out here.
    AdjustBounds();
}

void TCustomLabel::CMTextChanged(TMessage&) {
    Invalidate();
    AdjustBounds();
}

void TCustomLabel::CMFontChanged(TMessage&) {
    Invalidate();
    AdjustBounds();
}

// Measures the text and takes its size. With word wrap the width is an input to the line breaking,
// so it is kept and only the height follows the text.
void TCustomLabel::AdjustBounds() {
    if (HasState(csLoading) || !FAutoSize)
        return;
    TRect R = ClientRect();
    TSize Extent = DoDrawText(R, true);
    int NewWidth = FWordWrap ? Width() : Extent.cx;
    int NewLeft = Left();
    // Keeps the right edge in place: at Left 10 and Width 65, a new width of 40 moves Left to 35,
    // and the edge stays at 75.
    if (FAlignment == TAlignment::taRightJustify && !FWordWrap)
        NewLeft += Width() - NewWidth;
    SetBounds(NewLeft, Top(), NewWidth, Extent.cy);
}

// Breaks the caption into lines, measures them and, unless CalcOnly is set, draws them. The font
// is assigned on every call, before any measuring, because drawing changes the canvas font's
// color.
TSize TCustomLabel::DoDrawText(TRect R, bool CalcOnly) {
    TCanvas& C = Canvas();
    C.Font().Assign(Font());
    int AccelIndex = -1;
    std::string Text = FShowAccelChar ? StripAccelChars(Caption(), &AccelIndex) : Caption();
    // An empty caption measures as one space, so the label keeps some width as well as the height
    // of a line.
    if (CalcOnly && Text.empty())
        Text.push_back(' ');

    // Lines: explicit breaks, then word wrap inside the width.
    struct TLine {
        std::string Text;
        std::size_t Start; // code-point index of its first character in Text
    };
    std::vector<TLine> Lines;
    // Cp is the code-point index in Text of the character being read. Each line stores its start
    // in the same units, so AccelIndex can be turned into a position within the line.
    std::size_t Cp = 0;
    std::size_t LineStart = 0;
    std::string Current;
    std::size_t CurrentStart = 0;
    auto Flush = [&] {
        Lines.push_back({Current, CurrentStart});
        Current.clear();
    };
    for (std::size_t I = 0; I < Text.size();) {
        if (Text[I] == '\r') {
            ++I;
            continue;
        }
        if (Text[I] == '\n') {
            Flush();
            ++I;
            // The break takes up an index of its own, as it does in StripAccelChars: in "ab\ncd"
            // the second line starts at 3.
            ++Cp;
            CurrentStart = Cp;
            continue;
        }
        std::size_t S = I;
        NextCodePoint(Text, I);
        // Without word wrap a line only grows: no trial line is measured.
        if (!FWordWrap || Current.empty()) {
            Current.append(Text, S, I - S);
            ++Cp;
            continue;
        }
        std::string Next = Current + Text.substr(S, I - S);
        if (C.TextWidth(Next) > R.Width()) {
            // Break at the last space of the line, else inside the word.
            std::size_t Space = Current.rfind(' ');
            if (Space != std::string::npos) {
                // The space at the break belongs to neither line, and the part after it moves
                // down. If the d of "ab cd" does not fit, Current is "ab c" and Cp is 4; "ab" is
                // flushed, Rest is "c", and the new line "cd" starts at 4 - 1 = 3.
                std::string Rest = Current.substr(Space + 1);
                Current.resize(Space);
                Flush();
                CurrentStart = Cp - std::size_t(Utf8Length(Rest));
                Current = Rest + Text.substr(S, I - S);
            } else {
                Flush();
                CurrentStart = Cp;
                Current = Text.substr(S, I - S);
            }
        } else {
            Current = std::move(Next);
        }
        ++Cp;
    }
    (void)LineStart;
    // The last line has no break after it. This also guarantees at least one line, even for empty
    // text.
    Flush();

    // One height serves all lines, whatever characters they hold, so the spacing stays even.
    int LineHeight = C.TextHeight("Wg");
    TSize Extent{0, LineHeight * int(Lines.size())};
    for (const TLine& L : Lines)
        Extent.cx = std::max(Extent.cx, C.TextWidth(L.Text));
    if (CalcOnly)
        return Extent;

    // The lines are placed as one block: 20 pixels of text centred in a height of 40 start 10
    // below R.Top. Text taller than R starts above it when centred or set at the bottom.
    int Y = R.Top;
    if (FLayout == TTextLayout::tlCenter)
        Y = R.Top + (R.Height() - Extent.cy) / 2;
    else if (FLayout == TTextLayout::tlBottom)
        Y = R.Bottom - Extent.cy;

    // Draws all lines in one color, shifted by DX and DY. The rectangle given to TextRect shifts
    // too, so the offset pass keeps the same room around its text.
    auto DrawLines = [&](int DX, int DY, TColor Color) {
        C.Font().SetColor(Color);
        int LineY = Y + DY;
        for (const TLine& L : Lines) {
            int W = C.TextWidth(L.Text);
            int X = R.Left;
            if (FAlignment == TAlignment::taRightJustify)
                X = R.Right - W;
            else if (FAlignment == TAlignment::taCenter)
                X = R.Left + (R.Width() - W) / 2;
            X += DX;
            C.TextRect(R.Offset(DX, DY), X, LineY, L.Text);
            // The accelerator's underline, one pixel below the baseline.
            int Local = AccelIndex - int(L.Start);
            // Only the line holding the accelerator passes: with AccelIndex 4 and a line starting
            // at 3, Local is 1. A space dropped at a wrap lies in no line and gets no underline.
            if (AccelIndex >= 0 && Local >= 0 && Local < Utf8Length(L.Text)) {
                std::size_t Byte = 0;
                // Local counts code points while substr needs bytes, so the walk converts one to
                // the other.
                for (int K = 0; K < Local; ++K)
                    NextCodePoint(L.Text, Byte);
                std::size_t End = Byte;
                NextCodePoint(L.Text, End);
                // Both ends come from the width of the text up to them, so the underline spans
                // exactly the marked character.
                int X1 = X + C.TextWidth(std::string_view(L.Text).substr(0, Byte));
                int X2 = X + C.TextWidth(std::string_view(L.Text).substr(0, End));
                int UY = LineY + GetTextMetric(C.Font()).Ascent + 1;
                C.Pen().SetColor(Color);
                C.Pen().SetWidth(1);
                C.Pen().SetStyle(TPenStyle::psSolid);
                C.MoveTo(X1, UY);
                C.LineTo(X2, UY);
            }
            LineY += LineHeight;
        }
    };
    // Text is drawn without a filled background; in the disabled case a fill by the second pass
    // would cover the highlight left by the first.
    C.Brush().SetStyle(TBrushStyle::bsClear);
    if (Enabled()) {
        DrawLines(0, 0, Font().Color());
    } else {
        // Engraved: a highlight one pixel down and right, the shadow on top.
        DrawLines(1, 1, clBtnHighlight);
        DrawLines(0, 0, clBtnShadow);
    }
    return Extent;
}

// The background goes down before the text. DoDrawText gets the same client rectangle that
// AdjustBounds measures with, so wrapped lines break at the width the height was computed for.
void TCustomLabel::Paint() {
    TCanvas& C = Canvas();
    if (!FTransparent) {
        C.Brush().SetColor(Color());
        C.Brush().SetStyle(TBrushStyle::bsSolid);
        C.FillRect(ClientRect());
    }
    C.Brush().SetStyle(TBrushStyle::bsClear);
    DoDrawText(ClientRect(), false);
}

TLabel::TLabel(TComponent* AOwner) : TCustomLabel(AOwner) {}

} // namespace Rtl
