/*
 * Holds a control's size limits, publishes them as properties and keeps them in step with form
 * scaling. The single setters go through Change, which reports each real change to OnChange, while
 * Assign copies all four limits and reports once. Scale reports nothing, and is reached through a
 * scaler registered during static initialization.
 */
#include <mirage/core/SizeConstraints.h>

#include <mirage/base/MulDiv.h>
#include <mirage/base/TypInfo.h>
#include <mirage/core/Control.h>
#include <mirage/core/Scaling.h>

namespace Rtl {

namespace {

void ScaleConstraints(TControl& Control, int M, int D) {
    Control.Constraints().Scale(M, D);
}

// Every control's constraints scale with its form.
[[maybe_unused]] const bool ScalerAdded = (AddControlScaler(&ScaleConstraints), true);

} // namespace

const TClassInfo& TSizeConstraints::StaticClassInfo() {
    static const TClassInfo Info =
        TClassBuilder<TSizeConstraints>("TSizeConstraints", &TPersistent::StaticClassInfo())
            .Unit("Controls")
            .Int(
                "MaxHeight", [](const TSizeConstraints& C) { return C.MaxHeight(); },
                [](TSizeConstraints& C, std::int64_t V) { C.SetMaxHeight(int(V)); }, 0)
            .Int(
                "MaxWidth", [](const TSizeConstraints& C) { return C.MaxWidth(); },
                [](TSizeConstraints& C, std::int64_t V) { C.SetMaxWidth(int(V)); }, 0)
            .Int(
                "MinHeight", [](const TSizeConstraints& C) { return C.MinHeight(); },
                [](TSizeConstraints& C, std::int64_t V) { C.SetMinHeight(int(V)); }, 0)
            .Int(
                "MinWidth", [](const TSizeConstraints& C) { return C.MinWidth(); },
                [](TSizeConstraints& C, std::int64_t V) { C.SetMinWidth(int(V)); }, 0)
            .Build();
    return Info;
}

// Field is one of the four limits. Zero is accepted and lifts that limit; an equal value returns
// early, so OnChange is not called.
void TSizeConstraints::Change(int& Field, int Value) {
    // A bound below zero means nothing; it is not taken.
    if (Value < 0 || Value == Field)
        return;
    Field = Value;
    // The new value is already stored, so the callback clamps against it. Calling an empty
    // std::function would throw.
    if (OnChange)
        OnChange();
}

void TSizeConstraints::Assign(const TPersistent& Source) {
    const auto* S = dynamic_cast<const TSizeConstraints*>(&Source);
    if (!S) {
        TPersistent::Assign(Source);
        return;
    }
    // Copied directly, not through the setters, so OnChange never sees a mix of old and new
    // limits.
    FMinWidth = S->FMinWidth;
    FMinHeight = S->FMinHeight;
    FMaxWidth = S->FMaxWidth;
    FMaxHeight = S->FMaxHeight;
    if (OnChange)
        OnChange();
}

void TSizeConstraints::Scale(int M, int D) {
    if (M <= 0 || D <= 0 || M == D)
        return;
    // From 96 to 144, a limit of 100 becomes 150.
    for (int* Field : {&FMinWidth, &FMinHeight, &FMaxWidth, &FMaxHeight})
        *Field = MulDiv(*Field, M, D);
}

} // namespace Rtl
