#pragma once
// Property checking over the generated state space: every stored node stands for a
// family of concrete states, which the checker enumerates state by state.

#include "engine/StateSpace.h"
#include "model/Property.h"

namespace tempa {

class CPropertyChecker {
public:
    explicit CPropertyChecker(CStateSpace& space) : m_space(space) {}

    // Decides every property read, shows "OK,Property No.%d-TRUE" / "-FALSE" per property
    // and fills the space's verdicts. 0 if PropNum is 0, else 1.
    int CheckAll();
    // 1 TRUE, 0 FALSE; "ERROR.CheckEach()" and 0 for a PropType other than 0 and 1.
    int CheckEach(const CProperty& property);
    // The number of delay steps that matter from state.
    int GetStateDelayLength(const CState& state, int period, const ClockMap& clocks);

private:
    CStateSpace& m_space;
};

}  // namespace tempa
