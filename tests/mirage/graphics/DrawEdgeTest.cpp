/*
 * Both tests here run DrawEdge on small in-memory surfaces filled with a sentinel, turn the pixels
 * into rows of letters and compare them with pictures written in the source. TSchemeGuard sets the
 * system colours first, and Picture looks the same colours up for its legend, so a guard has to
 * live from before the drawing until after the comparison. A table covers edges, flags and the
 * adjusted rectangle, and a second test covers origin, clip, a null handle and an empty rectangle.
 */
#include <mirage/graphics/Canvas.h>
#include <mirage/graphics/Colors.h>
#include <mirage/graphics/DeviceContext.h>

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

using namespace Rtl;

namespace {

constexpr std::uint32_t Sentinel = 0x7F123456; // X byte set: DrawEdge never writes that

// Distinct values for every colour DrawEdge may take, so each one shows by its letter.
struct TSchemeGuard {
    TSchemeGuard() {
        SetSysColor(COLOR_BTNHIGHLIGHT, RGB(0xF0, 0xF0, 0xF1)); // H
        SetSysColor(COLOR_BTNSHADOW, RGB(0x80, 0x80, 0x81));    // S
        SetSysColor(COLOR_3DLIGHT, RGB(0xD0, 0xD0, 0xD1));      // L
        SetSysColor(COLOR_3DDKSHADOW, RGB(0x10, 0x10, 0x11));   // D
        SetSysColor(COLOR_BTNFACE, RGB(0xC0, 0xC0, 0xC1));      // F
        SetSysColor(COLOR_WINDOW, RGB(0xFE, 0xFE, 0xFE));       // W
        SetSysColor(COLOR_WINDOWFRAME, RGB(0x01, 0x01, 0x01));  // K
    }
    // The colours are shared beyond this object, so they are reset here even when a failed
    // assertion leaves the test early.
    ~TSchemeGuard() { ResetSysColors(); }
};

std::vector<std::string> Picture(const TSurface& S) {
    // Built on every call, so the colours are looked up while the test's guard is in force. A
    // legend kept from before the guard would map other pixel values.
    const std::map<std::uint32_t, char> Legend = {
        {Sentinel, '.'},
        {ColorToPixel(clBtnHighlight), 'H'},
        {ColorToPixel(clBtnShadow), 'S'},
        {ColorToPixel(cl3DLight), 'L'},
        {ColorToPixel(cl3DDkShadow), 'D'},
        {ColorToPixel(clBtnFace), 'F'},
        {ColorToPixel(clWindow), 'W'},
        {ColorToPixel(clWindowFrame), 'K'},
    };
    return MirageTest::Picture(S, Legend);
}

struct TEdgeCase {
    const char* Name;
    int W, H;
    unsigned Edge, Flags;
    std::vector<std::string> Want;
    TRect Adjusted; // the rectangle afterwards (unchanged without BF_ADJUST)
};

TEST(DrawEdge, PixelsAndAdjustedRectangles) {
    TSchemeGuard Scheme;
    // The right and bottom lines own the corners they share with the top and left, which is why a
    // 1x1 raised edge shows S and not H. In Raised5x4Adjust two rings take two pixels from each
    // side, so (0, 0, 5, 4) becomes (2, 2, 3, 2), which has no height left. Flat and FlatMiddle
    // give one picture in two ways: the F pixels are the inner ring in the first and the filled
    // middle in the second.
    const TEdgeCase Cases[] = {
        {"RaisedInner1x1", 1, 1, BDR_RAISEDINNER, BF_RECT, {"S"}, Rect(0, 0, 1, 1)},
        {"RaisedInner2x2", 2, 2, BDR_RAISEDINNER, BF_RECT, {"HS", "SS"}, Rect(0, 0, 2, 2)},
        {"RaisedInner5x4",
         5,
         4,
         BDR_RAISEDINNER,
         BF_RECT,
         {"HHHHS", "H...S", "H...S", "SSSSS"},
         Rect(0, 0, 5, 4)},
        {"SunkenOuter1x1", 1, 1, BDR_SUNKENOUTER, BF_RECT, {"H"}, Rect(0, 0, 1, 1)},
        {"SunkenOuter2x2", 2, 2, BDR_SUNKENOUTER, BF_RECT, {"SH", "HH"}, Rect(0, 0, 2, 2)},
        {"SunkenOuter5x4",
         5,
         4,
         BDR_SUNKENOUTER,
         BF_RECT,
         {"SSSSH", "S...H", "S...H", "HHHHH"},
         Rect(0, 0, 5, 4)},
        {"RaisedOuter5x4",
         5,
         4,
         BDR_RAISEDOUTER,
         BF_RECT,
         {"LLLLD", "L...D", "L...D", "DDDDD"},
         Rect(0, 0, 5, 4)},
        {"SunkenInner5x4",
         5,
         4,
         BDR_SUNKENINNER,
         BF_RECT,
         {"DDDDL", "D...L", "D...L", "LLLLL"},
         Rect(0, 0, 5, 4)},
        {"Raised5x4Adjust",
         5,
         4,
         EDGE_RAISED,
         BF_RECT | BF_ADJUST,
         {"LLLLD", "LHHSD", "LSSSD", "DDDDD"},
         Rect(2, 2, 3, 2)},
        {"Sunken6x5Middle",
         6,
         5,
         EDGE_SUNKEN,
         BF_RECT | BF_MIDDLE | BF_ADJUST,
         {"SSSSSH", "SDDDLH", "SDFFLH", "SLLLLH", "HHHHHH"},
         Rect(2, 2, 4, 3)},
        {"EtchedNoMiddle",
         6,
         5,
         EDGE_ETCHED,
         BF_RECT,
         {"SSSSSH", "SHHHSH", "SH..SH", "SSSSSH", "HHHHHH"},
         Rect(0, 0, 6, 5)},
        {"RaisedInnerAdjust",
         5,
         4,
         BDR_RAISEDINNER,
         BF_RECT | BF_ADJUST,
         {"HHHHS", "H...S", "H...S", "SSSSS"},
         Rect(1, 1, 4, 3)},
        {"TopLeftOnly",
         4,
         3,
         EDGE_RAISED,
         BF_TOPLEFT | BF_ADJUST,
         {"LLLL", "LHHH", "LH.."},
         Rect(2, 2, 4, 3)},
        {"BottomRightOnly",
         4,
         3,
         BDR_RAISEDINNER,
         BF_BOTTOMRIGHT | BF_ADJUST,
         {"...S", "...S", "SSSS"},
         Rect(0, 0, 3, 2)},
        {"Flat",
         5,
         4,
         EDGE_SUNKEN,
         BF_RECT | BF_FLAT,
         {"SSSSS", "SFFFS", "SFFFS", "SSSSS"},
         Rect(0, 0, 5, 4)},
        {"FlatMiddle",
         5,
         4,
         BDR_SUNKENOUTER,
         BF_RECT | BF_FLAT | BF_MIDDLE,
         {"SSSSS", "SFFFS", "SFFFS", "SSSSS"},
         Rect(0, 0, 5, 4)},
        {"Mono",
         5,
         4,
         EDGE_RAISED,
         BF_RECT | BF_MONO | BF_MIDDLE,
         {"KKKKK", "KWWWK", "KWWWK", "KKKKK"},
         Rect(0, 0, 5, 4)},
    };
    for (const TEdgeCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        std::vector<std::uint32_t> Bits(std::size_t(Case.W * Case.H), Sentinel);
        TSurface S{Bits.data(), Case.W, Case.H, Case.W};
        TCanvas C;
        C.Attach(S);
        // DrawEdge may change R in place, so it is compared afterwards in every case. Without
        // BF_ADJUST it must still be the whole surface.
        TRect R = Rect(0, 0, Case.W, Case.H);
        EXPECT_TRUE(DrawEdge(C.Handle(), R, Case.Edge, Case.Flags));
        EXPECT_EQ(Picture(S), Case.Want);
        EXPECT_EQ(R, Case.Adjusted);
        for (std::uint32_t P : Bits) {
            if (P != Sentinel) {
                EXPECT_EQ(P >> 24, 0u) << "X byte of a painted pixel";
            }
        }
    }
}

TEST(DrawEdge, FollowsTheDeviceContextsOriginAndClip) {
    TSchemeGuard Scheme;
    std::vector<std::uint32_t> Bits(6 * 5, Sentinel);
    TSurface S{Bits.data(), 6, 5, 6};
    TCanvas C;
    // The origin moves R to (1, 1, 5, 4) on the surface, while the clip is already in surface
    // coordinates and ends above row 3. The bottom line of S would fall on row 3, so it is missing
    // from the picture.
    C.Attach(S, {1, 1}, Rect(1, 1, 6, 3));
    TRect R = Rect(0, 0, 4, 3);
    EXPECT_TRUE(DrawEdge(C.Handle(), R, BDR_RAISEDINNER, BF_RECT | BF_MIDDLE));
    EXPECT_EQ(Picture(S),
              (std::vector<std::string>{"......", ".HHHS.", ".HFFS.", "......", "......"}));
    EXPECT_FALSE(DrawEdge(nullptr, R, BDR_RAISEDINNER, BF_RECT));

    // An empty rectangle draws nothing, not even its middle.
    std::fill(Bits.begin(), Bits.end(), Sentinel);
    R = Rect(2, 1, 2, 3);
    // Left equals right, so there is no width, though part of its height lies inside the clip. The
    // call still reports success, and all 6 x 5 = 30 pixels keep the sentinel.
    EXPECT_TRUE(DrawEdge(C.Handle(), R, EDGE_RAISED, BF_RECT | BF_MIDDLE));
    EXPECT_EQ(std::count(Bits.begin(), Bits.end(), Sentinel), 30);
}

} // namespace
