// Button groups while a form is read: the members a form file brings in find their group as they
// arrive, and what each ends up with (Down, State, AllowAllUp, paint requests) is what the group
// messages give outside reading. TMirageButton and the platform's speed buttons (TMiraSpeedBtn
// among them) alike; the two kinds on one parent form separate groups. The messages that change
// a member reach it through its own dispatch, so a descendant's handler decides what they do.

#include <mirage/controls/MiraCtrl.h>
#include <mirage/core/Forms.h>
#include <mirage/stdctrls/Panel.h>
#include <mirage/stdctrls/SpeedButton.h>
#include <mirage/streaming/Streaming.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

using namespace Rtl;
using namespace MiraCtrl;

namespace {

// What a member shows of its group, for either kind of button.
struct TMemberLook {
    std::string Name;
    bool Down;
    int State; // Up 0, Exclusive 3 in both kinds' enumerations
    bool AllowAllUp;
    int GroupIndex;
    int Invalidates;
    int Repaints;
    bool operator==(const TMemberLook&) const = default;
};

std::ostream& operator<<(std::ostream& OS, const TMemberLook& L) {
    return OS << L.Name << ": Down " << L.Down << " State " << L.State << " AllowAllUp "
              << L.AllowAllUp << " GroupIndex " << L.GroupIndex << " invalidated " << L.Invalidates
              << " repainted " << L.Repaints;
}

bool Look(TComponent& C, TMemberLook& Out) {
    const TPaintCounts Counts = static_cast<TControl&>(C).PaintCounts();
    if (auto* B = dynamic_cast<TMirageButton*>(&C)) {
        Out = {C.Name(),        B->Down(),          int(B->State()), B->AllowAllUp(),
               B->GroupIndex(), Counts.Invalidates, Counts.Repaints};
        return true;
    }
    if (auto* S = dynamic_cast<TSpeedButton*>(&C)) {
        Out = {C.Name(),        S->Down(),          int(S->State()), S->AllowAllUp(),
               S->GroupIndex(), Counts.Invalidates, Counts.Repaints};
        return true;
    }
    return false;
}

// Every button owned by Root, in creation order.
std::vector<TMemberLook> Looks(TComponent& Root) {
    std::vector<TMemberLook> V;
    for (int I = 0; I < Root.ComponentCount(); ++I) {
        TMemberLook L;
        if (Look(*Root.Components(I), L))
            V.push_back(L);
    }
    return V;
}

struct TLoadCase {
    const char* Name;
    const char* Body; // the objects inside "object F: TForm"
    std::vector<TMemberLook> Want;
};

void PrintTo(const TLoadCase& C, std::ostream* OS) {
    *OS << C.Name;
}

// Every control is invalidated twice as it is read, placed on its parent and then, once read,
// taking its parent's colour; a stored Down = True adds one (from Up to Exclusive) and being
// raised by a group mate one more.
const TLoadCase LoadCases[] = {
    {"SeveralStoredDownAndAllowAllUpVarying",
     // A goes down; B's arrival gives A B's AllowAllUp, B going down raises A; C brings True to
     // A and B; D brings False back to all and, going down, raises B. E is of another group.
     R"(
  object A: TMirageButton
    AllowAllUp = True
    GroupIndex = 1
    Down = True
  end
  object B: TMirageButton
    GroupIndex = 1
    Down = True
  end
  object C: TMirageButton
    AllowAllUp = True
    GroupIndex = 1
  end
  object D: TMirageButton
    GroupIndex = 1
    Down = True
  end
  object E: TMirageButton
    AllowAllUp = True
    GroupIndex = 2
    Down = True
  end)",
     {{"A", false, 0, false, 1, 4, 0},
      {"B", false, 0, false, 1, 4, 0},
      {"C", false, 0, false, 1, 2, 0},
      {"D", true, 3, false, 1, 3, 0},
      {"E", true, 3, true, 2, 3, 0}}},
    {"LastArrivalSetsAllowAllUpAndADownOneStays",
     // A member that arrives not down changes no Down: A stays down, but takes C's AllowAllUp.
     R"(
  object A: TMirageButton
    GroupIndex = 1
    Down = True
  end
  object B: TMirageButton
    GroupIndex = 1
  end
  object C: TMirageButton
    AllowAllUp = True
    GroupIndex = 1
  end)",
     {{"A", true, 3, true, 1, 3, 0},
      {"B", false, 0, true, 1, 2, 0},
      {"C", false, 0, true, 1, 2, 0}}},
    {"GroupIndexChangedAfterGoingDown",
     // B goes down in group 2, then joins group 1 down: it raises A there and gives group 1 its
     // AllowAllUp; C in group 2 is left as it was. D stores Down before its GroupIndex, so its
     // Down is refused. E going down raises B; then, as it allows all up, its second Down
     // raises E itself (painted at once, no message).
     R"(
  object A: TMirageButton
    GroupIndex = 1
    Down = True
  end
  object C: TMirageButton
    GroupIndex = 2
  end
  object B: TMirageButton
    AllowAllUp = True
    GroupIndex = 2
    Down = True
    GroupIndex = 1
  end
  object D: TMirageButton
    Down = True
    GroupIndex = 1
  end
  object E: TMirageButton
    GroupIndex = 1
    AllowAllUp = True
    Down = True
    Down = False
  end)",
     {{"A", false, 0, true, 1, 4, 0},
      {"C", false, 0, true, 2, 2, 0},
      {"B", false, 0, true, 1, 4, 0},
      {"D", false, 0, true, 1, 2, 0},
      {"E", false, 0, true, 1, 3, 1}}},
    {"BothKindsWithOneGroupNumberOnOneParent",
     // Speed buttons (TMiraSpeedBtn is one) and TMirageButtons with GroupIndex 1 are two
     // groups: neither raises the other's down member nor takes its AllowAllUp.
     R"(
  object M1: TMirageButton
    GroupIndex = 1
    Down = True
  end
  object S1: TSpeedButton
    AllowAllUp = True
    GroupIndex = 1
    Down = True
  end
  object M2: TMirageButton
    AllowAllUp = True
    GroupIndex = 1
  end
  object S2: TMiraSpeedBtn
    GroupIndex = 1
    Down = True
    MirageMode = SrcAnd
    ColorBtn = clLime
  end
  object S3: TSpeedButton
    AllowAllUp = True
    GroupIndex = 1
  end
  object M3: TMirageButton
    GroupIndex = 1
    Down = True
  end)",
     {{"M1", false, 0, false, 1, 4, 0},
      {"S1", false, 0, true, 1, 4, 0},
      {"M2", false, 0, false, 1, 2, 0},
      {"S2", true, 3, true, 1, 5, 0}, // two more from its constructor's colour and mode
      {"S3", false, 0, true, 1, 2, 0},
      {"M3", true, 3, false, 1, 3, 0}}},
    {"GroupsOnTwoParents",
     // The same number on two panels: two groups. The form's own member is a third.
     R"(
  object P1: TPanel
    Caption = ''
    TabOrder = 0
    object A1: TMirageButton
      GroupIndex = 1
      Down = True
    end
    object B1: TSpeedButton
      GroupIndex = 1
      Down = True
    end
  end
  object P2: TPanel
    Caption = ''
    TabOrder = 1
    object A2: TMirageButton
      AllowAllUp = True
      GroupIndex = 1
      Down = True
    end
    object B2: TSpeedButton
      GroupIndex = 1
    end
  end
  object A3: TMirageButton
    GroupIndex = 1
    Down = True
  end)",
     {{"A1", true, 3, false, 1, 3, 0},
      {"B1", true, 3, false, 1, 3, 0},
      {"A2", true, 3, true, 1, 3, 0},
      {"B2", false, 0, false, 1, 2, 0},
      {"A3", true, 3, false, 1, 3, 0}}},
};

