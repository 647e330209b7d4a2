// CNode construction, clearing and its section of the state-space file.

#include "engine/Node.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "engine/ModelLookup.h"
#include "model/GlobalCounters.h"
#include "model/Profile.h"
#include "platform/Ticks.h"

namespace tempa {

namespace {

// The keys and value formats of a node section.
constexpr const char* kSection = "Node%d";
constexpr const char* kLocationKey = "location";
constexpr const char* kValueKey = "+  %s";
constexpr const char* kClockKey = "+  ( %s )";
constexpr const char* kClockValue = "(%d %u)";
constexpr const char* kThetaKey = "theta";
constexpr const char* kResetKey = "clk_reset%d";
constexpr const char* kResetValue = "%s ";
constexpr const char* kNextAtKey = "next_at";
constexpr const char* kCloseKey = "";
constexpr const char* kCloseValue = " ";

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    const int n = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string out(n > 0 ? static_cast<size_t>(n) : 0, '\0');
    if (n > 0) std::vsnprintf(out.data(), out.size() + 1, format, again);
    va_end(again);
    return out;
}

// The name of variable id, "" when the table has no such entry.
const char* VariableName(const CSystem& system, int id) {
    const CVariable* v = FindVariable(system.variables, id);
    return v ? v->Name.c_str() : "";
}

}  // namespace

CNode::CNode() {
    Bump(gc::nd0_Node);
    state.Clear();
}

CNode::CNode(const CState& from, int theta_, const CJump& jump) {
    Bump(gc::nd0_Node);
    CScopedTimer t(Timer(gc::td0_Node));
    // The member state is default-constructed (counting its ns0_State) and then assigned.
    state = from;
    theta = theta_;
    next_at = -1;
    resets = jump.resets;
}

CNode::CNode(const CState& from, int theta_, const CJump& jump1, const CJump& jump2) {
    Bump(gc::nd0_Node);
    CScopedTimer t(Timer(gc::td0_Node));
    state = from;
    theta = theta_;
    next_at = -1;
    resets = jump1.resets;
    resets.insert(resets.end(), jump2.resets.begin(), jump2.resets.end());
}

void CNode::Clear() {
    state.Clear();
    theta = 0;
    resets.clear();
}

void CNode::Output(int n, const std::string& path, const ClockMap* clocks,
                   const CSystem& system) const {
    const std::string section = Format(kSection, n);

    std::string location = "(";
    for (int l : state.locations) location += Format(" %d", l);
    location += " )";
    WriteProfileString(section, kLocationKey, location, path);

    for (size_t i = 0; i < state.values.size(); ++i)
        WriteProfileInt(section, Format(kValueKey, VariableName(system, static_cast<int>(i) + 1)),
                        state.values[i], path);

    if (clocks) {
        for (const auto& [id, slot] : *clocks) {
            // A slot outside the arrays has no value to print.
            if (FindSlot(*clocks, id, state) < 0) continue;
            WriteProfileString(
                section, Format(kClockKey, VariableName(system, id)),
                Format(kClockValue, state.clockValues[slot], unsigned{state.priorities[slot]}),
                path);
        }
    }

    WriteProfileInt(section, kThetaKey, theta, path);
    for (size_t k = 0; k < resets.size(); ++k)
        WriteProfileString(section, Format(kResetKey, static_cast<int>(k) + 1),
                           Format(kResetValue, VariableName(system, resets[k])), path);
    if (next_at != -1) WriteProfileInt(section, kNextAtKey, next_at, path);
    WriteProfileString(section, kCloseKey, kCloseValue, path);
}

}  // namespace tempa
