// The engine's hot operations one at a time, on Fischer's protocol as the model compiler
// writes it (shared id, constants 10/10), counters and timers included:
//
//   BM_FloorCopyAndHash        copying a stored node and hashing its state: what one
//                              stored node costs at the least
//   BM_AddNodeW_P_List/K       a covered node whose related node is the oldest of a
//                              bucket of K: the walk meets all K candidates
//   BM_NextByDelay_AA          a delay with one held clock
//   BM_GetHashIndex            the location-vector index
//   BM_GuardTest               CConjunction::IsSatisfy of a guard over a state
//   BM_ExpandAndSuccessors     one ExpandW_Node + GetNewW_P_List turn over stored nodes
//
//   cmake -S . -B build/bench -DCMAKE_BUILD_TYPE=Release -DTEMPA_WORKBENCH=OFF
//   cmake --build build/bench --target HotPathBench && build/bench/bin/HotPathBench

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "bench/SilentBoxes.h"
#include "engine/StateSpace.h"
#include "model/System.h"
#include "platform/MessageBox.h"

namespace tempa {
namespace {

// The compiled model of Fischer's protocol for n processes, in the layout of the model
// compiler: variable 1 is id, clock x_i is variable i + 1 with bound 10.
std::string FischerObj(int n) {
    std::string s = "[General]\nProcessNumber=" + std::to_string(n) + "\n[Variable]\n";
    auto add = [&s](const std::string& key, int v) { s += key + "=" + std::to_string(v) + "\n"; };
    s += "Name1=id\n";
    add("InitValue1", 0), add("Max1", n), add("Min1", 0), add("Type1", 0);
    for (int i = 1; i <= n; ++i) {
        const std::string k = std::to_string(i + 1);
        s += "Name" + k + "=x" + std::to_string(i) + "\n";
        add("InitValue" + k, 0), add("Max" + k, 10), add("Min" + k, 0), add("Type" + k, 1);
    }
    std::string constraints;
    int next = 1;
    // One constraint section: (relation, bound, variable) conjuncts.
    auto constraint = [&](std::initializer_list<std::array<int, 3>> terms) {
        constraints += "[Constraint" + std::to_string(next) + "]\n";
        int k = 1;
        for (const auto& t : terms) {
            const std::string c = "1-" + std::to_string(k++);
            constraints += "R" + c + "=" + std::to_string(t[0]) + "\nB" + c + "=" +
                           std::to_string(t[1]) + "\nK" + c + "-1=1\nV" + c +
                           "-1=" + std::to_string(t[2]) + "\n";
        }
        return next++;
    };
    for (int i = 1; i <= n; ++i) {
        const int x = i + 1;
        const std::string p = std::to_string(i);
        s += "[Process" + p + "]\nProcessName=P" + p + "\nInitLocation=1\n[Location" + p + "]\n";
        const char* names[] = {"A", "req", "wait", "cs"};
        for (int l = 1; l <= 4; ++l) {
            const std::string L = std::to_string(l);
            s += "Name" + L + "=" + names[l - 1] + "\nActiveClock" + L + "-1=" + std::to_string(x) +
                 "\n";
            add("Invariable" + L, l == 2 ? constraint({{{3, 10, x}}}) : 0);
        }
        s += "[Jump" + p + "]\n";
        // from, to, guard, (target, reset, constant) assignments
        struct SJump {
            int from, to, guard;
            std::vector<std::array<int, 3>> assigns;
        };
        const SJump jumps[] = {
            {1, 2, constraint({{{1, 0, 1}}}), {{x, x, 0}}},
            {2, 3, constraint({{{3, 10, x}}}), {{x, x, 0}, {1, -1, i}}},
            {3, 2, constraint({{{1, 0, 1}}}), {{x, x, 0}}},
            {3, 4, constraint({{{4, 10, x}}, {{1, i, 1}}}), {}},
            {4, 1, 0, {{1, -1, 0}}},
        };
        int j = 1;
        for (const SJump& jump : jumps) {
            const std::string J = std::to_string(j++);
            add("From" + J, jump.from), add("To" + J, jump.to), add("Guard" + J, jump.guard);
            add("Syn" + J, -1), add("SynType" + J, -1), add("Broadcast" + J, 0);
            int k = 1;
            for (const auto& a : jump.assigns) {
                const std::string A = J + "-" + std::to_string(k++);
                add("Assign" + A, a[0]);
                if (a[1] != -1) add("Reset" + A, a[1]);
                add("C" + A, a[2]);
            }
        }
    }
    return s + constraints + "[Property]\nPropertyNum=0\n";
}

// A generated Fischer state space, read from a compiled model in a scratch folder.
struct SFischer {
    explicit SFischer(int n) {
        char dir[] = "/tmp/hotpathXXXXXX";
        folder = mkdtemp(dir) ? dir : "/tmp";
        path = folder + "/fischer.obj";
        std::ofstream(path) << FischerObj(n);
        system.ImportSystem(path);
        space.SetSystem(&system);
        space.Generate();
    }
    ~SFischer() {
        std::remove(path.c_str());
        ::rmdir(folder.c_str());
    }
    // A copy of the first stored node whose location vector has all processes at loc.
    CNode NodeAt(int loc) const {
        for (const CNode& node : space.passed) {
            bool all = true;
            for (int l : node.state.locations) all = all && l == loc;
            if (all) return node;
        }
        return space.passed.front();
    }

