#pragma once
// TShape: a rectangle, square, rounded rectangle, ellipse or circle in a brush and a pen.

#include <mirage/core/GraphicControl.h>

namespace Rtl {

enum class TShapeType : std::uint8_t {
    stRectangle,
    stSquare,
    stRoundRect,
    stRoundSquare,
    stEllipse,
    stCircle
};
const TEnumInfo& ShapeTypeEnum();

class TShape : public TGraphicControl {
    RTL_DECLARE_CLASS(TShape)
public:
    explicit TShape(TComponent* AOwner);

    TBrush& Brush() { return FBrush; }
    TPen& Pen() { return FPen; }
    TShapeType Shape() const { return FShape; }
    void SetShape(TShapeType Value);

    void Paint() override;

private:
    TBrush FBrush;
    TPen FPen;
    TShapeType FShape = TShapeType::stRectangle;
};

} // namespace Rtl
