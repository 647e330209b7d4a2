// Every compiled model the repository keeps, the malformed ones included, decided on the
// zone graph within a small budget: no crash, no reading outside a list (the sanitizer
// build), and every trace of a model read without faults replays.

#include <gtest/gtest.h>

#include <filesystem>

#include "check/ZoneCheckRun.h"
#include "zones/RandomClosedModel.h"
#include "zones/ZoneFixture.h"

namespace tempa {
namespace {

// Whether some jump enters a location whose active clocks include one that neither the
// source keeps active nor the jump assigns. Such a clock starts at 0 (the generation's
// rule, which the zone graph follows); the trace replayer lets it run on instead, so
// those traces are not replayed here (reported to the replayer's owner).
bool ActivatesWithoutReset(const CSystem& system) {
    for (const CProcess& p : system.processes)
        for (const CLocation& l : p.locations)
            for (const CJump& j : l.jumps) {
                if (j.To < 1 || j.To > static_cast<int>(p.locations.size())) continue;
                for (int c : p.locations[static_cast<size_t>(j.To - 1)].activeClocks) {
                    bool kept = false;
                    for (int a : l.activeClocks) kept = kept || a == c;
                    for (const CAssign& a : j.assigns) kept = kept || a.Target == c;
                    if (!kept) return true;
                }
            }
    return false;
}

TEST(ZoneRobustness, EveryKeptCompiledModelIsDecidedOrRefused) {
    int models = 0;
    for (const char* folder : {"tests/malformed", "tests/fixtures", "examples"}) {
        const std::filesystem::path root = std::filesystem::path(TEMPA_SOURCE_DIR) / folder;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
            if (entry.path().extension() != ".obj") continue;
            ++models;
            std::vector<std::string> messages;
            CSystem system;
            test::ReadCompiledModel(entry.path().string(), system, &messages);
            SZoneRunOptions options;
            options.maxStates = 20000;
            options.maxSeconds = 5;
            const SZoneRunResult r = DecideOnZoneGraph(system, options);
            EXPECT_EQ(r.verdicts.size(), system.properties.size()) << entry.path();
            if (!system.invalid && messages.empty() && r.refusal.empty() &&
                !ActivatesWithoutReset(system))
                test::ExpectTracesReplay(system, r);
        }
    }
    EXPECT_GT(models, 20);
}

}  // namespace
}  // namespace tempa
