// The bounded reader and the atomic writer: what is refused, and what a failed write leaves.

#include <mirage/base/FileIO.h>

#include "TestSupport.h"
#include <mirage/base/Exceptions.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace Rtl;
namespace fs = std::filesystem;

namespace {

std::string ReadError(const std::string& Path, std::size_t MaxBytes) {
    try {
        ReadFileBounded(Path, MaxBytes);
    } catch (const EReadError& E) {
        return E.what();
    }
    return "(read)";
}

std::string Contents(const std::string& Path) {
    std::ifstream In(Path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(In), {});
}

// A fresh folder of the test's own, so that what is left in it can be listed.
std::string Folder(const std::string& Name) {
    fs::path P = MirageTest::OutputPath("fileio-" + Name);
    fs::remove_all(P);
    fs::create_directories(P);
    return P.string();
}

std::vector<std::string> Entries(const std::string& Dir) {
    std::vector<std::string> Names;
    for (const auto& E : fs::directory_iterator(Dir))
        Names.push_back(E.path().filename().string());
    std::sort(Names.begin(), Names.end());
    return Names;
}

} // namespace

TEST(ReadFileBounded, RefusesWhatIsLongerThanTheLimit) {
    const std::string Dir = Folder("read");
    const std::string File = Dir + "/ten.bin";
    std::ofstream(File, std::ios::binary) << "0123456789";

    EXPECT_EQ(ReadError("/dev/zero", 4096), "/dev/zero: larger than the limit of 4096 bytes")
        << "a device that never ends stops at the limit";
    EXPECT_EQ(ReadError(File, 9), File + ": larger than the limit of 9 bytes");
    EXPECT_EQ(ReadError("/dev/zero", std::size_t(1) << 20),
              "/dev/zero: larger than the limit of 1 MiB");
    EXPECT_EQ(ReadTextFileBounded(File, 10), "0123456789") << "a file of the limit's size is read";
    EXPECT_EQ(ReadFileBounded("/dev/null", 0).size(), 0u);
    EXPECT_NE(ReadError(Dir + "/none", 100).find("cannot open " + Dir + "/none: "),
              std::string::npos);
    EXPECT_EQ(ReadError(Dir, 100), "cannot read " + Dir + ": it is a folder");
}

TEST(AtomicFile, AFailedWriteLeavesTheOldFileAndNoTemporary) {
    const std::string Dir = Folder("write");
    const std::string Target = Dir + "/form.dfm";
    std::ofstream(Target, std::ios::binary) << "old";

    WriteFileAtomic(Target, std::string_view("new"));
    EXPECT_EQ(Contents(Target), "new");
    EXPECT_EQ(Entries(Dir), std::vector<std::string>{"form.dfm"});

    { // Given up before Commit.
        TAtomicFile File(Target);
        File.Write(std::string_view("half"));
    }
    EXPECT_EQ(Contents(Target), "new");
    EXPECT_EQ(Entries(Dir), std::vector<std::string>{"form.dfm"});

    // The data cannot be written: a file size limit stands in for a full disk (it holds for
    // root too).
    rlimit Old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &Old), 0);
    rlimit Small = Old;
    Small.rlim_cur = 1000;
    auto OldSignal = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &Small), 0);
    std::string Message;
    try {
        WriteFileAtomic(Target, std::string(100000, 'x'));
    } catch (const EWriteError& E) {
        Message = E.what();
    }
    setrlimit(RLIMIT_FSIZE, &Old);
    std::signal(SIGXFSZ, OldSignal);
    EXPECT_NE(Message.find("cannot write " + Target + ": "), std::string::npos) << Message;
    EXPECT_EQ(Contents(Target), "new");
    EXPECT_EQ(Entries(Dir), std::vector<std::string>{"form.dfm"});

    // The rename cannot be done: the target is a folder that is not empty.
    const std::string Busy = Dir + "/busy";
    fs::create_directories(Busy);
    std::ofstream(Busy + "/inside", std::ios::binary) << "kept";
    EXPECT_THROW(WriteFileAtomic(Busy, std::string_view("new")), EWriteError);
    EXPECT_EQ(Contents(Busy + "/inside"), "kept");
    EXPECT_EQ(Entries(Dir), (std::vector<std::string>{"busy", "form.dfm"}));

    // A folder that does not exist: nothing is made.
    EXPECT_THROW(WriteFileAtomic(Dir + "/none/x", std::string_view("x")), EWriteError);
    EXPECT_EQ(Entries(Dir), (std::vector<std::string>{"busy", "form.dfm"}));
}

// A link keeps being a link, to the file that now has the new contents; a pipe (as a device
// would) stays what it is and gets the bytes, where a temporary renamed over it would have put
// a file in its place.
TEST(AtomicFile, FollowsLinksAndWritesPipesAsTheyAre) {
    namespace fs = std::filesystem;
    const std::string Dir = Folder("links");
    const std::string Real = Dir + "/real.dfm", Link = Dir + "/link.dfm";
    std::ofstream(Real, std::ios::binary) << "old";
    fs::create_symlink("real.dfm", Link);
    WriteFileAtomic(Link, std::string_view("new"));
    EXPECT_TRUE(fs::is_symlink(Link));
    EXPECT_EQ(Contents(Real), "new");
    EXPECT_EQ(Entries(Dir), (std::vector<std::string>{"link.dfm", "real.dfm"}));

    const std::string Pipe = Dir + "/pipe";
    ASSERT_EQ(::mkfifo(Pipe.c_str(), 0600), 0);
    const int Reader = ::open(Pipe.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(Reader, 0);
    WriteFileAtomic(Pipe, std::string_view("bytes"));
    char Got[16] = {};
    EXPECT_EQ(::read(Reader, Got, sizeof Got), 5);
    EXPECT_STREQ(Got, "bytes");
    ::close(Reader);
    EXPECT_TRUE(fs::is_fifo(Pipe)) << "the pipe is still a pipe";
    EXPECT_EQ(Entries(Dir), (std::vector<std::string>{"link.dfm", "pipe", "real.dfm"}));
}
