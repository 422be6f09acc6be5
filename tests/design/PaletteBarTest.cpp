// The palette bar: its pages in registration order (the runtime's Standard first), tabs and
// buttons clicked through the router of a headless backend, ClickClass, the arrow, the hints,
// the problem lines, and the buttons' pictures against the palette bitmaps they come from.

#include "design/PaletteBar.h"

#include <mirage/controls/MiraCtrl.h>
#include <mirage/core/Forms.h>
#include <mirage/display/HeadlessBackend.h>
#include <mirage/graphics/Bitmap.h>
#include <mirage/packages/Modules.h>
#include <mirage/packages/Palette.h>
#include <mirage/packages/Resources.h>
#include <mirage/stdctrls/Image.h>
#include <mirage/stdctrls/Label.h>
#include <mirage/stdctrls/Panel.h>
#include <mirage/stdctrls/Shape.h>
#include <mirage/stdctrls/SpeedButton.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Rtl;
using MirageDesign::TPaletteBar;

namespace {

const std::vector<const TClassInfo*>& StandardClasses() {
    static const std::vector<const TClassInfo*> C = {
        &TLabel::StaticClassInfo(), &TPanel::StaticClassInfo(), &TShape::StaticClassInfo(),
        &TImage::StaticClassInfo(), &TSpeedButton::StaticClassInfo()};
    return C;
}

const std::vector<const TClassInfo*>& TransparentClasses() {
    static const std::vector<const TClassInfo*> C = {&MiraCtrl::TMirageLabel::StaticClassInfo(),
                                                     &MiraCtrl::TMirageButton::StaticClassInfo(),
                                                     &MiraCtrl::TMiraSpeedBtn::StaticClassInfo()};
    return C;
}

TPoint Centre(const TRect& R) {
    return {(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2};
}

// The host's order: the runtime's page, then the package's (here linked in, not loaded), and a
// bar across the top of a form driven by a headless backend. OnChoose calls are logged.
struct PaletteBarFixture : testing::Test {
    TForm F{nullptr};
    TPaletteBar* Bar = nullptr;
    std::unique_ptr<THeadlessBackend> Backend;
    std::vector<const TClassInfo*> Choices;

    void SetUp() override {
        RegisterStandardComponents();
        MiraCtrl::Register();
        F.SetClientWidth(360);
        F.SetClientHeight(100);
        Bar = new TPaletteBar(&F);
        Bar->SetParent(&F);
        Bar->SetWidth(360);
        Bar->OnChoose = [this](const TClassInfo* C) { Choices.push_back(C); };
        Backend = std::make_unique<THeadlessBackend>(F);
        Backend->Paint();
    }
    void TearDown() override {
        UnregisterComponents(StandardClasses());
        UnregisterComponents(TransparentClasses());
    }
    void Click(const TRect& R) {
        const TPoint P = Centre(R);
        Backend->Click(P.X, P.Y);
    }
    // A pixel of the form (the bar lies at its top left).
    std::uint32_t Px(int X, int Y) { return F.Surface().Pixels().At(X, Y) & 0x00FFFFFFu; }
};

TEST_F(PaletteBarFixture, PagesFollowTheRegistrationStandardFirst) {
    ASSERT_EQ(Bar->PageCount(), 2);
    EXPECT_EQ(Bar->PageName(0), "Standard");
    EXPECT_EQ(Bar->PageName(1), "Transparent");
    EXPECT_EQ(Bar->PageName(2), "") << "past the last page";
    EXPECT_EQ(Bar->ActivePage(), 0);
    EXPECT_EQ(Bar->Chosen(), nullptr);

    // One button a class after the arrow, each with its class name as the hint.
    ASSERT_EQ(Bar->ButtonCount(), 6);
    EXPECT_EQ(Bar->HintAt(Centre(Bar->ButtonRect(0)).X, Centre(Bar->ButtonRect(0)).Y), "");
    for (int I = 1; I < 6; ++I) {
        const TPoint P = Centre(Bar->ButtonRect(I));
        EXPECT_EQ(Bar->HintAt(P.X, P.Y), StandardClasses()[std::size_t(I - 1)]->Name);
        EXPECT_EQ(Bar->ButtonRect(I).Left, Bar->ButtonRect(I - 1).Right + (I == 1 ? 4 : 0));
    }
    EXPECT_EQ(Bar->HintAt(1, 1), "") << "over a tab";
    EXPECT_TRUE(Bar->ButtonRect(6).IsEmpty());
    EXPECT_LT(Bar->TabRect(0).Right, Bar->TabRect(1).Right);
    EXPECT_LE(Bar->ButtonRect(0).Bottom, Bar->Height()) << "the bar is as high as it needs";

    Bar->SetActivePage(1);
    EXPECT_EQ(Bar->ButtonCount(), 4);
    const TPoint P = Centre(Bar->ButtonRect(3));
    EXPECT_EQ(Bar->HintAt(P.X, P.Y), "TMiraSpeedBtn");
    Bar->SetActivePage(7); // not a page: ignored
    Bar->SetActivePage(-1);
    EXPECT_EQ(Bar->ActivePage(), 1);
}

TEST_F(PaletteBarFixture, RebuildKeepsThePageAndDropsAChoiceThatWentAway) {
    Bar->ClickClass("TMirageButton");
    Choices.clear();
    Bar->Rebuild(); // nothing changed: page and choice stay, no news
    EXPECT_EQ(Bar->ActivePage(), 1);
    EXPECT_EQ(Bar->Chosen(), &MiraCtrl::TMirageButton::StaticClassInfo());
    EXPECT_TRUE(Choices.empty());

    // The package goes: its page and its chosen class with it, and the host hears so.
    UnregisterComponents(TransparentClasses());
    Bar->Rebuild();
    EXPECT_EQ(Bar->PageCount(), 1);
    EXPECT_EQ(Bar->ActivePage(), 0);
    EXPECT_EQ(Bar->Chosen(), nullptr);
    EXPECT_EQ(Choices, std::vector<const TClassInfo*>{nullptr});

    // It comes back: a page of its own again after Standard, which stays active.
    MiraCtrl::Register();
    Bar->Rebuild();
    EXPECT_EQ(Bar->PageCount(), 2);
    EXPECT_EQ(Bar->PageName(1), "Transparent");
    EXPECT_EQ(Bar->ActivePage(), 0);
    Bar->SetActivePage(1); // with nothing chosen, the page is found again by its name
    Bar->Rebuild();
    EXPECT_EQ(Bar->ActivePage(), 1);
}

TEST_F(PaletteBarFixture, ClicksOnTabsAndButtonsThroughTheRouter) {
    Click(Bar->TabRect(1));
    EXPECT_EQ(Bar->ActivePage(), 1);
    const TClassInfo* Button = &MiraCtrl::TMirageButton::StaticClassInfo();
    const TClassInfo* Label = &MiraCtrl::TMirageLabel::StaticClassInfo();

    Click(Bar->ButtonRect(2));
    EXPECT_EQ(Bar->Chosen(), Button);
    Click(Bar->ButtonRect(2)); // the chosen one again, at once: back to the arrow
    EXPECT_EQ(Bar->Chosen(), nullptr);
    Click(Bar->ButtonRect(1));
    EXPECT_EQ(Bar->Chosen(), Label);
    Click(Bar->ButtonRect(0)); // the arrow
    EXPECT_EQ(Bar->Chosen(), nullptr);
    EXPECT_EQ(Choices, (std::vector<const TClassInfo*>{Button, nullptr, Label, nullptr}));
    // A quick second click is a click too, not a double click that the bar would not see.
    const TPoint Twice = Centre(Bar->ButtonRect(3));
    Backend->DblClick(Twice.X, Twice.Y);
    EXPECT_EQ(Bar->Chosen(), nullptr);
    EXPECT_EQ(Choices.size(), 6u);

    // A press that is released elsewhere chooses nothing.
    Choices.clear();
    const TPoint From = Centre(Bar->ButtonRect(3)), To = Centre(Bar->ButtonRect(1));
    Backend->Press(TMouseButton::mbLeft, From.X, From.Y);
    Backend->Move(To.X, To.Y);
    Backend->Release(TMouseButton::mbLeft, To.X, To.Y);
    EXPECT_EQ(Bar->Chosen(), nullptr);
    EXPECT_TRUE(Choices.empty());

    // Another tab drops the choice; the host hears of it.
    Click(Bar->ButtonRect(3));
    Click(Bar->TabRect(0));
    EXPECT_EQ(Bar->ActivePage(), 0);
    EXPECT_EQ(Bar->Chosen(), nullptr);
    EXPECT_EQ(Choices, (std::vector<const TClassInfo*>{&MiraCtrl::TMiraSpeedBtn::StaticClassInfo(),
                                                       nullptr}));
}

TEST_F(PaletteBarFixture, ClickClassShowsThePageAndClicksTheButton) {
    const TClassInfo* Speed = &MiraCtrl::TMiraSpeedBtn::StaticClassInfo();
    Bar->ClickClass("tmiraspeedbtn"); // class names compare without regard to case
    EXPECT_EQ(Bar->ActivePage(), 1);
    EXPECT_EQ(Bar->Chosen(), Speed);
    Bar->ClickClass("TShape");
    EXPECT_EQ(Bar->ActivePage(), 0);
    EXPECT_EQ(Bar->Chosen(), &TShape::StaticClassInfo());
    Bar->ClickClass("TShape"); // a second click on the chosen one
    EXPECT_EQ(Bar->Chosen(), nullptr);
    EXPECT_EQ(Choices,
              (std::vector<const TClassInfo*>{Speed, &TShape::StaticClassInfo(), nullptr}));

    Bar->ClickClass("TPanel");
    Choices.clear();
    try {
        Bar->ClickClass("TNoSuchControl");
        FAIL() << "no page has TNoSuchControl";
    } catch (const EComponentError& E) {
        EXPECT_NE(std::string(E.what()).find("TNoSuchControl"), std::string::npos) << E.what();
    }
    EXPECT_EQ(Bar->ActivePage(), 0) << "nothing changed";
    EXPECT_EQ(Bar->Chosen(), &TPanel::StaticClassInfo());
    EXPECT_TRUE(Choices.empty());

    // SetChosen shows the page but tells no one; a class on no page is refused.
    Bar->SetChosen(Speed);
    EXPECT_EQ(Bar->ActivePage(), 1);
    EXPECT_TRUE(Choices.empty());
    EXPECT_THROW(Bar->SetChosen(&TForm::StaticClassInfo()), EComponentError);
    EXPECT_EQ(Bar->Chosen(), Speed);
}

TEST_F(PaletteBarFixture, TheHintFollowsThePointerOverTheButtons) {
    const TPoint OverShape = Centre(Bar->ButtonRect(3));
    Backend->Move(OverShape.X, OverShape.Y);
    EXPECT_EQ(Bar->ShownHint(), "TShape");
    const TRect Box = Bar->HintRect();
    ASSERT_FALSE(Box.IsEmpty());
    EXPECT_GE(Box.Left, 0);
    EXPECT_LE(Box.Right, Bar->Width()) << "the box stays inside the bar, which is all it paints";
    EXPECT_LE(Box.Bottom, Bar->Height());
    Backend->Paint();
    EXPECT_EQ(Px(Box.Left + 1, Box.Top + 1), ColorToPixel(clInfoBk)) << "the box is painted";
    EXPECT_EQ(Px(Box.Left, Box.Top), ColorToPixel(clInfoText)) << "and framed";

    Backend->Move(OverShape.X + 1, OverShape.Y);
    EXPECT_EQ(Bar->HintRect(), Box) << "it stays put over the same button";
    const TPoint OverImage = Centre(Bar->ButtonRect(4));
    Backend->Move(OverImage.X, OverImage.Y);
    EXPECT_EQ(Bar->ShownHint(), "TImage");
    const TPoint OverArrow = Centre(Bar->ButtonRect(0));
    Backend->Move(OverArrow.X, OverArrow.Y);
    EXPECT_EQ(Bar->ShownHint(), "");
    EXPECT_TRUE(Bar->HintRect().IsEmpty());

    Backend->Move(OverShape.X, OverShape.Y);
    Backend->Leave();
    EXPECT_EQ(Bar->ShownHint(), "") << "the pointer left the window";
    Backend->Move(OverShape.X, OverShape.Y);
    Backend->Press(TMouseButton::mbLeft, OverShape.X, OverShape.Y);
    EXPECT_EQ(Bar->ShownHint(), "") << "a press puts it away";
    Backend->Release(TMouseButton::mbLeft, OverShape.X, OverShape.Y);
    Backend->Paint();
    EXPECT_NE(Px(Box.Left + 1, Box.Top + 1), ColorToPixel(clInfoBk)) << "and it is painted away";
}

// Each button of the Standard page shows its class's bitmap from the runtime's resources: every
// pixel that is not the transparent colour, at the button's face, one pixel further down and
// right while the button is down.
TEST_F(PaletteBarFixture, ButtonsShowTheirPaletteBitmaps) {
    auto Check = [&](int Button, int Shift, const std::string& When) {
        const TClassInfo* Class = StandardClasses()[std::size_t(Button - 1)];
        TBitmap B;
        LoadBitmapResource(B, RuntimeModule(), Class->Name);
        ASSERT_EQ(B.Width(), 24);
        ASSERT_EQ(B.Height(), 24);
        const std::uint32_t Clear = ColorToPixel(B.TransparentColor());
        const TRect R = Bar->ButtonRect(Button);
        int Opaque = 0, Lit = 0;
        for (int Y = 0; Y < 24; ++Y)
            for (int X = 0; X < 24; ++X) {
                const std::uint32_t Want = B.Pixels().At(X, Y) & 0x00FFFFFFu;
                const std::uint32_t Got = Px(R.Left + 2 + X + Shift, R.Top + 2 + Y + Shift);
                if (Want != Clear) {
                    ++Opaque;
                    ASSERT_EQ(Got, Want) << Class->Name << " " << When << " at " << X << "," << Y;
                } else if (Got == ColorToPixel(clBtnHighlight)) {
                    ++Lit;
                }
            }
        EXPECT_GT(Opaque, 40) << Class->Name << ": a picture, not a blank";
        // The dithered face of a chosen button shows through the transparent pixels.
        if (Shift) {
            EXPECT_GT(Lit, 20) << Class->Name << " " << When;
        }
    };
    for (int I = 1; I <= 5; ++I)
        Check(I, 0, "up");
    Bar->ClickClass("TImage");
    Backend->Paint();
    Check(4, 1, "chosen");
    Check(3, 0, "beside the chosen one");
}

// The up, down and chosen looks at the buttons' top-left corners, through the paint cycle only
// (each change must ask for its paint).
TEST_F(PaletteBarFixture, TheChosenButtonAndTheArrowLookDown) {
    auto Corner = [&](int Button) {
        const TRect R = Bar->ButtonRect(Button);
        return Px(R.Left, R.Top);
    };
    const std::uint32_t Raised = Corner(1); // the light edge of an up button
    EXPECT_NE(Corner(0), Raised) << "nothing chosen: the arrow is down";
    Bar->ClickClass("TPanel");
    Backend->Paint();
    EXPECT_EQ(Corner(0), Raised) << "the arrow comes up";
    EXPECT_NE(Corner(2), Raised) << "the panel's button goes down";
    EXPECT_EQ(Corner(1), Raised);
    Bar->SetChosen(nullptr);
    Backend->Paint();
    EXPECT_EQ(Corner(2), Raised);
    EXPECT_NE(Corner(0), Raised);

    // A button held down looks down before it is released.
    const TPoint P = Centre(Bar->ButtonRect(5));
    Backend->Press(TMouseButton::mbLeft, P.X, P.Y);
    Backend->Paint();
    EXPECT_NE(Corner(5), Raised);
    Backend->Release(TMouseButton::mbLeft, P.X, P.Y);

    Click(Bar->TabRect(1));
    Backend->Paint();
    const TPoint L = Centre(Bar->ButtonRect(1));
    EXPECT_EQ(Bar->HintAt(L.X, L.Y), "TMirageLabel") << "the page's buttons are the new page's";
    EXPECT_NE(Px(Bar->TabRect(1).Left, 0), ColorToPixel(clBtnFace)) << "the active tab is raised";
}

TEST_F(PaletteBarFixture, ProblemsShowInRedUnderTheButtons) {
    const int Plain = Bar->Height();
    Bar->SetProblems({"libBroken.so: cannot load the library", "libOther.so: no Register"});
    EXPECT_GT(Bar->Height(), Plain + 20) << "room for two lines";
    EXPECT_EQ(Bar->Height(), Bar->PreferredHeight());
    Backend->Paint();
    auto RedRows = [&] {
        int Rows = 0;
        for (int Y = Bar->ButtonRect(0).Bottom; Y < Bar->Height(); ++Y)
            for (int X = 0; X < Bar->Width(); ++X)
                if (Px(X, Y) == ColorToPixel(clRed)) {
                    ++Rows;
                    break;
                }
        return Rows;
    };
    EXPECT_GT(RedRows(), 10) << "two lines of red text";
    Bar->SetProblems({});
    EXPECT_EQ(Bar->Height(), Plain);
    Backend->Paint();
    EXPECT_EQ(RedRows(), 0);
}

} // namespace
