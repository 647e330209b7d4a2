#pragma once
// CAssign: Target := Const + sum Coef[i] * x(VarId[i]), performed when a jump is taken.

#include <string>
#include <vector>

#include "model/State.h"

namespace tempa {

class CAssign {
  public:
    // Target 0, Const 0, empty lists; counts one na0_Assign. Copies count nothing.
    CAssign();
    CAssign(const CAssign&) = default;
    CAssign& operator=(const CAssign&) = default;
    CAssign(CAssign&&) noexcept = default;
    CAssign& operator=(CAssign&&) noexcept = default;

    // Empties Coef and VarId; Target and Const become 0.
    void Clear();
    // The value of the right-hand side on state (ids up to values.size() are integer
    // variables, larger ids clocks found through clocks). ok is set to false when the
    // lists differ in length or a clock term has no slot; the value is then 0.
    int Evaluate(const CState& state, const ClockMap& clocks, bool& ok) const;
    // Performs the assignment: 0 done (also for a clock target without a slot, which is
    // skipped), 1 failed (nothing changes). A clock target also gets priority.
    // na1_Apply, ta1_Apply (not on the failing exits).
    int Apply(CState& state, const ClockMap& clocks, unsigned char priority) const;
    // Writes "Assign%d-%d", the "K"/"V" terms and "C%d-%d" (j, k) into "Jump%d" (p).
    void Output(int p, int j, int k, const std::string& path) const;

    int Target = 0;
    std::vector<int> Coef;
    std::vector<int> VarId;
    int Const = 0;
};

}  // namespace tempa
