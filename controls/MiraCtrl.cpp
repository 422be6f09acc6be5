#include "controls/MiraCtrl.h"

namespace MiraCtrl {

void RegisterClasses() {
    Rtl::RegisterClass(TMirageLabel::StaticClassInfo());
}

} // namespace MiraCtrl
