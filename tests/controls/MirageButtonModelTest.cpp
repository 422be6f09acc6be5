// TMirageButton's model: construction, the setters' repaint requests and the group protocol
// (CM_BUTTONPRESSED through the parent's Broadcast).

#include <mirage/controls/MiraCtrl.h>
#include <mirage/core/Forms.h>
#include <mirage/core/Mouse.h>
#include <mirage/stdctrls/Panel.h>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <vector>

using namespace Rtl;
using namespace MiraCtrl;

namespace {

// A sibling that records the group messages its parent hands round.
class TMessageSpy : public TGraphicControl {
public:
    using TGraphicControl::TGraphicControl;
    // The message is copied before the inherited handling, so Seen holds it as it arrived,
    // including its Result.
    void WndProc(TMessage& Message) override {
        if (Message.Msg == CM_BUTTONPRESSED)
            Seen.push_back(Message);
        TGraphicControl::WndProc(Message);
    }
    std::vector<TMessage> Seen;
};

// A control of another class on the same parent.
class TForeignControl : public TGraphicControl {
public:
    using TGraphicControl::TGraphicControl;
};

// A descendant counts as a member of the group.
class TDerivedButton : public TMirageButton {
public:
    using TMirageButton::TMirageButton;
};

// The parameter turns every control into a TComponent pointer before the cast, so a sender and the
// expected value are made from the same base type and can be compared as numbers.
std::intptr_t Ref(TComponent* C) {
    return reinterpret_cast<std::intptr_t>(C);
}

// The parent is set before the group index, so that joining is announced to the siblings already
// there. A test that wants a silent joiner sets the index first and the parent last. The owner may
// differ from the parent, as for members on a panel.
TMirageButton* Member(TComponent& Owner, TWinControl* Parent, int Left, int GroupIndex) {
    auto* B = new TMirageButton(&Owner);
    B->SetLeft(Left);
    B->SetParent(Parent);
    B->SetGroupIndex(GroupIndex);
    return B;
}

} // namespace

// The button has an owner but no parent, so these are the values of the constructor alone. It is
// declared after the form and therefore destroyed before its owner.
TEST(MirageButtonModel, ConstructionSetsTheDefaultsAndRequestsNothing) {
    TForm F(nullptr);
    TMirageButton B(&F);
    EXPECT_EQ(B.BoundsRect(), Rect(0, 0, 25, 25));
    EXPECT_EQ(B.State(), ButtonState::Up);
    EXPECT_FALSE(B.Down());
    EXPECT_FALSE(B.Tracking());
    EXPECT_FALSE(B.MouseInside());
    EXPECT_FALSE(B.AllowAllUp());
    EXPECT_FALSE(B.Flat());
    EXPECT_EQ(B.GroupIndex(), 0);
    EXPECT_EQ(B.Spacing(), 4);
    EXPECT_EQ(B.Margin(), -1);
    EXPECT_EQ(B.ColorBtn(), TColor(0x0000FF00));
    EXPECT_EQ(B.MirageMode(), TMirageCopyMode::SrcAnd);
    EXPECT_EQ(B.RopCode(), 0x008800C6u);
    EXPECT_TRUE(B.ParentFont());
    EXPECT_EQ(B.Caption(), "") << "csSetCaption is not in the style, the name is not copied";
    EXPECT_EQ(B.ControlStyle(), TControlStyle(130)) << "exactly csCaptureMouse and csDoubleClicks";
    EXPECT_EQ(B.ControlStyle(), csCaptureMouse | csDoubleClicks);
    const TPaintCounts Counts = B.PaintCounts();
    EXPECT_EQ(Counts.Invalidates, 0);
    EXPECT_EQ(Counts.Repaints, 0);
    EXPECT_EQ(Counts.Paints, 0);
}

// --- Setters -------------------------------------------------------------------------------

