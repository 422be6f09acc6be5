#pragma once
// Helpers shared by the tests: paths, surfaces filled with sentinels, golden-image comparison.

#include <mirage/graphics/Surface.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace MirageTest {

// A path inside the source tree (examples, golden images).
std::string SourcePath(const std::string& Relative);
// A path inside the build tree for files a test writes (actual and diff images).
std::string OutputPath(const std::string& Name);

struct TGoldenTolerance {
    int PerChannel = 0;    // largest difference allowed in one channel
    int MaxDiffPixels = 0; // how many pixels may exceed it
};

// Compares a surface with tests/<Golden> (a PNG). On a mismatch writes <name>.actual.png and
// <name>.diff.png into the build tree and returns a message; an empty string means it matched.
// With MIRAGE_UPDATE_GOLDEN=1 the golden file is (re)written from the surface instead.
std::string CompareWithGolden(const Rtl::TSurface& Surface, const std::string& Golden,
                              TGoldenTolerance Tolerance = {});

// Pixel-exact comparison of two surfaces (X bytes ignored): "" when equal, else where they differ.
std::string CompareSurfaces(const Rtl::TSurface& A, const Rtl::TSurface& B);

// Renders a surface as rows of characters through a pixel -> character legend ('?' for a pixel
// the legend does not know).
std::vector<std::string> Picture(const Rtl::TSurface& S,
                                 const std::map<std::uint32_t, char>& Legend);

// Should a read wait for a writer of the pipe at Fifo, a writer comes after a few seconds and
// the read goes on, so that a test fails on what it read instead of hanging.
class TPipeRescue {
public:
    explicit TPipeRescue(std::string Fifo);
    ~TPipeRescue();
    TPipeRescue(const TPipeRescue&) = delete;
    TPipeRescue& operator=(const TPipeRescue&) = delete;
    // Whether the writer had to come: the read waited.
    bool Came() const { return FCame; }

private:
    std::atomic<bool> FDone{false};
    std::atomic<bool> FCame{false};
    std::thread FThread;
};

} // namespace MirageTest
