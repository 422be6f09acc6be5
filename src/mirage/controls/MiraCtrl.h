#pragma once
// The unit MiraCtrl: the copy modes and the three overlay controls, and Register, which puts
// them on the component palette.

#include <mirage/controls/CopyMode.h>
#include <mirage/controls/MiraSpeedBtn.h>
#include <mirage/controls/MirageButton.h>
#include <mirage/controls/MirageLabel.h>

namespace MiraCtrl {

// Makes the unit's classes known to form files, for programs that link the unit directly. The
// package registers nothing when it is loaded; the design host calls Register.
void RegisterClasses();

// The design host's registration: the three classes on the palette page "Transparent", each by
// a RegisterComponents call of its own (label, button, speed button). Catches nothing: an error
// in one call ends it there.
void Register();

} // namespace MiraCtrl
