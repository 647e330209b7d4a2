// Dense-time verdicts of small models compiled from TChecker sources.

#include <gtest/gtest.h>

#include "zones/ZoneFixture.h"

namespace tempa {
namespace {

// Runs a table of small timed models through the model compiler and the zone graph search, and
// compares the verdict of each property with the value in the table. Each row becomes one
// parameterised test, which compiles the row's source and properties in a temporary directory and
// then decides the compiled file breadth-first and depth-first. The deciding helper also replays
// the traces, so a right verdict with a wrong witness still fails the row.
struct SVerdictCase {
    const char* name;
    const char* source;
    const char* properties;
    // One value per line of properties, in the same order: K3 has six lines and six values. Its
    // second, A[] x <= 5, is false because l0 has no invariant and P may wait there past 5. Its
    // third is true because P can enter l1 at x = 1.5.
    std::vector<bool> expected;
};

// Each case: the model, its properties and the dense-time truth of each.
const SVerdictCase kCases[] = {
    {"K1_clocks_start_together",
     "system:k1\nevent:tau\nprocess:P\nclock:1:x\nclock:1:y\n"
     "location:P:l0{initial:}\nlocation:P:l1{}\nlocation:P:l2{}\n"
     "edge:P:l0:l1:tau{provided: x>=2}\nedge:P:l1:l2:tau{provided: y<=1}\n",
     "E<> P.l2\n",
     {false}},
    {"K2_equal_clocks",
     "system:k2\nevent:tau\nprocess:P\nclock:1:x\nclock:1:y\n"
     "location:P:l0{initial:}\nlocation:P:l1{}\nlocation:P:l2{}\n"
     "edge:P:l0:l1:tau{provided: x==0 : do: y=0}\n"
     "edge:P:l1:l2:tau{provided: y==0&&x>=1}\n",
     "E<> P.l2\n",
     {false}},
    {"K3_two_jumps_at_once",
     "system:k3\nevent:tau\nprocess:P\nclock:1:x\nclock:1:y\n"
     "location:P:l0{initial:}\nlocation:P:l1{invariant: y<=0}\nlocation:P:l2{}\n"
     "edge:P:l0:l1:tau{do: y=0}\nedge:P:l1:l2:tau{provided: x==2}\n",
     "E<> P.l2\nA[] x <= 5\nE<> P.l1 && x > 1 && x < 2\nA[] !P.l2 || x >= 2\n"
     "E<> P.l1 && y > 0\nA[] !P.l1 || x - 0 != 3\n",
     {true, false, true, true, false, false}},
    {"K4_open_interval",
     "system:k4\nevent:tau\nprocess:P\nclock:1:x\n"
     "location:P:l0{initial:}\nlocation:P:l1{}\n"
     "edge:P:l0:l1:tau{provided: x>0&&x<1}\n",
     "E<> P.l1\n",
     {true}},
    {"K6_large_constants",
     "system:k6\nevent:tau\nprocess:P\nclock:1:x\nclock:1:y\n"
     "location:P:l0{initial:}\nlocation:P:l1{}\nlocation:P:l2{}\n"
     "edge:P:l0:l1:tau{do: y=0}\nedge:P:l1:l2:tau{provided: x<32768&&y<32768}\n",
     "E<> P.l2\n",
     {true}},
    {"train_gate",
     "system:traingate\n"
     "event:approach\nevent:enter\nevent:exit\nevent:lower\nevent:down\nevent:raise\nevent:up\n"
     "process:Train\nclock:1:x\n"
     "location:Train:far{initial:}\nlocation:Train:near{invariant: x<=5}\n"
     "location:Train:in{invariant: x<=5}\n"
     "edge:Train:far:near:approach{do: x=0}\nedge:Train:near:in:enter{provided: x>2}\n"
     "edge:Train:in:far:exit{}\n"
     "process:Controller\nclock:1:z\n"
     "location:Controller:idle{initial:}\nlocation:Controller:lowering{invariant: z<=1}\n"
     "location:Controller:waiting{}\nlocation:Controller:raising{invariant: z<=1}\n"
     "edge:Controller:idle:lowering:approach{do: z=0}\n"
     "edge:Controller:lowering:waiting:lower{provided: z==1}\n"
     "edge:Controller:waiting:raising:exit{do: z=0}\n"
     "edge:Controller:raising:idle:raise{}\n"
     "process:Gate\nclock:1:y\n"
     "location:Gate:up{initial:}\nlocation:Gate:coming{invariant: y<=1}\n"
     "location:Gate:down{}\nlocation:Gate:going{invariant: y<=2}\n"
     "edge:Gate:up:coming:lower{do: y=0}\nedge:Gate:coming:down:down{provided: y<=1}\n"
     "edge:Gate:down:going:raise{do: y=0}\nedge:Gate:going:up:up{provided: y>=1}\n"
     "sync:Train@approach:Controller@approach\nsync:Train@exit:Controller@exit\n"
     "sync:Controller@lower:Gate@lower\nsync:Controller@raise:Gate@raise\n",
     "A[] !Train.in || Gate.down\nE<> Train.in\n",
     {true, true}},
};

class ZoneVerdicts : public ::testing::TestWithParam<SVerdictCase> {};

TEST_P(ZoneVerdicts, DenseTimeTruth) {
    const SVerdictCase& c = GetParam();
    test::CTempDir dir;
    std::string diagnostics;
    const std::string obj =
        test::CompileSource(dir, c.name, "txt", c.source, c.properties, &diagnostics);
    ASSERT_FALSE(obj.empty()) << diagnostics;
    // The truth of a property does not depend on the search order, so both orders must give the
    // same table values. DecideFile loads the file into a new system on each call, so the second
    // pass takes nothing over from the first.
    for (bool depthFirst : {false, true}) {
        const SZoneRunResult r = test::DecideFile(obj, depthFirst);
        ASSERT_TRUE(r.refusal.empty()) << r.refusal;
        // Fatal, because the loop below indexes the verdicts by the positions of expected.
        ASSERT_EQ(r.verdicts.size(), c.expected.size());
        for (size_t k = 0; k < c.expected.size(); ++k) {
            // Checked apart from holds: an undecided property whose holds is false would otherwise
            // pass where the table expects false, as in K1.
            EXPECT_TRUE(r.verdicts[k].decided) << "property " << k + 1;
            EXPECT_EQ(r.verdicts[k].holds, c.expected[k]) << "property " << k + 1;
        }
    }
}

// The row's name becomes the end of the test's name. GoogleTest accepts only letters, digits and
// underscores there and wants each name once, so a new row needs a unique name of that form.
INSTANTIATE_TEST_SUITE_P(Models, ZoneVerdicts, ::testing::ValuesIn(kCases),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace tempa
