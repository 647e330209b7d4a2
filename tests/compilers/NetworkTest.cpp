// Constant comparisons of the network: what every front end and the analysis fold to
// true or false.
#include <gtest/gtest.h>

#include <string>

#include "compilers/core/Network.h"

namespace tempa::compiler {
namespace {

CLinearExpr Constant(int64_t value) {
    CLinearExpr e;
    e.constant = value;
    return e;
}

// Every relation at the bounds -1, 0 and 1, directly and as "left rel right" of two
// constants (whose difference MakeComparison moves into the bound).
TEST(Network, ConstantComparisonsHoldExactlyAtTheirBounds) {
    struct Case {
        ERel rel;
        bool atMinusOne, atZero, atOne;  // whether 0 rel bound holds
    };
    const Case cases[] = {
        {ERel::Eq, false, true, false}, {ERel::Ne, true, false, true},
        {ERel::Lt, false, false, true}, {ERel::Le, false, true, true},
        {ERel::Gt, true, false, false}, {ERel::Ge, true, true, false},
    };
    for (const Case& c : cases) {
        const bool want[] = {c.atMinusOne, c.atZero, c.atOne};
        for (int64_t bound = -1; bound <= 1; ++bound) {
            SCOPED_TRACE(std::string("0 ") + RelText(c.rel) + " " + std::to_string(bound));
            CComparison direct;
            direct.rel = c.rel;
            direct.bound = bound;
            EXPECT_EQ(ConstantHolds(direct), want[bound + 1]);
            // 5 rel 5 + bound
            EXPECT_EQ(ConstantHolds(MakeComparison(Constant(5), c.rel, Constant(5 + bound), {})),
                      want[bound + 1]);
            direct.rel = Negated(c.rel);
            EXPECT_EQ(ConstantHolds(direct), !want[bound + 1]);
        }
    }
}

}  // namespace
}  // namespace tempa::compiler
