#pragma once
// Inside the runtime only: what the module list, the loader and the palette share.

#include <mirage/packages/Modules.h>

namespace Rtl {

struct TModuleAccess {
    static TModule& Edit(const TModule& M) { return const_cast<TModule&>(M); }
    static void* Handle(const TModule& M) { return M.FHandle; }
    static void SetHandle(const TModule& M, void* Handle) { Edit(M).FHandle = Handle; }
    static void SetLoaded(const TModule& M, bool Loaded, TPackageLoadMode Mode) {
        Edit(M).FLoaded = Loaded;
        Edit(M).FMode = Mode;
    }
    static void SetRegistered(const TModule& M, bool Registered) {
        Edit(M).FRegistered = Registered;
    }
    static void SetEntries(const TModule& M, void* Finalize, void* GetUnits) {
        Edit(M).FFinalize = Finalize;
        Edit(M).FGetUnits = GetUnits;
    }
    static void* FinalizeEntry(const TModule& M) { return M.FFinalize; }
    static void* GetUnitsEntry(const TModule& M) { return M.FGetUnits; }
    static std::optional<TResourceFile>& ResourceFile(const TModule& M) { return M.FResourceFile; }
};

// The attached module of a library, by its link map, or nullptr.
const TModule* FindAttachedModule(const void* LinkMap);
// The link map of the library that holds Address, or nullptr.
const void* LinkMapOfAddress(const void* Address);

// The package whose Register procedures RegisterPackage is running, else nullptr.
const TModule* RegisteringModule();

} // namespace Rtl
