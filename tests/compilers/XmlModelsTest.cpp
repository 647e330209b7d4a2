// Real XML models: the public corpus (TEMPA_CORPUS_DIR/xml) and the bundled examples, compiled in a
// scratch folder and checked with tempa-check.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "compilers/Compilation.h"
#include "support/Corpus.h"
#include "support/TestSupport.h"
#include "tests/compilers/CompilerFixture.h"

namespace tempa::compiler {
namespace {

namespace fs = std::filesystem;
using test::Printed;

const std::string kModels = tempa::test::CorpusPath("xml");
const std::string kExamples = std::string(TEMPA_SOURCE_DIR) + "/examples/";
const std::string kChecker = std::string(TEMPA_BIN_DIR) + "/tempa-check";

// Copies source (and a property file given as pro) into dir and compiles it there.
bool CompileCopy(const tempa::test::CTempDir& dir, const std::string& source,
                 const std::string& pro, CDiagnostics& diags, std::string& copy) {
    // Only the file name is kept, so "uppaal-models/simple/simple-7.xml" lands directly in dir as
    // "simple-7.xml". The caller gets the path back through copy and derives the paths of sibling
    // files from it.
    copy = dir.File(fs::path(source).filename().string());
    tempa::test::WriteFile(copy, tempa::test::ReadFile(source));
    // The property file takes the base name of the model copy, whatever it was called before, and
    // must be in place before the compile below. An empty pro writes none.
    if (!pro.empty()) tempa::test::WriteFile(SiblingPath(copy, ".pro"), tempa::test::ReadFile(pro));
    return CompileModelFile(copy, CModelCompileOptions(), diags);
}

// The verdict lines tempa-check prints for doc, as "T"/"F" letters; options go before
// the document ("--engine zones").
std::string Verdicts(const std::string& doc, const std::string& options = "") {
    const std::string command =
        "\"" + kChecker + "\" --quiet " + options + " \"" + doc + "\" 2>/dev/null";
    std::string letters;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, p)) {
            const std::string s(line);
            if (s.find("-TRUE") != std::string::npos) letters += 'T';
            if (s.find("-FALSE") != std::string::npos) letters += 'F';
        }
        ::pclose(p);
    }
    return letters;
}

