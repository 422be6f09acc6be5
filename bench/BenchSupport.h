#pragma once
// What the benchmarks share: an operation timed against a baseline in the same run. The machine
// may be busy with other work that comes and goes within milliseconds (memory bandwidth most of
// all), so the two are not timed in separate stretches: every iteration times a batch of the
// baseline and then a batch of the operation, and the ratio reported is the median of the
// iterations' ratios, which a burst of load during one of them does not move.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <utility>
#include <vector>

namespace Bench {

using TClock = std::chrono::steady_clock;

// What a benchmark program's main ends with once its benchmarks are registered: reads the
// command line, runs those it selects, and returns the exit code.
inline int RunRegistered(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

inline double Nanoseconds(TClock::time_point From, TClock::time_point To) {
    return std::chrono::duration<double, std::nano>(To - From).count();
}

inline double Median(std::vector<double> V) {
    if (V.empty())
        return 0;
    std::nth_element(V.begin(), V.begin() + std::ptrdiff_t(V.size() / 2), V.end());
    return V[V.size() / 2];
}

// Nanoseconds per call (medians over the iterations) and the median of the per-iteration ratios
// operation / baseline.
struct TPaired {
    double Operation = 0;
    double Baseline = 0;
    double Ratio = 0;
};

// How many calls a round makes of each: the same count (an int converts), or fewer of a baseline
// that costs far more than the operation, so that the run's time goes on what is measured.
struct TBatch {
    TBatch(int Both) : Operation(Both), Baseline(Both) {}
    TBatch(int AOperation, int ABaseline) : Operation(AOperation), Baseline(ABaseline) {}
    int Operation;
    int Baseline;
};

// For a benchmark registered with UseManualTime: each iteration runs Baseline a batch of times,
// then Operation a batch of times, and reports the time of one operation as the iteration's (so
// a batch of more than one wants a fixed count of iterations). After, not timed, runs after each
// batch of the operation.
// One round: a batch of Baseline, then a batch of Operation; the nanoseconds of one of each.
template <class FOp, class FBase>
std::pair<double, double> TimeRound(TBatch Batch, FOp& Operation, FBase& Baseline) {
    const auto T0 = TClock::now();
    for (int I = 0; I < Batch.Baseline; ++I) {
        Baseline();
        benchmark::ClobberMemory();
    }
    const auto T1 = TClock::now();
    for (int I = 0; I < Batch.Operation; ++I) {
        Operation();
        benchmark::ClobberMemory();
    }
    const auto T2 = TClock::now();
    return {Nanoseconds(T1, T2) / Batch.Operation, Nanoseconds(T0, T1) / Batch.Baseline};
}

template <class FOp, class FBase, class FAfter>
TPaired RunPaired(benchmark::State& State, TBatch Batch, FOp&& Operation, FBase&& Baseline,
                  FAfter&& After) {
    std::vector<double> Ops, Bases, Ratios;
    for (auto _ : State) {
        const auto [Op, Base] = TimeRound(Batch, Operation, Baseline);
        After();
        State.SetIterationTime(Op / 1e9);
        Bases.push_back(Base);
        Ops.push_back(Op);
        Ratios.push_back(Op / Base);
    }
    return {Median(Ops), Median(Bases), Median(Ratios)};
}

template <class FOp, class FBase>
TPaired RunPaired(benchmark::State& State, TBatch Batch, FOp&& Operation, FBase&& Baseline) {
    return RunPaired(State, Batch, Operation, Baseline, [] {});
}

// The same outside a benchmark's own timing: Rounds rounds of a batch of each.
template <class FOp, class FBase>
TPaired Paired(int Rounds, TBatch Batch, FOp&& Operation, FBase&& Baseline) {
    std::vector<double> Ops, Bases, Ratios;
    for (int Round = 0; Round < Rounds; ++Round) {
        const auto [Op, Base] = TimeRound(Batch, Operation, Baseline);
        Bases.push_back(Base);
        Ops.push_back(Op);
        Ratios.push_back(Op / Base);
    }
    return {Median(Ops), Median(Bases), Median(Ratios)};
}

} // namespace Bench
