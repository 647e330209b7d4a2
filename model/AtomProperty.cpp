/*
 * Evaluates one atomic proposition in a state and writes it out as profile keys. In both methods
 * Typ selects the fields that count: Var, Rel and Num for a variable or clock, Prs and Loc for a
 * location. Evaluation puts the plain truth value in r and applies Not last, so negation does not
 * touch the early returns of 0.
 */
#include "model/AtomProperty.h"

#include "model/KeyName.h"
#include "model/Profile.h"
#include "model/Relation.h"
#include "platform/MessageBox.h"
#include "platform/RepeatLimiter.h"

namespace tempa {

namespace {

constexpr const char* kBadKind = "Error:CAtomProperty::isSatisfy().输入出错";

constexpr const char* kSection = "Property%d";
constexpr const char* kKeyTyp = "Typ%d-%d-%d";
constexpr const char* kKeyNot = "Not%d-%d-%d";
constexpr const char* kKeyVar = "Var%d-%d-%d";
constexpr const char* kKeyRel = "Rel%d-%d-%d";
constexpr const char* kKeyNum = "Num%d-%d-%d";
constexpr const char* kKeyPrs = "Prs%d-%d-%d";
constexpr const char* kKeyLoc = "Loc%d-%d-%d";

enum : int { kTypVariable = 1, kTypClock = 2, kTypLocation = 3 };

}  // namespace

int CAtomProperty::isSatisfy(const CState& state, const ClockMap& clocks) const {
    int r = 0;
    switch (Typ) {
        case kTypVariable:
            // Var counts from 1, so Var 3 reads values[2], and 0 or less names no variable.
            if (Var < 1 || static_cast<size_t>(Var) > state.values.size()) return 0;
            r = Compare(state.values[Var - 1], Rel, Num, 0);
            break;
        case kTypClock: {
            const auto it = clocks.find(Var);
            if (it == clocks.end() || it->second < 0 ||
                static_cast<size_t>(it->second) >= state.clockValues.size())
                r = 1;  // an inactive clock constrains nothing
            else
                r = Compare(state.clockValues[it->second], Rel, Num, 0);
            break;
        }
        case kTypLocation:
            if (Prs < 1 || static_cast<size_t>(Prs) > state.locations.size()) return 0;
            r = state.locations[Prs - 1] == Loc ? 1 : 0;
            break;
        default:
            RepeatableBox(ERepeatable::BadAtomKind, kBadKind);
            return 0;
    }
    // Relies on r being 0 or 1. With locations {4, 7}, Prs 2 and Loc 7 give r = 1, which Not = 1
    // turns into 0.
    return Not == 1 ? 1 - r : r;
}

void CAtomProperty::Output(int a, int d, int i, const std::string& path) const {
    // The key numbers run property, term, atom, the reverse of the parameters: a 3, d 2, i 1
    // writes "Typ1-2-3" into "Property1".
    const std::string section = KeyName(kSection, i);
    WriteProfileInt(section, KeyName(kKeyTyp, i, d, a), Typ, path);
    WriteProfileInt(section, KeyName(kKeyNot, i, d, a), Not, path);
    if (Typ == kTypVariable || Typ == kTypClock) {
        WriteProfileInt(section, KeyName(kKeyVar, i, d, a), Var, path);
        // A relation code without a text leaves out its key, while Num is still written.
        if (const char* text = RelationText(Rel))
            WriteProfileString(section, KeyName(kKeyRel, i, d, a), text, path);
        WriteProfileInt(section, KeyName(kKeyNum, i, d, a), Num, path);
    } else {
        WriteProfileInt(section, KeyName(kKeyPrs, i, d, a), Prs, path);
        WriteProfileInt(section, KeyName(kKeyLoc, i, d, a), Loc, path);
    }
}

}  // namespace tempa
