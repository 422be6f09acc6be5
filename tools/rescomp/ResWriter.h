#pragma once
// Writing Win32 resource files (.res) and the structures inside them: the entries' headers, the
// version block, the package information and options. Layouts in packages/ResFormat.h.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Rescomp {

using TBytes = std::vector<std::uint8_t>;

void PutU8(TBytes& B, std::uint8_t V);
void PutU16(TBytes& B, std::uint16_t V);
void PutU32(TBytes& B, std::uint32_t V);
void PutUtf16Z(TBytes& B, const std::string& Utf8); // ASCII text, zero-terminated
void PadTo4(TBytes& B);

// A resource type or name: an ordinal or an upper-case string.
struct TId {
    bool IsOrdinal = true;
    std::uint16_t Ordinal = 0;
    std::string Name;
    static TId Of(std::uint16_t Ordinal) { return {true, Ordinal, {}}; }
    static TId Of(std::string Name) { return {false, 0, std::move(Name)}; }
};

struct TResource {
    TId Type;
    TId Name;
    std::uint16_t MemoryFlags = 0x0030;
    std::uint16_t Language = 0;
    TBytes Data;
};

// The whole file: the empty entry, then each resource, DWORD-aligned.
TBytes WriteResFile(const std::vector<TResource>& Resources);

struct TPackageInfoData {
    std::uint32_t Flags = 0;
    std::vector<std::string> Requires;
    std::vector<std::pair<std::uint8_t, std::string>> Contains; // unit flags, name
};
TBytes WritePackageInfo(const TPackageInfoData& Info);
TBytes WritePackageOptions(std::uint32_t PackageFlags, std::uint32_t OptionFlags,
                           const std::string& Description);

struct TVersionData {
    std::uint16_t FileVersion[4] = {};
    std::uint16_t ProductVersion[4] = {};
    std::uint32_t FileType = 0;
    std::string TableKey; // "041904E3"
    std::vector<std::pair<std::string, std::string>> Strings;
    std::vector<std::pair<std::uint16_t, std::uint16_t>> Translations; // language, code page
};
TBytes WriteVersionInfo(const TVersionData& Version);

} // namespace Rescomp
