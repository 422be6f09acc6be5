#pragma once
// Whole-file reading with a size limit, and writing that replaces a file only once the new one
// is complete. Every file the runtime reads or writes goes through these.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Rtl {

// The largest file a reader takes unless told otherwise.
inline constexpr std::size_t DefaultMaxFileBytes = std::size_t(256) << 20;

// Reads the whole file at Path. A file (or a device that never ends) longer than MaxBytes is
// refused with EReadError naming the file and the limit, before more than MaxBytes + 1 bytes are
// held. Errors name the file: "cannot open PATH: REASON".
std::vector<std::uint8_t> ReadFileBounded(const std::string& Path,
                                          std::size_t MaxBytes = DefaultMaxFileBytes);
std::string ReadTextFileBounded(const std::string& Path,
                                std::size_t MaxBytes = DefaultMaxFileBytes);

// A file being written beside its target: data goes to a temporary in the target's folder, and
// Commit flushes it to disk and renames it over the target. A TAtomicFile destroyed without a
// successful Commit removes the temporary and leaves the target as it was. A target that is a
// symbolic link has the file it names replaced (the link stays); a target that is a device or
// a pipe (/dev/null, /dev/stdout) is written directly, since nothing can be put in its place.
class TAtomicFile {
public:
    explicit TAtomicFile(std::string Path); // raises EWriteError when the folder is not writable
    ~TAtomicFile();
    TAtomicFile(const TAtomicFile&) = delete;
    TAtomicFile& operator=(const TAtomicFile&) = delete;

    std::FILE* Stream() const { return FStream; }
    const std::string& Path() const { return FPath; }
    void Write(std::span<const std::uint8_t> Bytes); // raises EWriteError
    void Write(std::string_view Text);
    // Flushes, syncs, closes and renames the temporary over the target; raises EWriteError and
    // removes the temporary when any of it fails.
    void Commit();

private:
    void Discard() noexcept;

    std::string FPath;
    std::string FRenameTo; // FPath, or the file a link at FPath names
    std::string FTempPath; // empty when the target is written directly
    std::FILE* FStream = nullptr;
};

// Writes Bytes to Path through a TAtomicFile.
void WriteFileAtomic(const std::string& Path, std::span<const std::uint8_t> Bytes);
void WriteFileAtomic(const std::string& Path, std::string_view Text);

} // namespace Rtl
