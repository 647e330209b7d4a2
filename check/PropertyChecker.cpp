#include "check/PropertyChecker.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "model/GlobalCounters.h"
#include "platform/MessageBox.h"

namespace tempa {

namespace {

// Indexed by the verdict (0 FALSE, 1 TRUE).
constexpr const char* kVerdictText[2] = {"OK,Property No.%d-FALSE", "OK,Property No.%d-TRUE"};
constexpr const char* kBadTypeText = "ERROR.CheckEach()";

std::string VerdictText(int number, int verdict) {
    char text[64];
    std::snprintf(text, sizeof text, kVerdictText[verdict == 1 ? 1 : 0], number);
    return text;
}

// The properties-only run rebinds the space to whatever model was read last while the
// nodes stay from an earlier generation, so a node may not fit the bound model. Such a
// node is skipped: the location-vector index and the delay bounds read the model's
// lists at the positions the state names.
bool FitsModel(const CState& state, const CSystem& system) {
    if (system.ProcessNumber < 0 || state.locations.size() != system.processes.size() ||
        state.locations.size() != static_cast<size_t>(system.ProcessNumber))
        return false;
    for (size_t i = 0; i < state.locations.size(); ++i) {
        const int location = state.locations[i];
        if (location < 1 || static_cast<size_t>(location) > system.processes[i].locations.size())
            return false;
    }
    return system.VarNumber >= 0 && state.values.size() == static_cast<size_t>(system.VarNumber) &&
           state.clockValues.size() == state.priorities.size();
}

bool FitsClockMap(const CState& state, const ClockMap& clocks, const CSystem& system) {
    for (const auto& [id, slot] : clocks) {
        if (id < 1 || static_cast<size_t>(id) > system.variables.size()) return false;
        if (slot < 0 || static_cast<size_t>(slot) >= state.clockValues.size()) return false;
    }
    return true;
}

// The atom kinds whose truth no delay changes: a delay moves clocks only, never the
// locations or the integer variables.
constexpr int kVariableAtom = 1;
constexpr int kClockAtom = 2;
constexpr int kLocationAtom = 3;

bool FixedAtom(const CAtomProperty& atom) {
    return atom.Typ == kVariableAtom || atom.Typ == kLocationAtom;
}

}  // namespace

int CPropertyChecker::FixedTruth(const CProperty& property, const CState& state,
                                 const ClockMap& clocks) {
    for (const CAtomConjunction& term : property.terms) {
        // A term is decided by its atoms in order up to the first false one. A clock atom
        // shows nothing either way, so a false fixed atom behind clock and fixed atoms
        // makes the term false on every state of the node; all atoms fixed and true make
        // it true there. An atom of another kind shows a box when it is reached.
        int truth = 1;
        for (const CAtomProperty& atom : term.atoms) {
            if (atom.Typ == kClockAtom) {
                truth = -1;
                continue;
            }
            if (!FixedAtom(atom)) {
                truth = -1;
                break;
            }
            if (atom.isSatisfy(state, clocks) == 0) {
                truth = 0;
                break;
            }
        }
        // The first true term ends the evaluation; the false ones before it showed
        // nothing.
        if (truth != 0) return truth;
    }
    return 0;
}

int CPropertyChecker::CheckAll() {
    m_space.verdicts.clear();
    const CSystem* system = m_space.system;
    if (!system || system->PropNum == 0) return 0;
    // Only the properties read are checked: the file may state more than it holds.
    const size_t count = system->PropNum < 0 ? 0
                                             : std::min(static_cast<size_t>(system->PropNum),
                                                        system->properties.size());
    for (size_t i = 0; i < count; ++i) {
        const int verdict = CheckEach(system->properties[i]);
        InformationBox(VerdictText(static_cast<int>(i) + 1, verdict));
        m_space.verdicts.push_back(verdict);
    }
    return 1;
}

int CPropertyChecker::CheckEach(const CProperty& property) {
    const int type = property.PropType;
    if (type != 0 && type != 1) {
        InformationBox(kBadTypeText);
        return 0;
    }
    CState scratch;
    // Type 0 stops at the first state that holds it, type 1 at the first that does not.
    const bool wanted = type == 0;
    const int undecided = wanted ? 0 : 1;
    const CSystem* system = m_space.system;
    if (!system) return undecided;
    const std::vector<CVariable>& variables = system->variables;

    CNode node(kNoCount);  // each stored node decoded in turn
    for (size_t n = 0; n < m_space.passed.size(); ++n) {
        m_space.passed.Get(n, node);
        if (!FitsModel(node.state, *system)) continue;
        const auto found = m_space.clockMaps.find(m_space.GetHashIndex(node.state));
        if (found == m_space.clockMaps.end()) continue;
        const ClockMap& clocks = found->second;
        if (!FitsClockMap(node.state, clocks, *system)) continue;
        const int period = node.state.GetPeriod();
        // A property whose truth on this node's states cannot be the wanted one needs
        // no state built: every delay range is walked for its bounds only.
        const int fixed = FixedTruth(property, node.state, clocks);
        const bool futile = fixed >= 0 && (fixed == 1) != wanted;

        if (node.resets.empty()) {
            if (DelaysDecide(node.state, period, clocks, property, wanted, futile, scratch))
                return 1 - undecided;
            continue;
        }
        // Jump moments: theta of them, or, for an unbounded (or empty) window, every
        // moment up to the held-clock delay bound (none when it is -1).
        const int moments = node.theta > 0
                                ? node.theta
                                : node.state.GetDelayLen_AA(variables, node.resets, clocks) + 1;
        for (int d = 0; d < moments; ++d) {
            m_space.work.NextByDelay_AA(node.state, d, node.resets, period, clocks, variables);
            if (DelaysDecide(m_space.work, period, clocks, property, wanted, futile, scratch))
                return 1 - undecided;
        }
    }
    return undecided;
}

bool CPropertyChecker::DelaysDecide(const CState& from, int period, const ClockMap& clocks,
                                    const CProperty& property, bool wanted, bool futile,
                                    CState& scratch) {
    const int last = GetStateDelayLength(from, period, clocks);
    if (futile) {
        // The delays would be built by NextByDelay (it shows nothing and counts one
        // ns1_NByDelay each) and tested without effect: only their count is kept.
        if (last >= 0) g_counters[gc::ns1_NByDelay] += static_cast<uint32_t>(last) + 1u;
        return false;
    }
    const std::vector<CVariable>& variables = m_space.system->variables;
    for (int j = 0; j <= last; ++j) {
        scratch.NextByDelay(from, j, period, clocks, variables);
        if ((property.isSatisfy(scratch, clocks) == 1) == wanted) return true;
    }
    return false;
}

int CPropertyChecker::GetStateDelayLength(const CState& state, int period, const ClockMap& clocks) {
    if (state.clockValues.empty()) return 0;
    if (!m_space.system) return -1;
    const int bound = m_space.GetDelayLength(state, period, clocks);
    if (bound != -1) return bound;
    return state.GetDelayLengthInState(m_space.system->variables, period, clocks);
}

}  // namespace tempa
