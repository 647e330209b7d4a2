/*
 * Fills a CMaskMap with interleaved mask and node pairs, then checks that a lookup returns a
 * mask's nodes in insertion order and that Ranges lists each mask once, in ascending unsigned
 * order.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/MaskMap.h"

namespace tempa {
namespace {

std::vector<int> NodesOf(const CMaskMap& map, uint64_t mask) {
    const auto nodes = map.Nodes(mask);
    return {nodes.begin(), nodes.end()};
}

TEST(MaskMap, KeepsStoringOrderPerMaskAndMasksAscending) {
    CMaskMap map;
    EXPECT_TRUE(map.empty());
    EXPECT_TRUE(map.Nodes(0).empty());
    // Mask 5 comes three times with others between, so its nodes must gather as 0, 2, 6.
    const std::pair<uint64_t, int> filed[] = {{5, 0}, {1, 1}, {5, 2}, {~uint64_t{0}, 3},
                                              {0, 4}, {1, 5}, {5, 6}};
    for (const auto& [mask, n] : filed) map.emplace(mask, n);
    EXPECT_EQ(map.size(), 7u);
    EXPECT_EQ(NodesOf(map, 5), (std::vector<int>{0, 2, 6}));
    EXPECT_EQ(NodesOf(map, 1), (std::vector<int>{1, 5}));
    EXPECT_EQ(map.count(~uint64_t{0}), 1u);
    EXPECT_EQ(map.count(2), 0u);
    std::vector<uint64_t> masks;
    for (const CMaskMap::SRange& r : map.Ranges()) masks.push_back(r.mask);
    EXPECT_EQ(masks, (std::vector<uint64_t>{0, 1, 5, ~uint64_t{0}}));
}

}  // namespace
}  // namespace tempa
