/*
 * Checks what CResultWriter puts into the statistics, state-space and check files. The fixture
 * holds a small hand-made model and a state space; a test fills these with nodes, counters or
 * verdicts, lets the writer write into a temporary directory and reads the file back through
 * ParseIni, or as raw text where exact bytes matter. Some tests write twice, because an existing
 * file is updated in place and not replaced. The failure tests switch writing off in the
 * process-wide CProfileStore and must switch it on again. The last test drives whole check runs
 * through CCheckRun instead of calling the writer.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "check/CheckRun.h"
#include "check/HandModel.h"
#include "check/IniText.h"
#include "check/ResultWriter.h"
#include "model/GlobalCounters.h"
#include "platform/ProfileStore.h"
#include "platform/RecordingMessageBox.h"
#include "support/TestSupport.h"

namespace tempa {
namespace {

using test::AddNode;
using test::ParseIni;
using test::SectionNames;
using test::Value;

using Keys = std::vector<std::string>;

// The writer is given only the space and reaches the model through it, so a test may change system
// after SetUp and the next write shows the change.
class ResultFiles : public ::testing::Test {
  protected:
    void SetUp() override { space.SetSystem(&system); }
    // Reads the file afresh on each call, so a result kept from before a second write still shows
    // the old content and can be compared with the new one.
    std::vector<test::SIniSection> Written() const { return ParseIni(test::ReadFile(path)); }

    test::CTempDir dir;
    // Needs dir to be declared above it, since members are initialised in declaration order;
    // writer needs space above it in the same way.
    std::string path = dir.File("m.obj--state.txt");
    CSystem system = test::HandSystem();
    CStateSpace space;
    CResultWriter writer{space};
    // Not passed to the writer, yet the failure tests find the writer's message in its infos, so
    // it has to live as long as the writer is used.
    CRecordingMessageBox boxes;
};

// The statistics block as it must stand in the file, keys written out in full.
const std::pair<const char*, Keys> kStatistics[] = {
    {"AllNode",
     {"NodeNum-----------------", "node_num_notsameg-------", "other-------------------",
      "memory------------------"}},
    {"AllTime", {"GenTime-----------------"}},
    {"CSPTime",
     {"t2_AddNodeW_P_List------", "t2b_ReAddNodeW_P_List---", "t3_ExpandW_Node---------",
      "t4_GetInclusionOffset---", "t4b_GetInclusionOffset_2", "t5_GetNewW_P_List-------",
      "t8_NextStateByJump------", "t9_GetTheta-------------", "t15_GetLowLength--------",
      "t16_GetMaxLength--------", "t17_GetMaxLengthCnt_L---", "t18_GetDelayLength------",
      "t20_GetHashIndex--------", "t21_GetNewClockMap------", "t22_GetNewClockValue----",
      "t23_GetMaxLengthInLoc---"}},
    {"CSTTime",
     {"ts1_NextByDelay---------", "ts2_NextByDelay_AA------", "ts3_GetPeriod-----------",
      "ts4_NormPrior-----------", "ts5_GetDelayLen_AA------", "ts6_IsSameClock---------"}},
    {"OTHTime", {"td0_Node----------", "ta1_Apply---------", "tc1_IsSatisfy-----"}},
    {"Info", {"n2_AddNodeW_P_List------",       "n2_AddNodeW_P_List13----",
              "n2_AddNodeW_P_List14----",       "n2_AddNodeW_P_List15----",
              "n2_AddNodeW_P_List16----",       "n2_AddNodeW_P_List17----",
              "n2_AddNodeW_P_List18----",       "n2b_AddNodeW_P_List-----",
              "n2b_ReAddNodeW_P_List---------", "n2b_ReAddNodeW_P_List101------",
              "n2b_ReAddNodeW_P_List102------", "n2b_ReAddNodeW_P_List10-------",
              "n2b_ReAddNodeW_P_List11-------", "n2b_ReAddNodeW_P_List_20------",
              "n2b_ReAddNodeW_P_List_21------", "n2b_ReAddNodeW_P_List_30------",
              "n2b_ReAddNodeW_P_List_31------", "n2b_ReAddNodeW_P_List_32------",
              "n2b_ReAddNodeW_P_List20-------", "n2b_ReAddNodeW_P_List21-------",
              "n2b_ReAddNodeW_P_List22-------", "n2b_ReAddNodeW_P_List31-------",
              "n2b_ReAddNodeW_P_List32-------", "n2b_ReAddNodeW_P_List33-------",
              "n3_ExpandW_Node---------",       "n4_GetInclusionOffset--------",
              "n4_GetInclusionOffset2a------",  "n4_GetInclusionOffset2b------",
              "n4_GetInclusionOffset2c------",  "n4_GetInclusionOffset2d------",
              "n4_GetInclusionOffset3a------",  "n4_GetInclusionOffset3b------",
              "n4_GetInclusionOffset3c------",  "n4_GetInclusionOffset3d------",
              "n4b_GetInclusionOffset_2-----",  "n4b_GetInclusionOffset_2aa---",
              "n5_GetNewW_P_List-------",       "n5_GetNewW_P_List22-----",
              "n5_GetNewW_P_List22aa---",       "n5_GetNewW_P_List22bb---",
              "n5_GetNewW_P_List33-----",       "n5_GetNewW_P_List44-----",
              "n5_GetNewW_P_List44aa---",       "n5_GetNewW_P_List44bb---",
              "n5_GetNewW_P_List55-----",       "n5_GetNewW_P_List_err---",
              "n8_NextStateByJump------",       "n9_GetTheta-------------",
              "n9_GetTheta11-----------",       "n9_GetTheta22a----------",
              "n9_GetTheta22b----------",       "n9_GetTheta33a----------",
              "n9_GetTheta33b----------",       "n9_GetTheta44-----------",
              "n15_GetLowLength--------",       "n16_GetMaxLength--------",
              "n17_GetMaxLengthCons_L--",       "n18_GetDelayLength------",
              "n20_GetHashIndex--------",       "n21_GetNewClockMap------",
              "n22_GetNewClockValue----",       "n23_GetMaxLengthInLoc---"}},
    {"CState",
     {"ns0_State----------", "ns1_NByDelay-------", "ns2_NByDelay_AA----", "ns3_GetPeriod------",
      "ns4_NormPrior------", "ns5_GetDelayLen_AA-", "ns6_IsSameClock----"}},
    {"COther",
     {"nd0_Node-----------", "na0_Assign---------", "na1_Apply----------", "nc0_Conjun---------",
      "nc1_IsSatisfy------"}},
};

// Node n of store with its values replaced.
void SetValues(NodeStore& store, size_t n, const ValueVector& values) {
    // Changes a copy and puts the whole node back with Set, so its clocks, theta, resets and link
    // stay as they were.
    CNode node = store[n];
    node.state.values = values;
    store.Set(n, node);
}

// The padding rule, stated apart from the key list so that a slip in either shows.
size_t KeyWidth(const std::string& section, const std::string& key) {
    // The width depends on the section first and on the key's prefix after that. For example
    // td0_Node has 8 characters and gets 10 dashes in OTHTime, which makes 18.
    if (section == "OTHTime") return 18;
    if (section == "CState" || section == "COther") return 19;
    // The prefix includes the n, so t2b_ReAddNodeW_P_List--- in CSPTime falls through to 24, as
    // does n2b_AddNodeW_P_List-----, which lacks the Re.
    if (key.rfind("n2b_ReAddNodeW_P_List", 0) == 0) return 30;
    // The n4b_ keys need their own test because n4_GetInclusionOffset is not a prefix of them:
    // n4b_GetInclusionOffset_2 has 24 characters and takes 5 dashes to reach 29.
    if (key.rfind("n4_GetInclusionOffset", 0) == 0 || key.rfind("n4b_", 0) == 0) return 29;
    return 24;
}

// Compares the file with kStatistics for names, order and completeness, and kStatistics with
// KeyWidth for the padding.
TEST_F(ResultFiles, StatisticsKeysStandInOrderWithTheirPadding) {
    ASSERT_TRUE(writer.OutputStatistics(path));
    const auto sections = Written();
    // Fatal on a mismatch, because the loop uses the index of the file's section to read
    // kStatistics as well.
    ASSERT_EQ(sections.size(), std::size(kStatistics));
    size_t counters = 0;
    for (size_t i = 0; i < sections.size(); ++i) {
        const auto& [name, keys] = kStatistics[i];
        SCOPED_TRACE(name);
        EXPECT_EQ(sections[i].name, name);
        // Compares whole lists, so a missing, extra, repeated or misplaced key fails here.
        EXPECT_EQ(sections[i].Keys(), keys);
        for (const std::string& key : keys) EXPECT_EQ(key.size(), KeyWidth(name, key)) << key;
        // The eight sections hold 4, 1, 16, 6, 3, 62, 7 and 5 keys, which gives the 104 expected
        // below.
        counters += keys.size();
    }
    // NodeNum, GenTime and the 99 counters and timers, plus three closing keys.
    EXPECT_EQ(counters, 101u + 3u);
}

// Takes one value from each source: the counters of the space, its GenTime, and the process-wide
// counters read through CounterValue.
TEST_F(ResultFiles, CountersAreWrittenFromTheirOwners) {
    space.counters[sc::n3_ExpandW_Node] = 7;
    // The counter is unsigned, but the file shows it as a signed 32-bit number.
    space.counters[sc::t23_GetMaxLengthInLoc] = 0xFFFFFFFFu;  // wraps to -1
    space.GenTime = 12;
    // Read just before the write instead of being a fixed number, since this count depends on the
    // nodes created so far.
    const int32_t nodes = CounterValue(gc::nd0_Node);
    ASSERT_TRUE(writer.OutputStatistics(path));
    const auto sections = Written();
    EXPECT_EQ(Value(sections, "Info", "n3_ExpandW_Node---------"), "7");
    EXPECT_EQ(Value(sections, "CSPTime", "t23_GetMaxLengthInLoc---"), "-1");
    EXPECT_EQ(Value(sections, "AllTime", "GenTime-----------------"), "12");
    EXPECT_EQ(Value(sections, "COther", "nd0_Node-----------"), std::to_string(nodes));
}

TEST_F(ResultFiles, WholeStateSpaceHasOneSectionPerNode) {
    for (int i = 0; i < 5; ++i) AddNode(space, 2, i, {});
    // Gives two of the five nodes a link. They are counted under other, and the remaining 5 - 2 =
    // 3 under node_num_notsameg.
    space.passed.SetNextAt(3, 1);
    space.passed.SetNextAt(4, 3);
    ASSERT_TRUE(writer.OutputStateSpace(path));
    const auto sections = Written();
    Keys names = SectionNames(sections);
    ASSERT_EQ(names.size(), 8u + 5u);
    // The first 8 sections are the statistics block; the node sections follow it in store order.
    EXPECT_EQ(Keys(names.begin() + 8, names.end()),
              (Keys{"Node0", "Node1", "Node2", "Node3", "Node4"}));
    EXPECT_EQ(Value(sections, "AllNode", "NodeNum-----------------"), "5");
    EXPECT_EQ(Value(sections, "AllNode", "other-------------------"), "2");
    EXPECT_EQ(Value(sections, "AllNode", "node_num_notsameg-------"), "3");
    // The memory entry grows by 96 for each stored node: 5 * 96 = 480.
    EXPECT_EQ(Value(sections, "AllNode", "memory------------------"), "480");
    EXPECT_EQ(Value(sections, "Node2", "+  v"), "2");
}

// Covers three shapes of node: one with clocks, resets and a link, one without clocks, and one
// whose clock map is gone.
TEST_F(ResultFiles, NodeSectionEntriesInOrder) {
    AddNode(space, 1, 7, {{3, 1}, {0, 0}}, 4, {2, 3});
    space.passed.SetNextAt(0, 2);
    AddNode(space, 2, 0, {});
    AddNode(space, 3, 1, {{2, 0}});
    // Must come after AddNode, which sets up the map this removes. Node 2 was given a clock value,
    // but without the map its section shows no clock line.
    space.clockMaps.erase(space.GetHashIndex(space.passed[2].state));  // no clock map
    ASSERT_TRUE(writer.OutputStateSpace(path));
    const auto sections = Written();
    using Entries = std::vector<std::pair<std::string, std::string>>;
    // Clock ids count from 1 over the model's variables, so the resets 2 and 3 are variables[1]
    // and variables[2], x and y. The last pair is what ParseIni makes of a line holding only an
    // equals sign and a space.
    EXPECT_EQ(test::FindSection(sections, "Node0")->entries, (Entries{{"location", "( 1 )"},
                                                                      {"+  v", "7"},
                                                                      {"+  ( x )", "(3 1)"},
                                                                      {"+  ( y )", "(0 0)"},
                                                                      {"theta", "4"},
                                                                      {"clk_reset1", "x "},
                                                                      {"clk_reset2", "y "},
                                                                      {"next_at", "2"},
                                                                      {"", " "}}));
    // Without clocks, resets or a link those lines are left out altogether; theta is still
    // written, here with the 1 that AddNode sets when it is given none.
    EXPECT_EQ(test::FindSection(sections, "Node1")->entries,
              (Entries{{"location", "( 2 )"}, {"+  v", "0"}, {"theta", "1"}, {"", " "}}));
    EXPECT_EQ(test::FindSection(sections, "Node2")->entries,
              (Entries{{"location", "( 3 )"}, {"+  v", "1"}, {"theta", "1"}, {"", " "}}));
}

// A state-space file that does not exist yet is written in one pass; it must read exactly
// as the same writes into an existing empty file, also where names collide after folding
// or hold "=".
TEST_F(ResultFiles, NewFileReadsAsWritesIntoAnEmptyOne) {
    // The names become part of the keys: clock x is written under +  ( x ), so a pair that differs
    // only in case gives two keys that differ only in case.
    const std::pair<const char*, const char*> clockNames[] = {
        {"x", "X"}, {"a=b", "A=B"}, {"", " "}};
    for (const auto& [first, second] : clockNames) {
        SCOPED_TRACE(std::string(first) + " / " + second);
        system.variables[1].Name = first;
        system.variables[2].Name = second;
        // Starts each round with an empty store, so that the nodes are again numbers 0 and 1 and
        // the link set below belongs to node 1.
        space.passed.clear();
        AddNode(space, 1, 7, {{3, 1}, {0, 0}}, 4, {2, 3});
        AddNode(space, 2, -5, {});
        space.passed.SetNextAt(1, 0);
        const std::string streamed = dir.File("new.txt");
        const std::string updated = dir.File("empty.txt");
        // The file has to exist, though empty, for the second write to take the update path;
        // streamed must not exist for the first.
        test::WriteFile(updated, "");
        // The node look-ups of a write count in n20_GetHashIndex: both start alike.
        const uint32_t lookups = space.counters[sc::n20_GetHashIndex];
        ASSERT_TRUE(writer.OutputStateSpace(streamed));
        space.counters[sc::n20_GetHashIndex] = lookups;
        ASSERT_TRUE(writer.OutputStateSpace(updated));
        // Compares raw text, because ParseIni would cut a key such as +  ( a=b ) at its first
        // equals sign and ignore lines without one.
        EXPECT_EQ(test::ReadFile(streamed), test::ReadFile(updated));
        // Makes the file new again for the next pair of names; the other file is emptied by
        // WriteFile.
        std::filesystem::remove(streamed);
    }
}

TEST_F(ResultFiles, UnwritableNewStateSpaceFileIsReportedOnce) {
    AddNode(space, 2, 0, {});
    CProfileStore::Instance().SetFailWrites(true);
    const bool written = writer.OutputStateSpace(path);
    // Switched back before the expectations, because the store is shared by the whole process and
    // a setting left on would make later writes fail too.
    CProfileStore::Instance().SetFailWrites(false);
    EXPECT_FALSE(written);
    // Compares the whole message list, so a second box for the same failure would show.
    EXPECT_EQ(boxes.infos, Keys{"Cannot write the file " + path + "."});
    // Neither the file itself nor a partly written one may be left in the directory.
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

// Writes the same three nodes twice with one node value and one counter changed. Names and keys
// must stay the same while the values move.
TEST_F(ResultFiles, SecondRunUpdatesInPlace) {
    for (int i = 0; i < 3; ++i) AddNode(space, 2, i, {});
    ASSERT_TRUE(writer.OutputStateSpace(path));
    const auto first = Written();
    SetValues(space.passed, 1, {41});
    space.counters[sc::n3_ExpandW_Node] = 9;
    ASSERT_TRUE(writer.OutputStateSpace(path));
    const auto second = Written();
    EXPECT_EQ(SectionNames(second), SectionNames(first));
    // ParseIni keeps repeated keys, so an entry appended beside its old copy would make the second
    // list longer.
    for (size_t i = 0; i < first.size(); ++i) EXPECT_EQ(second[i].Keys(), first[i].Keys());
    EXPECT_EQ(second[0].name, "AllNode");
    EXPECT_EQ(second[0].Keys(), kStatistics[0].second);
    EXPECT_EQ(Value(second, "Node1", "+  v"), "41");
    EXPECT_EQ(Value(second, "Info", "n3_ExpandW_Node---------"), "9");
}

// Writes three nodes, then cuts the store to one and writes twice more: first the statistics
// alone, then the whole state space.
TEST_F(ResultFiles, EarlierNodeSectionsStay) {
    for (int i = 0; i < 3; ++i) AddNode(space, 2, i, {});
    ASSERT_TRUE(writer.OutputStateSpace(path));
    // Only node 0 remains in the store, while the file still holds Node0 to Node2.
    space.passed = NodeStore{space.passed[0]};
    SetValues(space.passed, 0, {8});
    ASSERT_TRUE(writer.OutputStatistics(path));
    auto sections = Written();
    EXPECT_EQ(Value(sections, "AllNode", "NodeNum-----------------"), "1");
    EXPECT_EQ(Value(sections, "Node0", "+  v"), "0");  // statistics only: untouched
    EXPECT_EQ(Value(sections, "Node2", "+  v"), "2");
    // A whole run with fewer nodes rewrites its own and leaves the higher ones.
    ASSERT_TRUE(writer.OutputStateSpace(path));
    sections = Written();
    EXPECT_EQ(Value(sections, "Node0", "+  v"), "8");
    EXPECT_EQ(Value(sections, "Node2", "+  v"), "2");
    // Counts the nodes in the store, 1 * 96, and not the three node sections that stand in the
    // file.
    EXPECT_EQ(Value(sections, "AllNode", "memory------------------"), "96");
}

// The verdicts are set by hand and no checker runs. Entries are numbered from 1, so properties[0]
// and verdicts[0] give PropType1 and PropResult1. A verdict of 1 is written TRUE, and the 2 in the
// first case FALSE.
TEST_F(ResultFiles, CheckFilePairsPropertiesWithVerdicts) {
    const std::string check = dir.File("m.obj--check.txt");
    using Entries = std::vector<std::pair<std::string, std::string>>;
    // propNum may exceed the number of types, as when a model states more properties than were
    // read. The second case keeps PropNum at 3 but gets entries for its two properties only.
    struct Case {
        int propNum;
        std::vector<int> types;
        std::vector<int> verdicts;
        Entries expected;
    } cases[] = {
        {2,
         {0, 1},
         {1, 2},
         {{"PropNum", "2"},
          {"PropType1", "0"},
          {"PropResult1", "TRUE"},
          {"PropType2", "1"},
          {"PropResult2", "FALSE"}}},
        // A property without a verdict is written FALSE.
        {3,
         {1, 0},
         {1},
         {{"PropNum", "3"},
          {"PropType1", "1"},
          {"PropResult1", "TRUE"},
          {"PropType2", "0"},
          {"PropResult2", "FALSE"}}},
        {0, {}, {}, {{"PropNum", "0"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.propNum);
        // Empties the file for each case, so entries left by the case before cannot mix with the
        // expected ones.
        test::WriteFile(check, "");
        system.PropNum = c.propNum;
        system.properties.clear();
        for (int type : c.types) system.properties.push_back(test::Property(type, {}));
        space.verdicts = c.verdicts;
        ASSERT_TRUE(writer.OutputCheckResult(check));
        const auto sections = ParseIni(test::ReadFile(check));
        ASSERT_EQ(sections.size(), 1u);
        EXPECT_EQ(sections[0].name, "Property");
        EXPECT_EQ(sections[0].entries, c.expected);
    }
}

// The same failure for a statistics write, which takes many entries yet must give a single
// message.
TEST_F(ResultFiles, UnwritableFileIsReportedOnce) {
    CProfileStore::Instance().SetFailWrites(true);
    const bool written = writer.OutputStatistics(path);
    CProfileStore::Instance().SetFailWrites(false);
    EXPECT_FALSE(written);
    EXPECT_EQ(boxes.infos, Keys{"Cannot write the file " + path + "."});
    EXPECT_FALSE(std::filesystem::exists(path));
}

// Two check runs of one model with one state space: the counters add up, NodeNum and
// GenTime are those of the last run.
TEST_F(ResultFiles, CountersAccumulateOverRuns) {
    // Result files are named after the model's path, so running a copy puts them in the temporary
    // directory and not beside the example.
    const std::string model = dir.File("binary-channel.obj");
    test::WriteFile(model,
                    test::ReadFile(std::string(TEMPA_SOURCE_DIR) + "/examples/binary-channel.obj"));
    int checked = 0;
    // Both runs share this space, which is what lets the counters add up.
    CCheckRun run(system, space, checked);
    const std::string statePath = model + "--state.txt";

    run.RunCheck(model);
    auto sections = ParseIni(test::ReadFile(statePath));
    const std::string nodes = Value(sections, "AllNode", "NodeNum-----------------");
    const int expands = std::stoi(Value(sections, "Info", "n3_ExpandW_Node---------"));
    // Needed for the doubling check further down: with 0 expansions, 2 * 0 would match even if
    // nothing were added up.
    ASSERT_GT(expands, 0);

    run.RunCheck(model);
    sections = ParseIni(test::ReadFile(statePath));
    // The node count belongs to the last run alone, so it is equal and not doubled.
    EXPECT_EQ(Value(sections, "AllNode", "NodeNum-----------------"), nodes);
    EXPECT_EQ(std::stoi(Value(sections, "Info", "n3_ExpandW_Node---------")), 2 * expands);
    EXPECT_EQ(Value(sections, "AllTime", "GenTime-----------------"),
              std::to_string(space.GenTime));
    // These three counters stay at 0 through both runs of this model, yet their entries must be
    // present: Value would give <absent> for a missing one.
    EXPECT_EQ(Value(sections, "Info", "n2b_ReAddNodeW_P_List101------"), "0");
    EXPECT_EQ(Value(sections, "Info", "n4_GetInclusionOffset2c------"), "0");
    EXPECT_EQ(Value(sections, "Info", "n4b_GetInclusionOffset_2aa---"), "0");
}

}  // namespace
}  // namespace tempa
