// The watched preview without a window: a form file saved again (renamed into place, written
// in place, removed and put back) replaces the form in the same headless backend when the
// virtual clock reaches the next look; a file that does not read keeps the last good form and
// draws the error over it until the file is mended.

#include <mirage/display/FormWatcher.h>

#include "TestSupport.h"
#include <mirage/base/FileIO.h>
#include <mirage/core/Timer.h>
#include <mirage/display/HeadlessBackend.h>
#include <mirage/graphics/Colors.h>
#include <mirage/graphics/Text.h>
#include <mirage/streaming/Streaming.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace Rtl;

namespace {

std::unique_ptr<TCustomForm> LoadFormFile(const std::string& Path) {
    std::unique_ptr<TComponent> Root(ReadFormFile(Path));
    auto* Form = dynamic_cast<TCustomForm*>(Root.get());
    if (!Form)
        throw EReadError(Path + ": not a form");
    Root.release();
    return std::unique_ptr<TCustomForm>(Form);
}

// A form of one colour and caption, 180 x 150 unless told; Extra goes in after Color, on line 6.
std::string FormText(const std::string& Caption, const std::string& Color,
                     const std::string& Extra = "", int Width = 180, int Height = 150) {
    return "object Watched: TForm\n"
           "  Caption = '" +
           Caption + "'\n  ClientWidth = " + std::to_string(Width) +
           "\n  ClientHeight = " + std::to_string(Height) + "\n  Color = " + Color + "\n" + Extra +
           "end\n";
}

TColor ColorAt(TCustomForm& Form, int X, int Y) {
    std::uint32_t P = Form.Surface().Pixels().At(X, Y);
    return TColor(((P & 0xFF) << 16) | (P & 0xFF00) | ((P >> 16) & 0xFF));
}

constexpr TColor BandRed = 0x0000C0;

using MirageTest::TPipeRescue;

struct TWatcherFixture : ::testing::Test {
    // One file a test: ctest runs them side by side.
    std::string Path = MirageTest::OutputPath(
        std::string("watch/") + ::testing::UnitTest::GetInstance()->current_test_info()->name() +
        ".dfm");
    std::unique_ptr<TFormWatcher> Watcher;
    std::unique_ptr<THeadlessBackend> Backend;
    int Reloads = 0;
    int Failures = 0;

