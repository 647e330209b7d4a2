#pragma once
// The zone engine's own queries, read from the "ZoneQuery" sections of a compiled model
// file (the property compiler writes them; the checkers of the "Property" sections never
// read them): E<> and A[] with the atom deadlock, A<>, E[] and leads-to.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/Property.h"
#include "zones/Trace.h"

namespace tempa::zones {

// The types as the file numbers them; each keeps the formula the search looks for.
enum EQueryType : int {
    kQueryReachDeadlock = 2,  // E<> phi; first: phi. Holds when a reachable state has phi.
    kQueryInvDeadlock = 3,    // A[] phi; first: not phi. Holds when none has not phi.
    kQueryEventually = 4,     // A<> phi; first: not phi. Holds when no run stays in not phi.
    kQueryAlways = 5,         // E[] phi; first: phi. Holds when some run stays in phi.
    kQueryLeadsTo = 6,        // phi --> psi; first: phi, second: not psi.
};

struct SQueryAtom {
    int kind = 0;  // 1 integer, 2 clock, 3 location, 4 deadlock
    bool negated = false;
    int var = 0;  // variable id (kinds 1, 2) or 1-based process (kind 3)
    int num = 0;  // constant (kinds 1, 2) or 1-based location (kind 3)
    int rel = 0;  // 1 == 2 < 3 <= 4 > 5 >= 6 !=
};

using SQueryTerm = std::vector<SQueryAtom>;

struct SZoneQuery {
    int type = 0;
    std::string text;  // the property as written
    std::vector<SQueryTerm> first;
    std::vector<SQueryTerm> second;
};

// The queries of the compiled model file at path, in file order (none when it has no
// "ZoneQuery" section). Reads path only; an atom of another kind is kept as written
// (decided false).
std::vector<SZoneQuery> ReadZoneQueries(const std::string& path);

// A property of type 0 whose terms are terms without their deadlock atoms, for the
// zone model's atoms (the deadlock atoms are decided by the search itself).
CProperty PropertyOfTerms(const std::vector<SQueryTerm>& terms);

// Whether some atom of terms compares a clock.
bool HasClockAtom(const std::vector<SQueryTerm>& terms);

}  // namespace tempa::zones

namespace tempa::zones {

// What the search decided for one query.
struct SQueryOutcome {
    bool decided = false;  // false: refused or stopped before it was decided
    bool holds = false;
    std::string refusal;  // why it was not decided, when it was refused
    // A witness (E<> TRUE, E[] TRUE) or counterexample (A[] FALSE, A<> FALSE, --> FALSE)
    // when one was built; liveness traces are lassos (STrace::loopStart).
    std::optional<STrace> trace;
};

struct SQueryLimits {
    uint64_t maxStates = 0;  // 0: none; per search
    double maxSeconds = 0;   // 0: none; per search
};

struct SQueryStatistics {
    uint64_t stored = 0;  // symbolic states stored, summed over the searches
    uint64_t visited = 0;
    double timeMs = 0;
};

}  // namespace tempa::zones
