#include <mirage/core/Timer.h>

#include <algorithm>
#include <limits>

namespace Rtl {

TTimerQueue& ApplicationTimers() {
    // Never destroyed: a timer that outlives main (owned by a form in a static) still finds it.
    static TTimerQueue* Queue = new TTimerQueue;
    return *Queue;
}

std::optional<std::uint64_t> TTimerQueue::TimeToNext() const {
    if (FEntries.empty())
        return std::nullopt;
    std::uint64_t Due = std::numeric_limits<std::uint64_t>::max();
    for (const TEntry& E : FEntries)
        Due = std::min(Due, E.Due);
    return Due > FNow ? Due - FNow : 0;
}

TTimerQueue::TEntry* TTimerQueue::Earliest(std::uint64_t Until) {
    TEntry* Best = nullptr;
    for (TEntry& E : FEntries)
        if (E.Due <= Until &&
            (!Best || E.Due < Best->Due || (E.Due == Best->Due && E.Order < Best->Order)))
            Best = &E;
    return Best;
}

void TTimerQueue::Schedule(TTimer& Timer, std::uint64_t Due) {
    Remove(Timer);
    FEntries.push_back({&Timer, Due, ++FOrder});
    Timer.FRunning = true;
}

void TTimerQueue::Remove(const TTimer& Timer) {
    std::erase_if(FEntries, [&](const TEntry& E) { return E.Timer == &Timer; });
    const_cast<TTimer&>(Timer).FRunning = false;
}

void TTimerQueue::Advance(std::uint64_t Milliseconds, TCatchUp CatchUp) {
    const std::uint64_t Until = FNow > std::numeric_limits<std::uint64_t>::max() - Milliseconds
                                    ? FNow
                                    : FNow + Milliseconds;
    // A real clock is at Until already: a timer a handler starts counts from there.
    if (CatchUp == TCatchUp::Once)
        FNow = Until;
    try {
        // The earliest is looked for afresh after every tick: a handler may have changed the
        // list in any way, so nothing is kept across one.
        while (TEntry* E = Earliest(Until)) {
            TTimer& Timer = *E->Timer;
            FNow = std::max(FNow, E->Due);
            // The next tick is counted before the handler runs, so that what the handler does
            // to the timer (stop it, change its interval) is what holds afterwards.
            std::uint64_t Next = E->Due + Timer.Interval();
            if (CatchUp == TCatchUp::Once && Next <= Until)
                Next = Until + Timer.Interval();
            E->Due = Next;
            Timer.Tick();
        }
    } catch (...) {
        FNow = std::max(FNow, Until);
        throw;
    }
    FNow = std::max(FNow, Until);
}

const TClassInfo& TTimer::StaticClassInfo() {
    static const TClassInfo Info =
        TClassBuilder<TTimer>("TTimer", &TComponent::StaticClassInfo())
            .Unit("ExtCtrls")
            .Factory()
            .Bool(
                "Enabled", [](const TTimer& T) { return T.Enabled(); },
                [](TTimer& T, std::int64_t V) { T.SetEnabled(V != 0); }, true)
            .Int(
                "Interval", [](const TTimer& T) { return T.Interval(); },
                [](TTimer& T, std::int64_t V) {
                    // Milliseconds are never negative; a value that does not fit is ignored.
                    if (V >= 0 && V <= std::int64_t(std::numeric_limits<std::uint32_t>::max()))
                        T.SetInterval(std::uint32_t(V));
                },
                1000)
            .Property(EventProperty<TTimer>(
                "OnTimer", [](TTimer & T) -> auto& { return T.OnTimer; }))
            .Build();
    return Info;
}

TTimer::TTimer(TComponent* AOwner) : TComponent(AOwner) {
    UpdateTimer();
}

TTimer::~TTimer() {
    // Before anything else: a handler told of the destruction must not start it again.
    SetComponentState(csDestroying, true);
    ApplicationTimers().Remove(*this);
}

void TTimer::SetInterval(std::uint32_t Value) {
    if (Value == FInterval)
        return;
    FInterval = Value;
    UpdateTimer();
}

void TTimer::SetEnabled(bool Value) {
    if (Value == FEnabled)
        return;
    FEnabled = Value;
    UpdateTimer();
}

void TTimer::UpdateTimer() {
    TTimerQueue& Queue = ApplicationTimers();
    if (FEnabled && FInterval > 0 && !HasState(csDestroying))
        Queue.Schedule(*this, Queue.Now() + FInterval);
    else
        Queue.Remove(*this);
}

void TTimer::Tick() {
    for (const TComponent* C = this; C; C = C->Owner())
        if (C->HasState(csDesigning))
            return;
    Timer();
}

void TTimer::Timer() {
    OnTimer(this);
}

} // namespace Rtl
