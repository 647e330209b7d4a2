/*
 * Decides a conjunction of linear constraints and writes it out as an invariant or a guard.
 * Constraints are filed by relation into an upper and a lower list, and both IsSatisfy forms hand
 * DecideAll a callable that evaluates one constraint. The two empty flags, not the list sizes,
 * determine which lists are consulted, so whoever adds constraints must also set the flags.
 */
#include "model/Conjunction.h"

#include "model/GlobalCounters.h"
#include "model/KeyName.h"
#include "model/Profile.h"
#include "model/Relation.h"
#include "platform/Ticks.h"

namespace tempa {

namespace {

// Where kind 1 (invariant) and kind 2 (guard) are written.
struct SConjunctionKeys {
    const char* section;
    const char* key;
};
constexpr SConjunctionKeys kKeysOfKind[] = {{"Location%d", "Invariant%d"}, {"Jump%d", "Guard%d"}};

// True when list holds a constraint that decide rejects; in mode 1 constraints whose
// first id is a clock are not examined.
template <class DecideOne>
bool AnyFails(const std::vector<CConstraint>& list, int n, int mode, const DecideOne& decide) {
    for (const CConstraint& c : list) {
        // Only the first id is tested: with n = 3, a constraint starting with id 4 is skipped,
        // while one starting with id 2 is still decided. A constraint without ids also reaches
        // decide.
        if (mode == 1 && !c.VarId.empty() && c.VarId.front() > n) continue;
        if (decide(c) == 0) return true;
    }
    return false;
}

template <class DecideOne>
int DecideAll(const CConjunction& conj, int n, int mode, const DecideOne& decide) {
    if (conj.upperEmpty != 0 && conj.lowerEmpty != 0) return 1;
    // A list whose flag is nonzero is ignored even if it holds constraints; the first failing
    // constraint settles the result.
    if (conj.upperEmpty == 0 && AnyFails(conj.upper, n, mode, decide)) return 0;
    if (conj.lowerEmpty == 0 && AnyFails(conj.lower, n, mode, decide)) return 0;
    return 1;
}

}  // namespace

CConjunction::CConjunction() {
    Bump(gc::nc0_Conjun);
}

void CConjunction::Clear() {
    upper.clear();
    lower.clear();
}

void CConjunction::AddConstraint(const CConstraint& c) {
    switch (c.R) {
        case kRelLess:
        case kRelLessEqual:
            upper.push_back(c);
            break;
        case kRelGreater:
        case kRelGreaterEqual:
            lower.push_back(c);
            break;
        case kRelEqual:
        case kRelNotEqual:
            lower.push_back(c);
            upper.push_back(c);
            break;
        default:
            break;
    }
}

int CConjunction::IsSatisfy(const Valuation& valuation, int n, int mode) const {
    return DecideAll(*this, n, mode,
                     [&](const CConstraint& c) { return c.IsSatisfy(valuation, n, mode); });
}

int CConjunction::IsSatisfy(const CState& state, const ClockMap& clocks, int mode) const {
    Bump(gc::nc1_IsSatisfy);
    CScopedTimer t(Timer(gc::tc1_IsSatisfy));
    // Ids 1..n are variables and larger ids are clocks, so the variable count is the boundary that
    // mode 1 tests against.
    const int n = static_cast<int>(state.values.size());
    return DecideAll(*this, n, mode,
                     [&](const CConstraint& c) { return c.IsSatisfy(state, clocks, mode); });
}

void CConjunction::Output(int p, int kind, int item, const std::string& path) const {
    if (kind != 1 && kind != 2) return;
    if (upperEmpty == 1 && lowerEmpty == 1) return;
    const SConjunctionKeys& keys = kKeysOfKind[kind - 1];
    WriteProfileInt(KeyName(keys.section, p), KeyName(keys.key, item), Id, path);
    // k runs on across both lists so that no key is reused. An equality stands in both and is
    // written twice: one in lower, and the same plus a bound in upper, take numbers 1, 2 and 3.
    int k = 0;
    for (const CConstraint& c : lower) c.Output(p, kind, item, ++k, path);
    for (const CConstraint& c : upper) c.Output(p, kind, item, ++k, path);
}

}  // namespace tempa