namespace {

// One row of the setter table. Prepare brings the button to its starting point, Act is the single
// call being measured, and the three counts are what Act alone may cause.
struct TSetterCase {
    const char* Name;
    // Always called, so it must hold a function. Rows without preparation use Nothing.
    std::function<void(TMirageButton&)> Prepare;
    std::function<void(TMirageButton&)> Act;
    int Invalidates;
    int Repaints;
    int Messages; // CM_BUTTONPRESSED handed to the siblings
    // May be null, for rows where the counts say enough.
    std::function<void(const TMirageButton&)> Check;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name in a failure
// instead of its raw bytes.
void PrintTo(const TSetterCase& C, std::ostream* OS) {
    *OS << C.Name;
}

void Nothing(TMirageButton&) {}

void Grouped(TMirageButton& B) {
    B.SetGroupIndex(1);
}

// The group has to come first: SetDown(true) is ignored while the group index is 0.
void GroupedDown(TMirageButton& B) {
    B.SetGroupIndex(1);
    B.SetDown(true);
}

// For notices that may ask for a paint but must not disturb the down member: state, tracking,
// hover and group all stay as they were.
void StaysDown(const TMirageButton& B) {
    EXPECT_TRUE(B.Down());
    EXPECT_EQ(B.State(), ButtonState::Exclusive);
    EXPECT_FALSE(B.Tracking());
    EXPECT_FALSE(B.MouseInside());
    EXPECT_EQ(B.GroupIndex(), 1);
}

// The numbers in each row are invalidates, repaints and messages. Setting a value again requests
// nothing. A change of look invalidates once, a change of group or AllowAllUp only sends a
// message, and SetDown may do both. Rows ending in Same check that the early way out is taken.
const TSetterCase SetterCases[] = {
    {"FlatChanged", Nothing, [](TMirageButton& B) { B.SetFlat(true); }, 1, 0, 0,
     [](const TMirageButton& B) { EXPECT_TRUE(B.Flat()); }},
    {"FlatSame", Nothing, [](TMirageButton& B) { B.SetFlat(false); }, 0, 0, 0, nullptr},
    {"MarginChanged", Nothing, [](TMirageButton& B) { B.SetMargin(3); }, 1, 0, 0,
     [](const TMirageButton& B) { EXPECT_EQ(B.Margin(), 3); }},
    {"MarginMinusOneAccepted", [](TMirageButton& B) { B.SetMargin(3); },
     [](TMirageButton& B) { B.SetMargin(-1); }, 1, 0, 0,
     [](const TMirageButton& B) { EXPECT_EQ(B.Margin(), -1); }},
    {"MarginMinusTwoIgnored", [](TMirageButton& B) { B.SetMargin(3); },
     [](TMirageButton& B) { B.SetMargin(-2); }, 0, 0, 0,
     [](const TMirageButton& B) { EXPECT_EQ(B.Margin(), 3); }},
    {"MarginSame", Nothing, [](TMirageButton& B) { B.SetMargin(-1); }, 0, 0, 0, nullptr},
    {"SpacingNegativeAccepted", Nothing, [](TMirageButton& B) { B.SetSpacing(-5); }, 1, 0, 0,
     [](const TMirageButton& B) { EXPECT_EQ(B.Spacing(), -5); }},
    {"SpacingSame", Nothing, [](TMirageButton& B) { B.SetSpacing(4); }, 0, 0, 0, nullptr},
    {"ColorBtnChanged", Nothing, [](TMirageButton& B) { B.SetColorBtn(clRed); }, 1, 0, 0,
     [](const TMirageButton& B) { EXPECT_EQ(B.ColorBtn(), clRed); }},
    {"ColorBtnSame", Nothing, [](TMirageButton& B) { B.SetColorBtn(0x0000FF00); }, 0, 0, 0,
     nullptr},
    {"MirageModeChanged", Nothing,
     [](TMirageButton& B) { B.SetMirageMode(TMirageCopyMode::SrcCopy); }, 1, 0, 0,
     [](const TMirageButton& B) { EXPECT_EQ(B.RopCode(), 0x00CC0020u); }},
    {"MirageModeSame", Nothing, [](TMirageButton& B) { B.SetMirageMode(TMirageCopyMode::SrcAnd); },
     0, 0, 0, nullptr},
    {"AllowAllUpInAGroupSendsOnly", Grouped, [](TMirageButton& B) { B.SetAllowAllUp(true); }, 0, 0,
     1, [](const TMirageButton& B) { EXPECT_TRUE(B.AllowAllUp()); }},
    {"AllowAllUpWithoutAGroupIsStoredSilently", Nothing,
     [](TMirageButton& B) { B.SetAllowAllUp(true); }, 0, 0, 0,
     [](const TMirageButton& B) { EXPECT_TRUE(B.AllowAllUp()); }},
    {"AllowAllUpSame", Grouped, [](TMirageButton& B) { B.SetAllowAllUp(false); }, 0, 0, 0, nullptr},
    {"GroupIndexSendsOnly", Nothing, [](TMirageButton& B) { B.SetGroupIndex(2); }, 0, 0, 1,
     [](const TMirageButton& B) { EXPECT_EQ(B.GroupIndex(), 2); }},
    {"GroupIndexSame", Nothing, [](TMirageButton& B) { B.SetGroupIndex(0); }, 0, 0, 0, nullptr},
    {"GroupIndexToZeroSendsNothing", Grouped, [](TMirageButton& B) { B.SetGroupIndex(0); }, 0, 0, 0,
     nullptr},
    {"DownWithoutAGroupStaysUp", Nothing, [](TMirageButton& B) { B.SetDown(true); }, 0, 0, 0,
     [](const TMirageButton& B) { EXPECT_FALSE(B.Down()); }},
    {"DownFromUpInvalidates", Grouped, [](TMirageButton& B) { B.SetDown(true); }, 1, 0, 1,
     [](const TMirageButton& B) {
         // Going down from Up changes the look and the group, hence one invalidate and one
         // message.
         EXPECT_TRUE(B.Down());
         EXPECT_EQ(B.State(), ButtonState::Exclusive);
     }},
    {"DownFromPressedPaintsNothing",
     [](TMirageButton& B) {
         B.SetGroupIndex(1);
         // Calls the handler directly, without a pointer or a router. The state is Pressed
         // afterwards, so SetDown has no Up look to replace and requests no paint.
         B.MouseDown(TMouseButton::mbLeft, 0, 3, 3);
         // A failed ASSERT leaves only this lambda, and the test body goes on.
         ASSERT_EQ(B.State(), ButtonState::Pressed);
     },
     [](TMirageButton& B) { B.SetDown(true); }, 0, 0, 1,
     [](const TMirageButton& B) { EXPECT_EQ(B.State(), ButtonState::Exclusive); }},
    {"DownFromDisabledPaintsNothing",
     [](TMirageButton& B) {
         B.SetGroupIndex(1);
         B.SetEnabled(false); // repaints at once, which makes the state Disabled
         ASSERT_EQ(B.State(), ButtonState::Disabled);
     },
     [](TMirageButton& B) { B.SetDown(true); }, 0, 0, 1,
     [](const TMirageButton& B) { EXPECT_EQ(B.State(), ButtonState::Exclusive); }},
    {"DownSame", GroupedDown, [](TMirageButton& B) { B.SetDown(true); }, 0, 0, 0, nullptr},
    {"RaisedWithAllowAllUpRepaintsAndSendsNothing",
     [](TMirageButton& B) {
         // AllowAllUp is needed as well, since the button refuses to be raised without it, as the
         // row below shows.
         GroupedDown(B);
         B.SetAllowAllUp(true);
     },
     [](TMirageButton& B) { B.SetDown(false); }, 0, 1, 0,
     [](const TMirageButton& B) {
         // Raising repaints at once instead of invalidating, and the siblings are not told,
         // because nobody else has to change.
         EXPECT_FALSE(B.Down());
         EXPECT_EQ(B.State(), ButtonState::Up);
     }},
    {"RaiseRefusedWithoutAllowAllUp", GroupedDown, [](TMirageButton& B) { B.SetDown(false); }, 0, 0,
     0,
     [](const TMirageButton& B) {
         // The refusal is complete: no state change, no paint and no message.
         EXPECT_TRUE(B.Down());
         EXPECT_EQ(B.State(), ButtonState::Exclusive);
     }},
    // Notices of the platform: each invalidates the down member, which stays as it was.
    {"FontChangeInvalidatesOnly", GroupedDown, [](TMirageButton& B) { B.Font().SetHeight(-20); }, 1,
     0, 0, StaysDown},
    {"CaptionChangeInvalidatesOnly", GroupedDown, [](TMirageButton& B) { B.SetCaption("Go"); }, 1,
     0, 0, StaysDown},
    {"SysColorChangeInvalidatesOnly", GroupedDown,
     [](TMirageButton& B) { B.Parent()->Perform(CM_SYSCOLORCHANGE, 0, 0); }, 1, 0, 0, StaysDown},
};

class MirageButtonSetter : public ::testing::TestWithParam<TSetterCase> {};

} // namespace

// Runs one row: prepare, settle, clear the counters, act, compare. The spy shares the button's
// parent, so it receives whatever the button broadcasts.
TEST_P(MirageButtonSetter, RequestsExactlyWhatItShould) {
    const TSetterCase& C = GetParam();
    TForm F(nullptr);
    // Room for the 25 x 25 button and the spy at X 30, which do not overlap.
    F.SetClientWidth(60);
    F.SetClientHeight(30);
    auto* B = new TMirageButton(&F);
    B->SetParent(&F);
    auto* Spy = new TMessageSpy(&F);
    Spy->SetBounds(30, 0, 10, 10);
    Spy->SetParent(&F);
    C.Prepare(*B);
    // Paints everything Prepare left pending. Without this, HasPendingPaint below could still be
    // true from the preparation.
    F.Update();
    B->ResetPaintCounts();
    Spy->Seen.clear();

    C.Act(*B);
    const TPaintCounts Counts = B->PaintCounts();
    EXPECT_EQ(Counts.Invalidates, C.Invalidates);
    EXPECT_EQ(Counts.Repaints, C.Repaints);
    EXPECT_EQ(Counts.Paints, C.Repaints) << "a repaint paints before it returns, nothing else does";
    // Only an invalidate leaves something to paint. A repaint has already finished, so the raised
    // row expects nothing pending.
    EXPECT_EQ(F.HasPendingPaint(), C.Invalidates > 0);
    ASSERT_EQ(int(Spy->Seen.size()), C.Messages);
    for (const TMessage& M : Spy->Seen) {
        // Compared with the group index after Act: a button that changes from group 0 to group 2
        // announces itself with 2, its new group.
        EXPECT_EQ(M.WParam, B->GroupIndex());
        EXPECT_EQ(M.LParam, Ref(B));
        EXPECT_EQ(M.Result, 0);
    }
    if (C.Check)
        C.Check(*B);
}

// The names become parts of the test names, so GoogleTest needs them unique and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, MirageButtonSetter, ::testing::ValuesIn(SetterCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// --- Groups --------------------------------------------------------------------------------

namespace {

// Three members of group 1 on one form, Y down, and a spy among them.
struct TGroupFixture : ::testing::Test {
    // The form owns the buttons and the spy. The fixture keeps plain pointers and frees nothing
    // itself.
    TForm F{nullptr};
    TMirageButton* X = nullptr;
    TMirageButton* Y = nullptr;
    TMirageButton* Z = nullptr;
    TMessageSpy* Spy = nullptr;

