/*
 * Judges a library file from its bytes alone, without mapping it or running anything in it. The
 * header is checked first, then the program headers, then the section headers, and the text of the
 * first fault found is handed back. The helpers that look for faults share one convention: an
 * empty string means that their checks passed. The order matters, because a table is read only
 * after its place in the file has been proved.
 */
#include <mirage/packages/ElfImage.h>

#include <elf.h>

#include <algorithm>
#include <bit>
#include <cstring>

namespace Rtl {

namespace {

// Packages are 64-bit libraries of the machine the runtime was built for.
static_assert(sizeof(void*) == 8, "the package loader checks 64-bit libraries");

// At copies fields as they stand, with no byte swapping, so a file of the other byte order must be
// refused before its multi-byte fields are used.
constexpr unsigned char HostData =
    std::endian::native == std::endian::little ? ELFDATA2LSB : ELFDATA2MSB;

// The machine the runtime runs on; 0 where this file does not know it, and then any machine
// passes (the dynamic loader refuses a foreign one with a message of its own).
constexpr unsigned HostMachine =
#if defined(__x86_64__)
    EM_X86_64;
#elif defined(__aarch64__)
    EM_AARCH64;
#elif defined(__riscv)
    EM_RISCV;
#elif defined(__powerpc64__)
    EM_PPC64;
#elif defined(__s390x__)
    EM_S390;
#else
    0;
#endif

// More entries than any linker writes; a count beyond it is damage, not a library.
constexpr std::uint64_t MaxTableEntries = 65535;

// Copies instead of casting, because Offset comes from the file and need not be aligned for T.
// There is no bounds check here: the caller must already know that sizeof(T) bytes lie at Offset.
template <class T> T At(std::span<const std::uint8_t> File, std::uint64_t Offset) {
    T V;
    std::memcpy(&V, File.data() + Offset, sizeof V);
    return V;
}

// Whether [Offset, Offset + Size) lies within a file of FileSize bytes, without overflow.
bool Within(std::uint64_t Offset, std::uint64_t Size, std::uint64_t FileSize) {
    // The first test keeps the subtraction from wrapping. With Offset 100, Size 2^64 - 50 and
    // FileSize 200, a plain sum would wrap to 50 and pass; here Size is compared with 100 and
    // fails.
    return Offset <= FileSize && Size <= FileSize - Offset;
}

// The second number is exclusive: offset 64 and size 56 give "bytes 64 to 120".
std::string Range(std::uint64_t Offset, std::uint64_t Size) {
    return "bytes " + std::to_string(Offset) + " to " + std::to_string(Offset + Size);
}

// Serves the wording of messages only; a type without a name here is still checked like the
// others.
std::string SegmentKind(std::uint32_t Type) {
    switch (Type) {
    case PT_LOAD:
        return "loadable segment";
    case PT_DYNAMIC:
        return "dynamic segment";
    case PT_INTERP:
        return "interpreter segment";
    case PT_NOTE:
        return "note segment";
    case PT_TLS:
        return "thread-local segment";
    default:
        return "segment";
    }
}

std::string TableFault(const char* Table, std::uint64_t Offset, std::uint64_t EntrySize,
                       std::uint64_t Count, std::size_t WantEntrySize, std::uint64_t FileSize) {
    // The callers step through a table by the size of their own structure, so another entry size
    // would make them read fields from the wrong places.
    if (EntrySize != WantEntrySize)
        return std::string(Table) + " entries of " + std::to_string(EntrySize) +
               " bytes (a 64-bit library has " + std::to_string(WantEntrySize) + ")";
    // This limit has to come before the product below. With the entry size already fixed, Count *
    // EntrySize is at most 65535 * 64 = 4194240 and cannot overflow.
    if (Count > MaxTableEntries)
        return std::string(Table) + " of " + std::to_string(Count) + " entries";
    if (!Within(Offset, Count * EntrySize, FileSize))
        return "the file ends before its " + std::string(Table) + " (" +
               Range(Offset, Count * EntrySize) + ", the file has " + std::to_string(FileSize) +
               "): it is cut short or damaged";
    return {};
}

std::string SegmentFaults(std::span<const std::uint8_t> File, const Elf64_Ehdr& H) {
    if (H.e_phnum == 0)
        return "no program headers";
    if (std::string F = TableFault("program header table", H.e_phoff, H.e_phentsize, H.e_phnum,
                                   sizeof(Elf64_Phdr), File.size());
        !F.empty())
        return F;
    bool Loadable = false;
    for (unsigned I = 0; I < H.e_phnum; ++I) {
        const auto P = At<Elf64_Phdr>(File, H.e_phoff + std::uint64_t(I) * sizeof(Elf64_Phdr));
        if (P.p_type == PT_LOAD) {
            Loadable = true;
            // More memory than file bytes is normal, as the loader fills the rest with zeros
            // (uninitialised data); only the reverse is a fault.
            if (P.p_filesz > P.p_memsz)
                return "loadable segment " + std::to_string(I) + " holds more bytes in the file (" +
                       std::to_string(P.p_filesz) + ") than in memory (" +
                       std::to_string(P.p_memsz) + ")";
        }
        // A segment without file bytes, such as one of zeroed data only, takes nothing from the
        // file, so its offset does not matter.
        if (P.p_filesz != 0 && !Within(P.p_offset, P.p_filesz, File.size()))
            return SegmentKind(P.p_type) + " " + std::to_string(I) + " (" +
                   Range(P.p_offset, P.p_filesz) + ") lies past the end of the file (" +
                   std::to_string(File.size()) + " bytes): it is cut short or damaged";
    }
    if (!Loadable)
        return "no loadable segment";
    return {};
}

std::string SectionFaults(std::span<const std::uint8_t> File, const Elf64_Ehdr& H) {
    if (H.e_shoff == 0)
        return {}; // no section table: the dynamic loader does not need one
    // With 0 in the header, the count is in the first entry's size (more than 65279 sections).
    std::uint64_t Count = H.e_shnum;
    if (Count == 0) {
        // The first entry is read before TableFault has looked at the table, so its size and place
        // need a check of their own. The count found there then goes through TableFault like one
        // from the header.
        if (H.e_shentsize != sizeof(Elf64_Shdr) ||
            !Within(H.e_shoff, sizeof(Elf64_Shdr), File.size()))
            return "the file ends before its section header table (at byte " +
                   std::to_string(H.e_shoff) + "): it is cut short or damaged";
        Count = At<Elf64_Shdr>(File, H.e_shoff).sh_size;
    }
    if (std::string F = TableFault("section header table", H.e_shoff, H.e_shentsize, Count,
                                   sizeof(Elf64_Shdr), File.size());
        !F.empty())
        return F;
    for (std::uint64_t I = 0; I < Count; ++I) {
        const auto S = At<Elf64_Shdr>(File, H.e_shoff + I * sizeof(Elf64_Shdr));
        // SHT_NOBITS sections have a size but no contents in the file. SHT_NULL entries describe
        // no contents either, and the first one's size may be the section count read above.
        if (S.sh_type != SHT_NOBITS && S.sh_type != SHT_NULL &&
            !Within(S.sh_offset, S.sh_size, File.size()))
            return "section " + std::to_string(I) + " (" + Range(S.sh_offset, S.sh_size) +
                   ") lies past the end of the file (" + std::to_string(File.size()) +
                   " bytes): it is cut short or damaged";
    }
    return {};
}

} // namespace

std::string ElfLibraryFault(std::span<const std::uint8_t> File) {
    if (File.empty())
        return "the file is empty";
    // Compares no more bytes than the file has. A two-byte file holding the start of the magic
    // number passes here and is reported below as cut short, which is the more exact message.
    if (std::memcmp(File.data(), ELFMAG, std::min<std::size_t>(File.size(), SELFMAG)) != 0)
        return "not an ELF library (no ELF magic number at its start)";
    if (File.size() < sizeof(Elf64_Ehdr))
        return "the file ends inside its ELF header (" + std::to_string(File.size()) + " of " +
               std::to_string(sizeof(Elf64_Ehdr)) + " bytes): it is cut short";
    const auto H = At<Elf64_Ehdr>(File, 0);
    // The identification bytes are single bytes at fixed places, so class and byte order can be
    // judged before the wider fields are relied on.
    if (H.e_ident[EI_CLASS] != ELFCLASS64)
        return "not a 64-bit library (ELF class " + std::to_string(H.e_ident[EI_CLASS]) + ")";
    if (H.e_ident[EI_DATA] != HostData)
        return std::string("not a ") + (HostData == ELFDATA2LSB ? "little-endian" : "big-endian") +
               " library (ELF data encoding " + std::to_string(H.e_ident[EI_DATA]) + ")";
    if (H.e_ident[EI_VERSION] != EV_CURRENT || H.e_version != EV_CURRENT)
        return "unknown ELF version " + std::to_string(H.e_ident[EI_VERSION] != EV_CURRENT
                                                           ? unsigned(H.e_ident[EI_VERSION])
                                                           : unsigned(H.e_version));
    if (H.e_type != ET_DYN)
        return "not a shared library (ELF type " + std::to_string(H.e_type) + ")";
    if (HostMachine != 0 && H.e_machine != HostMachine)
        return "built for another machine (ELF machine " + std::to_string(H.e_machine) +
               ", this one is " + std::to_string(HostMachine) + ")";
    if (std::string F = SegmentFaults(File, H); !F.empty())
        return F;
    return SectionFaults(File, H);
}

} // namespace Rtl
