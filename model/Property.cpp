/*
 * Evaluates a disjunction of terms and writes it to one profile section. PropType is only stored
 * and written here; it does not influence isSatisfy.
 */
#include "model/Property.h"

#include "model/KeyName.h"
#include "model/Profile.h"

namespace tempa {

namespace {
constexpr const char* kSection = "Property%d";
constexpr const char* kKeyPropType = "PropType%d";
}  // namespace

void CProperty::Clear() {
    for (CAtomConjunction& term : terms) {
        for (CAtomProperty& atom : term.atoms) atom.Clear();
        term.Clear();
    }
    terms.clear();
}

int CProperty::isSatisfy(const CState& state, const ClockMap& clocks) const {
    // Stops at the first true term, so later terms are not evaluated.
    for (const CAtomConjunction& term : terms)
        if (term.isSatisfy(state, clocks) == 1) return 1;
    return 0;
}

void CProperty::Output(int i, const std::string& path) const {
    WriteProfileInt(KeyName(kSection, i), KeyName(kKeyPropType, i), PropType, path);
    // Terms are numbered from 1: terms[0] is written with d = 1.
    for (size_t d = 0; d < terms.size(); ++d) terms[d].Output(static_cast<int>(d) + 1, i, path);
}

}  // namespace tempa
