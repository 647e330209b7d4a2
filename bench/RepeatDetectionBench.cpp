// What the repeat detector costs and saves: generations with it on and off over the first
// models of the random corpus (runs that end by themselves), over N independent clock
// cycles (a model whose generation makes repeat stores and is looked at often), and over
// the smallest looping model, which without the detector only ends at a node limit.
//
//   cmake -S . -B build-rel -DCMAKE_BUILD_TYPE=Release -DTEMPA_WORKBENCH=OFF
//   cmake --build build-rel --target RepeatDetectionBench && build-rel/bin/RepeatDetectionBench

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/SilentBoxes.h"
#include "engine/StateSpace.h"
#include "model/System.h"
#include "platform/MessageBox.h"
#include "tests/engine/RandomModel.h"

namespace tempa {
namespace {

// The model of a compiled model file text, read through the reader.
std::unique_ptr<CSystem> Read(const std::string& text) {
    const std::string path =
        (std::filesystem::temp_directory_path() / "tempa-repeat-bench.obj").string();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << text;
    }
    auto model = std::make_unique<CSystem>();
    model->ImportSystem(path);
    std::filesystem::remove(path);
    return model;
}

// N processes, each cycling l1 -> l2 -> l3 -> l1 with its own clock (x <= 2 everywhere,
// every jump guarded x >= 1 and resetting x).
std::string CyclesText(int n) {
    test::CObjText obj;
    obj.Section("General");
    obj.Key("ProcessNumber", n);
    obj.Section("Variable");
    for (int i = 1; i <= n; ++i) {
        const std::string k = std::to_string(i);
        obj.Key("Name" + k, "x" + k);
        obj.Key("InitValue" + k, 0);
        obj.Key("Max" + k, 2);
        obj.Key("Min" + k, 0);
        obj.Key("Type" + k, 1);
    }
    for (int i = 1; i <= n; ++i) {
        const std::string p = std::to_string(i);
        obj.Section("Process" + p);
        obj.Key("ProcessName", "P" + p);
        obj.Key("InitLocation", 1);
        obj.Section("Location" + p);
        for (int l = 1; l <= 3; ++l) {
            const std::string k = std::to_string(l);
            obj.Key("Name" + k, "l" + k);
            obj.Key("ActiveClock" + k + "-1", i);
            obj.Key("Invariable" + k, 2 * i - 1);
        }
        obj.Section("Jump" + p);
        for (int l = 1; l <= 3; ++l) {
            const std::string k = std::to_string(l);
            obj.Key("From" + k, l);
            obj.Key("To" + k, l % 3 + 1);
            obj.Key("Guard" + k, 2 * i);
            obj.Key("Assign" + k + "-1", i);
            obj.Key("Reset" + k + "-1", i);
            obj.Key("C" + k + "-1", 0);
        }
    }
    for (int i = 1; i <= n; ++i) {
        const int bounds[2][2] = {{3, 2}, {5, 1}};  // x <= 2, x >= 1
        for (int c = 0; c < 2; ++c) {
            obj.Section("Constraint" + std::to_string(2 * i - 1 + c));
            obj.Key("R1-1", bounds[c][0]);
            obj.Key("B1-1", bounds[c][1]);
            obj.Key("K1-1-1", 1);
            obj.Key("V1-1-1", i);
        }
    }
    return obj.Text();
}

// One process, one location, x1 and x2 with Max 1, x3 with Max 2, x3 <= 2, self-loops
// resetting x1 and x3.
std::string SmallestLoopText() {
    test::CObjText obj;
    obj.Section("General");
    obj.Key("ProcessNumber", 1);
    obj.Section("Variable");
    const int maxes[] = {1, 1, 2};
    for (int i = 1; i <= 3; ++i) {
        const std::string k = std::to_string(i);
        obj.Key("Name" + k, "x" + k);
        obj.Key("InitValue" + k, 0);
        obj.Key("Max" + k, maxes[i - 1]);
        obj.Key("Min" + k, 0);
        obj.Key("Type" + k, 1);
    }
    obj.Section("Process1");
    obj.Key("ProcessName", "P");
    obj.Key("InitLocation", 1);
    obj.Section("Location1");
    obj.Key("Name1", "l1");
    for (int i = 1; i <= 3; ++i) obj.Key("ActiveClock1-" + std::to_string(i), i);
    obj.Key("Invariable1", 1);
    obj.Section("Jump1");
    const int resets[] = {1, 3};
    for (int j = 1; j <= 2; ++j) {
        const std::string k = std::to_string(j);
        obj.Key("From" + k, 1);
        obj.Key("To" + k, 1);
        obj.Key("Assign" + k + "-1", resets[j - 1]);
        obj.Key("Reset" + k + "-1", resets[j - 1]);
        obj.Key("C" + k + "-1", 0);
    }
    obj.Section("Constraint1");
    obj.Key("R1-1", 3);
    obj.Key("B1-1", 2);
    obj.Key("K1-1-1", 1);
    obj.Key("V1-1-1", 3);
    return obj.Text();
}

double PeakMemoryMiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// Generates every model once per iteration; range(0) switches the detector.
void Generate(benchmark::State& state, const std::vector<std::unique_ptr<CSystem>>& models,
              int nodeLimit) {
    CSilentBoxes boxes;
    const bool detect = state.range(0) != 0;
    size_t nodes = 0;
    for (auto _ : state) {
        nodes = 0;
        for (const auto& model : models) {
            CStateSpace space;
            space.SetSystem(model.get());
            space.SetNodeLimit(nodeLimit);
            space.SetRepeatDetection(detect);
            benchmark::DoNotOptimize(space.Generate());
            nodes += space.passed.size();
        }
    }
    state.counters["nodes"] = static_cast<double>(nodes);
    state.counters["peak_MiB"] = PeakMemoryMiB();
    state.SetLabel(detect ? "detector on" : "detector off");
}

void BM_Corpus(benchmark::State& state) {
    static const auto models = [] {
        std::vector<std::unique_ptr<CSystem>> list;
        for (int seed = 0; seed < 500; ++seed) {
            // Only the runs that end by themselves within the limit.
            auto model = Read(test::RandomModelText(static_cast<uint64_t>(seed)));
            CSilentBoxes boxes;
            CStateSpace space;
            space.SetSystem(model.get());
            space.SetNodeLimit(300);
            space.SetRepeatDetection(false);
            space.Generate();
            if (!space.WasStopped()) list.push_back(std::move(model));
        }
        return list;
    }();
    Generate(state, models, 0);
}

void BM_Cycles(benchmark::State& state) {
    std::vector<std::unique_ptr<CSystem>> models;
    models.push_back(Read(CyclesText(static_cast<int>(state.range(1)))));
    Generate(state, models, 0);
}

// Off: the run until range(1) nodes; on: the run until the detector ends it.
void BM_SmallestLoop(benchmark::State& state) {
    std::vector<std::unique_ptr<CSystem>> models;
    models.push_back(Read(SmallestLoopText()));
    Generate(state, models, static_cast<int>(state.range(1)));
}

BENCHMARK(BM_Corpus)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Cycles)->ArgsProduct({{0, 1}, {3, 4}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SmallestLoop)
    ->Args({1, 0})
    ->Args({0, 250})
    ->Args({0, 500})
    ->Args({0, 1000})
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tempa

BENCHMARK_MAIN();
