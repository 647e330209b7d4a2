// The corpus models whose sources state a verdict, compiled by the model compiler and
// decided on the zone graph. Models the compiler refuses are skipped; they are listed
// here: interrupt.xml (functions), train_gate_2.tck (arrays, committed locations).
// firefly-sync-W2-H1-N3.xml compiles, but its stated verdict is of an A<> with clock atoms.

#include <gtest/gtest.h>

#include "zones/ZoneFixture.h"

namespace tempa {
namespace {

struct SCorpusCase {
    const char* file;  // under the corpus folder
    const char* properties;
    std::vector<bool> expected;
};

const SCorpusCase kCorpus[] = {
    {"xml/uppaal-models/simple/simple-7.xml", "E<> false\n", {false}},
    {"xml/ticktac-benchmarks/fig1-Morbe_et_al-CAV2011.xml", "A[] true\n", {true}},
    {"xml/ticktac-benchmarks/fischer.xml",
     "A[] !(P(1).cs && P(2).cs) && !(P(1).cs && P(3).cs) && !(P(2).cs && P(3).cs)\n",
     {true}},
    {"xml/ticktac-benchmarks/fischer-TY.xml",
     "A[] !(P(1).critical && P(2).critical) && !(P(1).critical && P(3).critical) && "
     "!(P(2).critical && P(3).critical)\n",
     {false}},
    {"tchecker/ad94.txt", "E<> green\n", {true}},
    {"tchecker/fischer_3_10_10.tck",
     "A[] !(cs1 && cs2) && !(cs1 && cs3) && !(cs2 && cs3)\n",
     {true}},
    {"tchecker/dining-philosophers_3_3_10_0.tck", "E<> eating1 && eating2 && eating3\n", {false}},
};

TEST(ZoneCorpus, StatedVerdicts) {
    const std::string root = "/work/shared/models/";
    for (const SCorpusCase& c : kCorpus) {
        const std::string source = root + c.file;
        if (test::ReadFile(source).empty()) {
            ADD_FAILURE() << "missing corpus file " << source;
            continue;
        }
        test::CTempDir dir;
        std::string diagnostics;
        const std::string obj = test::CompileFile(dir, source, c.properties, &diagnostics);
        ASSERT_FALSE(obj.empty()) << c.file << ": " << diagnostics;
        const SZoneRunResult r = test::DecideFile(obj);
        ASSERT_TRUE(r.refusal.empty()) << c.file << ": " << r.refusal;
        ASSERT_EQ(r.verdicts.size(), c.expected.size()) << c.file;
        for (size_t k = 0; k < c.expected.size(); ++k) {
            EXPECT_TRUE(r.verdicts[k].decided) << c.file;
            EXPECT_EQ(r.verdicts[k].holds, c.expected[k]) << c.file;
        }
    }
}

}  // namespace
}  // namespace tempa
