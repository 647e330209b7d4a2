#pragma once
// The writers of the state-space (or statistics) file and of the check file.

#include <string>

#include "engine/StateSpace.h"

namespace tempa {

class CResultWriter {
public:
    explicit CResultWriter(CStateSpace& space) : m_space(space) {}

    // Statistics block, one "Node%d" section per stored node, closing statistics.
    // Returns false when the file could not be written (reported by name).
    bool OutputStateSpace(const std::string& path);
    // Statistics block and closing statistics only.
    bool OutputStatistics(const std::string& path);
    // The check file's section "Property".
    bool OutputCheckResult(const std::string& path);

private:
    CStateSpace& m_space;
};

}  // namespace tempa
