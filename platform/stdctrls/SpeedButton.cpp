/*
 * Runs a graphic button that works as a push button or, with a nonzero GroupIndex, as a latching
 * member of a group. FDown holds the latch and FState the look; the mouse handlers and SetDown
 * move FState, and Paint turns it into edge, face, picture and caption, with CalcButtonLayout
 * placing the last two. A member that changes tells its group through UpdateExclusive, and the
 * receivers adjust themselves in ButtonPressedBy. Inherited handlers, Click and Perform may run
 * code that frees the button, so the input methods hold a TFreeTracker and test it before they
 * touch a field again.
 */
#include "stdctrls/SpeedButton.h"

#include "base/ByteOrder.h"
#include "core/Mouse.h"
#include "core/WinControl.h"
#include "graphics/Bmp.h"
#include "graphics/Text.h"
#include "stdctrls/Label.h"

#include <algorithm>
#include <utility>

namespace Rtl {

namespace {

// Held and latched buttons share the sunken edge and the one-pixel shift. What tells them apart in
// Paint is the dithered face, which goes with bsExclusive alone.
bool PressedLook(TButtonState S) {
    return S == TButtonState::bsDown || S == TButtonState::bsExclusive;
}

// The face of a latched button: button face and highlight in a checkerboard anchored to the
// control's own origin, so neighbouring paints line up. Only the part within the clip is made.
void FillDithered(TCanvas& C, const TRect& Area) {
    const TRect R = IntersectRect(Area, C.ClipRect());
    // The pattern bitmap takes its size from R, so an area wholly outside the clip must end here.
    if (R.IsEmpty())
        return;
    TBitmap Pattern(R.Width(), R.Height());
    const std::uint32_t Face = ColorToPixel(clBtnFace), Light = ColorToPixel(clBtnHighlight);
    for (int Y = 0; Y < R.Height(); ++Y) {
        std::uint32_t* Row = Pattern.ScanLine(Y);
        // The sum is taken in the control's coordinates, not the bitmap's. With R at (3, 2) the
        // first pixel gives 3 + 0 + 2 + 0 = 5, odd, so Light; a paint clipped one column further
        // right starts with 6, Face, which is what the wider paint puts there.
        for (int X = 0; X < R.Width(); ++X)
            Row[X] = ((R.Left + X + R.Top + Y) & 1) ? Light : Face;
    }
    C.Draw(R.Left, R.Top, Pattern);
}

} // namespace

const TEnumInfo& ButtonLayoutEnum() {
    // The Layout property casts between the ordinal and TButtonLayout without a table, so the
    // ordinal a name gets here has to match the enumerator of that name.
    static const TEnumInfo E{"TButtonLayout",
                             {"blGlyphLeft", "blGlyphRight", "blGlyphTop", "blGlyphBottom"}};
    return E;
}

// Places picture and caption within Client; -1 for Margin or Spacing means "work it out". For a
// 100 by 22 client at the origin, a 16 by 16 glyph, 40 by 13 text, blGlyphLeft, Margin -1 and
// Spacing 4, Margin becomes (100 - 60 + 1) / 2 = 20, so the glyph lands at (20, 3) and the text at
// (40, 5).
TButtonLayoutResult CalcButtonLayout(const TRect& Client, TPoint Offset, TSize GlyphSize,
                                     TSize TextSize, TButtonLayout Layout, int Margin,
                                     int Spacing) {
    const bool HasGlyph = GlyphSize.cx > 0 && GlyphSize.cy > 0;
    const bool HasText = TextSize.cx > 0 && TextSize.cy > 0;
    // A size with one side zero or less counts as nothing. Both sides are cleared, or the other
    // side would still take up room in the sums below.
    if (!HasGlyph)
        GlyphSize = {};
    if (!HasText)
        TextSize = {};
    const bool Horizontal =
        Layout == TButtonLayout::blGlyphLeft || Layout == TButtonLayout::blGlyphRight;
    const int CW = Client.Width(), CH = Client.Height();
    TPoint G, T;
    // Across the layout's direction both are centred.
    if (Horizontal) {
        // The added 1 rounds an odd remainder up: 13 high text in 22 rows leaves 9, and starts at
        // row 5 rather than 4.
        G.Y = (CH - GlyphSize.cy + 1) / 2;
        T.Y = (CH - TextSize.cy + 1) / 2;
    } else {
        G.X = (CW - GlyphSize.cx + 1) / 2;
        T.X = (CW - TextSize.cx + 1) / 2;
    }
    // Along it: margin, glyph, spacing, caption (or the mirror image).
    if (!HasGlyph || !HasText)
        Spacing = 0;
    const int Room = Horizontal ? CW : CH;
    const int GlyphLen = Horizontal ? GlyphSize.cx : GlyphSize.cy;
    const int TextLen = Horizontal ? TextSize.cx : TextSize.cy;
    // With just one of the two parts present Spacing is 0 by now, so the branches for an automatic
    // spacing are reached only when there is both a glyph and a caption.
    if (Margin == -1) {
        if (Spacing == -1) {
            // Both are automatic, so the free room is split in three. With 100 of room and parts
            // of 16 and 40, 44 / 3 = 14: glyph at 14, caption at 44, and the 16 left at the end
            // take the remainder.
            Margin = (Room - (GlyphLen + TextLen)) / 3;
            Spacing = Margin;
        } else {
            Margin = (Room - (GlyphLen + Spacing + TextLen) + 1) / 2;
        }
    } else if (Spacing == -1) {
        // With a fixed margin the caption is centred in what the glyph leaves. Margin 4 in the
        // same example gives (100 - 20 - 40) / 2 = 20, so the caption runs from 40 to 80 with 20
        // free on either side.
        Spacing = (Room - (Margin + GlyphLen) - TextLen) / 2;
    }
    switch (Layout) {
    case TButtonLayout::blGlyphLeft:
        G.X = Margin;
        T.X = G.X + GlyphLen + Spacing;
        break;
    case TButtonLayout::blGlyphRight:
        // The mirrored layouts measure Margin from the far edge and put the caption before the
        // glyph. With Room 100, Margin 20 and Spacing 4 the glyph starts at 100 - 20 - 16 = 64 and
        // the caption at 64 - 4 - 40 = 20.
        G.X = Room - Margin - GlyphLen;
        T.X = G.X - Spacing - TextLen;
        break;
    case TButtonLayout::blGlyphTop:
        G.Y = Margin;
        T.Y = G.Y + GlyphLen + Spacing;
        break;
    case TButtonLayout::blGlyphBottom:
        G.Y = Room - Margin - GlyphLen;
        T.Y = G.Y - Spacing - TextLen;
        break;
    }
    // Up to here positions count from the client's own corner. Client's origin and the pressed
    // shift are added once, to both parts, so they move together.
    const int DX = Client.Left + Offset.X, DY = Client.Top + Offset.Y;
    return {{G.X + DX, G.Y + DY}, Bounds(T.X + DX, T.Y + DY, TextSize.cx, TextSize.cy)};
}

// The table is built on the first call and shared afterwards. Its setters go through the Set
// methods, so a value read from a form has the same effects as one set in code. SetDown turns true
// into false while FGroupIndex is 0, so a form file must give GroupIndex before Down, as the table
// does.
const TClassInfo& TSpeedButton::StaticClassInfo() {
    using B = TSpeedButton;
    static const TClassInfo Info = [] {
        TClassBuilder<B> Builder("TSpeedButton", &TGraphicControl::StaticClassInfo());
        Builder.Unit("Buttons")
            .Factory()
            .Bool(
                "AllowAllUp", [](const B& X) { return X.FAllowAllUp; },
                [](B& X, std::int64_t V) { X.SetAllowAllUp(V != 0); }, false)
            .ReadsField()
            .Int(
                "GroupIndex", [](const B& X) { return X.FGroupIndex; },
                [](B& X, std::int64_t V) { X.SetGroupIndex(int(V)); }, 0)
            .ReadsField()
            .Bool(
                "Down", [](const B& X) { return X.FDown; },
                [](B& X, std::int64_t V) { X.SetDown(V != 0); }, false)
            .ReadsField()
            .Property(ControlProps::Caption())
            .Property(ControlProps::Enabled())
            .Bool(
                "Flat", [](const B& X) { return X.FFlat; },
                [](B& X, std::int64_t V) { X.SetFlat(V != 0); }, false)
            .ReadsField()
            .Property(ControlProps::Font());
        // One property whose name itself contains a dot; there is no Glyph object in between. Its
        // bytes are those of GlyphData and SetGlyphData, and Stored reports false while there is
        // no picture.
        TPropInfo Glyph;
        Glyph.Name = "Glyph.Data";
        Glyph.Kind = TPropKind::Binary;
        Glyph.GetBinary = [](const TObject& O) { return static_cast<const B&>(O).GlyphData(); };
        Glyph.SetBinary = [](TObject& O, const std::vector<std::uint8_t>& V) {
            static_cast<B&>(O).SetGlyphData(V);
        };
        Glyph.Stored = [](const TObject& O) { return !static_cast<const B&>(O).FGlyph.Empty(); };
        Builder.Property(std::move(Glyph))
            .Enum(
                "Layout", ButtonLayoutEnum(), [](const B& X) { return int(X.FLayout); },
                [](B& X, std::int64_t V) { X.SetLayout(TButtonLayout(V)); },
                int(TButtonLayout::blGlyphLeft))
            .ReadsField()
            .Int(
                "Margin", [](const B& X) { return X.FMargin; },
                [](B& X, std::int64_t V) { X.SetMargin(int(V)); }, -1)
            .ReadsField()
            .Int(
                "NumGlyphs", [](const B& X) { return X.FNumGlyphs; },
                [](B& X, std::int64_t V) { X.SetNumGlyphs(int(V)); }, 1)
            .ReadsField()
            .Property(ControlProps::ParentFont())
            .Property(ControlProps::ParentShowHint())
            .Property(ControlProps::ShowHint())
            .Int(
                "Spacing", [](const B& X) { return X.FSpacing; },
                [](B& X, std::int64_t V) { X.SetSpacing(int(V)); }, 4)
            .ReadsField()
            .Bool(
                "Transparent", [](const B& X) { return X.FTransparent; },
                [](B& X, std::int64_t V) { X.SetTransparent(V != 0); }, true)
            .ReadsField()
            .Property(ControlProps::Visible())
            .Property(ControlProps::OnClick())
            .Property(ControlProps::OnDblClick())
            .Property(ControlProps::OnMouseDown())
            .Property(ControlProps::OnMouseMove())
            .Property(ControlProps::OnMouseUp())
            .Message(WM_LBUTTONDBLCLK, &B::WMLButtonDblClk)
            .Message(CM_BUTTONPRESSED, &B::CMButtonPressed)
            .Message(CM_DIALOGCHAR, &B::CMDialogChar)
            .Message(CM_ENABLEDCHANGED, &B::CMEnabledChanged)
            .Message(CM_FONTCHANGED, &B::CMFontChanged)
            .Message(CM_TEXTCHANGED, &B::CMTextChanged)
            .Message(CM_SYSCOLORCHANGE, &B::CMSysColorChange)
            .Message(CM_MOUSEENTER, &B::CMMouseEnter)
            .Message(CM_MOUSELEAVE, &B::CMMouseLeave);
        return Builder.Build();
    }();
    return Info;
}

TSpeedButton::TSpeedButton(TComponent* AOwner) : TGraphicControl(AOwner) {
    SetBounds(0, 0, 23, 22);
    // The button fires Click and DblClick itself; it never takes its name as its caption.
    SetControlStyle(csCaptureMouse | csDoubleClicks);
    SetParentFont(true);
    // Must follow SetControlStyle above, which replaces the whole style and would drop csOpaque
    // again.
    UpdateOpaque();
}

TSpeedButton::~TSpeedButton() = default;

// Only a flat, transparent button lets the parent show through.
void TSpeedButton::UpdateOpaque() {
    bool Opaque = !(FFlat && FTransparent);
    // Only the csOpaque bit changes; the rest of the style is carried over.
    SetControlStyle(Opaque ? ControlStyle() | csOpaque : ControlStyle() & ~csOpaque);
}

// Setters.

void TSpeedButton::SetAllowAllUp(bool Value) {
    if (Value == FAllowAllUp)
        return;
    FAllowAllUp = Value;
    // The announcement carries the flag to the other members, which copy it in ButtonPressedBy. So
    // setting it on one button sets it for its group.
    UpdateExclusive();
}

void TSpeedButton::SetGroupIndex(int Value) {
    if (Value == FGroupIndex)
        return;
    FGroupIndex = Value;
    // The new group hears of the arrival: if this button is down, a member that was down there
    // goes up, and the members take over this button's AllowAllUp.
    UpdateExclusive();
}

// A down member of a group that does not allow all up stays down; only another member going
// down raises it.
void TSpeedButton::SetDown(bool Value) {
    // A push button cannot latch, so asking for Down outside a group comes to asking for false.
    if (FGroupIndex == 0)
        Value = false;
    if (Value == FDown)
        return;
    if (FDown && !FAllowAllUp)
        return;
    FDown = Value;
    if (Value) {
        // Coming from bsDown nothing is invalidated here. That is the way through MouseUp, which
        // repaints by itself when it finds FDown set.
        if (FState == TButtonState::bsUp)
            Invalidate();
        FState = TButtonState::bsExclusive;
        // FDown has to be set before this call: the other members read it from the sender and go
        // up only when it is true.
        UpdateExclusive();
    } else {
        // Going up concerns no other member, so nothing is announced.
        FState = TButtonState::bsUp;
        Repaint();
    }
}

void TSpeedButton::SetFlat(bool Value) {
    if (Value == FFlat)
        return;
    FFlat = Value;
    UpdateOpaque();
    Invalidate();
}

void TSpeedButton::SetTransparent(bool Value) {
    if (Value == FTransparent)
        return;
    FTransparent = Value;
    UpdateOpaque();
    Invalidate();
}

void TSpeedButton::SetGlyph(const TBitmap& Value) {
    FGlyph.Assign(Value);
    // A strip of square images tells how many it holds.
    const int W = FGlyph.Width(), H = FGlyph.Height();
    if (W > 0 && H > 0 && W % H == 0) {
        // A 64 by 16 strip holds 4 images. An 80 by 16 one would hold 5, more than there are
        // states, and counts as a single wide picture. When the width is no multiple of the
        // height, NumGlyphs stays as it was.
        int Count = W / H;
        SetNumGlyphs(Count > 4 ? 1 : Count);
    }
    // SetNumGlyphs invalidates only when the count changes, so the new picture needs its own call.
    Invalidate();
}

void TSpeedButton::SetLayout(TButtonLayout Value) {
    if (Value == FLayout)
        return;
    FLayout = Value;
    Invalidate();
}

void TSpeedButton::SetMargin(int Value) {
    // -1 asks for centring; smaller values are ignored without an error and leave the margin as it
    // was.
    if (Value == FMargin || Value < -1)
        return;
    FMargin = Value;
    Invalidate();
}

void TSpeedButton::SetNumGlyphs(int Value) {
    // A count out of range is pulled in rather than refused: 0 becomes 1 and 9 becomes 4. Paint
    // and DrawGlyph divide by it, so it must not reach 0.
    Value = std::clamp(Value, 1, 4);
    if (Value == FNumGlyphs)
        return;
    FNumGlyphs = Value;
    Invalidate();
}

void TSpeedButton::SetSpacing(int Value) {
    if (Value == FSpacing)
        return;
    FSpacing = Value;
    Invalidate();
}

// The bytes are a 32-bit little-endian length followed by the BMP image: 1000 bytes of BMP give
// 1004 in all, starting E8 03 00 00. Without a picture the result is empty and has no length
// either.
std::vector<std::uint8_t> TSpeedButton::GlyphData() const {
    std::vector<std::uint8_t> V;
    if (FGlyph.Empty())
        return V;
    std::vector<std::uint8_t> Bmp = EncodeBmp(FGlyph.Pixels());
    const auto Size = std::uint32_t(Bmp.size());
    V.reserve(4 + Bmp.size());
    AppendLE32(V, Size);
    V.insert(V.end(), Bmp.begin(), Bmp.end());
    return V;
}

// The stream's NumGlyphs follows the glyph, so the count is not derived from the picture here.
void TSpeedButton::SetGlyphData(const std::vector<std::uint8_t>& Bytes) {
    // Decoding goes into a local bitmap, so an exception leaves the present picture alone. Empty
    // input leaves Read empty and so clears the glyph.
    TBitmap Read;
    if (!Bytes.empty()) {
        // The size is tested first because size() - 4 is unsigned and would wrap for fewer than
        // four bytes. A length of 100 in 103 bytes is refused, as 100 > 99; bytes beyond the
        // stated length are ignored.
        if (Bytes.size() < 4 || LoadLE32(Bytes.data()) > Bytes.size() - 4)
            throw EInvalidGraphic("Glyph data: truncated bitmap");
        DecodeBmp(Bytes.data() + 4, LoadLE32(Bytes.data()), Read);
    }
    FGlyph.Assign(Read);
    Invalidate();
}

// The group protocol.

void TSpeedButton::UpdateExclusive() {
    // A push button has no group, and a button without a parent has no siblings to tell.
    if (FGroupIndex == 0 || !Parent())
        return;
    // While the parent is read, through its index of the groups (the same members change).
    if (TButtonGroups<TSpeedButton>::Announce(*this))
        return;
    TMessage M;
    M.Msg = CM_BUTTONPRESSED;
    M.WParam = FGroupIndex;
    // The pointer is turned into TComponent* before it becomes a number, because the receiver
    // hands that number to FindLiveComponent to get a component back.
    M.LParam = reinterpret_cast<std::intptr_t>(static_cast<TComponent*>(this));
    M.Result = 0;
    Parent()->Broadcast(M);
}

// Other controls use the same message number for groups of their own; only a live speed
// button counts as a sender.
void TSpeedButton::CMButtonPressed(TMessage& Message) {
    if (Message.WParam != FGroupIndex)
        return;
    auto* Sender = dynamic_cast<TSpeedButton*>(FindLiveComponent(Message.LParam));
    // The broadcast goes to the parent's controls, the sender among them. Without the second test
    // a button that has just gone down would raise itself.
    if (!Sender || Sender == this)
        return;
    TButtonGroups<TSpeedButton>::Forget(Parent());
    ButtonPressedBy(*Sender);
}

// Works on the fields directly: SetDown would refuse to raise a member while AllowAllUp is false,
// and would announce again when lowering one. The flag is copied even when the sender is up, which
// is how SetAllowAllUp reaches the group.
void TSpeedButton::ButtonPressedBy(TSpeedButton& Sender) {
    if (Sender.FDown && FDown) {
        FDown = false;
        FState = TButtonState::bsUp;
        Invalidate();
    }
    FAllowAllUp = Sender.FAllowAllUp;
}

// Painting.

void TSpeedButton::Paint() {
    // The look catches up with Enabled at paint time. Disabling in the middle of a press also ends
    // the press, so the MouseUp to come does nothing; enabling again brings a latched member back
    // as bsExclusive.
    if (!Enabled()) {
        FState = TButtonState::bsDisabled;
        FDragging = false;
    } else if (FState == TButtonState::bsDisabled) {
        FState = FDown && FGroupIndex != 0 ? TButtonState::bsExclusive : TButtonState::bsUp;
    }
    TCanvas& C = Canvas();
    C.SetCopyMode(cmSrcCopy);
    C.Font().Assign(Font());
    const bool Pressed = PressedLook(FState);

    TRect PaintRect = ClientRect();
    if (!FFlat) {
        C.Brush().SetColor(clBtnFace);
        C.Brush().SetStyle(TBrushStyle::bsSolid);
        C.FillRect(PaintRect);
        // BF_ADJUST shrinks PaintRect to what lies inside the edge, so the dithered face and the
        // layout below keep off it.
        DrawEdge(C.Handle(), PaintRect, Pressed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | BF_ADJUST);
    } else {
        if (!FTransparent) {
            C.Brush().SetColor(clBtnFace);
            C.Brush().SetStyle(TBrushStyle::bsSolid);
            C.FillRect(PaintRect);
        }
        // Flat: an edge only while pressed, hot or in the designer.
        const bool Hot = FMouseInControl && FState != TButtonState::bsDisabled;
        if (Pressed || Hot || HasState(csDesigning)) {
            // Drawn from a copy and without BF_ADJUST. The rectangle is then narrowed by one pixel
            // whether an edge was drawn or not, so the picture does not jump when the pointer
            // arrives.
            TRect Edge = PaintRect;
            DrawEdge(C.Handle(), Edge, Pressed ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
        }
        PaintRect = {PaintRect.Left + 1, PaintRect.Top + 1, PaintRect.Right - 1,
                     PaintRect.Bottom - 1};
    }
    // A flat, transparent button gets no dithered face, as that would cover the parent showing
    // through.
    if (FState == TButtonState::bsExclusive && (!FFlat || !FTransparent))
        FillDithered(C, PaintRect);

    // Stays -1 when the caption marks no accelerator, which DrawCaption takes as "no underline".
    int AccelIndex = -1;
    const std::string Text = StripAccelChars(Caption(), &AccelIndex);
    const TSize TextSize = Text.empty() ? TSize{} : C.TextExtent(Text);
    TSize GlyphSize;
    // The strip lies side by side, so one image is a share of the width at full height: 64 by 16
    // with four images gives 16 by 16.
    if (!FGlyph.Empty())
        GlyphSize = {FGlyph.Width() / FNumGlyphs, FGlyph.Height()};
    const TPoint Offset = Pressed ? TPoint{1, 1} : TPoint{0, 0};
    const TButtonLayoutResult Place =
        CalcButtonLayout(PaintRect, Offset, GlyphSize, TextSize, FLayout, FMargin, FSpacing);
    if (GlyphSize.cx > 0 && GlyphSize.cy > 0)
        DrawGlyph(C, Place.GlyphPos, FState);
    if (!Text.empty())
        DrawCaption(C, Place.TextBounds, Text, AccelIndex);
}

// Images by state: up 0, disabled 1, down 2, exclusive 3. A missing exclusive image falls back
// to the down one, a missing down image to the up one; a missing disabled image is made from
// the up one, engraved.
void TSpeedButton::DrawGlyph(TCanvas& C, TPoint At, TButtonState ForState) {
    // Paint calls this only when one image has a width and a height above 0; the bottom row read
    // below depends on that.
    const int W = FGlyph.Width() / FNumGlyphs, H = FGlyph.Height();
    int Index = 0;
    bool Engrave = false;
    switch (ForState) {
    case TButtonState::bsUp:
        break;
    case TButtonState::bsDisabled:
        Index = FNumGlyphs >= 2 ? 1 : 0;
        Engrave = FNumGlyphs < 2;
        break;
    case TButtonState::bsDown:
        Index = FNumGlyphs >= 3 ? 2 : 0;
        break;
    case TButtonState::bsExclusive:
        Index = FNumGlyphs >= 4 ? 3 : FNumGlyphs >= 3 ? 2 : 0;
        break;
    }
    // The transparent colour is the bottom left pixel of the whole strip, hence of the first
    // image, even when another image is drawn. The mask drops the top byte so that colours alone
    // are compared.
    const std::uint32_t Clear = FGlyph.ScanLine(H - 1)[0] & 0x00FFFFFFu;
    if (Engrave) {
        // Every pixel that is neither transparent nor white is ink: a highlight one pixel down
        // and right, the shadow over it.
        const std::uint32_t White = 0x00FFFFFFu;
        // The order matters: ink at (3, 3) and (4, 4) puts highlight on (4, 4) and (5, 5), then
        // shadow on (3, 3) and (4, 4). The highlight survives only at (5, 5), past the ink; the
        // other way round it would cut into the shadow.
        for (const auto& [DX, Color] : {std::pair{1, clBtnHighlight}, std::pair{0, clBtnShadow}})
            for (int Y = 0; Y < H; ++Y) {
                const std::uint32_t* Row = FGlyph.ScanLine(Y) + Index * W;
                for (int X = 0; X < W; ++X) {
                    const std::uint32_t P = Row[X] & 0x00FFFFFFu;
                    if (P != Clear && P != White)
                        C.SetPixel(At.X + X + DX, At.Y + Y + DX, Color);
                }
            }
        return;
    }
    // The one image is copied out of the strip so that the transparent drawing sees nothing of its
    // neighbours.
    TBitmap Image(W, H);
    for (int Y = 0; Y < H; ++Y) {
        const std::uint32_t* Src = FGlyph.ScanLine(Y) + Index * W;
        std::copy(Src, Src + W, Image.ScanLine(Y));
    }
    Image.SetTransparentColor(PixelToColor(Clear));
    Image.SetTransparent(true);
    C.Draw(At.X, At.Y, Image);
}

void TSpeedButton::DrawCaption(TCanvas& C, const TRect& Bounds, const std::string& Text,
                               int AccelIndex) {
    C.Brush().SetStyle(TBrushStyle::bsClear);
    auto Draw = [&](int D, TColor Color) {
        // This changes the canvas font, which Paint assigned from the control's Font. The
        // control's own colour stays as it was and is what the enabled branch below uses.
        C.Font().SetColor(Color);
        const TRect R = Bounds.Offset(D, D);
        C.TextRect(R, R.Left, R.Top, Text);
        if (AccelIndex < 0)
            return;
        // The accelerator's underline, one pixel below the baseline.
        std::size_t Start = 0;
        // AccelIndex counts characters while Text is UTF-8, so the start is found by stepping. In
        // "Größe" index 3 is the ß: G, r and ö take 1 + 1 + 2 bytes, so Start is 4 and End becomes
        // 6.
        for (int K = 0; K < AccelIndex && Start < Text.size(); ++K)
            Utf8Next(Text, Start);
        if (Start >= Text.size())
            return;
        std::size_t End = Start;
        Utf8Next(Text, End);
        // The underline runs between the widths of the text before the character and of the text
        // including it.
        const int X1 = R.Left + C.TextWidth(std::string_view(Text).substr(0, Start));
        const int X2 = R.Left + C.TextWidth(std::string_view(Text).substr(0, End));
        const int UY = R.Top + GetTextMetric(C.Font()).Ascent + 1;
        C.Pen().SetColor(Color);
        C.Pen().SetWidth(1);
        C.Pen().SetStyle(TPenStyle::psSolid);
        C.MoveTo(X1, UY);
        C.LineTo(X2, UY);
    };
    if (FState == TButtonState::bsDisabled) {
        // The highlight goes first, one pixel down and right, so that the shadow lies on top and
        // the text looks engraved.
        Draw(1, clBtnHighlight);
        Draw(0, clBtnShadow);
    } else {
        Draw(0, Font().Color());
    }
}

// Input.

// The row just below the button counts as inside, the column just right of it does not.
bool TSpeedButton::Inside(int X, int Y) const {
    return X >= 0 && X < ClientWidth() && Y >= 0 && Y <= ClientHeight();
}

void TSpeedButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TFreeTracker Alive(this);
    TGraphicControl::MouseDown(Button, Shift, X, Y);
    // The inherited call comes first and may free the button, so Alive is tested before Enabled.
    if (!Alive || Button != TMouseButton::mbLeft || !Enabled())
        return;
    // A latched button keeps its bsExclusive look while pressed. FDragging alone then marks the
    // press for MouseMove and MouseUp.
    if (!FDown) {
        FState = TButtonState::bsDown;
        Invalidate();
    }
    FDragging = true;
}

// While a press lasts:
//   pointer inside: bsDown (bsExclusive when Down) | outside: bsUp (bsExclusive when Down)
void TSpeedButton::MouseMove(TShiftState Shift, int X, int Y) {
    TFreeTracker Alive(this);
    TGraphicControl::MouseMove(Shift, X, Y);
    if (!Alive)
        return;
    // With no press going on, a move only serves to find the hot look again, for instance after
    // MouseUp has cleared FMouseInControl on a push button.
    if (!FDragging) {
        if (!FMouseInControl)
            UpdateTracking();
        return;
    }
    TButtonState NewState = FDown ? TButtonState::bsExclusive : TButtonState::bsUp;
    if (Inside(X, Y))
        NewState = FDown ? TButtonState::bsExclusive : TButtonState::bsDown;
    if (NewState != FState) {
        FState = NewState;
        Invalidate();
    }
}

//   push button: bsUp, Click if inside | grouped, inside: toggles Down, Click |
//   grouped, outside: back to how it was (bsExclusive when Down, else bsUp), no Click
void TSpeedButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TFreeTracker Alive(this);
    TGraphicControl::MouseUp(Button, Shift, X, Y);
    if (!Alive || !FDragging)
        return;
    // Cleared before Click, so code run from there sees the press as over; CMMouseLeave, for one,
    // ignores a leave while FDragging is set.
    FDragging = false;
    const bool DoClick = Inside(X, Y);
    if (FGroupIndex == 0) {
        FState = TButtonState::bsUp;
        FMouseInControl = false;
        if (DoClick)
            Invalidate();
    } else if (DoClick) {
        // SetDown may refuse: a down member of a group without AllowAllUp stays down. Click below
        // still fires then.
        SetDown(!FDown);
        if (!Alive)
            return;
        if (FDown)
            Repaint();
    } else {
        FState = FDown ? TButtonState::bsExclusive : TButtonState::bsUp;
        Repaint();
    }
    if (!Alive)
        return;
    if (DoClick) {
        // Click comes after state and latch are settled, so a handler that reads Down gets the new
        // value.
        Click();
        if (!Alive)
            return;
    }
    // Last, because Click may have taken a while and the pointer can be elsewhere by now.
    UpdateTracking();
}