    void SetUp() override {
        // Parks the cursor far from the form, so that no button finds the pointer over it and the
        // paint counts depend on the group alone.
        SetCursorPos({-1000, -1000});
        F.SetClientWidth(200);
        F.SetClientHeight(60);
        X = Member(F, &F, 0, 1);
        Y = Member(F, &F, 30, 1);
        Z = Member(F, &F, 60, 1);
        Spy = new TMessageSpy(&F);
        Spy->SetBounds(90, 0, 10, 10);
        Spy->SetParent(&F);
        // Done once all three are members. The broadcast and the invalidate it causes are then
        // cleared by Settle.
        Y->SetDown(true);
        Settle();
    }
    // Starts a new measurement: paints what is pending, then clears the counters and the spy. It
    // uses X, Y and Z without checking them, so it must not be called after one of them was
    // deleted. Buttons a test adds itself keep their counts.
    void Settle() {
        F.Update();
        for (TMirageButton* B : {X, Y, Z})
            B->ResetPaintCounts();
        Spy->Seen.clear();
    }
    // True if the button has asked for no paint of either kind since the last Settle.
    static bool Quiet(const TMirageButton& B) {
        return B.PaintCounts().Invalidates == 0 && B.PaintCounts().Repaints == 0;
    }
};

// The group fixture combined with a bool parameter, which the tests read as the value of
// AllowAllUp.
class MirageButtonGoingDown : public TGroupFixture, public ::testing::WithParamInterface<bool> {};
class MirageButtonLeavingTheGroup : public TGroupFixture,
                                    public ::testing::WithParamInterface<bool> {};

} // namespace

// One message from the button going down does two things: it raises the member that was down and
// hands the sender's AllowAllUp to the others. With Allow true, X, Y and Z start with false and
// end with true.
TEST_P(MirageButtonGoingDown, RaisesTheDownMemberAndGivesEveryoneItsAllowAllUp) {
    const bool Allow = GetParam();
    Z->SetAllowAllUp(!Allow); // reaches Y as well
    // A new member whose AllowAllUp differs: set before it had a parent, so nobody heard of it.
    auto* W = new TMirageButton(&F);
    W->SetBounds(120, 0, 25, 25);
    W->SetGroupIndex(1);
    W->SetAllowAllUp(Allow);
    W->SetParent(&F);
    // Clears the paint requests and the message that the preparation caused, so that the broadcast
    // below is the only one counted.
    Settle();
    ASSERT_EQ(Y->AllowAllUp(), !Allow);
    ASSERT_EQ(X->AllowAllUp(), !Allow);

    W->SetDown(true);
    EXPECT_TRUE(W->Down());
    EXPECT_EQ(W->State(), ButtonState::Exclusive);
    EXPECT_FALSE(Y->Down());
    EXPECT_EQ(Y->State(), ButtonState::Up);
    EXPECT_EQ(Y->PaintCounts().Invalidates, 1);
    EXPECT_EQ(Y->PaintCounts().Repaints, 0) << "raised by the message: invalidated, not painted";
    EXPECT_FALSE(Z->Down());
    EXPECT_EQ(Z->State(), ButtonState::Up);
    // Z and X were already up. Taking over AllowAllUp changes nothing that shows, so they request
    // no paint.
    EXPECT_TRUE(Quiet(*Z));
    EXPECT_TRUE(Quiet(*X));
    for (TMirageButton* B : {X, Y, Z})
        EXPECT_EQ(B->AllowAllUp(), Allow);
    ASSERT_EQ(Spy->Seen.size(), 1u) << "one broadcast; receivers send nothing";
    EXPECT_EQ(Spy->Seen[0].WParam, 1);
    // The sender passes itself along, which lets the receivers read its Down and AllowAllUp.
    EXPECT_EQ(Spy->Seen[0].LParam, Ref(W));
}

INSTANTIATE_TEST_SUITE_P(AllowAllUp, MirageButtonGoingDown, ::testing::Bool());

// A group is the set of members with the same index on the same parent. The broadcast goes through
// the sender's parent, so the button on the panel never hears it.
TEST_F(TGroupFixture, AllowAllUpReachesTheSameParentOnly) {
    auto* P = new TPanel(&F);
    P->SetBounds(0, 30, 200, 30);
    P->SetParent(&F);
    // The form owns this button too, but its parent is the panel, and only the parent counts for
    // the group.
    TMirageButton* Other = Member(F, P, 0, 1);
    Settle();

    X->SetAllowAllUp(true);
    EXPECT_TRUE(Y->AllowAllUp());
    EXPECT_TRUE(Z->AllowAllUp());
    EXPECT_FALSE(Other->AllowAllUp()) << "same group number on another parent: another group";
    EXPECT_TRUE(Y->Down()) << "the sender is not down, so nobody is raised";
    EXPECT_TRUE(Quiet(*X) && Quiet(*Y) && Quiet(*Z)) << "no setter ran, nothing was painted";
    EXPECT_EQ(Spy->Seen.size(), 1u);
}

// Joining sends the same message as going down. The joiner is down already, so the members treat
// it as the new down one: Y goes up and all three take AllowAllUp from W.
TEST_F(TGroupFixture, ADownButtonJoiningTheGroupStaysTheDownOne) {
    TMirageButton* W = Member(F, &F, 120, 2);
    // Set while W is in group 2, so group 1 ignores both messages and Y is still down before the
    // move.
    W->SetAllowAllUp(true);
    W->SetDown(true);
    Settle();
    ASSERT_TRUE(Y->Down()) << "group 2 is another group";

    W->SetGroupIndex(1);
    EXPECT_TRUE(W->Down());
    EXPECT_FALSE(Y->Down());
    EXPECT_EQ(Y->PaintCounts().Invalidates, 1);
    EXPECT_TRUE(X->AllowAllUp() && Y->AllowAllUp() && Z->AllowAllUp()) << "they take W's";
}

// Leaving only changes the index. The button stays down, tells nobody, and keeps its own
// AllowAllUp, which still decides whether SetDown(false) is obeyed.
TEST_P(MirageButtonLeavingTheGroup, GroupIndexZeroLeavesTheDownMemberDown) {
    const bool Allow = GetParam();
    Y->SetAllowAllUp(Allow);
    Settle();
    Y->SetGroupIndex(0);
    EXPECT_TRUE(Y->Down());
    EXPECT_EQ(Y->State(), ButtonState::Exclusive);
    EXPECT_TRUE(Spy->Seen.empty());
    EXPECT_TRUE(Quiet(*Y));

    // The message is for group 1 while Y is now in group 0, so Y keeps its state.
    X->SetDown(true);
    EXPECT_TRUE(Y->Down()) << "no longer in the group";

    Y->SetDown(false);
    EXPECT_EQ(Y->Down(), !Allow) << "raised only while AllowAllUp is true";
}

INSTANTIATE_TEST_SUITE_P(AllowAllUp, MirageButtonLeavingTheGroup, ::testing::Bool());

// Changing the parent is not announced, so two members can be down side by side until one of them
// sends a message.
TEST_F(TGroupFixture, AMovedButtonStaysDownBesideTheDownMemberThere) {
    auto* P = new TPanel(&F);
    P->SetBounds(0, 30, 200, 30);
    P->SetParent(&F);
    TMirageButton* W = Member(F, P, 0, 1);
    W->SetDown(true);
    // A second spy, because the first one hears only what the form broadcasts.
    auto* PanelSpy = new TMessageSpy(&F);
    PanelSpy->SetBounds(150, 0, 10, 10);
    PanelSpy->SetParent(P);
    Settle();

    Y->SetParent(P);
    EXPECT_TRUE(Y->Down());
    EXPECT_TRUE(W->Down()) << "moving sends nothing: two down members until the next message";
    EXPECT_TRUE(Spy->Seen.empty());
    EXPECT_TRUE(PanelSpy->Seen.empty());

    X->SetDown(true);
    EXPECT_TRUE(Y->Down()) << "the form's group no longer reaches it";

    // Changing AllowAllUp broadcasts on the panel. The sender is down, so W goes up in addition to
    // taking the new value.
    Y->SetAllowAllUp(true);
    EXPECT_TRUE(Y->Down());
    EXPECT_FALSE(W->Down()) << "the next message from the down sender raises the other one";
    EXPECT_TRUE(W->AllowAllUp());
    EXPECT_EQ(PanelSpy->Seen.size(), 1u);
}

TEST_F(TGroupFixture, DestroyingTheDownMemberLeavesNoneDown) {
    delete Y;
    // Keeps the fixture from holding a pointer to the deleted button.
    Y = nullptr;
    EXPECT_FALSE(X->Down());
    EXPECT_FALSE(Z->Down());
    // Destruction is not announced either, and none of the others goes down in its place.
    EXPECT_TRUE(Spy->Seen.empty());
    X->SetDown(true);
    EXPECT_TRUE(X->Down());
    EXPECT_FALSE(Z->Down());
}

// Receivers accept a sender of a derived class like any other member. Group and AllowAllUp are set
// before the parent, so the first message they get from D is the one for going down.
TEST_F(TGroupFixture, ADescendantCountsAsAMember) {
    auto* D = new TDerivedButton(&F);
    D->SetLeft(120);
    D->SetGroupIndex(1);
    D->SetAllowAllUp(true);
    D->SetParent(&F);
    D->SetDown(true);
    EXPECT_FALSE(Y->Down());
    EXPECT_TRUE(X->AllowAllUp() && Y->AllowAllUp() && Z->AllowAllUp());
}

namespace {

// A message the members of group 1 must ignore, either because of its group or because of its
// sender.
struct TStrayCase {
    const char* Name;
    // The group number to send. Only the AnotherGroup row uses a number that is not the members'
    // own.
    int WParam;
    // The LParam to send, given the fixture (which may add a control for it).
    std::function<std::intptr_t(TGroupFixture&)> Sender;
};

void PrintTo(const TStrayCase& C, std::ostream* OS) {
    *OS << C.Name;
}

// The first three rows name the right group but no valid sender: a control of another class, a
// number that is no control's address, and null. The last has a proper sender but the wrong group.
const TStrayCase StrayCases[] = {
    {"ForeignControl", 1,
     [](TGroupFixture& G) {
         auto* C = new TForeignControl(&G.F);
         C->SetParent(&G.F);
         return Ref(C);
     }},
    {"Garbage", 1, [](TGroupFixture&) { return std::intptr_t(0x1234); }},
    {"Null", 1, [](TGroupFixture&) { return std::intptr_t(0); }},
    {"AnotherGroup", 2,
     [](TGroupFixture& G) {
         // This sender is down and has AllowAllUp set, so a member that wrongly listened would
         // show it twice: Y would go up and the flags would turn true.
         TMirageButton* V = Member(G.F, &G.F, 120, 2);
         V->SetAllowAllUp(true);
         V->SetDown(true);
         return Ref(V);
     }},
};

class MirageButtonStrayMessage : public TGroupFixture,
                                 public ::testing::WithParamInterface<TStrayCase> {};

} // namespace

// A message whose group or sender does not qualify changes nothing on any member.
TEST_P(MirageButtonStrayMessage, ChangesNothing) {
    // The sender is made before Settle, because creating it can itself broadcast and request
    // paints.
    std::intptr_t Sender = GetParam().Sender(*this);
    Settle();
    // Message, WParam, LParam and Result, in that order. Sent by hand through the form, just as a
    // button's setter would have its parent do it.
    TMessage M{CM_BUTTONPRESSED, GetParam().WParam, Sender, 0};
    F.Broadcast(M);
    EXPECT_EQ(M.Result, 0);
    EXPECT_TRUE(Y->Down());
    EXPECT_EQ(Y->State(), ButtonState::Exclusive);
    // The flags are still false from construction, and no member has asked for a paint.
    for (TMirageButton* B : {X, Y, Z}) {
        EXPECT_FALSE(B->AllowAllUp());
        EXPECT_TRUE(Quiet(*B));
    }
    EXPECT_FALSE(X->Down());
    EXPECT_FALSE(Z->Down());
}

INSTANTIATE_TEST_SUITE_P(Senders, MirageButtonStrayMessage, ::testing::ValuesIn(StrayCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });
