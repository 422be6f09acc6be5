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
// Opening never waits: a pipe with no writer yet is waited for only once it is known to be a
// pipe given on purpose (/dev/stdin, a named pipe), and not at all under TRegularFilesOnly.
std::vector<std::uint8_t> ReadFileBounded(const std::string& Path,
                                          std::size_t MaxBytes = DefaultMaxFileBytes);
std::string ReadTextFileBounded(const std::string& Path,
                                std::size_t MaxBytes = DefaultMaxFileBytes);

// While one lives, the bounded readers of its thread refuse what is not a regular file (a pipe,
// a device) with EReadError ("cannot read PATH: it is a pipe, not a regular file"), at once: for
// a reader that looks at a path again and again, such as a watched form, where a pipe put in
// the file's place would hold it until a writer came.
class TRegularFilesOnly {
public:
    TRegularFilesOnly();
    ~TRegularFilesOnly();
    TRegularFilesOnly(const TRegularFilesOnly&) = delete;
    TRegularFilesOnly& operator=(const TRegularFilesOnly&) = delete;

private:
    bool FWas;
};

// A file being written beside its target: data goes to a temporary in the target's folder, and
// Commit flushes it to disk and renames it over the target. A TAtomicFile destroyed without a
// successful Commit removes the temporary and leaves the target as it was. A target that is a
// symbolic link has the file it names replaced (the link stays); a target that is a device or
// a pipe (/dev/null, /dev/stdout) is written directly, since nothing can be put in its place.
// The replaced file keeps its permissions.
//
// The temporary has no name while it is written (O_TMPFILE), so a process killed while saving
// leaves nothing behind; it is given one (.NAME.mirage-XXXXXX) only for the rename that puts it
// in place. Where the file system has no unnamed files, it is named so from the start. A writer
// holds a lock on its temporary, and each save removes the temporaries of its target that no
// living writer holds: what a killed save left is gone by the next save of that file.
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
    std::string FTempPath; // the named temporary; empty while it has no name, or when direct
    bool FDirect = false;  // a device or a pipe, written as it is
    std::FILE* FStream = nullptr;
};

// How TAtomicFile makes its temporaries: unnamed where the file system can, or always named (as
// where it cannot). A test hook, so that both ways can be tested on one file system. Unnamed
// unless set; returns the way it replaces.
enum class TAtomicTemporary : std::uint8_t { Unnamed, Named };
TAtomicTemporary SetAtomicTemporaries(TAtomicTemporary Kind);

// Writes Bytes to Path through a TAtomicFile.
void WriteFileAtomic(const std::string& Path, std::span<const std::uint8_t> Bytes);
void WriteFileAtomic(const std::string& Path, std::string_view Text);

} // namespace Rtl
