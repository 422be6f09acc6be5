#pragma once
// The unit MiraCtrl: the copy modes and the three overlay controls, and Register, which puts
// them on the component palette.

#include "controls/CopyMode.h"
#include "controls/MiraSpeedBtn.h"
#include "controls/MirageButton.h"
#include "controls/MirageLabel.h"

namespace MiraCtrl {

// Makes the unit's classes known to form files (the package does this when it is loaded).
void RegisterClasses();

} // namespace MiraCtrl
