// Resource limits: a model whose discrete part grows without end stops at --max-nodes,
// and within --max-memory, with its message and its result files; lists longer than
// 65,534 entries are cut there by the readers.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "model/Profile.h"
#include "model/System.h"
#include "platform/ProfileStore.h"
#include "platform/RecordingMessageBox.h"
#include "reliability/ProcessRunner.h"
#include "support/TestSupport.h"

namespace tempa {
namespace {

constexpr int kMaxItems = 65534;

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// A ring of locations whose every jump counts n up without bound, over many variables:
// each node is new, nodes spread over the ring's location vectors, and they grow the
// memory quickly.
std::string EndlessRing(int locations, int variables) {
    std::string text = "[General]\nProcessNumber=1\n[Variable]\n";
    for (int i = 1; i <= variables; ++i) {
        const std::string n = std::to_string(i);
        text += "Name" + n + "=v" + n + "\nInitValue" + n + "=0\nMax" + n + "=10\nMin" + n +
                "=0\nType" + n + "=0\n";
    }
    text += "[Process1]\nProcessName=Ring\nInitLocation=1\n[Location1]\n";
    for (int l = 1; l <= locations; ++l) text += "Name" + std::to_string(l) + "=l\n";
    text += "[Jump1]\n";
    for (int j = 1; j <= locations; ++j) {
        const std::string n = std::to_string(j);
        text += "From" + n + "=" + n + "\nTo" + n + "=" + std::to_string(j % locations + 1) +
                "\nAssign" + n + "-1=1\nC" + n + "-1=1\nK" + n + "-1-1=1\nV" + n + "-1-1=1\n";
    }
    text +=
        "[Property]\nPropertyNum=1\n[Property1]\nType1=1\nK1-1-1=1\nN1-1-1=0\nV1-1-1=1\n"
        "B1-1-1=0\nR1-1-1=3\n";
    return text;
}

// In a sanitizer build, freed memory waits in a quarantine before it is reused, so the
// resident memory grows with every allocation however little is live; the limits are
// about what the program holds, so the program under test keeps no quarantine.
void NoQuarantine() {
    const char* options = std::getenv("ASAN_OPTIONS");
    const std::string all = std::string(options ? options : "") +
                            ":quarantine_size_mb=0:thread_local_quarantine_size_kb=0";
    ::setenv("ASAN_OPTIONS", all.c_str(), 1);
}

class CheckCommand : public ::testing::Test {
  protected:
    void SetUp() override {
        model = dir.File("ring.obj");
        test::WriteFile(model, EndlessRing(1000, 40));
    }
    test::CTempDir dir;
    std::string model;
};

TEST_F(CheckCommand, EndlessModelStopsAtTheNodeLimit) {
    const test::SProcessResult r =
        test::RunProcess(test::Program("tempa-check"), {"--max-nodes", "3000", model});
    EXPECT_EQ(r.status, 3) << r.err;
    EXPECT_EQ(r.out, "OK,Property No.1-TRUE\n");
    EXPECT_TRUE(Contains(r.err,
                         "Generation stopped after 3000 nodes; the verdicts cover only "
                         "these nodes."))
        << r.err;
    EXPECT_TRUE(Contains(test::ReadFile(model + "--state.txt"), "NodeNum-----------------=3000"));
    EXPECT_TRUE(Contains(test::ReadFile(model + "--check.txt"), "PropResult1=TRUE"));
}

TEST_F(CheckCommand, EndlessModelStaysWithinTheMemoryLimit) {
    // What the program holds before it generates much: the limits lie well above that.
    const test::SProcessResult small = test::RunProcess(
        test::Program("tempa-check"), {"--max-nodes", "1", model}, "", NoQuarantine);
    ASSERT_EQ(small.status, 3) << small.err;
    const long base = small.peakRssKb / 1024 + 1;
    // The statistics, every node into the file the first run left (which the writer
    // loads and updates in memory), and every node into a new file (streamed).
    const struct {
        const char* what;
        bool whole;
        bool keepFile;
    } runs[] = {{"statistics", false, false},
                {"whole, existing file", true, true},
                {"whole, new file", true, false}};
    for (const long extra : {24L, 96L}) {
        for (const auto& run : runs) {
            const long limit = base + extra;
            SCOPED_TRACE("limit " + std::to_string(limit) + " MB, " + run.what);
            if (!run.keepFile) std::remove((model + "--state.txt").c_str());
            std::vector<std::string> args = {"--max-memory", std::to_string(limit), model};
            if (run.whole) args.insert(args.begin(), "--whole-state-space");
            const test::SProcessResult r =
                test::RunProcess(test::Program("tempa-check"), args, "", NoQuarantine);
            EXPECT_EQ(r.status, 3) << r.err;
            EXPECT_LE(r.peakRssKb, limit * 1024);
            EXPECT_EQ(r.out, "OK,Property No.1-TRUE\n");
            EXPECT_TRUE(Contains(r.err, "the memory limit of " + std::to_string(limit) + " MB"))
                << r.err;
            EXPECT_TRUE(Contains(r.err, "Generation stopped after ")) << r.err;
            EXPECT_TRUE(Contains(r.err, model + "--state.txt")) << r.err;
            EXPECT_TRUE(Contains(r.err, model + "--check.txt")) << r.err;
        }
    }
}

// One list of a compiled model written with 65,540 entries.
struct SLongList {
    const char* list;
    std::string (*text)();
    size_t (*length)(const CSystem&);
    bool echo = false;
};

constexpr int kLong = kMaxItems + 6;

std::string Numbered(const std::string& format, int count, const std::string& value) {
    std::string text;
    for (int i = 1; i <= count; ++i) {
        std::string key = format;
        key.replace(key.find('#'), 1, std::to_string(i));
        text += key + "=" + value + "\n";
    }
    return text;
}

constexpr const char* kOneProcess =
    "[General]\nProcessNumber=1\n[Variable]\nName1=n\nInitValue1=0\nMax1=3\nMin1=0\nType1=0\n"
    "Name2=x\nInitValue2=0\nMax2=3\nMin2=0\nType2=1\n[Process1]\nProcessName=P\n"
    "InitLocation=1\n";

const SLongList kLongLists[] = {
    {"variables",
     [] {
         std::string t = "[General]\nProcessNumber=0\n[Variable]\n";
         for (int i = 1; i <= kLong; ++i) {
             const std::string n = std::to_string(i);
             t += "Name" + n + "=v\nType" + n + "=0\n";
         }
         return t;
     },
     [](const CSystem& s) { return s.variables.size(); }, true},
    {"processes", [] { return std::string("[General]\nProcessNumber=70000\n"); },
     [](const CSystem& s) { return s.processes.size(); }},
    {"locations",
     [] { return kOneProcess + std::string("[Location1]\n") + Numbered("Name#", kLong, "l"); },
     [](const CSystem& s) { return s.processes.at(0).locations.size(); }},
    {"active clocks",
     [] {
         return kOneProcess + std::string("[Location1]\nName1=l\n") +
                Numbered("ActiveClock1-#", kLong, "2");
     },
     [](const CSystem& s) { return s.processes.at(0).locations.at(0).activeClocks.size(); }},
    {"jumps",
     [] {
         std::string t = kOneProcess + std::string("[Location1]\nName1=l\n[Jump1]\n");
         for (int j = 1; j <= kLong; ++j) {
             const std::string n = std::to_string(j);
             t += "From" + n + "=1\nTo" + n + "=1\n";
         }
         return t;
     },
     [](const CSystem& s) { return s.processes.at(0).locations.at(0).jumps.size(); }},
    {"assignments",
     [] {
         return kOneProcess + std::string("[Location1]\nName1=l\n[Jump1]\nFrom1=1\nTo1=1\n") +
                Numbered("Assign1-#", kLong, "1");
     },
     [](const CSystem& s) { return s.processes.at(0).locations.at(0).jumps.at(0).assigns.size(); }},
    {"terms of an assignment",
     [] {
         return kOneProcess +
                std::string("[Location1]\nName1=l\n[Jump1]\nFrom1=1\nTo1=1\nAssign1-1=1\n") +
                Numbered("K1-1-#", kLong, "1") + Numbered("V1-1-#", kLong, "1");
     },
     [](const CSystem& s) {
         return s.processes.at(0).locations.at(0).jumps.at(0).assigns.at(0).VarId.size();
     }},
    {"constraints of a guard",
     [] {
         return kOneProcess +
                std::string(
                    "[Location1]\nName1=l\n[Jump1]\nFrom1=1\nTo1=1\nGuard1=1\n"
                    "[Constraint1]\n") +
                Numbered("R1-#", kLong, "2");
     },
     [](const CSystem& s) {
         return s.processes.at(0).locations.at(0).jumps.at(0).guard.upper.size();
     }},
    {"terms of a constraint",
     [] {
         return kOneProcess +
                std::string("[Location1]\nName1=l\nInvariable1=1\n[Constraint1]\nR1-1=3\n") +
                Numbered("K1-1-#", kLong, "1") + Numbered("V1-1-#", kLong, "1");
     },
     [](const CSystem& s) {
         return s.processes.at(0).locations.at(0).invariant.upper.at(0).VarId.size();
     }},
    {"properties",
     [] {
         std::string t = "[Property]\nPropertyNum=70000\n";
         for (int i = 1; i <= kLong; ++i)
             t += "[Property" + std::to_string(i) + "]\nType" + std::to_string(i) + "=0\n";
         return t;
     },
     [](const CSystem& s) { return s.properties.size(); }, true},
    {"terms of a property",
     [] {
         return "[Property]\nPropertyNum=1\n[Property1]\nType1=0\n" +
                Numbered("K1-#-1", kLong, "1");
     },
     [](const CSystem& s) { return s.properties.at(0).terms.size(); }},
    {"atoms of a property term",
     [] {
         return "[Property]\nPropertyNum=1\n[Property1]\nType1=0\n" +
                Numbered("K1-1-#", kLong, "1");
     },
     [](const CSystem& s) { return s.properties.at(0).terms.at(0).atoms.size(); }},
};

TEST(ModelReader, ListsLongerThanTheLimitAreCut) {
    test::CTempDir dir;
    const std::string model = dir.File("long.obj");
    for (const SLongList& c : kLongLists) {
        SCOPED_TRACE(c.list);
        test::WriteFile(model, c.text());
        CRecordingMessageBox boxes;
        CSystem system;
        system.ImportSystem(model);
        system.ReadProperties(model);
        EXPECT_EQ(c.length(system), static_cast<size_t>(kMaxItems));
        // The echo of a cut list can be written (shown for the longest files only: every
        // echo costs as much as the read).
        if (c.echo) {
            EXPECT_TRUE(system.OutputSystem(model + "--out.txt"));
        }
        CProfileStore::Instance().Forget(model);
        CProfileStore::Instance().Forget(model + "--out.txt");
    }
}

}  // namespace
}  // namespace tempa
