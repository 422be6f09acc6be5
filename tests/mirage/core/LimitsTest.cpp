// Sizes beyond the bitmap limit: a control whose painted part, or a form whose surface, would
// need more pixels than a bitmap may hold. The paint (or the resize) raises EOutOfResources to its
// caller, naming the control, and the form is left whole: canvases off the surface, a dirty
// region inside the form, and painting works again once the control has been made smaller. A
// control far bigger than the limit paints the part of it that lies on the form.

#include "TestSupport.h"
#include <mirage/controls/MiraCtrl.h>
#include <mirage/core/Forms.h>
#include <mirage/display/HeadlessBackend.h>

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace Rtl;
using namespace MiraCtrl;

namespace {

// A form of its default size, 320 x 240, under a limit that holds its surface with a little room
// to spare, but not a surface twice its size.
constexpr int FormW = 320, FormH = 240;
constexpr std::size_t Limit = std::size_t(FormW) * FormH * 4 + 4096;
// Set once the form has its surface: holds the overlay of a small control (up to 100 x 100), but
// not that of a control covering most of the form.
constexpr std::size_t PaintLimit = std::size_t(100) * 100 * 4;

struct TBigControl {
    const char* Name;
    std::function<TControl*(TComponent*)> Make;
};

const TBigControl BigControls[] = {
    {"MirageButton", [](TComponent* O) -> TControl* { return new TMirageButton(O); }},
    {"FlatSpeedButton",
     [](TComponent* O) -> TControl* {
         auto* B = new TMiraSpeedBtn(O);
         B->SetFlat(true);
         return B;
     }},
    // Not flat: no overlay, but the dithered face of a latched button is a bitmap too.
    {"DownSpeedButton",
     [](TComponent* O) -> TControl* {
         auto* B = new TMiraSpeedBtn(O);
         B->SetGroupIndex(1);
         B->SetDown(true);
         return B;
     }},
    {"TransparentLabel",
     [](TComponent* O) -> TControl* {
         auto* L = new TMirageLabel(O);
         L->SetAutoSize(false);
         L->SetTransparent(true);
         return L;
     }},
};

// How the paint is asked for; each raises to its caller.
struct TPaintWay {
    const char* Name;
    std::function<void(TForm&, TControl&, THeadlessBackend&)> Paint;
};

const TPaintWay PaintWays[] = {
    {"Update", [](TForm& F, TControl&, THeadlessBackend&) { F.Update(); }},
    {"PaintAll", [](TForm& F, TControl&, THeadlessBackend&) { F.PaintAll(); }},
    {"ControlRepaint", [](TForm&, TControl& C, THeadlessBackend&) { C.Repaint(); }},
    {"FormRepaint", [](TForm& F, TControl&, THeadlessBackend&) { F.Repaint(); }},
    {"BackendIdle", [](TForm&, TControl&, THeadlessBackend& H) { H.Paint(); }},
};

struct LimitFixture {
    std::size_t OldLimit = GetBitmapLimit();
    explicit LimitFixture(std::size_t Bytes = Limit) { SetBitmapLimit(Bytes); }
    ~LimitFixture() { SetBitmapLimit(OldLimit); }
    LimitFixture(const LimitFixture&) = delete;
    LimitFixture& operator=(const LimitFixture&) = delete;
};

void ExpectRegionInside(const TForm& F) {
    for (const TRect& R : F.DirtyRegion()) {
        EXPECT_FALSE(R.IsEmpty());
        EXPECT_EQ(IntersectRect(R, F.ClientRect()), R) << "dirty rectangle outside the form";
    }
}

// The surface as the paint cycle left it equals a full repaint of the form. The copy is no
// bitmap, so it is taken under a limit too low for one of the form's size.
std::string SurfaceIsUpToDate(TForm& F) {
    const TSurface Now = F.Surface().Pixels();
    std::vector<std::uint32_t> Copy;
    for (int Y = 0; Y < Now.Height; ++Y)
        Copy.insert(Copy.end(), Now.Row(Y), Now.Row(Y) + Now.Width);
    F.PaintAll();
    return MirageTest::CompareSurfaces(TSurface{Copy.data(), Now.Width, Now.Height, Now.Width},
                                       F.Surface().Pixels());
}

using TLimitCase = std::tuple<int, int>;
struct OverLimitPaint : ::testing::TestWithParam<TLimitCase> {};

} // namespace

