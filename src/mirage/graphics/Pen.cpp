/*
 * Stores a pen's settings, reports changes to them and publishes them as named properties. Each
 * setter compares, stores and then calls OnChange when one is set, so a handler reads the new
 * value. The property table writes through the same setters, so a value set by name is reported
 * just like one set in code.
 */
#include <mirage/graphics/Pen.h>

#include <mirage/base/TypInfo.h>
#include <mirage/graphics/Colors.h>

namespace Rtl {

namespace {

// The names keep the order of TPenStyle's enumerators, psClear being number 5 in both, because the
// Style property passes the style as its ordinal.
const TEnumInfo& PenStyleEnum() {
    static const TEnumInfo E{
        "TPenStyle",
        {"psSolid", "psDash", "psDot", "psDashDot", "psDashDotDot", "psClear", "psInsideFrame"}};
    return E;
}
const TEnumInfo& PenModeEnum() {
    static const TEnumInfo E{"TPenMode",
                             {"pmBlack", "pmWhite", "pmNop", "pmNot", "pmCopy", "pmNotCopy",
                              "pmMergePenNot", "pmMaskPenNot", "pmMergeNotPen", "pmMaskNotPen",
                              "pmMerge", "pmNotMerge", "pmMask", "pmNotMask", "pmXor", "pmNotXor"}};
    return E;
}

} // namespace

const TClassInfo& TPen::StaticClassInfo() {
    // Built on the first call and shared afterwards. The last argument of each entry matches the
    // field's initial value in the class, so the two must change together.
    static const TClassInfo Info =
        TClassBuilder<TPen>("TPen", &TPersistent::StaticClassInfo())
            .Unit("Graphics")
            .Color(
                "Color", [](const TPen& P) { return P.Color(); },
                [](TPen& P, std::int64_t V) { P.SetColor(TColor(V)); }, clBlack)
            .Enum(
                "Mode", PenModeEnum(), [](const TPen& P) { return int(P.Mode()); },
                [](TPen& P, std::int64_t V) { P.SetMode(TPenMode(V)); }, int(TPenMode::pmCopy))
            .Enum(
                "Style", PenStyleEnum(), [](const TPen& P) { return int(P.Style()); },
                [](TPen& P, std::int64_t V) { P.SetStyle(TPenStyle(V)); }, int(TPenStyle::psSolid))
            .Int(
                "Width", [](const TPen& P) { return P.Width(); },
                [](TPen& P, std::int64_t V) { P.SetWidth(int(V)); }, 1)
            .Build();
    return Info;
}

void TPen::SetColor(TColor Value) {
    if (Value == FColor)
        return;
    FColor = Value;
    if (OnChange)
        OnChange();
}

void TPen::SetWidth(int Value) {
    // As the library's pen: a negative width is ignored; 0 draws as a one-pixel pen.
    if (Value < 0 || Value == FWidth)
        return;
    FWidth = Value;
    if (OnChange)
        OnChange();
}

void TPen::SetStyle(TPenStyle Value) {
    if (Value == FStyle)
        return;
    FStyle = Value;
    if (OnChange)
        OnChange();
}

void TPen::SetMode(TPenMode Value) {
    if (Value == FMode)
        return;
    FMode = Value;
    if (OnChange)
        OnChange();
}

void TPen::Assign(const TPersistent& Source) {
    if (auto* P = dynamic_cast<const TPen*>(&Source)) {
        if (P == this)
            return;
        // Written straight to the fields rather than through the setters: OnChange runs once,
        // after all four are in place, even when nothing differed. The handler itself is not
        // copied.
        FColor = P->FColor;
        FWidth = P->FWidth;
        FStyle = P->FStyle;
        FMode = P->FMode;
        if (OnChange)
            OnChange();
        return;
    }
    TPersistent::Assign(Source);
}

} // namespace Rtl
