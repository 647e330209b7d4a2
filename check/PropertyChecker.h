#pragma once
// Property checking over the generated state space: every stored node stands for a
// family of concrete states, which the checker enumerates state by state.

#include "engine/StateSpace.h"
#include "model/Property.h"

namespace tempa {

// Every verdict box starts with this text ("OK,Property No.%d-TRUE" / "...-FALSE"), so a
// front end can tell verdicts from other information boxes.
inline constexpr const char* kVerdictPrefix = "OK,Property No.";

class CPropertyChecker {
  public:
    explicit CPropertyChecker(CStateSpace& space) : m_space(space) {}

    // Empties the space's verdicts, then decides the properties actually read (at most
    // PropNum of them, in model order), showing "OK,Property No.%d-TRUE" or "-FALSE"
    // (numbered from 1) after each and appending its verdict (1 TRUE, 0 FALSE).
    // Returns 0 without a box when PropNum is 0 or no model is bound; 1 otherwise (a
    // negative PropNum checks nothing and shows no box).
    int CheckAll();
    // Decides one property over every node of passed, in index order: type 0 is TRUE at
    // the first enumerated state that satisfies it, type 1 FALSE at the first that does
    // not. Another PropType shows "ERROR.CheckEach()" and gives 0. A node whose location
    // vector has no clock map, or whose state does not fit the bound model, contributes
    // nothing. Changes only the space's scratch state work. 1 TRUE, 0 FALSE.
    int CheckEach(const CProperty& property);
    // The number of delay steps that matter from state: 0 without clock values; else the
    // invariant bound of GetDelayLength when it has one (-2 passes through); else the
    // steps until the first clock reaches its Max (GetDelayLengthInState), or -1.
    int GetStateDelayLength(const CState& state, int period, const ClockMap& clocks);

    // The truth of property on every state of a node whose state is state, when the
    // atoms that a delay cannot change decide it (1 or 0; no atom evaluated shows
    // anything); -1 when a clock atom or an atom of another kind may take part.
    // Reads only state's locations and variable values.
    static int FixedTruth(const CProperty& property, const CState& state, const ClockMap& clocks);

  private:
    // Tests from and its delays 0 ... GetStateDelayLength(from) (with ceiling) in scratch;
    // true as soon as one state's truth equals wanted. futile: no state can have that
    // truth, so none is built and only the ns1_NByDelay count of the delays is added.
    bool DelaysDecide(const CState& from, int period, const ClockMap& clocks,
                      const CProperty& property, bool wanted, bool futile, CState& scratch);

    CStateSpace& m_space;
};

}  // namespace tempa
