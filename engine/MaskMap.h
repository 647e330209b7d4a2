#pragma once
// CMaskMap: the stored nodes of one location vector by reset mask, the nodes of each mask
// in storing order and the masks ascending. One array of node numbers per mask costs about
// four bytes a node, where a tree with a node per entry costs about fifty.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace tempa {

class CMaskMap {
  public:
    struct SRange {
        uint64_t mask = 0;
        std::vector<int> nodes;  // in storing order, never empty
    };
    // Files node n under mask, behind the nodes already filed there.
    void emplace(uint64_t mask, int n);
    // The nodes filed under mask in storing order; empty when there are none. Valid until
    // the next emplace.
    std::span<const int> Nodes(uint64_t mask) const;
    size_t count(uint64_t mask) const { return Nodes(mask).size(); }
    // The number of entries over every mask.
    size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    // The masks that have nodes, ascending.
    const std::vector<SRange>& Ranges() const { return m_ranges; }

  private:
    std::vector<SRange> m_ranges;
    size_t m_size = 0;
};

}  // namespace tempa