TEST_P(OverLimitPaint, RaisesToTheCallerAndTheFormRecovers) {
    const TBigControl& Kind = BigControls[std::get<0>(GetParam())];
    const TPaintWay& Way = PaintWays[std::get<1>(GetParam())];
    LimitFixture Limited;
    TForm F(nullptr);
    F.SetBounds(0, 0, FormW, FormH);
    F.SetColor(clWhite);
    THeadlessBackend H(F);
    auto* Neighbour = new TMirageButton(&F);
    Neighbour->SetBounds(270, 200, 40, 30);
    Neighbour->SetParent(&F);
    TControl* Big = Kind.Make(&F);
    Big->SetName("Big");
    Big->SetCaption("Big");
    Big->SetBounds(20, 20, 400, 300);
    Big->SetParent(&F);
    // Above the big one, so the paint that fails has not reached it yet.
    auto* Over = new TMirageButton(&F);
    Over->SetBounds(30, 30, 40, 30);
    Over->SetParent(&F);
    LimitFixture Lowered(PaintLimit);

    try {
        Way.Paint(F, *Big, H);
        ADD_FAILURE() << "the paint raised nothing";
    } catch (const EOutOfResources& E) {
        const std::string Who = "Big: " + Big->ClassName() + ": ";
        EXPECT_EQ(std::string(E.what()).rfind(Who, 0), 0u) << E.what();
    }
    for (TControl* C : std::initializer_list<TControl*>{&F, Neighbour, Big, Over})
        EXPECT_FALSE(C->ControlCanvas()->Attached()) << C->ClassName() << " left on the surface";
    EXPECT_TRUE(F.HasPendingPaint()) << "what was not painted is still owed";
    ExpectRegionInside(F);
    EXPECT_THROW(Way.Paint(F, *Big, H), EOutOfResources) << "the same paint fails the same way";

    // Smaller, it paints, and so does everything the failed paints left undone.
    Big->SetBounds(20, 20, 60, 40);
    EXPECT_NO_THROW(H.Paint());
    EXPECT_FALSE(F.HasPendingPaint());
    EXPECT_EQ(SurfaceIsUpToDate(F), "");
    EXPECT_NO_THROW(Way.Paint(F, *Big, H));
    EXPECT_NO_THROW(F.PaintAll());
}

INSTANTIATE_TEST_SUITE_P(ControlsAndWays, OverLimitPaint,
                         ::testing::Combine(::testing::Range(0, int(std::size(BigControls))),
                                            ::testing::Range(0, int(std::size(PaintWays)))),
                         [](const ::testing::TestParamInfo<TLimitCase>& I) {
                             return std::string(BigControls[std::get<0>(I.param)].Name) + "_" +
                                    PaintWays[std::get<1>(I.param)].Name;
                         });

// Under the default limit, each kind of control at 20000 x 20000, far more than a bitmap may
// hold, paints the part of it that lies on the form; painted in tiles, the form is the same as
// painted whole.
TEST(HugeControl, PaintsThePartOnTheFormAlsoInTiles) {
    constexpr int Huge = 20000;
    ASSERT_GT(std::size_t(Huge) * Huge * 4, GetBitmapLimit());
    for (const TBigControl& Kind : BigControls) {
        SCOPED_TRACE(Kind.Name);
        TForm F(nullptr);
        F.SetBounds(0, 0, FormW, FormH);
        F.SetColor(clWhite);
        TControl* C = Kind.Make(&F);
        C->SetCaption("Huge");
        C->SetBounds(-Huge / 2 + FormW / 2, -Huge / 2 + FormH / 2, Huge, Huge);
        C->SetParent(&F);
        ASSERT_NO_THROW(F.PaintAll());
        for (int Y = 0; Y < FormH; Y += 37)
            for (int X = 0; X < FormW; X += 53)
                ASSERT_NO_THROW(F.PaintRect(Bounds(X, Y, 53, 37)));
        EXPECT_EQ(SurfaceIsUpToDate(F), "");
    }
}

