// Writing the whole state-space file: statistics, one node section per stored node and
// the closing statistics, for passed lists of 10,000 to 1,000,000 synthetic nodes. The
// items rate is nodes per second, so time per node is its inverse; it should stay flat
// as the list grows.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "check/ResultWriter.h"
#include "platform/MessageBox.h"
#include "platform/ProfileStore.h"

namespace tempa {
namespace {

CVariable Variable(const char* name, int type, int max) {
    CVariable v;
    v.Name = name;
    v.Type = type;
    v.Max = max;
    return v;
}

// Two processes of 100 locations each; each location has clocks x and y active.
CSystem BenchSystem() {
    CSystem s;
    s.variables = {Variable("a", 0, 1000), Variable("b", 0, 1000), Variable("x", 1, 50),
                   Variable("y", 1, 50)};
    s.VarNumber = 2;
    s.ClockNumber = 2;
    for (int p = 0; p < 2; ++p) {
        CProcess process;
        process.Name.assign(1, p == 0 ? 'P' : 'Q');
        process.InitLocation = 1;
        for (int l = 0; l < 100; ++l) {
            CLocation location;
            location.Name.assign(1, 'l');
            location.Name += std::to_string(l);
            location.activeClocks = p == 0 ? std::vector<int>{3} : std::vector<int>{4};
            process.locations.push_back(location);
        }
        s.processes.push_back(process);
    }
    s.ProcessNumber = 2;
    return s;
}

void FillPassed(CStateSpace& space, int nodes) {
    const ClockMap map{{3, 0}, {4, 1}};
    for (int i = 0; i < nodes; ++i) {
        CNode node;
        node.state.locations = {1 + i % 100, 1 + (i / 100) % 100};
        node.state.values = {i % 1000, i / 1000};
        node.state.clockValues = {i % 50, (i / 7) % 50};
        node.state.priorities = {static_cast<unsigned char>(i % 2), 0};
        node.theta = 1 + i % 3;
        if (i % 3 == 0) node.resets = {3};
        if (i % 5 == 0) node.next_at = i / 2;
        space.clockMaps.try_emplace(space.GetHashIndex(node.state), map);
        space.passed.push_back(node);
    }
}

class CSilentBoxes : public CMessageBoxHandler {
  public:
    void Information(const std::string&) override {}
    EAnswer Question(const std::string&, bool) override { return EAnswer::No; }
};

void BM_OutputStateSpace(benchmark::State& state) {
    CSilentBoxes boxes;
    CMessageBoxHandler* previous = SetMessageBoxHandler(&boxes);
    CSystem system = BenchSystem();
    CStateSpace space;
    space.SetSystem(&system);
    const int nodes = static_cast<int>(state.range(0));
    FillPassed(space, nodes);
    const std::string path =
        (std::filesystem::temp_directory_path() / "tempa-bench-m.obj--state.txt").string();
    CResultWriter writer(space);
    for (auto _ : state) {
        // Every iteration writes a fresh file, as the first run on a model does.
        state.PauseTiming();
        std::filesystem::remove(path);
        CProfileStore::Instance().Forget(path);
        state.ResumeTiming();
        benchmark::DoNotOptimize(writer.OutputStateSpace(path));
    }
    std::filesystem::remove(path);
    CProfileStore::Instance().Forget(path);
    state.SetItemsProcessed(state.iterations() * nodes);
    SetMessageBoxHandler(previous);
}
BENCHMARK(BM_OutputStateSpace)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace tempa

BENCHMARK_MAIN();
