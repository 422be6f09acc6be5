// The scan converter's polygons on their own: the winding rule, and which edges of a pixel
// count as inside.

#include <mirage/graphics/ScanConvert.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Rtl;

namespace {

// The covered pixels of a coverage, a row per line ('#' covered).
std::string Picture(const TCoverage& C) {
    std::string S;
    // Left and Top are inclusive, Right and Bottom exclusive, so the window {0, 0, 8, 6} gives six
    // rows of eight characters.
    const TRect& W = C.Window();
    for (int Y = W.Top; Y < W.Bottom; ++Y) {
        for (int X = W.Left; X < W.Right; ++X)
            S += C.Covered(X, Y) ? '#' : '.';
        // Every row ends in a newline, the last one too, so the expected pictures must end in one
        // as well: 6 rows of 9 characters, 54 in all.
        S += '\n';
    }
    return S;
}

TEST(ScanConvert, PolygonsFillByTheWindingRuleWithTheirTopAndLeftEdges) {
    struct TCase {
        const char* What;
        std::vector<TPoint64> Points;
        const char* Want; // the window is 8 x 6 at the origin
    };
    // An overlap wound twice the same way counts 2 and is in, where an even-odd rule would leave
    // it out; wound in opposite ways it counts 1 - 1 = 0 and is out. The paired rectangles are one
    // polygon: the bridge from (0, 0) to (2, 2) is walked back by the closing edge, so it cancels
    // and adds no pixels. In the triangle, row Y covers X < 6 - Y: (4, 1) is in, (5, 1) lies on
    // the slanted edge and is out.
    const TCase Cases[] = {
        {"a rectangle: its left and top edges are in, its right and bottom ones out",
         {{1, 1}, {5, 1}, {5, 4}, {1, 4}},
         "........\n"
         ".####...\n"
         ".####...\n"
         ".####...\n"
         "........\n"
         "........\n"},
        {"the same the other way round",
         {{1, 1}, {1, 4}, {5, 4}, {5, 1}},
         "........\n"
         ".####...\n"
         ".####...\n"
         ".####...\n"
         "........\n"
         "........\n"},
        {"a rectangle traced twice over itself, then once more in the other direction: wound "
         "once",
         {{1, 1},
          {5, 1},
          {5, 4},
          {1, 4},
          {1, 1},
          {5, 1},
          {5, 4},
          {1, 4},
          {1, 1},
          {1, 4},
          {5, 4},
          {5, 1}},
         "........\n"
         ".####...\n"
         ".####...\n"
         ".####...\n"
         "........\n"
         "........\n"},
        {"two rectangles wound the same way, overlapping: the overlap is in",
         {{0, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 0}, {2, 2}, {7, 2}, {7, 6}, {2, 6}, {2, 2}},
         "####....\n"
         "####....\n"
         "#######.\n"
         "#######.\n"
         "..#####.\n"
         "..#####.\n"},
        {"the second one wound the other way: the overlap is out",
         {{0, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 0}, {2, 2}, {2, 6}, {7, 6}, {7, 2}, {2, 2}},
         "####....\n"
         "####....\n"
         "##..###.\n"
         "##..###.\n"
         "..#####.\n"
         "..#####.\n"},
        {"a triangle: a pixel is in when its top-left corner is",
         {{0, 0}, {6, 0}, {0, 6}},
         "######..\n"
         "#####...\n"
         "####....\n"
         "###.....\n"
         "##......\n"
         "#.......\n"},
    };
    for (const TCase& Case : Cases) {
        // A new coverage for each case keeps one polygon's pixels out of the next picture.
        TCoverage C({0, 0, 8, 6});
        // The last point need not repeat the first: the plain rectangles list four corners and
        // rely on the closing edge.
        C.AddPolygon(Case.Points.data(), int(Case.Points.size()));
        EXPECT_EQ(Picture(C), Case.Want) << Case.What;
    }
}

} // namespace
