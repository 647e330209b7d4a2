/*
 * Keeps the symbolic states of a search grouped by discrete part, without zones that others cover.
 * Insert finds the group through a hash table, gives up if a live zone covers the new one, and
 * otherwise retires those it covers and stores it under a new id. Keys and live lists share the
 * group's index, while records point to slots in the zone pages. Zones use 16-bit cells until one
 * does not fit, then all are held as Bound.
 */
#include "zones/ZoneStore.h"

#include <algorithm>
#include <cstring>

namespace tempa::zones {

namespace {

constexpr int16_t kNarrowInfinity = INT16_MAX;
constexpr size_t kRecordPageBytes = size_t{64} << 10;

// INT16_MAX means infinity in a narrow cell, so finite bounds must lie from -32766 to 32766.
bool FitsNarrow(Bound b) {
    return b == kInfinity || (b > -INT16_MAX && b < INT16_MAX);
}

}  // namespace

// Group uses only the low bits, so the last shift folds higher ones in. Rehash calls this too, so
// the hash given to Insert must come from here.
uint64_t CZoneStore::HashKey(const int32_t* key, int size) {
    uint64_t h = 1469598103934665603ull;
    for (int k = 0; k < size; ++k) {
        h ^= static_cast<uint32_t>(key[k]);
        h *= 1099511628211ull;
    }
    return h ^ (h >> 29);
}

CZoneStore::CZoneStore(int dim, int discreteSize)
    : m_n(dim),
      m_cells(static_cast<size_t>(dim * dim)),
      m_dsize(discreteSize),
      m_negL(static_cast<size_t>(dim)),
      m_negU(static_cast<size_t>(dim)) {
    Clear();
}

CZoneStore::~CZoneStore() = default;

void CZoneStore::Clear() {
    m_narrow = true;
    m_narrowZones.Reset(m_cells);
    m_wideZones.Reset(m_cells);
    m_records.Reset(1, kRecordPageBytes);
    // At least one cell, even without a discrete part: with 0 the page size loop in Reset would
    // never reach its limit.
    m_keys.Reset(static_cast<size_t>(std::max(m_dsize, 1)), kRecordPageBytes);
    m_live.Reset(1, kRecordPageBytes);
    m_groups = 0;
    // The size stays a power of 2 for the masks, and 0 marks an empty entry.
    m_table.assign(1024, 0);
    m_liveCount = 0;
    m_freeSlots.clear();
}

// The live lists are taken as two ids per live state, not measured, so the sum is an estimate.
uint64_t CZoneStore::MemoryBytes() const {
    return m_narrowZones.Bytes() + m_wideZones.Bytes() + m_records.Bytes() + m_keys.Bytes() +
           m_live.Bytes() + m_liveCount * 2 * sizeof(uint32_t) +
           m_table.capacity() * sizeof(uint32_t) + m_freeSlots.capacity() * sizeof(uint32_t);
}

// For live ids only: a retired state's slot may already hold another zone.
void CZoneStore::Load(uint32_t id, Bound* out) const {
    const size_t slot = m_records.At(id)->slot;
    if (m_narrow) {
        const int16_t* z = m_narrowZones.At(slot);
        for (size_t k = 0; k < m_cells; ++k)
            out[k] = z[k] == kNarrowInfinity ? kInfinity : static_cast<Bound>(z[k]);
    } else {
        std::memcpy(out, m_wideZones.At(slot), m_cells * sizeof(Bound));
    }
}

// Copies every slot in order, free ones included, so the slot numbers in records and m_freeSlots
// stay valid. Only Clear returns to narrow cells.
void CZoneStore::Widen() {
    for (size_t slot = 0; slot < m_narrowZones.Slots(); ++slot) {
        Bound* to = m_wideZones.At(m_wideZones.Add());
        const int16_t* from = m_narrowZones.At(slot);
        for (size_t k = 0; k < m_cells; ++k)
            to[k] = from[k] == kNarrowInfinity ? kInfinity : from[k];
    }
    m_narrowZones.Release();
    m_narrow = false;
}

// Stores z in a free slot or a new one; returns the slot.
uint32_t CZoneStore::Append(const Bound* z) {
    if (m_narrow) {
        bool fits = true;
        for (size_t k = 0; k < m_cells && fits; ++k) fits = FitsNarrow(z[k]);
        if (!fits) Widen();
    }
    size_t slot;
    if (!m_freeSlots.empty()) {
        slot = m_freeSlots.back();
        m_freeSlots.pop_back();
    } else {
        slot = m_narrow ? m_narrowZones.Add() : m_wideZones.Add();
    }
    if (m_narrow) {
        int16_t* to = m_narrowZones.At(slot);
        for (size_t k = 0; k < m_cells; ++k)
            to[k] = z[k] == kInfinity ? kNarrowInfinity : static_cast<int16_t>(z[k]);
    } else {
        std::memcpy(m_wideZones.At(slot), z, m_cells * sizeof(Bound));
    }
    return static_cast<uint32_t>(slot);
}

// Whether the zone z is covered by live state id, read in place.
bool CZoneStore::Covered(const Bound* z, uint32_t id, bool diagonals) const {
    // The test without diagonals needs m_negL and m_negU as Insert prepared them for the current
    // bounds.
    const size_t slot = m_records.At(id)->slot;
    const Bound* L = m_negL.data();
    const Bound* U = m_negU.data();
    if (m_narrow) {
        const int16_t* zp = m_narrowZones.At(slot);
        return diagonals ? dbm::IsIncludedAs(z, zp, m_n)
                         : dbm::IsIncludedALUPrepared(z, zp, m_n, L, U);
    }
    const Bound* zp = m_wideZones.At(slot);
    return diagonals ? dbm::IsIncludedAs(z, zp, m_n) : dbm::IsIncludedALUPrepared(z, zp, m_n, L, U);
}

// Whether the zone z covers live state id, read in place.
bool CZoneStore::Covers(const Bound* z, uint32_t id, bool diagonals) const {
    const size_t slot = m_records.At(id)->slot;
    const Bound* L = m_negL.data();
    const Bound* U = m_negU.data();
    if (m_narrow) {
        const int16_t* zs = m_narrowZones.At(slot);
        return diagonals ? dbm::IsIncludedAs(zs, z, m_n)
                         : dbm::IsIncludedALUPrepared(zs, z, m_n, L, U);
    }
    const Bound* zs = m_wideZones.At(slot);
    return diagonals ? dbm::IsIncludedAs(zs, z, m_n) : dbm::IsIncludedALUPrepared(zs, z, m_n, L, U);
}

uint32_t CZoneStore::Group(const int32_t* key, uint64_t hash) {
    // Entries hold the group number plus 1. Whole keys are compared because different ones can
    // share a hash, and the probing ends because at least half the table is empty.
    const size_t mask = m_table.size() - 1;
    size_t slot = hash & mask;
    while (m_table[slot] != 0) {
        const uint32_t g = m_table[slot] - 1;
        if (std::equal(key, key + m_dsize, m_keys.At(g))) return g;
        slot = (slot + 1) & mask;
    }
    const uint32_t g = m_groups++;
    std::copy_n(key, m_dsize, m_keys.At(m_keys.Add()));
    m_live.Add();
    m_table[slot] = g + 1;
    // In a table of 1024 the 513th group triggers the doubling.
    if (size_t{m_groups} * 2 > m_table.size()) Rehash();
    return g;
}

void CZoneStore::Rehash() {
    std::vector<uint32_t> bigger(m_table.size() * 2, 0);
    const size_t mask = bigger.size() - 1;
    for (uint32_t g = 0; g < m_groups; ++g) {
        size_t slot = HashKey(m_keys.At(g), m_dsize) & mask;
        while (bigger[slot] != 0) slot = (slot + 1) & mask;
        bigger[slot] = g + 1;
    }
    m_table.swap(bigger);
}

uint32_t CZoneStore::Insert(const int32_t* discrete, uint64_t hash, const Bound* zone,
                            const int32_t* L, bool diagonals, uint32_t parent, int transition,
                            int parentOwner, uint64_t& covered, uint64_t& retired) {
    const uint32_t g = Group(discrete, hash);
    // L holds 2 * m_n constants, the lower ones and then the upper ones.
    dbm::PrepareALU(L, L + m_n, m_n, m_negL.data(), m_negU.data());
    auto& list = *m_live.At(g);
    // The newest zones first: a new zone is most often covered by a recent one.
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        // Leaves before anything is retired. An equal zone counts as covered, so no duplicate is
        // stored.
        if (Covered(zone, *it, diagonals)) {
            ++covered;
            return kNoState;
        }
    }
    for (size_t k = 0; k < list.size();) {
        if (Covers(zone, list[k], diagonals)) {
            // Only the zone's slot is given up; the record stays, so parent links to this id
            // remain readable.
            SRecord& r = *m_records.At(list[k]);
            r.retired = 1;
            m_freeSlots.push_back(r.slot);
            ++retired;
            --m_liveCount;
            // The last id moves into the gap and k stays, so that id is tested next.
            list[k] = list.back();
            list.pop_back();
        } else {
            ++k;
        }
    }
    const uint32_t id = static_cast<uint32_t>(m_records.Add());
    const uint32_t slot = Append(zone);
    *m_records.At(id) = {g,         parent, transition, slot, static_cast<uint16_t>(parentOwner),
                         uint8_t{0}};
    list.push_back(id);
    ++m_liveCount;
    return id;
}

}  // namespace tempa::zones
