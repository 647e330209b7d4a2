#pragma once
// The network of a CSystem prepared for the zone graph: guards and invariants split into
// integer conditions and zone constraints, assignments into integer and clock updates,
// the synchronised transitions enumerated in the order the delay-line generation tries
// them, the extrapolation bounds, and the properties' atoms as zone constraints.
//
// A symbolic state is a discrete part (the location of every process, 1-based as in the
// model, then the integer values) and a zone over the clocks; the zone's index k stands
// for the clock with variable id VarNumber + k.

#include <cstdint>
#include <string>
#include <vector>

#include "model/System.h"
#include "zones/Dbm.h"
#include "zones/Trace.h"

namespace tempa::zones {

// One linear integer term: coefficient times the value of integer variable `var`
// (0-based position in the values).
struct SIntTerm {
    int32_t coef = 0;
    int var = 0;
};

// x_i - x_j bounded by constant + sum of terms, strict or not.
struct SZoneAtom {
    int i = 0;
    int j = 0;
    bool strict = false;
    int32_t constant = 0;
    std::vector<SIntTerm> terms;
};

// sum of terms R B over integer variables only (the delay-line rules: 32-bit wrap, an R
// outside 1..6 holds).
struct SIntCondition {
    std::vector<SIntTerm> terms;
    int R = 0;
    int32_t B = 0;
};

struct SCondition {
    std::vector<SIntCondition> ints;
    std::vector<SZoneAtom> zone;
};

// Target := Const + sum of integer terms. A clock target is the zone index; an integer
// target the value position. ok is false when the model's lists differ in length (the
// assignment then never takes place, as in the delay-line generation).
struct SUpdate {
    bool clock = false;
    int target = 0;
    int32_t constant = 0;
    std::vector<SIntTerm> terms;
    bool ok = true;
};

struct SJumpInfo {
    const CJump* jump = nullptr;
    int process = 0;   // 0-based
    int location = 0;  // 0-based source
    int position = 0;  // position in the source's jumps
    int to = 0;        // 1-based target as in the model
    SCondition guard;
    std::vector<SUpdate> updates;
};

// The jumps taken together: one unsynchronised jump, a binary pair (sender first) or a
// broadcast sender with its receivers in match order.
//
// A broadcast on a missable channel (CZoneOnly) is one transition per choice, for every
// receiving process, of "joins by jump r" or "stays out"; a process stays out either
// outside every location with a receiving jump (absent) or in one (partners) with every
// receiving jump there disabled: one negated atom of each of their guards (excluded). The
// transitions of one sender jump cover its guard exactly; where several fit, the
// receivers that join are the same.
struct STransition {
    std::vector<int> jumps;  // indices into CZoneModel::jumps
    // For a pair or a broadcast: (process, location) the partners must be in, 0-based.
    std::vector<std::pair<int, int>> partners;
    // (process, location) a process must not be in, 0-based.
    std::vector<std::pair<int, int>> absent;
    // Conditions beyond the jumps' guards, decided like them on the source.
    SCondition excluded;
};

// A property atom as a union of alternatives, each a conjunction of at most two zone
// constraints; a discrete atom is decided on the discrete part.
struct SPropAtom {
    int kind = 0;  // 1 integer, 2 clock, 3 location, other: false
    bool negated = false;
    int var = 0;       // value position (kind 1) or zone index (kind 2)
    int process = 0;   // 0-based (kind 3)
    int location = 0;  // 1-based (kind 3)
    int rel = 0;
    int32_t num = 0;
    int clockVarId = 0;  // kind 2: the clock's variable id, for activity
};

struct SPropTerm {
    std::vector<SPropAtom> atoms;
};

struct SPropertyInfo {
    int type = 0;
    std::vector<SPropTerm> terms;
};

class CZoneModel {
  public:
    // Prepares system (which must outlive the model). Reads system only.
    explicit CZoneModel(const CSystem& system);

    // Empty when every constraint is a zone constraint; otherwise the message naming the
    // first location or jump whose constraint or assignment is not.
    const std::string& Refusal() const { return m_refusal; }
    bool HasDiagonals() const { return m_hasDiagonals; }

    const CSystem& System() const { return m_system; }
    int Dim() const { return m_dim; }
    int Processes() const { return static_cast<int>(m_system.processes.size()); }
    int Values() const { return m_values; }
    // Locations then values.
    int DiscreteSize() const { return Processes() + m_values; }

    // The initial discrete part and the initial clock values (zone indices 1..Dim-1).
    const std::vector<int32_t>& InitialDiscrete() const { return m_initialDiscrete; }
    const std::vector<int32_t>& InitialClocks() const { return m_initialClocks; }

    // Extrapolation bounds per zone index (index 0: 0).
    const std::vector<int32_t>& Lower() const { return m_lower; }
    const std::vector<int32_t>& Upper() const { return m_upper; }
    // The bounds that matter in the location vector of discrete (the standard static
    // analysis: a location's bounds include those of every location its process reaches by
    // jumps that do not assign the clock), at most Lower and Upper. n entries each.
    void LocalBounds(const int32_t* discrete, int32_t* L, int32_t* U) const;
    // Bounds used with diagonals: max of L and U and every diagonal constant.
    const std::vector<int32_t>& Maximum() const { return m_maximum; }
    // The diagonal constraints of guards and invariants (integer terms evaluated in each
    // discrete part; kept as atoms).
    const std::vector<SZoneAtom>& Diagonals() const { return m_diagonals; }