void TSpeedButton::WMLButtonDblClk(TMessage& Message) {
    TFreeTracker Alive(this);
    RTL_INHERITED_MESSAGE(TSpeedButton, Message);
    // A double click is reported only by a button that is down, which in practice means a latched
    // member of a group.
    if (Alive && FDown)
        DblClick();
}

void TSpeedButton::CMDialogChar(TMessage& Message) {
    if (IsAccel(AsDialogChar(Message).CharCode, Caption()) && Enabled() && Visible() && Parent() &&
        Parent()->Showing()) {
        // Click is called directly and FDown is not touched, so a shortcut on a group member fires
        // its click without latching it. A Result of 1 marks the character as used.
        Click();
        Message.Result = 1;
        return;
    }
    RTL_INHERITED_MESSAGE(TSpeedButton, Message);
}

void TSpeedButton::CMEnabledChanged(TMessage&) {
    TFreeTracker Alive(this);
    // Does nothing when the button has just been disabled. When it has been enabled, a flat button
    // finds out here whether the pointer is already over it.
    UpdateTracking();
    if (Alive)
        Repaint();
}

void TSpeedButton::CMFontChanged(TMessage&) {
    Invalidate();
}

void TSpeedButton::CMTextChanged(TMessage&) {
    Invalidate();
}

