// CStateSpace lifecycle: construction, binding to a model, resetting the node store and
// destruction.

#include "engine/StateSpace.h"

#include "model/GlobalCounters.h"

namespace tempa {

CStateSpace::CStateSpace() {
    // The members (work among them) are built before this body runs, so zeroing here
    // also clears the ns0_State that work's construction counted.
    counters.fill(0);
    GenTime = 0;
    ResetGlobalCounters();
}

CStateSpace::~CStateSpace() {
    system = nullptr;
    work.Clear();
    for (CState& s : delayStates) s.Clear();
    delayStates.clear();
    waiting.clear();
    passed.clear();
    passedIndex.clear();
    clockMaps.clear();
    verdicts.clear();
}

int CStateSpace::SetSystem(CSystem* model) {
    if (!model) return 1;
    system = model;
    ComputeWeights();
    return 0;
}

int CStateSpace::ClearSpace() {
    passed.clear();
    passedIndex.clear();
    clockMaps.clear();
    m_walk.Clear();
    work.Clear();
    return 1;
}

}  // namespace tempa
