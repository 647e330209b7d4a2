#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace tempa::zones {

// Zones of cells entries each in pages of whole zones (or other records, cells 1):
// growing never moves (and never copies) what is stored, so the peak stays near the size.
template <typename T>
class CZonePages {
  public:
    // Empties; pages of between half of pageBytes and pageBytes.
    void Reset(size_t cells, size_t pageBytes = size_t{1} << 20) {
        m_cells = cells;
        // A power of 2 of zones per page, so that finding a slot is a shift.
        m_shift = 0;
        while ((size_t{2} << m_shift) * cells * sizeof(T) <= pageBytes) ++m_shift;
        m_perPage = size_t{1} << m_shift;
        m_pages.clear();
        m_slots = 0;
    }
    size_t Slots() const { return m_slots; }
    T* At(size_t slot) {
        return m_pages[slot >> m_shift].get() + (slot & (m_perPage - 1)) * m_cells;
    }
    const T* At(size_t slot) const {
        return m_pages[slot >> m_shift].get() + (slot & (m_perPage - 1)) * m_cells;
    }
    // A new slot at the end; its entries are the caller's to write.
    size_t Add() {
        if (m_slots == m_pages.size() * m_perPage)
            m_pages.push_back(std::make_unique<T[]>(m_perPage * m_cells));
        return m_slots++;
    }
    uint64_t Bytes() const {
        return m_pages.size() * m_perPage * m_cells * sizeof(T) +
               m_pages.capacity() * sizeof(std::unique_ptr<T[]>);
    }
    void Release() {
        std::vector<std::unique_ptr<T[]>>().swap(m_pages);
        m_slots = 0;
    }

  private:
    size_t m_cells = 1;
    size_t m_perPage = 1;
    unsigned m_shift = 0;
    size_t m_slots = 0;
    std::vector<std::unique_ptr<T[]>> m_pages;
};

}  // namespace tempa::zones
