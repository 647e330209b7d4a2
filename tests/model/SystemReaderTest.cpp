/*
 * Checks how a model file becomes a CSystem: variables first, then for each process its locations
 * with active clocks and invariants, and then its jumps with guards, assignments, resets and
 * channel partners. Most tests hand a text to LoadModel and inspect the returned system and the
 * messages caught by CRecordingMessageBox. Later parts build on earlier ones: constraint ranges
 * need the variable table, and partners need the jumps of all processes. Lists have no stored
 * length and end at the first missing key, and a reference outside its list is reported and marks
 * the whole system invalid while reading goes on.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "ModelFiles.h"
#include "model/GlobalCounters.h"
#include "model/System.h"
#include "platform/RecordingMessageBox.h"
#include "support/TestSupport.h"

namespace tempa {
namespace {

using test::CTempDir;
using test::LoadModel;
using Ints = std::vector<int>;

// Five variables: x, y integers in [0, 10] and [-3, 8]; clocks 3, 4, 5 with Max 5.
const std::string kVariables = R"([Variable]
Name1=x
InitValue1=0
Max1=10
Min1=0
Type1=0
Name2=y
InitValue2=1
Max2=8
Min2=-3
Type2=0
Name3=c3
Max3=5
Min3=0
Type3=1
Name4=c4
Max4=5
Min4=0
Type4=1
Name5=c5
Max5=5
Min5=0
Type5=1
)";

TEST(SystemReader, ReadsVariableTableAndCountsByType) {
    CTempDir dir;
    CRecordingMessageBox boxes;
    CSystem s = LoadModel(dir, R"([General]
ProcessNumber=0
[Variable]
Name1=x
InitValue1=7
Max1=9
Min1=-2
Type1=0
Name2=c
Type2=1
Name3=z
Type3=2
Name4=
Name5=w
)");
    // A stated 0 is kept apart from an absent key, which reads -1.
    EXPECT_EQ(s.ProcessNumber, 0);
    EXPECT_TRUE(s.processes.empty());
    ASSERT_EQ(s.variables.size(), 3u);  // the table ends at the empty Name4
    EXPECT_EQ(s.variables[0].Name, "x");
    EXPECT_EQ(s.variables[0].InitValue, 7);
    EXPECT_EQ(s.variables[0].Max, 9);
    EXPECT_EQ(s.variables[0].Min, -2);
    EXPECT_EQ(s.variables[1].Max, -1);  // absent keys read -1
    EXPECT_EQ(s.variables[2].Type, 2);  // kept, counted in neither number
    // Type 0 counts as a variable and type 1 as a clock, so VarNumber + ClockNumber is 2 here
    // although the table has three entries.
    EXPECT_EQ(s.VarNumber, 1);
    EXPECT_EQ(s.ClockNumber, 1);
    EXPECT_TRUE(boxes.infos.empty());
}

TEST(SystemReader, EmptyOrAbsentFirstNameGivesEmptyTable) {
    // In the second text Name2 is present but out of reach, because the table already ends at the
    // empty Name1.
    for (const char* text : {"[General]\nProcessNumber=0\n",
                             "[General]\nProcessNumber=0\n[Variable]\nName1=\nName2=y\n"}) {
        CTempDir dir;
        CSystem s = LoadModel(dir, text);
        EXPECT_TRUE(s.variables.empty()) << text;
        EXPECT_EQ(s.VarNumber, 0);
        EXPECT_EQ(s.ClockNumber, 0);
    }
}

TEST(SystemReader, MissingFileGivesEmptyModelWithoutMessages) {
    CTempDir dir;
    CRecordingMessageBox boxes;
    CSystem s;
    s.ImportSystem(dir.File("absent.obj"));
    // A missing file behaves like a file without keys, so the process number is the -1 of an
    // absent key. This is not an error to the reader: no message appears and invalid stays false.
    EXPECT_EQ(s.ProcessNumber, -1);
    EXPECT_TRUE(s.variables.empty());
    EXPECT_TRUE(s.processes.empty());
    EXPECT_FALSE(s.invalid);
    EXPECT_TRUE(boxes.infos.empty());
}

TEST(SystemReader, ReadsLocationsWithSortedActiveClocksAndInvariants) {
    CTempDir dir;
    CRecordingMessageBox boxes;
    CSystem s = LoadModel(dir, "[General]\nProcessNumber=1\n" + kVariables + R"(
[Process1]
ProcessName=P
InitLocation=1
[Location1]
Name1=a
ActiveClock1-1=5
ActiveClock1-2=3
ActiveClock1-3=5
Invariable1=3
Name2=b
Invariable2=0
Name3=c
Invariable3=4
Name4=d
[Constraint3]
R1-1=3
B1-1=4
K1-1-1=1
V1-1-1=5
[Constraint4]
)");
    ASSERT_EQ(s.processes.size(), 1u);
    const CProcess& p = s.processes[0];
    EXPECT_EQ(p.Name, "P");
    EXPECT_EQ(p.InitLocation, 1);
    ASSERT_EQ(p.locations.size(), 4u);
    // The file lists 5, 3, 5. The reader sorts the ids and keeps the duplicate.
    EXPECT_EQ(p.locations[0].activeClocks, (Ints{3, 5, 5}));
    EXPECT_TRUE(p.locations[0].jumps.empty());

    const CConjunction& inv = p.locations[0].invariant;
    EXPECT_EQ(inv.Id, 3);
    // The number 3 in Invariable1 leads to [Constraint3], whose relation is "<=", so just the
    // upper list is filled and just its flag drops to 0.
    ASSERT_EQ(inv.upper.size(), 1u);
    EXPECT_TRUE(inv.lower.empty());
    EXPECT_EQ(inv.upperEmpty, 0);
    EXPECT_EQ(inv.lowerEmpty, 1);
    // Invariable 0 and no Invariable key: the default conjunction, although the location
    // before had an invariant.
    for (int l : {1, 3}) {
        const CConjunction& d = p.locations[l].invariant;
        EXPECT_EQ(d.Id, -1) << l;
        EXPECT_TRUE(d.upper.empty() && d.lower.empty());
        EXPECT_EQ(d.upperEmpty, 1);
        EXPECT_EQ(d.lowerEmpty, 1);
    }
    // An empty constraint section: its number, no constraints, both flags 1.
    const CConjunction& empty = p.locations[2].invariant;
    EXPECT_EQ(empty.Id, 4);
    EXPECT_TRUE(empty.upper.empty() && empty.lower.empty());
    EXPECT_EQ(empty.upperEmpty, 1);
    EXPECT_EQ(empty.lowerEmpty, 1);
    EXPECT_TRUE(boxes.infos.empty());
}

TEST(SystemReader, ReadsJumpsIntoTheirSourceLocations) {
    CTempDir dir;
    CRecordingMessageBox boxes;
    CSystem s = LoadModel(dir, "[General]\nProcessNumber=2\n" + kVariables + R"(
[Process1]
ProcessName=P
InitLocation=1
[Location1]
Name1=a
Name2=b
[Jump1]
From1=2
To1=1
Guard1=7
Syn1=3
SynType1=1
Broadcast1=0
From2=1
To2=2
From3=2
To3=2
[Constraint7]
R1-1=5
B1-1=2
K1-1-1=1
V1-1-1=1
[Process2]
ProcessName=Q
InitLocation=1
[Location2]
Name1=only
)");
    ASSERT_EQ(s.processes.size(), 2u);
    const auto& locs = s.processes[0].locations;
    // A jump is stored under the location its From names, so jump 2 goes to location 1, and jumps
    // 1 and 3 go to location 2 in file order.
    ASSERT_EQ(locs[0].jumps.size(), 1u);
    ASSERT_EQ(locs[1].jumps.size(), 2u);
    const CJump& j1 = locs[1].jumps[0];
    EXPECT_EQ(j1.Index, 1);
    EXPECT_EQ(j1.From, 2);
    EXPECT_EQ(j1.To, 1);
    EXPECT_EQ(j1.Syn, 3);
    EXPECT_EQ(j1.SynType, 1);
    EXPECT_EQ(j1.guard.Id, 7);
    // Relation 5 is ">=", which fills the lower list and leaves the upper one empty.
    EXPECT_EQ(j1.guard.lowerEmpty, 0);
    EXPECT_EQ(j1.guard.upperEmpty, 1);
    // Index is the jump's number in the process section, not its position in the location, where
    // this jump is second.
    EXPECT_EQ(locs[1].jumps[1].Index, 3);
    // Without a guard key the default conjunction, without a Syn key no channel.
    const CJump& j2 = locs[0].jumps[0];
    EXPECT_EQ(j2.Index, 2);
    EXPECT_EQ(j2.guard.Id, -1);
    EXPECT_EQ(j2.guard.upperEmpty, 1);
    EXPECT_EQ(j2.guard.lowerEmpty, 1);
    EXPECT_EQ(j2.Syn, -1);
    EXPECT_TRUE(j2.assigns.empty());
    EXPECT_EQ(s.processes[1].Name, "Q");
    EXPECT_TRUE(s.processes[1].locations[0].jumps.empty());
    EXPECT_TRUE(boxes.infos.empty());
}

// Location 1 has active clocks 3 and 5; each jump is one case.
TEST(SystemReader, DerivesResetFlagsResetTypeAndKeptClock) {
    CTempDir dir;
    CRecordingMessageBox boxes;
    CSystem s = LoadModel(dir, "[General]\nProcessNumber=1\n" + kVariables + R"(
[Process1]
InitLocation=1
[Location1]
Name1=a
ActiveClock1-1=5
ActiveClock1-2=3
[Jump1]
From1=1
To1=1
Assign1-1=1
C1-1=4
From2=1
To2=1
Assign2-1=1
Reset2-1=5
From3=1
To3=1
Assign3-1=3
Reset3-1=3
Assign3-2=5
Reset3-2=5
From4=1
To4=1
Assign4-1=4
Reset4-1=4
From5=1
To5=1
Assign5-1=1
Reset5-2=5
From6=1
To6=1
Assign6-1=3
Reset6-1=3
Assign6-2=3
Reset6-2=3
Assign6-3=5
Reset6-3=5
)");
    struct Case {
        // One flag per active clock of the source location, in sorted order, so the first stands
        // for clock 3 and the second for clock 5 although the file lists them the other way round.
        Ints resetFlags;
        Ints resets;
        int resetType;
        int keptClock;
        size_t assigns;
    };
    // In jump 2 the reset of clock 5 sets the second flag, and clock 3 is left to keep. In jump 6
    // three reset entries stand against two active clocks: the type is 1 although both flags are
    // set, and with no unset flag keptClock is 0.
    const Case cases[] = {
        {{0, 0}, {}, 0, 0, 1},         // assignment without reset
        {{0, 1}, {5}, 1, 3, 1},        // some: the first clock not reset is kept
        {{1, 1}, {3, 5}, 2, 0, 2},     // all
        {{0, 0}, {}, 0, 0, 1},         // a clock not active here is dropped, its assignment kept
        {{0, 0}, {}, 0, 0, 1},         // a reset without its Assign key is not read
        {{1, 1}, {3, 3, 5}, 1, 0, 3},  // a clock reset twice: no clock left to keep
    };
    const auto& jumps = s.processes[0].locations[0].jumps;
    ASSERT_EQ(jumps.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i + 1);
        EXPECT_EQ(jumps[i].resetFlags, cases[i].resetFlags);
        EXPECT_EQ(jumps[i].resets, cases[i].resets);
        EXPECT_EQ(jumps[i].Reset_type, cases[i].resetType);
        EXPECT_EQ(jumps[i].keptClock, cases[i].keptClock);
        EXPECT_EQ(jumps[i].assigns.size(), cases[i].assigns);
    }
    EXPECT_EQ(jumps[0].assigns[0].Target, 1);
    EXPECT_EQ(jumps[0].assigns[0].Const, 4);
    // Clock 4 is not active in location 1, so its reset is gone, yet the assignment to it stays in
    // the list.
    EXPECT_EQ(jumps[3].assigns[0].Target, 4);
    // The whole file raises one message, and it carries no section or key, unlike the reports for
    // references out of range.
    EXPECT_EQ(boxes.infos, std::vector<std::string>{"Error.LoadSystem()."});
}

// Three processes; process 1 sends on channel 4 from its first location.
std::string MatchModel(int broadcast) {
    // SynType 0 receives, 1 sends and 2 does both. Process 2 holds the special cases: jump 1
    // receives on another channel, jumps 2 and 3 can receive on channel 4 from different
    // locations, and jump 4 sends on it.
    return "[General]\nProcessNumber=3\n" + kVariables + R"(
[Process1]
InitLocation=1
[Process2]
InitLocation=1
[Process3]
InitLocation=1
[Location1]
Name1=a
[Jump1]
From1=1
To1=1
Syn1=4
SynType1=1
Broadcast1=)" +
           std::to_string(broadcast) + R"(
From2=1
To2=1
Syn2=4
SynType2=0
[Location2]
Name1=a
Name2=b
[Jump2]
From1=1
To1=2
Syn1=9
SynType1=0
From2=2
To2=1
Syn2=4
SynType2=0
From3=1
To3=1
Syn3=4
SynType3=2
From4=1
To4=1
Syn4=4
SynType4=1
[Location3]
Name1=a
[Jump3]
From1=1
To1=1
Syn1=4
SynType1=0
)";
}

TEST(SystemReader, BinarySenderMatchesEveryReceiverOfOtherProcesses) {
    CTempDir dir;
    CRecordingMessageBox boxes;
    CSystem s = LoadModel(dir, MatchModel(0));
    const CJump& sender = s.processes[0].locations[0].jumps[0];
    // Process 2: jump 2 (location 2, position 0) and jump 3 (location 1, position 1 after
    // jump 1); jump 4 only sends. Process 1's own receiver is no partner.
    ASSERT_EQ(sender.matches.size(), 3u);
    EXPECT_EQ(sender.MatchNum, 3);
    struct Want {
        int process, location, position, edge;
    };
    // Records are ordered by process and then by location, so jump 3 in location 1 comes before
    // jump 2 in location 2. The position counts from 0 within the location's list, while process,
    // location and edge count from 1.
    const Want want[] = {{2, 1, 1, 3}, {2, 2, 0, 2}, {3, 1, 0, 1}};
    for (size_t i = 0; i < std::size(want); ++i) {
        SCOPED_TRACE(i);
        const CMatch& m = sender.matches[i];
        EXPECT_EQ(m.process, want[i].process);
        EXPECT_EQ(m.location, want[i].location);
        // Both receivers of process 2 lie in different locations, so each record has a single
        // entry in positions and edges.
        EXPECT_EQ(m.count, 1);
        EXPECT_EQ(m.positions, Ints{want[i].position});
        EXPECT_EQ(m.edges, Ints{want[i].edge});
    }
    // A receiver (SynType 0) has no records; a both-ways jump has its own.
    EXPECT_TRUE(s.processes[0].locations[0].jumps[1].matches.empty());
    // Location 1 of process 2 holds jumps 1, 3 and 4, which puts the both-ways jump at position 1.
    const CJump& both = s.processes[1].locations[0].jumps[1];
    ASSERT_EQ(both.Index, 3);
    // It can receive too, but jumps of its own process do not count, so jump 2 is missing and the
    // partners are in processes 1 and 3.
    ASSERT_EQ(both.matches.size(), 2u);
    EXPECT_EQ(both.matches[0].process, 1);
    EXPECT_EQ(both.matches[0].edges, Ints{2});
    EXPECT_EQ(both.matches[1].process, 3);
    EXPECT_TRUE(boxes.infos.empty());
}

TEST(SystemReader, BroadcastSenderTakesFirstReceiverPerProcess) {
    CTempDir dir;
    CRecordingMessageBox boxes;
    CSystem s = LoadModel(dir, MatchModel(1));
    const CJump& sender = s.processes[0].locations[0].jumps[0];
    // Process 2 has two receivers on the channel and still gets one record, so there are two
    // records where the binary sender had three.
    ASSERT_EQ(sender.matches.size(), 2u);
    EXPECT_EQ(sender.MatchNum, 2);
    EXPECT_EQ(sender.matches[0].process, 2);
    EXPECT_EQ(sender.matches[0].location, 1);  // jump 3, first in location order
    EXPECT_EQ(sender.matches[0].edges, Ints{3});
    EXPECT_EQ(sender.matches[1].process, 3);
    // The message does not stop the import: the partners checked above are stored all the same.
    EXPECT_EQ(boxes.infos,
              std::vector<std::string>{"Error 输入模型的广播同步类型出错。出错类型：广播无法同步。"
                                       "CSystem::ImportSystem()"});
}

TEST(SystemReader, ReadsOnlyTheFirstDisjunct) {
    CTempDir dir;
    const std::string path = dir.File("m.obj");
    // In a constraint section the first number of a key is the disjunct, the second the constraint
    // and the third the term. R2-1 therefore opens a second disjunct of [Constraint1].
    test::WriteFile(path, kVariables + R"(
[Constraint1]
R1-1=3
B1-1=4
K1-1-1=1
V1-1-1=1
R1-2=4
B1-2=1
K1-2-1=1
V1-2-1=1
R2-1=2
B2-1=0
K2-1-1=1
V2-1-1=2
[Constraint2]
R1-1=3
B1-1=4
K1-1-1=1
V1-1-1=1
)");
    CSystem s;
    // The import supplies the variable table from which ReadConstraint takes the ranges of the
    // terms.
    s.ImportSystem(path);
    CConjunction c;
    // The result is 0 because a second disjunct was left unread; a section with a single disjunct
    // returns 1.
    EXPECT_EQ(s.ReadConstraint(1, path, c), 0);
    EXPECT_EQ(c.Id, 1);
    ASSERT_EQ(c.upper.size(), 1u);
    ASSERT_EQ(c.lower.size(), 1u);
    EXPECT_EQ(c.upper[0].B, 4);
    EXPECT_EQ(c.lower[0].B, 1);
    // The same record is passed again without a Clear. The lower list from the first section must
    // be gone, so the call replaces the old contents.
    EXPECT_EQ(s.ReadConstraint(2, path, c), 1);
    EXPECT_EQ(c.Id, 2);
    EXPECT_EQ(c.upper.size(), 1u);
    EXPECT_TRUE(c.lower.empty());
    EXPECT_EQ(c.lowerEmpty, 1);
}

// x in [0, 10], y in [-3, 8]; each case is one constraint section.
TEST(SystemReader, ComputesPerTermRanges) {
    struct Case {
        const char* name;
        const char* section;
        Ints varMax;
        Ints varMin;
    };
    // With one term the bound starts from q = B / K, cut toward zero: 7 / 2 gives 3. "<=" takes q
    // as the maximum and "<" takes q - 1 = 2; ">=" takes q as the minimum and ">" takes q + 1 = 4.
    // The variable's own range then limits the result, so 70 / 2 = 35 becomes 10. An equality
    // fixes both ends when it has one term, and with several each term keeps its variable's range.
    const Case cases[] = {
        {"2x<7", "R1-1=2\nB1-1=7\nK1-1-1=2\nV1-1-1=1\n", {2}, {0}},
        {"2x<=7", "R1-1=3\nB1-1=7\nK1-1-1=2\nV1-1-1=1\n", {3}, {0}},
        {"2x<=70", "R1-1=3\nB1-1=70\nK1-1-1=2\nV1-1-1=1\n", {10}, {0}},
        {"2x>7", "R1-1=4\nB1-1=7\nK1-1-1=2\nV1-1-1=1\n", {10}, {4}},
        {"2x>=7", "R1-1=5\nB1-1=7\nK1-1-1=2\nV1-1-1=1\n", {10}, {3}},
        {"2x>=-70", "R1-1=5\nB1-1=-70\nK1-1-1=2\nV1-1-1=1\n", {10}, {0}},
        {"2x!=7", "R1-1=6\nB1-1=7\nK1-1-1=2\nV1-1-1=1\n", {10}, {0}},
        {"-2x<=7 (sign ignored)", "R1-1=3\nB1-1=7\nK1-1-1=-2\nV1-1-1=1\n", {-3}, {0}},
        {"x=4", "R1-1=1\nB1-1=4\nK1-1-1=1\nV1-1-1=1\n", {4}, {4}},
        {"x+y=4", "R1-1=1\nB1-1=4\nK1-1-1=1\nV1-1-1=1\nK1-1-2=1\nV1-1-2=2\n", {10, 8}, {0, -3}},
        {"x+y+x=4",
         "R1-1=1\nB1-1=4\nK1-1-1=1\nV1-1-1=2\nK1-1-2=1\nV1-1-2=1\nK1-1-3=1\nV1-1-3=2\n",
         {8, 10, 8},
         {-3, 0, -3}},
        {"x+y<=4 (each term alone)",
         "R1-1=3\nB1-1=4\nK1-1-1=1\nV1-1-1=1\nK1-1-2=1\nV1-1-2=2\n",
         {4, 4},
         {0, -3}},
        {"0x<=7 (no division)", "R1-1=3\nB1-1=7\nK1-1-1=0\nV1-1-1=1\n", {10}, {0}},
        {"0x>7 (no division)", "R1-1=4\nB1-1=7\nK1-1-1=0\nV1-1-1=1\n", {10}, {0}},
        {"0x=7 (no division)", "R1-1=1\nB1-1=7\nK1-1-1=0\nV1-1-1=1\n", {10}, {0}},
        {"0x+y=7 (no division)",
         "R1-1=1\nB1-1=7\nK1-1-1=0\nV1-1-1=1\nK1-1-2=0\nV1-1-2=2\n",
         {10, 8},
         {0, -3}},
        {"INT_MIN / -1", "R1-1=1\nB1-1=-2147483648\nK1-1-1=-1\nV1-1-1=1\n", {INT_MIN}, {INT_MIN}},
        {"x<INT_MIN wraps q-1", "R1-1=2\nB1-1=-2147483648\nK1-1-1=1\nV1-1-1=1\n", {10}, {0}},
        {"x>INT_MAX wraps q+1", "R1-1=4\nB1-1=2147483647\nK1-1-1=1\nV1-1-1=1\n", {10}, {0}},
    };
    // Each case gets its own file and system, so no range or constraint carries over from the case
    // before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTempDir dir;
        const std::string path = dir.File("m.obj");
        test::WriteFile(path, kVariables + "[Constraint1]\n" + c.section);
        CSystem s;
        s.ImportSystem(path);
        CConjunction conj;
        s.ReadConstraint(1, path, conj);
        // Equal and not-equal file the constraint in both lists and the others in one, so this
        // picks a list that holds it. An empty list here would mean that the constraint was
        // dropped.
        const std::vector<CConstraint>& list = conj.lower.empty() ? conj.upper : conj.lower;
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(list[0].VarMax, c.varMax);
        EXPECT_EQ(list[0].VarMin, c.varMin);
        // The range and term lists run in parallel by index, and a repeated variable gets one
        // entry per term, as in x+y+x.
        EXPECT_EQ(list[0].VarId.size(), list[0].Coef.size());
    }
}

TEST(SystemReader, DropsConstraintsWithUnknownRelation) {
    CTempDir dir;
    const std::string path = dir.File("m.obj");
    test::WriteFile(path, kVariables + "[Constraint1]\nR1-1=7\nB1-1=1\nK1-1-1=1\nV1-1-1=1\n");
    CSystem s;
    s.ImportSystem(path);
    CConjunction conj;
    // The unknown relation does not count as a failure: the result is still 1, and the conjunction
    // just stays empty with both flags at 1.
    EXPECT_EQ(s.ReadConstraint(1, path, conj), 1);
    EXPECT_TRUE(conj.upper.empty() && conj.lower.empty());
    EXPECT_EQ(conj.upperEmpty, 1);
    EXPECT_EQ(conj.lowerEmpty, 1);
}

// A coefficient of -1 is a term; lists end at an absent K or at K = -1 without V.
TEST(SystemReader, CoefficientMinusOneIsATerm) {
    struct Case {
        const char* name;
        const char* second;  // keys of term 2 (constraint form, "-" for the assignment)
        Ints coef;
        Ints ids;
    };
    // Read as an integer, an absent or empty K gives -1 and cannot be told from a real coefficient
    // of -1. The reader must therefore look at more than the number: a K = -1 counts when a V
    // stands beside it, and a V without a K does not make a term.
    const Case cases[] = {
        {"K=-1 with V", "K@-2=-1\nV@-2=2\n", {2, -1}, {1, 2}},
        {"K=-1 without V", "K@-2=-1\n", {2}, {1}},
        {"K=-1 with empty V", "K@-2=-1\nV@-2=\n", {2}, {1}},
        {"K absent", "V@-2=2\n", {2}, {1}},
        {"K empty", "K@-2=\nV@-2=2\n", {2}, {1}},
        {"K=-1 with V, then K=3", "K@-2=-1\nV@-2=2\nK@-3=3\nV@-3=1\n", {2, -1, 3}, {1, 2, 1}},
    };
    // Puts the key prefix in place of each '@', so "K@-2" becomes "K1-1-2". The loop ends because
    // the prefix itself has no '@'. One text can thus serve both the assignment and the
    // constraint.
    auto expand = [](std::string text, const std::string& prefix) {
        for (size_t at; (at = text.find('@')) != std::string::npos;) text.replace(at, 1, prefix);
        return text;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTempDir dir;
        CRecordingMessageBox boxes;
        CSystem s = LoadModel(dir, "[General]\nProcessNumber=1\n" + kVariables +
                                       "[Process1]\nInitLocation=1\n"
                                       "[Location1]\nName1=a\nInvariable1=1\n"
                                       "[Jump1]\nFrom1=1\nTo1=1\nAssign1-1=1\nC1-1=0\n"
                                       "K1-1-1=2\nV1-1-1=1\n" +
                                       expand(c.second, "1-1") +
                                       "[Constraint1]\nR1-1=3\nB1-1=4\nK1-1-1=2\nV1-1-1=1\n" +
                                       expand(c.second, "1-1"));
        const CLocation& loc = s.processes[0].locations[0];
        ASSERT_EQ(loc.invariant.upper.size(), 1u);
        // Invariants and assignments must end their term lists by the same rule, so both are held
        // against the same expected values.
        EXPECT_EQ(loc.invariant.upper[0].Coef, c.coef);
        EXPECT_EQ(loc.invariant.upper[0].VarId, c.ids);
        // The end of the list must also apply to the ranges, or they would no longer line up with
        // the coefficients.
        EXPECT_EQ(loc.invariant.upper[0].VarMax.size(), c.coef.size());
        const CAssign& a = loc.jumps.at(0).assigns.at(0);
        EXPECT_EQ(a.Coef, c.coef);
        EXPECT_EQ(a.VarId, c.ids);
        EXPECT_TRUE(boxes.infos.empty());
    }
}

// Every reference outside its list is reported with section, key and value.
TEST(SystemReader, ReportsReferencesOutsideTheirLists) {
    CTempDir dir;
    CRecordingMessageBox boxes;
    // The model has five variables, two locations and one process, and each bad number lies just
    // outside or well outside one of these lists. ActiveClock1-2=3 is valid and shows that a bad
    // entry does not end the list.
    CSystem s = LoadModel(dir, "[General]\nProcessNumber=1\n" + kVariables + R"(
[Process1]
InitLocation=3
[Location1]
Name1=a
ActiveClock1-1=6
ActiveClock1-2=3
Name2=b
Invariable2=2
[Jump1]
From1=5
To1=1
Assign1-1=1
From2=2
To2=0
Assign2-1=9
Reset2-1=0
K2-1-1=1
V2-1-1=7
[Constraint2]
R1-1=3
B1-1=5
K1-1-1=1
V1-1-1=8
)");
    EXPECT_TRUE(s.invalid);
    // The order follows the reading. The invariant's constraint is read with its location,
    // InitLocation can be checked once the locations are known, and the jumps come last.
    const std::vector<std::string> want = {
        "Error.LoadSystem(). [Location1] ActiveClock1-1=6 is out of range.",
        "Error.LoadSystem(). [Constraint2] V1-1-1=8 is out of range.",
        "Error.LoadSystem(). [Process1] InitLocation=3 is out of range.",
        "Error.LoadSystem(). [Jump1] From1=5 is out of range.",
        "Error.LoadSystem(). [Jump1] To2=0 is out of range.",
        "Error.LoadSystem(). [Jump1] Assign2-1=9 is out of range.",
        "Error.LoadSystem(). [Jump1] Reset2-1=0 is out of range.",
        "Error.LoadSystem(). [Jump1] V2-1-1=7 is out of range.",
    };
    EXPECT_EQ(boxes.infos, want);
    const CProcess& p = s.processes[0];
    EXPECT_EQ(p.InitLocation, 3);  // kept as read
    // The bad clock id stays in the list and is sorted like the others, so code that uses
    // activeClocks must look at invalid first.
    EXPECT_EQ(p.locations[0].activeClocks, (Ints{3, 6}));
    // The jump with a bad From is not added; its index is used up.
    EXPECT_TRUE(p.locations[0].jumps.empty());
    // A jump without a valid source has no location to be stored under. One with a bad target is
    // still stored, with its To as read.
    ASSERT_EQ(p.locations[1].jumps.size(), 1u);
    const CJump& j = p.locations[1].jumps[0];
    EXPECT_EQ(j.Index, 2);
    EXPECT_EQ(j.To, 0);
    EXPECT_EQ(j.assigns[0].Target, 9);
    EXPECT_EQ(j.assigns[0].VarId, Ints{7});
    // A bad reset is dropped, while the bad assignment target and variable id above are kept as
    // read.
    EXPECT_TRUE(j.resets.empty());
    // The bad id enters the range rule as a variable with range [0, 0].
    const CConstraint& c = p.locations[1].invariant.upper.at(0);
    // B / K is 5, but the range [0, 0] limits the maximum to 0.
    EXPECT_EQ(c.VarMax, Ints{0});
    EXPECT_EQ(c.VarMin, Ints{0});

    // A valid model read next is valid again.
    test::WriteFile(dir.File("ok.obj"), "[General]\nProcessNumber=0\n" + kVariables);
    // The same object is reused, so the import has to clear the invalid flag left by the model
    // before.
    s.ImportSystem(dir.File("ok.obj"));
    EXPECT_FALSE(s.invalid);
}

TEST(SystemReader, ProcessesWithoutSectionsAreStillCounted) {
    CTempDir dir;
    CRecordingMessageBox boxes;
    CSystem s = LoadModel(dir, "[General]\nProcessNumber=2\n" + kVariables);
    // The list takes its length from the stated ProcessNumber, even where no section describes the
    // process.
    ASSERT_EQ(s.processes.size(), 2u);
    EXPECT_TRUE(s.processes[1].locations.empty());
    EXPECT_EQ(s.processes[1].InitLocation, -1);
    // An initial location that no process has is out of range.
    EXPECT_EQ(boxes.infos.size(), 2u);
    EXPECT_TRUE(s.invalid);
}

TEST(SystemReader, ConstructsOneScratchRecordOfEachCountedKind) {
    CTempDir dir;
    CRecordingMessageBox boxes;
    const std::string path = dir.File("m.obj");
    std::string text = "[General]\nProcessNumber=2\n" + kVariables +
                       "[Constraint1]\nR1-1=1\nB1-1=4\nK1-1-1=1\nV1-1-1=1\n";
    for (int p = 1; p <= 2; ++p) {
        const std::string n = std::to_string(p);
        text += "[Process" + n + "]\nInitLocation=1\n[Location" + n +
                "]\nName1=a\nInvariable1=1\nName2=b\nActiveClock2-1=3\n[Jump" + n + "]\n";
        for (int j = 1; j <= 3; ++j) {
            const std::string k = std::to_string(j);
            // The second assignment resets clock 3, which is active in location 2, where the jumps
            // start. The resets are thus valid and raise no message.
            text += "From" + k + "=2\nTo" + k + "=1\nGuard" + k + "=1\nAssign" + k + "-1=1\nK" + k +
                    "-1-1=1\nV" + k + "-1-1=2\nAssign" + k + "-2=3\nReset" + k + "-2=3\n";
        }
    }
    test::WriteFile(path, text);
    CSystem s;
    // Taken after the system is constructed, so the differences belong to the import alone.
    const int32_t assigns = CounterValue(gc::na0_Assign);
    const int32_t conjunctions = CounterValue(gc::nc0_Conjun);
    s.ImportSystem(path);
    // The model stores twelve assignments, two in each of six jumps, yet one default construction
    // is counted. The reader fills one record again and again and stores copies, which do not
    // count.
    EXPECT_EQ(CounterValue(gc::na0_Assign) - assigns, 1);
    // Three is what one conjunction, one jump with its guard and one location with its invariant
    // add together, however many locations and jumps the file has.
    EXPECT_EQ(CounterValue(gc::nc0_Conjun) - conjunctions, 3);
    ASSERT_EQ(s.processes.size(), 2u);
    // Reusing records must not lose or mix data, so the last jump of the last process is checked
    // for its full contents.
    EXPECT_EQ(s.processes[1].locations[1].jumps.size(), 3u);
    EXPECT_EQ(s.processes[1].locations[1].jumps[2].assigns.size(), 2u);
    EXPECT_TRUE(boxes.infos.empty());
}

TEST(SystemReader, StopsCountedListsAfter65534Entries) {
    CTempDir dir;
    std::string text = "[General]\nProcessNumber=0\n[Variable]\n";
    // One name more than the limit, so the list ends because of the limit and not because a key is
    // missing.
    for (int i = 1; i <= 65535; ++i) text += "Name" + std::to_string(i) + "=v\n";
    CSystem s = LoadModel(dir, text);
    EXPECT_EQ(s.variables.size(), 65534u);
}

}  // namespace
}  // namespace tempa
