// CNode construction, clearing and its section of the state-space file.

#include "engine/Node.h"

#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/ModelLookup.h"
#include "model/GlobalCounters.h"
#include "model/Profile.h"
#include "platform/ProfileStreamWriter.h"
#include "platform/Ticks.h"

namespace tempa {

namespace {

// The keys and value texts of a node section.
constexpr std::string_view kSectionPrefix = "Node";
constexpr std::string_view kLocationKey = "location";
constexpr std::string_view kValuePrefix = "+  ";
constexpr std::string_view kClockPrefix = "+  ( ";
constexpr std::string_view kClockSuffix = " )";
constexpr std::string_view kThetaKey = "theta";
constexpr std::string_view kResetPrefix = "clk_reset";
constexpr std::string_view kNextAtKey = "next_at";
constexpr std::string_view kCloseKey = "";
constexpr std::string_view kCloseValue = " ";

// The name of variable id, "" when the table has no such entry.
std::string_view VariableName(const CSystem& system, int id) {
    const CVariable* v = FindVariable(system.variables, id);
    return v ? std::string_view(v->Name) : std::string_view();
}

void AppendInt(std::string& out, int64_t v) {
    char digits[24];
    const auto r = std::to_chars(digits, digits + sizeof digits, v);
    out.append(digits, r.ptr);
}

// Builds the entries of a node section into reused buffers and hands each to
// set(key, value); the section name goes to begin(name) first. Shared by both writers
// so that the file and the stream get the same text.
template <typename Begin, typename Set>
void EmitSection(const CNode& node, int n, const ClockMap* clocks, const CSystem& system,
                 Begin&& begin, Set&& set) {
    // A node section is written per stored node: the buffers are kept across calls.
    static thread_local std::string key, value;
    const CState& state = node.state;
    key.assign(kSectionPrefix);
    AppendInt(key, n);
    begin(std::string_view(key));

    value.assign("(");
    for (int l : state.locations) {
        value.push_back(' ');
        AppendInt(value, l);
    }
    value.append(" )");
    set(kLocationKey, std::string_view(value));

    for (size_t i = 0; i < state.values.size(); ++i) {
        key.assign(kValuePrefix).append(VariableName(system, static_cast<int>(i) + 1));
        value.clear();
        AppendInt(value, state.values[i]);
        set(std::string_view(key), std::string_view(value));
    }

    if (clocks) {
        for (const auto& [id, slot] : *clocks) {
            // A slot outside the arrays has no value to print.
            if (slot < 0 || static_cast<size_t>(slot) >= state.clockValues.size() ||
                static_cast<size_t>(slot) >= state.priorities.size())
                continue;
            key.assign(kClockPrefix).append(VariableName(system, id)).append(kClockSuffix);
            value.assign("(");
            AppendInt(value, state.clockValues[slot]);
            value.push_back(' ');
            AppendInt(value, state.priorities[slot]);
            value.push_back(')');
            set(std::string_view(key), std::string_view(value));
        }
    }

    value.clear();
    AppendInt(value, node.theta);
    set(kThetaKey, std::string_view(value));
    for (size_t k = 0; k < node.resets.size(); ++k) {
        key.assign(kResetPrefix);
        AppendInt(key, static_cast<int>(k) + 1);
        value.assign(VariableName(system, node.resets[k])).push_back(' ');
        set(std::string_view(key), std::string_view(value));
    }
    if (node.next_at != -1) {
        value.clear();
        AppendInt(value, node.next_at);
        set(kNextAtKey, std::string_view(value));
    }
    set(kCloseKey, kCloseValue);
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
    resets.assign(jump.resets.begin(), jump.resets.end());
}

CNode::CNode(const CState& from, int theta_, const CJump& jump1, const CJump& jump2) {
    Bump(gc::nd0_Node);
    CScopedTimer t(Timer(gc::td0_Node));
    state = from;
    theta = theta_;
    next_at = -1;
    resets.assign(jump1.resets.begin(), jump1.resets.end());
    resets.insert(resets.end(), jump2.resets.begin(), jump2.resets.end());
}

void CNode::Clear() {
    state.Clear();
    theta = 0;
    resets.clear();
}

void CNode::Output(int n, const std::string& path, const ClockMap* clocks,
                   const CSystem& system) const {
    std::string section;
    EmitSection(
        *this, n, clocks, system, [&](std::string_view name) { section.assign(name); },
        [&](std::string_view key, std::string_view value) {
            WriteProfileString(section, key, value, path);
        });
}

void CNode::Output(int n, CProfileStreamWriter& out, const ClockMap* clocks,
                   const CSystem& system) const {
    EmitSection(
        *this, n, clocks, system, [&](std::string_view name) { out.BeginSection(name); },
        [&](std::string_view key, std::string_view value) { out.Set(key, value); });
}

}  // namespace tempa