void TSpeedButton::CMSysColorChange(TMessage&) {
    Invalidate();
}

void TSpeedButton::CMMouseEnter(TMessage& Message) {
    TFreeTracker Alive(this);
    RTL_INHERITED_MESSAGE(TSpeedButton, Message);
    if (!Alive)
        return;
    // Hot tracking belongs to flat buttons; the others look the same with and without the pointer.
    if (FFlat && !FMouseInControl && Enabled()) {
        FMouseInControl = true;
        Repaint();
    }
}

void TSpeedButton::CMMouseLeave(TMessage& Message) {
    TFreeTracker Alive(this);
    RTL_INHERITED_MESSAGE(TSpeedButton, Message);
    if (!Alive)
        return;
    // During a press MouseMove decides the look, so a leave is ignored then; MouseUp sets things
    // right through UpdateTracking.
    if (FFlat && FMouseInControl && Enabled() && !FDragging) {
        FMouseInControl = false;
        Invalidate();
    }
}

// The flag is first set to the opposite of the truth, so the message sent next always finds it
// in the state that makes its handler act.
void TSpeedButton::UpdateTracking() {
    if (!FFlat || !Enabled())
        return;
    TPoint P;
    GetCursorPos(P);
    // Asks which control is topmost under the cursor instead of comparing bounds, so a button
    // covered by another control does not count as hit.
    const bool Over = FindDragTarget(P, true) == this;
    FMouseInControl = !Over;
    // Nothing follows this call, as the message may end in the button being freed. A caller that
    // goes on afterwards has to test its own tracker.
    Perform(Over ? CM_MOUSEENTER : CM_MOUSELEAVE, 0, 0);
}

} // namespace Rtl
