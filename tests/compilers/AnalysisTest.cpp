// The analysis pass on networks built by hand (what no text front end can express yet)
// and through the TChecker front end (active-clock reduction).
#include <gtest/gtest.h>

#include <limits>
#include <utility>

#include "compilers/core/Analysis.h"
#include "model/Profile.h"
#include "tests/compilers/CompilerFixture.h"

namespace tempa::compiler {
namespace {

using test::CompileModel;
using test::Printed;

// One process "P" with locations a, b and one broadcast channel "c".
CNetwork BroadcastNetwork() {
    CNetwork net;
    net.sourcePath = "m.xml";
    net.channels.push_back({"c", true, {1, 1}});
    CNetProcess p;
    p.name = "P";
    p.initial = 0;
    p.locations.resize(2);
    p.locations[0].name = "a";
    p.locations[1].name = "b";
    net.processes.push_back(p);
    return net;
}

CNetEdge Edge(int from, int to, ESyncDir dir, int line) {
    CNetEdge e;
    e.from = from;
    e.to = to;
    e.channel = 0;
    e.dir = dir;
    e.pos = {line, 3};
    return e;
}

TEST(Analysis, RejectsTwoBroadcastReceiversInOneProcess) {
    CNetwork net = BroadcastNetwork();
    net.processes[0].edges = {Edge(0, 1, ESyncDir::Receive, 4), Edge(1, 0, ESyncDir::Send, 5),
                              Edge(1, 0, ESyncDir::Receive, 6)};
    CDiagnostics diags;
    EXPECT_FALSE(CAnalysis::Run(net, {}, diags));
    ASSERT_EQ(diags.Items().size(), 1u);
    EXPECT_TRUE(test::HasError(diags, 6, 3, EMessage::BroadcastReceivedTwice, {"P", "c"}))
        << test::Printed(diags);
}

TEST(Analysis, AcceptsOneBroadcastReceiverPerProcess) {
    CNetwork net = BroadcastNetwork();
    net.processes.push_back(net.processes[0]);
    net.processes[1].name = "Q";
    net.processes[0].edges = {Edge(0, 1, ESyncDir::Receive, 4), Edge(1, 0, ESyncDir::Send, 5)};
    net.processes[1].edges = {Edge(0, 1, ESyncDir::Receive, 7)};
    CDiagnostics diags;
    EXPECT_TRUE(CAnalysis::Run(net, {}, diags)) << Printed(diags);
}

TEST(Analysis, ClockUsedByTwoProcessesIsSharedAndActiveInBoth) {
    CNetwork net = BroadcastNetwork();
    net.processes.push_back(net.processes[0]);
    net.processes[1].name = "Q";
    CNetVariable x;
    x.name = "P.x";
    x.kind = EVarKind::Clock;
    x.owner = 0;
    net.variables.push_back(x);
    CUpdate reset;
    reset.target = 0;
    reset.pos = {9, 5};
    CNetEdge e;
    e.updates.push_back(reset);
    net.processes[1].edges.push_back(e);
    net.processes[0].edges.push_back(e);
    CDiagnostics diags;
    EXPECT_TRUE(CAnalysis::Run(net, {true}, diags)) << Printed(diags);
    ASSERT_EQ(diags.Items().size(), 1u);
    EXPECT_EQ(diags.Items()[0].kind, ESeverity::Warning);
    EXPECT_EQ(diags.Items()[0].line, 9);
    EXPECT_EQ(diags.Items()[0].id, EMessage::ClockShared);
    EXPECT_EQ(diags.Items()[0].args, (std::vector<std::string>{"P.x", "P", "Q"}));
    EXPECT_TRUE(net.sharedClocks);
    // Active everywhere in both, even when reducing: the other process may read it.
    for (const CNetProcess& p : net.processes)
        for (const CNetLocation& l : p.locations) EXPECT_EQ(l.activeClocks, std::vector<int>{0});
}

TEST(Analysis, ReportsReferencesOutsideTheirLists) {
    CNetwork net = BroadcastNetwork();
    CNetEdge e = Edge(0, 5, ESyncDir::None, 8);
    e.channel = -1;
    CUpdate u;
    u.target = 3;
    u.pos = {8, 9};
    e.updates.push_back(u);
    net.processes[0].edges.push_back(e);
    CDiagnostics diags;
    EXPECT_FALSE(CAnalysis::Run(net, {}, diags));
    ASSERT_EQ(diags.Items().size(), 2u);
    EXPECT_EQ(diags.Items()[0].id, EMessage::UnknownLocationNumber);
    EXPECT_EQ(diags.Items()[0].args, (std::vector<std::string>{"6", "P"}));
    EXPECT_EQ(diags.Items()[1].id, EMessage::UnknownVariableNumber);
    EXPECT_EQ(diags.Items()[1].args, std::vector<std::string>{"4"});
}

TEST(Analysis, ReportsAProcessWithoutInitialLocation) {
    CNetwork net = BroadcastNetwork();
    net.processes[0].initial = -1;
    net.processes[0].pos = {2, 1};
    CDiagnostics diags;
    EXPECT_FALSE(CAnalysis::Run(net, {}, diags));
    EXPECT_TRUE(test::HasError(diags, 2, 1, EMessage::ProcessWithoutInitial, {"P"}))
        << test::Printed(diags);
}

// P: start -> loop <-> loop2 read x; loop -> sink reads nothing afterwards.
// x is read in loop (guard) and loop2 (invariant); y only on the edge out of start.
const char* const kReduction = R"(event:e
clock:1:x
clock:1:y
process:P
location:P:start{initial:}
location:P:loop{}
location:P:loop2{invariant: x <= 5}
location:P:sink{}
edge:P:start:loop:e{provided: y >= 1 : do: x = 0}
edge:P:loop:loop2:e{provided: x >= 2}
edge:P:loop2:loop:e{do: x = 0}
edge:P:loop:sink:e
)";

TEST(Analysis, ReducesActiveClocksToThoseReadLater) {
    tempa::test::CTempDir dir;
    const test::CModelRun full = CompileModel(dir, kReduction);
    ASSERT_TRUE(full.ok) << Printed(full.diags);
    for (const CLocation& l : full.system.processes[0].locations)
        EXPECT_EQ(l.activeClocks, std::vector<int>({1, 2})) << l.Name;

    const test::CModelRun reduced = CompileModel(dir, kReduction, "", true);
    ASSERT_TRUE(reduced.ok) << Printed(reduced.diags);
    const auto& locs = reduced.system.processes[0].locations;
    // start reads y and reaches loop, which reads x; y is never read after start; the
    // sink reads nothing. No location gains a clock its predecessor lacks.
    EXPECT_EQ(locs[0].activeClocks, std::vector<int>({1, 2}));
    EXPECT_EQ(locs[1].activeClocks, std::vector<int>({1}));
    EXPECT_EQ(locs[2].activeClocks, std::vector<int>({1}));
    EXPECT_TRUE(locs[3].activeClocks.empty());
    // The reset of x on start -> loop is kept: x is active in start.
    EXPECT_EQ(locs[0].jumps[0].resets, std::vector<int>({1}));
    EXPECT_TRUE(reduced.readerMessages.empty());
}

TEST(Analysis, MaxIsOneAboveTheLargestConstantAClockIsComparedWith) {
    tempa::test::CTempDir dir;
    const test::CModelRun run =
        CompileModel(dir,
                     "event:e\nclock:1:x\nclock:1:y\nprocess:P\n"
                     "location:P:a{initial: : invariant: x <= 7}\n"
                     "edge:P:a:a:e{provided: x > 9 && -x >= -12 : do: x = 20}\n"
                     "process:Q\nlocation:Q:q{initial:}\n"
                     "edge:Q:q:q:e{do: y = 0}\n");
    ASSERT_TRUE(run.ok) << Printed(run.diags);
    EXPECT_EQ(run.system.variables[0].Max, 13);
    EXPECT_EQ(run.system.variables[1].Max, 1);  // only reset, never compared: 0 + 1
}

TEST(Analysis, CeilingKeysOfTheCompiledFile) {
    // "Max%d" lies one above the largest constant of guards, invariants and properties, so
    // that a clock held at its Max stands for a value above every constant it meets;
    // "ModelMax%d" keeps the largest constant of the model itself.
    struct Case {
        const char* name;
        const char* model;
        const char* properties;
        int maxX, modelMaxX, maxY, modelMaxY;
    };
    const Case cases[] = {
        // K1: with Max(y) = 1, y <= 1 held for ever once y reached 1.
        {"guards",
         "location:P:a{initial:}\nlocation:P:b{}\nlocation:P:c{}\n"
         "edge:P:a:b:e{provided: x >= 2}\nedge:P:b:c:e{provided: y <= 1}\n",
         "", 3, 2, 2, 1},
        // Compared only with 0: Max 0 kept x <= 0 true for ever.
        {"compared with 0 only",
         "location:P:a{initial:}\nlocation:P:b{}\nlocation:P:c{}\n"
         "edge:P:a:b:e{provided: y >= 1}\nedge:P:b:c:e{provided: x <= 0}\n",
         "", 1, 0, 2, 1},
        {"invariant", "location:P:a{initial: : invariant: x < 5}\nedge:P:a:a:e{do: y = 0}\n", "", 6,
         5, 1, 0},
        {"property above the model", "location:P:a{initial: : invariant: x <= 4}\n",
         "E<> x > 9\nE<> y == 2\n", 10, 4, 3, 0},
        {"property below the model", "location:P:a{initial: : invariant: x <= 4}\n", "E<> x < 2\n",
         5, 4, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tempa::test::CTempDir dir;
        const test::CModelRun run = CompileModel(
            dir, std::string("event:e\nclock:1:x\nclock:1:y\nprocess:P\n") + c.model, c.properties);
        ASSERT_TRUE(run.ok) << Printed(run.diags);
        EXPECT_EQ(ReadProfileInt("Variable", "Max1", run.obj), c.maxX);
        EXPECT_EQ(ReadProfileInt("Variable", "ModelMax1", run.obj), c.modelMaxX);
        EXPECT_EQ(ReadProfileInt("Variable", "Max2", run.obj), c.maxY);
        EXPECT_EQ(ReadProfileInt("Variable", "ModelMax2", run.obj), c.modelMaxY);
    }
    EXPECT_EQ(CAnalysis::Ceiling(0), 1);
    EXPECT_EQ(CAnalysis::Ceiling(std::numeric_limits<int>::max()), std::numeric_limits<int>::max());
}

TEST(Analysis, PropertiesOnAFileWithoutModelMaxKeepItsMax) {
    // A compiled file written by hand has no "ModelMax%d": its Max is the author's ceiling,
    // raised only by what the properties need.
    tempa::test::CTempDir dir;
    const std::string obj = dir.File("h.obj");
    tempa::test::WriteFile(obj,
                           "[General]\nProcessNumber=1\n[Variable]\nName1=x\nInitValue1=0\n"
                           "Max1=4\nMin1=0\nType1=1\n[Process1]\nProcessName=P\nInitLocation=1\n"
                           "[Location1]\nName1=a\nActiveClock1-1=1\n");
    const std::string pro = dir.File("h.pro");
    for (const auto& [text, max] : {std::pair{"E<> x < 2\n", 4}, std::pair{"E<> x > 6\n", 7}}) {
        tempa::test::WriteFile(pro, text);
        CDiagnostics diags;
        ASSERT_TRUE(CompilePropertyFile(pro, obj, diags)) << Printed(diags);
        EXPECT_EQ(ReadProfileInt("Variable", "Max1", obj), max) << text;
    }
}

TEST(Analysis, ClockReadByNoProcessIsTrackedInTheFirstProcess) {
    // Only a property reads such a clock (a global stopwatch); if it were active nowhere,
    // every atom on it would count as true.
    for (bool reduce : {false, true}) {
        tempa::test::CTempDir dir;
        const test::CModelRun run =
            CompileModel(dir,
                         "event:e\nclock:1:x\nprocess:P\nlocation:P:a{initial:}\nlocation:P:b{}\n"
                         "edge:P:a:b:e{}\nprocess:Q\nlocation:Q:q{initial:}\n",
                         "", reduce);
        ASSERT_TRUE(run.ok) << reduce;
        ASSERT_EQ(run.diags.Items().size(), 1u);
        const CDiagnostic& d = run.diags.Items()[0];
        EXPECT_EQ(d.kind, ESeverity::Warning);
        EXPECT_EQ(d.id, EMessage::ClockUnused);
        EXPECT_EQ(d.args, std::vector<std::string>{"x"});
        EXPECT_EQ(d.line, 2);
        EXPECT_EQ(d.column, 9);
        for (const CLocation& l : run.system.processes[0].locations)
            EXPECT_EQ(l.activeClocks, std::vector<int>{1}) << reduce;
        EXPECT_TRUE(run.system.processes[1].locations[0].activeClocks.empty());
    }
}

}  // namespace
}  // namespace tempa::compiler
