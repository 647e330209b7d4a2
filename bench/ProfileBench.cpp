// Cost per key of reading a compiled model (ImportSystem + ReadProperties) and of writing
// its echo (OutputSystem), for generated models from about 2,000 to 200,000 keys. The
// "per_key" counter is the time per key; it should stay flat as the model grows.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "model/System.h"
#include "platform/ProfileStore.h"

namespace {

using tempa::CProfileStore;
using tempa::CSystem;

// Generates model files of a chosen size and times reading them, writing their echo, and both
// together. WriteModel composes the text through CModelText, which counts keys as they are added,
// and SFixture keeps the file in a temporary folder for the length of one benchmark. The profile
// store is shared by the whole program, so reading and echoing first make it forget the path
// concerned. PerKey then turns the key count into a time per key.
constexpr int kVariables = 8;
constexpr int kClocks = 4;
constexpr int kLocationsPerProcess = 10;
constexpr int kJumpsPerLocation = 2;

// Writes section and its entries, counting the keys.
class CModelText {
  public:
    void Section(const std::string& name) { m_text += "[" + name + "]\n"; }
    // Forwards to the string overload, so a key is counted in one place; section headings are not
    // counted.
    void Key(const std::string& key, long value) { Key(key, std::to_string(value)); }
    void Key(const std::string& key, const std::string& value) {
        m_text += key + "=" + value + "\n";
        ++m_keys;
    }
    const std::string& text() const { return m_text; }
    long keys() const { return m_keys; }