TEST(XmlModels, CompilesEveryModelThatFitsAndNamesWhatTheOthersLack) {
    TEMPA_REQUIRE_CORPUS(kModels);
    struct Case {
        const char* file;
        EMessage error;  // Count when the model compiles
        std::vector<std::string> args;
        int line = 0;  // where the error stands (0: anywhere)
        int column = 0;
    };
    const Case cases[] = {
        {"uppaal-models/simple/simple-7.xml", EMessage::Count, {}},
        {"ticktac-benchmarks/fig1-Morbe_et_al-CAV2011.xml", EMessage::Count, {}},
        {"ticktac-benchmarks/fischer.xml", EMessage::Count, {}},
        {"ticktac-benchmarks/fischer-TY.xml", EMessage::Count, {}},
        {"uppaal-models/fischer.xml", EMessage::Count, {}},
        {"uppaal-models/bridge.xml", EMessage::Count, {}},
        {"uppaal-models/updown.xml", EMessage::Count, {}},
        {"ticktac-benchmarks/fddi.xml", EMessage::Count, {}},
        {"uppaal-models/firefly-sync/firefly-sync-W2-H1-N3.xml", EMessage::Count, {}},
        {"uppaal-models/interrupt.xml", EMessage::Count, {}},
        {"ticktac-benchmarks/csmacd.xml", EMessage::Count, {}},
        {"ticktac-benchmarks/scheduler.xml", EMessage::Count, {}},
        {"uppaal-models/2doors.xml", EMessage::Count, {}},
        {"uppaal-models/train-gate.xml", EMessage::Count, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        tempa::test::CTempDir dir;
        CDiagnostics diags;
        std::string copy;
        const bool ok = CompileCopy(dir, kModels + c.file, "", diags, copy);
        if (c.error == EMessage::Count) {
            EXPECT_TRUE(ok) << Printed(diags);
            EXPECT_TRUE(fs::exists(SiblingPath(copy, ".obj")));
        } else {
            EXPECT_FALSE(ok);
            EXPECT_TRUE(test::HasError(diags, c.line, c.column, c.error, c.args)) << Printed(diags);
        }
    }
}

TEST(XmlModels, GivesTheVerdictsTheirSourcesState) {
    TEMPA_REQUIRE_CORPUS(kModels);
    if (!fs::exists(kChecker)) GTEST_SKIP() << "no " << kChecker;
    const std::string q = tempa::test::Fixture("compilers/xml/");
    struct Case {
        const char* model;
        std::string queries;
        const char* verdicts;  // one letter per query; '?' where no source states one
    };
    const Case cases[] = {
        {"uppaal-models/simple/simple-7.xml", kModels + "uppaal-models/simple/false.q", "F"},
        {"ticktac-benchmarks/fig1-Morbe_et_al-CAV2011.xml", q + "fig1-Morbe_et_al-CAV2011.q", "T"},
        {"ticktac-benchmarks/fischer.xml", q + "fischer.q", "T"},
        {"ticktac-benchmarks/fischer-TY.xml", q + "fischer-TY.q", "F"},
        {"uppaal-models/updown.xml", q + "updown.q", "T"},
        {"uppaal-models/bridge.xml", q + "bridge.q", "TTT??T"},
        {"uppaal-models/interrupt.xml", q + "interrupt.q", "F"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        tempa::test::CTempDir dir;
        CDiagnostics diags;
        std::string copy;
        ASSERT_TRUE(CompileCopy(dir, kModels + c.model, "", diags, copy)) << Printed(diags);
        ASSERT_TRUE(CompilePropertyFile(c.queries, SiblingPath(copy, ".obj"), diags))
            << Printed(diags);
        for (const char* engine : {"", "--engine zones"}) {
            SCOPED_TRACE(engine);
            const std::string got = Verdicts(copy, engine);
            ASSERT_EQ(got.size(), std::string(c.verdicts).size()) << got;
            for (size_t i = 0; i < got.size(); ++i) {
                if (c.verdicts[i] != '?') {
                    EXPECT_EQ(got[i], c.verdicts[i]) << "query " << i + 1;
                }
            }
        }
    }
}

TEST(XmlModels, TrainGateQueueFunctionsGiveTheGatesVerdicts) {
    // The gate keeps the approaching trains in a queue that its functions manage
    // (enqueue, dequeue with a while loop, front and tail as channel indices). Made
    // smaller (3 trains); as shipped, with its urgent channel, on the zone graph, and
    // with that channel made ordinary also on the delay lines. Both keep every property
    // below: the gate stops and restarts trains, one at a time crosses.
    TEMPA_REQUIRE_CORPUS(kModels);
    std::string text = tempa::test::ReadFile(kModels + "uppaal-models/train-gate.xml");
    auto replace = [&](const std::string& from, const std::string& to) {
        const size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        text.replace(at, from.size(), to);
    };
    replace("const int N = 6;", "const int N = 3;");
    const std::string pro =
        "E<> Gate.Occ\n"
        "E<> Train(0).Cross and Train(1).Stop\n"
        "E<> Train(0).Cross and (forall (i : id_t) i != 0 imply Train(i).Stop)\n"
        "A[] forall (i : id_t) forall (j : id_t) Train(i).Cross && Train(j).Cross imply i == j\n";
    tempa::test::CTempDir dir;
    const auto urgent = test::CompileModel(dir, text, pro, false, "train-gate.xml");
    ASSERT_TRUE(urgent.ok) << Printed(urgent.diags);
    EXPECT_EQ(test::ZoneVerdicts(urgent.system), "TTTT");
    replace("urgent chan go", "chan go");
    const auto run = test::CompileModel(dir, text, pro, false, "train-gate-plain.xml");
    ASSERT_TRUE(run.ok) << Printed(run.diags);
    EXPECT_EQ(test::DelayLineVerdicts(run.source), "TTTT");
    EXPECT_EQ(test::ZoneVerdicts(run.system), "TTTT");
}

TEST(XmlModels, SchedulerFunctionsCompileForTheZoneGraph) {
    // Its functions initialise the threads' parameters (plain ints set to constants
    // only, so split over small ranges) and clear an array in a range loop; its
    // invariants compare clocks with those parameters, so only the zone graph decides
    // it. The source states no verdicts: these are the zone graph's, kept so that a
    // change in how the functions compile shows.
    TEMPA_REQUIRE_CORPUS(kModels);
    const std::string pro = "A[] forall (i : pid_t) not PeriodicThread(i).Not_Schedulable\n";
    tempa::test::CTempDir dir;
    const auto run =
        test::CompileModel(dir, tempa::test::ReadFile(kModels + "ticktac-benchmarks/scheduler.xml"),
                           pro, false, "scheduler.xml");
    ASSERT_TRUE(run.ok) << Printed(run.diags);
    EXPECT_EQ(test::ZoneVerdicts(run.system), "T");
}

TEST(XmlModels, ExamplesCompileWithTheirPropertiesAndCheck) {
    if (!fs::exists(kChecker)) GTEST_SKIP() << "no " << kChecker;
    // The Fischer models share their .pro with the TChecker sources of the same name.
    const struct {
        const char* base;
        const char* verdicts;
        const char* options;
    } cases[] = {
        {"fischer2", "TFTT", ""},
        {"fischer3", "TFTTT", ""},
        {"fischer4", "TFTTTT", ""},
        // Its receivers may miss the broadcast: encoded for both engines.
        {"broadcast-demo", "TTTTF", ""},
        {"broadcast-demo", "TTTTF", "--engine zones"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.base);
        tempa::test::CTempDir dir;
        CDiagnostics diags;
        std::string copy;
        ASSERT_TRUE(
            CompileCopy(dir, kExamples + c.base + ".xml", kExamples + c.base + ".pro", diags, copy))
            << Printed(diags);
        EXPECT_TRUE(test::BesidesRangeWarnings(diags).empty()) << Printed(diags);
        EXPECT_EQ(Verdicts(copy, c.options), c.verdicts);
    }
}

}  // namespace
}  // namespace tempa::compiler