// A release that puts a grouped button down repaints it at once: the error comes out of the
// router's call, and the next events are handled as usual.
TEST(OverLimitInput, ReleaseThatRepaintsRaisesAndInputCarriesOn) {
    LimitFixture Limited;
    TForm F(nullptr);
    F.SetBounds(0, 0, FormW, FormH);
    THeadlessBackend H(F);
    auto* Big = new TMirageButton(&F);
    Big->SetBounds(10, 10, 400, 300);
    Big->SetGroupIndex(1);
    Big->SetParent(&F);
    int Clicks = 0;
    Big->OnClick = [&](TObject*) { ++Clicks; };
    LimitFixture Lowered(PaintLimit);
    EXPECT_THROW(H.Paint(), EOutOfResources);

    H.Move(50, 50);
    H.Press(TMouseButton::mbLeft, 50, 50);
    EXPECT_THROW(H.Release(TMouseButton::mbLeft, 50, 50), EOutOfResources);
    EXPECT_TRUE(Big->Down()) << "the model changed before the paint";
    EXPECT_FALSE(Big->Tracking());
    EXPECT_EQ(H.Router().Captured(), nullptr);
    EXPECT_EQ(H.Router().ButtonsHeld(), 0);
    EXPECT_FALSE(Big->Canvas().Attached());

    Big->SetBounds(10, 10, 60, 40);
    H.Paint();
    H.Click(20, 20); // raises nothing now; AllowAllUp is false, so it stays down
    EXPECT_TRUE(Big->Down());
    EXPECT_EQ(Clicks, 1) << "the first release raised before its Click";
    EXPECT_FALSE(F.HasPendingPaint());
    EXPECT_EQ(SurfaceIsUpToDate(F), "");
}

// A size the form's surface cannot have is refused as a whole: the form keeps the size it had,
// its surface matches it, and it paints as before.
TEST(OverLimitForm, ResizeBeyondTheLimitIsRefusedAndTheFormStaysAsItWas) {
    LimitFixture Limited;
    TForm F(nullptr);
    F.SetBounds(5, 6, FormW, FormH);
    F.SetColor(clWhite);
    auto* B = new TMirageButton(&F);
    B->SetBounds(10, 10, 40, 30);
    B->SetParent(&F);
    F.PaintAll();
    const struct {
        int W, H;
    } Sizes[] = {{FormW * 2, FormH}, {100000, 100000}, {INT_MAX, 2}, {FormW, INT_MAX}};
    for (const auto& S : Sizes) {
        SCOPED_TRACE(std::to_string(S.W) + " x " + std::to_string(S.H));
        EXPECT_THROW(F.SetBounds(7, 8, S.W, S.H), EOutOfResources);
        EXPECT_EQ(F.BoundsRect(), Bounds(5, 6, FormW, FormH));
        EXPECT_EQ(F.Surface().Width(), FormW);
        EXPECT_EQ(F.Surface().Height(), FormH);
        ExpectRegionInside(F);
        EXPECT_NO_THROW(F.Update());
        EXPECT_EQ(SurfaceIsUpToDate(F), "");
    }
    // What fits is taken.
    F.SetBounds(0, 0, FormW - 10, FormH);
    EXPECT_EQ(F.Surface().Width(), FormW - 10);
    EXPECT_NO_THROW(F.Update());
}

// Sizes far beyond the limit, over and partly outside the form, and negative ones: the button
// paints the part of it that lies on the form, and the form paints on when it is sane again.
TEST(OverLimitControl, HugeNegativeAndHalfOutsideSizes) {
    const struct {
        int L, T, W, H;
    } Cases[] = {
        {0, 0, 100000, 100000},
        {10, 10, 1 << 30, 20},
        {10, 10, 20, 1 << 30},
        {-50, -50, 200, 200},
        {-(1 << 30), 0, (1 << 30) + 40, 30},
        {100, 100, -40, -40},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(std::to_string(C.L) + "," + std::to_string(C.T) + " " + std::to_string(C.W) +
                     " x " + std::to_string(C.H));
        LimitFixture Limited;
        TForm F(nullptr);
        F.SetBounds(0, 0, FormW, FormH);
        F.SetColor(clWhite);
        auto* B = new TMirageButton(&F);
        B->SetParent(&F);
        B->SetBounds(C.L, C.T, C.W, C.H);
        EXPECT_NO_THROW(F.Update());
        EXPECT_FALSE(B->Canvas().Attached());
        ExpectRegionInside(F);
        B->SetBounds(10, 10, 40, 30);
        EXPECT_NO_THROW(F.Update());
        EXPECT_EQ(SurfaceIsUpToDate(F), "");
    }
}