  private:
    std::string m_text;
    long m_keys = 0;
};

// Adds exactly 302 keys: 2 for the process, 4 for each of 10 locations and 13 for each of 20
// jumps.
void AddProcess(CModelText& m, int p) {
    const std::string n = std::to_string(p);
    m.Section("Process" + n);
    m.Key("ProcessName", "P" + n);
    m.Key("InitLocation", 1);
    m.Section("Location" + n);
    for (int l = 1; l <= kLocationsPerProcess; ++l) {
        const std::string ln = std::to_string(l);
        m.Key("Name" + ln, "L" + ln);
        // Clock ids follow the 8 plain variables, so they are 9 to 12. The two active clocks are
        // neighbours that wrap round: location 3 gets 12 and 9.
        m.Key("ActiveClock" + ln + "-1", kVariables + 1 + l % kClocks);
        m.Key("ActiveClock" + ln + "-2", kVariables + 1 + (l + 1) % kClocks);
        m.Key("Invariable" + ln, 1);
    }
    m.Section("Jump" + n);
    for (int j = 1; j <= kLocationsPerProcess * kJumpsPerLocation; ++j) {
        const std::string jn = std::to_string(j);
        // Consecutive jumps share a source: jumps 1 and 2 leave location 1, jumps 19 and 20 leave
        // location 10. The target is the next location, and location 10 leads back to 1.
        const int from = (j - 1) / kJumpsPerLocation + 1;
        m.Key("From" + jn, from);
        m.Key("To" + jn, from % kLocationsPerProcess + 1);
        m.Key("Guard" + jn, 2);
        // One channel pair in the whole model keeps the matching linear in the jumps.
        const bool channel = j == 1 && p <= 2;
        m.Key("Syn" + jn, channel ? 1 : -1);
        m.Key("SynType" + jn, channel ? (p == 1 ? 1 : 0) : 2);
        m.Key("Broadcast" + jn, 0);
        // The assigned variable and the one in its term are neighbours and so differ: jump 7
        // assigns variable 8 and its term names variable 1.
        m.Key("Assign" + jn + "-1", 1 + j % kVariables);
        m.Key("C" + jn + "-1", j);
        m.Key("K" + jn + "-1-1", -1);
        m.Key("V" + jn + "-1-1", 1 + (j + 1) % kVariables);
        // This is the first active clock of the source location, by the same formula as above.
        m.Key("Assign" + jn + "-2", kVariables + 1 + from % kClocks);
        m.Key("Reset" + jn + "-2", kVariables + 1 + from % kClocks);
        m.Key("C" + jn + "-2", 0);
    }
}

// A model of about keys keys, written to path; returns the exact number of keys.
long WriteModel(const std::string& path, long keys) {
    CModelText m;
    m.Section("Variable");
    for (int i = 1; i <= kVariables + kClocks; ++i) {
        const std::string n = std::to_string(i);
        m.Key("Name" + n, "v" + n);
        m.Key("InitValue" + n, 0);
        m.Key("Max" + n, 100);
        m.Key("Min" + n, 0);
        m.Key("Type" + n, i <= kVariables ? 0 : 1);
    }
    for (int c = 1; c <= 2; ++c) {
        m.Section("Constraint" + std::to_string(c));
        // Constraint 1 is the invariant of every location and bounds the first clock; constraint 2
        // is the guard of every jump and bounds variable 1.
        m.Key("R1-1", c == 1 ? 3 : 5);
        m.Key("B1-1", 7);
        m.Key("K1-1-1", 2);
        m.Key("V1-1-1", c == 1 ? kVariables + 1 : 1);
    }
    m.Section("Property");
    m.Key("PropertyNum", 10);
    for (int i = 1; i <= 10; ++i) {
        const std::string n = std::to_string(i);
        m.Section("Property" + n);
        m.Key("Type" + n, i % 2);
        for (int c = 1; c <= 3; ++c) {
            const std::string a = n + "-1-" + std::to_string(c);
            m.Key("K" + a, 1);
            m.Key("N" + a, 0);
            m.Key("V" + a, c == 3 ? -1 : c);
            m.Key("B" + a, 1);
            m.Key("R" + a, 2);
        }
    }
    // Whole processes are added until the count is reached, with one key left for ProcessNumber,
    // so the total can overshoot by less than one process. The sections above hold 229 keys, so a
    // request for 2000 gives 229 + 6 * 302 + 1 = 2042.
    int processes = 0;
    while (m.keys() < keys - 1) AddProcess(m, ++processes);
    // The number of processes is known only after the loop, so this section is built separately
    // and written in front.
    CModelText general;
    general.Section("General");
    general.Key("ProcessNumber", processes);
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the function returns.
    std::ofstream(path, std::ios::binary) << general.text() << m.text();
    return m.keys() + general.keys();
}

struct SFixture {
    explicit SFixture(long wanted) {
        // The folder name depends only on the wanted size, so two fixtures of one size must not be
        // alive at once.
        dir = std::filesystem::temp_directory_path() /
              ("tempa-profile-bench-" + std::to_string(wanted));
        std::filesystem::create_directories(dir);
        model = (dir / "m.obj").string();
        echo = model + "--out.txt";
        keys = WriteModel(model, wanted);
    }
    ~SFixture() {
        // The store outlives the fixture, so its entries for both files are dropped before the
        // files go.
        CProfileStore::Instance().Forget(model);
        CProfileStore::Instance().Forget(echo);
        // With an error code, a failed removal is ignored instead of throwing out of the
        // destructor.
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    // Read from disk, not from the cached parse of an earlier iteration.
    void Read(CSystem& system) const {
        CProfileStore::Instance().Forget(model);
        system.ImportSystem(model);
        system.ReadProperties(model);
    }
    // A new echo file each time.
    void Echo(const CSystem& system) const {
        CProfileStore::Instance().Forget(echo);
        std::remove(echo.c_str());
        system.OutputSystem(echo);
    }
    std::filesystem::path dir;
    std::string model;
    std::string echo;
    long keys = 0;
};

void PerKey(benchmark::State& state, long keys) {
    state.counters["keys"] = static_cast<double>(keys);
    // The rate is keys times iterations over the elapsed time, and kInvert takes its reciprocal.
    // At 2042 keys and 1 ms per iteration that gives about 0.49 microseconds per key.
    state.counters["per_key"] = benchmark::Counter(
        static_cast<double>(keys),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.SetItemsProcessed(state.iterations() * keys);
}

void BM_ReadModel(benchmark::State& state) {
    const SFixture f(state.range(0));
    CSystem system;
    for (auto _ : state) {
        f.Read(system);
        benchmark::DoNotOptimize(system.processes.data());
    }
    PerKey(state, f.keys);
}

void BM_WriteEcho(benchmark::State& state) {
    const SFixture f(state.range(0));
    CSystem system;
    f.Read(system);
    // One untimed echo puts the file on disk, so that its keys can be counted before the loop.
    f.Echo(system);
    std::ifstream in(f.echo);
    // The echo's own lines are counted, leaving out blank lines and section headings, because the
    // time per key here refers to keys written, not keys read.
    long echoKeys = 0;
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] != '[') ++echoKeys;
    for (auto _ : state) f.Echo(system);
    PerKey(state, echoKeys);
}

void BM_ReadAndEcho(benchmark::State& state) {
    const SFixture f(state.range(0));
    CSystem system;
    for (auto _ : state) {
        f.Read(system);
        f.Echo(system);
    }
    // The divisor is the model's key count alone, so this figure is the cost of reading and
    // echoing together per key of the input.
    PerKey(state, f.keys);
}

BENCHMARK(BM_ReadModel)->Arg(2000)->Arg(20000)->Arg(200000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteEcho)->Arg(2000)->Arg(20000)->Arg(200000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadAndEcho)->Arg(2000)->Arg(20000)->Arg(200000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
