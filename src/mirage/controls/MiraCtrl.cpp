/*
 * Passes the three controls' class information to the runtime, for form files in one function and
 * for the palette in the other; neither function calls the other.
 */
#include <mirage/controls/MiraCtrl.h>

#include <mirage/packages/Palette.h>

namespace MiraCtrl {

void RegisterClasses() {
    Rtl::RegisterClass(TMirageLabel::StaticClassInfo());
    Rtl::RegisterClass(TMirageButton::StaticClassInfo());
    Rtl::RegisterClass(TMiraSpeedBtn::StaticClassInfo());
}

void Register() {
    Rtl::RegisterComponents("Transparent", {&TMirageLabel::StaticClassInfo()});
    Rtl::RegisterComponents("Transparent", {&TMirageButton::StaticClassInfo()});
    Rtl::RegisterComponents("Transparent", {&TMiraSpeedBtn::StaticClassInfo()});
}

} // namespace MiraCtrl
