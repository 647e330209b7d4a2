#pragma once
// CConstraint: sum Coef[i] * x(VarId[i]) R B, with each term's admissible range.

#include <map>
#include <string>
#include <vector>

#include "model/State.h"

namespace tempa {

// id -> value, the valuation a constraint is decided on.
using Valuation = std::map<int, int>;

class CConstraint {
  public:
    // Empties the four lists; B and R keep their values.
    void Clear();
    // 1 satisfied, 0 not. Mode 1 skips clock terms (ids above n); a term whose id is not
    // in the valuation makes it false; in other modes a clock outside
    // [VarMin, VarMax] makes it false (a term without a range entry is not range-checked).
    // The sum wraps in 32 bits. An R outside 1..6 gives 1.
    int IsSatisfy(const Valuation& valuation, int n, int mode) const;
    // The same on the valuation that state stands for, without building it: ids
    // 1..values.size() are the integer variables, and in mode 2 the clocks of clocks
    // (slots inside the state's arrays) are added. n = values.size().
    int IsSatisfy(const CState& state, const ClockMap& clocks, int mode) const;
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
