#pragma once
// What a package declares about itself in its resources: the package information
// ("PACKAGEINFO": kind and use flags, the packages it requires, the units it contains) and the
// package options ("PACKAGEOPTIONS", which end with the description). Byte layouts in
// packages/ResFormat.h; malformed bytes raise EResourceError.

#include <mirage/packages/ResFormat.h>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Rtl {

using ResFormat::pfDesignOnly;
using ResFormat::pfLibraryModule;
using ResFormat::pfModuleTypeMask;
using ResFormat::pfPackageModule;
using ResFormat::pfRunOnly;
using ResFormat::ufImplicitUnit;
using ResFormat::ufMainUnit;
using ResFormat::ufPackageUnit;

struct TPackageUnitInfo {
    std::uint8_t Flags = 0;
    std::string Name;
};

struct TPackageInfo {
    std::uint32_t Flags = 0;
    std::vector<std::string> Requires;
    std::vector<TPackageUnitInfo> Contains;

    // The name of the unit flagged ufMainUnit, which names the package ("" when none is).
    std::string MainUnit() const;
    bool ContainsUnit(std::string_view Name) const; // case-insensitive
    bool IsPackageModule() const { return (Flags & pfModuleTypeMask) == pfPackageModule; }
    bool DesignOnly() const { return Flags & pfDesignOnly; }
    bool RunOnly() const { return Flags & pfRunOnly; }
};

TPackageInfo ParsePackageInfo(std::span<const std::uint8_t> Data, const std::string& Source);

struct TPackageOptions {
    std::uint32_t PackageFlags = 0;
    std::uint32_t OptionFlags = 0;
    std::string Description;
};

TPackageOptions ParsePackageOptions(std::span<const std::uint8_t> Data, const std::string& Source);

} // namespace Rtl
