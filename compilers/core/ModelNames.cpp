/*
 * Builds the table of names that properties refer to, from a network in memory or from a compiled
 * model file, and looks names up in it. Both ways number processes, locations and variables alike,
 * so a number found here means the same whichever way the table was filled. The lists are plain
 * vectors in number order, and the lookups scan them from the front.
 */
#include "compilers/core/ModelNames.h"

#include <cctype>

#include "compilers/core/Analysis.h"
#include "compilers/core/ObjKeys.h"
#include "model/Profile.h"

namespace tempa::compiler {

using namespace objkeys;

namespace {
// The reader's own limit on every counted list.
constexpr int kListLimit = 65535;

// Removes blanks inside the text as well as around it, so "P(1, 2)" becomes "P(1,2)".
std::string WithoutBlanks(std::string_view s) {
    std::string out;
    // isspace is undefined for negative values other than EOF, which a plain char can hold for
    // bytes above 127; hence the cast.
    for (char c : s)
        if (!std::isspace(static_cast<unsigned char>(c))) out += c;
    return out;
}
}  // namespace

// Expects a network the analysis has already been through, because clockMax is set there and the
// clock maxima are derived from it.
CModelNames CModelNames::FromNetwork(const CNetwork& network) {
    CModelNames names;
    for (const CNetProcess& p : network.processes) {
        Process proc;
        proc.name = p.name;
        for (const CNetLocation& l : p.locations) proc.locations.push_back({l.name, l.labels});
        names.processes.push_back(std::move(proc));
    }
    const std::vector<int> ids = network.FileIds();
    // Sized in advance because the slots are not filled in order: ids follow the file's numbering,
    // integers before clocks.
    names.variables.resize(network.variables.size());
    for (size_t v = 0; v < network.variables.size(); ++v) {
        const CNetVariable& var = network.variables[v];
        // Ids start at 1, slots at 0. With a clock x declared before an integer n, the ids are 2
        // and 1, so x lands in slot 1 and n in slot 0.
        Variable& out = names.variables[ids[v] - 1];
        out.name = var.name;
        out.clock = var.kind == EVarKind::Clock;
        out.max = out.clock ? CAnalysis::Ceiling(var.clockMax) : var.max;
        out.modelMax = out.clock ? var.clockMax : var.max;
        out.modelCeiling = out.max;
    }
    for (const CNetConstant& c : network.constants) names.constants.push_back({c.name, c.value});
    names.ranges = network.ranges;
    return names;
}

// Replaces the whole content, so after a failed read the object is empty and holds nothing from an
// earlier file.
bool CModelNames::ReadObj(const std::string& path) {
    *this = CModelNames{};
    const int count = ReadProfileInt(kGeneral, kProcessNumber, path);
    if (count < 1) return false;
    for (int i = 1; i < kListLimit; ++i) {
        Variable v;
        v.name = ReadProfileString(kVariable, Key(kVarName, i), path);
        // The first missing name ends the list, so entries after a gap in the numbering are not
        // read.
        if (v.name.empty()) break;
        v.clock = ReadProfileInt(kVariable, Key(kVarType, i), path) == 1;
        v.max = ReadProfileInt(kVariable, Key(kVarMax, i), path);
        // Read as text first, to tell a missing key from a stored 0, which is a valid largest
        // constant.
        const std::string modelMax = ReadProfileString(kVariable, Key(kModelMax, i), path);
        v.modelMax = modelMax.empty() ? v.max : ReadProfileInt(kVariable, Key(kModelMax, i), path);
        v.modelCeiling = modelMax.empty() ? v.max : CAnalysis::Ceiling(v.modelMax);
        variables.push_back(std::move(v));
    }
    // Processes are counted by the stored number and not ended by an empty name, so an unnamed one
    // still keeps its place and later numbers do not shift.
    for (int p = 1; p <= count && p < kListLimit; ++p) {
        Process proc;
        proc.name = ReadProfileString(Key(kProcess, p), kProcessName, path);
        const std::string section = Key(kLocation, p);
        for (int l = 1; l < kListLimit; ++l) {
            Location loc;
            loc.name = ReadProfileString(section, Key(kLocName, l), path);
            if (loc.name.empty()) break;
            // Labels are keyed by location number and label number together, and start again at 1
            // for each location.
            for (int k = 1; k < kListLimit; ++k) {
                std::string label = ReadProfileString(section, Key(kLabel, l, k), path);
                if (label.empty()) break;
                loc.labels.push_back(std::move(label));
            }
            proc.locations.push_back(std::move(loc));
        }
        processes.push_back(std::move(proc));
    }
    for (int i = 1; i < kListLimit; ++i) {
        Constant c;
        c.name = ReadProfileString(kConstantSection, Key(kItemName, i), path);
        if (c.name.empty()) break;
        c.value = ReadProfileInt(kConstantSection, Key(kItemValue, i), path);
        constants.push_back(std::move(c));
    }
    for (int i = 1; i < kListLimit; ++i) {
        CNetRange r;
        r.name = ReadProfileString(kRangeSection, Key(kItemName, i), path);
        if (r.name.empty()) break;
        r.min = ReadProfileInt(kRangeSection, Key(kItemMin, i), path);
        r.max = ReadProfileInt(kRangeSection, Key(kItemMax, i), path);
        ranges.push_back(std::move(r));
    }
    return true;
}

int CModelNames::FindProcess(std::string_view name) const {
    // Blanks are dropped on both sides of the comparison, since the stored name may contain them
    // too.
    const std::string wanted = WithoutBlanks(name);
    for (size_t p = 0; p < processes.size(); ++p)
        if (WithoutBlanks(processes[p].name) == wanted) return static_cast<int>(p) + 1;
    return 0;
}

// Matches exactly, blanks included, unlike FindProcess.
int CModelNames::FindVariable(std::string_view name) const {
    for (size_t v = 0; v < variables.size(); ++v)
        if (variables[v].name == name) return static_cast<int>(v) + 1;
    return 0;
}

// The pointer leads into the vector, so it holds only until constants is changed; the same goes
// for FindRange and ranges.
const CModelNames::Constant* CModelNames::FindConstant(std::string_view name) const {
    for (const Constant& c : constants)
        if (c.name == name) return &c;
    return nullptr;
}

const CNetRange* CModelNames::FindRange(std::string_view name) const {
    for (const CNetRange& r : ranges)
        if (r.name == name) return &r;
    return nullptr;
}

}  // namespace tempa::compiler
