#include <mirage/core/Timer.h>

#include <algorithm>
#include <limits>
#include <typeinfo>

namespace Rtl {

TTimerQueue& ApplicationTimers() {
    // Never destroyed: a timer that outlives main (owned by a form in a static) still finds it.
    static TTimerQueue* Queue = new TTimerQueue;
    return *Queue;
}

namespace {

// The latest time the queue's clock reaches: a timer due then still has room for one interval,
// so no due time wraps around.
constexpr std::uint64_t LastTime =
    std::numeric_limits<std::uint64_t>::max() - std::numeric_limits<std::uint32_t>::max();

} // namespace

std::optional<std::uint64_t> TTimerQueue::TimeToNext() const {
    if (FEntries.empty())
        return std::nullopt;
    const std::uint64_t Due = FEntries.begin()->first.Due;
    return Due > FNow ? Due - FNow : 0;
}

void TTimerQueue::Schedule(TTimer& Timer, std::uint64_t Due) {
    Remove(Timer);
    Timer.FKey = {Due, ++FOrder};
    FEntries.emplace(Timer.FKey, &Timer);
    Timer.FRunning = true;
}

void TTimerQueue::Remove(const TTimer& Timer) {
    if (Timer.FRunning)
        FEntries.erase(Timer.FKey);
    const_cast<TTimer&>(Timer).FRunning = false;
}

void TTimerQueue::Reschedule(std::map<TKey, TTimer*>::iterator It, std::uint64_t Due) {
    auto Node = FEntries.extract(It);
    Node.key().Due = Due;
    Node.mapped()->FKey = Node.key();
    FEntries.insert(std::move(Node));
}

void TTimerQueue::Advance(std::uint64_t Milliseconds, TCatchUp CatchUp) {
    const std::uint64_t Until = FNow + std::min(Milliseconds, LastTime - std::min(FNow, LastTime));
    // A real clock is at Until already: a timer a handler starts counts from there.
    if (CatchUp == TCatchUp::Once)
        FNow = Until;
    try {
        // The earliest is looked for afresh after every tick: a handler may have changed the
        // queue in any way, so nothing is kept across one.
        while (!FEntries.empty()) {
            // The timers due first whose ticks would call nothing tick without effect, and
            // nothing runs until the next one that can fire: each goes at once to its first due
            // time after that one's (or after Until), as if it had ticked through the ones in
            // between. Whether it can fire is asked again when it next comes first.
            auto Live = FEntries.begin();
            FHeld.clear();
            for (; Live != FEntries.end() && Live->first.Due <= Until && !Live->second->CanFire();
                 ++Live)
                FHeld.push_back(Live->second);
            const bool Fires = Live != FEntries.end() && Live->first.Due <= Until;
            // Without one, a timer due at Until would still be due: it goes past.
            const TKey Next =
                Fires ? Live->first : TKey{Until, std::numeric_limits<std::uint64_t>::max()};
            for (TTimer* T : FHeld) {
                const TKey Key = T->FKey;
                const std::uint64_t Interval = T->Interval();
                std::uint64_t Due = Key.Due + Interval;
                if (CatchUp == TCatchUp::Once) {
                    if (Due <= Until)
                        Due = Until + Interval;
                } else if (Due < Next.Due || (Due == Next.Due && Key.Order < Next.Order)) {
                    // Every tick up to Next, and one at Next's time when started before it.
                    const std::uint64_t Ticks = (Next.Due - Key.Due) / Interval;
                    Due = Key.Due + Ticks * Interval;
                    if (Due < Next.Due || Key.Order < Next.Order)
                        Due += Interval;
                }
                Reschedule(FEntries.find(Key), Due);
            }
            if (!Fires)
                break;
            TTimer& Timer = *Live->second;
            const std::uint64_t Due = Live->first.Due;
            FNow = std::max(FNow, Due);
            // The next tick is counted before the handler runs, so that what the handler does
            // to the timer (stop it, change its interval) is what holds afterwards.
            std::uint64_t After = Due + Timer.Interval();
            if (CatchUp == TCatchUp::Once && After <= Until)
                After = Until + Timer.Interval();
            Reschedule(Live, After);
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
            .Int(
                "Left", [](const TTimer& T) { return T.DesignLeft(); },
                [](TTimer& T, std::int64_t V) { T.SetDesignLeft(int(V)); }, 0)
            .Int(
                "Top", [](const TTimer& T) { return T.DesignTop(); },
                [](TTimer& T, std::int64_t V) { T.SetDesignTop(int(V)); }, 0)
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

bool TTimer::CanFire() const {
    for (const TComponent* C = this; C; C = C->Owner())
        if (C->HasState(csDesigning))
            return false;
    return bool(OnTimer) || typeid(*this) != typeid(TTimer);
}

void TTimer::Tick() {
    // The queue has asked CanFire just before: not in the designer.
    Timer();
}

void TTimer::Timer() {
    OnTimer(this);
}

} // namespace Rtl
