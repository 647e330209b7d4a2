/*
 * Works out a linear right-hand side on a state and stores it in an integer variable or a clock.
 * Apply picks the kind of target from its id, lets Evaluate finish, and only then writes, so a
 * failed call leaves the state alone and x := x + 1 reads the old x. Output writes the assignment
 * to a profile file.
 */
#include "model/Assign.h"

#include <cstdint>

#include "model/GlobalCounters.h"
#include "model/KeyName.h"
#include "model/Profile.h"
#include "platform/Ticks.h"

namespace tempa {

namespace {

constexpr const char* kSection = "Jump%d";
constexpr const char* kKeyAssign = "Assign%d-%d";
constexpr const char* kKeyK = "K%d-%d-%d";
constexpr const char* kKeyV = "V%d-%d-%d";
constexpr const char* kKeyC = "C%d-%d";

// The slot of clock id when it lies inside the state's arrays, else -1.
int SlotOf(const CState& state, const ClockMap& clocks, int id) {
    const auto it = clocks.find(id);
    if (it == clocks.end() || it->second < 0) return -1;
    const size_t slot = static_cast<size_t>(it->second);
    // Both arrays are tested because Apply writes the value and the priority at the same slot.
    if (slot >= state.clockValues.size() || slot >= state.priorities.size()) return -1;
    return it->second;
}

// Ids 1..n name integer variables; every other id is looked up as a clock.
bool IsVariable(int id, int n) {
    return id >= 1 && id <= n;
}

}  // namespace

CAssign::CAssign() {
    Bump(gc::na0_Assign);
}

void CAssign::Clear() {
    Coef.clear();
    VarId.clear();
    Target = 0;
    Const = 0;
}

int CAssign::Evaluate(const CState& state, const ClockMap& clocks, bool& ok) const {
    ok = false;
    if (Coef.size() != VarId.size()) return 0;
    const int n = static_cast<int>(state.values.size());
    // Unsigned sums wrap where signed overflow would be undefined: 2147483647 + 1 comes back as
    // -2147483648.
    uint32_t sum = 0;  // 32-bit two's-complement arithmetic
    for (size_t i = 0; i < VarId.size(); ++i) {
        const int id = VarId[i];
        int value;
        // With values {4, 7} and clock 3 at 6, Const 5, Coef {2, -1} and VarId {1, 3} give 5 + 8 -
        // 6 = 7; id 3 is above n = 2, so it is a clock.
        if (IsVariable(id, n)) {
            value = state.values[id - 1];
        } else {
            const int slot = SlotOf(state, clocks, id);
            if (slot < 0) return 0;
            value = state.clockValues[slot];
        }
        sum += static_cast<uint32_t>(Coef[i]) * static_cast<uint32_t>(value);
    }
    ok = true;
    return static_cast<int32_t>(static_cast<uint32_t>(Const) + sum);
}

int CAssign::Apply(CState& state, const ClockMap& clocks, unsigned char priority) const {
    Bump(gc::na1_Apply);
    CScopedTimer t(Timer(gc::ta1_Apply));
    const int n = static_cast<int>(state.values.size());
    bool ok = false;
    if (IsVariable(Target, n)) {
        const int v = Evaluate(state, clocks, ok);
        if (!ok) {
            t.Cancel();
            return 1;
        }
        state.values[Target - 1] = v;
        return 0;
    }
    const int slot = SlotOf(state, clocks, Target);
    // Tested before Evaluate, so a skipped clock gives 0 even when the right-hand side could not
    // be computed.
    if (slot < 0) return 0;  // a clock that is not active here is not tracked
    const int v = Evaluate(state, clocks, ok);
    if (!ok) {
        t.Cancel();
        return 1;
    }
    state.clockValues[slot] = v;
    state.priorities[slot] = priority;
    return 0;
}

void CAssign::Output(int p, int j, int k, const std::string& path) const {
    const std::string section = KeyName(kSection, p);
    WriteProfileInt(section, KeyName(kKeyAssign, j, k), Target, path);
    // The longer length is used so that unequal lists are each written in full: 2 coefficients and
    // 1 id give K terms 1 and 2 but only V term 1.
    const size_t terms = Coef.size() > VarId.size() ? Coef.size() : VarId.size();
    for (size_t i = 0; i < terms; ++i) {
        const int m = static_cast<int>(i) + 1;
        if (i < Coef.size()) WriteProfileInt(section, KeyName(kKeyK, j, k, m), Coef[i], path);
        if (i < VarId.size()) WriteProfileInt(section, KeyName(kKeyV, j, k, m), VarId[i], path);
    }
    WriteProfileInt(section, KeyName(kKeyC, j, k), Const, path);
}

}  // namespace tempa
