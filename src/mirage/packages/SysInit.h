#pragma once
// The start-up unit of a package: include this header in exactly one source file of each
// package library (its main unit). It defines the library's start-up object, which the system
// constructs when it attaches the library (before any other static object of the package) and
// destroys when it detaches it: the object enters the library in the runtime's list of modules
// with the library's embedded resources, and removes it again.
//
// The resources are the byte array that the resource builder (tools/rescomp) generates into the
// package. Both symbols are hidden, so each library sees its own; a library built without them
// enters the list with no resources, and the loader refuses it for want of package information.

#include <mirage/packages/Modules.h>

#include <cstddef>
#include <cstdint>

extern "C" {
__attribute__((weak, visibility("hidden"))) extern const std::uint8_t MiragePackageResources[];
__attribute__((weak, visibility("hidden"))) extern const std::size_t MiragePackageResourcesSize;
}

namespace {

class TPackageStartupUnit {
public:
    TPackageStartupUnit() {
        Rtl::TModuleStartup S;
        S.Anchor = this;
        if (MiragePackageResources != nullptr && &MiragePackageResourcesSize != nullptr) {
            S.Resources = MiragePackageResources;
            S.ResourceSize = MiragePackageResourcesSize;
        }
        FModule = Rtl::EnterModule(S);
    }
    ~TPackageStartupUnit() { Rtl::LeaveModule(FModule); }
    TPackageStartupUnit(const TPackageStartupUnit&) = delete;
    TPackageStartupUnit& operator=(const TPackageStartupUnit&) = delete;

private:
    Rtl::TModule* FModule = nullptr;
};

__attribute__((init_priority(101))) TPackageStartupUnit PackageStartupUnit;

} // namespace
