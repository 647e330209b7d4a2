#pragma once
// The dense-time successors of symbolic states over a prepared model, without
// extrapolation: the discrete part follows the delay-line generation's rules (which
// transitions are tried, the integer part of every guard decided on the source, the
// assignments in order, a value of -1 never assigned), the zone is intersected with the
// guards' clock constraints, reset and assigned, freed where no current location keeps
// a clock active, intersected with the target invariants, let elapse and intersected
// again. Properties are decided on a symbolic state here too.

#include <cstdint>
#include <string>
#include <vector>

#include "zones/Dbm.h"
#include "zones/ZoneModel.h"

namespace tempa::zones {

// What a step did to the clocks, in order: the clock values set (a clock becoming active
// starts at 0, then the assignments), then the clocks freed.
struct SStepOps {
    std::vector<std::pair<int, int32_t>> sets;
    std::vector<int> freed;
};

class CZoneSemantics {
  public:
    explicit CZoneSemantics(const CZoneModel& model);

    // The initial symbolic state into discrete (DiscreteSize entries) and zone (Dim^2);
    // entry, when given, receives the zone before time elapses. False when the initial
    // invariants admit no valuation.
    bool Initial(int32_t* discrete, Bound* zone, Bound* entry = nullptr) const;
    // Whether the partners of transition t are in the locations it needs and no process is
    // in a location it must be absent from (discrete read).
    bool Enabled(const int32_t* discrete, int t) const;
    // Whether time may pass in the discrete state: false while a transition on an urgent
    // channel can be taken (Enabled, every integer guard and excluded condition true). Initial and
    // Successor let time elapse only where it may; every other computation of delays
    // (deadlocks, witness traces) asks this too.
    bool DelayAllowed(const int32_t* discrete) const;
    // The successor of (discrete, zone) by transition t into (outDiscrete, outZone); false
    // when it has none. entry receives the zone before time elapses, ops the clock
    // operations. Sets Error() (and returns false) when a clock would get a negative value.
    bool Successor(const int32_t* discrete, const Bound* zone, int t, int32_t* outDiscrete,
                   Bound* outZone, Bound* entry = nullptr, SStepOps* ops = nullptr) const;
    // Whether property p is hit in the state: a type-0 property holds somewhere in it, a
    // type-1 property fails somewhere in it. piece, when given, receives a non-empty
    // subzone where that happens. Other types are never hit.
    bool Hit(int p, const int32_t* discrete, const Bound* zone, Bound* piece = nullptr) const;

    // For a model with diagonal constraints: the (successor) zone split on every diagonal
    // constraint at the values of discrete, each part extrapolated by the maximal constants
    // and put back on its side of every diagonal; the non-empty parts into parts (reused).
    void SplitExtrapolate(const int32_t* discrete, const Bound* zone,
                          std::vector<std::vector<Bound>>& parts) const;

    const std::string& Error() const { return m_error; }

  private:
    bool ApplyInvariants(const int32_t* discrete, Bound* zone) const;

    const CZoneModel& m_model;
    int m_dim;
    mutable std::string m_error;
    mutable std::vector<uint8_t> m_activeScratch;  // clocks active after the step
    mutable std::vector<uint8_t> m_sourceActive;   // clocks active before it
};

}  // namespace tempa::zones
