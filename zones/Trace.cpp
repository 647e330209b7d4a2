/*
 * Brings fractions to one canonical form, which is what lets the memberwise equality of SRational
 * compare values, and prints them exactly.
 */
#include "zones/Trace.h"

#include <cassert>
#include <numeric>

namespace tempa::zones {

SRational MakeRational(int64_t num, int64_t den) {
    assert(den != 0);
    if (den < 0) {
        num = -num;
        den = -den;
    }
    // A zero numerator gives g = den, so 0/5 becomes 0/1; 6/-4 becomes -3/2.
    const int64_t g = std::gcd(num, den);
    if (g > 1) {
        num /= g;
        den /= g;
    }
    return {num, den};
}

std::string FormatRational(const SRational& value) {
    if (value.den == 1) return std::to_string(value.num);
    return std::to_string(value.num) + "/" + std::to_string(value.den);
}

}  // namespace tempa::zones
