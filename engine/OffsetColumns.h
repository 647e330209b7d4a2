#pragma once
// COffsetColumns: the offset cells of one period group of CWalkIndex. Per slot a column
// with one cell per member by position: value * multiplier - priority, so that the
// offset of a new node against a member is its own such cell less the member's. Cells
// are 1, 2 or 4 bytes wide, as wide as the largest needs; a 4-byte cell holds the
// product wrapped to 32 bits. For counting, each column is also kept sorted within
// blocks of kBlock positions, brought up to date when a count needs them.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "model/State.h"

namespace tempa {

class COffsetColumns {
  public:
    static constexpr size_t kBlock = 128;
    // Makes empty columns for slots slots.
    void Reset(int slots);
    // Inserts the cells of state s (slots clocks) at position pos of rows filled ones,
    // widening every cell when a product does not fit.
    void Insert(size_t pos, size_t rows, uint32_t multiplier, const CState& s);
    // Removes the cells at position pos of rows filled ones.
    void Erase(size_t pos, size_t rows);
    // Over the cells of slot at positions begin .. end - 1: how many give a negative
    // offset ref - cell (in 32 bits). exact is the new node's unwrapped cell;
    // sameMultiplier tells whether it was made with the columns' multiplier (else the
    // sorted blocks do not apply). Sorts the blocks it needs on the way.
    size_t CountNegative(int slot, size_t begin, size_t end, uint32_t ref, int64_t exact,
                         bool sameMultiplier);
    // The last position below end of slot's column whose offset ref - cell is not
    // negative, or end if none.
    size_t LastNonNegative(int slot, size_t end, uint32_t ref) const;

  private:
    const uint8_t* Column(int slot) const {
        return m_cells.data() + static_cast<size_t>(slot) * m_capacity * m_width;
    }
    // Sorts the blocks of slot up to (not including) block end.
    void SortBlocks(int slot, size_t end);

    int m_slots = 0;
    std::vector<uint8_t> m_cells;
    uint32_t m_capacity = 0;
    uint8_t m_width = 1;
    // Every cell's exact product within kNarrow: offsets cannot wrap.
    bool m_narrow = true;
    // Per slot, its cells sorted within each block of kBlock positions; blocks below
    // m_sortedBlocks[slot] are up to date. Only used while m_narrow.
    std::vector<std::vector<uint8_t>> m_sorted;
    std::vector<uint32_t> m_sortedBlocks;
};

}  // namespace tempa
