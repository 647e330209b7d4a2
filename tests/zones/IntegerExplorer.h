#pragma once
// A test oracle: decides the properties of a closed network by exploring its states in
// integer time. In a closed network every clock constraint compares one clock (coefficient
// 1 or -1) with a constant by ==, <= or >=; there a state is reachable in dense time
// exactly when a state with the same locations and values, and with every clock value
// rounded up or down by one common threshold, is reachable by integer delays alone. A
// property's target set has to be closed too: the clock atoms of an E<> property (after
// their negation) compare by ==, <= or >=, those of an A[] property by <, > or != (its
// violations are then closed).
//
// A state is the location of every process, every integer value and every clock value, a
// clock above its largest constant standing at that constant + 1 (nothing it is compared
// with tells such values apart). Time passes one unit at a time while every invariant of
// the current locations holds; all clocks always run, whatever the model's active-clock
// lists say. The discrete part is the one the delay-line generation forms over CSystem:
// unsynchronised jumps (Syn -1), binary pairs from each sender's match records whose
// partner process is in the record's location, a broadcast sender with the receivers of
// all its match records when every record names its process's current location;
// receiving-only jumps start nothing. All guards of a step are decided on the source
// state, the sender's assignments run first, then its partners' in match order, each
// seeing the results of those before it; an integer assignment stores its value even
// outside the variable's bounds (32-bit arithmetic); a failed assignment (lists of unequal
// length) is not performed. The target invariants must hold after the jumps.
//
// Independent of the engines: it reads CSystem and nothing else.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/System.h"
#include "zones/Trace.h"

namespace tempa::test {

struct SExplorerVerdict {
    // false: refused (refusal says why) or the state limit came first.
    bool decided = false;
    // type 0: some reachable state satisfies the property; type 1: every one does.
    bool holds = false;
    std::string refusal;
    // For a type-0 TRUE and a type-1 FALSE: a shortest run (in jumps and unit delays) to a
    // state that shows it, clock values exact (not capped).
    std::optional<zones::STrace> witness;
};

struct SExplorerResult {
    // Not empty: the model is not one this explorer decides (the reason, naming the
    // location or jump); verdicts are then all undecided.
    std::string refusal;
    // Every reachable state was visited, or the search ended because every property
    // was decided.
    bool complete = false;
    uint64_t states = 0;                     // states stored
    std::vector<SExplorerVerdict> verdicts;  // one per property read, in model order
};

class CIntegerExplorer {
  public:
    // Reads system, which must outlive the explorer, and prepares the search: checks that
    // the model is closed and in the form above (else Run reports the refusal).
    explicit CIntegerExplorer(const CSystem& system);
    ~CIntegerExplorer();
    CIntegerExplorer(const CIntegerExplorer&) = delete;
    CIntegerExplorer& operator=(const CIntegerExplorer&) = delete;

    // Explores breadth-first until every property is decided, every reachable state is
    // stored, or more than maxStates states would be stored (then complete is false and
    // the undecided properties stay undecided).
    SExplorerResult Run(uint64_t maxStates = 2'000'000) const;

    // The initial state (the locations, 1-based, then the integer values, then the capped
    // clock values, as above); empty when the model is refused or its initial invariants
    // fail.
    std::vector<int> InitialState() const;
    // The states one step on from state: every jump set that can be taken now, then the
    // unit delay when it changes the state and the invariants allow it. A state without
    // successors is deadlocked: no jump now, and time cannot pass (an invariant stops it)
    // or passing it changes nothing (every clock above its constants).
    //
    // For deadlock integer time is exact one way on closed models: a deadlocked integer
    // state is a deadlocked valuation in dense time too (from an integer valuation the
    // delays after which a jump can be taken form a closed interval with integer ends,
    // which has an integer point when not empty). The other way needs the deadlocked
    // valuations to include integer ones. That holds with a single clock (a jump's past is
    // x <= c or everything, so the deadlocked part of a reachable zone is the zone above
    // some constants, which has an integer point); with more clocks the gaps between the
    // jumps' pasts may be open in a difference of clocks (0 < x - y < 1), without one.
    std::vector<std::vector<int>> Successors(const std::vector<int>& state) const;

    // The largest constant clock id (an id of the variable table) is compared with in
    // guards, invariants and properties (0 if none); -1 for a refused model or an id
    // that is no clock.
    int LargestConstant(int clockId) const;

  private:
    struct SImpl;
    std::unique_ptr<SImpl> m_impl;
};

}  // namespace tempa::test
