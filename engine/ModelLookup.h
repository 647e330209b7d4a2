#pragma once
// Bounds-checked access to the model and to a state's clock slots for the engine. The
// model comes from a file and a state from a jump, so a location number, a process number
// or a slot can lie outside its list; these helpers turn such a reference into "absent"
// so that every caller treats it like a missing location or clock instead of reading
// outside a list.

#include <algorithm>
#include <cstddef>

#include "model/State.h"
#include "model/System.h"

namespace tempa {

// Processes that both the count and the list know about.
inline int ProcessCount(const CSystem& system) {
    const int listed = static_cast<int>(std::min<size_t>(system.processes.size(), 0x7fffffff));
    return std::clamp(system.ProcessNumber, 0, listed);
}

// Location number loc (1-based) of process proc (1-based), or nullptr when either lies
// outside its list.
inline const CLocation* FindLocation(const CSystem& system, int proc, int loc) {
    if (proc < 1 || proc > ProcessCount(system)) return nullptr;
    const auto& locations = system.processes[proc - 1].locations;
    if (loc < 1 || static_cast<size_t>(loc) > locations.size()) return nullptr;
    return &locations[loc - 1];
}

// The current location of process proc (1-based) in state, or nullptr when the state has
// no entry for it or the entry names no location.
inline const CLocation* CurrentLocation(const CSystem& system, const CState& state, int proc) {
    if (proc < 1 || static_cast<size_t>(proc) > state.locations.size()) return nullptr;
    return FindLocation(system, proc, state.locations[proc - 1]);
}

// The slot of clock id in clocks when it lies inside state's clock arrays, else -1.
inline int FindSlot(const ClockMap& clocks, int id, const CState& state) {
    const auto it = clocks.find(id);
    if (it == clocks.end() || it->second < 0) return -1;
    const size_t slot = static_cast<size_t>(it->second);
    if (slot >= state.clockValues.size() || slot >= state.priorities.size()) return -1;
    return it->second;
}

// The variable with id (1-based), or nullptr outside the table.
inline const CVariable* FindVariable(const std::vector<CVariable>& variables, int id) {
    if (id < 1 || static_cast<size_t>(id) > variables.size()) return nullptr;
    return &variables[id - 1];
}

}  // namespace tempa
