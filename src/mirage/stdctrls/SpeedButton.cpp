/*
 * Paints a windowless button with a glyph and a caption, and connects it to FModel, which holds
 * the latch, group, flat, margin and spacing values and takes the mouse input. The control keeps
 * the glyph strip, its image count, the layout and the transparency. Setters, mouse overrides and
 * message handlers mostly pass straight on to the model, while Paint asks it for the state and the
 * pressed look. CalcButtonLayout then places glyph and caption, and DrawGlyph and DrawCaption draw
 * them there. The glyph travels to and from form files as a size followed by a BMP.
 */
#include <mirage/stdctrls/SpeedButton.h>

#include <mirage/base/ByteOrder.h>
#include <mirage/core/WinControl.h>
#include <mirage/graphics/Bmp.h>
#include <mirage/graphics/Text.h>
#include <mirage/stdctrls/Label.h>

#include <algorithm>
#include <utility>

namespace Rtl {

namespace {

// The face of a latched button: button face and highlight in a checkerboard anchored to the
// control's own origin, so neighbouring paints line up. Only the part within the clip is made.
void FillDithered(TCanvas& C, const TRect& Area) {
    const TRect R = IntersectRect(Area, C.ClipRect());
    if (R.IsEmpty())
        return;
    TBitmap Pattern(R.Width(), R.Height());
    const std::uint32_t Face = ColorToPixel(clBtnFace), Light = ColorToPixel(clBtnHighlight);
    for (int Y = 0; Y < R.Height(); ++Y) {
        std::uint32_t* Row = Pattern.ScanLine(Y);
        // The parity comes from the position on the canvas, not within the bitmap: pixel (3, 2) is
        // highlight, 5 being odd, whether the clipped area begins at column 0 or at column 3.
        for (int X = 0; X < R.Width(); ++X)
            Row[X] = ((R.Left + X + R.Top + Y) & 1) ? Light : Face;
    }
    C.Draw(R.Left, R.Top, Pattern);
}

} // namespace

const TEnumInfo& ButtonLayoutEnum() {
    static const TEnumInfo E{"TButtonLayout",
                             {"blGlyphLeft", "blGlyphRight", "blGlyphTop", "blGlyphBottom"}};
    return E;
}

// Works out positions within a box starting at 0, 0 and adds the client's corner and Offset only
// at the end. A Margin or Spacing of -1 means that it is derived from the free room. The position
// of a missing glyph is still returned, so the caller must test the size before drawing.
TButtonLayoutResult CalcButtonLayout(const TRect& Client, TPoint Offset, TSize GlyphSize,
                                     TSize TextSize, TButtonLayout Layout, int Margin,
                                     int Spacing) {
    const bool HasGlyph = GlyphSize.cx > 0 && GlyphSize.cy > 0;
    const bool HasText = TextSize.cx > 0 && TextSize.cy > 0;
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
        // Adding 1 puts an odd spare pixel in front: in a height of 30, text 13 high gets 9 pixels
        // above and 8 below.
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
    if (Margin == -1) {
        if (Spacing == -1) {
            // Room is shared equally before, between and after the two: in 100 pixels, a glyph of
            // 16 and text of 40 give 44 / 3 = 14 for both margin and spacing.
            Margin = (Room - (GlyphLen + TextLen)) / 3;
            Spacing = Margin;
        } else {
            // The group is centred as a whole: 16 + 4 + 40 in 100 pixels gives (40 + 1) / 2 = 20,
            // so with blGlyphLeft the glyph is at 20 and the text at 40.
            Margin = (Room - (GlyphLen + Spacing + TextLen) + 1) / 2;
        }
    } else if (Spacing == -1) {
        // With the margin fixed, the caption is centred in what remains beside the glyph: margin
        // 10, glyph 16 and text 40 in 100 pixels leave 34, so 17 on either side of the text.
        Spacing = (Room - (Margin + GlyphLen) - TextLen) / 2;
    }
    switch (Layout) {
    case TButtonLayout::blGlyphLeft:
        G.X = Margin;
        T.X = G.X + GlyphLen + Spacing;
        break;
    case TButtonLayout::blGlyphRight:
        // Here the margin is measured from the far side: with margin 20 and spacing 4 in 100
        // pixels, a glyph of 16 goes to 64 and text of 40 to 20.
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
    const int DX = Client.Left + Offset.X, DY = Client.Top + Offset.Y;
    return {{G.X + DX, G.Y + DY}, Bounds(T.X + DX, T.Y + DY, TextSize.cx, TextSize.cy)};
}

const TClassInfo& TSpeedButton::StaticClassInfo() {
    using B = TSpeedButton;
    // The messages the button handles are bound to their methods at the end of this table, so a
    // new handler needs its entry here as well as its method.
    static const TClassInfo Info = [] {
        TClassBuilder<B> Builder("TSpeedButton", &TGraphicControl::StaticClassInfo());
        Builder.Unit("Buttons")
            .Factory()
            .Property(ControlProps::Align())
            .Bool(
                "AllowAllUp", [](const B& X) { return X.FModel.AllowAllUp(); },
                [](B& X, std::int64_t V) { X.SetAllowAllUp(V != 0); }, false)
            .ReadsField()
            .Property(ControlProps::Anchors())
            .Property(ControlProps::Constraints())
            .Int(
                "GroupIndex", [](const B& X) { return X.FModel.GroupIndex(); },
                [](B& X, std::int64_t V) { X.SetGroupIndex(int(V)); }, 0)
            .ReadsField()
            .Bool(
                "Down", [](const B& X) { return X.FModel.Down(); },
                [](B& X, std::int64_t V) { X.SetDown(V != 0); }, false)
            .ReadsField()
            .Property(ControlProps::Caption())
            .Property(ControlProps::Enabled())
            .Bool(
                "Flat", [](const B& X) { return X.FModel.Flat(); },
                [](B& X, std::int64_t V) { X.SetFlat(V != 0); }, false)
            .ReadsField()
            .Property(ControlProps::Font());
        // The glyph is streamed as one binary property holding the bytes of GlyphData, and an
        // empty glyph is not stored. The casts rely on the table being used with speed buttons
        // only.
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
                "Margin", [](const B& X) { return X.FModel.Margin(); },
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
                "Spacing", [](const B& X) { return X.FModel.Spacing(); },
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

// Where the speed button's rules part from the self-drawn button's (one line each).
constexpr TButtonRules SpeedButtonRules{
    // A grouped release outside puts a raised button back to Up, whatever the press showed.
    .RaiseOnReleaseOutside = true,
    // A move without a press lights a flat button under the pointer that is not lit yet.
    .TrackOnMove = true,
    // A hidden button, or one whose parent does not show, leaves its accelerator alone.
    .AccelNeedsShowing = true,
};

TSpeedButton::TSpeedButton(TComponent* AOwner)
    : TGraphicControl(AOwner),
      FModel(*this, ButtonKindOf<TSpeedButton, &TSpeedButton::FModel>(), SpeedButtonRules) {
    SetBounds(0, 0, 23, 22);
    // The button fires Click and DblClick itself; it never takes its name as its caption.
    SetControlStyle(csCaptureMouse | csDoubleClicks);
    SetParentFont(true);
    // This must follow SetControlStyle above, which replaces the whole set and would drop the
    // csOpaque flag added here.
    UpdateOpaque();
}

TSpeedButton::~TSpeedButton() = default;

// Only a flat, transparent button lets the parent show through.
void TSpeedButton::UpdateOpaque() {
    // This has to agree with Paint, which fills the whole client area in just the cases marked
    // opaque here. If the flag were set for a flat, transparent button, nothing would be sure to
    // paint the pixels behind it.
    bool Opaque = !(Flat() && FTransparent);
    SetControlStyle(Opaque ? ControlStyle() | csOpaque : ControlStyle() & ~csOpaque);
}

// Setters.

void TSpeedButton::SetAllowAllUp(bool Value) {
    FModel.SetAllowAllUp(Value);
}

void TSpeedButton::SetGroupIndex(int Value) {
    FModel.SetGroupIndex(Value);
}

void TSpeedButton::SetDown(bool Value) {
    FModel.SetDown(Value);
}

void TSpeedButton::SetFlat(bool Value) {
    // The model changes first because UpdateOpaque works from the new Flat value.
    FModel.SetFlat(Value);
    UpdateOpaque();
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
    // A strip of 64 by 16 holds 4 images. One of 80 by 16 would hold 5, more than there are
    // states, and counts as a single wide image. At 40 by 16 the width is no multiple of the
    // height, and NumGlyphs stays as it was.
    if (W > 0 && H > 0 && W % H == 0) {
        int Count = W / H;
        SetNumGlyphs(Count > 4 ? 1 : Count);
    }
    // SetNumGlyphs repaints only when the count changes, and a new picture needs a repaint even
    // with the same count.
    Invalidate();
}

void TSpeedButton::SetLayout(TButtonLayout Value) {
    if (Value == FLayout)
        return;
    FLayout = Value;
    Invalidate();
}

void TSpeedButton::SetMargin(int Value) {
    FModel.SetMargin(Value);
}

void TSpeedButton::SetNumGlyphs(int Value) {
    // Paint and DrawGlyph divide by the count, so it must not reach 0; 4 is one image for each
    // state.
    Value = std::clamp(Value, 1, 4);
    if (Value == FNumGlyphs)
        return;
    FNumGlyphs = Value;
    Invalidate();
}

void TSpeedButton::SetSpacing(int Value) {
    FModel.SetSpacing(Value);
}

std::vector<std::uint8_t> TSpeedButton::GlyphData() const {
    std::vector<std::uint8_t> V;
    if (FGlyph.Empty())
        return V;
    std::vector<std::uint8_t> Bmp = EncodeBmp(FGlyph.Pixels());
    const auto Size = std::uint32_t(Bmp.size());
    V.reserve(4 + Bmp.size());
    // The size is little-endian and does not count its own four bytes: a BMP of 310 bytes makes
    // 314, starting 36 01 00 00 in hexadecimal.
    AppendLE32(V, Size);
    V.insert(V.end(), Bmp.begin(), Bmp.end());
    return V;
}

// The stream's NumGlyphs follows the glyph, so the count is not derived from the picture here.
void TSpeedButton::SetGlyphData(const std::vector<std::uint8_t>& Bytes) {
    TBitmap Read;
    if (!Bytes.empty()) {
        // The length test comes first: it gives LoadLE32 its four bytes and keeps the unsigned
        // subtraction from wrapping. Bytes beyond the stated size are ignored.
        if (Bytes.size() < 4 || LoadLE32(Bytes.data()) > Bytes.size() - 4)
            throw EInvalidGraphic("Glyph data: truncated bitmap");
        DecodeBmp(Bytes.data() + 4, LoadLE32(Bytes.data()), Read);
    }
    // Decoding went into a separate bitmap, so an exception above leaves the old glyph. Empty
    // input arrives here with an empty bitmap and removes the glyph.
    FGlyph.Assign(Read);
    Invalidate();
}

// The group protocol.

void TSpeedButton::UpdateExclusive() {
    FModel.UpdateExclusive();
}

void TSpeedButton::CMButtonPressed(TMessage& Message) {
    FModel.ButtonPressed(Message);
}

// Painting.

void TSpeedButton::Paint() {
    // The model is brought in line with the enabled state first, because the edge, the dither and
    // the glyph image below all depend on what it answers.
    FModel.FollowEnabled();
    TCanvas& C = Canvas();
    C.SetCopyMode(cmSrcCopy);
    // The font must be on the canvas before TextExtent measures the caption further down.
    C.Font().Assign(Font());
    const bool Pressed = FModel.LooksPressed();

    TRect PaintRect = ClientRect();
    if (!Flat()) {
        C.Brush().SetColor(clBtnFace);
        C.Brush().SetStyle(TBrushStyle::bsSolid);
        C.FillRect(PaintRect);
        // BF_ADJUST shrinks PaintRect to the inside of the edge, so the dither and the contents
        // stay off it.
        DrawEdge(C.Handle(), PaintRect, Pressed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | BF_ADJUST);
    } else {
        if (!FTransparent) {
            C.Brush().SetColor(clBtnFace);
            C.Brush().SetStyle(TBrushStyle::bsSolid);
            C.FillRect(PaintRect);
        }
        if (FModel.ShowsFlatEdge()) {
            // The edge is drawn on a copy, and PaintRect moves in by one pixel whether or not an
            // edge shows. The glyph and caption therefore stay put when the edge appears or goes.
            TRect Edge = PaintRect;
            DrawEdge(C.Handle(), Edge, Pressed ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
        }
        PaintRect = {PaintRect.Left + 1, PaintRect.Top + 1, PaintRect.Right - 1,
                     PaintRect.Bottom - 1};
    }
    // The checkerboard goes over the face but inside the edge, and before the contents. A flat,
    // transparent button goes without it, as it would hide the parent.
    if (FModel.State() == TButtonState::bsExclusive && (!Flat() || !FTransparent))
        FillDithered(C, PaintRect);

    int AccelIndex = -1;
    const std::string Text = StripAccelChars(Caption(), &AccelIndex);
    const TSize TextSize = Text.empty() ? TSize{} : C.TextExtent(Text);
    TSize GlyphSize;
    // The layout gets the size of one image, not of the strip: 64 by 16 with 4 images counts as 16
    // by 16. Without a glyph the size stays zero and CalcButtonLayout drops the spacing.
    if (!FGlyph.Empty())
        GlyphSize = {FGlyph.Width() / FNumGlyphs, FGlyph.Height()};
    const TPoint Offset = Pressed ? TPoint{1, 1} : TPoint{0, 0};
    const TButtonLayoutResult Place =
        CalcButtonLayout(PaintRect, Offset, GlyphSize, TextSize, FLayout, Margin(), Spacing());
    if (GlyphSize.cx > 0 && GlyphSize.cy > 0)
        DrawGlyph(C, Place.GlyphPos, FModel.State());
    if (!Text.empty())
        DrawCaption(C, Place.TextBounds, Text, AccelIndex);
}

// Images by state: up 0, disabled 1, down 2, exclusive 3. A missing exclusive image falls back
// to the down one, a missing down image to the up one; a missing disabled image is made from
// the up one, engraved.
void TSpeedButton::DrawGlyph(TCanvas& C, TPoint At, TButtonState ForState) {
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
    // The bottom left pixel of the strip, in the first image, gives the transparent colour for all
    // the images. The mask drops the top byte so that only the colour is compared. H must be at
    // least 1, which Paint checks before calling.
    const std::uint32_t Clear = FGlyph.ScanLine(H - 1)[0] & 0x00FFFFFFu;
    if (Engrave) {
        // Every pixel that is neither transparent nor white is ink: a highlight one pixel down
        // and right, the shadow over it.
        const std::uint32_t White = 0x00FFFFFFu;
        // The highlight pass must finish for the whole image before the shadow starts. Ink at (5,
        // 5) puts highlight on (6, 6), and if (6, 6) is ink too, the later shadow has to win
        // there.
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
    // The chosen image is cut out into a bitmap of its own, which can then be drawn whole: with
    // images 16 wide, image 2 starts at pixel 32 of each row.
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
    // With a solid brush the second pass of a disabled caption could paint its background over the
    // highlight left by the first.
    C.Brush().SetStyle(TBrushStyle::bsClear);
    auto Draw = [&](int D, TColor Color) {
        C.Font().SetColor(Color);
        const TRect R = Bounds.Offset(D, D);
        C.TextRect(R, R.Left, R.Top, Text);
        if (AccelIndex < 0)
            return;
        // The accelerator's underline, one pixel below the baseline.
        std::size_t Start = 0;
        // AccelIndex counts characters while the text is UTF-8, so it is turned into a byte
        // offset. For "Été" and index 2, Start becomes 3 and End 5, since each accented letter
        // takes two bytes.
        for (int K = 0; K < AccelIndex && Start < Text.size(); ++K)
            Utf8Next(Text, Start);
        if (Start >= Text.size())
            return;
        std::size_t End = Start;
        Utf8Next(Text, End);
        // Measuring the text up to the letter and then through it gives both ends of the
        // underline, whatever the widths of the letters before it.
        const int X1 = R.Left + C.TextWidth(std::string_view(Text).substr(0, Start));
        const int X2 = R.Left + C.TextWidth(std::string_view(Text).substr(0, End));
        const int UY = R.Top + GetTextMetric(C.Font()).Ascent + 1;
        C.Pen().SetColor(Color);
        C.Pen().SetWidth(1);
        C.Pen().SetStyle(TPenStyle::psSolid);
        C.MoveTo(X1, UY);
        C.LineTo(X2, UY);
    };
    if (State() == TButtonState::bsDisabled) {
        // A disabled caption is engraved like the glyph: highlight one pixel down and right, then
        // the shadow over it.
        Draw(1, clBtnHighlight);
        Draw(0, clBtnShadow);
    } else {
        Draw(0, Font().Color());
    }
}

// Input: the model's.

void TSpeedButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    // None of the three mouse overrides calls the inherited method, so what follows a press, move
    // or release is up to the model.
    FModel.MouseDown(Button, Shift, X, Y);
}

void TSpeedButton::MouseMove(TShiftState Shift, int X, int Y) {
    FModel.MouseMove(Shift, X, Y);
}

void TSpeedButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    FModel.MouseUp(Button, Shift, X, Y);
}

void TSpeedButton::WMLButtonDblClk(TMessage& Message) {
    FModel.LButtonDblClk(Message);
}

void TSpeedButton::CMDialogChar(TMessage& Message) {
    // A character the model does not take goes on to the inherited handler.
    if (!FModel.DialogChar(Message))
        RTL_INHERITED_MESSAGE(TSpeedButton, Message); // the library's speed button passes it up
}

void TSpeedButton::CMEnabledChanged(TMessage&) {
    FModel.EnabledChanged();
}

void TSpeedButton::CMFontChanged(TMessage&) {
    // Paint copies the font and measures the caption each time, so there is no stored layout to
    // renew. The same holds for a new caption.
    Invalidate();
}

void TSpeedButton::CMTextChanged(TMessage&) {
    Invalidate();
}

void TSpeedButton::CMSysColorChange(TMessage&) {
    // The system colours are looked up again while painting, the dither pattern included, so a
    // repaint is enough.
    Invalidate();
}

void TSpeedButton::CMMouseEnter(TMessage& Message) {
    FModel.MouseEnter(Message);
}

void TSpeedButton::CMMouseLeave(TMessage& Message) {
    FModel.MouseLeave(Message);
}

void TSpeedButton::UpdateTracking() {
    FModel.UpdateTracking();
}

} // namespace Rtl
