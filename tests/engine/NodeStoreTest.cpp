// The packed node store and waiting queue: every node reads back exactly as it went in,
// changes reach only their node, and numbers and order survive growth, moved records and
// freed pages.

#include <gtest/gtest.h>

#include <climits>
#include <deque>
#include <utility>
#include <vector>

#include "engine/NodeQueue.h"
#include "engine/NodeStore.h"
#include "engine/RandomModel.h"

namespace tempa {
namespace {

CNode Make(std::vector<int> locations, std::vector<int> values, std::vector<int> clocks,
           std::vector<unsigned char> priorities, int theta, int nextAt, std::vector<int> resets) {
    CNode n(kNoCount);
    n.state.locations.assign(locations.begin(), locations.end());
    n.state.values.assign(values.begin(), values.end());
    n.state.clockValues.assign(clocks.begin(), clocks.end());
    n.state.priorities.assign(priorities.begin(), priorities.end());
    n.theta = theta;
    n.next_at = nextAt;
    n.resets.assign(resets.begin(), resets.end());
    return n;
}

bool Same(const CNode& a, const CNode& b) {
    return a.state.locations == b.state.locations && a.state.values == b.state.values &&
           a.state.clockValues == b.state.clockValues && a.state.priorities == b.state.priorities &&
           a.theta == b.theta && a.next_at == b.next_at && a.resets == b.resets;
}

std::vector<int> Range(int n, int from, int step) {
    std::vector<int> v;
    for (int i = 0; i < n; ++i) v.push_back(from + i * step);
    return v;
}

// Shapes and values the engine may hold: empty arrays, arrays beyond the inline room,
// arrays of unequal lengths, and the ends of the int range in every field.
std::vector<CNode> Nodes() {
    return {
        Make({}, {}, {}, {}, 0, -1, {}),
        Make({1, 2, 3, 4, 5}, {1}, {10, 11, 0, 3, 7}, {0, 1, 2, 0, 1}, 1, -1, {6}),
        Make({INT_MIN, INT_MAX}, {INT_MIN, -1, 0, INT_MAX}, {INT_MAX, INT_MIN}, {255, 0}, INT_MIN,
             INT_MAX, {INT_MIN, INT_MAX}),
        Make({-64, 63, -65, 64}, {8191, -8192, 8192}, {}, {7}, INT_MAX, INT_MIN, {}),
        Make(Range(20, -5, 3), Range(9, 1 << 20, -(1 << 18)), Range(12, 0, 1000),
             std::vector<unsigned char>(12, 200), -1, 2277692, Range(5, 0, 7)),
        Make({1}, {}, {5}, {}, -2, 0, {1, 1, 1}),  // no priorities beside a clock
    };
}

TEST(NodeStore, NodesReadBackExactly) {
    CNodeStore store;
    const std::vector<CNode> nodes = Nodes();
    for (const CNode& n : nodes) store.push_back(n);
    ASSERT_EQ(store.size(), nodes.size());
    CNode reused = Make(Range(30, 9, 9), Range(30, 9, 9), Range(30, 9, 9), {}, 7, 7, {3});
    for (size_t i = 0; i < nodes.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(Same(store[i], nodes[i]));
        store.Get(i, reused);  // a larger earlier node must not shine through
        EXPECT_TRUE(Same(reused, nodes[i]));
        CState clocks(kNoCount);
        clocks.values = {42};
        store.GetClocks(i, clocks);
        EXPECT_EQ(clocks.clockValues, nodes[i].state.clockValues);
        EXPECT_EQ(clocks.priorities, nodes[i].state.priorities);
        EXPECT_EQ(clocks.values, (std::vector<int>{42})) << "only the clocks are read";
        EXPECT_EQ(store.Theta(i), nodes[i].theta);
        EXPECT_EQ(store.NextAt(i), nodes[i].next_at);
    }
    size_t i = 0;
    for (const CNode& n : store) EXPECT_TRUE(Same(n, nodes[i++]));
    EXPECT_EQ(i, nodes.size());
}

// Every change, also one whose record no longer fits and moves, reaches its node only.
TEST(NodeStore, ChangesReachTheirNodeOnly) {
    const struct {
        const char* name;
        void (*change)(CNodeStore& store, size_t n, CNode& expected);
    } cases[] = {
        {"theta of the same width",
         [](CNodeStore& s, size_t n, CNode& e) {
             e.theta = e.theta == 1 ? 2 : 1;
             s.SetTheta(n, e.theta);
         }},
        {"theta that grows",
         [](CNodeStore& s, size_t n, CNode& e) {
             e.theta = INT_MIN;
             s.SetTheta(n, e.theta);
         }},
        {"theta that shrinks",
         [](CNodeStore& s, size_t n, CNode& e) {
             e.theta = 0;
             s.SetTheta(n, e.theta);
         }},
        {"next_at",
         [](CNodeStore& s, size_t n, CNode& e) {
             e.next_at = INT_MAX;
             s.SetNextAt(n, e.next_at);
         }},
        {"clocks that grow",
         [](CNodeStore& s, size_t n, CNode& e) {
             CState from(kNoCount);
             from.clockValues = {INT_MAX, INT_MIN, 1, 2, 3, 4, 5, 6, 7, 8};
             from.priorities = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0};
             e.state.clockValues = from.clockValues;
             e.state.priorities = from.priorities;
             s.SetClocks(n, from);
         }},
        {"clocks that shrink",
         [](CNodeStore& s, size_t n, CNode& e) {
             CState from(kNoCount);
             e.state.clockValues.clear();
             e.state.priorities.clear();
             s.SetClocks(n, from);
         }},
        {"whole node",
         [](CNodeStore& s, size_t n, CNode& e) {
             e = Make(Range(11, 3, -1), {INT_MIN}, {4}, {1}, -1, 5, {2, 3});
             s.Set(n, e);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<CNode> nodes = Nodes();
        for (size_t n = 0; n < nodes.size(); ++n) {
            SCOPED_TRACE(n);
            CNodeStore store;
            for (const CNode& node : nodes) store.push_back(node);
            std::vector<CNode> expected = nodes;
            c.change(store, n, expected[n]);
            // Growth after the change must not disturb it either.
            store.push_back(nodes[1]);
            expected.push_back(nodes[1]);
            ASSERT_EQ(store.size(), expected.size());
            for (size_t i = 0; i < expected.size(); ++i)
                EXPECT_TRUE(Same(store[i], expected[i])) << "node " << i;
        }
    }
}

// Many nodes over many pages, changed at random, against a plain copy; also in a store
// whose 4-byte locations reach only a few pages, so that its index widens midway and
// later growth and moves go to 8-byte entries.
TEST(NodeStore, FollowsAPlainListThroughGrowthAndMoves) {
    for (const size_t narrowPages : {CNodeStore::kNarrowPages, size_t{3}}) {
        SCOPED_TRACE(narrowPages);
        test::CRandom rnd(7);
        CNodeStore store(narrowPages);
        std::vector<CNode> plain;
        for (int step = 0; step < 40000; ++step) {
            const int op = plain.empty() ? 0 : rnd.Below(4);
            if (op <= 1) {
                const int len = rnd.Below(12);
                CNode n = Make(Range(len, rnd.Below(100) - 50, rnd.Below(3) * 1000), {rnd.Below(5)},
                               Range(len, rnd.Below(20), 1), std::vector<unsigned char>(len, 3),
                               rnd.Below(5) - 1, static_cast<int>(plain.size()) - 1, {});
                store.push_back(n);
                plain.push_back(n);
            } else {
                const size_t j = static_cast<size_t>(rnd.Below(static_cast<int>(plain.size())));
                if (op == 2) {
                    plain[j].theta = rnd.OneIn(2) ? rnd.Below(3) : rnd.Below(1 << 30) * 2;
                    store.SetTheta(j, plain[j].theta);
                } else {
                    for (int& v : plain[j].state.clockValues)
                        v = static_cast<int>(static_cast<uint32_t>(v) * (rnd.OneIn(4) ? 997u : 1u) +
                                             1u);
                    store.SetClocks(j, plain[j].state);
                }
            }
        }
        ASSERT_EQ(store.size(), plain.size());
        EXPECT_GT(store.MovedRecords(), 0u);
        for (size_t i = 0; i < plain.size(); ++i) ASSERT_TRUE(Same(store[i], plain[i])) << i;
        EXPECT_EQ(store.WideLocations(), narrowPages < CNodeStore::kNarrowPages);
        const CNodeStore copy = store;
        for (size_t i = 0; i < plain.size(); ++i) ASSERT_TRUE(Same(copy[i], plain[i])) << i;
        store.clear();
        store.push_back(plain[0]);
        EXPECT_FALSE(store.WideLocations());
        EXPECT_TRUE(Same(store[0], plain[0]));
    }
}

// Nodes of several hundred shapes (array lengths and element widths, more than a one-byte
// shape number names), each shape written again later, read back from the store and the
// queue, and again after a clear that forgets the shapes.
TEST(NodeStore, ManyShapesReadBackExactly) {
    std::vector<CNode> nodes;
    for (int l = 0; l < 6; ++l)
        for (int v = 0; v < 5; ++v)
            for (int c = 0; c < 4; ++c)
                for (int w : {1, 300, 70000})
                    nodes.push_back(Make(Range(l, 0, 1), Range(v, w, -1), Range(c, -w, 3),
                                         std::vector<unsigned char>(c, 9), l - v, w,
                                         (l + v) % 2 ? std::vector<int>{w} : std::vector<int>{}));
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        CNodeStore store;
        CNodeQueue queue;
        std::vector<CNode> order = nodes;
        if (round == 1) order.assign(nodes.rbegin(), nodes.rend());
        order.insert(order.end(), nodes.begin(), nodes.end());
        for (const CNode& n : order) {
            store.push_back(n);
            queue.push_back(n);
        }
        CNode reused(kNoCount);
        for (size_t i = 0; i < order.size(); ++i) {
            store.Get(i, reused);
            ASSERT_TRUE(Same(reused, order[i])) << i;
            queue.Front(reused);
            ASSERT_TRUE(Same(reused, order[i])) << i;
            queue.pop_front();
            CState clocks(kNoCount);
            store.GetClocks(i, clocks);
            ASSERT_EQ(clocks.clockValues, order[i].state.clockValues) << i;
        }
        store.clear();
        queue.clear();
        store.push_back(nodes.back());
        queue.push_back(nodes.back());
        EXPECT_TRUE(Same(store[0], nodes.back()));
        EXPECT_TRUE(Same(queue.front(), nodes.back()));
    }
}

// A record larger than a pool page gets a page of its own, and the small records after it
// still read back, though the large page has room left for them.
TEST(NodeStore, RecordsLargerThanAPageReadBack) {
    const CNode large = Make(Range(70000, 0, 0), {1}, Range(3, 0, 1), {1, 2, 3}, 0, 5, {});
    const CNode small = Nodes()[1];
    const std::vector<CNode> order = {small, large, small, small, large, small};
    CNodeStore store;
    CNodeQueue queue;
    for (const CNode& n : order) {
        store.push_back(n);
        queue.push_back(n);
    }
    for (size_t i = 0; i < order.size(); ++i) {
        EXPECT_TRUE(Same(store[i], order[i])) << i;
        EXPECT_TRUE(Same(queue[i], order[i])) << i;
    }
}

// A FIFO against std::deque: pushes, pops that free pages, reads at any position in any
// order, and an emptied queue that fills again.
TEST(NodeQueue, FollowsADequeThroughPushesPopsAndReads) {
    test::CRandom rnd(11);
    CNodeQueue queue;
    std::deque<CNode> plain;
    const std::vector<CNode> nodes = Nodes();
    for (int step = 0; step < 60000; ++step) {
        const int op = rnd.Below(10);
        if (op < 5) {
            CNode n = nodes[static_cast<size_t>(rnd.Below(static_cast<int>(nodes.size())))];
            n.theta = step;
            queue.push_back(n);
            plain.push_back(n);
        } else if (op < 8 && !plain.empty()) {
            CNode front(kNoCount);
            queue.Front(front);
            ASSERT_TRUE(Same(front, plain.front())) << step;
            queue.pop_front();
            plain.pop_front();
        } else if (op == 8 && !plain.empty() && rnd.OneIn(20)) {
            const size_t i = static_cast<size_t>(rnd.Below(static_cast<int>(plain.size())));
            ASSERT_TRUE(Same(queue[i], plain[i])) << step;
        } else if (rnd.OneIn(500)) {
            while (!plain.empty()) {
                queue.pop_front();
                plain.pop_front();
            }
        }
        ASSERT_EQ(queue.size(), plain.size());
    }
    ASSERT_FALSE(plain.empty());
    EXPECT_TRUE(Same(queue.back(), plain.back()));
    size_t i = 0;
    for (const CNode& n : queue) ASSERT_TRUE(Same(n, plain[i++]));
    const CNodeQueue copy = queue;
    i = 0;
    for (const CNode& n : copy) ASSERT_TRUE(Same(n, plain[i++]));
    queue.clear();
    EXPECT_TRUE(queue.empty());
    queue.push_back(nodes[2]);
    EXPECT_TRUE(Same(queue.front(), nodes[2]));
    EXPECT_TRUE(Same(queue[0], nodes[2]));
}

// A moved-from store or queue must read as empty and take nodes again: its pages went
// with the move, so a size left behind would read records that are gone.
TEST(NodeStore, MovedFromStoreAndQueueAreEmptyAndUsable) {
    const std::vector<CNode> nodes = Nodes();
    CNodeStore store;
    CNodeQueue queue;
    for (const CNode& n : nodes) {
        store.push_back(n);
        queue.push_back(n);
    }
    CNodeStore movedStore(std::move(store));
    CNodeQueue movedQueue(std::move(queue));
    CNodeStore assignedStore;
    CNodeQueue assignedQueue;
    assignedStore = std::move(movedStore);
    assignedQueue = std::move(movedQueue);
    for (CNodeStore* s : {&store, &movedStore}) {
        EXPECT_TRUE(s->empty());
        s->push_back(nodes[2]);
        EXPECT_TRUE(Same((*s)[0], nodes[2]));
    }
    for (CNodeQueue* q : {&queue, &movedQueue}) {
        EXPECT_TRUE(q->empty());
        q->push_back(nodes[4]);
        EXPECT_TRUE(Same(q->front(), nodes[4]));
    }
    ASSERT_EQ(assignedStore.size(), nodes.size());
    ASSERT_EQ(assignedQueue.size(), nodes.size());
    for (size_t i = 0; i < nodes.size(); ++i) {
        EXPECT_TRUE(Same(assignedStore[i], nodes[i]));
        EXPECT_TRUE(Same(assignedQueue[i], nodes[i]));
    }
}

}  // namespace
}  // namespace tempa
