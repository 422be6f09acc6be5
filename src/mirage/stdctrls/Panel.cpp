/*
 * Draws a bevelled container panel and describes its properties for form files. Paint works from
 * the outside in on one rectangle: Frame3D draws a frame and shrinks the rectangle, so the outer
 * bevel, the border, the inner bevel, the fill and the caption each get what the step before left
 * over. The setters drop a value that changes nothing, the two widths also one out of range, and
 * otherwise ask for a repaint. The property tables go through the same setters, so a value set by
 * way of a property meets the same checks.
 */
#include <mirage/stdctrls/Panel.h>

namespace Rtl {

const TEnumInfo& PanelBevelEnum() {
    static const TEnumInfo E{"TPanelBevel", {"bvNone", "bvLowered", "bvRaised", "bvSpace"}};
    return E;
}

// Each turn draws a frame one pixel thick and then moves R in by one pixel on every side. With R =
// {0, 0, 185, 41} and Width 2 it leaves {2, 2, 183, 39}. A Width of 0 leaves R alone, though the
// pen settings still change.
void Frame3D(TCanvas& Canvas, TRect& R, TColor TopColor, TColor BottomColor, int Width) {
    TPen& Pen = Canvas.Pen();
    Pen.SetWidth(1);
    Pen.SetStyle(TPenStyle::psSolid);
    Pen.SetMode(TPenMode::pmCopy);
    for (int I = 0; I < Width && !R.IsEmpty(); ++I) {
        // Top and left, then bottom and right; each line stops short of its end point.
        Pen.SetColor(TopColor);
        Canvas.MoveTo(R.Left, R.Bottom - 1);
        Canvas.LineTo(R.Left, R.Top);
        Canvas.LineTo(R.Right - 1, R.Top);
        Pen.SetColor(BottomColor);
        // BottomColor takes the top right and bottom left corners. The last line aims at Left - 1
        // because its end point is not drawn; aiming at Left would leave that corner in TopColor.
        Canvas.MoveTo(R.Right - 1, R.Top);
        Canvas.LineTo(R.Right - 1, R.Bottom - 1);
        Canvas.LineTo(R.Left - 1, R.Bottom - 1);
        R = {R.Left + 1, R.Top + 1, R.Right - 1, R.Bottom - 1};
    }
}

namespace {

// A panel keeps its own colour: clBtnFace and no ParentColor are its defaults, so a stored form
// holds a Color line only for another colour and a ParentColor line only for True.
TPropInfo PanelColor() {
    TPropInfo P = ControlProps::Color();
    P.Default = std::int64_t(clBtnFace);
    return P;
}
TPropInfo PanelParentColor() {
    TPropInfo P = ControlProps::ParentColor();
    P.Default = 0;
    return P;
}

} // namespace

const TClassInfo& TCustomPanel::StaticClassInfo() {
    static const TClassInfo Info =
        TClassBuilder<TCustomPanel>("TCustomPanel", &TCustomControl::StaticClassInfo())
            .Unit("ExtCtrls")
            .Build();
    return Info;
}

const TClassInfo& TPanel::StaticClassInfo() {
    // The defaults given here repeat the field initialisers in the class. If one changes, the
    // other must follow, or a value left out of a form as the default would not be what a new
    // panel starts with.
    static const TClassInfo Info =
        TClassBuilder<TPanel>("TPanel", &TCustomPanel::StaticClassInfo())
            .Unit("ExtCtrls")
            .Factory()
            .Property(ControlProps::Align())
            .Enum(
                "Alignment", AlignmentEnum(), [](const TPanel& P) { return int(P.Alignment()); },
                [](TPanel& P, std::int64_t V) { P.SetAlignment(TAlignment(V)); },
                int(TAlignment::taCenter))
            .Property(ControlProps::Anchors())
            .Enum(
                "BevelInner", PanelBevelEnum(), [](const TPanel& P) { return int(P.BevelInner()); },
                [](TPanel& P, std::int64_t V) { P.SetBevelInner(TPanelBevel(V)); },
                int(TPanelBevel::bvNone))
            .Enum(
                "BevelOuter", PanelBevelEnum(), [](const TPanel& P) { return int(P.BevelOuter()); },
                [](TPanel& P, std::int64_t V) { P.SetBevelOuter(TPanelBevel(V)); },
                int(TPanelBevel::bvRaised))
            .Int(
                "BevelWidth", [](const TPanel& P) { return P.BevelWidth(); },
                [](TPanel& P, std::int64_t V) { P.SetBevelWidth(int(V)); }, 1)
            .Int(
                "BorderWidth", [](const TPanel& P) { return P.BorderWidth(); },
                [](TPanel& P, std::int64_t V) { P.SetBorderWidth(int(V)); }, 0)
            .Property(ControlProps::Caption())
            .Property(PanelColor())
            .Property(ControlProps::Constraints())
            .Property(ControlProps::Enabled())
            .Property(ControlProps::Font())
            .Property(PanelParentColor())
            .Property(ControlProps::ParentFont())
            .Property(ControlProps::ParentShowHint())
            .Property(ControlProps::ShowHint())
            .Int(
                "TabOrder", [](const TPanel& P) { return P.TabOrder(); },
                [](TPanel& P, std::int64_t V) { P.SetTabOrder(int(V)); })
            .Property(WinControlProps::TabStop(false))
            .Property(ControlProps::Visible())
            .Property(ControlProps::OnClick())
            .Property(ControlProps::OnDblClick())
            .Property(ControlProps::OnMouseDown())
            .Property(ControlProps::OnMouseMove())
            .Property(ControlProps::OnMouseUp())
            .Build();
    return Info;
}

TCustomPanel::TCustomPanel(TComponent* AOwner) : TCustomControl(AOwner) {
    // This replaces the whole style set. csOpaque holds because Paint covers the entire client
    // area with frames and fill.
    SetControlStyle(csAcceptsControls | csCaptureMouse | csClickEvents | csSetCaption | csOpaque |
                    csDoubleClicks | csReplicatable);
    SetBounds(0, 0, 185, 41);
    SetColor(clBtnFace); // and no ParentColor: a panel keeps its own colour
}

void TCustomPanel::SetAlignment(TAlignment Value) {
    if (Value == FAlignment)
        return;
    FAlignment = Value;
    Invalidate();
}

void TCustomPanel::SetBevelInner(TPanelBevel Value) {
    if (Value == FBevelInner)
        return;
    FBevelInner = Value;
    Invalidate();
}

void TCustomPanel::SetBevelOuter(TPanelBevel Value) {
    if (Value == FBevelOuter)
        return;
    FBevelOuter = Value;
    Invalidate();
}

void TCustomPanel::SetBevelWidth(int Value) {
    // A width below 1 is ignored and the old one stays; bvNone is the way to have no bevel.
    if (Value == FBevelWidth || Value < 1)
        return;
    FBevelWidth = Value;
    Invalidate();
}

void TCustomPanel::SetBorderWidth(int Value) {
    if (Value == FBorderWidth || Value < 0)
        return;
    FBorderWidth = Value;
    Invalidate();
}

void TCustomPanel::Paint() {
    TCanvas& C = Canvas();
    TRect R = ClientRect();
    // Everything but bvLowered gets the raised colours here, so bvSpace has them overwritten
    // afterwards: it takes up the bevel's width in the panel's own colour.
    auto Colors = [](TPanelBevel B, TColor& TopC, TColor& BottomC) {
        TopC = B == TPanelBevel::bvLowered ? clBtnShadow : clBtnHighlight;
        BottomC = B == TPanelBevel::bvLowered ? clBtnHighlight : clBtnShadow;
    };
    TColor TopC, BottomC;
    if (FBevelOuter != TPanelBevel::bvNone) {
        Colors(FBevelOuter, TopC, BottomC);
        if (FBevelOuter == TPanelBevel::bvSpace)
            TopC = BottomC = Color();
        Frame3D(C, R, TopC, BottomC, FBevelWidth);
    }
    // The border is a frame in the panel's colour that keeps the two bevels apart. With both
    // bevels shown at width 1 and a border of 3, R loses 5 pixels on each side.
    Frame3D(C, R, Color(), Color(), FBorderWidth);
    if (FBevelInner != TPanelBevel::bvNone) {
        Colors(FBevelInner, TopC, BottomC);
        if (FBevelInner == TPanelBevel::bvSpace)
            TopC = BottomC = Color();
        Frame3D(C, R, TopC, BottomC, FBevelWidth);
    }
    C.Brush().SetColor(Color());
    C.Brush().SetStyle(TBrushStyle::bsSolid);
    C.FillRect(R);
    if (Caption().empty())
        return;
    // The canvas needs the panel's font before TextExtent measures with it.
    C.Font().Assign(Font());
    C.Brush().SetStyle(TBrushStyle::bsClear);
    TSize Ext = C.TextExtent(Caption());
    int X = R.Left;
    if (FAlignment == TAlignment::taCenter)
        X = R.Left + (R.Width() - Ext.cx) / 2;
    else if (FAlignment == TAlignment::taRightJustify)
        X = R.Right - Ext.cx;
    // On a default panel R is {1, 1, 184, 40}, so centred text of 50 by 13 lands at X = 1 + 133 /
    // 2 = 67 and Y = 1 + 26 / 2 = 14.
    int Y = R.Top + (R.Height() - Ext.cy) / 2;
    C.TextRect(R, X, Y, Caption());
}

TPanel::TPanel(TComponent* AOwner) : TCustomPanel(AOwner) {}

} // namespace Rtl
