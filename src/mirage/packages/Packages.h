#pragma once
// The package loader. A package is a shared library with
//   - the start-up unit (packages/SysInit.h) and its embedded resources, among them the package
//     information "PACKAGEINFO";
//   - three entry points with C linkage: Initialize and Finalize (no arguments, no result), which
//     hand the package's unit table to InitializePackage and FinalizePackage, and
//     GetPackageUnits, which returns the table's address;
//   - for a design package, a procedure Register in one or more of its units, exported under its
//     unit-qualified name: the C++ function Unit::Register() (see UnitRegisterSymbol).
//
//   const TModule& M = LoadPackage("libMirage.so", TPackageLoadMode::DesignTime);
//   RegisterPackage(M);     // its classes on the palette
//   UnloadPackage(M);       // Finalize, classes off the palette and the registry, library closed
//
// LoadPackage reads the package information before it calls anything in the package: the kind
// (a package module), the use (a design-only package is refused by applications, a run-time-only
// one by the design host), the packages it requires (each must be loaded; the runtime always is).
// Every failure raises EPackageError with the library's path and the reason and leaves nothing
// loaded: the library is closed again and the module list and the class registry are as before.
// Before the system's dynamic loader sees a library given by a path, LoadPackage reads the file
// and refuses one that is not a 64-bit shared library of this machine or that is cut short (a
// table, a segment or a section past its end), which the dynamic loader would map blindly.

#include <mirage/packages/Modules.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace Rtl {

// The unit table: the units whose initialisation and finalisation a package's entry points run,
// in order. A unit without work has null procedures.
struct TUnitEntry;
using TUnitProc = void (*)(const TUnitEntry& Unit);
struct TUnitEntry {
    const char* Name;
    TUnitProc Initialization;
    TUnitProc Finalization;
};
struct TPackageUnits {
    std::size_t Count;
    const TUnitEntry* Units;
};

// The package-load routine: initialises the units in table order. When one throws, the units
// already initialised are finalised again, in reverse order, and the exception passes on.
void InitializePackage(const TPackageUnits& Table);
// The package-unload routine: finalises the units in reverse order; every unit is finalised even
// when one throws, and the first exception passes on afterwards.
void FinalizePackage(const TPackageUnits& Table);

// A runtime unit in a package's table: the runtime initialised its units when it was loaded; a
// package that uses one counts as one more user of it. Using a unit that the runtime does not
// contain raises EPackageError.
void UseRuntimeUnit(const TUnitEntry& Unit);
void ReleaseRuntimeUnit(const TUnitEntry& Unit);
int RuntimeUnitUseCount(std::string_view Unit);
#define RTL_RUNTIME_UNIT(UnitName)                                                                 \
    ::Rtl::TUnitEntry {                                                                            \
#UnitName, &::Rtl::UseRuntimeUnit, &::Rtl::ReleaseRuntimeUnit                              \
    }

// Entry point names and signatures.
inline constexpr const char* InitializeEntryName = "Initialize";
inline constexpr const char* FinalizeEntryName = "Finalize";
inline constexpr const char* PackageUnitsEntryName = "GetPackageUnits";
using TPackageProc = void (*)();
using TGetPackageUnitsProc = const TPackageUnits* (*)();

// The exported name of Unit's Register procedure: "_ZN8MiraCtrl8RegisterEv" for MiraCtrl.
std::string UnitRegisterSymbol(std::string_view Unit);

// A package whose initialisation ends the process (its code calls exit, quick_exit or abort)
// would end its host without a word. Once a host has called this, the process then writes
//   PROGRAM: the package PATH ended the process during its initialisation
// to the standard error as it ends. It installs handlers for the whole process (atexit,
// at_quick_exit and SIGABRT, which afterwards ends the process as the handler before it would),
// so the loader does not do it by itself: the host asks, once. Later calls do nothing. An _exit
// or a signal other than SIGABRT goes unreported.
void ReportPackageEndingTheProcess(std::string_view Program);

// Opens, checks and initialises a package (see above).
const TModule& LoadPackage(const std::string& Path,
                           TPackageLoadMode Mode = TPackageLoadMode::RunTime);
// Calls the Register procedure of every unit of the package that has one, in the order of its
// contains list. All or nothing: when one raises, every class that the package's registration
// put on the palette or into the class registry is taken off again and EPackageError passes on.
void RegisterPackage(const TModule& Module);
// The design host's load: LoadPackage for the design host, then RegisterPackage; a failed
// registration unloads the package again.
const TModule& LoadDesignPackage(const std::string& Path);
// The unit table of a loaded package (through its third entry point).
const TPackageUnits& PackageUnits(const TModule& Module);
// Finalises the package, takes its classes off the palette and out of the class registry and
// closes the library; Module is gone afterwards. Refused (EPackageError) for the runtime, for a
// module the loader did not load and for a package that a loaded package requires.
void UnloadPackage(const TModule& Module);

} // namespace Rtl
