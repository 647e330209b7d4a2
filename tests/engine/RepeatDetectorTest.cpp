// The repeat detector on hand-made node stores: what a repeat store is, the window of
// changed nodes, when a turn is looked at, and which nodes the reduced configuration
// leaves out.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/RandomModel.h"
#include "engine/RepeatDetector.h"

namespace tempa {
namespace {

// A node of one process in location 1 with one clock.
CNode N(int clock, int theta = 1, ClockIds resets = {}, int nextAt = -1,
        unsigned char priority = 0) {
    CNode n;
    n.state.locations = {1};
    n.state.clockValues = {clock};
    n.state.priorities = {priority};
    n.theta = theta;
    n.resets = std::move(resets);
    n.next_at = nextAt;
    return n;
}

// A node store as CStateSpace keeps it.
struct SStore {
    NodeStore passed;
    CNodeQueue waiting;
    RepeatIndex index;
    size_t clockMaps = 1;

    // Appends node to passed (and, with queue, to waiting) under (h, mask).
    int Store(const CNode& node, uint64_t mask = 0, int64_t h = 0, bool queue = true) {
        passed.push_back(node);
        const int n = static_cast<int>(passed.size()) - 1;
        index[h].emplace(mask, n);
        if (queue) waiting.push_back(node);
        return n;
    }
};

TEST(Repeat, RepeatStoreIsAnAppendOfATripleAppendedBefore) {
    const struct {
        const char* name;
        CNode second;
        bool repeat;
    } cases[] = {
        {"equal", N(0, 3, {2}), true},
        {"next_at is no part of the triple", N(0, 3, {2}, 0), true},
        {"other theta", N(0, 4, {2}), false},
        {"other resets", N(0, 3, {2, 2}), false},
        {"other clock value", N(1, 3, {2}), false},
        {"other priority", N(0, 3, {2}, -1, 1), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CRepeatDetector detector;
        detector.Begin(true);
        SStore s;
        s.Store(N(0, 3, {2}));
        detector.Sync(s.passed);
        EXPECT_FALSE(detector.RepeatStoreMade());
        s.Store(c.second);
        detector.Sync(s.passed);
        EXPECT_EQ(detector.RepeatStoreMade(), c.repeat);
        EXPECT_EQ(detector.Window(), c.repeat ? 1 : 0);
    }
}

TEST(Repeat, RepeatStoresAreFoundAmongManyTriples) {
    CRepeatDetector detector;
    detector.Begin(true);
    NodeStore passed;
    for (int v = 0; v < 5000; ++v) passed.push_back(N(v, 1 + v % 7));
    detector.Sync(passed);
    EXPECT_FALSE(detector.RepeatStoreMade());
    passed.push_back(N(3, 4));  // node 3 as appended
    detector.Sync(passed);
    EXPECT_TRUE(detector.RepeatStoreMade());
}

// Every number of a triple counts, whatever its size or sign, and so does every entry of a
// triple too long to be kept beside others.
TEST(Repeat, RepeatStoresTellEveryNumberApart) {
    const int numbers[] = {0, 1, 7, 8, 63, 64, 511, 512, INT32_MAX, -1, -8, INT32_MIN};
    std::vector<CNode> distinct;
    // One family per part of the triple, told apart by the priority.
    for (int v : numbers) {
        distinct.push_back(N(v, 1, {}, -1, 0));
        CNode valued = N(0, 1, {}, -1, 1);
        valued.state.values = {v};
        distinct.push_back(valued);
        distinct.push_back(N(0, v, {}, -1, 2));
        distinct.push_back(N(0, 1, {v}, -1, 3));
    }
    CNode wide = N(0, 1, {}, -1, 4);
    wide.state.locations.assign(30000, 1000);
    distinct.push_back(wide);
    wide.state.locations.back() = 1001;
    distinct.push_back(wide);
    distinct.push_back(N(5, 1, {}, -1, 4));  // behind the long ones
    // The same numbers in lists of other lengths.
    CNode split = N(0, 1, {}, -1, 5);
    split.state.locations = {1, 2};
    distinct.push_back(split);
    split.state.locations = {1};
    split.state.values = {2};
    distinct.push_back(split);

    for (size_t i = 0; i < distinct.size(); ++i) {
        SCOPED_TRACE(i);
        CRepeatDetector detector;
        detector.Begin(true);
        NodeStore passed;
        for (const CNode& node : distinct) passed.push_back(node);
        detector.Sync(passed);
        ASSERT_FALSE(detector.RepeatStoreMade());
        passed.push_back(distinct[i]);
        detector.Sync(passed);
        EXPECT_TRUE(detector.RepeatStoreMade());
    }
}

TEST(Repeat, TriplesAreKeptAsAppended) {
    CRepeatDetector detector;
    detector.Begin(true);
    SStore s;
    s.Store(N(0, 3));
    detector.Sync(s.passed);
    // A merge moves node 0 to another valuation; its old triple stays among the appended.
    detector.BeforeReAddPass(s.passed, 0);
    s.passed.Set(0, N(1, 5));
    detector.AfterReAdd(31, s.passed.size());

    s.Store(N(1, 5));
    detector.Sync(s.passed);
    EXPECT_FALSE(detector.RepeatStoreMade()) << "the changed triple was never appended";
    s.Store(N(0, 3));
    detector.BeforeReAddPass(s.passed, 0);  // a pass takes the appends in before it changes
    EXPECT_TRUE(detector.RepeatStoreMade());
}

TEST(Repeat, WindowCoversTheNodesChangedAfterTheFirstRepeatStore) {
    // The rows of ReAddNodeW_P_List that change the stored node, and the others.
    const std::pair<int, bool> codes[] = {
        {102, true},  {-21, true},  {-31, true}, {21, true},  {31, true},  {33, true}, {-20, false},
        {-30, false}, {-32, false}, {20, false}, {22, false}, {32, false}, {0, false}};
    for (const auto& [code, changes] : codes) {
        SCOPED_TRACE(code);
        CRepeatDetector detector;
        detector.Begin(true);
        SStore s;
        for (int v : {0, 1, 2}) s.Store(N(v));
        detector.Sync(s.passed);
        // A change before any repeat store does not count.
        detector.BeforeReAddPass(s.passed, 0);
        detector.AfterReAdd(code, s.passed.size());
        EXPECT_EQ(detector.Window(), 0);

        s.Store(N(2));  // node 3: a repeat store
        detector.BeforeReAddPass(s.passed, 1);
        detector.AfterReAdd(code, s.passed.size());
        // Node 1 changed while node 3 was the newest: L = 2.
        EXPECT_EQ(detector.Window(), changes ? 3 : 1);
        detector.BeforeReAddPass(s.passed, 3);
        detector.AfterReAdd(code, s.passed.size());
        EXPECT_EQ(detector.Window(), changes ? 3 : 1) << "the largest distance stays";
    }
}

TEST(Repeat, OnlyATurnAfterARepeatStoreIsLookedAt) {
    CRepeatDetector detector;
    detector.Begin(true);
    SStore s;
    s.Store(N(0));
    EXPECT_FALSE(detector.RepeatsForever(s.passed, s.waiting, s.index, s.clockMaps));
    s.Store(N(1, 3, {2}), 1);
    EXPECT_FALSE(detector.RepeatsForever(s.passed, s.waiting, s.index, s.clockMaps));
    EXPECT_EQ(detector.Looks(), 0);
    s.Store(N(1, 3, {2}), 1);
    EXPECT_FALSE(detector.RepeatsForever(s.passed, s.waiting, s.index, s.clockMaps));
    EXPECT_EQ(detector.Looks(), 1);
    EXPECT_FALSE(detector.RepeatsForever(s.passed, s.waiting, s.index, s.clockMaps));
    EXPECT_EQ(detector.Looks(), 1) << "that turn made no repeat store";

    CRepeatDetector off;
    off.Begin(false);
    off.Sync(s.passed);
    EXPECT_FALSE(off.RepeatStoreMade());
    EXPECT_FALSE(off.RepeatsForever(s.passed, s.waiting, s.index, s.clockMaps));
    EXPECT_EQ(off.Looks(), 0);
}

// Node 0, then one node B stored and queued again in every turn: the second look sees the
// configuration of the first one, since the older copies of B collapse.
TEST(Repeat, AStoreThatComesBackEndsTheRun) {
    const CNode B = N(1, 3, {2});
    const struct {
        const char* name;
        bool otherWaiting;
        bool newClockMap;
        bool repeats;
    } cases[] = {
        {"the same configuration", false, false, true},
        {"another waiting list", true, false, false},
        {"one more clock map", false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CRepeatDetector detector;
        detector.Begin(true);
        SStore s;
        s.Store(N(0));
        // A turn takes the front node and queues what it stores.
        auto turn = [&](bool other, bool map) {
            s.waiting.pop_front();
            detector.TookFront();
            s.Store(B, 1);
            if (other) s.waiting.push_back(N(2));
            if (map) ++s.clockMaps;
            return detector.RepeatsForever(s.passed, s.waiting, s.index, s.clockMaps);
        };
        EXPECT_FALSE(detector.RepeatsForever(s.passed, s.waiting, s.index, s.clockMaps));
        EXPECT_FALSE(turn(false, false));  // node 1
        EXPECT_FALSE(turn(false, false));  // node 2: the first look
        EXPECT_EQ(turn(c.otherWaiting, c.newClockMap), c.repeats);
        EXPECT_EQ(detector.Looks(), 2);
    }
}

// A detector whose window is r (r >= 1): a repeat store, then a change r - 1 nodes behind.
void WithWindow(CRepeatDetector& detector, int r) {
    detector.Begin(true);
    const NodeStore twins = {N(9), N(9)};
    detector.Sync(twins);
    if (r > 1) {
        detector.BeforeReAddPass(twins, 0);
        detector.AfterReAdd(21, static_cast<size_t>(r));
    }
    ASSERT_EQ(detector.Window(), r);
}

TEST(Repeat, ReducedConfigurationLeavesOutOlderTwins) {
    const CNode A = N(0);
    const CNode B = N(1, 3, {2});
    const CNode C = N(2, 3, {2});
    auto store = [](const NodeStore& nodes) {
        SStore s;
        for (const CNode& n : nodes) s.Store(n, n.resets.empty() ? 0 : 1, 0, false);
        return s;
    };
    auto linked = [](CNode n, int nextAt) {
        n.next_at = nextAt;
        return n;
    };
    const struct {
        const char* name;
        int window;  // 0: no repeat store yet
        NodeStore first, second;
        bool equal;
    } cases[] = {
        {"an older twin is left out", 0, {A, B, B}, {A, B}, true},
        {"any number of them", 0, {A, B, B, B, B}, {A, B}, true},
        {"a node named by a next_at stays",
         0,
         {A, B, B, linked(C, 1)},
         {A, B, linked(C, 1)},
         false},
        {"a twin needs an equal next_at", 0, {A, linked(B, 0), B}, {A, B}, false},
        {"a twin that only differs in theta", 0, {A, N(1, 4, {2}), B}, {A, B}, false},
        {"links count by position among the kept nodes",
         0,
         {A, B, B, linked(C, 2)},
         {A, B, linked(C, 1)},
         true},
        {"the last r nodes stay", 1, {A, B, B}, {A, B}, false},
        {"a twin inside the window does not hide an older one", 2, {A, B, B, B}, {A, B, B}, false},
        {"older twins collapse outside the window", 2, {A, B, B, B, B}, {A, B, B, B}, true},
        {"another node", 0, {A, B}, {A, C}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CRepeatDetector first, second;
        if (c.window == 0) {
            first.Begin(true);
            second.Begin(true);
        } else {
            WithWindow(first, c.window);
            WithWindow(second, c.window);
        }
        SStore s1 = store(c.first), s2 = store(c.second);
        EXPECT_EQ(first.ReducedDigest(s1.passed, s1.waiting, s1.index, 1) ==
                      second.ReducedDigest(s2.passed, s2.waiting, s2.index, 1),
                  c.equal);
    }
}

TEST(Repeat, ReducedConfigurationKeepsTheWaitingListInOrder) {
    auto digest = [](int64_t h, uint64_t mask, CNodeQueue waiting) {
        CRepeatDetector detector;
        detector.Begin(true);
        SStore s;
        s.Store(N(0), mask, h, false);
        s.waiting = std::move(waiting);
        return detector.ReducedDigest(s.passed, s.waiting, s.index, 1);
    };
    const CRepeatDetector::Digest inOrder = digest(0, 0, {N(1), N(2)});
    EXPECT_EQ(digest(0, 0, {N(1), N(2)}), inOrder);
    EXPECT_NE(digest(0, 0, {N(2), N(1)}), inOrder);
    EXPECT_NE(digest(0, 0, {N(1)}), inOrder);
    // The same nodes under another reset mask or location vector are another range.
    EXPECT_NE(digest(0, 1, {N(1), N(2)}), inOrder);
    EXPECT_NE(digest(3, 0, {N(1), N(2)}), inOrder);
}

// Between two looks the detector learns of changes only through the ReAddNodeW_P_List
// hooks, and of new nodes and index entries from the store itself.
TEST(Repeat, LaterLooksSeeChangesAndNewNodes) {
    CRepeatDetector detector;
    detector.Begin(true);
    SStore s;
    s.Store(N(0));
    s.Store(N(1, 3, {2}), 1);
    detector.ReducedDigest(s.passed, s.waiting, s.index, 1);

    detector.BeforeReAddPass(s.passed, 1);
    s.passed.Set(1, N(2, 3, {2}));
    detector.AfterReAdd(31, s.passed.size());
    s.waiting.pop_front();
    detector.TookFront();
    s.Store(N(1, 3, {2}), 1);
    s.Store(N(5), 0, 7);  // a new location vector
    CRepeatDetector fresh;
    fresh.Begin(true);
    EXPECT_EQ(detector.ReducedDigest(s.passed, s.waiting, s.index, 1),
              fresh.ReducedDigest(s.passed, s.waiting, s.index, 1));
}

// The detector keeps digests from one look to the next; whatever the store went through in
// between, a look must see what a detector that never looked before sees; also when new
// ranges keep coming, so that where each node is mirrored is kept anew now and then.
TEST(Repeat, KeptDigestsFollowTheStore) {
    for (const int vectors : {2, 40})
        for (uint64_t seed = 1; seed <= 20; ++seed) {
            SCOPED_TRACE(testing::Message() << vectors << " location vectors, seed " << seed);
            test::CRandom rnd(seed);
            CRepeatDetector watched;
            watched.Begin(true);
            SStore s;
            s.Store(N(0));
            for (int step = 0; step < 300; ++step) {
                const int op = rnd.Below(3);
                if (op == 0) {
                    // Store a node, linked to an older node of its range now and then.
                    ClockIds resets;
                    if (rnd.OneIn(2)) resets = {2};
                    const uint64_t mask = resets.empty() ? 0 : 1;
                    const int64_t h = rnd.Below(vectors);
                    int next = -1;
                    for (int e : s.index[h].Nodes(mask))
                        if (rnd.OneIn(3)) next = e;
                    s.Store(N(rnd.Below(3), 1 + rnd.Below(3), resets, next), mask, h);
                } else if (op == 1) {
                    // A merge changes a stored node in place.
                    const int j = rnd.Below(static_cast<int>(s.passed.size()));
                    watched.BeforeReAddPass(s.passed, j);
                    s.passed.SetTheta(static_cast<size_t>(j), 1 + rnd.Below(3));
                    watched.AfterReAdd(21, s.passed.size());
                } else if (!s.waiting.empty()) {
                    s.waiting.pop_front();
                    watched.TookFront();
                }
                watched.Sync(s.passed);
                if (!rnd.OneIn(3)) continue;
                CRepeatDetector fresh;
                const int64_t r = watched.Window();
                if (r == 0)
                    fresh.Begin(true);
                else
                    WithWindow(fresh, static_cast<int>(r));
                ASSERT_EQ(watched.ReducedDigest(s.passed, s.waiting, s.index, 1),
                          fresh.ReducedDigest(s.passed, s.waiting, s.index, 1))
                    << "step " << step;
            }
        }
}

TEST(Repeat, BrokenLinksAndIndexEntriesReadNothingOutside) {
    CRepeatDetector detector;
    detector.Begin(true);
    SStore s;
    s.Store(N(0, 1, {}, 7));
    s.Store(N(1, 1, {}, -5));
    s.index[0].emplace(0, 42);  // no such node
    s.index[3].emplace(2, -1);
    detector.Sync(s.passed);
    const CRepeatDetector::Digest d = detector.ReducedDigest(s.passed, s.waiting, s.index, 1);
    EXPECT_EQ(detector.ReducedDigest(s.passed, s.waiting, s.index, 1), d);
}

}  // namespace
}  // namespace tempa
