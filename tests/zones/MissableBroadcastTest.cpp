// Broadcasts of XML models: the sender fires whenever its edge is enabled and exactly the
// receivers whose edge is enabled at that moment join. With clock-free receiving guards
// the compiler writes ordinary broadcasts (both engines decide them); otherwise the zone
// graph decides them (every witness replayed) and the delay-line check refuses them by
// name. A broadcast of a TChecker vector keeps the rule that every receiver takes part.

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

// A sender S (clock x, s0 left by go! under sendGuard, invariant sendInvariant) and a
// receiver R (clock y) with the given locations and edges; rest replaces the system line
// (with further templates before it).
std::string SenderAnd(
    const std::string& sendGuard, const std::string& sendInvariant, const std::string& receiver,
    const std::string& decl = "",
    const std::string& rest = "<system>S = TS();\nR = TR();\nsystem S, R;</system>") {
    return "<nta><declaration>broadcast chan go;" + decl + "</declaration>" +
           Tmpl("TS", "", "clock x;",
                Loc("s0", sendInvariant) + Loc("s1") + Tr("s0", "s1", sendGuard, "go!"), "s0") +
           Tmpl("TR", "", "clock y;", receiver, "r0") + rest + "</nta>";
}

struct SCase {
    const char* name;
    std::string source;
    const char* queries;
    std::vector<bool> expected;
    bool encoded;  // compiled into ordinary broadcasts (no clock guard on a receiver)
    // For an encoded case: the receiving guard's text and the same with a clock atom
    // that always holds, which leaves the broadcast to the zone graph.
    const char* guard = "";
    const char* clockGuard = "";
};

