#include <mirage/base/FileIO.h>

#include <mirage/base/Exceptions.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Rtl {

namespace {

std::string Reason() {
    return std::strerror(errno);
}

std::string LimitText(std::size_t MaxBytes) {
    if (MaxBytes >= (std::size_t(1) << 20) && MaxBytes % (std::size_t(1) << 20) == 0)
        return std::to_string(MaxBytes >> 20) + " MiB";
    return std::to_string(MaxBytes) + " bytes";
}

thread_local bool RegularFilesOnly = false;

const char* KindOf(mode_t Mode) {
    if (S_ISFIFO(Mode))
        return "a pipe";
    if (S_ISCHR(Mode))
        return "a character device";
    if (S_ISBLK(Mode))
        return "a block device";
    if (S_ISSOCK(Mode))
        return "a socket";
    return "not a file";
}

template <typename TBuffer> TBuffer ReadBounded(const std::string& Path, std::size_t MaxBytes) {
    // Opened without waiting (a named pipe would wait here for a writer), and then read as the
    // kind of file it turns out to be.
    int Fd = ::open(Path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (Fd < 0)
        throw EReadError("cannot open " + Path + ": " + Reason());
    struct TCloser {
        int Fd;
        ~TCloser() { ::close(Fd); }
    } Closer{Fd};
    struct stat St {};
    if (::fstat(Fd, &St) != 0)
        throw EReadError("cannot read " + Path + ": " + Reason());
    if (S_ISDIR(St.st_mode))
        throw EReadError("cannot read " + Path + ": it is a folder");
    if (!S_ISREG(St.st_mode)) {
        if (RegularFilesOnly)
            throw EReadError("cannot read " + Path + ": it is " + KindOf(St.st_mode) +
                             ", not a regular file");
        if (S_ISFIFO(St.st_mode)) {
            // A pipe given on purpose: opened again, now waiting for its writer as a reader of
            // a pipe does (through the descriptor, so it is the same pipe).
            const std::string Self = "/proc/self/fd/" + std::to_string(Fd);
            int Waiting = ::open(Self.c_str(), O_RDONLY | O_CLOEXEC);
            if (Waiting < 0 && errno == ENOENT) // no /proc: by its name
                Waiting = ::open(Path.c_str(), O_RDONLY | O_CLOEXEC);
            if (Waiting < 0)
                throw EReadError("cannot open " + Path + ": " + Reason());
            ::close(Fd);
            Closer.Fd = Fd = Waiting;
        } else {
            ::fcntl(Fd, F_SETFL, ::fcntl(Fd, F_GETFL) & ~O_NONBLOCK);
        }
    }
    auto TooLarge = [&] {
        return EReadError(Path + ": larger than the limit of " + LimitText(MaxBytes));
    };
    TBuffer Bytes;
    // A regular file says its size; anything else (a pipe, a device) is read until the limit.
    if (S_ISREG(St.st_mode)) {
        if (static_cast<std::uintmax_t>(St.st_size) > MaxBytes)
            throw TooLarge();
        Bytes.reserve(static_cast<std::size_t>(St.st_size));
    }
    constexpr std::size_t Chunk = 65536;
    for (;;) {
        std::size_t Have = Bytes.size();
        std::size_t Want = Chunk;
        if (Have + Want > MaxBytes + 1)
            Want = MaxBytes + 1 - Have;
        // Grown by doubling as resize would, but the last step goes to the limit itself: a
        // device that never ends is refused holding MaxBytes + 1 bytes, not twice the limit.
        if (Have + Want > Bytes.capacity()) {
            std::size_t Grown = std::max(Bytes.capacity() * 2, Have + Want);
            Bytes.reserve(Grown > MaxBytes / 2 ? MaxBytes + 1 : Grown);
        }
        Bytes.resize(Have + Want);
        ssize_t N = ::read(Fd, Bytes.data() + Have, Want);
        if (N < 0) {
            if (errno == EINTR) {
                Bytes.resize(Have);
                continue;
            }
            throw EReadError("cannot read " + Path + ": " + Reason());
        }
        Bytes.resize(Have + static_cast<std::size_t>(N));
        if (N == 0)
            break;
        if (Bytes.size() > MaxBytes)
            throw TooLarge();
    }
    return Bytes;
}

std::string FolderOf(const std::string& Path) {
    std::size_t Slash = Path.rfind('/');
    if (Slash == std::string::npos)
        return ".";
    if (Slash == 0)
        return "/";
    return Path.substr(0, Slash);
}

std::string NameOf(const std::string& Path) {
    std::size_t Slash = Path.rfind('/');
    return Slash == std::string::npos ? Path : Path.substr(Slash + 1);
}

std::atomic<TAtomicTemporary> TemporaryKind{TAtomicTemporary::Unnamed};

// Temporaries of the file NAME are named .NAME.mirage-XXXXXX, six letters or digits at the end
// (as mkstemp makes them).
constexpr std::size_t RandomLetters = 6;

std::string TemporaryPrefix(const std::string& Target) {
    return std::string(".").append(NameOf(Target)) + ".mirage-";
}

bool IsTemporaryName(std::string_view Name, std::string_view Prefix) {
    if (Name.size() != Prefix.size() + RandomLetters || !Name.starts_with(Prefix))
        return false;
    return std::all_of(Name.begin() + std::ptrdiff_t(Prefix.size()), Name.end(),
                       [](char C) { return std::isalnum(static_cast<unsigned char>(C)) != 0; });
}

std::string RandomLettersText() {
    static constexpr char Letters[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::mt19937_64 Random{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> Pick(0, sizeof Letters - 2);
    std::string Text(RandomLetters, 'x');
    for (char& C : Text)
        C = Letters[Pick(Random)];
    return Text;
}

// Removes the temporaries named for a target (Prefix) in Folder that no living writer holds: a
// writer keeps a lock on its temporary until it has been renamed, and the lock goes with the
// process. Only regular files of this user are taken, each only while it is still the file
// that was found unlocked.
void RemoveStaleTemporaries(const std::string& Folder, const std::string& Prefix) {
    DIR* Dir = ::opendir(Folder.c_str());
    if (!Dir)
        return;
    std::vector<std::string> Names;
    while (const dirent* Entry = ::readdir(Dir))
        if (IsTemporaryName(Entry->d_name, Prefix))
            Names.emplace_back(Entry->d_name);
    const int DirFd = ::dirfd(Dir);
    for (const std::string& Name : Names) {
        int Fd = ::openat(DirFd, Name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (Fd < 0)
            continue;
        struct stat Found {};
        struct stat Now {};
        if (::fstat(Fd, &Found) == 0 && S_ISREG(Found.st_mode) && Found.st_uid == ::geteuid() &&
            ::flock(Fd, LOCK_EX | LOCK_NB) == 0 &&
            ::fstatat(DirFd, Name.c_str(), &Now, AT_SYMLINK_NOFOLLOW) == 0 &&
            Now.st_dev == Found.st_dev && Now.st_ino == Found.st_ino)
            ::unlinkat(DirFd, Name.c_str(), 0);
        ::close(Fd);
    }
    ::closedir(Dir);
}

// A temporary without a name in Folder, locked; -1 where the file system (or the system) has no
// such files, or names cannot be given to them later (through /proc/self/fd).
int OpenUnnamed(const std::string& Folder) {
    if (TemporaryKind.load() != TAtomicTemporary::Unnamed || ::access("/proc/self/fd", X_OK) != 0)
        return -1;
    int Fd = ::open(Folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (Fd >= 0)
        ::flock(Fd, LOCK_EX);
    return Fd;
}

// A named temporary in Folder, locked; -1 with errno set when none can be made.
int OpenNamed(const std::string& Folder, const std::string& Prefix, std::string& Path) {
    for (int Try = 0; Try < 100; ++Try) {
        Path = Folder + "/" + Prefix + std::string(RandomLetters, 'X');
        int Fd = ::mkostemp(Path.data(), O_CLOEXEC);
        if (Fd < 0)
            return -1;
        // Another save's clean-up may have taken it before it was locked: then another one.
        struct stat Mine {};
        struct stat There {};
        if (::flock(Fd, LOCK_EX) != 0 ||
            (::fstat(Fd, &Mine) == 0 && ::stat(Path.c_str(), &There) == 0 &&
             Mine.st_dev == There.st_dev && Mine.st_ino == There.st_ino))
            return Fd;
        ::close(Fd);
    }
    errno = EEXIST;
    return -1;
}

// Gives the unnamed temporary Fd a name in Folder; false with errno set when it cannot.
bool NameUnnamed(int Fd, const std::string& Folder, const std::string& Prefix, std::string& Path) {
    const std::string Self = "/proc/self/fd/" + std::to_string(Fd);
    for (int Try = 0; Try < 100; ++Try) {
        Path = Folder + "/" + Prefix + RandomLettersText();
        if (::linkat(AT_FDCWD, Self.c_str(), AT_FDCWD, Path.c_str(), AT_SYMLINK_FOLLOW) == 0)
            return true;
        if (errno != EEXIST)
            break;
    }
    Path.clear();
    return false;
}

} // namespace

TRegularFilesOnly::TRegularFilesOnly() : FWas(RegularFilesOnly) {
    RegularFilesOnly = true;
}

TRegularFilesOnly::~TRegularFilesOnly() {
    RegularFilesOnly = FWas;
}

TAtomicTemporary SetAtomicTemporaries(TAtomicTemporary Kind) {
    return TemporaryKind.exchange(Kind);
}

std::vector<std::uint8_t> ReadFileBounded(const std::string& Path, std::size_t MaxBytes) {
    return ReadBounded<std::vector<std::uint8_t>>(Path, MaxBytes);
}

std::string ReadTextFileBounded(const std::string& Path, std::size_t MaxBytes) {
    return ReadBounded<std::string>(Path, MaxBytes);
}

TAtomicFile::TAtomicFile(std::string Path) : FPath(std::move(Path)) {
    // A device or a pipe (/dev/null, /dev/stdout) is written as it is: a temporary renamed over
    // it would put a file in its place.
    struct stat Target {};
    if (::stat(FPath.c_str(), &Target) == 0 && !S_ISREG(Target.st_mode) &&
        !S_ISDIR(Target.st_mode)) {
        FStream = std::fopen(FPath.c_str(), "wb");
        if (!FStream)
            throw EWriteError("cannot create " + FPath + ": " + Reason());
        FDirect = true;
        return;
    }
    // A link is followed: the file it names is replaced, and the link stays.
    std::string Real = FPath;
    if (struct stat Link{}; ::lstat(FPath.c_str(), &Link) == 0 && S_ISLNK(Link.st_mode)) {
        if (char* Resolved = ::realpath(FPath.c_str(), nullptr)) {
            Real = Resolved;
            std::free(Resolved);
        }
    }
    FRenameTo = Real;
    const std::string Folder = FolderOf(Real);
    const std::string Prefix = TemporaryPrefix(Real);
    RemoveStaleTemporaries(Folder, Prefix);
    int Fd = OpenUnnamed(Folder);
    if (Fd < 0)
        Fd = OpenNamed(Folder, Prefix, FTempPath);
    if (Fd < 0)
        throw EWriteError("cannot create " + FPath + ": " + Reason());
    // A temporary is made readable by its owner only; a replaced file keeps its mode, a new one
    // has the mode a new file would have had.
    mode_t Mask = ::umask(0);
    ::umask(Mask);
    struct stat Old {};
    mode_t Mode = ::stat(Real.c_str(), &Old) == 0 ? (Old.st_mode & 07777) : (0666 & ~Mask);
    ::fchmod(Fd, Mode);
    FStream = ::fdopen(Fd, "wb");
    if (!FStream) {
        const int Err = errno;
        ::close(Fd);
        if (!FTempPath.empty())
            ::unlink(FTempPath.c_str());
        throw EWriteError("cannot create " + FPath + ": " + std::strerror(Err));
    }
}

TAtomicFile::~TAtomicFile() {
    Discard();
}

void TAtomicFile::Discard() noexcept {
    if (FStream) {
        std::fclose(FStream);
        FStream = nullptr;
    }
    if (!FTempPath.empty()) {
        ::unlink(FTempPath.c_str());
        FTempPath.clear();
    }
}

void TAtomicFile::Write(std::span<const std::uint8_t> Bytes) {
    if (!FStream)
        throw EWriteError("cannot write " + FPath + ": the file is closed");
    if (!Bytes.empty() && std::fwrite(Bytes.data(), 1, Bytes.size(), FStream) != Bytes.size())
        throw EWriteError("cannot write " + FPath + ": " + Reason());
}

void TAtomicFile::Write(std::string_view Text) {
    Write(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(Text.data()),
                                        Text.size()));
}

void TAtomicFile::Commit() {
    if (!FStream)
        throw EWriteError("cannot write " + FPath + ": the file is closed");
    // A device or a pipe may not sync; what was written has gone to it.
    errno = 0;
    bool Ok = std::fflush(FStream) == 0 && !std::ferror(FStream) &&
              (::fsync(::fileno(FStream)) == 0 || (FDirect && (errno == EINVAL || errno == EROFS)));
    int Err = errno;
    // The temporary stays locked (and, unnamed, reachable) through Held until it is in place.
    const int Held = FDirect ? -1 : ::dup(::fileno(FStream));
    if (Ok && !FDirect && Held < 0) {
        Ok = false;
        Err = errno;
    }
    if (std::fclose(FStream) != 0 && Ok) {
        Ok = false;
        Err = errno;
    }
    FStream = nullptr;
    if (Ok && !FDirect && FTempPath.empty() &&
        !NameUnnamed(Held, FolderOf(FRenameTo), TemporaryPrefix(FRenameTo), FTempPath)) {
        Ok = false;
        Err = errno;
    }
    if (Ok && !FDirect && ::rename(FTempPath.c_str(), FRenameTo.c_str()) != 0) {
        Ok = false;
        Err = errno;
    }
    if (Held >= 0)
        ::close(Held);
    if (!Ok) {
        Discard();
        throw EWriteError("cannot write " + FPath + ": " + std::strerror(Err ? Err : EIO));
    }
    FTempPath.clear();
}

void WriteFileAtomic(const std::string& Path, std::span<const std::uint8_t> Bytes) {
    TAtomicFile File(Path);
    File.Write(Bytes);
    File.Commit();
}

void WriteFileAtomic(const std::string& Path, std::string_view Text) {
    TAtomicFile File(Path);
    File.Write(Text);
    File.Commit();
}

} // namespace Rtl
