/*
 * Draws one of six outlines with the shape's own brush and pen, and describes its properties for
 * form files. Brush and Pen are edited in place, so their OnChange callbacks, set in the
 * constructor, ask for the repaint that SetShape asks for itself. Paint copies both to the canvas,
 * works out a box that leaves room for the pen, and makes it square for the three equal-sided
 * shapes.
 */
#include <mirage/stdctrls/Shape.h>

#include <algorithm>

namespace Rtl {

const TEnumInfo& ShapeTypeEnum() {
    static const TEnumInfo E{
        "TShapeType",
        {"stRectangle", "stSquare", "stRoundRect", "stRoundSquare", "stEllipse", "stCircle"}};
    return E;
}

const TClassInfo& TShape::StaticClassInfo() {
    static const TClassInfo Info =
        TClassBuilder<TShape>("TShape", &TGraphicControl::StaticClassInfo())
            .Unit("ExtCtrls")
            .Factory()
            .Property(ControlProps::Align())
            .Property(ControlProps::Anchors())
            .Object("Brush", TBrush::StaticClassInfo(), [](TShape& S) { return &S.Brush(); })
            .Property(ControlProps::Constraints())
            .Property(ControlProps::Enabled())
            .Property(ControlProps::ParentShowHint())
            .Object("Pen", TPen::StaticClassInfo(), [](TShape& S) { return &S.Pen(); })
            .Enum(
                "Shape", ShapeTypeEnum(), [](const TShape& S) { return int(S.Shape()); },
                [](TShape& S, std::int64_t V) { S.SetShape(TShapeType(V)); },
                int(TShapeType::stRectangle))
            .Property(ControlProps::ShowHint())
            .Property(ControlProps::Visible())
            .Property(ControlProps::OnMouseDown())
            .Property(ControlProps::OnMouseMove())
            .Property(ControlProps::OnMouseUp())
            .Build();
    return Info;
}

TShape::TShape(TComponent* AOwner) : TGraphicControl(AOwner) {
    SetControlStyle(ControlStyle() | csReplicatable);
    SetBounds(0, 0, 65, 65);
    FBrush.OnChange = [this] { Invalidate(); };
    FPen.OnChange = [this] { Invalidate(); };
}

void TShape::SetShape(TShapeType Value) {
    if (Value == FShape)
        return;
    FShape = Value;
    Invalidate();
}

void TShape::Paint() {
    TCanvas& C = Canvas();
    C.Pen().Assign(FPen);
    C.Brush().Assign(FBrush);
    int PW = FPen.Width();
    // The pen straddles the outline, so the box moves in by half its width. At 65 pixels a pen of
    // 1 gives 0 to 65, and a pen of 3 gives 1 to 64.
    int X = PW / 2;
    int Y = X;
    int W = Width() - PW + 1;
    int H = Height() - PW + 1;
    // With a pen of 0 the sum above gives 66 for a control of 65, one too many.
    if (PW == 0) {
        --W;
        --H;
    }
    // The longer side is cut to the shorter and the box centred along it: 65 by 101 gives H = 65
    // and moves Y down by 18.
    if (W < H && (FShape == TShapeType::stSquare || FShape == TShapeType::stRoundSquare ||
                  FShape == TShapeType::stCircle)) {
        Y += (H - W) / 2;
        H = W;
    } else if (FShape == TShapeType::stSquare || FShape == TShapeType::stRoundSquare ||
               FShape == TShapeType::stCircle) {
        X += (W - H) / 2;
        W = H;
    }
    switch (FShape) {
    case TShapeType::stRectangle:
    case TShapeType::stSquare:
        C.Rectangle(X, Y, X + W, Y + H);
        break;
    case TShapeType::stRoundRect:
    case TShapeType::stRoundSquare:
        // The corners scale with the shorter side: a box of 65 by 65 gets 65 / 4 = 16.
        C.RoundRect(X, Y, X + W, Y + H, std::min(W, H) / 4, std::min(W, H) / 4);
        break;
    case TShapeType::stEllipse:
    case TShapeType::stCircle:
        C.Ellipse(X, Y, X + W, Y + H);
        break;
    }
}

} // namespace Rtl
