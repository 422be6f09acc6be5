/*
 * Gives tests their file paths and their ways of looking at a surface. CompareWithGolden and
 * CompareSurfaces report through a string that is empty on a match and otherwise says what
 * differs, so a test can print it as it is. Picture turns pixels into letters, and TPipeRescue
 * runs a thread that frees a read stuck on a pipe.
 */
#include "TestSupport.h"

#include <mirage/graphics/Png.h>

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <sstream>
#include <unistd.h>
#include <vector>

namespace MirageTest {

std::string SourcePath(const std::string& Relative) {
    return std::string(MIRAGE_SOURCE_DIR) + "/" + Relative;
}

std::string OutputPath(const std::string& Name) {
    std::filesystem::path Dir = std::filesystem::path(MIRAGE_BINARY_DIR) / "test-output";
    std::filesystem::create_directories(Dir);
    return (Dir / Name).string();
}

std::string CompareWithGolden(const Rtl::TSurface& Surface, const std::string& Golden,
                              TGoldenTolerance Tolerance) {
    std::string GoldenPath = SourcePath("tests/" + Golden);
    const char* Update = std::getenv("MIRAGE_UPDATE_GOLDEN");
    // Only the exact value "1" rewrites the image. Nothing is compared then, so the call counts as
    // a match.
    if (Update && std::string(Update) == "1") {
        std::filesystem::create_directories(std::filesystem::path(GoldenPath).parent_path());
        Rtl::WritePng(GoldenPath, Surface);
        return {};
    }
    std::string Stem = std::filesystem::path(Golden).stem().string();
    auto Fail = [&](const std::string& Why) {
        Rtl::WritePng(OutputPath(Stem + ".actual.png"), Surface);
        return Golden + ": " + Why + " (actual written to " + OutputPath(Stem + ".actual.png") +
               ")";
    };
    if (!std::filesystem::exists(GoldenPath))
        return Fail("golden image missing; run with MIRAGE_UPDATE_GOLDEN=1 to create it");
    Rtl::TPngImage Want = Rtl::ReadPng(GoldenPath);
    // Checked before the pixel loop, which uses the same coordinates for both images.
    if (Want.Width != Surface.Width || Want.Height != Surface.Height) {
        std::ostringstream S;
        S << "size " << Surface.Width << "x" << Surface.Height << ", golden " << Want.Width << "x"
          << Want.Height;
        return Fail(S.str());
    }
    std::vector<std::uint32_t> Diff(std::size_t(Want.Width) * std::size_t(Want.Height), 0);
    int Bad = 0;
    int Worst = 0;
    for (int Y = 0; Y < Want.Height; ++Y)
        for (int X = 0; X < Want.Width; ++X) {
            std::uint32_t A = Surface.At(X, Y) & 0xFFFFFF;
            std::uint32_t B = Want.Pixels[std::size_t(Y) * std::size_t(Want.Width) + X] & 0xFFFFFF;
            int D = 0;
            // D is the largest difference among the three low bytes: 0x102030 against 0x102433
            // differs by 0, 4 and 3, so D is 4.
            for (int Shift = 0; Shift < 24; Shift += 8)
                D = std::max(D, std::abs(int((A >> Shift) & 0xFF) - int((B >> Shift) & 0xFF)));
            Worst = std::max(Worst, D);
            if (D > Tolerance.PerChannel) {
                ++Bad;
                Diff[std::size_t(Y) * std::size_t(Want.Width) + X] = 0xFF0000;
            }
        }
    if (Bad <= Tolerance.MaxDiffPixels)
        return {};
    // Wraps the memory of Diff, which has to live until the image is written.
    Rtl::TSurface DiffSurface{Diff.data(), Want.Width, Want.Height, Want.Width};
    Rtl::WritePng(OutputPath(Stem + ".diff.png"), DiffSurface);
    std::ostringstream S;
    S << Bad << " pixels differ by more than " << Tolerance.PerChannel << " (worst " << Worst
      << ", allowed " << Tolerance.MaxDiffPixels << " pixels)";
    return Fail(S.str());
}

std::string CompareSurfaces(const Rtl::TSurface& A, const Rtl::TSurface& B) {
    if (A.Width != B.Width || A.Height != B.Height)
        return "sizes differ";
    int Count = 0;
    std::ostringstream First;
    // Count goes up for each differing pixel, but its old value is 0 just once, so First names a
    // single place, the first in row order.
    for (int Y = 0; Y < A.Height; ++Y)
        for (int X = 0; X < A.Width; ++X)
            if ((A.At(X, Y) & 0xFFFFFF) != (B.At(X, Y) & 0xFFFFFF) && Count++ == 0)
                First << "first at (" << X << ", " << Y << ")";
    if (Count == 0)
        return {};
    return std::to_string(Count) + " pixels differ, " + First.str();
}

std::vector<std::string> Picture(const Rtl::TSurface& S,
                                 const std::map<std::uint32_t, char>& Legend) {
    std::vector<std::string> Rows;
    for (int Y = 0; Y < S.Height; ++Y) {
        std::string Row;
        for (int X = 0; X < S.Width; ++X) {
            // Looks up the whole pixel value, top byte included, unlike the comparisons above.
            auto It = Legend.find(S.At(X, Y));
            Row += It == Legend.end() ? '?' : It->second;
        }
        Rows.push_back(Row);
    }
    return Rows;
}

// The thread starts in the initializer and uses both flags at once, which works because FThread is
// declared after them. It waits about five seconds, in steps of 10 ms so that it notices FDone
// soon.
TPipeRescue::TPipeRescue(std::string Fifo)
    : FThread([this, Fifo = std::move(Fifo)] {
          for (int I = 0; I < 500 && !FDone; ++I)
              std::this_thread::sleep_for(std::chrono::milliseconds(10));
          if (!FDone) {
              // Set before the open, so that a reader it wakes already finds Came() true.
              FCame = true;
              // With O_NONBLOCK the open fails when nobody reads the pipe, instead of blocking
              // this thread and with it the join.
              if (int W = ::open(Fifo.c_str(), O_WRONLY | O_NONBLOCK); W >= 0)
                  ::close(W);
          }
      }) {}

TPipeRescue::~TPipeRescue() {
    FDone = true;
    // Destroying a thread that is still joinable would end the program.
    FThread.join();
}

} // namespace MirageTest
