// The engine's speed figure: whole state-space generations of two scalable model
// families built in code, reporting nodes, milliseconds, nodes per second and the peak
// resident memory of the process.
//
//   cmake -S . -B build-rel -DCMAKE_BUILD_TYPE=Release -DTEMPA_WORKBENCH=OFF
//   cmake --build build-rel --target GenerationBench && build-rel/bin/GenerationBench
//
// Benchmarks run in the order listed and peak memory only grows, so each figure is the
// peak up to and including that run.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <string>
#include <vector>

#include "bench/SilentBoxes.h"
#include "engine/StateSpace.h"
#include "model/System.h"
#include "platform/MessageBox.h"

namespace tempa {
namespace {

// A runaway generation ends here instead of exhausting memory; the run is then flagged.
constexpr int kNodeLimit = 3'000'000;

CConstraint Term(int id, int r, int b, int min, int max) {
    CConstraint c;
    c.VarId = {id};
    c.Coef = {1};
    c.VarMin = {min};
    c.VarMax = {max};
    c.B = b;
    c.R = r;
    return c;
}

CConjunction All(const std::vector<CConstraint>& list) {
    CConjunction c;
    for (const CConstraint& k : list) c.AddConstraint(k);
    c.upperEmpty = c.upper.empty() ? 1 : 0;
    c.lowerEmpty = c.lower.empty() ? 1 : 0;
    return c;
}

CAssign Assign(int target, int constant) {
    CAssign a;
    a.Target = target;
    a.Const = constant;
    return a;
}

CVariable Variable(const std::string& name, int type, int max, int init = 0) {
    CVariable v;
    v.Name = name;
    v.Type = type;
    v.Max = max;
    v.InitValue = init;
    return v;
}

// A jump from -> to in the source location src that resets clock (0: none), with the
// reset flags the reader derives for a location whose only active clock it is.
CJump Jump(int from, int to, int clock, CConjunction guard, std::vector<CAssign> assigns = {}) {
    CJump j;
    j.From = from;
    j.To = to;
    j.guard = std::move(guard);
    j.resetFlags = {clock ? 1 : 0};
    if (clock) {
        j.resets = {clock};
        j.Reset_type = kResetAll;
        assigns.push_back(Assign(clock, 0));
    }
    j.assigns = std::move(assigns);
    return j;
}

// N independent processes, each cycling A -> B -> C -> A with its own clock x_i
// (invariant x_i <= 2 everywhere, every jump guarded x_i >= 1 and resetting x_i).
CSystem Cycles(int n) {
    CSystem m;
    for (int i = 1; i <= n; ++i) m.variables.push_back(Variable("x" + std::to_string(i), 1, 2));
    m.ClockNumber = n;
    for (int i = 1; i <= n; ++i) {
        CProcess p;
        p.Name = "P" + std::to_string(i);
        p.InitLocation = 1;
        p.locations.resize(3);
        for (int l = 0; l < 3; ++l) {
            CLocation& loc = p.locations[l];
            loc.Name = std::string(1, static_cast<char>('A' + l));
            loc.activeClocks = {i};
            loc.invariant = All({Term(i, 3, 2, 0, 2)});
            loc.jumps = {Jump(l + 1, (l + 1) % 3 + 1, i, All({Term(i, 5, 1, 1, 2)}))};
        }
        m.processes.push_back(p);
    }
    m.ProcessNumber = n;
    return m;
}

// Fischer's mutual exclusion for N processes sharing id (variable 1): idle -> request
// when id == 0 (x_i := 0); request (x_i <= 2) -> wait setting id := i (x_i := 0);
// wait -> critical when id == i and x_i >= 3; wait -> idle when id != i; critical ->
// idle setting id := 0. Clock x_i (id i + 1) is active in every location.
CSystem Fischer(int n) {
    CSystem m;
    m.variables.push_back(Variable("id", 0, n));
    for (int i = 1; i <= n; ++i) m.variables.push_back(Variable("x" + std::to_string(i), 1, 3));
    m.VarNumber = 1;
    m.ClockNumber = n;
    for (int i = 1; i <= n; ++i) {
        const int x = i + 1;
        CProcess p;
        p.Name = "P" + std::to_string(i);
        p.InitLocation = 1;
        p.locations.resize(4);
        const char* names[] = {"idle", "request", "wait", "critical"};
        for (int l = 0; l < 4; ++l) {
            p.locations[l].Name = names[l];
            p.locations[l].activeClocks = {x};
        }
        p.locations[1].invariant = All({Term(x, 3, 2, 0, 2)});
        p.locations[0].jumps = {Jump(1, 2, x, All({Term(1, 1, 0, 0, 0)}))};
        p.locations[1].jumps = {Jump(2, 3, x, CConjunction(), {Assign(1, i)})};
        p.locations[2].jumps = {Jump(3, 4, 0, All({Term(1, 1, i, i, i), Term(x, 5, 3, 3, 3)})),
                                Jump(3, 1, 0, All({Term(1, 6, i, 0, n)}))};
        p.locations[3].jumps = {Jump(4, 1, 0, CConjunction(), {Assign(1, 0)})};
        for (CLocation& l : p.locations)
            for (size_t k = 0; k < l.jumps.size(); ++k) l.jumps[k].Index = static_cast<int>(k) + 1;
        m.processes.push_back(p);
    }
    m.ProcessNumber = n;
    return m;
}

double PeakMemoryMiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;  // ru_maxrss is in KiB
}

void RunGeneration(benchmark::State& state, CSystem (*build)(int)) {
    CSilentBoxes boxes;
    CSystem model = build(static_cast<int>(state.range(0)));
    size_t nodes = 0;
    bool stopped = false;
    for (auto _ : state) {
        CStateSpace space;
        space.SetSystem(&model);
        space.SetNodeLimit(kNodeLimit);
        benchmark::DoNotOptimize(space.Generate());
        nodes = space.passed.size();
        stopped = space.WasStopped();
    }
    state.counters["nodes"] = static_cast<double>(nodes);
    state.counters["nodes_per_s"] =
        benchmark::Counter(static_cast<double>(nodes) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
    state.counters["peak_MiB"] = PeakMemoryMiB();
    if (stopped) state.SetLabel("stopped at the node limit");
}

void BM_Cycles(benchmark::State& state) {
    RunGeneration(state, Cycles);
}
void BM_Fischer(benchmark::State& state) {
    RunGeneration(state, Fischer);
}

BENCHMARK(BM_Cycles)->DenseRange(1, 4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Fischer)->DenseRange(2, 5)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tempa

BENCHMARK_MAIN();
