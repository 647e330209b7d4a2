// Cost of the engine's per-successor state and timing operations on a state with 8
// active clocks, counters and timers included.

#include <benchmark/benchmark.h>

#include "engine/StateSpace.h"
#include "model/System.h"

namespace tempa {
namespace {

// Times four engine operations on one small hand-built model. Each benchmark constructs its own
// SBenchModel before its loop, so construction stays out of the measured time, and passes the same
// state on every iteration. The constructor fills the system first, then takes a jump and a state
// that fit it, and hands the system to the space last. The clock map filled beside the variables
// goes to the calls that take one.
constexpr int kClocks = 8;

CConstraint Bound(int id, int min, int max) {
    CConstraint c;
    c.VarId = {id};
    c.Coef = {1};
    c.VarMin = {min};
    c.VarMax = {max};
    c.R = 3;
    return c;
}

// Eight processes of three locations; process i has clock i active with an invariant
// x_i <= 40 everywhere, and its jump 1 -> 2 is guarded by 3 <= x_i <= 30.
struct SBenchModel {
    SBenchModel() {
        for (int i = 1; i <= kClocks; ++i) {
            CVariable v;
            v.Name = "x";
            v.Name += std::to_string(i);
            v.Type = 1;
            v.Max = 50;
            system.variables.push_back(v);
            // Clock ids start at 1 but positions in clockValues start at 0, so clock 5 maps to
            // index 4.
            clocks[i] = i - 1;
        }
        system.ClockNumber = kClocks;
        for (int p = 1; p <= kClocks; ++p) {
            CProcess proc;
            proc.InitLocation = 1;
            proc.locations.resize(3);
            for (CLocation& l : proc.locations) {
                l.activeClocks = {p};
                l.invariant.upper = {Bound(p, 0, 40)};
            }
            jump.From = 1;
            jump.To = 2;
            jump.guard.lower = {Bound(p, 3, 30)};
            jump.guard.upper = {Bound(p, 3, 30)};
            proc.locations[0].jumps = {jump};
            system.processes.push_back(proc);
        }
        system.ProcessNumber = kClocks;
        jump = system.processes[0].locations[0].jumps[0];
        state.locations.assign(kClocks, 1);
        state.locations[3] = 2;
        // Clock i + 1 gets value i, so the values run from 0 to 7, all distinct and below the
        // invariant's 40.
        for (int i = 0; i < kClocks; ++i) {
            state.clockValues.push_back(i);
            state.priorities.push_back(static_cast<unsigned char>(i));
        }
        space.SetSystem(&system);
    }
    // Declared before space, so it is destroyed after the space that was given its address.
    CSystem system;
    ClockMap clocks;
    CJump jump;
    CState state;
    CStateSpace space;
};

void BM_NextByDelay_AA(benchmark::State& st) {
    SBenchModel b;
    const ClockIds held = {1, 5};
    // Lives across iterations, so storage allocated by the first call can be reused by later ones.
    CState out;
    for (auto _ : st) {
        out.NextByDelay_AA(b.state, 5, held, kClocks, b.clocks, b.system.variables);
        benchmark::DoNotOptimize(out.clockValues.data());
    }
}
BENCHMARK(BM_NextByDelay_AA);

void BM_GetHashIndex(benchmark::State& st) {
    SBenchModel b;
    for (auto _ : st) benchmark::DoNotOptimize(b.space.GetHashIndex(b.state));
}
BENCHMARK(BM_GetHashIndex);

void BM_GetLowLength(benchmark::State& st) {
    SBenchModel b;
    for (auto _ : st)
        benchmark::DoNotOptimize(b.space.GetLowLength(b.state, b.jump, 1, kClocks, b.clocks));
}
BENCHMARK(BM_GetLowLength);

void BM_GetMaxLength(benchmark::State& st) {
    SBenchModel b;
    for (auto _ : st)
        benchmark::DoNotOptimize(b.space.GetMaxLength(b.state, b.jump, 1, kClocks, b.clocks));
}
BENCHMARK(BM_GetMaxLength);

}  // namespace
}  // namespace tempa

BENCHMARK_MAIN();
