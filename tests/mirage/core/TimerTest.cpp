// Timers on the application's queue: due order, catching up, every change a handler can make
// to its own timer or another one, the designer, and timers in form files and event scripts.

#include <mirage/core/Timer.h>

#include <mirage/core/Forms.h>
#include <mirage/display/EventScript.h>
#include <mirage/streaming/Streaming.h>

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

using namespace Rtl;

namespace {

// Each fire as "Name@ms", the time on the queue's clock since the fixture began.
struct TTimerFixture : ::testing::Test {
    TTimerQueue& Queue = ApplicationTimers();
    std::uint64_t Start = Queue.Now();
    std::vector<std::string> Log;
    TComponent Owner{nullptr};

    TTimer* Make(const std::string& Name, std::uint32_t Interval) {
        auto* T = new TTimer(&Owner);
        T->SetName(Name);
        T->SetInterval(Interval);
        T->OnTimer = [this, T](TObject* Sender) {
            EXPECT_EQ(Sender, T);
            Log.push_back(Fired(*T));
        };
        return T;
    }
    std::string Fired(const TTimer& T) const {
        return T.Name() + "@" + std::to_string(Queue.Now() - Start);
    }
    std::string Joined() const {
        std::string S;
        for (const std::string& L : Log)
            S += (S.empty() ? "" : " ") + L;
        return S;
    }
};

TEST_F(TTimerFixture, FiresInDueOrderAsOftenAsItFallsDue) {
    TTimer* B = Make("B", 500);
    Make("A", 300);
    Make("C", 500); // due with B, started after it
    EXPECT_EQ(B->Interval(), 500u);
    EXPECT_EQ(Queue.TimeToNext(), std::optional<std::uint64_t>(300));
    Queue.Advance(1000);
    EXPECT_EQ(Joined(), "A@300 B@500 C@500 A@600 A@900 B@1000 C@1000");
    EXPECT_EQ(Queue.TimeToNext(), std::optional<std::uint64_t>(200)) << "A next at 1200";
}

TEST_F(TTimerFixture, SmallStepsFireAsOneLargeStep) {
    Make("A", 70);
    Make("B", 110);
    Queue.Advance(1000);
    const std::string Whole = Joined();
    Log.clear();
    Owner.DestroyComponents();
    Start = Queue.Now();
    Make("A", 70);
    Make("B", 110);
    for (int I = 0; I < 100; ++I)
        Queue.Advance(10);
    EXPECT_EQ(Joined(), Whole);
}

TEST_F(TTimerFixture, StartsStopsAndRestarts) {
    TTimer* T = Make("T", 100);
    EXPECT_TRUE(T->Enabled()) << "enabled by default";
    Queue.Advance(150);
    T->SetEnabled(false);
    EXPECT_FALSE(T->Running());
    Queue.Advance(500);
    T->SetEnabled(true); // counts from now, 650: due at 750
    Queue.Advance(50);
    T->SetEnabled(true); // the value it has: still due at 750
    Queue.Advance(60);
    T->SetInterval(200); // a change restarts the interval, at 760: due at 960
    Queue.Advance(250);
    T->SetInterval(0); // stopped
    EXPECT_FALSE(T->Running());
    Queue.Advance(1000);
    EXPECT_EQ(Joined(), "T@100 T@750 T@960");
    EXPECT_EQ(Queue.TimeToNext(), std::nullopt);
}

TEST_F(TTimerFixture, HandlerChangesItsOwnTimer) {
    TTimer* Once = Make("Once", 100);
    Once->OnTimer = [&](TObject*) {
        Log.push_back(Fired(*Once));
        Once->SetEnabled(false);
    };
    TTimer* Slower = Make("Slower", 100);
    Slower->OnTimer = [&](TObject*) {
        Log.push_back(Fired(*Slower));
        Slower->SetInterval(Slower->Interval() * 2); // next from now: 100, 300, 700
    };
    Queue.Advance(1000);
    EXPECT_EQ(Joined(), "Once@100 Slower@100 Slower@300 Slower@700");
}

TEST_F(TTimerFixture, HandlerFreesItsOwnTimerOrAnother) {
    TTimer* Self = Make("Self", 100);
    Self->OnTimer = [&](TObject*) {
        Log.push_back(Fired(*Self));
        delete Self;
    };
    // Killer and Victim are due together; Killer was started first and frees Victim.
    TTimer* Killer = Make("Killer", 200);
    TTimer* Victim = Make("Victim", 200);
    Killer->OnTimer = [&](TObject*) {
        Log.push_back(Fired(*Killer));
        delete Victim;
        Victim = nullptr;
    };
    TTimer* Late = Make("Late", 300);
    Queue.Advance(700);
    EXPECT_EQ(Joined(), "Self@100 Killer@200 Late@300 Killer@400 Killer@600 Late@600");
    EXPECT_EQ(Owner.ComponentCount(), 2);
    delete Late;
    EXPECT_EQ(Queue.Count(), 1);
}

TEST_F(TTimerFixture, TimerStartedByAHandlerFiresInTheSameAdvance) {
    TTimer* Second = Make("Second", 150);
    Second->SetEnabled(false);
    TTimer* First = Make("First", 100);
    First->OnTimer = [&](TObject*) {
        Log.push_back(Fired(*First));
        First->SetEnabled(false);
        Second->SetEnabled(true); // from 100: 250, 400
    };
    Queue.Advance(450);
    EXPECT_EQ(Joined(), "First@100 Second@250 Second@400");
}

TEST_F(TTimerFixture, RealClockCatchesUpOnce) {
    Make("T", 100);
    Queue.Advance(1050, TCatchUp::Once);
    Queue.Advance(100, TCatchUp::Once);
    EXPECT_EQ(Joined(), "T@1050 T@1150") << "one tick for the stall, the next an interval on";
}

TEST_F(TTimerFixture, DesignerSwallowsTicks) {
    Make("T", 100);
    Owner.SetDesigning(true);
    Queue.Advance(250);
    EXPECT_EQ(Joined(), "");
    auto* Late = new TTimer(&Owner); // made after the owner went into the designer
    Late->OnTimer = [&](TObject*) { Log.push_back("Late"); };
    Late->SetInterval(100);
    Queue.Advance(100);
    EXPECT_EQ(Joined(), "");
    Owner.SetDesigning(false);
    Queue.Advance(100);
    EXPECT_EQ(Joined(), "T@400 Late");
}

// A timer whose tick would call nothing (no OnTimer, or in the designer) passes over its ticks
// at once, but as if it had ticked through them: it falls due at the same times afterwards,
// in the same order among timers due with it, also when a handler makes it able to fire.
TEST_F(TTimerFixture, TimersThatCannotFireKeepTheirTicksWhenTheyCanAgain) {
    auto Silence = [](TTimer* T) {
        T->OnTimer = nullptr;
        return T;
    };
    TTimer* B = Silence(Make("B", 30));
    TTimer* E = Silence(Make("E", 50)); // due with A at 100, started before it
    TTimer* A = Make("A", 100);
    TTimer* F = Silence(Make("F", 50)); // due with A at 100, started after it
    TComponent Designed(nullptr);
    Designed.SetDesigning(true);
    auto* G = new TTimer(&Designed);
    G->SetName("G");
    G->SetInterval(40);
    G->OnTimer = [&](TObject*) { Log.push_back(Fired(*G)); };
    A->OnTimer = [&](TObject*) {
        Log.push_back(Fired(*A));
        for (TTimer* T : {B, E, F})
            T->OnTimer = [this, T](TObject*) { Log.push_back(Fired(*T)); };
        Designed.SetDesigning(false);
        A->SetEnabled(false);
    };
    Queue.Advance(200);
    EXPECT_EQ(Joined(), "A@100 F@100 B@120 G@120 B@150 E@150 F@150 G@160 B@180 E@200 F@200 G@200");
    delete G;
}

// A wait as long as a script's longest, in the designer: every tick is passed over, and the
// timers fall due on their own intervals when the designer lets them fire again.
TEST_F(TTimerFixture, LongestWaitInTheDesignerFiresNothingAndKeepsTheIntervals) {
    Make("T", 1);
    Make("U", 7);
    Make("N", 3)->OnTimer = nullptr;
    Owner.SetDesigning(true);
    const std::uint64_t Wait = 2147483647; // 7 * 306783378 + 1
    Queue.Advance(Wait);
    EXPECT_EQ(Joined(), "");
    EXPECT_EQ(Queue.TimeToNext(), std::optional<std::uint64_t>(1));
    Owner.SetDesigning(false);
    Queue.Advance(7);
    std::string Want;
    for (std::uint64_t Ms = Wait + 1; Ms <= Wait + 7; ++Ms) {
        Want += (Want.empty() ? "T@" : " T@") + std::to_string(Ms);
        if (Ms == Wait + 6)
            Want += " U@" + std::to_string(Ms);
    }
    EXPECT_EQ(Joined(), Want);
    // A real clock that stalled in the designer: one tick passed over, the next an interval on.
    Log.clear();
    Owner.DestroyComponents();
    Start = Queue.Now();
    Make("R", 100);
    Owner.SetDesigning(true);
    Queue.Advance(1050, TCatchUp::Once);
    Owner.SetDesigning(false);
    Queue.Advance(100, TCatchUp::Once);
    EXPECT_EQ(Joined(), "R@1150");
    // A stall of exactly two intervals is one tick too.
    Queue.Advance(200, TCatchUp::Once);
    EXPECT_EQ(Joined(), "R@1150 R@1350");
}

// A class derived from TTimer may act in Timer without any OnTimer: its ticks are not passed over.
TEST_F(TTimerFixture, DerivedTimerWithoutHandlerStillTicks) {
    struct TCounting : TTimer {
        using TTimer::TTimer;
        int Ticks = 0;
        void Timer() override { ++Ticks; }
    };
    auto* T = new TCounting(&Owner);
    T->SetInterval(10);
    Queue.Advance(100);
    EXPECT_EQ(T->Ticks, 10);
}

TEST_F(TTimerFixture, ThrowingHandlerLeavesTheQueueSound) {
    TTimer* T = Make("T", 100);
    int Calls = 0;
    T->OnTimer = [&](TObject*) {
        if (++Calls == 1)
            throw std::runtime_error("handler failed");
        Log.push_back(Fired(*T));
    };
    EXPECT_THROW(Queue.Advance(250), std::runtime_error);
    EXPECT_EQ(Queue.Now() - Start, 250u) << "the clock still moved on";
    EXPECT_EQ(Queue.TimeToNext(), std::optional<std::uint64_t>(0)) << "overdue";
    Queue.Advance(0); // 200 is overdue
    Queue.Advance(100);
    EXPECT_EQ(Joined(), "T@250 T@300");
}

TEST(TimerStreaming, FormFileTimerFiresUnderWaitAndWritesBack) {
    const std::string Timers = "  object Timer1: TTimer\n"
                               "    Interval = 500\n"
                               "    OnTimer = Timer1Timer\n"
                               "  end\n"
                               "  object Timer2: TTimer\n"
                               "    Enabled = False\n"
                               "  end\n";
    const std::string Text = "object Form1: TForm\n" + Timers + "end\n";
    TFormReadOptions Options;
    Options.ResolveHandler = [](const std::string&) -> THandler {
        return [](TObject*, const TEventArgs&) {};
    };
    std::unique_ptr<TComponent> Root = ReadFormFromString(Text, Options);
    auto& Form = dynamic_cast<TCustomForm&>(*Root);
    auto* Timer1 = dynamic_cast<TTimer*>(Form.FindComponent("Timer1"));
    auto* Timer2 = dynamic_cast<TTimer*>(Form.FindComponent("Timer2"));
    ASSERT_TRUE(Timer1 && Timer2);
    EXPECT_EQ(Timer2->Interval(), 1000u);
    EXPECT_FALSE(Timer2->Running());

    // "click" moves the virtual clock past the double-click time (501 ms): at 901, one tick at
    // 500; the second falls due at the last millisecond.
    std::ostringstream Trace;
    RunEventScript(Form, "wait 400\nclick 5 5\nwait 99\n", "script.txt", &Trace);
    EXPECT_EQ(Trace.str(), "Timer1 OnTimer\nForm1 OnMouseMove 5 5\nForm1 OnMouseDown mbLeft 5 5\n"
                           "Form1 OnClick\nForm1 OnMouseUp mbLeft 5 5\nTimer1 OnTimer\n");
    const std::string Written = WriteFormText(Form);
    EXPECT_NE(Written.find(Timers + "end\n"), std::string::npos) << Written;
}

} // namespace