    // Whether clock (zone index) is active with the locations of discrete.
    bool IsActive(const int32_t* discrete, int clock) const;
    // active[k] = 1 for every clock k active with the locations of discrete, else 0 (Dim
    // entries; entry 0 untouched).
    void ActiveSet(const int32_t* discrete, uint8_t* active) const;
    const SCondition& Invariant(int process, int location) const {
        return m_invariants[m_locationBase[process] + location];
    }
    // Transitions started by process from location (0-based), in the order they are tried.
    const std::vector<int>& Started(int process, int location) const {
        return m_started[m_locationBase[process] + location];
    }
    // The transitions of Started(process, location) on urgent channels: while one of them
    // can be taken (partners in place, integer guards true; they have no clock guards),
    // time cannot pass.
    const std::vector<int>& UrgentStarted(int process, int location) const {
        return m_urgentStarted[m_locationBase[process] + location];
    }
    // Whether any transition is on an urgent channel.
    bool HasUrgent() const { return m_hasUrgent; }
    const std::vector<SJumpInfo>& Jumps() const { return m_jumps; }
    const std::vector<STransition>& Transitions() const { return m_transitions; }
    const std::vector<SPropertyInfo>& Properties() const { return m_properties; }
    // The clocks (zone indices) active in some location of process at location.
    const std::vector<int>& ActiveClocks(int process, int location) const {
        return m_active[m_locationBase[process] + location];
    }
    // "Name" of a clock (zone index), of an integer value position, of a location.
    const std::string& ClockName(int clock) const;
    const std::string& ValueName(int value) const;

  private:
    bool CompileCondition(const CConjunction& conjunction, SCondition& out);
    bool CompileUpdate(const CAssign& assign, SUpdate& out);
    void Refuse(const std::string& message);
    void Prepare();
    void PrepareUrgent();
    // The transitions of the missable broadcast sender self (a jump index) with the
    // receiving jumps receivers (jump indices, match order) into m_transitions and started.
    void AddMissable(int self, const std::vector<int>& receivers, std::vector<int>& started);
    bool IsMissableReceiver(const SJumpInfo& info) const;
    void PrepareProperties();
    void ComputeBounds();
    void NoteBound(const SZoneAtom& atom, int32_t* L, int32_t* U);
    void ComputeLocalBounds();

    const CSystem& m_system;
    std::string m_refusal;
    bool m_hasDiagonals = false;
    bool m_hasUrgent = false;
    int m_dim = 1;
    int m_values = 0;
    int m_firstClockId = 1;
    std::vector<int> m_locationBase;
    std::vector<SCondition> m_invariants;
    std::vector<std::vector<int>> m_active;
    std::vector<std::vector<int>> m_started;
    std::vector<std::vector<int>> m_urgentStarted;
    std::vector<SJumpInfo> m_jumps;
    std::vector<STransition> m_transitions;
    std::vector<SPropertyInfo> m_properties;
    std::vector<int32_t> m_initialDiscrete;
    std::vector<int32_t> m_initialClocks;
    std::vector<int32_t> m_lower;
    std::vector<int32_t> m_upper;
    std::vector<int32_t> m_maximum;
    std::vector<int32_t> m_propLower, m_propUpper;    // from the properties' constants
    std::vector<int32_t> m_localLower, m_localUpper;  // Dim entries per location
    std::vector<SZoneAtom> m_diagonals;
};

// The value of an atom's bound constant in the discrete part (32-bit wrap as the model's
// arithmetic), as a bound.
Bound AtomBound(const SZoneAtom& atom, const int32_t* values);
// Whether left rel right holds for a relation code (1 ==, 2 <, 3 <=, 4 >, 5 >=, 6 !=);
// other codes give unknown.
bool CompareRelation(int64_t left, int rel, int64_t right, bool unknown);
// Whether an integer condition holds on the values (an unknown relation holds).
bool HoldsInt(const SIntCondition& condition, const int32_t* values);
// The value of an update's right-hand side (32-bit wrap).
int32_t UpdateValue(const SUpdate& update, const int32_t* values);
// The zone constraints of a clock atom (rel applied to the clock's value; negation
// already applied): one or two alternatives, each one constraint (i, j, bound).
struct SClockCut {
    int i = 0;
    int j = 0;
    Bound b = kInfinity;
};
// Alternatives whose union is the atom (negated when negate): appended to out, each
// alternative a conjunction of up to two cuts. Returns the number of alternatives.
int ClockAtomAlternatives(int clock, int rel, int32_t num, bool negate,
                          std::vector<std::vector<SClockCut>>& out);
// The atom that holds exactly where atom does not (x_j - x_i bounded by the negated value,
// strictness flipped).
SZoneAtom NegatedAtom(const SZoneAtom& atom);
// The condition that holds exactly where condition does not; false when it always holds
// (an unknown relation).
bool NegatedCondition(const SIntCondition& condition, SIntCondition& out);
// Whether transition t's own conditions (excluded) hold: its integer parts on values, its
// zone atoms intersected into zone (dim). False when either fails or the zone empties.
bool ConstrainExcluded(const STransition& t, const int32_t* values, Bound* zone, int dim);

}  // namespace tempa::zones
