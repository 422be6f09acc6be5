#pragma once
// The byte layouts that the resource builder (tools/rescomp) writes and the runtime reads. Header
// only and free of the runtime's classes, so that the builder can use it before the runtime is
// built.
//
// A resource file is a 32-bit Win32 resource file (.res): an empty entry of 32 bytes, then one
// entry per resource, each DWORD-aligned:
//   DWORD DataSize, DWORD HeaderSize,
//   TYPE, NAME     each an ordinal (WORD 0xFFFF, WORD id) or a zero-terminated UTF-16LE string,
//   padding to a DWORD boundary,
//   DWORD DataVersion, WORD MemoryFlags, WORD LanguageId, DWORD Version, DWORD Characteristics,
//   the data (DataSize bytes), padding to a DWORD boundary.
// HeaderSize counts from the entry's start to the data.
//
// Package information ("PACKAGEINFO", RT_RCDATA), little-endian:
//   DWORD Flags                       pf* below
//   DWORD RequiresCount, then that many names       (packages that must be loaded first)
//   DWORD ContainsCount, then that many (BYTE unit flags, name) pairs
// where a name is a BYTE length (1 to 255) followed by that many ASCII bytes. The package's name
// is the name of its unit flagged ufMainUnit.
//
// Package options ("PACKAGEOPTIONS", RT_RCDATA): DWORD the package flags again, DWORD option
// flags (po* below), then the description as an 8-bit string: BYTE length and that many bytes,
// which end the resource.
//
// Description ("DESCRIPTION", RT_RCDATA): a zero-terminated UTF-16LE string.

#include <cstdint>

namespace Rtl::ResFormat {

// Resource types (ordinals).
constexpr std::uint16_t RT_BITMAP = 2;
constexpr std::uint16_t RT_STRING = 6;
constexpr std::uint16_t RT_RCDATA = 10;
constexpr std::uint16_t RT_VERSION = 16;

// Memory flags as resource compilers write them.
constexpr std::uint16_t MoveablePure = 0x0030;
constexpr std::uint16_t MoveablePureDiscardable = 0x1030;

constexpr std::uint32_t EmptyEntrySize = 32;

// Package flags.
constexpr std::uint32_t pfNeverBuild = 0x00000001;
constexpr std::uint32_t pfDesignOnly = 0x00000002; // for the design host; applications refuse it
constexpr std::uint32_t pfRunOnly = 0x00000004;    // for applications; the design host refuses it
constexpr std::uint32_t pfModuleTypeMask = 0xC0000000;
constexpr std::uint32_t pfExeModule = 0x00000000;
constexpr std::uint32_t pfPackageModule = 0x40000000;
constexpr std::uint32_t pfLibraryModule = 0x80000000;

// Unit flags in the contains list.
constexpr std::uint8_t ufMainUnit = 0x01;     // the package's own unit, named as the package
constexpr std::uint8_t ufPackageUnit = 0x02;  // a unit of the package's code
constexpr std::uint8_t ufImplicitUnit = 0x10; // put in by the build (the start-up unit)

// Package option flags.
constexpr std::uint32_t poImplicitBuild = 0x00000001;

// Version resources.
constexpr std::uint32_t VsFixedFileInfoSignature = 0xFEEF04BD;
constexpr std::uint32_t VsFixedFileInfoStrucVersion = 0x00010000;
constexpr std::uint32_t VsFixedFileInfoSize = 52;
constexpr std::uint32_t VOS_WINDOWS32 = 0x00000004;
constexpr std::uint32_t VFT_DLL = 0x00000002;

// Bitmaps.
constexpr std::uint32_t BitmapInfoHeaderSize = 40;
constexpr std::uint32_t BI_RGB = 0;

} // namespace Rtl::ResFormat
