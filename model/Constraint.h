#pragma once
// CConstraint: sum Coef[i] * x(VarId[i]) R B, with each term's admissible range.

#include <map>
#include <string>
#include <vector>

namespace tempa {

// id -> value, the valuation a constraint is decided on.
using Valuation = std::map<int, int>;

class CConstraint {
public:
    // Empties the four lists; B and R keep their values.
    void Clear();
    // 1 satisfied, 0 not. Mode 1 skips clock terms (ids above n); a term whose id is not
    // in the valuation makes it false; in other modes a clock outside
    // [VarMin, VarMax] makes it false. An R outside 1..6 gives 1.
    int IsSatisfy(const Valuation& valuation, int n, int mode) const;
    // Writes one constraint's keys; kind 1 into "Location%d" (p), kind 2 into "Jump%d" (p).
    void Output(int p, int kind, int item, int k, const std::string& path) const;

    std::vector<int> VarId;
    std::vector<int> Coef;
    std::vector<int> VarMax;
    std::vector<int> VarMin;
    int B = 0;
    int R = 0;
};

}  // namespace tempa
