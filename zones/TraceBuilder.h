#pragma once
// Concrete witness runs for a path of the zone graph. The path's zones are computed
// again exactly (without extrapolation); a backward pass narrows each to the valuations
// from which the rest of the path and the property's part are still reachable; a forward
// pass then picks, step by step, the earliest admissible delay when it is allowed and
// otherwise the simplest rational inside the open interval of admissible delays.

#include <functional>
#include <optional>
#include <vector>

#include "zones/Trace.h"
#include "zones/ZoneModel.h"

namespace tempa::zones {

class CTraceBuilder {
  public:
    // model must outlive the builder.
    explicit CTraceBuilder(const CZoneModel& model) : m_model(model) {}

    // The run along path (transitions from the initial state) ending where property
    // (0-based) is hit: a type-0 property holds, a type-1 property fails. Nothing when the
    // path has no such run (which a path found by the search always has).
    std::optional<STrace> Build(int property, const std::vector<int>& path) const;
    // The valuations the run must end in, given the last state of the path (its exact zone,
    // not extrapolated): a non-empty subzone into piece and true, or false when there are
    // none.
    using CTarget = std::function<bool(const int32_t* discrete, const Bound* zone, Bound* piece)>;
    // The run along path ending in the target's piece; property (0-based) is only recorded
    // as the trace's property. Nothing when the path has no such run.
    std::optional<STrace> BuildTo(int property, const std::vector<int>& path,
                                  const CTarget& target) const;

    // One step of a path through pieces of zones: a transition, or (transition -1) a delay
    // into the next cell. cell, when not empty, is the constraint the valuations after the
    // step lie in; direct: reached from the step's entry (or, for a delay, from the
    // previous piece) by delaying inside the cell only; otherwise in any way.
    struct SPathStep {
        int transition = -1;
        bool direct = false;
        std::vector<SClockCut> cell;
    };
    // As BuildTo along such steps; start restricts the initial state the same way (its
    // transition unused). stepOf, when given, receives for each path step the trace step
    // it ends in (a delay goes into the next step that has jumps, or into the last one).
    std::optional<STrace> BuildAlong(int property, const SPathStep& start,
                                     const std::vector<SPathStep>& path, const CTarget& target,
                                     std::vector<int>* stepOf = nullptr) const;

  private:
    const CZoneModel& m_model;
};

}  // namespace tempa::zones
