// The zone engine's own queries: deadlock atoms in E<> and A[], A<>, E[] and leads-to, on
// small models whose answers are worked out by hand, and on corpus models.

#include <gtest/gtest.h>

#include <filesystem>

#include "check/ZoneQueryRun.h"
#include "platform/RecordingMessageBox.h"
#include "zones/LassoReplay.h"
#include "zones/TraceReplayer.h"
#include "zones/ZoneFixture.h"

namespace tempa {
namespace {

using zones::SRational;

// Decides the queries of obj as a zone check run does; every trace must replay.
std::vector<SZoneVerdict> DecideQueries(const std::string& obj) {
    CSystem system;
    test::LoadSystem(obj, system);
    const CZoneQueryRun queries(obj);
    SZoneRunResult result;
    queries.Decide(system, {}, result);
    EXPECT_EQ(result.verdicts.size(), queries.Queries().size());
    for (size_t q = 0; q < result.verdicts.size(); ++q) {
        const SZoneVerdict& v = result.verdicts[q];
        const zones::SZoneQuery& query = queries.Queries()[q];
        EXPECT_EQ(v.queryType, query.type);
        if (!v.trace) continue;
        // A liveness lasso stays in the formula kept for it (the second one of a
        // leads-to); a deadlock witness ends where its term holds.
        const auto& holds = query.type == zones::kQueryLeadsTo ? query.second : query.first;
        EXPECT_TRUE(test::QueryTraceReplays(system, holds, *v.trace)) << query.text;
        const bool lasso = query.type >= zones::kQueryEventually;
        EXPECT_EQ(v.trace->loopStart >= 0, lasso) << query.text;
    }
    return result.verdicts;
}

struct SQueryCase {
    const char* name;
    const char* source;
    const char* properties;
    // One per line of properties, in order: true, false; or -1 for undecided.
    std::vector<int> expected;
    // Whether a witness / counterexample trace is expected for each.
    std::vector<bool> traced;
};

constexpr const char* kOneClock = "system:s\nevent:tau\nprocess:P\nclock:1:x\n";

const SQueryCase kCases[] = {
    // l0 {x <= 2} -(x < 2)-> l1, l1 loops: at x = 2 in l0 nothing is enabled and time
    // cannot pass; every earlier valuation can still jump. Only the boundary deadlocks.
    {"deadlock_at_the_delay_boundary",
     "location:P:l0{initial: : invariant: x<=2}\nlocation:P:l1{}\n"
     "edge:P:l0:l1:tau{provided: x<2}\nedge:P:l1:l1:tau{}\n",
     "E<> deadlock\nA[] not deadlock\nE<> deadlock && P.l1\nE<> deadlock && P.l0\n"
     "A[] P.l1 || !deadlock\n",
     {1, 0, 0, 1, 0},
     {true, true, false, true, true}},
    // The same with x <= 2 in the guard: the boundary jumps too, no deadlock.
    {"no_deadlock_with_a_closed_guard",
     "location:P:l0{initial: : invariant: x<=2}\nlocation:P:l1{}\n"
     "edge:P:l0:l1:tau{provided: x<=2}\nedge:P:l1:l1:tau{}\n",
     "E<> deadlock\nA[] !deadlock\nE<> P.l1 && !deadlock\n",
     {0, 1, 1},
     {false, false, true}},
    // l1 has no jump: deadlocked everywhere (time passes there for ever).
    {"deadlock_without_jumps",
     "location:P:l0{initial:}\nlocation:P:l1{}\nedge:P:l0:l1:tau{provided: x>=3}\n",
     "E<> deadlock\nE<> deadlock && P.l0\n",
     {1, 0},
     {true, false}},
    // y := 0 at some x in (0, 1) and l1 {x <= 1} needs y >= 1 to leave: every valuation
    // of l1 is deadlocked, reached after a delay strictly between 0 and 1 (a rational).
    {"deadlock_after_a_fractional_delay",
     "clock:1:y\nlocation:P:l0{initial: : invariant: x<=1}\nlocation:P:l1{invariant: x<=1}\n"
     "location:P:l2{}\nedge:P:l0:l1:tau{provided: x>0 && x<1 : do: y=0}\n"
     "edge:P:l1:l2:tau{provided: y>=1}\nedge:P:l2:l2:tau{}\n",
     "E<> deadlock\nA[] !deadlock || P.l0\nE<> deadlock && P.l2\n",
     {1, 0, 0},
     {true, true, false}},
    // l0 {x <= 1} loops without reset: staying in l0 is Zeno; every divergent run
    // reaches l1 (x >= 1). A<> l1 holds, E[] l0 does not.
    {"zeno_loop_does_not_count",
     "location:P:l0{initial: : invariant: x<=1}\nlocation:P:l1{}\n"
     "edge:P:l0:l0:tau{}\nedge:P:l0:l1:tau{provided: x>=1}\n",
     "A<> P.l1\nE[] P.l0\nP.l0 --> P.l1\nE[] P.l0 || P.l1\n",
     {1, 0, 1, 1},
     {false, false, false, true}},
    // The same loop resetting x: staying in l0 for ever lets time diverge.
    {"non_zeno_loop_counts",
     "location:P:l0{initial: : invariant: x<=1}\nlocation:P:l1{}\n"
     "edge:P:l0:l0:tau{provided: x==1 : do: x=0}\nedge:P:l0:l1:tau{provided: x>=1}\n",
     "A<> P.l1\nE[] P.l0\nP.l0 --> P.l1\n",
     {0, 1, 0},
     {true, true, true}},
    // l0 -> l1 -(x >= 1)-> l2; l1 has no invariant: the run may wait in l1 for ever.
    {"leads_to_fails_by_waiting",
     "location:P:l0{initial: : invariant: x<=0}\nlocation:P:l1{}\nlocation:P:l2{}\n"
     "edge:P:l0:l1:tau{}\nedge:P:l1:l2:tau{provided: x>=1}\nedge:P:l2:l2:tau{}\n",
     "P.l1 --> P.l2\nP.l0 --> P.l1\nA<> P.l2\nE[] !P.l2\n",
     {0, 1, 0, 1},
     {true, false, true, true}},
    // With the invariant x <= 3 on l1 the jump to l2 must come.
    {"leads_to_holds_with_an_invariant",
     "location:P:l0{initial: : invariant: x<=0}\nlocation:P:l1{invariant: x<=3}\n"
     "location:P:l2{}\nedge:P:l0:l1:tau{}\nedge:P:l1:l2:tau{provided: x>=1}\n"
     "edge:P:l2:l2:tau{}\n",
     "P.l1 --> P.l2\nA<> P.l2\nE[] !P.l2\nP.l2 --> P.l0\n",
     {1, 1, 0, 0},
     {false, false, false, true}},
    // Time-locked: l0 {x <= 1} without jumps. No run at all diverges, so A<> holds of
    // anything and E[] of nothing; the state is deadlocked.
    {"time_lock_is_no_run",
     "location:P:l0{initial: : invariant: x<=1}\nlocation:P:l1{}\n",
     "A<> P.l1\nE[] P.l0\nE<> deadlock\n",
     {1, 0, 1},
     {false, false, true}},
    // Clock atoms in the liveness forms: x may be reset at any moment, so a run can keep
    // x below 1 for ever (resetting every half unit) while time diverges; staying above 1
    // fails at once (x starts at 0).
    {"clock_atoms_with_resets",
     "location:P:l0{initial:}\nedge:P:l0:l0:tau{do: x=0}\n",
     "A<> x > 1\nE[] x < 1\nA<> x >= 0\nx == 0 --> x > 1\nE[] x > 1\nE<> deadlock || x > 1\n",
     {0, 1, 1, 0, 0, 1},
     {true, true, false, true, false, true}},
    // l0 {x <= 5} is left at x == 5 exactly: every run passes x == 5 (at the jump) and
    // x == 3 (by delay), each for one instant only, and that counts. In l1 the loop at
    // x == 1 may keep x <= 1 for ever; a run in l1 past x == 1 that waits there for ever
    // never sees x == 1 again.
    {"clock_atom_that_holds_at_one_instant",
     "location:P:l0{initial: : invariant: x<=5}\nlocation:P:l1{}\n"
     "edge:P:l0:l1:tau{provided: x==5 : do: x=0}\nedge:P:l1:l1:tau{provided: x==1 : do: x=0}\n",
     "A<> x == 5\nE[] x != 5\nA<> x == 3\nA<> P.l1 && x > 1\nP.l0 --> x == 5\n"
     "P.l1 --> x == 1\nE[] P.l0 || x < 1\n",
     {1, 0, 1, 0, 1, 0, 0},
     {false, false, false, true, false, true, false}},
    // In l1 x = y + 1 for ever (no jumps, no invariant): x == 2 and y == 1 come at the same
    // instant, so time passes into both at once; x == 2 and y == 2 never meet.
    {"clock_atoms_reached_together",
     "clock:1:y\nlocation:P:l0{initial: : invariant: x<=1}\nlocation:P:l1{}\n"
     "edge:P:l0:l1:tau{provided: x==1 : do: y=0}\n",
     "A<> x == 2 && y == 1\nA<> x == 2 && y == 2\nE[] x != 3 || y != 2\nP.l1 --> x == 3 && y == "
     "2\n",
     {1, 0, 0, 0},
     {false, true, false, true}},
};

class ZoneQueries : public ::testing::TestWithParam<SQueryCase> {};

TEST_P(ZoneQueries, HandDerivedVerdicts) {
    const SQueryCase& c = GetParam();
    test::CTempDir dir;
    std::string diagnostics;
    const std::string obj = test::CompileSource(
        dir, c.name, "txt", std::string(kOneClock) + c.source, c.properties, &diagnostics);
    ASSERT_FALSE(obj.empty()) << diagnostics;
    const std::vector<SZoneVerdict> verdicts = DecideQueries(obj);
    ASSERT_EQ(verdicts.size(), c.expected.size());
    for (size_t k = 0; k < c.expected.size(); ++k) {
        SCOPED_TRACE("query " + std::to_string(k + 1));
        EXPECT_EQ(verdicts[k].decided, c.expected[k] >= 0);
        if (c.expected[k] >= 0) {
            EXPECT_EQ(verdicts[k].holds, c.expected[k] == 1);
        }
        EXPECT_EQ(verdicts[k].trace.has_value(), c.traced[k]);
    }
}

INSTANTIATE_TEST_SUITE_P(Models, ZoneQueries, ::testing::ValuesIn(kCases),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(ZoneQueries, SpecifiedSectionsKeepOnlyTheSpecifiedTypes) {
    test::CTempDir dir;
    std::string diagnostics;
    const std::string obj = test::CompileSource(
        dir, "mixed", "txt",
        std::string(kOneClock) + "location:P:l0{initial:}\nedge:P:l0:l0:tau{do: x=0}\n",
        "A<> P.l0\nE<> P.l0\nP.l0 --> P.l0\nA[] P.l0\nA[] !deadlock\n", &diagnostics);
    ASSERT_FALSE(obj.empty()) << diagnostics;
    CSystem system;
    test::LoadSystem(obj, system);
    ASSERT_EQ(system.properties.size(), 2u);
    EXPECT_EQ(system.properties[0].PropType, 0);
    EXPECT_EQ(system.properties[1].PropType, 1);
    const auto queries = zones::ReadZoneQueries(obj);
    ASSERT_EQ(queries.size(), 3u);
    EXPECT_EQ(queries[0].type, zones::kQueryEventually);
    EXPECT_EQ(queries[1].type, zones::kQueryLeadsTo);
    EXPECT_EQ(queries[2].type, zones::kQueryInvDeadlock);
    EXPECT_EQ(queries[1].text, "P.l0 --> P.l0");
    const std::vector<SZoneVerdict> verdicts = DecideQueries(obj);
    for (const SZoneVerdict& v : verdicts) EXPECT_TRUE(v.decided && v.holds);
}

// The zone check run: query verdicts numbered after the properties, the check file's
// extra keys after the specified ones, the echo's list, the lasso in the trace file.
TEST(ZoneQueries, CheckRunNumbersWritesAndTracesThemAfterTheProperties) {
    test::CTempDir dir;
    std::string diagnostics;
    const std::string obj = test::CompileSource(
        dir, "wait", "txt",
        std::string(kOneClock) +
            "location:P:l0{initial:}\nlocation:P:l1{}\nedge:P:l0:l1:tau{provided: x>=1}\n",
        "E<> P.l1\nP.l0 --> P.l1\nA[] !deadlock\n", &diagnostics);
    ASSERT_FALSE(obj.empty()) << diagnostics;
    CRecordingMessageBox boxes;
    boxes.answers.push_back(EAnswer::No);
    CZoneCheckRun run;
    const SZoneRunResult r = run.RunCheck(dir.File("wait.txt"), {});
    EXPECT_EQ(boxes.infos,
              (std::vector<std::string>{"OK,Property No.1-TRUE", "OK,Property No.2-FALSE",
                                        "OK,Property No.3-FALSE"}));
    ASSERT_EQ(r.verdicts.size(), 3u);
    EXPECT_EQ(r.verdicts[1].queryType, zones::kQueryLeadsTo);
    const std::string check = test::ReadFile(obj + "--check.txt");
    EXPECT_NE(check.find("PropNum=1\nPropType1=0\nPropResult1=TRUE\nZoneQueryNum=2\n"
                         "PropType2=6\nPropResult2=FALSE\nPropType3=3\nPropResult3=FALSE"),
              std::string::npos)
        << check;
    const std::string echo = test::ReadFile(obj + "--out.txt");
    EXPECT_NE(echo.find("[ZoneQuery]\nCount=2\nType1=6\nText1=P.l0 --> P.l1\nType2=3\n"
                        "Text2=A[] !deadlock"),
              std::string::npos)
        << echo;
    // Waiting in l0 for ever: the loop is the last step, a delay alone.
    const std::string traces = test::ReadFile(obj + "--trace.txt");
    // (the delay is at least the tick's 1).
    EXPECT_NE(traces.find("[Trace2]\nproperty=2\ntype=6\nverdict=FALSE\nsteps=2\nloop=step2\n"
                          "step1=delay 0 | - | P.l0 | | x=0\nstep2=delay "),
              std::string::npos)
        << traces;
}

// While S in a and R in r0 can synchronise on an urgent channel no time passes, so S
// cannot stay in a (with x >= 0 for ever) and reaches b at x == 0; on a plain channel it
// can wait. The clock atoms cut a's zone at x == 0, and time passing into x > 0 must keep
// the urgent rule too (or S would reach b with x > 0 and the leads-to would fail).
TEST(ZoneQueries, TimePassingIntoTheNextCellKeepsTheUrgentRule) {
    const std::string sender =
        "<template><name>Sender</name><parameter>%s &amp;c</parameter><declaration>clock x;"
        "</declaration><location id=\"a\"><name>a</name></location><location id=\"b\"><name>"
        "b</name></location><init ref=\"a\"/><transition><source ref=\"a\"/><target ref=\"b\"/>"
        "<label kind=\"synchronisation\">c!</label></transition></template>"
        "<template><name>Receiver</name><location id=\"r0\"><name>r0</name></location>"
        "<location id=\"r1\"><name>r1</name></location><init ref=\"r0\"/><transition><source "
        "ref=\"r0\"/><target ref=\"r1\"/><label kind=\"synchronisation\">go?</label>"
        "</transition></template>";
    for (const bool urgent : {true, false}) {
        SCOPED_TRACE(urgent ? "urgent" : "plain");
        const std::string channel = urgent ? "urgent chan" : "chan";
        std::string templates = sender;
        templates.replace(templates.find("%s"), 2, channel);
        const std::string source = "<nta><declaration>" + channel + " go;</declaration>" +
                                   templates +
                                   "<system>S = Sender(go);\nR = Receiver();\nsystem S, R;"
                                   "</system></nta>";
        test::CTempDir dir;
        std::string diagnostics;
        const std::string obj = test::CompileSource(
            dir, "m", "xml", source, "E[] S.a && S.x >= 0\nA<> S.b\nS.a --> S.b && S.x == 0\n",
            &diagnostics);
        ASSERT_FALSE(obj.empty()) << diagnostics;
        const std::vector<SZoneVerdict> verdicts = DecideQueries(obj);
        ASSERT_EQ(verdicts.size(), 3u);
        for (size_t k = 0; k < 3; ++k) {
            EXPECT_TRUE(verdicts[k].decided);
            EXPECT_EQ(verdicts[k].holds, k == 0 ? !urgent : urgent) << "query " << k + 1;
        }
    }
}

// In a (entered at x >= 1) the urgent jump's target invariant x <= 0 blocks it, and while
// it is there no time passes: a deadlock whose witness the replayer must see as one.
TEST(ZoneQueries, UrgentBlockedJumpDeadlockReplays) {
    const std::string source =
        "<nta><declaration>urgent chan go;</declaration><template><name>TS</name>"
        "<declaration>clock x;</declaration><location id=\"s0\"><name>s0</name></location>"
        "<location id=\"a\"><name>a</name></location><location id=\"b\"><name>b</name>"
        "<label kind=\"invariant\">x &lt;= 0</label></location><location id=\"c\"><name>c"
        "</name></location><init ref=\"s0\"/><transition><source ref=\"s0\"/><target "
        "ref=\"a\"/><label kind=\"guard\">x &gt;= 1</label></transition><transition><source "
        "ref=\"a\"/><target ref=\"b\"/><label kind=\"synchronisation\">go!</label>"
        "</transition><transition><source ref=\"a\"/><target ref=\"c\"/><label "
        "kind=\"guard\">x &gt;= 2</label></transition></template><template><name>TR</name>"
        "<location id=\"r0\"><name>r0</name></location><init ref=\"r0\"/><transition><source "
        "ref=\"r0\"/><target ref=\"r0\"/><label kind=\"synchronisation\">go?</label>"
        "</transition></template><system>S = TS();\nR = TR();\nsystem S, R;</system></nta>";
    test::CTempDir dir;
    std::string diagnostics;
    const std::string obj =
        test::CompileSource(dir, "m", "xml", source, "E<> S.a && deadlock\n", &diagnostics);
    ASSERT_FALSE(obj.empty()) << diagnostics;
    const std::vector<SZoneVerdict> verdicts = DecideQueries(obj);
    ASSERT_EQ(verdicts.size(), 1u);
    EXPECT_TRUE(verdicts[0].decided && verdicts[0].holds);
    EXPECT_TRUE(verdicts[0].trace.has_value());
}

// The replayer's test of a deadlocked end on hand-made runs that wait in l0 and stop:
// deadlocked when no jump is enabled after any delay the invariants allow, its target
// invariant included.
TEST(ZoneQueries, ReplayerTellsDeadlockedEnds) {
    struct SCase {
        const char* edges;
        SRational wait;
        bool deadlocked;
    };
    // l0 {x <= 2}; l1 {x <= 1}.
    const SCase cases[] = {
        {"edge:P:l0:l1:tau{provided: x<2}\n", {2, 1}, true},   // the boundary
        {"edge:P:l0:l1:tau{provided: x<2}\n", {1, 2}, false},  // the jump still comes
        {"edge:P:l0:l1:tau{provided: x<2}\n", {3, 2}, true},   // too late for l1
        {"edge:P:l0:l1:tau{provided: x<=2}\n", {3, 2}, true},  // l1's x <= 1 forbids it
        {"edge:P:l0:l1:tau{provided: x<=2}\n", {1, 2}, false},
        {"edge:P:l0:l1:tau{provided: x>=2 : do: x=0}\n", {3, 2}, false},  // reset: allowed
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(std::string(c.edges) + " after " + zones::FormatRational(c.wait));
        test::CTempDir dir;
        std::string diagnostics;
        const std::string obj = test::CompileSource(
            dir, "m", "txt",
            std::string(kOneClock) +
                "location:P:l0{initial: : invariant: x<=2}\nlocation:P:l1{invariant: x<=1}\n" +
                c.edges,
            "E<> P.l0\n", &diagnostics);
        ASSERT_FALSE(obj.empty()) << diagnostics;
        CSystem system;
        test::LoadSystem(obj, system);
        zones::STrace trace;
        trace.property = 1;
        trace.steps.push_back(
            {zones::MakeRational(0, 1), {}, {0}, {}, {zones::MakeRational(0, 1)}});
        trace.steps.push_back({c.wait, {}, {0}, {}, {c.wait}});
        bool deadlocked = !c.deadlocked;
        EXPECT_EQ(test::CTraceReplayer(system).Replay(trace, &deadlocked), "");
        EXPECT_EQ(deadlocked, c.deadlocked);
    }
}

// Corpus models with stated verdicts: Fischer's protocol is deadlock-free and mutual
// exclusion holds; a process may stay idle for ever, so no request is bound to succeed.
TEST(ZoneQueries, CorpusFischerHasNoDeadlock) {
    const std::string source = "/work/shared/models/xml/ticktac-benchmarks/fischer.xml";
    if (!std::filesystem::exists(source)) GTEST_SKIP() << source;
    test::CTempDir dir;
    std::string diagnostics;
    const std::string obj = test::CompileFile(
        dir, source, "A[] !deadlock\nE<> deadlock\nP(1).req --> P(1).cs\nE[] !P(1).cs\n",
        &diagnostics);
    ASSERT_FALSE(obj.empty()) << diagnostics;
    const std::vector<SZoneVerdict> verdicts = DecideQueries(obj);
    ASSERT_EQ(verdicts.size(), 4u);
    EXPECT_TRUE(verdicts[0].decided && verdicts[0].holds);
    EXPECT_TRUE(verdicts[1].decided && !verdicts[1].holds);
    EXPECT_TRUE(verdicts[2].decided && !verdicts[2].holds);
    EXPECT_TRUE(verdicts[3].decided && verdicts[3].holds);
}

}  // namespace
}  // namespace tempa
