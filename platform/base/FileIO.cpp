#include <mirage/base/FileIO.h>

#include <mirage/base/Exceptions.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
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

template <typename TBuffer> TBuffer ReadBounded(const std::string& Path, std::size_t MaxBytes) {
    int Fd = ::open(Path.c_str(), O_RDONLY | O_CLOEXEC);
    if (Fd < 0)
        throw EReadError("cannot open " + Path + ": " + Reason());
    struct TCloser {
        int Fd;
        ~TCloser() { ::close(Fd); }
    } Closer{Fd};
    struct stat St {};
    if (::fstat(Fd, &St) == 0 && S_ISDIR(St.st_mode))
        throw EReadError("cannot read " + Path + ": it is a folder");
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

} // namespace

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
    FTempPath = FolderOf(Real) + "/." + NameOf(Real) + ".XXXXXX";
    int Fd = ::mkstemp(FTempPath.data());
    if (Fd < 0)
        throw EWriteError("cannot create " + FPath + ": " + Reason());
    // mkstemp makes the file readable by its owner only; a replaced file keeps the mode a new
    // file would have had.
    mode_t Mask = ::umask(0);
    ::umask(Mask);
    struct stat Old {};
    mode_t Mode = ::stat(Real.c_str(), &Old) == 0 ? (Old.st_mode & 07777) : (0666 & ~Mask);
    ::fchmod(Fd, Mode);
    FStream = ::fdopen(Fd, "wb");
    if (!FStream) {
        ::close(Fd);
        ::unlink(FTempPath.c_str());
        throw EWriteError("cannot create " + FPath + ": " + Reason());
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
    const bool Direct = FTempPath.empty();
    // A device or a pipe may not sync; what was written has gone to it.
    bool Ok = std::fflush(FStream) == 0 && !std::ferror(FStream) &&
              (::fsync(::fileno(FStream)) == 0 || (Direct && (errno == EINVAL || errno == EROFS)));
    int Err = errno;
    Ok = (std::fclose(FStream) == 0) && Ok;
    if (!Ok && Err == 0)
        Err = errno;
    FStream = nullptr;
    if (Ok && !Direct && ::rename(FTempPath.c_str(), FRenameTo.c_str()) != 0) {
        Ok = false;
        Err = errno;
    }
    if (!Ok) {
        Discard();
        throw EWriteError("cannot write " + FPath + ": " + std::strerror(Err));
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
