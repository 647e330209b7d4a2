// The zone graph against the integer-time explorer on seeded random closed models: the
// same verdict for every property, and every zone trace replays.

#include <gtest/gtest.h>

#include "check/ZoneCheckRun.h"
#include "support/TestSupport.h"
#include "zones/IntegerExplorer.h"
#include "zones/RandomClosedModel.h"
#include "zones/ZoneFixture.h"

namespace tempa {
namespace {

constexpr uint64_t kSeeds = 300;

TEST(ZoneRandomModels, VerdictsEqualTheIntegerTimeExplorers) {
    test::CTempDir dir;
    int compared = 0;
    for (uint64_t seed = 1; seed <= kSeeds; ++seed) {
        CSystem system;
        test::ReadObjText(dir.path(), "m" + std::to_string(seed),
                          test::CRandomClosedModel(seed).ObjText(), system);
        const test::SExplorerResult expected = test::CIntegerExplorer(system).Run();
        // A model the explorer refuses or cannot finish gives nothing to compare with, so it is
        // skipped before the zone graph runs.
        if (!expected.refusal.empty() || !expected.complete) continue;
        const SZoneRunResult got = DecideOnZoneGraph(system, {});
        ASSERT_TRUE(got.refusal.empty()) << "seed " << seed << ": " << got.refusal;
        // Asserted rather than expected, because the loop below indexes both lists with k.
        ASSERT_EQ(got.verdicts.size(), expected.verdicts.size()) << "seed " << seed;
        for (size_t k = 0; k < got.verdicts.size(); ++k) {
            // An undecided verdict of the explorer is no yardstick; where it did decide, the zone
            // graph must decide as well.
            if (!expected.verdicts[k].decided) continue;
            ++compared;
            EXPECT_TRUE(got.verdicts[k].decided) << "seed " << seed << " property " << k + 1;
            EXPECT_EQ(got.verdicts[k].holds, expected.verdicts[k].holds)
                << "seed " << seed << " property " << k + 1;
        }
        test::ExpectTracesReplay(system, got);
    }
    // Keeps the test from passing by skipping: with three properties per model there are at most
    // 900 comparisons, and more than 300 must have taken place.
    EXPECT_GT(compared, static_cast<int>(kSeeds));
}

}  // namespace
}  // namespace tempa
