#pragma once
// The runtime's list of modules. A module is a package library in this process: the runtime
// itself (the package "mirrtl") and every package that the loader has opened. A package's
// start-up unit (packages/SysInit.h, linked into every package) enters the module in the list
// when the system attaches the library and removes it when the system detaches it; the loader
// (packages/Packages.h) marks the modules it has loaded and initialised.
//
// Single-threaded, as the rest of the runtime: modules are entered, loaded and removed on the
// user-interface thread.

#include <mirage/packages/PackageInfo.h>
#include <mirage/packages/Resources.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Rtl {

enum class TPackageLoadMode : std::uint8_t {
    RunTime,    // an application: design-only packages are refused
    DesignTime, // the design host: run-time-only packages are refused
};

class TModule {
public:
    // The package's name (its main unit), "" when the library carries no package information.
    const std::string& Name() const { return FName; }
    // The library's file as the system opened it.
    const std::string& Path() const { return FPath; }
    bool IsRuntime() const { return FIsRuntime; }
    // Loaded and initialised by LoadPackage (the runtime always counts as loaded). A module
    // that is only attached has run its start-up unit and nothing else.
    bool Loaded() const { return FLoaded; }
    // Its units' Register procedures have run.
    bool Registered() const { return FRegistered; }
    TPackageLoadMode Mode() const { return FMode; }

    std::span<const std::uint8_t> ResourceBytes() const { return FResources; }
    bool HasPackageInfo() const { return FHasInfo; }
    const TPackageInfo& PackageInfo() const { return FInfo; }
    // Why the package information could not be read ("" when it could or there is none).
    const std::string& PackageInfoError() const { return FInfoError; }

    // Does Address lie in the library's image (its code or its data)?
    bool Contains(const void* Address) const;
    // The system's handle of the library (its link map).
    const void* LinkMap() const { return FLinkMap; }

private:
    friend struct TModuleAccess;
    friend struct TModuleEntering;
    std::string FName;
    std::string FPath;
    const void* FLinkMap = nullptr;
    void* FHandle = nullptr; // from dlopen, for the modules the loader opened
    bool FIsRuntime = false;
    bool FLoaded = false;
    bool FRegistered = false;
    TPackageLoadMode FMode = TPackageLoadMode::RunTime;
    std::span<const std::uint8_t> FResources;
    bool FHasInfo = false;
    TPackageInfo FInfo;
    std::string FInfoError;
    void* FFinalize = nullptr; // the entry points the loader found
    void* FGetUnits = nullptr;
    mutable std::optional<TResourceFile> FResourceFile;
};

// Every module entered, in order of attachment (the runtime first).
std::vector<const TModule*> Modules();
// The loaded module of that package name (case-insensitive), or nullptr.
const TModule* FindModule(std::string_view Name);
// The module whose image holds Address, or nullptr (the main program, the system's libraries).
const TModule* FindModuleOfAddress(const void* Address);
// The runtime's own module, the package "mirrtl".
const TModule& RuntimeModule();

// For the start-up unit. Anchor is any address inside the library being attached; Resources is
// its embedded resource file (nullptr when it has none). Entering never throws: a library whose
// package information is malformed is entered with the reason, and the loader refuses it.
struct TModuleStartup {
    const void* Anchor = nullptr;
    const std::uint8_t* Resources = nullptr;
    std::size_t ResourceSize = 0;
};
TModule* EnterModule(const TModuleStartup& Startup) noexcept;
void LeaveModule(TModule* Module) noexcept;

} // namespace Rtl
