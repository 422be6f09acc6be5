// The package Mirage: its main unit. The package holds the unit MiraCtrl (src/mirage/controls/),
// the start-up unit and the resources made from Mirage.rcs; this file gives it the three entry
// points of a package.
//
// Exports: the library is built with default visibility, so every class and routine of MiraCtrl
// is exported under its unit-qualified name, which for C++ is its mangled name in namespace
// MiraCtrl (MiraCtrl::TMirageButton::SetDown is _ZN8MiraCtrl13TMirageButton7SetDownEb, the
// design host's MiraCtrl::Register is _ZN8MiraCtrl8RegisterEv). The entry points have C
// linkage.

#include <mirage/packages/Packages.h>
#include <mirage/packages/SysInit.h>

#include <iterator>

namespace {

// The units that Initialize initialises: the runtime's units that MiraCtrl uses, then MiraCtrl,
// which has nothing to initialise or finalise.
const Rtl::TUnitEntry Units[] = {
    RTL_RUNTIME_UNIT(System),
    RTL_RUNTIME_UNIT(Types),
    RTL_RUNTIME_UNIT(Windows),
    RTL_RUNTIME_UNIT(Messages),
    RTL_RUNTIME_UNIT(Classes),
    RTL_RUNTIME_UNIT(TypInfo),
    RTL_RUNTIME_UNIT(Graphics),
    RTL_RUNTIME_UNIT(Controls),
    RTL_RUNTIME_UNIT(StdCtrls),
    RTL_RUNTIME_UNIT(Buttons),
    Rtl::TUnitEntry{"MiraCtrl", nullptr, nullptr},
};

const Rtl::TPackageUnits UnitTable{std::size(Units), Units};

} // namespace

extern "C" {

void Initialize() {
    Rtl::InitializePackage(UnitTable);
}

void Finalize() {
    Rtl::FinalizePackage(UnitTable);
}

const Rtl::TPackageUnits* GetPackageUnits() {
    return &UnitTable;
}
}