    void SetUp() override {
        std::filesystem::create_directories(std::filesystem::path(Path).parent_path());
        WriteFileAtomic(Path, FormText("One", "clLime"));
        Watcher = std::make_unique<TFormWatcher>(Path, LoadFormFile);
        Backend = std::make_unique<THeadlessBackend>(Watcher->Form());
        Watcher->Watch(*Backend);
        Watcher->OnReloaded = [this](TCustomForm& F) {
            ++Reloads;
            EXPECT_EQ(&F, Backend->Form());
        };
        Watcher->OnFailed = [this](const std::string&) { ++Failures; };
        Backend->Paint();
    }
    void TearDown() override {
        // The backend goes first: the watcher owns the form it shows.
        Backend.reset();
        Watcher.reset();
    }
    // The clock moves past the next look at the file, and what is pending is painted.
    void NextLook() {
        Backend->Advance(250);
        Backend->Paint();
    }
};

TEST_F(TWatcherFixture, FollowsTheFileAndKeepsTheLastGoodFormWhileItIsBroken) {
    TCustomForm* First = &Watcher->Form();
    Backend->Advance(1000);
    EXPECT_EQ(Reloads, 0) << "an unchanged file is not read again";

    // Renamed into place, same size as before: another inode.
    WriteFileAtomic(Path, FormText("Two", "clAqua"));
    NextLook();
    ASSERT_EQ(Reloads, 1);
    TCustomForm* Second = &Watcher->Form();
    EXPECT_NE(Second, First);
    EXPECT_EQ(Backend->Form(), Second);
    EXPECT_EQ(Backend->Router().Form(), Second) << "input goes to the new form";
    EXPECT_EQ(Second->Caption(), "Two");
    EXPECT_EQ(ColorAt(*Second, 90, 75), clAqua);

    // Line 6, column 3: a property TForm does not have.
    WriteFileAtomic(Path, FormText("Three", "clYellow", "  Colour = clRed\n"));
    NextLook();
    EXPECT_EQ(Reloads, 1);
    EXPECT_EQ(Failures, 1);
    EXPECT_EQ(&Watcher->Form(), Second) << "the last good form stays";
    EXPECT_EQ(Second->Caption(), "Two");
    EXPECT_EQ(Watcher->Error().rfind(Path + ":6:3: ", 0), 0u) << Watcher->Error();
    const TRect Band = Watcher->BandRect();
    EXPECT_EQ(Band.Left, 0);
    EXPECT_EQ(Band.Width(), 180);
    EXPECT_GT(Band.Height(), 20) << "the long path wraps";
    EXPECT_LT(Band.Bottom, 150);
    EXPECT_EQ(ColorAt(*Second, 1, 1), BandRed);
    EXPECT_EQ(ColorAt(*Second, 179, Band.Bottom - 1), BandRed);
    EXPECT_EQ(ColorAt(*Second, 90, Band.Bottom), clAqua) << "the form under the band";
    int Lettered = 0;
    for (int Y = Band.Top; Y < Band.Bottom; ++Y)
        for (int X = 0; X < 180; ++X)
            Lettered += ColorAt(*Second, X, Y) == clWhite;
    EXPECT_GT(Lettered, 50) << "the message is written in the band";

    // A repaint of the form under the band brings the band back with it.
    Second->Invalidate();
    Backend->Paint();
    EXPECT_EQ(ColorAt(*Second, 1, 1), BandRed);
    Backend->Advance(1000);
    EXPECT_EQ(Failures, 1) << "a broken file is read once, not at every look";

    // Mended in place (not renamed), another size.
    {
        std::ofstream Out(Path, std::ios::binary | std::ios::trunc);
        Out << FormText("Four", "clFuchsia");
    }
    NextLook();
    ASSERT_EQ(Reloads, 2);
    EXPECT_TRUE(Watcher->Error().empty());
    EXPECT_TRUE(Watcher->BandRect().IsEmpty());
    EXPECT_EQ(Watcher->Form().Caption(), "Four");
    EXPECT_EQ(ColorAt(Watcher->Form(), 1, 1), clFuchsia) << "no band once mended";
}

// A loader that reads nothing is a failure too, at the first read (nothing to show) and at a
// later one (the last good form stays); a long error fills six lines of the band at most.
TEST(FormWatcher, ALoaderThatReadsNothingFailsAndALongErrorKeepsToSixLines) {
    std::function<std::unique_ptr<TCustomForm>(const std::string&)> Next;
    auto Loader = [&](const std::string& Path) { return Next(Path); };
    Next = [](const std::string&) { return std::unique_ptr<TCustomForm>(); };
    try {
        TFormWatcher Watcher("nothing.dfm", Loader);
        ADD_FAILURE() << "a watch began with no form";
    } catch (const EReadError& E) {
        EXPECT_STREQ(E.what(), "nothing.dfm: no form was read");
    }

    Next = [](const std::string&) {
        auto Form = std::make_unique<TForm>(nullptr);
        Form->SetClientWidth(200);
        Form->SetClientHeight(400);
        return std::unique_ptr<TCustomForm>(std::move(Form));
    };
    TFormWatcher Watcher("form.dfm", Loader);
    THeadlessBackend Backend(Watcher.Form());
    Watcher.Watch(Backend);
    TCustomForm* First = &Watcher.Form();
    Next = [](const std::string&) { return std::unique_ptr<TCustomForm>(); };
    Watcher.Reload();
    EXPECT_EQ(Watcher.Error(), "form.dfm: no form was read");
    EXPECT_EQ(&Watcher.Form(), First);
    const int OneLine = Watcher.BandRect().Height();

    auto Words = [](int Count) {
        std::string Text;
        for (int I = 0; I < Count; ++I)
            Text += "word" + std::to_string(I) + " ";
        return Text;
    };
    auto FailWith = [&](const std::string& Message) {
        Next = [Message](const std::string&) -> std::unique_ptr<TCustomForm> {
            throw EReadError(Message);
        };
        Watcher.Reload();
        EXPECT_EQ(Watcher.Error(), Message);
        return Watcher.BandRect().Height();
    };
    TFont Bold;
    Bold.SetStyle(FontStyleBit(TFontStyle::fsBold));
    const int LineHeight = MeasureText(Bold, "Ag").cy;
    EXPECT_EQ(FailWith(Words(200)), OneLine + 5 * LineHeight) << "six lines";
    EXPECT_EQ(FailWith(Words(400)), OneLine + 5 * LineHeight) << "six lines, however long";
    // Lines break at blanks: three words of some 110 pixels each take three lines of the
    // 200-pixel form, where breaking inside words would have taken two.
    std::string Word;
    while (MeasureText(Bold, Word).cx < 110)
        Word += 'W';
    ASSERT_LT(MeasureText(Bold, Word).cx, 125);
    EXPECT_EQ(FailWith(Word + " " + Word + " " + Word), OneLine + 2 * LineHeight);
}

TEST_F(TWatcherFixture, RemovedFileIsAnErrorUntilItIsBack) {
    ASSERT_EQ(std::remove(Path.c_str()), 0);
    NextLook();
    EXPECT_EQ(Failures, 1);
    EXPECT_NE(Watcher->Error().find(Path), std::string::npos) << Watcher->Error();
    EXPECT_EQ(ColorAt(Watcher->Form(), 1, 1), BandRed);
    EXPECT_EQ(Watcher->Form().Caption(), "One");

    WriteFileAtomic(Path, FormText("Back", "clLime"));
    NextLook();
    EXPECT_EQ(Reloads, 1);
    EXPECT_EQ(Watcher->Form().Caption(), "Back");
    EXPECT_EQ(ColorAt(Watcher->Form(), 1, 1), clLime);
}

// A pipe renamed into the file's place is refused at the next look, without waiting for a
// writer, and the last good form stays under the band; a watch cannot begin on one either.
TEST_F(TWatcherFixture, APipeInTheFilesPlaceIsRefusedWithoutWaiting) {
    const std::string Fifo = Path + ".fifo";
    std::remove(Fifo.c_str());
    ASSERT_EQ(::mkfifo(Fifo.c_str(), 0600), 0);
    ASSERT_EQ(std::rename(Fifo.c_str(), Path.c_str()), 0);
    {
        TPipeRescue Rescue(Path);
        NextLook();
        EXPECT_FALSE(Rescue.Came()) << "the look waited for a writer";
    }
    EXPECT_EQ(Reloads, 0);
    EXPECT_EQ(Failures, 1);
    EXPECT_EQ(Watcher->Error(), "cannot read " + Path + ": it is a pipe, not a regular file");
    EXPECT_EQ(Watcher->Form().Caption(), "One");
    EXPECT_EQ(ColorAt(Watcher->Form(), 1, 1), BandRed);
    {
        TPipeRescue Rescue(Path);
        EXPECT_THROW(TFormWatcher(Path, LoadFormFile), EReadError);
        EXPECT_FALSE(Rescue.Came()) << "the first read waited for a writer";
    }

    // A file in its place again.
    ASSERT_EQ(std::remove(Path.c_str()), 0);
    WriteFileAtomic(Path, FormText("Back", "clLime"));
    NextLook();
    EXPECT_EQ(Reloads, 1);
    EXPECT_EQ(Watcher->Form().Caption(), "Back");
    EXPECT_EQ(ReadTextFileBounded("/dev/null").size(), 0u) << "other reads take devices still";
}

// A window the user resized keeps its size through reloads (a broken one between them too)
// while the file's own size stays; a file that sizes its form anew, or a form that cannot be
// resized, gives the window the file's size (either side of it anew is enough).
TEST_F(TWatcherFixture, AReloadKeepsTheSizeTheUserGaveTheWindow) {
    struct TCase {
        const char* What;
        std::string Text;
        int Width, Height; // of the form shown after the reload
    };
    const TCase Cases[] = {
        {"the file's size unchanged", FormText("Two", "clAqua"), 300, 200},
        {"broken", FormText("Bad", "clAqua", "  Colour = clRed\n"), 300, 200},
        {"mended, the same size", FormText("Three", "clYellow"), 300, 200},
        {"only its width anew", FormText("Four", "clAqua", "", 220, 150), 220, 150},
        {"the new size kept", FormText("Five", "clYellow", "", 220, 150), 300, 200},
        {"only its height anew", FormText("Five", "clAqua", "", 220, 170), 220, 170},
        {"a form that cannot be resized",
         FormText("Six", "clLime", "  BorderStyle = bsSingle\n", 220, 170), 220, 170},
    };
    Backend->Resize(300, 200);
    Backend->Paint();
    for (const TCase& C : Cases) {
        WriteFileAtomic(Path, C.Text);
        NextLook();
        TCustomForm& F = Watcher->Form();
        EXPECT_EQ(F.ClientWidth(), C.Width) << C.What;
        EXPECT_EQ(F.ClientHeight(), C.Height) << C.What;
        EXPECT_EQ(F.Surface().Width(), C.Width) << C.What << ": the surface follows";
        // The user enlarges the window again before the next save.
        Backend->Resize(300, 200);
        Backend->Paint();
    }
    EXPECT_EQ(Reloads, 6);
    EXPECT_EQ(ColorAt(Watcher->Form(), 219, 169), clLime);
}

TEST_F(TWatcherFixture, TimerInTheWatchedFormRunsAndGoesWithItsForm) {
    const std::string Timer = "  object Timer1: TTimer\n    Interval = 100\n  end\n";
    const int Before = ApplicationTimers().Count();
    WriteFileAtomic(Path, FormText("Timed", "clLime", Timer));
    NextLook();
    ASSERT_EQ(Reloads, 1);
    EXPECT_EQ(ApplicationTimers().Count(), Before + 1);
    WriteFileAtomic(Path, FormText("Untimed", "clLime"));
    NextLook();
    ASSERT_EQ(Reloads, 2);
    EXPECT_EQ(ApplicationTimers().Count(), Before) << "the old form's timer went with it";
}

} // namespace
