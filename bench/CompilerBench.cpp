// Model compilation over generated models whose array size N grows: an XML model with
// an integer array of N elements, one transition whose index variable splits it into N
// copies and one select of N values, and the same array model in TChecker text. Each
// run compiles the source into its .obj. The items rate is compiled jumps per second,
// so time per jump is its inverse, and "bytes/jump" is the compiled file's size per
// jump; both should stay flat as N grows.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "SilentBoxes.h"
#include "compilers/Compilation.h"
#include "model/System.h"

namespace tempa {
namespace {

namespace fs = std::filesystem;

std::string XmlModel(int n) {
    const std::string last = std::to_string(n - 1);
    return "<nta><declaration>int[0,3] a[" + std::to_string(n) + "]; int[0," + last +
           "] i; chan c;</declaration><template><name>P</name><location "
           "id=\"l\"><name>l</name></location><init ref=\"l\"/><transition><source "
           "ref=\"l\"/><target ref=\"l\"/><label kind=\"guard\">a[i] &lt; 3</label><label "
           "kind=\"assignment\">a[(i + 1) % " +
           std::to_string(n) + "] = a[i] + 1, i = (i + 1) % " + std::to_string(n) +
           "</label></transition><transition><source ref=\"l\"/><target ref=\"l\"/><label "
           "kind=\"select\">k : int[0," +
           last +
           "]</label><label kind=\"guard\">i != k</label><label "
           "kind=\"assignment\">a[k] = 0</label></transition></template><system>system "
           "P;</system></nta>\n";
}

std::string TcheckerModel(int n) {
    return "event:e\nint:" + std::to_string(n) + ":0:3:0:a\nint:1:0:" + std::to_string(n - 1) +
           ":0:i\nprocess:P\nlocation:P:l{initial:}\nedge:P:l:l:e{provided: a[i] < 3 : do: "
           "a[(i + 1) % " +
           std::to_string(n) + "] = a[i] + 1; i = (i + 1) % " + std::to_string(n) + "}\n";
}

void Compile(benchmark::State& state, const std::string& ext, std::string (*model)(int)) {
    const int n = static_cast<int>(state.range(0));
    const fs::path dir = fs::temp_directory_path() / ("tempa-compiler-bench-" + ext);
    fs::create_directories(dir);
    const std::string source = (dir / ("m." + ext)).string();
    std::ofstream(source) << model(n);
    compiler::CModelCompileOptions options;
    bool ok = true;
    for (auto _ : state) {
        compiler::CDiagnostics diags;
        ok &= compiler::CompileModelFile(source, options, diags);
    }
    const std::string obj = (dir / "m.obj").string();
    CSilentBoxes silent;
    CSystem system;
    system.ImportSystem(obj);
    int jumps = 0;
    for (const CProcess& p : system.processes)
        for (const CLocation& l : p.locations) jumps += static_cast<int>(l.jumps.size());
    if (!ok || jumps == 0) state.SkipWithError("the model did not compile");
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * jumps);
    state.counters["jumps"] = jumps;
    state.counters["bytes/jump"] = jumps ? static_cast<double>(fs::file_size(obj)) / jumps : 0.0;
    fs::remove_all(dir);
}

void BM_CompileXmlArrays(benchmark::State& state) {
    Compile(state, "xml", XmlModel);
}
void BM_CompileTcheckerArrays(benchmark::State& state) {
    Compile(state, "tck", TcheckerModel);
}

BENCHMARK(BM_CompileXmlArrays)->RangeMultiplier(4)->Range(4, 1024)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompileTcheckerArrays)
    ->RangeMultiplier(4)
    ->Range(4, 1024)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tempa

BENCHMARK_MAIN();
