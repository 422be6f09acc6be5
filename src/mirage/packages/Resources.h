#pragma once
// Resources of a module: the Win32 resource file (.res) that the build embeds in every package
// (layout in packages/ResFormat.h), found by type, name and language as FindResource finds them,
// and the helpers that turn a resource into something usable: a bitmap, a string, a version
// block.
//
//   const TResourceEntry* E = FindResource(Module, RT_BITMAP, "TMIRAGELABEL");
//   TBitmap B; LoadBitmapResource(B, Module, "TMIRAGELABEL");
//   std::string D = LoadStringResource(Module, RT_RCDATA, "DESCRIPTION");
//
// Every reader checks each length and offset against the bytes it was given: malformed or
// truncated input raises EResourceError naming the source, the place and the problem, and
// nothing is ever read past the end.

#include <mirage/base/Exceptions.h>
#include <mirage/packages/ResFormat.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Rtl {

class TBitmap;
class TModule;

using ResFormat::RT_BITMAP;
using ResFormat::RT_RCDATA;
using ResFormat::RT_STRING;
using ResFormat::RT_VERSION;

// Resource languages: neutral, and the one the Mirage package's bitmaps and version use.
constexpr std::uint16_t LANG_NEUTRAL = 0x0000;
constexpr std::uint16_t LANG_RUSSIAN_RUSSIA = 0x0419;

// A resource type or name: an ordinal or a string. Strings compare without regard to the case
// of ASCII letters, as resource names do.
class TResId {
public:
    TResId(std::uint16_t Ordinal) : FIsOrdinal(true), FOrdinal(Ordinal) {}
    TResId(std::string_view Name);
    TResId(const char* Name) : TResId(std::string_view(Name)) {}
    TResId(const std::string& Name) : TResId(std::string_view(Name)) {}
    static TResId FromUtf16(std::u16string Name);

    bool IsOrdinal() const { return FIsOrdinal; }
    std::uint16_t Ordinal() const { return FOrdinal; }
    const std::u16string& Name() const { return FName; }
    // "#10" for an ordinal, else the name in UTF-8.
    std::string ToString() const;
    bool operator==(const TResId& Other) const;

private:
    TResId() = default;
    bool FIsOrdinal = false;
    std::uint16_t FOrdinal = 0;
    std::u16string FName;
};

struct TResourceEntry {
    TResId Type = std::uint16_t(0);
    TResId Name = std::uint16_t(0);
    std::uint32_t DataVersion = 0;
    std::uint16_t MemoryFlags = 0;
    std::uint16_t Language = 0;
    std::uint32_t Version = 0;
    std::uint32_t Characteristics = 0;
    std::span<const std::uint8_t> Data; // inside the bytes the file was parsed from
};

// The entries of a resource file. It refers to the bytes it was parsed from, which must outlive
// it.
class TResourceFile {
public:
    TResourceFile() = default;
    static TResourceFile Parse(std::span<const std::uint8_t> Bytes,
                               const std::string& Source = "<memory>");

    const std::vector<TResourceEntry>& Entries() const { return FEntries; }
    const std::string& Source() const { return FSource; }
    // With a language, the entry of exactly that language; without, the language-neutral one,
    // else the first of any language. Nullptr when there is none.
    const TResourceEntry* Find(const TResId& Type, const TResId& Name,
                               std::optional<std::uint16_t> Language = std::nullopt) const;

private:
    std::vector<TResourceEntry> FEntries;
    std::string FSource;
};

// The module's resources (EResourceError when it has none or they are malformed).
const TResourceFile& ModuleResources(const TModule& Module);
// FindResource in a module: nullptr when there is no such resource.
const TResourceEntry* FindResource(const TModule& Module, const TResId& Type, const TResId& Name,
                                   std::optional<std::uint16_t> Language = std::nullopt);
// The same, raising EResourceError ("resource TMIRAGELABEL of type #2 not found in ...").
const TResourceEntry& LoadResource(const TModule& Module, const TResId& Type, const TResId& Name,
                                   std::optional<std::uint16_t> Language = std::nullopt);

// Bitmap resources are DIBs: graphics/Bmp.h decodes them (DecodeDib).
// LoadBitmap: the RT_BITMAP resource of that name.
void LoadBitmapResource(TBitmap& Bitmap, const TModule& Module, const TResId& Name);

// A zero-terminated UTF-16LE string (the terminator must lie inside Data) in UTF-8.
std::string ReadUtf16String(std::span<const std::uint8_t> Data, const std::string& Source);
// LoadString: the resource of that type and name read as a zero-terminated UTF-16LE string.
std::string LoadStringResource(const TModule& Module, const TResId& Type, const TResId& Name);

// The version block (RT_VERSION, VS_VERSIONINFO).
struct TVersionInfo {
    std::uint16_t FileVersion[4] = {};
    std::uint16_t ProductVersion[4] = {};
    std::uint32_t FileFlagsMask = 0;
    std::uint32_t FileFlags = 0;
    std::uint32_t FileOS = 0;
    std::uint32_t FileType = 0;
    std::uint32_t FileSubtype = 0;
    struct TStringTable {
        std::string Key; // language and code page in hex, "041904E3"
        std::vector<std::pair<std::string, std::string>> Values;
        const std::string* Value(std::string_view Name) const;
    };
    std::vector<TStringTable> StringTables;
    std::vector<std::pair<std::uint16_t, std::uint16_t>> Translations; // language, code page

    // "1.1.0.1"
    static std::string Format(const std::uint16_t (&Version)[4]);
};
TVersionInfo ParseVersionInfo(std::span<const std::uint8_t> Data, const std::string& Source);
// The module's version block (name 1 of RT_VERSION, any language).
TVersionInfo LoadVersionInfo(const TModule& Module);

} // namespace Rtl
