// The walk index may skip stored nodes, never change what a generation finds or counts:
// every model is generated with and without it, and everything but the timers must match.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/CounterTable.h"
#include "engine/RandomModel.h"
#include "engine/StateSpace.h"
#include "model/GlobalCounters.h"
#include "platform/RecordingMessageBox.h"
#include "support/TestSupport.h"

namespace tempa {
namespace {

struct SGeneration {
    int result = 0;
    std::vector<std::string> infos;
    std::vector<int32_t> counters;  // every counter of the statistics block but the timers
    NodeStore passed;
    int outcome31 = 0, outcome33 = 0, outcome102 = 0, followed = 0;
};

SGeneration Generate(CSystem& model, bool index, int limit) {
    CRecordingMessageBox boxes;
    CStateSpace space;
    space.SetSystem(&model);
    space.SetWalkIndex(index);
    space.SetNodeLimit(limit);
    SGeneration g;
    g.result = space.Generate();
    g.infos = boxes.infos;
    for (size_t i = 0; i < kCounterTableSize; ++i) {
        const CCounterEntry& e = kCounterTable[i];
        const std::string section = e.section;
        if (section == "CSPTime" || section == "CSTTime" || section == "OTHTime") continue;
        g.counters.push_back(e.owner == CCounterEntry::kSpace
                                 ? space.Counter(static_cast<sc::Id>(e.index))
                                 : CounterValue(static_cast<gc::Id>(e.index)));
    }
    g.passed = space.passed;
    g.outcome31 = space.Counter(sc::n2b_ReAddNodeW_P_List31);
    g.outcome33 = space.Counter(sc::n2b_ReAddNodeW_P_List33);
    g.outcome102 = space.Counter(sc::n2b_ReAddNodeW_P_List102);
    g.followed = space.Counter(sc::n2b_ReAddNodeW_P_List) - space.Counter(sc::n2b_AddNodeW_P_List);
    return g;
}

// Fischer's protocol for n processes as the model compiler writes it (shared id,
// constants 10/10): large buckets of nodes with equal values and periods.
std::string FischerText(int n) {
    test::CObjText t;
    t.Section("General");
    t.Key("ProcessNumber", n);
    t.Section("Variable");
    auto variable = [&](int i, const std::string& name, int max, int type) {
        t.Key("Name" + std::to_string(i), name);
        t.Key("InitValue" + std::to_string(i), 0);
        t.Key("Max" + std::to_string(i), max);
        t.Key("Min" + std::to_string(i), 0);
        t.Key("Type" + std::to_string(i), type);
    };
    variable(1, "id", n, 0);
    for (int i = 1; i <= n; ++i) variable(i + 1, "x" + std::to_string(i), 10, 1);
    std::vector<std::vector<std::vector<int>>> constraints;  // {relation, bound, var}
    auto constraint = [&](std::vector<std::vector<int>> c) {
        constraints.push_back(std::move(c));
        return static_cast<int>(constraints.size());
    };
    for (int i = 1; i <= n; ++i) {
        const int x = i + 1;
        const std::string p = std::to_string(i);
        t.Section("Process" + p);
        t.Key("ProcessName", "P" + p);
        t.Key("InitLocation", 1);
        t.Section("Location" + p);
        const char* names[] = {"A", "req", "wait", "cs"};
        for (int l = 1; l <= 4; ++l) {
            const std::string L = std::to_string(l);
            t.Key("Name" + L, names[l - 1]);
            t.Key("ActiveClock" + L + "-1", x);
            t.Key("Invariable" + L, l == 2 ? constraint({{3, 10, x}}) : 0);
        }
        t.Section("Jump" + p);
        struct SJump {
            int from, to, guard;
            std::vector<std::vector<int>> assigns;  // {target, reset, constant}
        };
        const SJump jumps[] = {
            {1, 2, constraint({{1, 0, 1}}), {{x, x, 0}}},
            {2, 3, constraint({{3, 10, x}}), {{x, x, 0}, {1, -1, i}}},
            {3, 2, constraint({{1, 0, 1}}), {{x, x, 0}}},
            {3, 4, constraint({{4, 10, x}, {1, i, 1}}), {}},
            {4, 1, 0, {{1, -1, 0}}},
        };
        int j = 1;
        for (const SJump& jump : jumps) {
            const std::string J = std::to_string(j++);
            t.Key("From" + J, jump.from);
            t.Key("To" + J, jump.to);
            t.Key("Guard" + J, jump.guard);
            t.Key("Syn" + J, -1);
            t.Key("SynType" + J, -1);
            t.Key("Broadcast" + J, 0);
            int k = 1;
            for (const auto& a : jump.assigns) {
                const std::string A = J + "-" + std::to_string(k++);
                t.Key("Assign" + A, a[0]);
                if (a[1] != -1) t.Key("Reset" + A, a[1]);
                t.Key("C" + A, a[2]);
            }
        }
    }
    for (size_t c = 0; c < constraints.size(); ++c) {
        t.Section("Constraint" + std::to_string(c + 1));
        int k = 1;
        for (const auto& term : constraints[c]) {
            const std::string K = "1-" + std::to_string(k++);
            t.Key("R" + K, term[0]);
            t.Key("B" + K, term[1]);
            t.Key("K" + K + "-1", 1);
            t.Key("V" + K + "-1", term[2]);
        }
    }
    return t.Text();
}

TEST(WalkIndex, GenerationsMatchTheWalkEntryByEntry) {
    struct SModel {
        std::string name;
        std::string text;
        int limit;
    };
    std::vector<SModel> models = {{"fischer 3", FischerText(3), 0},
                                  {"fischer 4", FischerText(4), 4000}};
    for (const char* fixture : {"engine/binary_channel.obj", "engine/broadcast_channel.obj",
                                "engine/clock_reset.obj", "engine/two_clock_window.obj"})
        models.push_back({fixture, test::ReadFile(test::Fixture(fixture)), 0});
    // A generation without end that stores copies of a few hundred states over and over
    // (merges copy clocks into stored nodes): the index keeps one twin of each.
    models.push_back(
        {"engine/twin_copies.obj", test::ReadFile(test::Fixture("engine/twin_copies.obj")), 6000});
    for (uint64_t seed = 0; seed < 200; ++seed)
        models.push_back({"random " + std::to_string(seed), test::RandomModelText(seed), 3000});

    test::CTempDir dir;
    int updated = 0, followed = 0;
    for (const SModel& m : models) {
        SCOPED_TRACE(m.name);
        const std::string path = dir.File("m.obj");
        test::WriteFile(path, m.text);
        CSystem model;
        model.ImportSystem(path);
        const SGeneration plain = Generate(model, false, m.limit);
        const SGeneration indexed = Generate(model, true, m.limit);
        EXPECT_EQ(indexed.result, plain.result);
        EXPECT_EQ(indexed.infos, plain.infos);
        EXPECT_EQ(indexed.counters, plain.counters);
        ASSERT_EQ(indexed.passed.size(), plain.passed.size());
        for (size_t i = 0; i < plain.passed.size(); ++i)
            ASSERT_TRUE(indexed.passed[i] == plain.passed[i]) << "node " << i;
        updated += plain.outcome31 + plain.outcome33 + plain.outcome102;
        followed += plain.followed;
        if (m.name == "engine/twin_copies.obj") {
            // Most stored nodes are copies of others in their clock arrays.
            std::set<std::vector<int>> seen;
            size_t copies = 0;
            for (size_t i = 0; i < plain.passed.size(); ++i) {
                const CNode node = plain.passed[i];
                std::vector<int> key(node.state.locations.begin(), node.state.locations.end());
                key.insert(key.end(), node.state.clockValues.begin(), node.state.clockValues.end());
                key.insert(key.end(), node.state.priorities.begin(), node.state.priorities.end());
                key.insert(key.end(), node.resets.begin(), node.resets.end());
                if (!seen.insert(key).second) ++copies;
            }
            EXPECT_GT(copies, plain.passed.size() / 2);
        }
    }
    // The corpus reaches the merges that change stored nodes in place (which the index
    // must follow) and the walks along delay lines.
    EXPECT_GT(updated, 0);
    EXPECT_GT(followed, 0);
}

TEST(WalkIndex, OneTwinStandsForNodesOfEqualClocks) {
    CSystem model;
    for (int i = 0; i < 3; ++i) {
        CVariable v;
        v.Name = "x" + std::to_string(i + 1);
        v.Type = 1;
        v.Max = 10;
        model.variables.push_back(v);
    }
    const ClockMap clocks = {{1, 0}, {2, 1}, {3, 2}};
    auto node = [](ClockValueVector values, PriorityVector priorities) {
        CNode n(kNoCount);
        n.state.locations = {1};
        n.state.clockValues = std::move(values);
        n.state.priorities = std::move(priorities);
        n.resets = {3};  // clock 3 held, the others in classes 0 and 1
        return n;
    };
    const CNode x = node({1, 2, 0}, {0, 1, 2});
    const CNode y = node({5, 3, 0}, {1, 0, 2});
    NodeStore store;
    CWalkIndex index;
    index.SetActive(true);
    index.SetStore(&store);
    const uint64_t mask = uint64_t{1} << 2;
    for (const CNode& n : {x, y, x}) {
        store.push_back(n);
        index.Add(0, mask, static_cast<int32_t>(store.size()) - 1, n, clocks, model.variables, 0);
    }
    auto candidates = [&](const CNode& query) {
        CWalkIndex::SPlan plan;
        EXPECT_EQ(index.Plan(0, mask, query, clocks, plan), CWalkIndex::EPlan::kPlanned);
        std::vector<int32_t> found;
        for (int32_t c = index.NextCandidate(plan); c >= 0; c = index.NextCandidate(plan))
            if (c != 1) found.push_back(c);
        return found;
    };
    // The newest of the twins 0 and 2 stands for both.
    EXPECT_EQ(candidates(x), std::vector<int32_t>{2});
    // Node 2 takes y's clocks: node 0 stands alone for x again, and 2 is y's newest twin.
    const auto change = [&](int32_t n, const CNode& to) {
        CNode before(kNoCount);
        store.Get(static_cast<size_t>(n), before);
        store.Set(static_cast<size_t>(n), to);
        index.Update(n, before.state, to);
    };
    change(2, y);
    EXPECT_EQ(candidates(x), std::vector<int32_t>{0});
    // An older twin that changes leaves the newest standing.
    change(1, x);
    change(0, y);
    EXPECT_EQ(candidates(x), std::vector<int32_t>{});
    CWalkIndex::SPlan plan;
    ASSERT_EQ(index.Plan(0, mask, x, clocks, plan), CWalkIndex::EPlan::kPlanned);
    EXPECT_EQ(index.NextCandidate(plan), 1);
}

// The index files a node under keys that the nodes of its delay line share in part:
// whenever GetInclusionOffset relates a new node to a stored one, the stored one must be
// among the new node's candidates, whichever of the two lies earlier on the line and
// whether or not clocks reach their Max between them. Pairs are drawn as a node and the
// same node delayed by some steps.
TEST(WalkIndex, RelatedNodesAreCandidates) {
    CSystem model;
    const int maxima[] = {4, 6, 10};
    for (int i = 0; i < 3; ++i) {
        CVariable v;
        v.Name = "x" + std::to_string(i + 1);
        v.Type = 1;
        v.Max = maxima[i];
        model.variables.push_back(v);
    }
    model.ClockNumber = 3;
    CProcess process;
    process.InitLocation = 1;
    process.locations.resize(1);
    process.locations[0].activeClocks = {1, 2, 3};
    model.processes.push_back(process);
    model.ProcessNumber = 1;
    CRecordingMessageBox boxes;
    CStateSpace space;
    space.SetSystem(&model);
    const ClockMap clocks = {{1, 0}, {2, 1}, {3, 2}};
    space.clockMaps[0] = clocks;

    test::CRandom rnd(7);
    int related[2] = {0, 0};  // stored node later, stored node earlier
    for (int round = 0; round < 4000; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // Clock 3 is held (reset by the node's jump), or in every fourth round none is.
        const bool held = round % 4 != 0;
        CNode a;
        a.state.locations = {1};
        const int D = 1 + rnd.Below(4);
        for (int slot = 0; slot < 3; ++slot) {
            a.state.clockValues.push_back(rnd.Below(maxima[slot] + 1));
            a.state.priorities.push_back(static_cast<unsigned char>(rnd.Below(D)));
        }
        if (held) {
            a.resets = {3};
            a.state.priorities[2] = static_cast<unsigned char>(D);
        }
        const int period = a.state.GetPeriod();
        const int k = rnd.Below(30);
        CNode b = a;
        if (held)
            b.state.NextByDelay_AA(a.state, k, a.resets, period, clocks, model.variables);
        else
            b.state.NextByDelay(a.state, k, period, clocks, model.variables);
        if (b.state.GetPeriod() != period) continue;  // never compared by the walk
        const uint64_t mask = space.GetResetMask(a);
        for (int earlier = 0; earlier < 2; ++earlier) {
            const CNode& stored = earlier ? a : b;
            const CNode& query = earlier ? b : a;
            int merge = 0, included = 0;
            space.GetInclusionOffset(query, stored, period, merge, included, clocks);
            if (merge != 1) continue;
            ++related[earlier];
            CWalkIndex index;
            index.SetActive(true);
            index.Add(0, mask, 0, stored, clocks, model.variables, 0);
            CWalkIndex::SPlan plan;
            ASSERT_EQ(index.Plan(0, mask, query, clocks, plan), CWalkIndex::EPlan::kPlanned);
            EXPECT_EQ(index.NextCandidate(plan), 0) << "earlier " << earlier;
        }
    }
    EXPECT_GT(related[0], 100);
    EXPECT_GT(related[1], 100);
}

// The offsets' cells start one byte wide and widen when a node needs more (two bytes,
// four, and past the range where offsets cannot wrap, where the count goes cell by
// cell). Every count over a range of positions must equal the offsets computed one by
// one, before and after a widening, also over blocks sorted at the narrower width.
TEST(WalkIndex, NegativeOffsetsCountedAcrossCellWidths) {
    const ClockMap clocks = {{1, 0}, {2, 1}};
    const std::vector<CVariable> noMax;
    const uint64_t mask = 2;  // clock 2 is reset, so held
    // Slot 0 moves (priority 0), slot 1 is held (priority 2): period 3, multiplier 2.
    auto node = [](int value) {
        CNode n;
        n.state.locations = {1};
        n.state.clockValues = {value, 5};
        n.state.priorities = {0, 2};
        n.resets = {2};
        return n;
    };
    struct SStage {
        const char* name;
        std::vector<int> values;  // filed in this order, after the earlier stages
    };
    std::vector<SStage> stages = {{"one byte", {}},
                                  {"two bytes", {100}},
                                  {"four bytes", {40000}},
                                  {"beyond the narrow range", {1 << 30}}};
    test::CRandom rnd(11);
    for (int i = 0; i < 400; ++i) stages[0].values.push_back(rnd.Below(60));
    for (int i = 0; i < 300; ++i) stages[1].values.push_back(rnd.Below(200) - 100);
    for (int i = 0; i < 300; ++i) stages[2].values.push_back(rnd.Below(80000) - 40000);
    for (int i = 0; i < 300; ++i) stages[3].values.push_back(rnd.Below(60));

    CWalkIndex index;
    index.SetActive(true);
    std::vector<int> filed;
    for (const SStage& stage : stages) {
        SCOPED_TRACE(stage.name);
        for (int v : stage.values) {
            index.Add(0, mask, static_cast<int32_t>(filed.size()), node(v), clocks, noMax, 0);
            filed.push_back(v);
        }
        for (int query : {-70000, -150, -1, 0, 7, 30, 59, 150, 70000, (1 << 30) + 1}) {
            SCOPED_TRACE("query " + std::to_string(query));
            const CNode a = node(query);
            CWalkIndex::SPlan plan;
            ASSERT_EQ(index.Plan(0, mask, a, clocks, plan), CWalkIndex::EPlan::kPlanned);
            ASSERT_NE(plan.samePeriod, nullptr);
            ASSERT_EQ(plan.samePeriod->size(), filed.size());
            const size_t n = filed.size();
            for (auto [begin, end] : std::vector<std::pair<size_t, size_t>>{
                     {0, n}, {3, n - 5}, {128, 384}, {n / 2, n}, {10, 11}}) {
                size_t expected = 0;
                for (size_t i = begin; i < end; ++i) {
                    const uint32_t d = (static_cast<uint32_t>(query) - filed[i]) * 2u;
                    expected += static_cast<int32_t>(d) < 0;
                }
                EXPECT_EQ(index.CountNegative(plan, begin, end), expected)
                    << "positions " << begin << " .. " << end;
            }
        }
    }
}

// Node references start two bytes wide and widen once a bucket or period group number
// needs more than 15 bits. Nodes filed before and after that must still be found in
// their own bucket and period group: with one clock and no resets every node is its own
// candidate, and a node without clocks filed beside another lands in that one's bucket.
TEST(WalkIndex, NodesKeepTheirBucketsPastNarrowReferences) {
    const ClockMap clocks = {{1, 0}};
    const ClockMap none;
    const std::vector<CVariable> noMax;
    CNode timed;
    timed.state.locations = {1};
    timed.state.clockValues = {0};
    timed.state.priorities = {0};
    CNode untimed;
    untimed.state.locations = {2};
    CWalkIndex index;
    index.SetActive(true);
    // Buckets 2i with a clock (period group i), buckets 2i + 1 without.
    constexpr int kPairs = 20000;
    for (int i = 0; i < kPairs; ++i) {
        index.Add(2 * i, 0, 3 * i, timed, clocks, noMax, 0);
        index.Add(2 * i + 1, 0, 3 * i + 1, untimed, none, noMax, 0);
        index.AddBeside(3 * i + 1, 3 * i + 2, untimed);
    }
    for (int i : {0, 1, 16382, 16383, 16384, 19999}) {
        SCOPED_TRACE("pair " + std::to_string(i));
        CWalkIndex::SPlan plan;
        ASSERT_EQ(index.Plan(2 * i, 0, timed, clocks, plan), CWalkIndex::EPlan::kPlanned);
        EXPECT_EQ(index.NextCandidate(plan), 3 * i);
        EXPECT_EQ(index.BucketPosition(3 * i), 0u);
        ASSERT_EQ(index.Plan(2 * i + 1, 0, untimed, none, plan), CWalkIndex::EPlan::kPlanned);
        EXPECT_EQ(*plan.bucket, (std::vector<int32_t>{3 * i + 1, 3 * i + 2}));
    }
}

}  // namespace
}  // namespace tempa
