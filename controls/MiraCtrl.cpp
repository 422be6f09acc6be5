/*
 * Hands the runtime's class registry the static class info of three controls, one after another.
 */
#include "controls/MiraCtrl.h"

namespace MiraCtrl {

void RegisterClasses() {
    Rtl::RegisterClass(TMirageLabel::StaticClassInfo());
    Rtl::RegisterClass(TMirageButton::StaticClassInfo());
    Rtl::RegisterClass(TMiraSpeedBtn::StaticClassInfo());
}

} // namespace MiraCtrl
