#pragma once
// The --max-memory bound of tempa-check. The run must end inside the bound, and after a
// stopped generation it still writes the state-space file and checks the properties, so
// the guard keeps room for them:
//   - before the run it weighs the compiled model (its in-memory copy and the echo take
//     a multiple of its size) and the state-space file already on disk (the writer loads
//     it to update it), and turns what is left into a node budget from the model's
//     numbers of processes, variables and clocks: the memory of one stored node, plus,
//     with the whole state space written into an existing file, its section in the
//     in-memory copy of the file (a new file is streamed to disk);
//   - on every progress report of the generation it stops when the resident memory plus
//     a base reserve, twice the growth since the last report, the next reallocation of
//     the passed list and the sections of the nodes stored would exceed the limit.
// The budget is enforced through the node limit, which the generation tests before every
// node; the reports come only every 100 ms.

#include <string>

#include "engine/StateSpace.h"

namespace tempa {

class CMemoryGuard {
  public:
    // limitMb > 0. space is the run's; it is read on each report.
    CMemoryGuard(long limitMb, const CStateSpace& space, bool wholeStateSpace);

    // Before the run: "" to go on, or the reason (naming the file) why reading modelPath
    // and writing its echo may already exceed the limit. Computes the node budget.
    std::string Start(const std::string& modelPath);
    // The node limit to generate with: the budget, or userLimit when that is lower
    // (0: no limit of the user's).
    int NodeLimit(int userLimit) const;
    // Whether a generation that stopped with nodes stored was stopped by the budget.
    bool StoppedByBudget(int nodes, int userLimit) const;
    // From the generation's progress reports: "" to go on, or the reason to stop: the
    // resident memory exceeds the limit, or the rest of the run may exceed it.
    std::string Check();

    // What a search that keeps its own account of memory (the zone graph) may use now:
    // the limit less the resident memory and the base reserve; at least 1 byte.
    unsigned long long RoomBytes() const;

    int NodeBudget() const { return m_nodeBudget; }
    long LimitMb() const { return m_limitMb; }

    // The resident memory of this process in bytes; 0 when it cannot be read.
    static long long ResidentBytes();

  private:
    long long OutputBytesPerNode() const;

    long m_limitMb;
    long long m_limit;  // bytes
    const CStateSpace& m_space;
    bool m_whole;
    long long m_lastResident = 0;
    long long m_stateFileBytes = 0;  // size of the state-space file already on disk
    bool m_streamed = false;         // the state-space file is new: written in one pass
    int m_processes = 0, m_variables = 0, m_clocks = 0;  // the model's, read before the run
    int m_nodeBudget = 1;
};

}  // namespace tempa
