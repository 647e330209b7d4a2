#pragma once
// CNodeQueue: the waiting list, a FIFO of nodes kept as packed records (CNodeRecord) in
// byte pages. Nodes enter only at the back and leave only at the front; a page is freed
// as soon as the front has passed it. Reading decodes: front(), back() and operator[]
// return copies.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <memory>

#include "engine/IndexIterator.h"
#include "engine/Node.h"
#include "engine/NodeRecord.h"

namespace tempa {

class CNodeQueue {
  public:
    CNodeQueue() = default;
    CNodeQueue(std::initializer_list<CNode> nodes);
    CNodeQueue(const CNodeQueue& other);
    // A move leaves other empty (and usable).
    CNodeQueue(CNodeQueue&& other) noexcept;
    CNodeQueue& operator=(const CNodeQueue& other);
    CNodeQueue& operator=(CNodeQueue&& other) noexcept;

    size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    // Appends a copy of node at the back.
    void push_back(const CNode& node);
    // Drops the front node (the queue is not empty).
    void pop_front();
    // Forgets every node and releases the pages.
    void clear();

    // The front node (the queue is not empty) decoded into out, capacities reused.
    void Front(CNode& out) const;
    const CNode front() const;
    const CNode back() const;
    // A decoded copy of the node at position i from the front (i < size()). Reading the
    // positions in rising order costs O(1) each (the last position read is remembered);
    // reading backwards walks from the front.
    const CNode operator[](size_t i) const;

    // Reads the nodes front to back, each decoded.
    using const_iterator = CIndexIterator<CNodeQueue>;
    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, m_size); }

  private:
    struct SPage {
        std::unique_ptr<uint8_t[]> bytes;
        size_t used = 0;
        size_t capacity = 0;
    };
    // Where a record starts: a page of m_pages (counted from the first page ever made)
    // and an offset in it.
    struct SPlace {
        uint64_t page = 0;
        size_t offset = 0;
    };
    static constexpr size_t kPage = size_t{1} << 16;

    const uint8_t* At(const SPlace& place) const {
        return m_pages[place.page - m_dropped].bytes.get() + place.offset;
    }
    // The place of the record after the one at place.
    SPlace Next(const SPlace& place) const;

    CNodeRecord m_records;  // the shapes of the records
    std::deque<SPage> m_pages;
    uint64_t m_dropped = 0;  // pages freed at the front
    SPlace m_front;
    size_t m_size = 0;
    uint64_t m_popped = 0;  // nodes taken from the front since the last clear
    // The last position read by operator[], as a count from the first node since clear.
    mutable uint64_t m_cursor = 0;
    mutable SPlace m_cursorPlace;
};

}  // namespace tempa
