#pragma once
// The texts of a zone-graph witness trace for people: each step's delay, the jumps taken
// by name ("P: a -> b"), the locations, integer values and clock values after it, named
// from the model the trace was found in. Both front ends show traces through it: the
// command line and the disagreement box as lines, the workbench as table cells.

#include <string>
#include <vector>

#include "model/System.h"
#include "zones/Trace.h"

namespace tempa {

class CTraceText {
  public:
    // system is read, never changed; it must outlive this object.
    explicit CTraceText(const CSystem& system) : m_system(system) {}

    // The cells of one step. Lists are joined with ", "; an empty list gives "".
    struct SCells {
        std::string delay;      // exact: "2", "1/2"
        std::string jumps;      // "P: l0 -> l1, Q: a -> b"; "" for the initial state
        std::string locations;  // "P.l1, Q.a"
        std::string values;     // "i=1, j=0"
        std::string clocks;     // "x=5/2, y=0"
    };
    SCells Cells(const zones::STraceStep& step) const;

    // The trace as lines without a line feed, one per step, numbered from 0:
    // "0: start; P.l0; x=0, y=0", "1: delay 2, P: l0 -> l1; P.l1; x=2, y=0" (the values
    // part only when the model has integer variables).
    std::vector<std::string> Lines(const zones::STrace& trace) const;

    // "P: l0 -> l1". Positions outside the model give "#<n>" in place of the names
    // they cannot name, so a trace of another model never reads past the records.
    std::string JumpName(const zones::STraceJump& jump) const;

  private:
    std::string ProcessName(int process) const;
    std::string LocationName(int process, int location) const;
    // The name of the index-th variable of type (0 integer, 1 clock) in variable order.
    std::string VariableName(int type, size_t index) const;

    const CSystem& m_system;
};

}  // namespace tempa