    CSilentBoxes boxes;
    std::string folder, path;
    CSystem system;
    CStateSpace space;
};

SFischer& Fischer3() {
    static SFischer f(3);
    return f;
}

void BM_FloorCopyAndHash(benchmark::State& st) {
    SFischer& f = Fischer3();
    const CNode node = f.space.passed[f.space.passed.size() / 2];
    for (auto _ : st) {
        CNode copy(node);
        benchmark::DoNotOptimize(f.space.GetHashIndex(copy.state));
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(BM_FloorCopyAndHash);

// A bucket of K stored nodes of one location vector (every process waiting, clock x3 of
// process 3 reset) with equal values and period but pairwise unrelated clocks, plus the
// oldest node that the probe (a copy of it) is related to.
void BM_AddNodeW_P_List(benchmark::State& st) {
    const int k = static_cast<int>(st.range(0));
    SFischer f(3);
    CStateSpace& space = f.space;
    space.ClearSpace();
    space.waiting.clear();
    CNode base;
    base.state.locations = {3, 3, 3};
    base.state.values = {1};
    base.state.clockValues = {0, 0, 0};
    base.state.priorities = {0, 0, 1};
    base.resets = {4};
    base.theta = 4;
    ClockMap clocks = {{2, 0}, {3, 1}, {4, 2}};
    const int64_t h = space.GetHashIndex(base.state);
    space.clockMaps[h] = clocks;
    MaskMap& bucket = space.passedIndex[h];
    const uint64_t mask = space.GetResetMask(base);
    for (int i = 0; i < k; ++i) {
        CNode b = base;
        // The held clock differs from the probe's, so no candidate but the oldest lies
        // on its delay line.
        if (i > 0) b.state.clockValues[2] = i;
        bucket.emplace(mask, static_cast<int>(space.passed.size()));
        space.passed.push_back(b);
    }
    CNode probe = base;
    probe.theta = 2;
    for (auto _ : st) {
        CNode node = probe;
        benchmark::DoNotOptimize(space.AddNodeW_P_List(node, space.waiting, space.passed));
    }
    st.SetItemsProcessed(st.iterations() * k);
}
BENCHMARK(BM_AddNodeW_P_List)->Arg(100)->Arg(1000)->Arg(10000);

void BM_NextByDelay_AA(benchmark::State& st) {
    SFischer& f = Fischer3();
    const CNode node = f.NodeAt(3);
    const ClockMap clocks = {{2, 0}, {3, 1}, {4, 2}};
    const ClockIds held = {4};
    CState out;
    for (auto _ : st) {
        out.NextByDelay_AA(node.state, 5, held, 3, clocks, f.system.variables);
        benchmark::DoNotOptimize(out.clockValues.data());
    }
}
BENCHMARK(BM_NextByDelay_AA);

void BM_GetHashIndex(benchmark::State& st) {
    SFischer& f = Fischer3();
    const CNode node = f.NodeAt(3);
    const CState& state = node.state;
    for (auto _ : st) benchmark::DoNotOptimize(f.space.GetHashIndex(state));
}
BENCHMARK(BM_GetHashIndex);

// The guard of wait -> cs of process 1 (x1 > 10 and id == 1), as the successor step
// tests it: integer terms only, no clock map.
void BM_GuardTest(benchmark::State& st) {
    SFischer& f = Fischer3();
    const CNode node = f.NodeAt(3);
    const CState& state = node.state;
    const CJump& jump = f.system.processes[0].locations[2].jumps[1];
    const ClockMap none;
    for (auto _ : st) benchmark::DoNotOptimize(jump.guard.IsSatisfy(state, none, 1));
}
BENCHMARK(BM_GuardTest);

// Expands stored nodes round robin and hands their successors to the lists, which by
// now cover them; whatever is queued is dropped.
void BM_ExpandAndSuccessors(benchmark::State& st) {
    SFischer f(3);
    CStateSpace& space = f.space;
    size_t next = 0;
    for (auto _ : st) {
        const CNode node = space.passed[next];
        next = (next + 1) % space.passed.size();
        const ClockMap& clocks = space.clockMaps[space.GetHashIndex(node.state)];
        const int p = node.state.GetPeriod();
        space.ExpandW_Node(node, p, clocks);
        space.GetNewW_P_List(space.delayStates, p, clocks);
        space.waiting.clear();
    }
}
BENCHMARK(BM_ExpandAndSuccessors);

}  // namespace
}  // namespace tempa

BENCHMARK_MAIN();