// Every case's verdicts differ from what the rule "every receiver takes part" gives.
TEST(MissableBroadcast, ReceiversThatCannotJoinMissTheRound) {
    const SCase cases[] = {
        // R may go off first; the broadcast then fires without it (blocked otherwise).
        {"off-misses",
         SenderAnd(
             "", "",
             Loc("r0") + Loc("r1") + Loc("off") + Tr("r0", "r1", "", "go?") + Tr("r0", "off", "")),
         "E<> S.s1 && R.off\nE<> S.s1 && R.r1\nE<> S.s1 && R.r0\n",
         {true, true, false},
         true,
         "<label kind=\"synchronisation\">go?",
         "<label kind=\"guard\">y &gt;= 0</label><label kind=\"synchronisation\">go?"},
        // R's clock guard is false while S must send: R stays out, S is never stuck.
        {"clock-guard-false",
         SenderAnd("", "x &lt;= 1", Loc("r0") + Loc("r1") + Tr("r0", "r1", "y &gt;= 5", "go?")),
         "E<> S.s1 && R.r0\nE<> R.r1\nE<> S.s0 && deadlock\nA<> S.s1\n",
         {true, false, false, true},
         false},
        // The guard decides who joins at the moment of the broadcast.
        {"clock-guard-either",
         SenderAnd("", "", Loc("r0") + Loc("r1") + Tr("r0", "r1", "y &gt;= 2", "go?")),
         "E<> S.s1 && R.r1 && R.y < 2\nE<> S.s1 && R.r0\nE<> S.s1 && R.r1\n",
         {false, true, true},
         false},
        // Two receiving edges whose guards cover every value: R always joins, by either.
        {"two-edges",
         SenderAnd("", "",
                   Loc("r0") + Loc("a") + Loc("b") + Tr("r0", "a", "y &lt; 3", "go?") +
                       Tr("r0", "b", "y &gt;= 2", "go?")),
         "E<> R.a\nE<> R.b\nE<> S.s1 && R.r0\nE<> R.b && R.y < 2\n",
         {true, true, false, false},
         false},
        // An integer guard: R joins while v is 1, which the receiver W may end first.
        {"integer-guard",
         SenderAnd(
             "", "", Loc("r0") + Loc("r1") + Tr("r0", "r1", "v == 1", "go?"), "int[0,1] v = 1;",
             Tmpl("TW", "", "", Loc("w0") + Loc("w1") + Tr("w0", "w1", "", "", "v = 0"), "w0") +
                 "<system>S = TS();\nR = TR();\nW = TW();\nsystem S, R, W;</system>"),
         "E<> S.s1 && R.r0 && W.w0\nE<> S.s1 && R.r1\nE<> S.s1 && R.r0\n",
         {false, true, true},
         true,
         "v == 1",
         "v == 1 &amp;&amp; y &gt;= 0"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        test::CTempDir dir;
        std::string diagnostics;
        const std::string obj =
            test::CompileSource(dir, "m", "xml", c.source, c.queries, &diagnostics);
        ASSERT_FALSE(obj.empty()) << diagnostics;
        // Reachability first, then the deadlock and A<> queries, each in file order.
        SZoneRunResult r = test::DecideFile(obj);
        ASSERT_TRUE(r.refusal.empty()) << r.refusal;
        CSystem system;
        test::LoadSystem(obj, system);
        SZoneRunResult q;
        CZoneQueryRun(obj).Decide(system, {}, q);
        r.verdicts.insert(r.verdicts.end(), q.verdicts.begin(), q.verdicts.end());
        ASSERT_EQ(r.verdicts.size(), c.expected.size());
        for (size_t k = 0; k < c.expected.size(); ++k) {
            EXPECT_TRUE(r.verdicts[k].decided) << "query " << k + 1;
            EXPECT_EQ(r.verdicts[k].holds, c.expected[k]) << "query " << k + 1;
        }
        // Clock-free receiving guards, one edge per receiver: encoded, the delay lines
        // decide the reachability properties too.
        EXPECT_EQ(system.zoneOnly.Uses(EZoneOnly::MissableBroadcasts), !c.encoded);
        if (!c.encoded) continue;
        CRecordingMessageBox boxes;
        CSystem delaySystem;
        CStateSpace space;
        int checked = 0;
        const SCheckRunResult d = CCheckRun(delaySystem, space, checked).RunCheck(obj);
        ASSERT_TRUE(d.refusal.empty()) << d.refusal;
        for (size_t k = 0; k < d.verdicts.size() && k < c.expected.size(); ++k)
            EXPECT_EQ(d.verdicts[k] == 1, c.expected[k]) << "delay lines, property " << k + 1;
        // The encoding and the zone graph's own rule agree.
        std::string twin = c.source;
        const size_t at = twin.rfind(c.guard);
        ASSERT_NE(at, std::string::npos);
        twin.replace(at, std::string(c.guard).size(), c.clockGuard);
        test::CTempDir twinDir;
        const std::string twinObj =
            test::CompileSource(twinDir, "m", "xml", twin, c.queries, &diagnostics);
        ASSERT_FALSE(twinObj.empty()) << diagnostics;
        const SZoneRunResult z = test::DecideFile(twinObj);
        CSystem twinSystem;
        test::LoadSystem(twinObj, twinSystem);
        EXPECT_TRUE(twinSystem.zoneOnly.Uses(EZoneOnly::MissableBroadcasts));
        ASSERT_EQ(z.verdicts.size(), c.expected.size());
        for (size_t k = 0; k < c.expected.size(); ++k)
            EXPECT_EQ(z.verdicts[k].holds, c.expected[k]) << "zone graph's rule, query " << k + 1;
    }
}

// The same receiver that goes off, as a TChecker vector: all three take part or none.
TEST(MissableBroadcast, VectorsKeepEveryReceiverOnBothEngines) {
    const char* const kVector =
        "system:v\nevent:go\nevent:leave\nclock:1:y\nprocess:S\nlocation:S:s0{initial:}\n"
        "location:S:s1{}\nedge:S:s0:s1:go\nprocess:R\nlocation:R:r0{initial:}\n"
        "location:R:r1{}\nlocation:R:off{}\nedge:R:r0:r1:go\nedge:R:r0:off:leave\n"
        "process:T\nlocation:T:t0{initial:}\nlocation:T:t1{}\nedge:T:t0:t1:go{provided: y >= 2}\n"
        "sync:S@go:R@go:T@go\n";
    const char* const kQueries = "E<> S.s1 && R.off\nE<> S.s1 && R.r1\nE<> S.s1 && T.t0\n";
    const std::vector<int> expected = {0, 1, 0};
    test::CTempDir dir;
    std::string diagnostics;
    const std::string obj = test::CompileSource(dir, "m", "txt", kVector, kQueries, &diagnostics);
    ASSERT_FALSE(obj.empty()) << diagnostics;
    const SZoneRunResult zones = test::DecideFile(obj);
    ASSERT_TRUE(zones.refusal.empty()) << zones.refusal;
    ASSERT_EQ(zones.verdicts.size(), expected.size());
    for (size_t k = 0; k < expected.size(); ++k)
        EXPECT_EQ(zones.verdicts[k].holds, expected[k] == 1) << "property " << k + 1;
    CRecordingMessageBox boxes;
    CSystem system;
    CStateSpace space;
    int checked = 0;
    const SCheckRunResult r = CCheckRun(system, space, checked).RunCheck(obj);
    EXPECT_TRUE(r.refusal.empty()) << r.refusal;
    EXPECT_EQ(r.verdicts, expected);
}

TEST(MissableBroadcast, DelayLineCheckRefusesByNameWhenAReceiverGuardReadsAClock) {
    test::CTempDir dir;
    std::string diagnostics;
    const std::string obj = test::CompileSource(
        dir, "m", "xml",
        SenderAnd("", "", Loc("r0") + Loc("r1") + Tr("r0", "r1", "y &gt; 1", "go?")), "E<> S.s1\n",
        &diagnostics);
    ASSERT_FALSE(obj.empty()) << diagnostics;
    CRecordingMessageBox boxes;
    CSystem system;
    CStateSpace space;
    int checked = 0;
    const SCheckRunResult r = CCheckRun(system, space, checked).RunCheck(obj);
    const std::string refusal =
        "this model uses broadcasts that receivers may miss, which the delay-line generation "
        "cannot decide; check it with the zone graph";
    EXPECT_EQ(r.refusal, refusal);
    EXPECT_FALSE(r.generated);
    EXPECT_EQ(boxes.infos, std::vector<std::string>{refusal});
}

// The fireflies' receivers join a flash only with their clock in the second half of the
// period; a firefly that cannot join no longer stops the others. EFSync (none stated)
// holds; AFSync is stated FALSE (the fireflies need not all come to flash together).
TEST(MissableBroadcast, FireflyCorpusModelGivesItsStatedVerdict) {
    const std::string root = "/work/shared/models/xml/uppaal-models/firefly-sync/";
    if (test::ReadFile(root + "firefly-sync-W2-H1-N3.xml").empty())
        GTEST_SKIP() << "no corpus at " << root;
    test::CTempDir dir;
    std::string diagnostics;
    const std::string obj = test::CompileFile(
        dir, root + "firefly-sync-W2-H1-N3.xml",
        test::ReadFile(root + "EFSync.q") + "\n" + test::ReadFile(root + "AFSync.q"), &diagnostics);
    ASSERT_FALSE(obj.empty()) << diagnostics;
    const SZoneRunResult r = test::DecideFile(obj);
    ASSERT_TRUE(r.refusal.empty()) << r.refusal;
    ASSERT_EQ(r.verdicts.size(), 1u);
    EXPECT_TRUE(r.verdicts[0].decided);
    EXPECT_TRUE(r.verdicts[0].holds);
    CSystem system;
    test::LoadSystem(obj, system);
    SZoneRunResult q;
    CZoneQueryRun(obj).Decide(system, {}, q);
    ASSERT_EQ(q.verdicts.size(), 1u);
    EXPECT_TRUE(q.verdicts[0].decided);
    EXPECT_FALSE(q.verdicts[0].holds);
}

}  // namespace
}  // namespace tempa
