// The packed node store: records in byte pages, locations in fixed index pages.

#include "engine/NodeStore.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <utility>

namespace tempa {

CNodeStore::CNodeStore(std::initializer_list<CNode> nodes) {
    for (const CNode& node : nodes) push_back(node);
}

// A location is page * 65536 + offset, so this sets the first value too big for a 4-byte cell:
// with 2 narrow pages, 131071 (page 1, last offset) still fits and 131072 (page 2, offset 0)
// widens its index page.
CNodeStore::CNodeStore(size_t narrowPages)
    : m_locations(std::clamp(narrowPages, size_t{1}, kNarrowPages) << kOffsetBits) {}

CNodeStore::CNodeStore(const CNodeStore& other) {
    *this = other;
}

// Nodes are decoded and appended again, since a record's shape number means something only to the
// CNodeRecord that wrote it. Bytes that moved records left unused are not carried over, and the
// copy's moved count starts at 0.
CNodeStore& CNodeStore::operator=(const CNodeStore& other) {
    if (this == &other) return *this;
    clear();
    m_locations = CPagedArray<uint32_t, uint64_t>(other.m_locations.NarrowLimit());
    CNode node(kNoCount);
    for (size_t n = 0; n < other.size(); ++n) {
        other.Get(n, node);
        push_back(node);
    }
    return *this;
}

CNodeStore::CNodeStore(CNodeStore&& other) noexcept {
    *this = std::move(other);
}

CNodeStore& CNodeStore::operator=(CNodeStore&& other) noexcept {
    if (this == &other) return *this;
    m_locations = std::move(other.m_locations);
    m_pages = std::move(other.m_pages);
    m_used = other.m_used;
    m_capacity = other.m_capacity;
    m_moved = other.m_moved;
    m_records = std::move(other.m_records);
    other.clear();
    return *this;
}

uint64_t CNodeStore::Append(const CNode& node) {
    const size_t room = CNodeRecord::MaxSize(node);
    // The last test matters in an oversized page: with capacity 100000 and 70000 bytes used there
    // is room left, but offset 70000 would not fit a location's 16 offset bits.
    if (m_pages.empty() || m_capacity - m_used < room || m_used >= kPoolPage) {
        // A record never spans two pages; one larger than a page gets a page of its own.
        m_capacity = std::max(kPoolPage, room);
        m_pages.push_back(std::make_unique<uint8_t[]>(m_capacity + CNodeRecord::kSlack));
        m_used = 0;
    }
    const uint64_t at = (static_cast<uint64_t>(m_pages.size() - 1) << kOffsetBits) | m_used;
    uint8_t* start = m_pages.back().get() + m_used;
    m_used += static_cast<size_t>(m_records.Encode(node, start) - start);
    return at;
}

void CNodeStore::push_back(const CNode& node) {
    m_locations.push_back(Append(node));
    assert(Holds(size() - 1, node));
}

bool CNodeStore::Holds(size_t n, const CNode& node) const {
    CNode decoded(kNoCount);
    Get(n, decoded);
    return decoded == node;
}

void CNodeStore::clear() {
    m_locations.clear();
    m_pages.clear();
    m_records.Clear();
    m_used = m_capacity = 0;
    m_moved = 0;
}

void CNodeStore::Get(size_t n, CNode& out) const {
    m_records.Decode(Record(n), out);
}

const CNode CNodeStore::operator[](size_t n) const {
    CNode node(kNoCount);
    Get(n, node);
    return node;
}

void CNodeStore::Set(size_t n, const CNode& node) {
    m_scratch.resize(CNodeRecord::MaxSize(node));
    const size_t size =
        static_cast<size_t>(m_records.Encode(node, m_scratch.data()) - m_scratch.data());
    uint8_t* record = Record(n);
    // The old record's current size decides, not the room it first had: once 20 bytes have shrunk
    // to 15, a later record of 18 moves.
    if (size <= m_records.Size(record)) {
        std::memcpy(record, m_scratch.data(), size);
    } else {
        ++m_moved;
        m_locations.Set(n, Append(node));
    }
    assert(Holds(n, node));
}

void CNodeStore::SetTheta(size_t n, int theta) {
    uint8_t* record = Record(n);
    // Theta leads the record, so a number of equal length is replaced without shifting the rest: 5
    // to 63 stays one byte, while 63 to 64 needs two and is re-encoded.
    if (CNodeRecord::ThetaSize(CNodeRecord::Theta(record)) == CNodeRecord::ThetaSize(theta)) {
        CNodeRecord::PutTheta(record, theta);
        return;
    }
    Get(n, m_decoded);
    m_decoded.theta = theta;
    Set(n, m_decoded);
}

void CNodeStore::SetNextAt(size_t n, int next) {
    Get(n, m_decoded);
    m_decoded.next_at = next;
    Set(n, m_decoded);
}

// Needs a full re-encode because the shape can change: where one byte held each element, a clock
// value going from 127 to 128 makes the width 2.
void CNodeStore::SetClocks(size_t n, const CState& from) {
    Get(n, m_decoded);
    m_decoded.state.clockValues = from.clockValues;
    m_decoded.state.priorities = from.priorities;
    Set(n, m_decoded);
}

}  // namespace tempa
