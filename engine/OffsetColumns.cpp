/*
 * Keeps one column of signed cells per slot and answers two questions about the offsets ref - cell
 * below a given position: how many in a range are negative, and where the last non-negative one
 * lies. Insert and Erase shift the cells and lower a per-slot mark, m_sortedBlocks, from which the
 * sorted copies are stale. CountNegative lets SortBlocks raise that mark again and then bisects
 * whole blocks, falling back to a plain scan where sorted order cannot be used. The number of
 * filled rows is not stored here: the caller passes it to Insert and Erase, after Reset has set
 * the slot count.
 */
#include "engine/OffsetColumns.h"

#include <algorithm>
#include <cstring>

namespace tempa {

namespace {

// Products value * multiplier - priority up to this size keep offsets within 31 bits.
constexpr int64_t kNarrow = int64_t{1} << 30;

// Cells of 1, 2 or 4 bytes, read and written as the signed integer of that size.
template <typename T>
int32_t Load(const uint8_t* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
int32_t LoadCell(const uint8_t* p, int width) {
    return width == 1 ? Load<int8_t>(p) : width == 2 ? Load<int16_t>(p) : Load<int32_t>(p);
}
void StoreCell(uint8_t* p, int width, int32_t v) {
    if (width == 1) {
        const int8_t c = static_cast<int8_t>(v);
        std::memcpy(p, &c, 1);
    } else if (width == 2) {
        const int16_t c = static_cast<int16_t>(v);
        std::memcpy(p, &c, 2);
    } else {
        std::memcpy(p, &v, 4);
    }
}
// Also 4 for a product beyond 32 bits, which Insert then stores wrapped. 127 takes 1 byte, 128
// takes 2 and 40000 takes 4.
int WidthOf(int64_t c) {
    if (c >= INT8_MIN && c <= INT8_MAX) return 1;
    if (c >= INT16_MIN && c <= INT16_MAX) return 2;
    return 4;
}

// Over the cells at from .. to - 1 of a column: how many give a negative offset
// ref - cell in 32 bits.
template <typename T>
size_t LinearNegative(const uint8_t* column, size_t from, size_t to, uint32_t ref) {
    uint32_t negative = 0;
    for (size_t i = from; i < to; ++i) {
        // Unsigned subtraction wraps without undefined behaviour, and the top bit is the sign: ref
        // 5 less cell 7 gives 0xFFFFFFFE, which adds 1.
        const uint32_t d = ref - static_cast<uint32_t>(Load<T>(column + i * sizeof(T)));
        negative += d >> 31;
    }
    return negative;
}
// The last position below end whose offset ref - cell is not negative, or end if none.
template <typename T>
size_t LastNonNegativeIn(const uint8_t* column, size_t end, uint32_t ref) {
    for (size_t i = end; i-- > 0;) {
        const uint32_t d = ref - static_cast<uint32_t>(Load<T>(column + i * sizeof(T)));
        if (static_cast<int32_t>(d) >= 0) return i;
    }
    return end;
}
// Over a block of n sorted cells: how many exceed key.
template <typename T>
size_t CountAbove(const uint8_t* block, size_t n, int32_t key) {
    // Bisects for the first cell above key, so cells equal to key are not counted: for 1 3 3 8 and
    // key 3, lo ends at 3 and the result is 1.
    size_t lo = 0, hi = n;
    while (lo < hi) {
        const size_t mid = (lo + hi) / 2;
        if (Load<T>(block + mid * sizeof(T)) <= key)
            lo = mid + 1;
        else
            hi = mid;
    }
    return n - lo;
}
template <typename T>
void SortCells(uint8_t* block, size_t n) {
    T v[128];
    std::memcpy(v, block, n * sizeof(T));
    std::sort(v, v + n);
    std::memcpy(block, v, n * sizeof(T));
}

}  // namespace

void COffsetColumns::Reset(int slots) {
    m_slots = slots;
    m_sorted.resize(static_cast<size_t>(slots));
    m_sortedBlocks.assign(static_cast<size_t>(slots), 0);
}

void COffsetColumns::Insert(size_t pos, size_t rows, uint32_t multiplier, const CState& s) {
    const size_t slots = static_cast<size_t>(m_slots);
    int64_t products[64];
    std::vector<int64_t> many;
    int64_t* c = slots <= 64 ? products : (many.resize(slots), many.data());
    size_t width = m_width;
    for (size_t j = 0; j < slots; ++j) {
        c[j] = static_cast<int64_t>(s.clockValues[j]) * multiplier - s.priorities[j];
        // Stays false from here on, even after the large cell is erased; counts then scan the
        // plain column.
        if (c[j] > kNarrow || c[j] < -kNarrow) m_narrow = false;
        width = std::max(width, static_cast<size_t>(WidthOf(c[j])));
    }
    const size_t w = m_width;
    if (width > w || rows == m_capacity) {
        // The columns again, with room for more rows or at the new width; the sorted
        // blocks are rebuilt when needed.
        const size_t capacity = rows < m_capacity ? m_capacity : rows + rows / 2 + 8;
        // A column starts at slot * capacity * width, so a change of either one moves the columns
        // and needs a new buffer. Capacity grows 0, 8, 20, 38 when rows fill it one by one.
        std::vector<uint8_t> cells(slots * capacity * width);
        for (size_t j = 0; j < slots && rows > 0; ++j) {
            const uint8_t* from = m_cells.data() + j * m_capacity * w;
            uint8_t* to = cells.data() + j * capacity * width;
            if (width == w)
                std::memcpy(to, from, rows * w);
            else
                for (size_t i = 0; i < rows; ++i)
                    StoreCell(to + i * width, static_cast<int>(width),
                              LoadCell(from + i * w, static_cast<int>(w)));
        }
        m_cells.swap(cells);
        m_capacity = static_cast<uint32_t>(capacity);
        // Sorted blocks are laid out by width but not by capacity, so they survive mere growth and
        // are dropped only when the cells widen.
        if (width != w) {
            m_width = static_cast<uint8_t>(width);
            for (auto& sorted : m_sorted) std::vector<uint8_t>().swap(sorted);
            std::fill(m_sortedBlocks.begin(), m_sortedBlocks.end(), 0);
        }
    }
    for (size_t j = 0; j < slots; ++j) {
        uint8_t* column = m_cells.data() + j * m_capacity * width;
        std::memmove(column + (pos + 1) * width, column + pos * width, (rows - pos) * width);
        // Keeps the low 32 bits: a product of 2^32 + 5 is stored as 5.
        StoreCell(column + pos * width, static_cast<int>(width),
                  static_cast<int32_t>(static_cast<uint32_t>(c[j])));
    }
    // Cells from pos on have shifted, so its block and the later ones are stale: an insert at 300
    // leaves only blocks 0 and 1 valid.
    for (uint32_t& b : m_sortedBlocks) b = std::min(b, static_cast<uint32_t>(pos / kBlock));
}

// Needs pos < rows, or the length of the move would wrap. Width and capacity stay as they are.
void COffsetColumns::Erase(size_t pos, size_t rows) {
    const size_t w = m_width;
    for (size_t j = 0; j < static_cast<size_t>(m_slots); ++j) {
        uint8_t* column = m_cells.data() + j * m_capacity * w;
        std::memmove(column + pos * w, column + (pos + 1) * w, (rows - pos - 1) * w);
    }
    for (uint32_t& b : m_sortedBlocks) b = std::min(b, static_cast<uint32_t>(pos / kBlock));
}

void COffsetColumns::SortBlocks(int slot, size_t end) {
    std::vector<uint8_t>& sorted = m_sorted[static_cast<size_t>(slot)];
    const size_t w = m_width;
    if (sorted.size() < end * kBlock * w) sorted.resize(end * kBlock * w);
    const uint8_t* column = Column(slot);
    // Starts at the mark rather than at the first block a count needs, because the mark promises
    // that no block below it is stale. Blocks before end must be completely filled, as whole
    // blocks are copied.
    for (size_t b = m_sortedBlocks[static_cast<size_t>(slot)]; b < end; ++b) {
        uint8_t* block = sorted.data() + b * kBlock * w;
        std::memcpy(block, column + b * kBlock * w, kBlock * w);
        if (w == 1)
            SortCells<int8_t>(block, kBlock);
        else if (w == 2)
            SortCells<int16_t>(block, kBlock);
        else
            SortCells<int32_t>(block, kBlock);
    }
    // An end below the mark sorts nothing and must not lower it.
    m_sortedBlocks[static_cast<size_t>(slot)] =
        std::max(m_sortedBlocks[static_cast<size_t>(slot)], static_cast<uint32_t>(end));
}

size_t COffsetColumns::CountNegative(int slot, size_t begin, size_t end, uint32_t ref,
                                     int64_t exact, bool sameMultiplier) {
    const size_t w = m_width;
    const uint8_t* column = Column(slot);
    auto linear = [&](size_t from, size_t to) {
        if (w == 1) return LinearNegative<int8_t>(column, from, to, ref);
        if (w == 2) return LinearNegative<int16_t>(column, from, to, ref);
        return LinearNegative<int32_t>(column, from, to, ref);
    };
    // The block holding begin is scanned even when begin lies on its boundary. For positions 100
    // to 699, first is 1 and last is 5: 100..127 and 640..699 are scanned and blocks 1 to 4
    // bisected.
    const size_t first = begin / kBlock + 1;  // the first whole block
    const size_t last = end / kBlock;         // one past the last whole block
    // Offsets that cannot wrap in 32 bits: d < 0 exactly when the member's cell exceeds
    // the new node's.
    if (!m_narrow || exact > kNarrow || exact < -kNarrow || !sameMultiplier || first >= last)
        return linear(begin, end);
    SortBlocks(slot, last);
    const int32_t key = static_cast<int32_t>(exact);
    size_t negative = linear(begin, first * kBlock) + linear(last * kBlock, end);
    const uint8_t* sorted = m_sorted[static_cast<size_t>(slot)].data();
    for (size_t b = first; b < last; ++b) {
        const uint8_t* block = sorted + b * kBlock * w;
        if (w == 1)
            negative += CountAbove<int8_t>(block, kBlock, key);
        else if (w == 2)
            negative += CountAbove<int16_t>(block, kBlock, key);
        else
            negative += CountAbove<int32_t>(block, kBlock, key);
    }
    return negative;
}

// Scans the column itself backwards, since sorting within a block loses the positions asked for
// here.
size_t COffsetColumns::LastNonNegative(int slot, size_t end, uint32_t ref) const {
    const uint8_t* column = Column(slot);
    return m_width == 1   ? LastNonNegativeIn<int8_t>(column, end, ref)
           : m_width == 2 ? LastNonNegativeIn<int16_t>(column, end, ref)
                          : LastNonNegativeIn<int32_t>(column, end, ref);
}

}  // namespace tempa
