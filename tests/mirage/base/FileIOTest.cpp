// The bounded reader and the atomic writer: what is refused, and what a failed write leaves.

#include <mirage/base/FileIO.h>

#include "TestSupport.h"
#include <mirage/base/Exceptions.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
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

// Both ways of making temporaries, each in turn; back to the unnamed way after.
constexpr TAtomicTemporary BothKinds[] = {TAtomicTemporary::Unnamed, TAtomicTemporary::Named};
struct TUseTemporaries {
    explicit TUseTemporaries(TAtomicTemporary Kind) : Was(SetAtomicTemporaries(Kind)) {}
    ~TUseTemporaries() { SetAtomicTemporaries(Was); }
    TAtomicTemporary Was;
};
const char* KindName(TAtomicTemporary Kind) {
    return Kind == TAtomicTemporary::Unnamed ? "unnamed temporaries" : "named temporaries";
}

using MirageTest::TPipeRescue;

mode_t ModeOf(const std::string& Path) {
    struct stat S {};
    EXPECT_EQ(::stat(Path.c_str(), &S), 0) << Path;
    return S.st_mode & 07777;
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

// A pipe given on purpose is read as it comes, its writer waited for (a named pipe) or gone
// already (/dev/stdin); where only regular files are taken, a pipe or a device is refused at
// once, without waiting for a writer.
TEST(ReadFileBounded, ReadsPipesGivenOnPurposeAndRefusesThemWhereOnlyFilesAreTaken) {
    const std::string Dir = Folder("pipes");
    const std::string Fifo = Dir + "/fifo";
    const std::string File = Dir + "/form.dfm";
    ASSERT_EQ(::mkfifo(Fifo.c_str(), 0600), 0);
    std::ofstream(File, std::ios::binary) << "file";
    // The writer comes late, and gives up after a few seconds without a reader.
    std::thread Writer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        for (int I = 0; I < 500; ++I) {
            if (int W = ::open(Fifo.c_str(), O_WRONLY | O_NONBLOCK); W >= 0) {
                EXPECT_EQ(::write(W, "late", 4), 4);
                ::close(W);
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    {
        TPipeRescue Rescue(Fifo);
        EXPECT_EQ(ReadTextFileBounded(Fifo, 100), "late")
            << "a writer that comes late is waited for";
        EXPECT_FALSE(Rescue.Came()) << "the writer that came was not waited for";
    }
    Writer.join();
    int Pipe[2];
    ASSERT_EQ(::pipe(Pipe), 0);
    ASSERT_EQ(::write(Pipe[1], "piped", 5), 5);
    ::close(Pipe[1]);
    EXPECT_EQ(ReadTextFileBounded("/proc/self/fd/" + std::to_string(Pipe[0]), 100), "piped");
    ::close(Pipe[0]);

    {
        TRegularFilesOnly Only;
        {
            TPipeRescue Rescue(Fifo);
            EXPECT_EQ(ReadError(Fifo, 100),
                      "cannot read " + Fifo + ": it is a pipe, not a regular file");
            EXPECT_FALSE(Rescue.Came()) << "the refusal waited for a writer";
        }
        { TRegularFilesOnly Nested; }
        EXPECT_EQ(ReadError("/dev/null", 100),
                  "cannot read /dev/null: it is a character device, not a regular file")
            << "still refused once a nested one has gone";
        EXPECT_EQ(ReadTextFileBounded(File, 100), "file");
    }
    EXPECT_EQ(ReadFileBounded("/dev/null", 0).size(), 0u) << "taken again once it has gone";
}

// What a write that fails leaves in Dir: the old file, and nothing beside it.
static void FailedWritesIn(const std::string& Dir) {
    const std::size_t Descriptors = Entries("/proc/self/fd").size();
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
    EXPECT_EQ(Entries("/proc/self/fd").size(), Descriptors) << "every descriptor is closed";
}

TEST(AtomicFile, AFailedWriteLeavesTheOldFileAndNoTemporary) {
    for (TAtomicTemporary Kind : BothKinds) {
        SCOPED_TRACE(KindName(Kind));
        TUseTemporaries Use(Kind);
        FailedWritesIn(Folder("write"));
    }
}

// A replaced file keeps its permissions, whatever the temporary had; a new file gets what the
// umask leaves of 0666.
TEST(AtomicFile, KeepsTheModeOfTheFileItReplaces) {
    const mode_t Mask = ::umask(022);
    for (TAtomicTemporary Kind : BothKinds) {
        SCOPED_TRACE(KindName(Kind));
        TUseTemporaries Use(Kind);
        const std::string Dir = Folder("mode");
        const std::string Target = Dir + "/form.dfm";
        WriteFileAtomic(Target, std::string_view("new"));
        EXPECT_EQ(ModeOf(Target), mode_t(0644));
        for (mode_t Mode : {mode_t(0640), mode_t(0755), mode_t(0604)}) {
            ASSERT_EQ(::chmod(Target.c_str(), Mode), 0);
            WriteFileAtomic(Target, std::string_view("again"));
            EXPECT_EQ(ModeOf(Target), Mode);
        }
        EXPECT_EQ(Contents(Target), "again");
    }
    ::umask(Mask);
}

// A save killed at any point leaves the old file or the new one, whole. With unnamed temporaries
// the kill leaves nothing beside it but in the few instructions between naming the temporary and
// renaming it; with named ones it often leaves the temporary, and in both ways the next save of
// the file removes what is left.
TEST(AtomicFile, AKilledSaveLeavesAWholeFileAndNoTemporary) {
    using Clock = std::chrono::steady_clock;
    const std::string Old(4096, 'o');
    const std::string New(std::size_t(1) << 20, 'n');
    std::mt19937 Random(20270102);
    for (TAtomicTemporary Kind : BothKinds) {
        SCOPED_TRACE(KindName(Kind));
        TUseTemporaries Use(Kind);
        const std::string Dir = Folder("killed");
        const std::string Target = Dir + "/form.dfm";
        WriteFileAtomic(Target, Old);
        // A child that saves New and says on a pipe when its save begins and when it is done;
        // killed Delay after the beginning unless it is done by then, never without a Delay.
        // Returns how long the save took, when it was not killed.
        auto Save = [&](std::optional<Clock::duration> Delay) -> std::optional<Clock::duration> {
            int Told[2];
            if (::pipe(Told) != 0)
                return std::nullopt;
            const pid_t Child = ::fork();
            if (Child == 0) {
                ::close(Told[0]);
                bool Saved = ::write(Told[1], "b", 1) == 1;
                try {
                    WriteFileAtomic(Target, New);
                } catch (...) {
                    Saved = false;
                }
                Saved = Saved && ::write(Told[1], "d", 1) == 1;
                ::_exit(Saved ? 0 : 1);
            }
            ::close(Told[1]);
            char Said = 0;
            std::optional<Clock::duration> Took;
            if (::read(Told[0], &Said, 1) == 1) {
                const auto Began = Clock::now();
                if (Delay) {
                    std::this_thread::sleep_for(*Delay);
                    ::kill(Child, SIGKILL);
                } else if (::read(Told[0], &Said, 1) == 1) {
                    Took = Clock::now() - Began;
                }
            }
            ::close(Told[0]);
            int Status = 0;
            ::waitpid(Child, &Status, 0);
            return Status == 0 ? Took : std::nullopt;
        };
        // How long a save takes here (the middle of three), to spread the kills over all of it.
        std::vector<Clock::duration> Times;
        for (int I = 0; I < 3; ++I) {
            auto Took = Save(std::nullopt);
            ASSERT_TRUE(Took);
            Times.push_back(*Took);
        }
        std::sort(Times.begin(), Times.end());
        const auto Whole = Times[1] + Times[1] / 4;
        ASSERT_EQ(Contents(Target), New);
        WriteFileAtomic(Target, Old);

        constexpr int Kills = 80;
        int Before = 0; // killed before the rename: the old file stays
        int Left = 0;   // kills that left a temporary
        for (int I = 0; I < Kills; ++I) {
            std::uniform_int_distribution<long> Pick(0, long(Whole.count()));
            Save(Clock::duration(Pick(Random)));
            const std::string Now = Contents(Target);
            ASSERT_TRUE(Now == Old || Now == New) << "a partial file of " << Now.size() << " bytes";
            Before += Now == Old;
            std::vector<std::string> Names = Entries(Dir);
            for (const std::string& Name : Names)
                EXPECT_TRUE(Name == "form.dfm" || Name.starts_with(".form.dfm.mirage-")) << Name;
            Left += Names.size() > 1;
            WriteFileAtomic(Target, Old);
            ASSERT_EQ(Entries(Dir), std::vector<std::string>{"form.dfm"})
                << "the next save removes what the killed one left";
        }
        EXPECT_GT(Before, Kills / 8) << "the kills land during the save";
        if (Kind == TAtomicTemporary::Unnamed)
            EXPECT_LE(Left, Kills / 10) << Left << " of " << Kills << " kills left a temporary";
        else
            EXPECT_GT(Left, 0) << "a named temporary is left by a kill";
    }
    EXPECT_EQ(SetAtomicTemporaries(TAtomicTemporary::Unnamed), TAtomicTemporary::Unnamed)
        << "unnamed unless set";
}

// A save removes the temporaries of its own file that no writer holds, and nothing else: not
// one a writer is still writing, not the temporaries of another file, not a file of the user's
// with a name like one.
TEST(AtomicFile, ASaveRemovesOnlyTheTemporariesNoWriterHolds) {
    for (TAtomicTemporary Kind : BothKinds) {
        SCOPED_TRACE(KindName(Kind));
        TUseTemporaries Use(Kind);
        const std::string Dir = Folder("stale");
        const std::string Target = Dir + "/form.dfm";
        const std::vector<std::string> Kept = {
            ".form.dfm.backup",        ".form.dfm.mirage-Ab12C",   ".form.dfm.mirage-Ab12Cde",
            ".form.dfm.mirage-Ab-12C", ".other.dfm.mirage-Ab12Cd", "form.dfm.mirage-Ab12Cd",
            ".form.dfm.mirage-Held01"};
        for (const std::string& Name : Kept)
            std::ofstream(Dir + "/" + Name) << "kept";
        for (const char* Stale : {".form.dfm.mirage-Ab12Cd", ".form.dfm.mirage-zzzzzz"})
            std::ofstream(Dir + "/" + Stale) << "stale";
        fs::create_directory(Dir + "/.form.dfm.mirage-Folder");
        fs::create_symlink("form.dfm", Dir + "/.form.dfm.mirage-Link01");
        // A writer of another process would hold its temporary so.
        const int Held = ::open((Dir + "/.form.dfm.mirage-Held01").c_str(), O_RDONLY);
        ASSERT_EQ(::flock(Held, LOCK_EX), 0);
        // A save still being written when another save of the same file begins.
        TAtomicFile Slow(Target);
        Slow.Write(std::string_view("slow"));

        WriteFileAtomic(Target, std::string_view("quick"));
        std::vector<std::string> Expected = Kept;
        Expected.insert(Expected.end(),
                        {".form.dfm.mirage-Folder", ".form.dfm.mirage-Link01", "form.dfm"});
        std::sort(Expected.begin(), Expected.end());
        std::vector<std::string> Names = Entries(Dir);
        if (Kind == TAtomicTemporary::Named) {
            ASSERT_EQ(Names.size(), Expected.size() + 1) << "the slow save's temporary stays";
            Names.erase(std::find_if(Names.begin(), Names.end(), [&](const std::string& N) {
                return std::find(Expected.begin(), Expected.end(), N) == Expected.end();
            }));
        }
        EXPECT_EQ(Names, Expected);
        Slow.Commit();
        EXPECT_EQ(Contents(Target), "slow") << "the slow save ends as it would have";
        ::close(Held);
        WriteFileAtomic(Target, std::string_view("after"));
        Expected.erase(std::find(Expected.begin(), Expected.end(), ".form.dfm.mirage-Held01"));
        EXPECT_EQ(Entries(Dir), Expected) << "no longer held, it goes with the next save";
    }
}

static void LinksAndPipesIn(const std::string& Dir) {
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

// A link keeps being a link, to the file that now has the new contents; a pipe (as a device
// would) stays what it is and gets the bytes, where a temporary renamed over it would have put
// a file in its place.
TEST(AtomicFile, FollowsLinksAndWritesPipesAsTheyAre) {
    for (TAtomicTemporary Kind : BothKinds) {
        SCOPED_TRACE(KindName(Kind));
        TUseTemporaries Use(Kind);
        LinksAndPipesIn(Folder("links"));
    }
}
