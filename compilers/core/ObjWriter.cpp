/*
 * Turns an analysed network and its compiled properties into numbered sections and keys, one
 * profile call per value. A single-use writer emits variables, names and processes first and, on
 * the way, queues the invariant and guard lists it meets; these follow once the processes are
 * done, under the numbers already handed out. Indexes into the network count from 0 and are raised
 * by one in the file. Properties are split by type into two families with separate numbering. Only
 * the routine that builds a temporary file and renames it over its target flushes.
 */
#include "compilers/core/ObjWriter.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "compilers/core/Analysis.h"
#include "compilers/core/ObjKeys.h"
#include "model/Profile.h"
#include "model/ZoneOnly.h"

namespace tempa::compiler {

using namespace objkeys;

namespace {

// Keeps the low 32 bits, so a value outside the int range wraps instead of being clamped:
// 4294967297 becomes 1.
int I32(int64_t v) {
    return static_cast<int>(static_cast<uint32_t>(v));
}

// Keeps references to the network, the maxima and the file name, so it must not outlive them.
// Write is for one call per object, since the queue of constraint lists is not emptied afterwards.
class CModelWriter {
  public:
    CModelWriter(const CNetwork& net, const std::map<int, int>& maxima, const std::string& file)
        : m_net(net), m_maxima(maxima), m_file(file), m_ids(net.FileIds()) {}

    // Constraints must come after the processes, because Process fills m_constraints through
    // Section. Run earlier, it would write nothing and the guard and invariant numbers would lead
    // to missing sections.
    void Write() {
        WriteProfileInt(kGeneral, kProcessNumber, static_cast<int>(m_net.processes.size()), m_file);
        if (!m_net.name.empty()) WriteProfileString(kGeneral, kSystemName, m_net.name, m_file);
        Variables();
        Names();
        for (size_t p = 0; p < m_net.processes.size(); ++p) Process(static_cast<int>(p));
        Constraints();
        ZoneOnly();
    }

  private:
    void Int(const std::string& section, const std::string& key, int64_t value) {
        WriteProfileInt(section, key, I32(value), m_file);
    }

    void Variables() {
        // Inverts m_ids so that the loop below goes in file order: ids {3, 1, 2} give order {1, 2,
        // 0}. The ids must be a permutation of 1 to the number of variables, or the write lands
        // outside order.
        std::vector<int> order(m_net.variables.size());
        for (size_t v = 0; v < order.size(); ++v) order[m_ids[v] - 1] = static_cast<int>(v);
        for (size_t i = 0; i < order.size(); ++i) {
            const CNetVariable& var = m_net.variables[order[i]];
            const int id = static_cast<int>(i) + 1;
            const bool clock = var.kind == EVarKind::Clock;
            int max = clock ? CAnalysis::Ceiling(var.clockMax) : var.max;
            // maxima is keyed by the id in the file, not by the index in m_net.variables. An entry
            // can only raise the ceiling: over a ceiling of 10, an entry of 25 gives 25 and one of
            // 4 leaves 10.
            if (clock) {
                const auto raised = m_maxima.find(id);
                if (raised != m_maxima.end()) max = std::max(max, raised->second);
            }
            WriteProfileString(kVariable, Key(kVarName, id), var.name, m_file);
            Int(kVariable, Key(kVarInit, id), clock ? 0 : var.init);
            Int(kVariable, Key(kVarMax, id), max);
            Int(kVariable, Key(kVarMin, id), clock ? 0 : var.min);
            Int(kVariable, Key(kVarType, id), clock ? 1 : 0);
            if (clock) Int(kVariable, Key(kModelMax, id), var.clockMax);
        }
    }

    // What the property compiler needs to resolve names against this file later.
    void Names() {
        for (size_t i = 0; i < m_net.constants.size(); ++i) {
            const int n = static_cast<int>(i) + 1;
            WriteProfileString(kConstantSection, Key(kItemName, n), m_net.constants[i].name,
                               m_file);
            Int(kConstantSection, Key(kItemValue, n), m_net.constants[i].value);
        }
        for (size_t i = 0; i < m_net.ranges.size(); ++i) {
            const int n = static_cast<int>(i) + 1;
            WriteProfileString(kRangeSection, Key(kItemName, n), m_net.ranges[i].name, m_file);
            Int(kRangeSection, Key(kItemMin, n), m_net.ranges[i].min);
            Int(kRangeSection, Key(kItemMax, n), m_net.ranges[i].max);
        }
        // A channel's number here is the same index plus one that Process writes as Syn, so a
        // synchronisation's name can be found by its number.
        for (size_t i = 0; i < m_net.channels.size(); ++i) {
            const int n = static_cast<int>(i) + 1;
            WriteProfileString(kChannelSection, Key(kItemName, n), m_net.channels[i].name, m_file);
            Int(kChannelSection, Key(kItemBroadcast, n), m_net.channels[i].broadcast ? 1 : 0);
        }
    }

