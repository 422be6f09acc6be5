#include <mirage/packages/Packages.h>

#include <mirage/base/FileIO.h>
#include <mirage/base/TypInfo.h>
#include <mirage/packages/ElfImage.h>
#include <mirage/packages/ModuleAccess.h>
#include <mirage/packages/Palette.h>

#include <dlfcn.h>
#include <link.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <map>
#include <string_view>
#include <vector>

namespace Rtl {

namespace {

const TModule* GRegistering = nullptr;

std::map<std::string, int>& UnitUses() {
    static std::map<std::string, int> U;
    return U;
}

std::string UnitKey(std::string_view Name) {
    std::string K(Name);
    for (char& C : K)
        C = char(std::toupper(static_cast<unsigned char>(C)));
    return K;
}

std::string Hex8(std::uint32_t V) {
    char Buf[16];
    std::snprintf(Buf, sizeof Buf, "0x%08X", V);
    return Buf;
}

std::string ExceptionText() {
    try {
        throw;
    } catch (const std::exception& E) {
        return E.what();
    } catch (...) {
        return "an exception that is not a std::exception";
    }
}

// A library opened by the loader: closed again unless the load went through.
class TOpenLibrary {
public:
    explicit TOpenLibrary(void* Handle) : FHandle(Handle) {}
    ~TOpenLibrary() {
        if (FHandle)
            dlclose(FHandle);
    }
    TOpenLibrary(const TOpenLibrary&) = delete;
    TOpenLibrary& operator=(const TOpenLibrary&) = delete;
    void* Get() const { return FHandle; }
    void* Release() {
        void* H = FHandle;
        FHandle = nullptr;
        return H;
    }

private:
    void* FHandle;
};

// The address of an exported symbol of the module itself (not of a library it depends on).
void* OwnSymbol(const TModule& M, void* Handle, const std::string& Name) {
    void* P = dlsym(Handle, Name.c_str());
    return (P && M.Contains(P)) ? P : nullptr;
}

template <class Proc> Proc AsProc(void* P) {
    return reinterpret_cast<Proc>(reinterpret_cast<std::uintptr_t>(P));
}

// The largest package file the loader checks; larger ones are refused before they are read.
constexpr std::size_t MaxPackageFileBytes = DefaultMaxFileBytes;

// Refuses (with the reason, for EPackageError) a file that the dynamic loader would map past its
// end or cannot take as a library. The file may still change between this check and dlopen;
// the check is there for files damaged at rest (a copy or a download cut short), not for a file
// that someone rewrites while it is being loaded.
std::string LibraryFileFault(const std::string& Path) {
    struct stat St {};
    if (::stat(Path.c_str(), &St) != 0)
        return std::strerror(errno);
    if (!S_ISREG(St.st_mode))
        return "not a regular file";
    if (static_cast<std::uintmax_t>(St.st_size) > MaxPackageFileBytes)
        return "larger than the limit of " + std::to_string(MaxPackageFileBytes >> 20) +
               " MiB for a package";
    std::vector<std::uint8_t> Bytes;
    try {
        Bytes = ReadFileBounded(Path, MaxPackageFileBytes);
    } catch (const EReadError& E) {
        return E.what();
    }
    return ElfLibraryFault(Bytes);
}

// What the process writes when a package's initialisation ends it (see
// ReportPackageEndingTheProcess): the line for the package being initialised, or null.
std::atomic<bool> GReporting{false};
std::string GReportProgram;
std::atomic<const char*> GInitialisingLine{nullptr};
struct sigaction GPreviousAbortAction {};

// Async-signal-safe: write(2) only, errno kept.
void WriteInitialisingLine() noexcept {
    const char* Line = GInitialisingLine.exchange(nullptr);
    if (!Line)
        return;
    int SavedErrno = errno;
    std::size_t Left = 0;
    while (Line[Left])
        ++Left;
    while (Left > 0) {
        ssize_t N = ::write(STDERR_FILENO, Line, Left);
        if (N < 0 && errno == EINTR)
            continue;
        if (N <= 0)
            break;
        Line += N;
        Left -= static_cast<std::size_t>(N);
    }
    errno = SavedErrno;
}

void OnExitDuringInitialisation() {
    WriteInitialisingLine();
}

void OnAbortDuringInitialisation(int Signal) {
    WriteInitialisingLine();
    // The process ends as it would have without this handler.
    ::sigaction(SIGABRT, &GPreviousAbortAction, nullptr);
    ::raise(Signal);
}

// Names Path as the package being initialised while it lives (loads nest: the outer package's
// name comes back afterwards).
class TInitialisingPackage {
public:
    explicit TInitialisingPackage(const std::string& Path) {
        if (!GReporting.load())
            return;
        FLine = GReportProgram + ": the package " + Path +
                " ended the process during its initialisation\n";
        FOuter = GInitialisingLine.exchange(FLine.c_str());
        FActive = true;
    }
    ~TInitialisingPackage() {
        if (FActive)
            GInitialisingLine.store(FOuter);
    }
    TInitialisingPackage(const TInitialisingPackage&) = delete;
    TInitialisingPackage& operator=(const TInitialisingPackage&) = delete;

private:
    std::string FLine;
    const char* FOuter = nullptr;
    bool FActive = false;
};

} // namespace

void ReportPackageEndingTheProcess(std::string_view Program) {
    if (GReporting.load())
        return;
    GReportProgram = std::string(Program);
    std::atexit(OnExitDuringInitialisation);
    std::at_quick_exit(OnExitDuringInitialisation);
    struct sigaction Action {};
    Action.sa_handler = OnAbortDuringInitialisation;
    sigemptyset(&Action.sa_mask);
    ::sigaction(SIGABRT, &Action, &GPreviousAbortAction);
    GReporting.store(true);
}

const TModule* RegisteringModule() {
    return GRegistering;
}

// The unit table.

void InitializePackage(const TPackageUnits& Table) {
    std::size_t Done = 0;
    try {
        for (; Done < Table.Count; ++Done)
            if (Table.Units[Done].Initialization)
                Table.Units[Done].Initialization(Table.Units[Done]);
    } catch (...) {
        for (std::size_t I = Done; I-- > 0;) {
            if (!Table.Units[I].Finalization)
                continue;
            try {
                Table.Units[I].Finalization(Table.Units[I]);
            } catch (...) {
                // The first failure is the one to report.
            }
        }
        throw;
    }
}

void FinalizePackage(const TPackageUnits& Table) {
    std::exception_ptr First;
    for (std::size_t I = Table.Count; I-- > 0;) {
        if (!Table.Units[I].Finalization)
            continue;
        try {
            Table.Units[I].Finalization(Table.Units[I]);
        } catch (...) {
            if (!First)
                First = std::current_exception();
        }
    }
    if (First)
        std::rethrow_exception(First);
}

void UseRuntimeUnit(const TUnitEntry& Unit) {
    const TModule& Runtime = RuntimeModule();
    std::string Name = Unit.Name ? Unit.Name : "";
    if (Name.empty() || !Runtime.PackageInfo().ContainsUnit(Name))
        throw EPackageError("unit '" + Name + "' is not in package " + Runtime.Name());
    ++UnitUses()[UnitKey(Name)];
}

void ReleaseRuntimeUnit(const TUnitEntry& Unit) {
    auto It = UnitUses().find(UnitKey(Unit.Name ? Unit.Name : ""));
    if (It != UnitUses().end() && It->second > 0)
        --It->second;
}

int RuntimeUnitUseCount(std::string_view Unit) {
    auto It = UnitUses().find(UnitKey(Unit));
    return It == UnitUses().end() ? 0 : It->second;
}

std::string UnitRegisterSymbol(std::string_view Unit) {
    return "_ZN" + std::to_string(Unit.size()) + std::string(Unit) + "8RegisterEv";
}

// Loading and unloading.

const TModule& LoadPackage(const std::string& Path, TPackageLoadMode Mode) {
    auto Fail = [&](const std::string& Why) { return EPackageError(Path + ": " + Why); };
    // A bare name is found by the dynamic loader in its search path, not here.
    if (Path.find('/') != std::string::npos)
        if (std::string Fault = LibraryFileFault(Path); !Fault.empty())
            throw Fail("cannot load the library: " + Fault);
    // From here until the load is done or undone, the package's own code may run: its static
    // constructors in dlopen, its units in Initialize, its destructors in dlclose.
    TInitialisingPackage Initialising(Path);
    dlerror();
    void* Handle = dlopen(Path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!Handle) {
        const char* Why = dlerror();
        throw Fail(std::string("cannot load the library: ") + (Why ? Why : "unknown error"));
    }
    TOpenLibrary Library(Handle);
    link_map* Map = nullptr;
    if (dlinfo(Handle, RTLD_DI_LINKMAP, &Map) != 0 || !Map)
        throw Fail("the system gives no link map for the library");

    // What the start-up unit entered; nothing else of the package has run.
    const TModule* M = FindAttachedModule(Map);
    if (!M)
        throw Fail("not a package: the library has no package start-up unit");
    if (M->IsRuntime())
        throw Fail("the runtime package " + M->Name() + " is always loaded");
    if (M->Loaded())
        throw Fail("package " + M->Name() + " is already loaded");
    if (M->ResourceBytes().empty())
        throw Fail("no package information: the library carries no resources");
    if (!M->HasPackageInfo())
        throw Fail("no package information: " + M->PackageInfoError());
    const TPackageInfo& Info = M->PackageInfo();
    const std::string& Name = M->Name();
    if (!Info.IsPackageModule())
        throw Fail("not a package module (package flags " + Hex8(Info.Flags) + ")");
    if (Mode == TPackageLoadMode::DesignTime && Info.RunOnly())
        throw Fail("package " + Name + " is a run-time-only package (flags " + Hex8(Info.Flags) +
                   "): the design host does not load it");
    if (Mode == TPackageLoadMode::RunTime && Info.DesignOnly())
        throw Fail("package " + Name + " is a design-only package (flags " + Hex8(Info.Flags) +
                   "): applications do not load it");
    if (const TModule* Same = FindModule(Name))
        throw Fail("a package named " + Name + " is already loaded from " + Same->Path());
    for (const std::string& Required : Info.Requires)
        if (!FindModule(Required))
            throw Fail("package " + Name + " requires package " + Required +
                       ", which is not loaded");
    void* Entries[3] = {};
    const char* EntryNames[3] = {InitializeEntryName, FinalizeEntryName, PackageUnitsEntryName};
    for (int I = 0; I < 3; ++I)
        if (!(Entries[I] = OwnSymbol(*M, Handle, EntryNames[I])))
            throw Fail(std::string("not a package: no entry point ") + EntryNames[I]);

    try {
        AsProc<TPackageProc>(Entries[0])();
    } catch (...) {
        std::string Why = ExceptionText();
        UnregisterModuleClasses(*M);
        throw Fail("the initialisation of package " + Name + " failed: " + Why);
    }
    TModuleAccess::SetHandle(*M, Library.Release());
    TModuleAccess::SetEntries(*M, Entries[1], Entries[2]);
    TModuleAccess::SetLoaded(*M, true, Mode);
    return *M;
}

const TPackageUnits& PackageUnits(const TModule& Module) {
    void* Entry = TModuleAccess::GetUnitsEntry(Module);
    const TPackageUnits* Units = Entry ? AsProc<TGetPackageUnitsProc>(Entry)() : nullptr;
    if (!Units)
        throw EPackageError(Module.Path() + ": no unit table (the package is not loaded)");
    return *Units;
}

void RegisterPackage(const TModule& Module) {
    void* Handle = TModuleAccess::Handle(Module);
    if (!Module.Loaded() || !Handle)
        throw EPackageError(Module.Path() + ": the package is not loaded");
    if (Module.Registered())
        return;
    const TModule* Outer = GRegistering;
    GRegistering = &Module;
    try {
        for (const TPackageUnitInfo& Unit : Module.PackageInfo().Contains)
            if (void* Register = OwnSymbol(Module, Handle, UnitRegisterSymbol(Unit.Name)))
                AsProc<TPackageProc>(Register)();
    } catch (...) {
        GRegistering = Outer;
        std::string Why = ExceptionText();
        UnregisterModuleClasses(Module);
        throw EPackageError(Module.Path() + ": the registration of package " + Module.Name() +
                            " failed: " + Why);
    }
    GRegistering = Outer;
    TModuleAccess::SetRegistered(Module, true);
}

const TModule& LoadDesignPackage(const std::string& Path) {
    const TModule& M = LoadPackage(Path, TPackageLoadMode::DesignTime);
    try {
        RegisterPackage(M);
    } catch (...) {
        try {
            UnloadPackage(M);
        } catch (...) {
            // The registration's failure is the one to report.
        }
        throw;
    }
    return M;
}

void UnloadPackage(const TModule& Module) {
    const std::string Path = Module.Path();
    const std::string Name = Module.Name();
    if (Module.IsRuntime())
        throw EPackageError(Path + ": the runtime package " + Name + " cannot be unloaded");
    void* Handle = TModuleAccess::Handle(Module);
    if (!Module.Loaded() || !Handle)
        throw EPackageError(Path + ": the package is not loaded");
    for (const TModule* Other : Modules())
        if (Other != &Module && Other->Loaded() && !Other->IsRuntime())
            for (const std::string& Required : Other->PackageInfo().Requires)
                if (SameText(Required, Name))
                    throw EPackageError(Path + ": package " + Name +
                                        " is required by the loaded package " + Other->Name());
    std::string Failure;
    try {
        AsProc<TPackageProc>(TModuleAccess::FinalizeEntry(Module))();
    } catch (...) {
        Failure = ExceptionText();
    }
    UnregisterModuleClasses(Module);
    TModuleAccess::SetRegistered(Module, false);
    TModuleAccess::SetLoaded(Module, false, TPackageLoadMode::RunTime);
    TModuleAccess::SetEntries(Module, nullptr, nullptr);
    TModuleAccess::SetHandle(Module, nullptr);
    dlclose(Handle); // the start-up unit removes the module from the list
    if (!Failure.empty())
        throw EPackageError(Path + ": the finalisation of package " + Name + " failed: " + Failure);
}

} // namespace Rtl
