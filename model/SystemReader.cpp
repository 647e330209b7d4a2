// CSystem::ImportSystem, ReadConstraint and BuildMatches: the compiled model reader.

#include <algorithm>
#include <climits>
#include <cstdint>

#include "model/KeyName.h"
#include "model/Profile.h"
#include "model/Relation.h"
#include "model/System.h"
#include "platform/MessageBox.h"

namespace tempa {

namespace {

// Every counted list of the file is read for indices 1..kMaxItems.
constexpr int kMaxItems = 65534;

// Message texts of the reader.
constexpr const char* kOutOfRange = "Error.LoadSystem(). [%s] %s=%d is out of range.";
constexpr const char* kMoreOutOfRange = "Error.LoadSystem(). %d more references are out of range.";
constexpr const char* kNoKeptClock = "Error.LoadSystem().";
constexpr const char* kBroadcastTwice =
    "Error 输入模型的广播同步类型出错。出错类型：广播无法同步。CSystem::ImportSystem()";

// Sections and keys of the compiled model file.
constexpr const char* kGeneral = "General";
constexpr const char* kProcessNumber = "ProcessNumber";
constexpr const char* kVariable = "Variable";
constexpr const char* kVarName = "Name%d";
constexpr const char* kVarInitValue = "InitValue%d";
constexpr const char* kVarMax = "Max%d";
constexpr const char* kVarMin = "Min%d";
constexpr const char* kVarType = "Type%d";
constexpr const char* kProcess = "Process%d";
constexpr const char* kProcessName = "ProcessName";
constexpr const char* kInitLocation = "InitLocation";
constexpr const char* kLocation = "Location%d";
constexpr const char* kLocName = "Name%d";
constexpr const char* kActiveClock = "ActiveClock%d-%d";
constexpr const char* kInvariable = "Invariable%d";
constexpr const char* kJump = "Jump%d";
constexpr const char* kFrom = "From%d";
constexpr const char* kTo = "To%d";
constexpr const char* kGuard = "Guard%d";
constexpr const char* kSyn = "Syn%d";
constexpr const char* kSynType = "SynType%d";
constexpr const char* kBroadcast = "Broadcast%d";
constexpr const char* kAssign = "Assign%d-%d";
constexpr const char* kReset = "Reset%d-%d";
constexpr const char* kConst = "C%d-%d";
// The term keys serve two kinds of section. In a jump section the numbers are jump, assignment and
// term, so "K2-1-3" is the coefficient of term 3 in assignment 1 of jump 2; in a constraint
// section they are disjunct, conjunct and term.
constexpr const char* kTermK = "K%d-%d-%d";
constexpr const char* kTermV = "V%d-%d-%d";
constexpr const char* kConstraint = "Constraint%d";
constexpr const char* kRel = "R%d-%d";
constexpr const char* kBound = "B%d-%d";

// Keeps the low 32 bits of a 64-bit result. Callers calculate in 64 bits first, because the same
// step in int could overflow, which is undefined: -2147483648 / -1 gives 2147483648 and wraps to
// -2147483648.
int32_t Wrap(int64_t v) {
    return static_cast<int32_t>(static_cast<uint32_t>(v));
}

// Ids and location numbers count from 1: with three entries 1 and 3 pass, 0 and 4 fail, and an
// empty list admits nothing. The test for 1 comes first, so a negative value is never cast to a
// huge size_t.
bool InRange(int value, size_t count) {
    return value >= 1 && static_cast<size_t>(value) <= count;
}

// A read reports this many references outside their lists one by one, and the rest in
// one count at its end: a short file can claim 65,534 processes, each with a bad initial
// location, and every report is a modal box.
constexpr int kMaxReports = 20;
// Shared by the whole file so that ImportSystem and ReadConstraint count against one limit.
// ImportSystem sets it to 0 at its start.
int g_outOfRange = 0;  // references outside their lists in the current read

// Reports a reference outside its list and marks the model invalid.
void ReportOutOfRange(CSystem& system, const std::string& section, const std::string& key,
                      int value) {
    // Counting goes on past the limit because ImportSystem derives the closing message from it: 23
    // bad references give 20 single boxes and then one naming 3 more.
    if (++g_outOfRange <= kMaxReports)
        InformationBox(KeyName(kOutOfRange, section.c_str(), key.c_str(), value));
    system.invalid = true;
}

// Checks that id names an entry of the variable table; reports it otherwise.
bool CheckVariableId(CSystem& system, const std::string& section, const std::string& key, int id) {
    // Most callers ignore the result and store the id even when it is bad, so after a read only
    // the invalid flag tells whether the stored ids may index the table.
    if (InRange(id, system.variables.size())) return true;
    ReportOutOfRange(system, section, key, id);
    return false;
}

// Reads term m of a term list: false at its end, which is an absent "K" key, or a "K"
// of -1 without a "V" key (a -1 with a "V" is the coefficient -1).
bool ReadTerm(const std::string& section, const std::string& kKey, const std::string& vKey,
              const std::string& path, int& coef, int& id) {
    coef = ReadProfileInt(section, kKey, path);
    // -1 is what an absent key reads as and also a legal coefficient, so the key texts are
    // consulted in this case alone. K=-1 with V=3 is minus variable 3; K=-1 by itself ends the
    // list.
    if (coef == -1) {
        if (ReadProfileString(section, kKey, path).empty()) return false;
        if (ReadProfileString(section, vKey, path).empty()) return false;
    }
    // A coefficient other than -1 counts as a term even without a "V" key; its id then reads as
    // -1, which the caller's CheckVariableId reports.
    id = ReadProfileInt(section, vKey, path);
    return true;
}

// The admissible range of term m (1-based) of c, appended as the term is read. B / K
// truncates; a coefficient 0 keeps the variable's own range; 32-bit results wrap.
void AppendRange(CConstraint& c, int m, int coef, int min, int max, int firstMin, int firstMax) {
    const bool divides = coef != 0;
    // The quotient is the bound for a single variable: B=6 with K=2 gives 3. Testing coef first
    // prevents a division by zero, and the 64-bit dividend prevents the overflow of -2147483648 /
    // -1.
    const int32_t q = divides ? Wrap(static_cast<int64_t>(c.B) / coef) : 0;
    switch (c.R) {
        case kRelEqual:
            // An equality with one term pins its variable to q, without clipping to min..max: B=6
            // and K=2 give [3, 3]. Whether more terms follow is not known yet, so the pin is taken
            // back when term 2 arrives.
            if (m == 1) {
                c.VarMax.push_back(divides ? q : max);
                c.VarMin.push_back(divides ? q : min);
            } else if (m == 2) {
                // Several terms: every variable keeps its own range, the first one too.
                if (!c.VarMax.empty()) c.VarMax.pop_back();
                if (!c.VarMin.empty()) c.VarMin.pop_back();
                // Puts back the first variable's own range, saved by ReadConstraint, before adding
                // the second's, so that entry m - 1 of both lists still belongs to term m. For x +
                // y = 5 with x in 0..10 and y in 0..3, the lists go from [5, 5] to [0, 10] and [0,
                // 3].
                c.VarMax.push_back(firstMax);
                c.VarMin.push_back(firstMin);
                c.VarMax.push_back(max);
                c.VarMin.push_back(min);
            } else {
                c.VarMax.push_back(max);
                c.VarMin.push_back(min);
            }
            break;
        case kRelLess:
            // A strict bound moves one further in and never widens the variable's own range: B=10
            // and K=2 give q=5, so a variable with Max 8 gets 4 and one with Max 3 keeps 3.
            c.VarMax.push_back(divides ? std::min(Wrap(int64_t{q} - 1), max) : max);
            c.VarMin.push_back(min);
            break;
        case kRelLessEqual:
            c.VarMax.push_back(divides ? std::min(q, max) : max);
            c.VarMin.push_back(min);
            break;
        case kRelGreater:
            c.VarMax.push_back(max);
            c.VarMin.push_back(divides ? std::max(Wrap(int64_t{q} + 1), min) : min);
            break;
        case kRelGreaterEqual:
            c.VarMax.push_back(max);
            c.VarMin.push_back(divides ? std::max(q, min) : min);
            break;
        // Leaving out one value would make a hole, which a pair of smallest and largest cannot
        // express, so the range stays whole.
        case kRelNotEqual:
            c.VarMax.push_back(max);
            c.VarMin.push_back(min);
            break;
        // A relation other than these six adds no range, so VarMax and VarMin are then shorter
        // than Coef and VarId.
        default:
            break;
    }
}

}  // namespace

// The order of the sections matters. Variables come first because later ids are checked against
// their table; each process reads its locations before its jumps because the jumps refer to them
// by position; matches come last because they join jumps across processes.
int CSystem::ImportSystem(std::string path) {
    CProfileReadScope scope(path);
    g_outOfRange = 0;
    // Must come before the first check of a reference, because it resets invalid, which a report
    // sets.
    ClearSystem();
    ProcessNumber = ReadProfileInt(kGeneral, kProcessNumber, path);

    CVariable variable;
    for (int i = 1; i <= kMaxItems; ++i) {
        variable.Name = ReadProfileString(kVariable, KeyName(kVarName, i), path);
        // The first empty name ends the table, so a gap cuts off what follows it: with Name1 and
        // Name3 but no Name2, one variable is read.
        if (variable.Name.empty()) break;
        variable.InitValue = ReadProfileInt(kVariable, KeyName(kVarInitValue, i), path);
        variable.Max = ReadProfileInt(kVariable, KeyName(kVarMax, i), path);
        variable.Min = ReadProfileInt(kVariable, KeyName(kVarMin, i), path);
        variable.Type = ReadProfileInt(kVariable, KeyName(kVarType, i), path);
        if (variable.Type == 1) ++ClockNumber;
        if (variable.Type == 0) ++VarNumber;
        variables.push_back(variable);
    }

    // The scratch records; none stays the default conjunction (true) throughout.
    CProcess process;
    CLocation location;
    CJump jump;
    const CConjunction none;
    CAssign assign;

    // A ProcessNumber of -1 or 0 runs no pass. The number is kept as read, so it need not equal
    // processes.size(); loops over the list should use its size.
    for (int p = 1; p <= ProcessNumber && p <= kMaxItems; ++p) {
        // The previous pass moved process into the list, which leaves its content unspecified;
        // clearing makes it usable again.
        process.Clear();
        const std::string processSection = KeyName(kProcess, p);
        process.Name = ReadProfileString(processSection, kProcessName, path);
        process.InitLocation = ReadProfileInt(processSection, kInitLocation, path);

        const std::string locSection = KeyName(kLocation, p);
        for (int l = 1; l <= kMaxItems; ++l) {
            location.Clear();
            location.Name = ReadProfileString(locSection, KeyName(kLocName, l), path);
            if (location.Name.empty()) break;
            for (int k = 1; k <= kMaxItems; ++k) {
                const std::string key = KeyName(kActiveClock, l, k);
                const int id = ReadProfileInt(locSection, key, path);
                if (id == -1) break;
                CheckVariableId(*this, locSection, key, id);
                // Ascending; an id equal to present ones goes behind them.
                auto& clocks = location.activeClocks;
                // The order matters beyond this list, since the resetFlags of every jump leaving
                // the location run parallel to it: ids read as 5, 2 are kept as 2, 5, and flag 0
                // then belongs to clock 2.
                clocks.insert(std::upper_bound(clocks.begin(), clocks.end(), id), id);
            }
            const int n = ReadProfileInt(locSection, KeyName(kInvariable, l), path);
            // Both an absent key and the number 0 stand for no condition.
            if (n != -1 && n != 0)
                ReadConstraint(n, path, location.invariant);
            else
                location.invariant = none;
            process.AddLocation(location);
        }
        // Possible only now that the locations are loaded. A process without locations is reported
        // whatever its initial location says.
        if (!InRange(process.InitLocation, process.locations.size()))
            ReportOutOfRange(*this, processSection, kInitLocation, process.InitLocation);

        const std::string jumpSection = KeyName(kJump, p);
        for (int j = 1; j <= kMaxItems; ++j) {
            jump.Clear();
            const std::string fromKey = KeyName(kFrom, j);
            const int from = ReadProfileInt(jumpSection, fromKey, path);
            if (from == -1) break;
            if (!InRange(from, process.locations.size())) {
                // Without a source location the jump has nowhere to stand; its index is
                // used up all the same.
                ReportOutOfRange(*this, jumpSection, fromKey, from);
                continue;
            }
            // The reference stays valid through this pass because no location is added once the
            // jumps are being read.
            CLocation& source = process.locations[from - 1];
            // This is the number in the file, not the position in the location's list: when From2
            // is out of range, jumps 1 and 3 still have Index 1 and 3. BuildMatches records it in
            // edges.
            jump.Index = j;
            jump.From = from;
            const std::string toKey = KeyName(kTo, j);
            jump.To = ReadProfileInt(jumpSection, toKey, path);
            // Unlike a bad source, a bad target does not drop the jump: it is stored with the
            // number as read, and the model is marked invalid.
            if (!InRange(jump.To, process.locations.size()))
                ReportOutOfRange(*this, jumpSection, toKey, jump.To);
            const int g = ReadProfileInt(jumpSection, KeyName(kGuard, j), path);
            if (g != -1 && g != 0)
                ReadConstraint(g, path, jump.guard);
            else
                jump.guard = none;
            jump.Syn = ReadProfileInt(jumpSection, KeyName(kSyn, j), path);
            jump.SynType = ReadProfileInt(jumpSection, KeyName(kSynType, j), path);
            jump.Broadcast = ReadProfileInt(jumpSection, KeyName(kBroadcast, j), path);
            // One flag per active clock of the source location, in the same order. The flags must
            // exist before the assignments are read, as those set them by position.
            jump.resetFlags.assign(source.activeClocks.size(), 0);
            jump.keptClock = 0;

            for (int k = 1; k <= kMaxItems; ++k) {
                assign.Clear();
                const std::string assignKey = KeyName(kAssign, j, k);
                const int target = ReadProfileInt(jumpSection, assignKey, path);
                if (target == -1) break;
                CheckVariableId(*this, jumpSection, assignKey, target);
                const std::string resetKey = KeyName(kReset, j, k);
                const int r = ReadProfileInt(jumpSection, resetKey, path);
                if (r != -1) {
                    CheckVariableId(*this, jumpSection, resetKey, r);
                    const auto& clocks = source.activeClocks;
                    const auto it = std::find(clocks.begin(), clocks.end(), r);
                    // Only a clock active in the source location has a flag and counts as a reset.
                    // For another one the assignment is still stored below.
                    if (it != clocks.end()) {
                        jump.resetFlags[it - clocks.begin()] = 1;
                        jump.resets.push_back(r);
                    }
                }
                assign.Target = target;
                assign.Const = ReadProfileInt(jumpSection, KeyName(kConst, j, k), path);
                for (int m = 1; m <= kMaxItems; ++m) {
                    const std::string vKey = KeyName(kTermV, j, k, m);
                    int coef = 0;
                    int id = 0;
                    if (!ReadTerm(jumpSection, KeyName(kTermK, j, k, m), vKey, path, coef, id))
                        break;
                    CheckVariableId(*this, jumpSection, vKey, id);
                    // Coefficient and id are added together, even for a bad id, so that both lists
                    // stay parallel.
                    assign.Coef.push_back(coef);
                    assign.VarId.push_back(id);
                }
                jump.assigns.push_back(assign);
            }

            // The empty case must be tested first: for a location without active clocks both sizes
            // are 0, and the next test would call that kResetAll. With active clocks 2, 5, 7 and
            // resets of 2 and 7 the flags are 1, 0, 1, which gives kResetSome and keptClock 5, the
            // first clock whose flag is 0.
            if (jump.resets.empty()) {
                jump.Reset_type = kResetNone;
            } else if (jump.resets.size() == jump.resetFlags.size()) {
                jump.Reset_type = kResetAll;
            } else {
                jump.Reset_type = kResetSome;
                const auto kept = std::find(jump.resetFlags.begin(), jump.resetFlags.end(), 0);
                if (kept == jump.resetFlags.end())
                    InformationBox(kNoKeptClock);
                else
                    jump.keptClock = source.activeClocks[kept - jump.resetFlags.begin()];
            }
            source.AddJump(jump);
        }
        processes.push_back(std::move(process));
    }

    // Has to precede BuildMatches, which asks zoneOnly whether a channel is missable before it
    // leaves out a second receiver.
    zoneOnly.Read(path);
    BuildMatches();
    if (g_outOfRange > kMaxReports)
        InformationBox(KeyName(kMoreOutOfRange, g_outOfRange - kMaxReports));
    return 1;
}

// Needs the variable table to be filled already, because each term's range starts from its
// variable's Min and Max.
int CSystem::ReadConstraint(int n, const std::string& path, CConjunction& target) {
    target.Clear();
    target.Id = n;
    const std::string section = KeyName(kConstraint, n);
    int result = 1;
    CConstraint c;
    for (int d = 1; d <= kMaxItems; ++d) {
        // The relation of a disjunct's first conjunct tells whether the disjunct exists. Without
        // "R1-1" target has no constraints and the result is 1; finding "R2-1" turns the result to
        // 0 and leaves target with the first disjunct.
        if (ReadProfileInt(section, KeyName(kRel, d, 1), path) == -1) break;
        if (d >= 2) {
            result = 0;  // only the first disjunct is used
            break;
        }
        for (int k = 1; k <= kMaxItems; ++k) {
            c.Clear();
            c.R = ReadProfileInt(section, KeyName(kRel, d, k), path);
            if (c.R == -1) break;
            c.B = ReadProfileInt(section, KeyName(kBound, d, k), path);
            // Holds the first term's own range until the second term, where AppendRange may need
            // it to undo an equality's pin.
            int firstMin = 0;
            int firstMax = 0;
            for (int m = 1; m <= kMaxItems; ++m) {
                const std::string vKey = KeyName(kTermV, d, k, m);
                int coef = 0;
                int id = 0;
                if (!ReadTerm(section, KeyName(kTermK, d, k, m), vKey, path, coef, id)) break;
                c.Coef.push_back(coef);
                c.VarId.push_back(id);
                // An id outside the table enters the range rule with the range [0, 0].
                int min = 0;
                int max = 0;
                if (CheckVariableId(*this, section, vKey, id)) {
                    min = variables[id - 1].Min;
                    max = variables[id - 1].Max;
                }
                if (m == 1) {
                    firstMin = min;
                    firstMax = max;
                }
                AppendRange(c, m, coef, min, max, firstMin, firstMax);
            }
            target.AddConstraint(c);
        }
    }
    // Derived after the last constraint is in; code that changes upper or lower later has to renew
    // these flags as well.
    target.upperEmpty = target.upper.empty() ? 1 : 0;
    target.lowerEmpty = target.lower.empty() ? 1 : 0;
    return result;
}

// Compares each sending jump with the jumps of every other process and records one match per
// fitting receiver, ordered by process, location and position. A SynType other than 0 and 1 passes
// both tests, so such a jump can act as sender and as receiver.
void CSystem::BuildMatches() {
    for (CProcess& process : processes)
        for (CLocation& location : process.locations)
            for (CJump& jump : location.jumps) {
                // All old matches go before new ones are made, so a repeated call gives the same
                // lists instead of longer ones.
                jump.matches.clear();
                jump.MatchNum = 0;
            }

    for (size_t p1 = 0; p1 < processes.size(); ++p1)
        for (CLocation& location1 : processes[p1].locations)
            for (CJump& sender : location1.jumps) {
                // Channel numbers start at 1; a jump with Syn 0 or less takes no part in matching.
                if (sender.Syn <= 0 || sender.SynType == 0) continue;
                for (size_t p2 = 0; p2 < processes.size(); ++p2) {
                    if (p2 == p1) continue;
                    const int process2 = static_cast<int>(p2) + 1;
                    const auto& locations2 = processes[p2].locations;
                    for (size_t l2 = 0; l2 < locations2.size(); ++l2) {
                        const auto& jumps2 = locations2[l2].jumps;
                        for (size_t q = 0; q < jumps2.size(); ++q) {
                            const CJump& receiver = jumps2[q];
                            if (receiver.Syn <= 0 || receiver.SynType == 1 ||
                                receiver.Syn != sender.Syn)
                                continue;
                            // Looking at the last match is enough because processes are visited in
                            // ascending order, so matches of one process stand together. If
                            // process 3 has two receivers, a sender with Broadcast 1 on a channel
                            // that is not missable keeps the first; any other sender keeps both.
                            if (!sender.matches.empty() &&
                                sender.matches.back().process == process2 &&
                                sender.Broadcast == 1 && !zoneOnly.IsMissable(sender.Syn)) {
                                InformationBox(kBroadcastTwice);
                                continue;
                            }
                            CMatch match;
                            match.process = process2;
                            match.location = static_cast<int>(l2) + 1;
                            match.count = 1;
                            // Positions count from 0 while process and location count from 1: the
                            // first jump of the second location is stored as location 2, position
                            // 0.
                            match.positions.push_back(static_cast<int>(q));
                            match.edges.push_back(receiver.Index);
                            sender.matches.push_back(std::move(match));
                            // Kept equal to matches.size(); whoever adds or removes a match must
                            // change both.
                            ++sender.MatchNum;
                        }
                    }
                }
            }
}

}  // namespace tempa