    // The number of the "Constraint%d" section that will hold list, 0 for an empty list.
    int Section(const std::vector<CComparison>& list) {
        if (list.empty()) return 0;
        // Only the address is kept, so the list must stay in place inside m_net until Constraints
        // has run. The size after the push is the new number: the first list gets 1, which leaves
        // 0 free for no constraint.
        m_constraints.push_back(&list);
        return static_cast<int>(m_constraints.size());
    }

    void Process(int p) {
        const CNetProcess& proc = m_net.processes[p];
        const int pn = p + 1;
        const std::string ps = Key(kProcess, pn);
        WriteProfileString(ps, kProcessName, proc.name, m_file);
        Int(ps, kInitLocation, proc.initial + 1);

        const std::string ls = Key(kLocation, pn);
        for (size_t l = 0; l < proc.locations.size(); ++l) {
            const CNetLocation& loc = proc.locations[l];
            const int ln = static_cast<int>(l) + 1;
            WriteProfileString(ls, Key(kLocName, ln), loc.name, m_file);
            for (size_t k = 0; k < loc.activeClocks.size(); ++k)
                Int(ls, Key(kActiveClock, ln, static_cast<int>(k) + 1), m_ids[loc.activeClocks[k]]);
            Int(ls, Key(kInvariant, ln), Section(loc.invariant));
            for (size_t k = 0; k < loc.labels.size(); ++k)
                WriteProfileString(ls, Key(kLabel, ln, static_cast<int>(k) + 1), loc.labels[k],
                                   m_file);
        }

        const std::string js = Key(kJump, pn);
        for (size_t j = 0; j < proc.edges.size(); ++j) {
            const CNetEdge& e = proc.edges[j];
            const int jn = static_cast<int>(j) + 1;
            Int(js, Key(kFrom, jn), e.from + 1);
            Int(js, Key(kTo, jn), e.to + 1);
            Int(js, Key(kGuard, jn), Section(e.guard));
            // Both a channel and a direction are needed, otherwise Syn and SynType are -1. On
            // channel index 0, a sending edge gets Syn 1 and SynType 1, a receiving one Syn 1 and
            // SynType 0. The test also keeps a negative index away from the channels lookup below.
            const bool synced = e.channel >= 0 && e.dir != ESyncDir::None;
            Int(js, Key(kSyn, jn), synced ? e.channel + 1 : -1);
            Int(js, Key(kSynType, jn), !synced ? -1 : e.dir == ESyncDir::Send ? 1 : 0);
            Int(js, Key(kBroadcast, jn), synced && m_net.channels[e.channel].broadcast ? 1 : 0);
            for (size_t k = 0; k < e.updates.size(); ++k) {
                const CUpdate& u = e.updates[k];
                const int kn = static_cast<int>(k) + 1;
                Int(js, Key(kAssign, jn, kn), m_ids[u.target]);
                // Reset repeats the clock's id under the same item number as Assign. Numbers can
                // therefore have gaps: after an integer update and then a clock reset, only item 2
                // has the key.
                if (m_net.variables[u.target].kind == EVarKind::Clock)
                    Int(js, Key(kReset, jn, kn), m_ids[u.target]);
                // The assigned value is this constant plus the sum of the terms: n := 2*m + 3
                // gives C 3, K 2 and, as V, the id of m.
                Int(js, Key(kAssignConst, jn, kn), u.value.constant);
                for (size_t m = 0; m < u.value.terms.size(); ++m) {
                    const int mn = static_cast<int>(m) + 1;
                    Int(js, Key(kAssignCoef, jn, kn, mn), u.value.terms[m].coef);
                    Int(js, Key(kAssignVar, jn, kn, mn), m_ids[u.value.terms[m].var]);
                }
            }
        }
    }

    // Entry n of the queue becomes section n + 1, the number Section returned for it. The first
    // index of each key is fixed at 1, so the comparisons of one list form one group. If x - y <=
    // 5 comes first, it gives B1-1 5, K1-1-1 1 and K1-1-2 -1, with the ids of x and y under V.
    void Constraints() {
        for (size_t n = 0; n < m_constraints.size(); ++n) {
            const std::string cs = Key(kConstraint, static_cast<int>(n) + 1);
            const std::vector<CComparison>& list = *m_constraints[n];
            for (size_t k = 0; k < list.size(); ++k) {
                const CComparison& c = list[k];
                const int kn = static_cast<int>(k) + 1;
                Int(cs, Key(kRel, 1, kn), static_cast<int>(c.rel));
                Int(cs, Key(kBound, 1, kn), c.bound);
                for (size_t m = 0; m < c.terms.size(); ++m) {
                    const int mn = static_cast<int>(m) + 1;
                    Int(cs, Key(kCoef, 1, kn, mn), c.terms[m].coef);
                    Int(cs, Key(kVar, 1, kn, mn), m_ids[c.terms[m].var]);
                }
            }
        }
    }

