// Check runs over generations that repeat themselves forever: the ended run gives complete
// result files, and on a corpus of generated models every run that ends by itself gives
// the same files and messages with the detector as without it.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "check/CheckRun.h"
#include "check/IniText.h"
#include "check/PropertyChecker.h"
#include "engine/CounterTable.h"
#include "engine/RandomModel.h"
#include "model/GlobalCounters.h"
#include "platform/ProfileStore.h"
#include "platform/RecordingMessageBox.h"
#include "support/TestSupport.h"

namespace tempa {
namespace {

using Texts = std::vector<std::string>;
using Discrete = std::tuple<LocationVector, ValueVector, ClockIds>;

const char* const kNote = "Note: generation repeats itself after ";

// The result files and messages of one check run (the whole state space written).
struct SOutcome {
    SCheckRunResult result;
    Texts infos;
    std::string echo, state, check;
};

// The file with every timer value replaced by "#": the timers are the only entries that
// may differ between two runs of one model.
std::string MaskTimers(const std::string& text) {
    static const std::set<std::string> kTimerSections = {"[AllTime]", "[CSPTime]", "[CSTTime]",
                                                         "[OTHTime]"};
    std::string masked;
    bool timers = false;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        if (!line.empty() && line.front() == '[') {
            timers = kTimerSections.count(line) > 0;
        } else if (timers) {
            const size_t eq = line.find('=');
            if (eq != std::string::npos) line = line.substr(0, eq + 1) + "#";
        }
        masked += line + "\n";
    }
    return masked;
}

// Reads a result file and removes it, so that the next run starts without it.
std::string Take(const std::string& path) {
    std::string text = test::ReadFile(path);
    CProfileStore::Instance().Forget(path);
    std::filesystem::remove(path);
    return text;
}

// A whole check run of the model text in file path, with a fresh model and state space
// (the process-wide counters start from 0) and the given node limit.
SOutcome Check(const std::string& path, const std::string& text, bool detect, int limit) {
    test::WriteFile(path, text);
    SOutcome o;
    CRecordingMessageBox boxes;
    boxes.answers = {EAnswer::Yes};
    CSystem system;
    CStateSpace space;
    space.SetNodeLimit(limit);
    space.SetRepeatDetection(detect);
    int checked = 0;
    CCheckRun run(system, space, checked);
    o.result = run.RunCheck(path);
    o.infos = boxes.infos;
    o.echo = Take(path + "--out.txt");
    o.state = MaskTimers(Take(path + "--state.txt"));
    o.check = Take(path + "--check.txt");
    return o;
}

bool HasNote(const Texts& infos) {
    for (const std::string& text : infos)
        if (text.rfind(kNote, 0) == 0) return true;
    return false;
}

size_t NodeSections(const std::string& state) {
    size_t n = 0;
    for (const std::string& name : test::SectionNames(test::ParseIni(state)))
        if (name.rfind("Node", 0) == 0) ++n;
    return n;
}

// x3 == 2 somewhere (true), x1 <= 0 everywhere (false).
const char* const kProperties =
    "\n[Property]\nPropertyNum=2\n"
    "[Property1]\nType1=0\nK1-1-1=1\nN1-1-1=0\nV1-1-1=3\nB1-1-1=2\nR1-1-1=1\n"
    "[Property2]\nType2=1\nK2-1-1=1\nN2-1-1=0\nV2-1-1=1\nB2-1-1=0\nR2-1-1=5\n";

TEST(Repeat, LoopingModelsGiveCompleteResultFiles) {
    const char* fixtures[] = {"smallest.obj", "two_process_binary.obj",
                              "two_process_broadcast.obj"};
    test::CTempDir dir;
    for (const char* fixture : fixtures) {
        SCOPED_TRACE(fixture);
        const std::string text =
            test::ReadFile(test::Fixture(std::string("engine/repeat/") + fixture)) + kProperties;
        const SOutcome o = Check(dir.File("m.obj"), text, true, 0);
        EXPECT_TRUE(o.result.generated);
        EXPECT_FALSE(o.result.stopped);
        EXPECT_EQ(o.result.nodes, 12);
        EXPECT_EQ(o.result.verdicts, (std::vector<int>{1, 0}));
        EXPECT_EQ(o.infos,
                  (Texts{"Note: generation repeats itself after 12 nodes and ends there; the "
                         "nodes found are all it would find.",
                         "OK,Property No.1-TRUE", "OK,Property No.2-FALSE"}));
        const auto sections = test::ParseIni(o.state);
        EXPECT_EQ(test::Value(sections, "AllNode", "NodeNum-----------------"), "12");
        EXPECT_EQ(NodeSections(o.state), 12u);
        EXPECT_EQ(test::Value(sections, "Node11", "theta"), "2");
        EXPECT_EQ(test::Value(sections, "AllNode", "memory------------------"), "1152");
        const auto check = test::ParseIni(o.check);
        EXPECT_EQ(test::Value(check, "Property", "PropResult1"), "TRUE");
        EXPECT_EQ(test::Value(check, "Property", "PropResult2"), "FALSE");

        // Without the detector the same run only stops at a limit.
        const SOutcome without = Check(dir.File("m.obj"), text, false, 300);
        EXPECT_FALSE(without.result.generated);
        EXPECT_TRUE(without.result.stopped);
        EXPECT_EQ(without.result.nodes, 300);
        EXPECT_EQ(NodeSections(without.state), 300u);
    }
}

// The number of models of the corpus: 2000, fewer under the sanitizers, or
// TEMPA_REPEAT_CORPUS.
int CorpusSize() {
    if (const char* n = std::getenv("TEMPA_REPEAT_CORPUS")) return std::atoi(n);
#if defined(__SANITIZE_ADDRESS__)
    return 200;
#else
    return 2000;
#endif
}

// Runs without the detector are cut off at this many nodes; a run that reaches it counts
// as one that does not end by itself. Looping runs cost time quadratic in their nodes
// without the detector, so the limit stays small.
constexpr int kCorpusLimit = 300;

bool IsTimer(const CCounterEntry& e) {
    const std::string section = e.section;
    return section.size() >= 4 && section.compare(section.size() - 4, 4, "Time") == 0;
}

// What a generation and the property checking after it leave behind: everything the
// result files are written from (GenTime and the timers aside).
struct SRun {
    int result = 0;
    bool stopped = false;
    Texts infos;
    NodeStore passed;
    std::vector<int32_t> counters;  // every counter of the statistics block, in order
    std::vector<int> verdicts;
    int looks = 0;
    std::set<Discrete> discrete;
    size_t clockMaps = 0;
};

SRun Generate(CSystem& model, bool detect) {
    SRun r;
    CRecordingMessageBox boxes;
    CStateSpace space;  // zeroes the process-wide counters too
    space.SetSystem(&model);
    space.SetNodeLimit(kCorpusLimit);
    space.SetRepeatDetection(detect);
    r.result = space.Generate();
    r.stopped = space.WasStopped();
    CPropertyChecker(space).CheckAll();
    r.verdicts = space.verdicts;
    r.infos = boxes.infos;
    for (size_t k = 0; k < kCounterTableSize; ++k) {
        const CCounterEntry& e = kCounterTable[k];
        if (IsTimer(e)) continue;
        r.counters.push_back(e.owner == CCounterEntry::kSpace
                                 ? space.Counter(static_cast<sc::Id>(e.index))
                                 : CounterValue(static_cast<gc::Id>(e.index)));
    }
    r.looks = space.Repeats().Looks();
    for (const CNode& n : space.passed)
        r.discrete.emplace(n.state.locations, n.state.values, n.resets);
    r.clockMaps = space.clockMaps.size();
    r.passed = space.passed;
    return r;
}

// Every run of the corpus that ends by itself is compared in memory: nodes, every counter
// of the statistics block, messages and verdicts, which is all the result files are made
// of. The runs in which the detector looked at the store at all, and every 100th model,
// also go through a whole check run each way, whose result files must be byte-identical
// with the timers masked. (Files are compared on a slice only: writing them costs more
// than everything else here.)
TEST(Repeat, CorpusRunsThatEndByThemselvesAreUntouched) {
    test::CTempDir dir;
    const int models = CorpusSize();
    int ended = 0, endedWithLooks = 0, filesCompared = 0, looped = 0, stillStopped = 0;
    for (int seed = 0; seed < models; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const std::string text = test::RandomModelText(static_cast<uint64_t>(seed));
        const std::string name = "m" + std::to_string(seed);
        const std::string path = dir.File(name + ".obj");
        test::WriteFile(path, text);
        CSystem model;
        model.ImportSystem(path);
        model.ReadProperties(path);
        ASSERT_FALSE(model.invalid);
        const SRun without = Generate(model, false);
        const SRun with = Generate(model, true);
        if (!without.stopped) {
            ++ended;
            if (with.looks > 0) ++endedWithLooks;
            EXPECT_EQ(with.result, without.result);
            EXPECT_FALSE(with.stopped);
            EXPECT_EQ(with.infos, without.infos);
            EXPECT_EQ(with.counters, without.counters);
            EXPECT_EQ(with.verdicts, without.verdicts);
            ASSERT_EQ(with.passed.size(), without.passed.size());
            for (size_t i = 0; i < with.passed.size(); ++i)
                EXPECT_TRUE(with.passed[i] == without.passed[i]) << "node " << i;
            if (with.looks > 0 || seed % 100 == 0) {
                ++filesCompared;
                const SOutcome a = Check(dir.File(name + "a.obj"), text, false, kCorpusLimit);
                const SOutcome b = Check(dir.File(name + "b.obj"), text, true, kCorpusLimit);
                EXPECT_EQ(b.infos, a.infos);
                EXPECT_EQ(b.echo, a.echo);
                EXPECT_EQ(b.state, a.state);
                EXPECT_EQ(b.check, a.check);
            }
        } else if (HasNote(with.infos)) {
            ++looped;
            EXPECT_EQ(with.result, 1);
            EXPECT_FALSE(with.stopped);
            // Whatever the cut-off run stored, the ended run found its discrete part.
            for (const Discrete& d : without.discrete) EXPECT_TRUE(with.discrete.count(d));
            EXPECT_EQ(with.clockMaps, without.clockMaps);
        } else {
            // Larger than the limit, or a loop whose changes reach ever further back.
            ++stillStopped;
            EXPECT_TRUE(with.stopped);
        }
        std::filesystem::remove(path);
    }
    std::printf(
        "[ corpus   ] %d models, cut off at %d nodes without the detector: %d ended by "
        "themselves and came out the same with it (%d of them looked at after a repeat "
        "store; result files compared for %d), %d looped and ended with the note, %d "
        "stopped either way\n",
        models, kCorpusLimit, ended, endedWithLooks, filesCompared, looped, stillStopped);
    EXPECT_EQ(ended + looped + stillStopped, models);
}

}  // namespace
}  // namespace tempa
