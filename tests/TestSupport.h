#pragma once
// Helpers shared by the tests: paths, surfaces filled with sentinels, golden-image comparison.

#include <mirage/graphics/Surface.h>

#include <cstdint>
#include <string>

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

} // namespace MirageTest
