#pragma once
// The sizes and scratch buffers of one owner of a sharded zone search (threads or MPI
// ranks): a packed state is dsize discrete values, cells zone bounds and three words
// (parent owner, parent id, transition); the scratch zones, discrete parts and bounds are
// reused for every successor, never reallocated in the search loop.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "zones/Dbm.h"
#include "zones/ZoneModel.h"

namespace tempa::zones {

struct COwnerScratch {
    // Sizes for model's zones and discrete parts; one outbox per owner of owners.
    COwnerScratch(const CZoneModel& model, int owners)
        : n(model.Dim()),
          cells(static_cast<size_t>(n) * static_cast<size_t>(n)),
          dsize(model.DiscreteSize()),
          words(static_cast<size_t>(dsize) + cells + 3),
          lu(2 * static_cast<size_t>(n)),
          current(cells),
          next(cells),
          currentDiscrete(static_cast<size_t>(dsize)),
          nextDiscrete(static_cast<size_t>(dsize)),
          outbox(static_cast<size_t>(owners)) {}

    int n = 1;
    size_t cells = 1;
    int dsize = 0;
    size_t words = 0;  // one packed state: discrete, zone, parent owner and id, transition
    std::vector<int32_t> lu;
    std::vector<Bound> current, next;
    std::vector<int32_t> currentDiscrete, nextDiscrete;
    std::vector<std::vector<int32_t>> outbox;  // per owner, states for it
};

}  // namespace tempa::zones
