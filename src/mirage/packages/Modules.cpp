/*
 * Keeps the process-wide list of attached modules and answers look-ups in it. Entering a module
 * records its link map, path, resources and package information; leaving destroys that record.
 * Look-ups by address first turn the address into a link map and then compare link maps by
 * pointer. The list owns the modules, so a pointer handed out here is good only until LeaveModule
 * is called for it.
 */
#include <mirage/packages/Modules.h>

#include <mirage/base/TypInfo.h>
#include <mirage/packages/ModuleAccess.h>

#include <dlfcn.h>
#include <link.h>

#include <algorithm>

namespace Rtl {

namespace {

// Built on first use, so a library's start-up code can enter a module whatever the order of static
// initialisation. The unique_ptr keeps each TModule at its address when the vector grows.
std::vector<std::unique_ptr<TModule>>& List() {
    static std::vector<std::unique_ptr<TModule>> L;
    return L;
}

// Reads the package information of a module being entered. Runtime code only: nothing of the
// package runs here.
void ReadInfo(std::span<const std::uint8_t> Bytes, const std::string& Name, bool& HasInfo,
              TPackageInfo& Info, std::string& Error) {
    try {
        TResourceFile File = TResourceFile::Parse(Bytes, Name);
        const TResourceEntry* E = File.Find(RT_RCDATA, "PACKAGEINFO");
        if (!E) {
            Error = "its resources hold no PACKAGEINFO";
            return;
        }
        Info = ParsePackageInfo(E->Data, Name + ": PACKAGEINFO");
        // Set only after parsing has succeeded, so a true HasInfo means that Info is filled. On
        // failure the reason is left in Error and the module is still entered.
        HasInfo = true;
    } catch (const std::exception& Ex) {
        Error = Ex.what();
    }
}

} // namespace

const void* LinkMapOfAddress(const void* Address) {
    Dl_info Info;
    link_map* Map = nullptr;
    if (!Address || !dladdr1(Address, &Info, reinterpret_cast<void**>(&Map), RTLD_DL_LINKMAP))
        return nullptr;
    return Map;
}

bool TModule::Contains(const void* Address) const {
    // Without the first test, a module with no link map would claim every address that lies in no
    // library, since both sides would be null.
    return FLinkMap && LinkMapOfAddress(Address) == FLinkMap;
}

// Entering and leaving run inside the system's attach and detach of a library, so they catch
// everything.
struct TModuleEntering {
    static TModule* Enter(const TModuleStartup& S) {
        auto M = std::make_unique<TModule>();
        M->FLinkMap = LinkMapOfAddress(S.Anchor);
        if (M->FLinkMap) {
            auto* Map = static_cast<const link_map*>(M->FLinkMap);
            M->FPath = Map->l_name ? Map->l_name : "";
        }
        // The runtime's own module is the one whose anchor lies in the same library as
        // EnterModule.
        M->FIsRuntime =
            M->FLinkMap && M->FLinkMap == LinkMapOfAddress(reinterpret_cast<void*>(&EnterModule));
        if (M->FIsRuntime) {
            Dl_info Info;
            // The link map's name is empty for the main program, so the path is asked of dladdr in
            // case the runtime is linked into it.
            if (dladdr(reinterpret_cast<void*>(&EnterModule), &Info) && Info.dli_fname)
                M->FPath = Info.dli_fname;
            M->FLoaded = true;
        }
        if (S.Resources && S.ResourceSize) {
            M->FResources = std::span<const std::uint8_t>(S.Resources, S.ResourceSize);
            std::string Source = M->FPath.empty() ? std::string("<module>") : M->FPath;
            ReadInfo(M->FResources, Source, M->FHasInfo, M->FInfo, M->FInfoError);
            if (M->FHasInfo)
                M->FName = M->FInfo.MainUnit();
        }
        // Adding to the list comes last, so an exception in an earlier step leaves no half-built
        // module behind.
        List().push_back(std::move(M));
        return List().back().get();
    }
};

TModule* EnterModule(const TModuleStartup& Startup) noexcept {
    try {
        return TModuleEntering::Enter(Startup);
    } catch (...) {
        return nullptr;
    }
}

void LeaveModule(TModule* Module) noexcept {
    auto& L = List();
    // A null pointer, as EnterModule returns on failure, matches no entry and changes nothing.
    L.erase(std::remove_if(L.begin(), L.end(), [&](const auto& P) { return P.get() == Module; }),
            L.end());
}

std::vector<const TModule*> Modules() {
    std::vector<const TModule*> R;
    for (const auto& M : List())
        R.push_back(M.get());
    return R;
}

const TModule* FindModule(std::string_view Name) {
    for (const auto& M : List())
        if (M->Loaded() && !M->Name().empty() && SameText(M->Name(), Name))
            return M.get();
    return nullptr;
}

const TModule* FindAttachedModule(const void* LinkMap) {
    // A null link map must not match an entry that has none itself; FindModuleOfAddress passes
    // null for an address outside every library.
    if (!LinkMap)
        return nullptr;
    for (const auto& M : List())
        if (M->LinkMap() == LinkMap)
            return M.get();
    return nullptr;
}

const TModule* FindModuleOfAddress(const void* Address) {
    return FindAttachedModule(LinkMapOfAddress(Address));
}

const TModule& RuntimeModule() {
    for (const auto& M : List())
        if (M->IsRuntime())
            return *M;
    throw EPackageError("the runtime's module is not in the list of modules");
}

} // namespace Rtl
