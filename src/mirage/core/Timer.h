#pragma once
// TTimer: a non-visual component that calls OnTimer every Interval milliseconds while it is
// Enabled. Timers run on the clock of the backend that runs the application, not on a clock of
// their own: the application's TTimerQueue holds every running timer, and a backend asks it how
// long it may wait (TimeToNext) and tells it how much time went by (Advance), which fires what
// fell due. The headless backend's clock is virtual, so a test decides when timers fire.
//
// A timer runs while Enabled, its Interval is above 0 and it is not being destroyed; it falls
// due Interval milliseconds after it started, fired last, or had its Interval changed. In the
// designer (csDesigning) its ticks are swallowed: OnTimer is not called.
//
// A wait costs what the ticks it fires cost: the queue goes from due time to due time, and a
// timer whose tick would call nothing (in the designer, or a TTimer without OnTimer) passes over
// the ticks it has until the next timer that can fire at once, instead of one by one.
//
// A control that needs a tick of its own (a caret's blink) owns a TTimer and overrides nothing:
// it assigns OnTimer in code; a class derived from TTimer may override Timer instead.

#include <mirage/base/Events.h>
#include <mirage/core/Component.h>

#include <compare>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace Rtl {

class TTimer;

// How Advance treats a timer that fell due more than once in the time that went by.
enum class TCatchUp : std::uint8_t {
    EveryTime, // it fires as many times as it fell due, each at its own time (a virtual clock)
    Once,      // it fires once and counts its next interval from now (a real clock that stalled)
};

class TTimerQueue {
public:
    TTimerQueue() = default;
    TTimerQueue(const TTimerQueue&) = delete;
    TTimerQueue& operator=(const TTimerQueue&) = delete;

    // Milliseconds on the queue's clock: the sum of every Advance so far. While a timer fires
    // under TCatchUp::EveryTime it is the time that timer fell due.
    std::uint64_t Now() const { return FNow; }
    // Milliseconds until the earliest running timer falls due, or nothing when none runs.
    std::optional<std::uint64_t> TimeToNext() const;
    // Moves the clock on by Milliseconds and fires, in the order they fall due (timers due at
    // the same time in the order they were started), every timer that falls due by then. A
    // handler may stop, restart, change or destroy any timer, its own included; one started by
    // a handler fires in the same call when it falls due before the end. An exception from a
    // handler leaves the queue sound and ends the call.
    void Advance(std::uint64_t Milliseconds, TCatchUp CatchUp = TCatchUp::EveryTime);
    // Timers that are running now.
    int Count() const { return int(FEntries.size()); }

private:
    friend class TTimer;
    // Running timers in the order they fall due: by due time, then by the order they were
    // started (a tick keeps a timer's place among those due with it).
    struct TKey {
        std::uint64_t Due;
        std::uint64_t Order;
        auto operator<=>(const TKey&) const = default;
    };
    void Schedule(TTimer& Timer, std::uint64_t Due);
    void Remove(const TTimer& Timer);
    // Moves a running timer to a new due time, keeping its order.
    void Reschedule(std::map<TKey, TTimer*>::iterator It, std::uint64_t Due);
    std::map<TKey, TTimer*> FEntries;
    std::vector<TTimer*> FHeld; // scratch for Advance
    std::uint64_t FNow = 0;
    std::uint64_t FOrder = 0;
};

// The application's timers, which every TTimer joins.
TTimerQueue& ApplicationTimers();

class TTimer : public TComponent {
    RTL_DECLARE_CLASS(TTimer)
public:
    explicit TTimer(TComponent* AOwner);
    ~TTimer() override;

    // Milliseconds between ticks; 0 stops the timer. A change starts the interval afresh.
    std::uint32_t Interval() const { return FInterval; }
    void SetInterval(std::uint32_t Value);
    bool Enabled() const { return FEnabled; }
    // Turning a timer on starts its interval afresh; setting the value it has changes nothing.
    void SetEnabled(bool Value);
    // Whether the timer is in the queue, waiting for its next tick.
    bool Running() const { return FRunning; }
    // Where the designer shows the timer on its form; stored as Left and Top after the
    // published properties, as the library stores a non-visual component's place.
    int DesignLeft() const { return FDesignLeft; }
    void SetDesignLeft(int Value) { FDesignLeft = Value; }
    int DesignTop() const { return FDesignTop; }
    void SetDesignTop(int Value) { FDesignTop = Value; }

    TNotifyEvent OnTimer;

protected:
    // One tick: calls OnTimer.
    virtual void Timer();

private:
    friend class TTimerQueue;
    void UpdateTimer();
    // Called by the queue when the timer falls due (it has already counted the next tick).
    void Tick();
    // Whether a tick would call anything: not in the designer, and either a handler is assigned
    // or the class is one derived from TTimer (whose Timer may do anything).
    bool CanFire() const;

    std::uint32_t FInterval = 1000;
    bool FEnabled = true;
    bool FRunning = false;
    int FDesignLeft = 0;
    int FDesignTop = 0;
    TTimerQueue::TKey FKey{}; // its place in the queue while running
};

} // namespace Rtl
