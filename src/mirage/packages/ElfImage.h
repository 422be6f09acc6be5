#pragma once
// Inside the runtime only: the checks the package loader makes on a library file before the
// system's dynamic loader maps it. The dynamic loader trusts the file: a library cut short is
// mapped past its end, and the first touch of a missing page ends the process with SIGBUS.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace Rtl {

// What is wrong with File as a shared library for this machine, or an empty string when nothing
// is: the ELF header (magic, 64-bit class, the host's byte order, version, a shared object, the
// host's machine), the program header table and every segment's file range within the file, and
// the section header table and every section's contents within the file when it has one.
std::string ElfLibraryFault(std::span<const std::uint8_t> File);

} // namespace Rtl
