#pragma once
// CMatch: one synchronisation partner of a sending jump.

#include <vector>

namespace tempa {

class CMatch {
  public:
    int process = 0;             // partner's process number (1-based)
    int location = 0;            // partner's source location number in that process
    int count = 0;               // entries of positions (always 1)
    std::vector<int> positions;  // partner jump's position in that location's jumps
    std::vector<int> edges;      // partner jump's Index, parallel to positions
};

}  // namespace tempa
