/*
 * Describes a brush's colour and style as class properties and reports changes to them through
 * OnChange. The registered setters go through SetColor and SetStyle, so a property written that
 * way notifies too, and setting the value already held does nothing.
 */
#include <mirage/graphics/Brush.h>

#include <mirage/base/TypInfo.h>
#include <mirage/graphics/Colors.h>

namespace Rtl {

namespace {

const TEnumInfo& BrushStyleEnum() {
    // The names must stay in the order of TBrushStyle, since the Style property casts between the
    // enumeration and a plain number.
    static const TEnumInfo E{"TBrushStyle",
                             {"bsSolid", "bsClear", "bsHorizontal", "bsVertical", "bsFDiagonal",
                              "bsBDiagonal", "bsCross", "bsDiagCross"}};
    return E;
}

} // namespace

const TClassInfo& TBrush::StaticClassInfo() {
    static const TClassInfo Info =
        TClassBuilder<TBrush>("TBrush", &TPersistent::StaticClassInfo())
            .Unit("Graphics")
            .Color(
                "Color", [](const TBrush& B) { return B.Color(); },
                [](TBrush& B, std::int64_t V) { B.SetColor(TColor(V)); }, clWhite)
            .Enum(
                "Style", BrushStyleEnum(), [](const TBrush& B) { return int(B.Style()); },
                [](TBrush& B, std::int64_t V) { B.SetStyle(TBrushStyle(V)); },
                int(TBrushStyle::bsSolid))
            .Build();
    return Info;
}

void TBrush::SetColor(TColor Value) {
    if (Value == FColor)
        return;
    FColor = Value;
    if (OnChange)
        OnChange();
}

void TBrush::SetStyle(TBrushStyle Value) {
    if (Value == FStyle)
        return;
    FStyle = Value;
    if (OnChange)
        OnChange();
}

void TBrush::Assign(const TPersistent& Source) {
    if (auto* B = dynamic_cast<const TBrush*>(&Source)) {
        if (B == this)
            return;
        // Copied directly, not through the setters, so OnChange runs once for both fields, even if
        // neither differs. The source's own OnChange is not taken over.
        FColor = B->FColor;
        FStyle = B->FStyle;
        if (OnChange)
            OnChange();
        return;
    }
    TPersistent::Assign(Source);
}

} // namespace Rtl
