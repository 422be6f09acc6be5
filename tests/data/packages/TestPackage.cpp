// The test packages: one source built into several small libraries, each with only part of what
// a package has (see CMakeLists.txt beside it):
//   PKG_STARTUP       the start-up unit (with resources when the library has a script)
//   PKG_ENTRY_POINTS  Initialize, Finalize and GetPackageUnits over a table of logging units
//   PKG_FAIL_INIT     a unit in the table that cannot be initialised
//   PKG_EXIT_INIT     an Initialize that ends the process with exit(3)
//   PKG_ABORT_INIT    ... with abort()
//   PKG_REGISTER      the unit PkgWidgets with a Register that puts TPkgWidget on "Testing"
//   PKG_REGISTER_DUP  ... and then registers a class named TLabel, which the runtime has

#include "PackageLog.h"

#include <mirage/core/Component.h>
#include <mirage/packages/Packages.h>
#include <mirage/packages/Palette.h>

#ifdef PKG_STARTUP
#include <mirage/packages/SysInit.h>
#endif

#include <cstdlib>
#include <iterator>
#include <string>

extern "C" int TestLibraryAnswer() {
    return 42;
}

#ifdef PKG_ENTRY_POINTS
namespace {

void LogInit(const Rtl::TUnitEntry& Unit) {
    MirageTestPackages::Log(std::string("init ") + Unit.Name);
}

void LogFinal(const Rtl::TUnitEntry& Unit) {
    MirageTestPackages::Log(std::string("final ") + Unit.Name);
}

const Rtl::TUnitEntry Units[] = {
    RTL_RUNTIME_UNIT(System),
    Rtl::TUnitEntry{"UnitA", LogInit, LogFinal},
    Rtl::TUnitEntry{"UnitB", LogInit, LogFinal},
#ifdef PKG_FAIL_INIT
    RTL_RUNTIME_UNIT(DbTables), // not a unit of the runtime
    Rtl::TUnitEntry{"UnitD", LogInit, LogFinal},
#endif
};

const Rtl::TPackageUnits UnitTable{std::size(Units), Units};

} // namespace

extern "C" {

void Initialize() {
#if defined(PKG_EXIT_INIT)
    std::exit(3);
#elif defined(PKG_ABORT_INIT)
    std::abort();
#endif
    Rtl::InitializePackage(UnitTable);
}

void Finalize() {
    Rtl::FinalizePackage(UnitTable);
}

const Rtl::TPackageUnits* GetPackageUnits() {
    return &UnitTable;
}
}
#endif

#ifdef PKG_REGISTER
namespace PkgWidgets {

using namespace Rtl;

class TPkgWidget : public TComponent {
    RTL_DECLARE_CLASS(TPkgWidget)
public:
    using TComponent::TComponent;
};

const TClassInfo& TPkgWidget::StaticClassInfo() {
    static const TClassInfo Info =
        TClassBuilder<TPkgWidget>("TPkgWidget", &TComponent::StaticClassInfo())
            .Unit("PkgWidgets")
            .Factory()
            .Build();
    return Info;
}

#ifdef PKG_REGISTER_DUP
class TPkgGadget : public TComponent {
    RTL_DECLARE_CLASS(TPkgGadget)
public:
    using TComponent::TComponent;
};

const TClassInfo& TPkgGadget::StaticClassInfo() {
    static const TClassInfo Info =
        TClassBuilder<TPkgGadget>("TPkgGadget", &TComponent::StaticClassInfo())
            .Unit("PkgWidgets")
            .Factory()
            .Build();
    return Info;
}

// A class of its own that takes the name of one the runtime has registered.
class TImpostor : public TComponent {
    RTL_DECLARE_CLASS(TImpostor)
public:
    using TComponent::TComponent;
};

const TClassInfo& TImpostor::StaticClassInfo() {
    static const TClassInfo Info =
        TClassBuilder<TImpostor>("TLabel", &TComponent::StaticClassInfo())
            .Unit("PkgWidgets")
            .Factory()
            .Build();
    return Info;
}
#endif

void Register() {
    RegisterComponents("Testing", {&TPkgWidget::StaticClassInfo()});
#ifdef PKG_REGISTER_DUP
    RegisterComponents("Testing", {&TPkgGadget::StaticClassInfo(), &TImpostor::StaticClassInfo()});
#endif
}

} // namespace PkgWidgets
#endif
