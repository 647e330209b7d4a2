// The zone engine against the integer-time explorer on seeded random closed models:
// identical verdicts for every property in both search orders, every zone trace replayed.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "check/ZoneCheckRun.h"
#include "support/TestSupport.h"
#include "zones/IntegerExplorer.h"
#include "zones/RandomClosedModel.h"
#include "zones/TraceReplayer.h"

namespace tempa::test {
namespace {

constexpr uint64_t kModels = 300;

// What DecideOnZoneGraph answers while the zone engine is a placeholder.
constexpr const char* kPlaceholderRefusal = "The zone engine is not built yet.";

std::string Name(uint64_t seed) {
    return "random" + std::to_string(seed);
}

// The generator's models are what the explorer decides, and they are not trivial: every
// model reads without a message, every property is decided, every witness replays, and
// each property type comes out both ways.
TEST(OracleRandomModels, ExplorerDecidesEveryPropertyAndItsWitnessesReplay) {
    CTempDir dir;
    int verdicts[2][2] = {};  // [type][holds]
    for (uint64_t seed = 1; seed <= kModels; ++seed) {
        SCOPED_TRACE(Name(seed));
        CSystem system;
        std::vector<std::string> messages;
        ReadObjText(dir.path(), Name(seed), CRandomClosedModel(seed).ObjText(), system, &messages);
        ASSERT_EQ(messages, std::vector<std::string>{});
        const SExplorerResult result = CIntegerExplorer(system).Run();
        ASSERT_EQ(result.refusal, "");
        ASSERT_TRUE(result.complete);
        for (size_t i = 0; i < result.verdicts.size(); ++i) {
            const SExplorerVerdict& v = result.verdicts[i];
            ASSERT_TRUE(v.decided) << v.refusal;
            const int type = system.properties[i].PropType;
            ++verdicts[type][v.holds];
            if (v.witness) {
                EXPECT_TRUE(TraceReplays(system, *v.witness));
            }
        }
    }
    for (int type : {0, 1})
        for (int holds : {0, 1})
            EXPECT_GT(verdicts[type][holds], 10) << "type " << type << " holds " << holds;
}

// The default models, and fewer larger ones (more processes, locations, clocks and
// larger constants).
struct SSweep {
    const char* name;
    SClosedModelShape shape;
    uint64_t models;
};

const SSweep kSweeps[] = {
    {"small", {}, kModels},
    {"larger", {{3, 4}, {2, 4}, {1, 3}, {2, 5}, 5}, 100},
};

TEST(OracleZoneComparison, ZoneVerdictsEqualTheExplorersAndZoneTracesReplay) {
    CTempDir dir;
    for (const SSweep& sweep : kSweeps) {
        for (uint64_t seed = 1; seed <= sweep.models; ++seed) {
            SCOPED_TRACE(std::string(sweep.name) + " " + Name(seed));
            CSystem system;
            ReadObjText(dir.path(), Name(seed), CRandomClosedModel(seed, sweep.shape).ObjText(),
                        system);
            const SExplorerResult integer = CIntegerExplorer(system).Run();
            ASSERT_EQ(integer.refusal, "");
            ASSERT_TRUE(integer.complete);
            for (bool depthFirst : {false, true}) {
                SCOPED_TRACE(depthFirst ? "depth-first" : "breadth-first");
                SZoneRunOptions options;
                options.depthFirst = depthFirst;
                const SZoneRunResult zone = DecideOnZoneGraph(system, options);
                if (zone.outcome == EZoneOutcome::Refused && zone.refusal == kPlaceholderRefusal)
                    GTEST_SKIP() << "the zone engine is not built yet (DecideOnZoneGraph answers \""
                                 << zone.refusal << "\"): nothing to compare";
                ASSERT_NE(zone.outcome, EZoneOutcome::Refused) << zone.refusal;
                ASSERT_EQ(zone.verdicts.size(), integer.verdicts.size());
                for (size_t i = 0; i < zone.verdicts.size(); ++i) {
                    SCOPED_TRACE("property " + std::to_string(i + 1));
                    const SZoneVerdict& z = zone.verdicts[i];
                    ASSERT_TRUE(z.decided);
                    EXPECT_EQ(z.holds, integer.verdicts[i].holds);
                    const bool witnessed = z.holds == (system.properties[i].PropType == 0);
                    EXPECT_EQ(z.trace.has_value(), witnessed);
                    if (z.trace) {
                        EXPECT_EQ(z.trace->property, static_cast<int>(i + 1));
                        EXPECT_TRUE(TraceReplays(system, *z.trace));
                    }
                }
            }
        }
    }
}

}  // namespace
}  // namespace tempa::test
