// The packed waiting queue: records in byte pages, freed from the front.

#include "engine/NodeQueue.h"

#include <algorithm>
#include <utility>

namespace tempa {

namespace {
// Larger than any position operator[] can ask for, so its test m_cursor > target rejects the
// remembered place and the walk restarts at the front.
constexpr uint64_t kNoCursor = ~uint64_t{0};
}  // namespace

CNodeQueue::CNodeQueue(std::initializer_list<CNode> nodes) {
    for (const CNode& node : nodes) push_back(node);
}

CNodeQueue::CNodeQueue(const CNodeQueue& other) {
    *this = other;
}

CNodeQueue& CNodeQueue::operator=(const CNodeQueue& other) {
    if (this == &other) return *this;
    clear();
    // Each node is decoded and packed again, so this queue builds its own shape table and starts
    // with nothing popped or dropped.
    for (size_t i = 0; i < other.size(); ++i) push_back(other[i]);
    return *this;
}

void CNodeQueue::push_back(const CNode& node) {
    const size_t room = CNodeRecord::MaxSize(node);
    if (m_pages.empty() || m_pages.back().capacity - m_pages.back().used < room) {
        SPage page;
        // A record never spans two pages; one larger than a page gets a page of its own.
        page.capacity = std::max(kPage, room);
        page.bytes = std::make_unique<uint8_t[]>(page.capacity + CNodeRecord::kSlack);
        m_pages.push_back(std::move(page));
    }
    SPage& last = m_pages.back();
    // Page numbers include the dropped pages, so places stay valid when pages are freed: with 3
    // dropped and 2 held, the last page is number 4.
    const SPlace place{m_dropped + m_pages.size() - 1, last.used};
    uint8_t* start = last.bytes.get() + last.used;
    last.used += static_cast<size_t>(m_records.Encode(node, start) - start);
    // pop_front leaves m_front stale when it empties the queue, so the first push afterwards has
    // to set it.
    if (m_size == 0) {
        // The pages before the new front hold only nodes already taken.
        m_front = place;
        while (m_dropped < place.page) {
            m_pages.pop_front();
            ++m_dropped;
        }
    }
    ++m_size;
}

CNodeQueue::SPlace CNodeQueue::Next(const SPlace& place) const {
    SPlace next{place.page, place.offset + m_records.Size(At(place))};
    const size_t i = static_cast<size_t>(place.page - m_dropped);
    // Callers step only when a later record exists, so reaching the used end of a page means that
    // the record starts the next page.
    if (next.offset == m_pages[i].used && i + 1 < m_pages.size()) next = SPlace{place.page + 1, 0};
    return next;
}

void CNodeQueue::pop_front() {
    --m_size;
    ++m_popped;
    if (m_size == 0) {
        // The next push sets the front; the cursor has nothing left to stand on.
        m_cursor = kNoCursor;
        return;
    }
    m_front = Next(m_front);
    // A remembered cursor may point into a page freed here; operator[] notices because m_cursor is
    // then below m_popped.
    while (m_dropped < m_front.page) {
        m_pages.pop_front();
        ++m_dropped;
    }
}

CNodeQueue::CNodeQueue(CNodeQueue&& other) noexcept {
    *this = std::move(other);
}

CNodeQueue& CNodeQueue::operator=(CNodeQueue&& other) noexcept {
    if (this == &other) return *this;
    m_records = std::move(other.m_records);
    m_pages = std::move(other.m_pages);
    m_dropped = other.m_dropped;
    m_front = other.m_front;
    m_size = other.m_size;
    m_popped = other.m_popped;
    m_cursor = other.m_cursor;
    m_cursorPlace = other.m_cursorPlace;
    // Resets the counters and places too, which the moves above merely copied.
    other.clear();
    return *this;
}

void CNodeQueue::clear() {
    m_pages.clear();
    m_records.Clear();
    m_dropped = 0;
    m_front = SPlace{};
    m_size = 0;
    m_popped = 0;
    m_cursor = kNoCursor;
}

void CNodeQueue::Front(CNode& out) const {
    m_records.Decode(At(m_front), out);
}

const CNode CNodeQueue::front() const {
    CNode node(kNoCount);
    Front(node);
    return node;
}

const CNode CNodeQueue::back() const {
    return (*this)[m_size - 1];
}

const CNode CNodeQueue::operator[](size_t i) const {
    // With 3 nodes popped, i = 2 gives target 5; a cursor at 4 needs one step, one at 6 restarts
    // from the front. Even this const read changes the cursor, so concurrent reads need outside
    // locking.
    const uint64_t target = m_popped + i;
    if (m_cursor < m_popped || m_cursor > target) {
        m_cursor = m_popped;
        m_cursorPlace = m_front;
    }
    for (; m_cursor < target; ++m_cursor) m_cursorPlace = Next(m_cursorPlace);
    CNode node(kNoCount);
    m_records.Decode(At(m_cursorPlace), node);
    return node;
}

}  // namespace tempa
