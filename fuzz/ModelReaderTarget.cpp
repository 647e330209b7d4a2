// The compiled model reader, the property reader and the echo writer on arbitrary bytes
// taken as a compiled model file. Rules checked on the model read: the invariants the
// engine relies on (process count, every jump in the location it leaves, one reset flag
// per active clock of that location, MatchNum the number of matches, the emptiness
// flags of every conjunction, the list limits), and that the echo file can be read back.

#include <algorithm>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "fuzz/FuzzTargets.h"
#include "model/Profile.h"
#include "model/System.h"

namespace tempa::fuzz {

namespace {

constexpr size_t kMaxItems = 65534;

// The flags must be exactly 1 or 0: an empty upper needs upperEmpty 1, a list with one constraint
// needs 0. Coef and VarId are parallel, so equal lengths let term i be read from both.
void CheckConjunction(const CConjunction& c) {
    Require(c.upperEmpty == (c.upper.empty() ? 1 : 0), "upperEmpty tells whether upper is empty");
    Require(c.lowerEmpty == (c.lower.empty() ? 1 : 0), "lowerEmpty tells whether lower is empty");
    for (const auto* list : {&c.upper, &c.lower})
        for (const CConstraint& k : *list) {
            Require(k.VarId.size() == k.Coef.size(), "a constraint has one id per coefficient");
            Require(k.VarId.size() <= kMaxItems, "a constraint holds at most 65534 terms");
        }
}

// Walks from the counts down to single matches. A failed Require does not return, so the range
// checks protect the indexing that follows them; moving one later could read outside a vector.
void CheckModel(const CSystem& system) {
    Require(system.variables.size() <= kMaxItems, "at most 65534 variables");
    // A negative count converted to size_t can still give a plausible sum: VarNumber 3 and
    // ClockNumber -1 add up to 2. The sign tests in the condition below reject it.
    const size_t counted = static_cast<size_t>(system.VarNumber) + system.ClockNumber;
    Require(system.VarNumber >= 0 && system.ClockNumber >= 0 && counted <= system.variables.size(),
            "VarNumber and ClockNumber count entries of the variable table");
    // The table is bounded although ProcessNumber is not: -3 expects 0 entries, 5 expects 5 and
    // 70000 expects 65534.
    const size_t wanted = system.ProcessNumber < 0 ? 0
                          : static_cast<size_t>(system.ProcessNumber) > kMaxItems
                              ? kMaxItems
                              : static_cast<size_t>(system.ProcessNumber);
    Require(system.processes.size() == wanted, "processes holds ProcessNumber entries");
    for (const CProcess& process : system.processes) {
        Require(process.locations.size() <= kMaxItems, "at most 65534 locations");
        for (size_t l = 0; l < process.locations.size(); ++l) {
            const CLocation& location = process.locations[l];
            CheckConjunction(location.invariant);
            Require(std::is_sorted(location.activeClocks.begin(), location.activeClocks.end()),
                    "active clocks are ascending");
            for (const CJump& jump : location.jumps) {
                // From counts locations from 1 and the vector from 0, so jumps in locations[0]
                // must have From 1.
                Require(jump.From == static_cast<int>(l) + 1,
                        "a jump stands in the location it leaves");
                Require(jump.resetFlags.size() == location.activeClocks.size(),
                        "one reset flag per active clock of the source location");
                Require(jump.MatchNum == static_cast<int>(jump.matches.size()),
                        "MatchNum counts the matches");
                // resets holds clock ids, not positions, so each is looked up by value; an empty
                // list passes.
                for (int r : jump.resets)
                    Require(std::find(location.activeClocks.begin(), location.activeClocks.end(),
                                      r) != location.activeClocks.end(),
                            "only active clocks are reset");
                CheckConjunction(jump.guard);
                for (const CAssign& a : jump.assigns)
                    Require(a.Coef.size() == a.VarId.size(),
                            "an assignment has one id per coefficient");
                for (const CMatch& m : jump.matches) {
                    // process and location count from 1 and are tested before 1 is subtracted to
                    // index. With 2 processes, 0 and 3 both stop here.
                    Require(
                        m.process >= 1 && static_cast<size_t>(m.process) <= system.processes.size(),
                        "a match names a process");
                    const auto& locations = system.processes[m.process - 1].locations;
                    Require(m.location >= 1 && static_cast<size_t>(m.location) <= locations.size(),
                            "a match names a location of its process");
                    Require(m.positions.size() == 1 && m.edges.size() == 1 && m.count == 1,
                            "a match holds one partner");
                    // Unlike process and location, positions count from 0: with 3 jumps, 0 to 2
                    // pass. The size test above ensures that positions[0] exists.
                    Require(m.positions[0] >= 0 && static_cast<size_t>(m.positions[0]) <
                                                       locations[m.location - 1].jumps.size(),
                            "a match names a jump of its location");
                }
            }
        }
    }
    // Fewer properties than PropNum are accepted, more are not.
    Require(system.PropNum < 1 || system.properties.size() <= static_cast<size_t>(system.PropNum),
            "at most PropNum properties are read");
    Require(system.PropNum >= 1 || system.properties.empty(), "no properties without PropNum");
}

}  // namespace

// Messages are allowed as long as their text is known, and system.invalid is not consulted: the
// rules of CheckModel must hold even for bytes the reader rejects.
int ModelReaderInput(const uint8_t* data, size_t size) {
    CSilentBoxes boxes;
    const std::string model = ScratchFile("reader.obj");
    const std::string echo = model + "--out.txt";
    WriteBytes(model, data, size);
    // An echo left by an earlier input could satisfy the read-back checks below, so it is removed
    // first.
    RemoveFile(echo);

    CSystem system;
    system.ImportSystem(model);
    system.ReadProperties(model);
    CheckModel(system);
    system.OutputSystem(echo);
    // Compares with the count itself, not the table size: a ProcessNumber of 70000 has to come
    // back as 70000 though processes holds 65534 entries.
    Require(ReadProfileInt("Information", "ProcessNumber", echo) == system.ProcessNumber,
            "the echo holds the process count");
    Require(ReadProfileInt("Property", "PropNum", echo) == system.PropNum,
            "the echo holds the property count");

    RemoveFile(model);
    RemoveFile(echo);
    return 0;
}

}  // namespace tempa::fuzz
