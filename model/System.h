#pragma once
// CSystem: the loaded model, a network of processes over a shared table of bounded
// integer variables and clocks, plus the properties to be checked.

#include <string>
#include <vector>

#include "model/Process.h"
#include "model/Property.h"
#include "model/Variable.h"
#include "model/ZoneOnly.h"

namespace tempa {

class CSystem {
  public:
    // Clears every process and removes all processes and variables; the four numbers
    // become 0; invalid is reset; zoneOnly is emptied. Properties are left to ReadProperties.
    void ClearSystem();
    // Reads the model of the compiled model file path (sections "General", "Variable",
    // "Process%d", "Location%d", "Jump%d", "Constraint%d"), the section "ZoneOnly" into
    // zoneOnly (see CZoneOnly), then BuildMatches. Always 1.
    // A reference outside its list is reported ("Error.LoadSystem(). [<section>]
    // <key>=<value> is out of range.") and marks the model invalid; after 20 such reports
    // the rest are counted in one ("Error.LoadSystem(). <n> more references are out of
    // range."), at the end of the read. Like every counted list, processes are read for
    // 1..65534 at most. A missing file gives an empty model with ProcessNumber -1.
    int ImportSystem(std::string path);
    // Fills target from "Constraint%d" (n): 1 read to its end, 0 stopped at a second
    // disjunct.
    int ReadConstraint(int n, const std::string& path, CConjunction& target);
    // Derives every sending jump's partners: for a broadcast one receiving jump per
    // process (a second one is reported and left out), every one on a missable channel of
    // zoneOnly.
    void BuildMatches();
    // Reads "Property" and "Property%d" (at most 65534 properties); always 0. A location
    // atom naming no process of 1..ProcessNumber is reported once ("Error.ReadProperties().
    // [Property<i>] V<i>-<d>-<c>=<value> is out of range."); after 20 such reports the
    // rest are counted in one ("Error.ReadProperties(). <n> more location atoms are out of
    // range.").
    int ReadProperties(std::string path);
    // Writes the echo file. Returns the flush's result: false when the file could not be
    // written (the flush has reported it by name and left the file as it was).
    bool OutputSystem(const std::string& path) const;

    int ProcessNumber = 0;
    int ClockNumber = 0;
    int PropNum = 0;
    int VarNumber = 0;
    std::vector<CProcess> processes;
    std::vector<CVariable> variables;
    std::vector<CProperty> properties;
    // What only the zone graph decides; the delay-line check refuses a model that uses it.
    CZoneOnly zoneOnly;

    // Set by the reader when the file holds a reference outside its list; the check
    // run does not generate from an invalid model.
    bool invalid = false;
};

}  // namespace tempa
