#pragma once
// CProcess: one timed automaton of the network.

#include <string>
#include <vector>

#include "model/Location.h"

namespace tempa {

class CProcess {
  public:
    // Appends a copy; returns its position (0-based).
    int AddLocation(const CLocation& location);
    // Removes the locations, empties Name, InitLocation 0.
    void Clear();
    // Writes "Process%d" (p) and, through its locations, "Location%d" and "Jump%d".
    void Output(int p, const std::string& path) const;

    std::string Name;
    int InitLocation = 0;
    std::vector<CLocation> locations;
};

}  // namespace tempa