    // Whether some edge sends on channel: a broadcast nobody sends changes nothing.
    bool Used(int channel) const {
        for (const CNetProcess& p : m_net.processes)
            for (const CNetEdge& e : p.edges)
                if (e.channel == channel && e.dir == ESyncDir::Send) return true;
        return false;
    }

    // The constructs only the zone graph decides (CZoneOnly), when the model uses any.
    void ZoneOnly() {
        // Flags are gathered first and written last, so a construct found on several channels
        // leaves one key. Both this array and kConstructKeys are indexed by EZoneOnly and must
        // follow its order.
        bool uses[static_cast<int>(EZoneOnly::Count)] = {};
        int urgent = 0, missable = 0;
        for (size_t i = 0; i < m_net.channels.size(); ++i) {
            const CNetChannel& c = m_net.channels[i];
            const int syn = static_cast<int>(i) + 1;
            if (c.urgent) {
                uses[static_cast<int>(EZoneOnly::UrgentChannels)] = true;
                // Keys count the urgent channels without gaps, and the value is the channel
                // number: with channels 1 and 4 urgent, key 1 holds 1 and key 2 holds 4.
                Int(CZoneOnly::kSection, Key(CZoneOnly::kUrgentKey, ++urgent), syn);
            }
            if (c.broadcast && c.missable && Used(static_cast<int>(i))) {
                uses[static_cast<int>(EZoneOnly::MissableBroadcasts)] = true;
                Int(CZoneOnly::kSection, Key(CZoneOnly::kMissableKey, ++missable), syn);
            }
        }
        uses[static_cast<int>(EZoneOnly::SharedClocks)] = m_net.sharedClocks;
        uses[static_cast<int>(EZoneOnly::ClockVariableBounds)] = m_net.clockVariableBounds;
        for (int k = 0; k < static_cast<int>(EZoneOnly::Count); ++k)
            if (uses[k]) Int(CZoneOnly::kSection, CZoneOnly::kConstructKeys[k], 1);
    }

