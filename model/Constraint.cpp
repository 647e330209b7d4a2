#include "model/Constraint.h"

#include <cstdint>

#include "model/KeyName.h"
#include "model/Profile.h"
#include "model/Relation.h"

namespace tempa {

namespace {

// Key formats of one constraint in the echo, and the sections of its two kinds.
constexpr const char* kKeyR = "R%d-%d";
constexpr const char* kKeyB = "B%d-%d";
constexpr const char* kKeyVarId = "VarId%d-%d-%d";
constexpr const char* kKeyCoef = "Coef%d-%d-%d";
constexpr const char* kKeyVarMin = "VarMin%d-%d-%d";
constexpr const char* kKeyVarMax = "VarMax%d-%d-%d";
constexpr const char* kSectionOfKind[] = {"Location%d", "Jump%d"};

// Decides c over the valuation that find(id, value) gives (false when id has none).
template <class Find>
int Decide(const CConstraint& c, int n, int mode, const Find& find) {
    uint32_t sum = 0;  // 32-bit two's-complement sum
    const size_t terms = c.VarId.size() < c.Coef.size() ? c.VarId.size() : c.Coef.size();
    for (size_t i = 0; i < terms; ++i) {
        const int id = c.VarId[i];
        if (mode == 1 && id > n) continue;
        int value = 0;
        if (!find(id, value)) return 0;
        if (id > n) {
            if (i < c.VarMin.size() && value < c.VarMin[i]) return 0;
            if (i < c.VarMax.size() && value > c.VarMax[i]) return 0;
        }
        sum += static_cast<uint32_t>(c.Coef[i]) * static_cast<uint32_t>(value);
    }
    return Compare(static_cast<int32_t>(sum), c.R, c.B, 1);
}

}  // namespace

void CConstraint::Clear() {
    VarId.clear();
    Coef.clear();
    VarMax.clear();
    VarMin.clear();
}

int CConstraint::IsSatisfy(const Valuation& valuation, int n, int mode) const {
    return Decide(*this, n, mode, [&valuation](int id, int& value) {
        const auto it = valuation.find(id);
        if (it == valuation.end()) return false;
        value = it->second;
        return true;
    });
}

int CConstraint::IsSatisfy(const CState& state, const ClockMap& clocks, int mode) const {
    const int n = static_cast<int>(state.values.size());
    // The valuation of the state form holds 1..n from values and, in mode 2, every clock
    // of the map not already present; a slot outside the arrays contributes nothing.
    return Decide(*this, n, mode, [&](int id, int& value) {
        if (id >= 1 && id <= n) {
            value = state.values[id - 1];
            return true;
        }
        if (mode != 2) return false;
        const auto it = clocks.find(id);
        if (it == clocks.end() || it->second < 0 ||
            static_cast<size_t>(it->second) >= state.clockValues.size())
            return false;
        value = state.clockValues[it->second];
        return true;
    });
}

void CConstraint::Output(int p, int kind, int item, int k, const std::string& path) const {
    if (kind != 1 && kind != 2) return;
    const std::string section = KeyName(kSectionOfKind[kind - 1], p);
    if (const char* text = RelationText(R))
        WriteProfileString(section, KeyName(kKeyR, item, k), text, path);
    WriteProfileInt(section, KeyName(kKeyB, item, k), B, path);
    for (size_t i = 0; i < VarId.size(); ++i) {
        const int m = static_cast<int>(i) + 1;
        WriteProfileInt(section, KeyName(kKeyVarId, item, k, m), VarId[i], path);
        if (i < Coef.size()) WriteProfileInt(section, KeyName(kKeyCoef, item, k, m), Coef[i], path);
        if (i < VarMin.size())
            WriteProfileInt(section, KeyName(kKeyVarMin, item, k, m), VarMin[i], path);
        if (i < VarMax.size())
            WriteProfileInt(section, KeyName(kKeyVarMax, item, k, m), VarMax[i], path);
    }
}

}  // namespace tempa
