#pragma once
// The writers of the state-space (or statistics) file and of the check file. They write
// through the profile helpers, so entries written again are updated in place and entries
// not written again keep what an earlier run left; each writer flushes its file once at
// its end.

#include <string>

#include "engine/StateSpace.h"

namespace tempa {

class CResultWriter {
  public:
    explicit CResultWriter(CStateSpace& space) : m_space(space) {}

    // Writes the statistics block ("AllNode" NodeNum, "AllTime" GenTime, then every
    // counter and timer of the counter table), then one "Node%d" section per node of
    // passed (CNode::Output with the node's clock map, none when its location vector has
    // no map; the look-ups count in n20_GetHashIndex), then the closing "AllNode" keys
    // node_num_notsameg, other (nodes whose next_at is not -1) and memory (96 per node).
    // Returns the flush's result: false when the file could not be written (the flush has
    // reported it by name).
    bool OutputStateSpace(const std::string& path);
    // The statistics block and the closing keys only; node sections already in the file
    // stay as they are. Returns the flush's result.
    bool OutputStatistics(const std::string& path);
    // Section "Property": "PropNum" (the model's PropNum, 0 without a model), then for
    // each property read, k from 1, "PropType%d" and "PropResult%d" ("TRUE" when verdict
    // k - 1 is 1; "FALSE" for any other verdict and for a property without a verdict).
    // Returns the flush's result.
    bool OutputCheckResult(const std::string& path);

  private:
    // Hand every statistics entry, or the closing AllNode entries, to
    // set(section, key, value) in the order they are written.
    template <typename Set>
    void SetStatisticsBlock(Set&& set) const;
    template <typename Set>
    void SetClosingStatistics(size_t others, Set&& set) const;
    void WriteStatisticsBlock(const std::string& path) const;
    void WriteClosingStatistics(const std::string& path, size_t others) const;
    // Nodes whose next_at is not -1.
    size_t CountOthers() const;
    // OutputStateSpace for a file that does not exist yet: streamed to disk section by
    // section, the same text as the helpers would write.
    bool StreamStateSpace(const std::string& path);

    CStateSpace& m_space;
};

}  // namespace tempa