    const CNetwork& m_net;
    const std::map<int, int>& m_maxima;
    const std::string& m_file;
    const std::vector<int> m_ids;
    std::vector<const std::vector<CComparison>*> m_constraints;
};

// Overwrites key with -1 when an older compilation left a value there.
void CloseStale(const std::string& section, const std::string& key, const std::string& file) {
    if (ReadProfileInt(section, key, file) != -1) WriteProfileInt(section, key, -1, file);
}

}  // namespace

void CObjWriter::WriteModel(const CNetwork& network, const std::map<int, int>& maxima,
                            const std::string& file) {
    CModelWriter(network, maxima, file).Write();
}

void CObjWriter::WriteProperties(const std::vector<CCompiledProperty>& properties,
                                 const std::string& file) {
    int specified = 0, queries = 0;
    // The count is written before the sections, so it needs its own pass; specified is then set
    // back to 0 and reused as the running number. A reach property, a zone query and an invariant
    // become Property1, ZoneQuery1 and Property2.
    for (const CCompiledProperty& prop : properties)
        specified += prop.type == kTypeReach || prop.type == kTypeInvariant;
    WriteProfileInt(kProperty, kPropertyNum, specified, file);
    specified = 0;
    for (const CCompiledProperty& prop : properties) {
        if (prop.type != kTypeReach && prop.type != kTypeInvariant) {
            WriteZoneQuery(prop, ++queries, file);
            continue;
        }
        const int in = ++specified;
        const std::string s = Key(kPropertyI, in);
        WriteProfileInt(s, Key(kPropType, in), prop.type, file);
        if (!prop.text.empty()) {
            WriteProfileString(s, Key(kPropText, in), prop.text, file);
            WriteProfileInt(s, Key(kPropLine, in), prop.pos.line, file);
        }
        for (size_t d = 0; d < prop.terms.size(); ++d) {
            const int dn = static_cast<int>(d) + 1;
            const std::vector<CPropAtom>& term = prop.terms[d];
            for (size_t c = 0; c < term.size(); ++c) {
                const CPropAtom& a = term[c];
                const int cn = static_cast<int>(c) + 1;
                WriteProfileInt(s, Key(kPropK, in, dn, cn), 1, file);
                WriteProfileInt(s, Key(kPropN, in, dn, cn), a.negated ? 1 : 0, file);
                if (a.kind == EAtomKind::Location) {
                    // The sign tells the two kinds of atom apart: process 2 in location 3 gives V
                    // -2 and B 3, while a variable keeps its id. A location gets no relation key.
                    WriteProfileInt(s, Key(kPropV, in, dn, cn), -a.process, file);
                    WriteProfileInt(s, Key(kPropB, in, dn, cn), a.location, file);
                } else {
                    WriteProfileInt(s, Key(kPropV, in, dn, cn), a.var, file);
                    WriteProfileInt(s, Key(kPropB, in, dn, cn), a.num, file);
                    WriteProfileInt(s, Key(kPropR, in, dn, cn), PropertyRelCode(a.rel), file);
                }
            }
            // Closing the first key after the end is enough. If an older term had three atoms and
            // the new one has one, atom 2 gets -1 and atom 3 keeps its value, out of reach for a
            // reader that stops at -1.
            CloseStale(s, Key(kPropK, in, dn, static_cast<int>(term.size()) + 1), file);
        }
        CloseStale(s, Key(kPropK, in, static_cast<int>(prop.terms.size()) + 1, 1), file);
    }
    // 0 only over the queries of an earlier compilation: a file without queries keeps the
    // specified layout.
    if (queries > 0 || ReadProfileInt(kZoneQuery, kZoneQueryCount, file) != -1)
        WriteProfileInt(kZoneQuery, kZoneQueryCount, queries, file);
}

// The atom's kind has its own key here, so the process is written without the sign change used in
// WriteProperties. The relation is the plain enum value, not the result of PropertyRelCode.
void CObjWriter::WriteZoneQuery(const CCompiledProperty& prop, int number,
                                const std::string& file) {
    const std::string s = Key(kZoneQueryI, number);
    WriteProfileInt(s, kZoneQueryType, prop.type, file);
    WriteProfileString(s, kZoneQueryText, prop.text, file);
    // Puts both formulas through one loop, with f as the first index of the keys. An empty formula
    // still has its first atom closed, so one from an older query ends there.
    const std::vector<std::vector<CPropAtom>>* formulas[] = {&prop.terms, &prop.second};
    for (int f = 1; f <= 2; ++f) {
        const auto& terms = *formulas[f - 1];
        for (size_t d = 0; d < terms.size(); ++d) {
            const int dn = static_cast<int>(d) + 1;
            for (size_t c = 0; c < terms[d].size(); ++c) {
                const CPropAtom& a = terms[d][c];
                const int cn = static_cast<int>(c) + 1;
                const bool location = a.kind == EAtomKind::Location;
                WriteProfileInt(s, Key(kZoneQueryA, f, dn, cn), static_cast<int>(a.kind), file);
                WriteProfileInt(s, Key(kZoneQueryN, f, dn, cn), a.negated ? 1 : 0, file);
                WriteProfileInt(s, Key(kZoneQueryV, f, dn, cn), location ? a.process : a.var, file);
                WriteProfileInt(s, Key(kZoneQueryB, f, dn, cn), location ? a.location : a.num,
                                file);
                WriteProfileInt(s, Key(kZoneQueryR, f, dn, cn), static_cast<int>(a.rel), file);
            }
            CloseStale(s, Key(kZoneQueryA, f, dn, static_cast<int>(terms[d].size()) + 1), file);
        }
        CloseStale(s, Key(kZoneQueryA, f, static_cast<int>(terms.size()) + 1, 1), file);
    }
}

void CObjWriter::WriteClockMax(int id, int max, const std::string& file) {
    WriteProfileInt(kVariable, Key(kVarMax, id), max, file);
}

bool CObjWriter::WriteFresh(const CNetwork& network,
                            const std::vector<CCompiledProperty>* properties,
                            const std::map<int, int>& maxima, const std::string& target) {
    // A name no earlier write of this process used, so the profile cache holds nothing
    // for it.
    static int serial = 0;
    // For target m.obj, process 412 and the first call this gives m.obj.tmp412-1. The file lies in
    // target's own directory because a rename cannot cross file systems.
    const std::string temp = target + ".tmp" + std::to_string(static_cast<long>(getpid())) + "-" +
                             std::to_string(++serial);
    WriteModel(network, maxima, temp);
    if (properties) WriteProperties(*properties, temp);
    std::error_code ec;
    // The flush has to succeed before the rename, or an incomplete file would replace target. An
    // error from the removal is ignored, as the result is false anyway.
    if (!FlushProfile(temp)) {
        std::filesystem::remove(temp, ec);
        return false;
    }
    std::filesystem::rename(temp, target, ec);
    if (ec) {
        std::filesystem::remove(temp, ec);
        return false;
    }
    return true;
}

}  // namespace tempa::compiler
