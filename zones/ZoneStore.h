#pragma once
// The passed list of a zone-graph search: symbolic states grouped by discrete part in a
// hash table; each group keeps the ids of its live states, whose zones lie in pages of
// whole zones (16-bit entries while every bound fits, 32-bit after). A new zone covered
// by a live one of its group is dropped; live ones the new one covers are retired (their
// records stay for the parent links of traces, their zone slots are reused).

#include <cstdint>
#include <vector>

#include "zones/Dbm.h"
#include "zones/ZonePages.h"

namespace tempa::zones {

class CZoneStore {
  public:
    static constexpr uint32_t kNoState = UINT32_MAX;

    struct SRecord {
        uint32_t group = 0;
        uint32_t parent = kNoState;
        int32_t transition = -1;
        uint32_t slot = 0;  // position of the zone; a retired state gives its slot back
        uint16_t parentOwner = 0;
        uint8_t retired = 0;
    };

    // The hash of a discrete part of size entries (the one Insert expects).
    static uint64_t HashKey(const int32_t* key, int size);

    // Zones of dim x dim bounds, discrete parts of discreteSize entries; empty.
    CZoneStore(int dim, int discreteSize);
    ~CZoneStore();
    CZoneStore(const CZoneStore&) = delete;
    CZoneStore& operator=(const CZoneStore&) = delete;

    // Forgets every state (and the 32-bit switch).
    void Clear();

    // Stores the extrapolated zone of discrete (hash: HashKey of it) unless a live state of
    // its group covers it: by inclusion with diagonals, else by aLU subsumption with the
    // bounds L, L + dim. Retires the live states it covers. Adds to covered (0 or 1) and
    // retired; returns the new id, or kNoState when covered.
    uint32_t Insert(const int32_t* discrete, uint64_t hash, const Bound* zone, const int32_t* L,
                    bool diagonals, uint32_t parent, int transition, int parentOwner,
                    uint64_t& covered, uint64_t& retired);

    // Every state ever stored, retired ones included (ids 0 .. Count - 1).
    uint32_t Count() const { return static_cast<uint32_t>(m_records.Slots()); }
    const SRecord& Record(uint32_t id) const { return *m_records.At(id); }
    uint64_t LiveCount() const { return m_liveCount; }
    // Discrete part (discreteSize entries) of state id.
    const int32_t* Discrete(uint32_t id) const { return m_keys.At(m_records.At(id)->group); }
    // Writes the zone of live state id (dim^2 bounds) to out.
    void Load(uint32_t id, Bound* out) const;
    // Bytes held: zones, records, groups, table, free slots.
    uint64_t MemoryBytes() const;

  private:
    void Widen();
    uint32_t Append(const Bound* z);
    bool Covered(const Bound* z, uint32_t id, bool diagonals) const;
    bool Covers(const Bound* z, uint32_t id, bool diagonals) const;
    uint32_t Group(const int32_t* key, uint64_t hash);
    void Rehash();

    int m_n;
    size_t m_cells;
    int m_dsize;
    bool m_narrow = true;
    CZonePages<int16_t> m_narrowZones;
    CZonePages<Bound> m_wideZones;
    // Records, keys and lists in small pages rather than vectors: no doubling slack, no
    // copy when they grow (what several owners' stores would each pay).
    CZonePages<SRecord> m_records;
    CZonePages<int32_t> m_keys;                // dsize entries per group
    CZonePages<std::vector<uint32_t>> m_live;  // live state ids per group
    uint32_t m_groups = 0;
    std::vector<uint32_t> m_table;  // group + 1, 0 empty; size a power of 2
    uint64_t m_liveCount = 0;
    std::vector<uint32_t> m_freeSlots;
    std::vector<Bound> m_negL, m_negU;  // the bounds of Insert prepared for the aLU tests
};

}  // namespace tempa::zones
