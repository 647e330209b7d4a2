#include "check/PropertyChecker.h"

#include <algorithm>
#include <cstdio>
#include <string>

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

}  // namespace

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

        if (node.resets.empty()) {
            if (DelaysDecide(node.state, period, clocks, property, wanted, scratch))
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
            if (DelaysDecide(m_space.work, period, clocks, property, wanted, scratch))
                return 1 - undecided;
        }
    }
    return undecided;
}

bool CPropertyChecker::DelaysDecide(const CState& from, int period, const ClockMap& clocks,
                                    const CProperty& property, bool wanted, CState& scratch) {
    const int last = GetStateDelayLength(from, period, clocks);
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
