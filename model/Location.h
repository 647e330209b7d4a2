#pragma once
// CLocation: one location of a process with its invariant, active clocks and jumps.

#include <string>
#include <vector>

#include "model/Conjunction.h"
#include "model/Jump.h"

namespace tempa {

class CLocation {
  public:
    // Appends a copy; returns its position (0-based).
    int AddJump(const CJump& jump);
    // Clears invariant, empties Name, activeClocks and jumps.
    void Clear();
    // Writes the location's keys, invariant and jumps (p process, l location number).
    void Output(int p, int l, const std::string& path) const;

    std::string Name;
    CConjunction invariant;
    std::vector<int> activeClocks;  // ascending clock ids
    std::vector<CJump> jumps;
};

}  // namespace tempa
