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

  private:
    const CZoneModel& m_model;
};

}  // namespace tempa::zones
