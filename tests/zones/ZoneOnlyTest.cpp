// Urgent channels, clocks shared by processes and clock bounds over integer variables:
// compiled XML models decided on the zone graph (every witness replayed), and the
// delay-line check run refusing what it cannot decide.

#include <gtest/gtest.h>

#include "check/CheckRun.h"
#include "check/ZoneQueryRun.h"
#include "platform/RecordingMessageBox.h"
#include "zones/XmlPieces.h"
#include "zones/ZoneFixture.h"

namespace tempa {
namespace {

using test::Loc;
using test::Tmpl;
using test::Tr;

std::string Nta(const std::string& decl, const std::string& templates, const std::string& system) {
    return "<nta><declaration>" + decl + "</declaration>" + templates + "<system>" + system +
           "</system></nta>";
}

// A sender S that may synchronise on c at once or, after a delay in a, reach bad; a
// receiver R whose receiving edge has guard.
std::string SenderReceiver(const std::string& channel, const std::string& param,
                           const std::string& guard) {
    return Nta(
        channel + "\nint[0,1] ready;",
        Tmpl(
            "Sender", param + " &amp;c", "clock x;",
            Loc("a") + Loc("b") + Loc("bad") + Tr("a", "b", "", "c!") + Tr("a", "bad", "x &gt;= 1"),
            "a") +
            Tmpl("Receiver", "", "", Loc("r0") + Loc("r1") + Tr("r0", "r1", guard, "go?"), "r0"),
        "S = Sender(go);\nR = Receiver();\nsystem S, R;");
}

// d grows by one on every visit of a, whose invariant is x <= d: x may pass 2 only at d = 3.
const std::string kGrowingBound = Nta(
    "int[0,3] d = 1;",
    Tmpl("T", "", "clock x;",
         Loc("a", "x &lt;= d") + Tr("a", "a", "x == d &amp;&amp; d &lt; 3", "", "x = 0, d = d + 1"),
         "a"),
    "P = T();\nsystem P;");

// The guard x > d changes with d: b is reached early once d has dropped to 0.
const std::string kGuardBound = Nta(
    "int[0,2] d = 2;",
    Tmpl("T", "", "clock x;",
         Loc("a") + Loc("b") + Tr("a", "a", "d == 2", "", "d = 0") + Tr("a", "b", "x &gt; d"), "a"),
    "P = T();\nsystem P;");

// The global clock g is reset by P at 5 or later and read by Q, whose own h counts from 0.
const std::string kSharedClock =
    Nta("clock g;",
        Tmpl("TP", "", "", Loc("p0") + Loc("p1") + Tr("p0", "p1", "g &gt;= 5", "", "g = 0"), "p0") +
            Tmpl("TQ", "", "clock h;",
                 Loc("q0") + Loc("q1") + Tr("q0", "q1", "h &gt;= 5 &amp;&amp; g &lt; 1"), "q0"),
        "P = TP();\nQ = TQ();\nsystem P, Q;");

struct SCase {
    const char* name;
    std::string source;
    const char* properties;
    std::vector<bool> expected;
};

TEST(ZoneOnly, VerdictsThatAWrongEncodingWouldChange) {
    const SCase cases[] = {
        // No delay while S and R can synchronise on an urgent channel: bad is out of reach.
        {"urgent",
         SenderReceiver("urgent chan go;", "urgent chan", ""),
         "E<> S.bad\nE<> R.r1 && S.x > 0\n",
         {false, true}},
        {"plain",
         SenderReceiver("chan go;", "chan", ""),
         "E<> S.bad\nE<> R.r1 && S.x > 0\n",
         {true, true}},
        // The receiver's guard is false, so the urgent pair is never enabled and time passes.
        {"urgent-disabled",
         SenderReceiver("urgent chan go;", "urgent chan", "ready == 1"),
         "E<> S.bad\nE<> R.r1\n",
         {true, false}},
        {"urgent-broadcast",
         SenderReceiver("urgent broadcast chan go;", "urgent broadcast chan", ""),
         "E<> S.bad\nE<> R.r1 && S.x > 0\n",
         {false, true}},
        // The bound is read in every state: neither d = 1 nor d = 3 throughout.
        {"growing-bound",
         kGrowingBound,
         "E<> P.a && P.x > 2\nE<> d == 1 && P.x > 1\nA[] P.x <= 3\n",
         {true, false, true}},
        {"guard-bound", kGuardBound, "E<> P.b && P.x < 1\n", {true}},
        // Q sees P's reset of g: one clock, not a copy per process.
        {"shared-clock", kSharedClock, "E<> Q.q1\nE<> P.p1 && g > 1 && Q.h < 6\n", {true, false}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        test::CTempDir dir;
        std::string diagnostics;
        const std::string obj =
            test::CompileSource(dir, "m", "xml", c.source, c.properties, &diagnostics);
        ASSERT_FALSE(obj.empty()) << diagnostics;
        const SZoneRunResult r = test::DecideFile(obj);
        ASSERT_TRUE(r.refusal.empty()) << r.refusal;
        ASSERT_EQ(r.verdicts.size(), c.expected.size());
        for (size_t k = 0; k < c.expected.size(); ++k) {
            EXPECT_TRUE(r.verdicts[k].decided) << "property " << k + 1;
            EXPECT_EQ(r.verdicts[k].holds, c.expected[k]) << "property " << k + 1;
        }
    }
}

TEST(ZoneOnly, LivenessAndDeadlockQueriesKeepTheUrgentRule) {
    // Urgent: S cannot wait in a, so it always reaches b; plain: S may wait in a for ever
    // or leave for bad.
    const char* const kQueries = "S.a --> S.b\nA<> S.b\nE<> S.bad && deadlock\n";
    // In a (entered at x >= 1) the urgent jump's target invariant x <= 0 blocks it and time
    // cannot pass: the valuations below x = 2, where a -> c opens, are deadlocked.
    const std::string blocked = Nta(
        "urgent chan go;",
        Tmpl("TS", "", "clock x;",
             Loc("s0") + Loc("a") + Loc("b", "x &lt;= 0") + Loc("c") + Tr("s0", "a", "x &gt;= 1") +
                 Tr("a", "b", "", "go!") + Tr("a", "c", "x &gt;= 2"),
             "s0") +
            Tmpl("TR", "", "", Loc("r0") + Tr("r0", "r0", "", "go?"), "r0"),
        "S = TS();\nR = TR();\nsystem S, R;");
    const struct {
        const char* name;
        std::string source;
        const char* queries;
        std::vector<bool> expected;
    } cases[] = {
        {"urgent",
         SenderReceiver("urgent chan go;", "urgent chan", ""),
         kQueries,
         {true, true, false}},
        {"plain", SenderReceiver("chan go;", "chan", ""), kQueries, {false, false, true}},
        {"blocked",
         blocked,
         "E<> S.a && deadlock\nE<> S.a && deadlock && S.x >= 2\n",
         {true, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::CTempDir dir;
        std::string diagnostics;
        const std::string obj =
            test::CompileSource(dir, "m", "xml", c.source, c.queries, &diagnostics);
        ASSERT_FALSE(obj.empty()) << diagnostics;
        CSystem system;
        test::LoadSystem(obj, system);
        const CZoneQueryRun queries(obj);
        SZoneRunResult r;
        queries.Decide(system, {}, r);
        ASSERT_EQ(r.verdicts.size(), c.expected.size());
        for (size_t k = 0; k < c.expected.size(); ++k) {
            EXPECT_TRUE(r.verdicts[k].decided) << "query " << k + 1;
            EXPECT_EQ(r.verdicts[k].holds, c.expected[k]) << "query " << k + 1;
        }
    }
}

TEST(ZoneOnly, DelayLineCheckRefusesByName) {
    const std::string suffix =
        ", which the delay-line generation cannot decide; check it with the zone graph";
    const struct {
        const char* name;
        std::string source;
        std::string refusal;  // "" when the delay-line check runs
    } cases[] = {
        {"urgent", SenderReceiver("urgent chan go;", "urgent chan", ""),
         "this model uses urgent channels" + suffix},
        {"invariant", kGrowingBound,
         "this model uses clocks compared with expressions over integer variables" + suffix},
        {"shared", kSharedClock, "this model uses clocks shared by several processes" + suffix},
        // A guard over a variable is split per value, which both engines decide.
        {"guard", kGuardBound, ""},
        {"plain", SenderReceiver("chan go;", "chan", ""), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::CTempDir dir;
        std::string diagnostics;
        const std::string obj =
            test::CompileSource(dir, "m", "xml", c.source, "E<> true\n", &diagnostics);
        ASSERT_FALSE(obj.empty()) << diagnostics;
        CRecordingMessageBox boxes;
        CSystem system;
        CStateSpace space;
        int checked = 0;
        const SCheckRunResult r = CCheckRun(system, space, checked).RunCheck(obj);
        EXPECT_EQ(r.refusal, c.refusal);
        if (c.refusal.empty()) {
            EXPECT_EQ(r.verdicts, std::vector<int>{1});
        } else {
            EXPECT_FALSE(r.generated);
            EXPECT_EQ(checked, 0);
            EXPECT_EQ(boxes.infos, std::vector<std::string>{c.refusal});
        }
    }
}

TEST(ZoneOnly, CorpusModelsCompileAndTheZoneGraphDecidesThem) {
    const std::string root = "/work/shared/models/xml/uppaal-models/";
    const struct {
        const char* file;
        const char* properties;
    } cases[] = {
        {"2doors.xml",
         "A[] not (Door1.open and Door2.open)\n"
         "A[] (Door1.opening imply User1.w<=31) and (Door2.opening imply User2.w<=31)\n"
         "E<> Door1.open\nE<> Door2.open\n"},
        {"firefly-sync/firefly-sync-W2-H1-N3.xml",
         "E<> forall (i : int[0,N-1]) Firefly(i).t == PERIOD\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        if (test::ReadFile(root + c.file).empty()) GTEST_SKIP() << "no corpus at " << root;
        test::CTempDir dir;
        std::string diagnostics;
        const std::string obj = test::CompileFile(dir, root + c.file, c.properties, &diagnostics);
        ASSERT_FALSE(obj.empty()) << diagnostics;
        const SZoneRunResult r = test::DecideFile(obj);
        ASSERT_TRUE(r.refusal.empty()) << r.refusal;
        for (const SZoneVerdict& v : r.verdicts) EXPECT_TRUE(v.decided);
    }
}

}  // namespace
}  // namespace tempa
