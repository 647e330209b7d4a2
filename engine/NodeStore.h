#pragma once
// CNodeStore: the stored nodes (the passed list), numbered from 0, each kept as a packed
// record (CNodeRecord) in a pool of byte pages, found through a per-node 4-byte location
// (8 bytes for the nodes of an index page that takes a location beyond 4 GiB). A CNode keeps room
// for eight entries of every array inline (136 bytes); a record of the usual model takes some 15-25
// bytes.
//
// Growing never moves or renumbers a node. Reading decodes: operator[] returns a copy,
// and a reference to that copy is no reference into the store - it does not see later
// changes. Changing a node re-encodes its record; one that no longer fits where it was
// moves to the end of the pool (its old bytes stay unused).

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

#include "engine/IndexIterator.h"
#include "engine/Node.h"
#include "engine/NodeRecord.h"
#include "engine/PagedArray.h"

namespace tempa {

class CNodeStore {
  public:
    // The pool pages that 4-byte locations address: 65536 pages of 64 KiB.
    static constexpr size_t kNarrowPages = size_t{1} << 16;

    CNodeStore() = default;
    // A store whose 4-byte locations address only the first narrowPages pool pages (1 ..
    // kNarrowPages; others are taken as the nearest): a small store then takes the path
    // of a huge one.
    explicit CNodeStore(size_t narrowPages);
    CNodeStore(std::initializer_list<CNode> nodes);
    CNodeStore(const CNodeStore& other);
    // A move leaves other empty (and usable).
    CNodeStore(CNodeStore&& other) noexcept;
    CNodeStore& operator=(const CNodeStore& other);
    CNodeStore& operator=(CNodeStore&& other) noexcept;

    size_t size() const { return m_locations.size(); }
    bool empty() const { return m_locations.empty(); }
    // Appends a copy of node as node size().
    void push_back(const CNode& node);
    // Forgets every node and releases the pool.
    void clear();

    // Node n (n < size()) decoded into out, whose array capacities are reused.
    void Get(size_t n, CNode& out) const;
    // Only the clock values and priorities of node n, decoded into out's.
    void GetClocks(size_t n, CState& out) const { m_records.DecodeClocks(Record(n), out); }
    // A decoded copy of node n (counts nothing); const, so that a write into it, which
    // would change nothing stored, does not compile.
    const CNode operator[](size_t n) const;
    const CNode front() const { return (*this)[0]; }
    const CNode back() const { return (*this)[size() - 1]; }
    // Fields of node n read without decoding the rest.
    int Theta(size_t n) const { return CNodeRecord::Theta(Record(n)); }
    int NextAt(size_t n) const { return CNodeRecord::NextAt(Record(n)); }

    // Whether node n decodes to node (debug builds assert it after every write: a
    // record round-trips its node exactly). Counts nothing.
    bool Holds(size_t n, const CNode& node) const;

    // Changes of node n (n < size()).
    void Set(size_t n, const CNode& node);
    void SetTheta(size_t n, int theta);
    void SetNextAt(size_t n, int next);
    // Node n's clock values and priorities become those of from.
    void SetClocks(size_t n, const CState& from);

    // Records moved to the end of the pool by a change.
    size_t MovedRecords() const { return m_moved; }
    // Whether some locations have outgrown 4-byte entries.
    bool WideLocations() const { return m_locations.WidePages() > 0; }

    // Reads the nodes in order, each decoded.
    using const_iterator = CIndexIterator<CNodeStore>;
    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, size()); }

  private:
    // A node's location: its pool page << 16 | the offset of its record in the page (a
    // record starts in the first 64 KiB of its page). Kept in a paged array of 4-byte
    // cells while its page numbers are below the store's narrow pages; an index page
    // that takes a location beyond widens to 8-byte cells for good, so that no store
    // outgrows it.
    static constexpr size_t kPoolPage = size_t{1} << 16;
    static constexpr int kOffsetBits = 16;

    uint64_t Location(size_t n) const { return m_locations.Get(n); }
    uint8_t* Record(size_t n) const {
        const uint64_t at = Location(n);
        return m_pages[at >> kOffsetBits].get() + (at & ((uint64_t{1} << kOffsetBits) - 1));
    }
    // Writes node's record at the end of the pool; returns its location.
    uint64_t Append(const CNode& node);

    CPagedArray<uint32_t, uint64_t> m_locations;
    std::vector<std::unique_ptr<uint8_t[]>> m_pages;
    size_t m_used = 0;      // bytes used in the last page
    size_t m_capacity = 0;  // bytes of the last page
    size_t m_moved = 0;
    CNodeRecord m_records;           // the shapes of the records
    std::vector<uint8_t> m_scratch;  // a re-encoded record
    CNode m_decoded{kNoCount};       // a node being changed
};

// The name the engine uses for the passed list.
using NodeStore = CNodeStore;

}  // namespace tempa
