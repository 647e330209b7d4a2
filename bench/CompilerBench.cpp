// Model compilation over generated models whose array size N grows: an XML model with
// an integer array of N elements, one transition whose index variable splits it into N
// copies and one select of N values, the same array model in TChecker text, and an XML
// model whose functions keep a queue in an array of N elements. Each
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

// A queue of n process ids in an array, kept by functions as in the train-gate model:
// enqueue (an index that a post-increment gives), the tail as a channel index (a
// split on the length, then on the element) and dequeue (a while loop shifting the
// array). The jumps grow as n^2; each holds a bounded number of updates but those of
// dequeue, whose copy for length k holds k + 1.
std::string XmlFunctionModel(int n) {
    const std::string size = std::to_string(n);
    return "<nta><declaration>const int N = " + size +
           ";\ntypedef int[0,N-1] id_t;\nchan c[N];\nid_t list[N+1];\nint[0,N] len;\n"
           "void enqueue(id_t e) { list[len++] = e; }\n"
           "int tail() { return list[len - 1]; }\n"
           "void dequeue() { int i = 0; len -= 1; while (i &lt; len) { list[i] = list[i + 1]; "
           "i++; } list[i] = 0; }\n"
           "</declaration><template><name>P</name><location id=\"l\"><name>l</name></location>"
           "<init ref=\"l\"/>"
           "<transition><source ref=\"l\"/><target ref=\"l\"/><label kind=\"select\">e : "
           "id_t</label><label kind=\"guard\">len &lt; N</label><label "
           "kind=\"assignment\">enqueue(e)</label></transition>"
           "<transition><source ref=\"l\"/><target ref=\"l\"/><label kind=\"guard\">len "
           "&gt; 0</label><label kind=\"synchronisation\">c[tail()]!</label></transition>"
           "<transition><source ref=\"l\"/><target ref=\"l\"/><label kind=\"guard\">len "
           "&gt; 0</label><label kind=\"assignment\">dequeue()</label></transition>"
           "</template><template><name>Q</name><location id=\"m\"><name>m</name></location>"
           "<init ref=\"m\"/><transition><source ref=\"m\"/><target ref=\"m\"/><label "
           "kind=\"select\">e : id_t</label><label kind=\"synchronisation\">c[e]?</label>"
           "</transition></template><system>system P, Q;</system></nta>\n";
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
    int64_t updates = 0;
    for (const CProcess& p : system.processes) {
        for (const CLocation& l : p.locations) {
            jumps += static_cast<int>(l.jumps.size());
            for (const CJump& j : l.jumps) updates += static_cast<int64_t>(j.assigns.size());
        }
    }
    if (!ok || jumps == 0) state.SkipWithError("the model did not compile");
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * jumps);
    state.counters["jumps"] = jumps;
    state.counters["bytes/jump"] = jumps ? static_cast<double>(fs::file_size(obj)) / jumps : 0.0;
    state.counters["updates/jump"] = jumps ? static_cast<double>(updates) / jumps : 0.0;
    fs::remove_all(dir);
}

void BM_CompileXmlArrays(benchmark::State& state) {
    Compile(state, "xml", XmlModel);
}
void BM_CompileXmlFunctions(benchmark::State& state) {
    Compile(state, "xml", XmlFunctionModel);
}
void BM_CompileTcheckerArrays(benchmark::State& state) {
    Compile(state, "tck", TcheckerModel);
}

BENCHMARK(BM_CompileXmlArrays)->RangeMultiplier(4)->Range(4, 1024)->Unit(benchmark::kMillisecond);
// (n + 1) * n copies of the tail transition stay within the 4096 of one transition.
BENCHMARK(BM_CompileXmlFunctions)
    ->Arg(4)
    ->Arg(8)
    ->Arg(16)
    ->Arg(32)
    ->Arg(48)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompileTcheckerArrays)
    ->RangeMultiplier(4)
    ->Range(4, 1024)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tempa

BENCHMARK_MAIN();
