// Dense-time verdicts through the compiler for whole families: Fischer's protocol in both
// source formats, a model with a global clock in XML, and hand-written compiled models
// the compilers would not produce (clock differences, a scaled clock).

#include <gtest/gtest.h>

#include <regex>

#include "check/ZoneCheckRun.h"
#include "zones/RandomClosedModel.h"
#include "zones/ZoneFixture.h"

namespace tempa {
namespace {

// Checks the zone graph's answers on small timed models whose answers can be worked out by hand.
// The Fischer helpers rewrite the bounds in an example's text, and the first three tests compile
// their source to an object file before deciding it. The state-limit test loads that file itself
// so that it can pass its own options. The last two tests skip the compilers and give compiled
// text straight to ReadObjText. A test looks at decided as well as holds, because a FALSE in holds
// alone does not show that the search settled the property.
const char* kMutex = "A[] !(P1.cs && P2.cs) && !(P1.cs && P3.cs) && !(P2.cs && P3.cs)\n";

// examples/fischer3 with the request bound k1 (invariant and guard of req) and the
// waiting bound k2 (x > k2 before cs).
std::string FischerText(int k1, int k2) {
    // The group keeps the clock's own name, so with k1 = 3 the text x2 <= 2 becomes x2 <= 3. The
    // example must keep this spelling, since regex_replace returns the text unchanged when nothing
    // matches.
    std::string s = test::ReadFile(std::string(TEMPA_SOURCE_DIR) + "/examples/fischer3.txt");
    s = std::regex_replace(s, std::regex("(x\\d) <= 2"), "$1 <= " + std::to_string(k1));
    return std::regex_replace(s, std::regex("(x\\d) > 2"), "$1 > " + std::to_string(k2));
}
std::string FischerXml(int k1, int k2) {
    std::string s = test::ReadFile(std::string(TEMPA_SOURCE_DIR) + "/examples/fischer3.xml");
    // The XML example has a single constant k for both bounds, so it is first split into k1 and
    // k2, and the two uses are then pointed at their own constant.
    s = std::regex_replace(
        s, std::regex("const int k = 2;"),
        "const int k1 = " + std::to_string(k1) + ";\nconst int k2 = " + std::to_string(k2) + ";");
    // The patterns look for the escaped comparison signs as they stand in the XML text. The word
    // boundary keeps k from matching the start of a longer name such as k1.
    s = std::regex_replace(s, std::regex("x &lt;= k\\b"), "x &lt;= k1");
    return std::regex_replace(s, std::regex("x &gt; k\\b"), "x &gt; k2");
}

// Tries nine pairs of bounds in each format. Mutual exclusion must fail for (k1, k2) = (2, 1), (3,
// 1) and (3, 2) and hold for the other six. Equal bounds still hold because the wait is strict: at
// k1 = k2 = 2 a request is over by 2, while entry needs more than 2.
TEST(ZoneFischer, MutualExclusionHoldsExactlyWhenTheRequestBoundIsAtMostTheWait) {
    test::CTempDir dir;
    for (const char* ext : {"txt", "xml"}) {
        for (int k1 = 1; k1 <= 3; ++k1) {
            for (int k2 = 1; k2 <= 3; ++k2) {
                const std::string source =
                    std::string(ext) == "txt" ? FischerText(k1, k2) : FischerXml(k1, k2);
                // The directory is shared by all the runs, so the name carries format and bounds,
                // as in ftxt12.
                const std::string name =
                    std::string("f") + ext + std::to_string(k1) + std::to_string(k2);
                std::string diagnostics;
                const std::string obj =
                    test::CompileSource(dir, name, ext, source, kMutex, &diagnostics);
                ASSERT_FALSE(obj.empty()) << diagnostics;
                const SZoneRunResult r = test::DecideFile(obj);
                ASSERT_EQ(r.verdicts.size(), 1u);
                EXPECT_TRUE(r.verdicts[0].decided);
                EXPECT_EQ(r.verdicts[0].holds, k1 <= k2) << ext << " k1=" << k1 << " k2=" << k2;
            }
        }
    }
}

// Bounds (2, 2) make the property hold, so no counterexample can settle it early and only a
// finished search can decide it. That is why a cut search must leave it undecided.
TEST(ZoneSearch, StateLimitStopsAndLeavesVerdictsUndecided) {
    test::CTempDir dir;
    std::string diagnostics;
    const std::string obj =
        test::CompileSource(dir, "f", "txt", FischerText(2, 2), kMutex, &diagnostics);
    ASSERT_FALSE(obj.empty()) << diagnostics;
    CSystem system;
    test::LoadSystem(obj, system);
    SZoneRunOptions options;
    options.maxStates = 5;
    const SZoneRunResult r = DecideOnZoneGraph(system, options);
    EXPECT_EQ(r.outcome, EZoneOutcome::StoppedStates);
    // The limit is exact: the search stores five states and does not overshoot.
    EXPECT_EQ(r.stats.stored, 5u);
    ASSERT_EQ(r.verdicts.size(), 1u);
    EXPECT_FALSE(r.verdicts[0].decided);
    // The same loaded system without the small limit shows that the limit alone caused the stop.
    const SZoneRunResult whole = DecideOnZoneGraph(system, {});
    EXPECT_EQ(whole.outcome, EZoneOutcome::Complete);
    EXPECT_TRUE(whole.verdicts[0].decided);
    EXPECT_GE(whole.stats.visited, whole.stats.stored);
}

// P keeps time from passing (x <= 0, reset on its self-loop); Obs waits for y == 5.
TEST(ZoneTime, AnInvariantAtZeroStopsTimeForEveryone) {
    // The clocks are global, so the query can name y without a process. Since x may not exceed 0,
    // no delay is possible and y stays 0, so the guard y == 5 is never met. Queries use the
    // location's name, finished, and not its id f.
    const char* xml =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<nta>\n"
        "<declaration>clock x, y;</declaration>\n"
        "<template><name>P</name>"
        "<location id=\"a\"><name>a</name><label kind=\"invariant\">x &lt;= 0</label></location>"
        "<init ref=\"a\"/><transition><source ref=\"a\"/><target ref=\"a\"/>"
        "<label kind=\"assignment\">x = 0</label></transition></template>\n"
        "<template><name>Obs</name>"
        "<location id=\"w\"><name>waiting</name><label kind=\"invariant\">y &lt;= 5</label>"
        "</location><location id=\"f\"><name>finished</name></location>"
        "<init ref=\"w\"/><transition><source ref=\"w\"/><target ref=\"f\"/>"
        "<label kind=\"guard\">y == 5</label></transition></template>\n"
        "<system>system P, Obs;</system>\n</nta>\n";
    test::CTempDir dir;
    std::string diagnostics;
    // An unreachable target and an invariant that holds both lack a witness run, so both answers
    // rest on a complete search.
    const std::string obj =
        test::CompileSource(dir, "k5", "xml", xml, "E<> Obs.finished\nA[] y <= 0\n", &diagnostics);
    ASSERT_FALSE(obj.empty()) << diagnostics;
    const SZoneRunResult r = test::DecideFile(obj);
    ASSERT_EQ(r.verdicts.size(), 2u);
    EXPECT_FALSE(r.verdicts[0].holds);
    EXPECT_TRUE(r.verdicts[0].decided);
    EXPECT_TRUE(r.verdicts[1].holds);
    EXPECT_TRUE(r.verdicts[1].decided);
}

// One process, clocks x (id 1) and y (id 2) active everywhere: l1 -> l2 when x == 1,
// resetting x, so that y - x = 1 in l2; l2 -> l3 needs y - x < 1 (never), l2 -> l4 needs
// y - x <= 1 (at once). Plain extrapolation would forget y (no constant bounds it) and
// reach l3.
const char* kDiagonalObj =
    "[General]\nProcessNumber=1\n"
    "[Variable]\nName1=x\nInitValue1=0\nMax1=1\nMin1=0\nType1=1\n"
    "Name2=y\nInitValue2=0\nMax2=1\nMin2=0\nType2=1\n"
    "[Process1]\nProcessName=P\nInitLocation=1\n"
    "[Location1]\nName1=l1\nActiveClock1-1=1\nActiveClock1-2=2\n"
    "Name2=l2\nActiveClock2-1=1\nActiveClock2-2=2\nName3=l3\nName4=l4\n"
    "[Jump1]\nFrom1=1\nTo1=2\nGuard1=1\nAssign1-1=1\nReset1-1=1\nC1-1=0\n"
    "From2=2\nTo2=3\nGuard2=2\nFrom3=2\nTo3=4\nGuard3=3\n"
    "[Constraint1]\nR1-1=1\nB1-1=1\nK1-1-1=1\nV1-1-1=1\n"
    "[Constraint2]\nR1-1=2\nB1-1=1\nK1-1-1=1\nV1-1-1=2\nK1-1-2=-1\nV1-1-2=1\n"
    "[Constraint3]\nR1-1=3\nB1-1=1\nK1-1-1=1\nV1-1-1=2\nK1-1-2=-1\nV1-1-2=1\n"
    "[Property]\nPropertyNum=2\n"
    "[Property1]\nType1=0\nK1-1-1=1\nN1-1-1=0\nV1-1-1=-1\nB1-1-1=3\n"
    "[Property2]\nType2=0\nK2-1-1=1\nN2-1-1=0\nV2-1-1=-1\nB2-1-1=4\n";

// In l2 the difference y - x is exactly 1 and delays do not change it, so the two guards test both
// sides of that value: < 1 must keep l3 out and <= 1 must let l4 in. The answers may not depend on
// search order or thread count, hence the four combinations on one loaded system.
TEST(ZoneDiagonals, StayExactWhereExtrapolationWouldForgetThem) {
    test::CTempDir dir;
    CSystem system;
    test::ReadObjText(dir.path(), "diagonal", kDiagonalObj, system);
    for (const int threads : {1, 4}) {
        for (bool depthFirst : {false, true}) {
            SZoneRunOptions options;
            options.depthFirst = depthFirst;
            options.threads = threads;
            const SZoneRunResult r = DecideOnZoneGraph(system, options);
            ASSERT_TRUE(r.refusal.empty()) << r.refusal;
            ASSERT_EQ(r.verdicts.size(), 2u);
            EXPECT_TRUE(r.verdicts[0].decided);
            EXPECT_FALSE(r.verdicts[0].holds);
            EXPECT_TRUE(r.verdicts[1].holds);
            // Replaying checks the reported runs against the model itself, apart from the
            // verdicts.
            test::ExpectTracesReplay(system, r);
        }
    }
}

// Refusals name the location or jump: a guard 2x <= 3, an invariant x != 1, a clock
// difference with a coefficient 2.
struct SRefusalCase {
    // Also passed to ReadObjText with the shared directory, so it must differ between cases.
    const char* name;
    const char* constraint;  // section Constraint1
    bool invariant;          // used as l1's invariant instead of the jump's guard
    // Text that must occur somewhere in the refusal, not the whole message.
    const char* named;
};

// R is the relation (3 for <=, 6 for !=), B the bound, and each K and V pair a coefficient and a
// variable id. The last case thus reads x - 2y <= 1. None of the three is a plain bound on a clock
// or on a difference of two clocks: 2x <= 3 means x <= 1.5, and x != 1 leaves two separate ranges.
const SRefusalCase kRefusals[] = {
    {"scaled_clock_in_a_guard", "R1-1=3\nB1-1=3\nK1-1-1=2\nV1-1-1=1\n", false,
     "jump 1 of process P (from l1)"},
    {"not_equal_on_a_clock", "R1-1=6\nB1-1=1\nK1-1-1=1\nV1-1-1=1\n", true, "location P.l1"},
    {"difference_scaled", "R1-1=3\nB1-1=1\nK1-1-1=1\nV1-1-1=1\nK1-1-2=-2\nV1-1-2=2\n", false,
     "jump 1 of process P (from l1)"},
};

TEST(ZoneRefusal, NamesTheLocationOrJumpAndDecidesNothing) {
    test::CTempDir dir;
    for (const SRefusalCase& c : kRefusals) {
        // Constraint 1 is attached exactly once, either as the invariant of l1 or as the guard of
        // the jump to l2, so the refusal can have only that place to name.
        const std::string obj =
            std::string(
                "[General]\nProcessNumber=1\n"
                "[Variable]\nName1=x\nInitValue1=0\nMax1=3\nMin1=0\nType1=1\n"
                "Name2=y\nInitValue2=0\nMax2=3\nMin2=0\nType2=1\n"
                "[Process1]\nProcessName=P\nInitLocation=1\n"
                "[Location1]\nName1=l1\nActiveClock1-1=1\nActiveClock1-2=2\n") +
            (c.invariant ? "Invariable1=1\n" : "") + "Name2=l2\n[Jump1]\nFrom1=1\nTo1=2\n" +
            (c.invariant ? "" : "Guard1=1\n") + "[Constraint1]\n" + c.constraint +
            "[Property]\nPropertyNum=1\n[Property1]\nType1=0\nK1-1-1=1\nN1-1-1=0\nV1-1-1=-1\n"
            "B1-1-1=2\n";
        CSystem system;
        test::ReadObjText(dir.path(), c.name, obj, system);
        const SZoneRunResult r = DecideOnZoneGraph(system, {});
        EXPECT_EQ(r.outcome, EZoneOutcome::Refused) << c.name;
        EXPECT_NE(r.refusal.find(c.named), std::string::npos) << c.name << ": " << r.refusal;
        // A refused run still returns an entry for the property, marked undecided.
        ASSERT_EQ(r.verdicts.size(), 1u);
        EXPECT_FALSE(r.verdicts[0].decided) << c.name;
    }
}

}  // namespace
}  // namespace tempa
