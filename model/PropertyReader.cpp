// CSystem::ReadProperties: the property sections of the compiled model file.

#include <cstdint>

#include "model/KeyName.h"
#include "model/Profile.h"
#include "model/System.h"
#include "platform/MessageBox.h"

namespace tempa {

namespace {

// Every counted list of the file is read for indices 1..kMaxItems.
constexpr int kMaxItems = 65534;

constexpr const char* kOutOfRange =
    "Error.ReadProperties(). [Property%d] V%d-%d-%d=%d is out of range.";
constexpr const char* kMoreOutOfRange =
    "Error.ReadProperties(). %d more location atoms are out of range.";
// Reported one by one; the rest in one count at the end (every report is a modal box).
constexpr int kMaxReports = 20;

constexpr const char* kProperty = "Property";
constexpr const char* kPropertyNum = "PropertyNum";
constexpr const char* kPropertySection = "Property%d";
constexpr const char* kType = "Type%d";
constexpr const char* kK = "K%d-%d-%d";
constexpr const char* kN = "N%d-%d-%d";
constexpr const char* kV = "V%d-%d-%d";
constexpr const char* kB = "B%d-%d-%d";
constexpr const char* kR = "R%d-%d-%d";

// Property files code relations from their own side: "R" value r -> Rel. A value outside
// 1..6 gives 0, which no comparison satisfies and the echo does not write.
constexpr int kRelOfFileCode[] = {0, 1, 4, 5, 2, 3, 6};

int TranslateRelation(int r) {
    return r >= 1 && r <= 6 ? kRelOfFileCode[r] : 0;
}

}  // namespace

int CSystem::ReadProperties(std::string path) {
    CProfileReadScope scope(path);
    for (CProperty& property : properties) property.Clear();
    properties.clear();

    PropNum = ReadProfileInt(kProperty, kPropertyNum, path);
    if (PropNum < 1) return 0;

    CProperty property;
    CAtomConjunction term;
    CAtomProperty atom;
    int outOfRange = 0;
    for (int i = 1; i <= PropNum && i <= kMaxItems; ++i) {
        property.Clear();
        const std::string section = KeyName(kPropertySection, i);
        const int t = ReadProfileInt(section, KeyName(kType, i), path);
        if (t == -1) break;
        property.PropType = t;
        for (int d = 1; d <= kMaxItems; ++d) {
            term.Clear();
            if (ReadProfileInt(section, KeyName(kK, i, d, 1), path) == -1) break;
            for (int c = 1; c <= kMaxItems; ++c) {
                if (ReadProfileInt(section, KeyName(kK, i, d, c), path) == -1) break;
                atom = CAtomProperty();
                atom.Not = ReadProfileInt(section, KeyName(kN, i, d, c), path);
                const int v = ReadProfileInt(section, KeyName(kV, i, d, c), path);
                if (v > 0) {
                    atom.Var = v;
                    atom.Typ = v > VarNumber ? 2 : 1;
                    atom.Num = ReadProfileInt(section, KeyName(kB, i, d, c), path);
                    atom.Rel =
                        TranslateRelation(ReadProfileInt(section, KeyName(kR, i, d, c), path));
                } else {
                    atom.Typ = 3;
                    atom.Prs = static_cast<int32_t>(0u - static_cast<uint32_t>(v));
                    atom.Loc = ReadProfileInt(section, KeyName(kB, i, d, c), path);
                    // Such an atom names no process; isSatisfy finds it false.
                    if ((atom.Prs < 1 || atom.Prs > ProcessNumber) && ++outOfRange <= kMaxReports)
                        InformationBox(KeyName(kOutOfRange, i, i, d, c, v));
                }
                term.atoms.push_back(atom);
            }
            property.terms.push_back(term);
        }
        properties.push_back(property);
    }
    if (outOfRange > kMaxReports)
        InformationBox(KeyName(kMoreOutOfRange, outOfRange - kMaxReports));
    return 0;
}

}  // namespace tempa
