#pragma once
// What the benchmarks share: timing a baseline operation in the same run as the operation it is
// compared with. A baseline is timed before and after a case's loop and the two are averaged, so
// that a change in the machine's load during the case weighs on both sides alike.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>

namespace Bench {

using TClock = std::chrono::steady_clock;

// Nanoseconds of one call of Op, averaged over about Budget of calls (after a few warm-up calls).
template <class F>
double NanosecondsPerCall(F&& Op,
                          std::chrono::milliseconds Budget = std::chrono::milliseconds(20)) {
    for (int I = 0; I < 3; ++I) {
        Op();
        benchmark::ClobberMemory();
    }
    std::int64_t Count = 0;
    const auto Start = TClock::now();
    auto Now = Start;
    do {
        for (int I = 0; I < 8; ++I) {
            Op();
            benchmark::ClobberMemory();
        }
        Count += 8;
        Now = TClock::now();
    } while (Now - Start < Budget);
    return std::chrono::duration<double, std::nano>(Now - Start).count() / double(Count);
}

// Runs the benchmark's loop over Op and returns the nanoseconds of one iteration.
template <class F> double TimeLoop(benchmark::State& State, F&& Op) {
    const auto Start = TClock::now();
    for (auto _ : State) {
        Op();
        benchmark::ClobberMemory();
    }
    const double Elapsed = std::chrono::duration<double, std::nano>(TClock::now() - Start).count();
    return Elapsed / double(State.iterations());
}

} // namespace Bench