class ButtonGroupLoad : public ::testing::TestWithParam<TLoadCase> {};

} // namespace

TEST_P(ButtonGroupLoad, MembersEndAsTheGroupMessagesLeaveThem) {
    RegisterClasses();
    const std::string Text = std::string("object F: TForm") + GetParam().Body + "\nend\n";
    std::unique_ptr<TComponent> Root(ReadFormFromString(Text));
    EXPECT_EQ(Looks(*Root), GetParam().Want);
}

INSTANTIATE_TEST_SUITE_P(Cases, ButtonGroupLoad, ::testing::ValuesIn(LoadCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST(ButtonGroupLoadInto, MembersAlreadyOnTheFormMeetTheArrivals) {
    // X and S were made in code, down, before the file is read into the form: the file's
    // members meet them as they arrive.
    RegisterClasses();
    TForm F(nullptr);
    F.SetName("F");
    auto* X = new TMirageButton(&F);
    X->SetName("X");
    X->SetParent(&F);
    X->SetGroupIndex(1);
    X->SetAllowAllUp(true);
    X->SetDown(true);
    auto* S = new TSpeedButton(&F);
    S->SetName("S");
    S->SetParent(&F);
    S->SetGroupIndex(1);
    S->SetDown(true);
    X->ResetPaintCounts();
    S->ResetPaintCounts();
    ReadFormIntoFromString(F, R"(object F: TForm
  inherited X: TMirageButton
    GroupIndex = 1
    Down = True
  end
  object Y: TMirageButton
    GroupIndex = 1
  end
  object Z: TMirageButton
    GroupIndex = 1
    Down = True
  end
  object T: TSpeedButton
    AllowAllUp = True
    GroupIndex = 1
  end
end
)");
    const std::vector<TMemberLook> Want = {{"X", false, 0, false, 1, 1, 0},
                                           {"S", true, 3, true, 1, 0, 0},
                                           {"Y", false, 0, false, 1, 2, 0},
                                           {"Z", true, 3, false, 1, 3, 0},
                                           {"T", false, 0, true, 1, 2, 0}};
    EXPECT_EQ(Looks(F), Want);
}

// --- The same changes on a parent being read and on one that is not ----------------------

namespace {

// A sibling of another class that counts the group messages its parent hands round.
class TGroupListener : public TGraphicControl {
public:
    using TGraphicControl::TGraphicControl;
    void WndProc(TMessage& Message) override {
        if (Message.Msg == CM_BUTTONPRESSED)
            ++Heard;
        TGraphicControl::WndProc(Message);
    }
    int Heard = 0;
};

// A member that, asked to repaint, frees one member, takes another out of the group and a third
// off the parent.
class TFreeingButton : public TMirageButton {
public:
    using TMirageButton::TMirageButton;
    void Invalidate() override {
        TMirageButton::Invalidate();
        if (Victim) {
            delete std::exchange(Victim, nullptr);
            if (AfterVictim)
                std::exchange(AfterVictim, nullptr)();
        }
        if (Leaver)
            std::exchange(Leaver, nullptr)->SetGroupIndex(0);
        if (Mover)
            std::exchange(Mover, nullptr)->SetParent(nullptr);
    }
    TControl* Victim = nullptr;
    // Runs once the victim is freed: a button made there is likely to lie where it lay.
    std::function<void()> AfterVictim;
    TMirageButton* Leaver = nullptr;
    TControl* Mover = nullptr;
};

// A member whose own window procedure and handler see the group messages: it counts those that
// reach it and those that raise it, and may answer them (a broadcast stops at an answer).
class TWatchedButton : public TMirageButton {
    RTL_DECLARE_CLASS(TWatchedButton)
public:
    using TMirageButton::TMirageButton;
    void WndProc(TMessage& Message) override {
        if (Message.Msg == CM_BUTTONPRESSED)
            ++Heard;
        TMirageButton::WndProc(Message);
    }
    int Heard = 0;
    int Raised = 0;
    bool Answers = false;

protected:
    void CMButtonPressed(TMessage& Message) {
        const bool WasDown = Down();
        RTL_INHERITED_MESSAGE(TWatchedButton, Message);
        if (WasDown && !Down())
            ++Raised;
        if (Answers)
            Message.Result = 1;
    }
};

// A member whose handler keeps to itself while Aloof: a group mate neither raises it nor gives
// it its AllowAllUp.
class TAloofButton : public TMirageButton {
    RTL_DECLARE_CLASS(TAloofButton)
public:
    using TMirageButton::TMirageButton;
    bool Aloof = true;

protected:
    void CMButtonPressed(TMessage& Message) {
        if (!Aloof)
            RTL_INHERITED_MESSAGE(TAloofButton, Message);
    }
};

const TClassInfo& TWatchedButton::StaticClassInfo() {
    static const TClassInfo Info =
        TClassBuilder<TWatchedButton>("TWatchedButton", &TMirageButton::StaticClassInfo())
            .Factory()
            .Message(CM_BUTTONPRESSED, &TWatchedButton::CMButtonPressed)
            .Build();
    return Info;
}

const TClassInfo& TAloofButton::StaticClassInfo() {
    static const TClassInfo Info =
        TClassBuilder<TAloofButton>("TAloofButton", &TMirageButton::StaticClassInfo())
            .Factory()
            .Message(CM_BUTTONPRESSED, &TAloofButton::CMButtonPressed)
            .Build();
    return Info;
}

template <class TButton>
TButton* Make(TForm& F, const char* Name, int Group, bool Parented = true) {
    auto* B = new TButton(&F);
    B->SetName(Name);
    if (Parented)
        B->SetParent(&F);
    B->SetGroupIndex(Group);
    return B;
}

struct TScenario {
    const char* Name;
    std::function<void(TForm&)> Run;
};

void PrintTo(const TScenario& S, std::ostream* OS) {
    *OS << S.Name;
}

const TScenario Scenarios[] = {
    {"LeavingForZeroAndComingBack",
     [](TForm& F) {
         auto* A = Make<TMirageButton>(F, "A", 1);
         A->SetDown(true);
         auto* B = Make<TMirageButton>(F, "B", 1);
         B->SetGroupIndex(0); // silently out of the group
         B->SetAllowAllUp(true);
         auto* C = Make<TMirageButton>(F, "C", 1);
         B->SetGroupIndex(1);
         C->SetGroupIndex(0);
         C->SetAllowAllUp(true);
         C->SetGroupIndex(2);
         C->SetGroupIndex(1);
         B->SetDown(true);
         A->SetAllowAllUp(false);
         C->SetDown(true);
     }},
    {"ArrivingInAGroupAlreadyDown",
     [](TForm& F) {
         auto* A = Make<TMirageButton>(F, "A", 1);
         A->SetDown(true);
         auto* X = Make<TMirageButton>(F, "X", 1, false);
         X->SetAllowAllUp(true);
         X->SetDown(true);
         X->SetParent(&F); // no message: two are down now
         auto* S = Make<TSpeedButton>(F, "S", 1, false);
         S->SetDown(true);
         S->SetParent(&F);
         Make<TMirageButton>(F, "B", 1);
         Make<TMirageButton>(F, "C", 1)->SetDown(true);
         Make<TSpeedButton>(F, "T", 1)->SetDown(true);
     }},
    {"MembersFreedAndTakenAway",
     [](TForm& F) {
         auto* A = Make<TMirageButton>(F, "A", 1);
         A->SetDown(true);
         auto* B = Make<TMirageButton>(F, "B", 1);
         delete A;
         B->SetDown(true);
         auto* C = Make<TMirageButton>(F, "C", 1);
         B->SetParent(nullptr);
         C->SetAllowAllUp(true);
         C->SetDown(true);
         B->SetParent(&F);
         Make<TMirageButton>(F, "D", 1)->SetDown(true);
     }},
    {"AMessageFromOutsideTheIndex",
     // B takes AllowAllUp true from a member of another parent; C's announcement, with the
     // AllowAllUp the rest of the group holds, must still reach it.
     [](TForm& F) {
         auto* A = Make<TMirageButton>(F, "A", 1);
         auto* B = Make<TMirageButton>(F, "B", 1);
         auto* P = new TPanel(&F);
         P->SetParent(&F);
         auto* Elsewhere = Make<TMirageButton>(F, "E", 1, false);
         Elsewhere->SetParent(P);
         Elsewhere->SetAllowAllUp(true);
         B->Perform(CM_BUTTONPRESSED, 1, reinterpret_cast<std::intptr_t>(Elsewhere));
         Make<TMirageButton>(F, "C", 1);
         A->SetDown(true);
     }},
    {"ARepaintFreesALaterMember",
     [](TForm& F) {
         auto* A = Make<TFreeingButton>(F, "A", 1);
         A->SetDown(true);
         auto* B = Make<TMirageButton>(F, "B", 1);
         auto* C = Make<TMirageButton>(F, "C", 1);
         auto* L = Make<TMirageButton>(F, "L", 1);
         auto* M = Make<TMirageButton>(F, "M", 1);
         C->SetAllowAllUp(true);
         A->Victim = B;
         A->Leaver = L;
         A->Mover = M;
         auto* D = Make<TMirageButton>(F, "D", 1, false);
         D->SetParent(&F);
         D->SetDown(true); // raises A, whose repaint changes B, L and M before they are reached
         C->SetDown(true);
     }},
    {"ARepaintPutsANewMemberWhereAFreedOneLay",
     // The announcement reached the group before N came: N keeps its own AllowAllUp, even in
     // the place of a member that was to be reached.
     [](TForm& F) {
         auto* A = Make<TFreeingButton>(F, "A", 1);
         A->SetDown(true);
         auto* B = Make<TMirageButton>(F, "B", 1);
         Make<TMirageButton>(F, "C", 1)->SetAllowAllUp(true);
         A->Victim = B;
         A->AfterVictim = [&F] {
             auto* N = Make<TMirageButton>(F, "N", 1, false);
             N->SetAllowAllUp(true);
             N->SetParent(&F);
         };
         auto* D = Make<TMirageButton>(F, "D", 1, false);
         D->SetParent(&F);
         D->SetDown(true); // to every member: raises A, whose repaint puts N in B's place
     }},
    {"OwnHandlersDecide",
     // W hears that K went down and is raised; K keeps to itself, so A's AllowAllUp and A and
     // W2 going down leave it down and as it was.
     [](TForm& F) {
         Make<TWatchedButton>(F, "W", 1)->SetDown(true);
         Make<TAloofButton>(F, "K", 1)->SetDown(true);
         auto* A = Make<TMirageButton>(F, "A", 1);
         A->SetAllowAllUp(true);
         A->SetDown(true);
         auto* W2 = Make<TWatchedButton>(F, "W2", 1);
         W2->SetAllowAllUp(true);
         W2->SetDown(true);
         A->SetAllowAllUp(false);
     }},
    {"AHandlerThatIgnoredAnAllowAllUp",
     // K ignores D's AllowAllUp, then listens again: D going down gives it D's, as outside
     // reading.
     [](TForm& F) {
         auto* K = Make<TAloofButton>(F, "K", 1);
         Make<TMirageButton>(F, "A", 1);
         auto* D = Make<TMirageButton>(F, "D", 1);
         D->SetAllowAllUp(true);
         K->Aloof = false;
         D->SetDown(true);
     }},
    {"AHandlerThatIgnoredAMemberGoingDown",
     // K stays down when D goes down, then listens again: E going down raises both.
     [](TForm& F) {
         auto* K = Make<TAloofButton>(F, "K", 1);
         K->SetDown(true);
         Make<TMirageButton>(F, "A", 1);
         Make<TMirageButton>(F, "D", 1)->SetDown(true);
         K->Aloof = false;
         Make<TMirageButton>(F, "E", 1)->SetDown(true);
     }},
    {"AnAnswerStopsTheAnnouncement",
     // Z's AllowAllUp reaches Ans, which answers: X and Y, after it, are not told.
     [](TForm& F) {
         Make<TWatchedButton>(F, "Ans", 1)->Answers = true;
         Make<TMirageButton>(F, "X", 1)->SetDown(true);
         Make<TMirageButton>(F, "Y", 1);
         auto* Z = Make<TMirageButton>(F, "Z", 1);
         Z->SetAllowAllUp(true);
         Z->SetDown(true);
     }},
};

// What the members end with, and how often each watched one was raised.
struct TOutcome {
    std::vector<TMemberLook> Looks;
    std::vector<std::pair<std::string, int>> Raised;
};

TOutcome RunScenario(const TScenario& S, bool Reading, int& Heard) {
    TForm F(nullptr);
    F.SetName("F");
    if (Reading)
        F.SetComponentState(csReading, true);
    auto* Listener = new TGroupListener(&F);
    Listener->SetParent(&F);
    S.Run(F);
    Heard = Listener->Heard;
    TOutcome Out{Looks(F), {}};
    for (int I = 0; I < F.ComponentCount(); ++I)
        if (auto* W = dynamic_cast<TWatchedButton*>(F.Components(I)))
            Out.Raised.emplace_back(W->Name(), W->Raised);
    return Out;
}

class ButtonGroupWhileReading : public ::testing::TestWithParam<TScenario> {};

} // namespace

TEST_P(ButtonGroupWhileReading, GivesWhatTheBroadcastGives) {
    int HeardOutside = 0, HeardReading = 0;
    const TOutcome Outside = RunScenario(GetParam(), false, HeardOutside);
    const TOutcome Reading = RunScenario(GetParam(), true, HeardReading);
    EXPECT_EQ(Reading.Looks, Outside.Looks);
    EXPECT_EQ(Reading.Raised, Outside.Raised) << "a member's own handler sees what raises it";
    EXPECT_GT(HeardOutside, 0);
    EXPECT_EQ(HeardReading, 0)
        << "while the parent is read, the group is found without a broadcast";
}

INSTANTIATE_TEST_SUITE_P(Scenarios, ButtonGroupWhileReading, ::testing::ValuesIn(Scenarios),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST(ButtonGroupLoadDispatch, MembersReadFromAFileHearWhatChangesThemThroughTheirOwnHandlers) {
    RegisterClasses();
    RegisterClass(TWatchedButton::StaticClassInfo());
    RegisterClass(TAloofButton::StaticClassInfo());
    std::unique_ptr<TComponent> Root(ReadFormFromString(R"(object F: TForm
  object W: TWatchedButton
    GroupIndex = 1
    Down = True
  end
  object K: TAloofButton
    GroupIndex = 1
    Down = True
  end
  object B: TMirageButton
    AllowAllUp = True
    GroupIndex = 1
  end
end
)"));
    auto& W = dynamic_cast<TWatchedButton&>(*Root->FindComponent("W"));
    auto& K = dynamic_cast<TAloofButton&>(*Root->FindComponent("K"));
    // W hears K going down (which raises it) and B joining with another AllowAllUp; while the
    // form is read, an announcement that changes nothing on W (K joining) is not handed to it.
    EXPECT_EQ(W.Heard, 2);
    EXPECT_EQ(W.Raised, 1);
    EXPECT_FALSE(W.Down());
    EXPECT_TRUE(W.AllowAllUp());
    // K's own handler ignores its group: still down, its AllowAllUp its own.
    EXPECT_TRUE(K.Down());
    EXPECT_EQ(K.State(), ButtonState::Exclusive);
    EXPECT_FALSE(K.AllowAllUp());
}

TEST(ButtonGroupLoadDispatch, AMemberBackFromAnotherGroupIsToldOnce) {
    TForm F(nullptr);
    F.SetComponentState(csReading, true);
    auto* W = Make<TWatchedButton>(F, "W", 1);
    Make<TMirageButton>(F, "A", 1);
    W->SetGroupIndex(2);
    W->SetGroupIndex(1);
    W->Heard = 0;
    Make<TMirageButton>(F, "B", 1)->SetAllowAllUp(true); // reaches every member
    EXPECT_EQ(W->Heard, 1);
    EXPECT_TRUE(W->AllowAllUp());
}

TEST(ButtonGroupLoadDispatch, TheIndexOutlastsTheMessagesItHandsOutAndNoOthers) {
    // Kept while its own messages go round (else every announcement would build it anew, a walk
    // over the siblings each); dropped by one from elsewhere and by a handler that did not do
    // what the index counts on.
    TForm F(nullptr);
    F.SetComponentState(csReading, true);
    const void* Key = &TMirageButton::StaticClassInfo();
    auto* A = Make<TWatchedButton>(F, "A", 1);
    A->SetDown(true);
    const TWinControl::TChildIndex* Index = F.ChildIndex(Key);
    ASSERT_NE(Index, nullptr);
    Make<TMirageButton>(F, "B", 1)->SetDown(true);
    EXPECT_EQ(A->Raised, 1);
    EXPECT_EQ(F.ChildIndex(Key), Index);
    A->Perform(CM_BUTTONPRESSED, 1, reinterpret_cast<std::intptr_t>(F.FindComponent("B")));
    EXPECT_EQ(F.ChildIndex(Key), nullptr);
    auto* K = Make<TAloofButton>(F, "K", 1);
    K->SetDown(true);
    ASSERT_NE(F.ChildIndex(Key), nullptr);
    Make<TMirageButton>(F, "C", 1)->SetDown(true); // K stays down
    EXPECT_EQ(F.ChildIndex(Key), nullptr);
}
