/*
 * Files node numbers in a forest whose roots are found by an open-addressing hash table and whose
 * children by following sibling links. A path starts with Root, goes down one Child call per label
 * and ends in File or Unfile; Descendants gathers what was filed further down. Tree nodes are
 * named by index, so a number holds until Clear, except that of a leaf turned into a full node.
 */
#include "engine/DelayLineTree.h"

#include <algorithm>
#include <cstring>

namespace tempa {

void CDelayLineTree::Clear() {
    std::vector<uint32_t>().swap(m_table);
    m_nodes.clear();
    m_leaves.clear();
    m_freeLeaf = kNone;
    m_entries.clear();
    m_rootCount = 0;
    // Slot cannot work with this value, as a 64-bit number may not be shifted by 64; Root
    // therefore calls Grow first when the table is empty.
    m_shift = 64;
}

void CDelayLineTree::Grow() {
    const size_t size = m_table.empty() ? 256 : m_table.size() * 2;
    std::vector<uint32_t> old(size, kNone);
    old.swap(m_table);
    int shift = 64;
    // Slot takes the top bits of the hash: 256 places give 8 rounds and a shift of 56, leaving 0
    // to 255.
    for (size_t s = size; s > 1; s >>= 1) --shift;
    m_shift = shift;
    for (uint32_t t : old) {
        if (t == kNone) continue;
        size_t j = Slot(At(t).label);
        while (m_table[j] != kNone) j = (j + 1) & (size - 1);
        m_table[j] = t;
    }
}

uint32_t CDelayLineTree::NewNode(uint32_t label) {
    const uint32_t t = static_cast<uint32_t>(m_nodes.size());
    m_nodes.push_back({label, -1, kNone, kNone});
    return t;
}

uint32_t CDelayLineTree::NewLeaf(uint32_t label) {
    uint32_t t = m_freeLeaf;
    if (t == kNone) {
        t = kLeaf | static_cast<uint32_t>(m_leaves.size());
        m_leaves.push_back({label, -1, kNone});
        return t;
    }
    m_freeLeaf = Leaf(t).sibling;
    Leaf(t) = {label, -1, kNone};
    return t;
}

uint32_t CDelayLineTree::Root(uint64_t key, bool create) {
    const uint32_t label = static_cast<uint32_t>(key ^ (key >> 32));
    if (m_table.empty()) {
        if (!create) return kNone;
        Grow();
    }
    size_t i = Slot(label);
    for (;; i = (i + 1) & (m_table.size() - 1)) {
        const uint32_t t = m_table[i];
        if (t == kNone) break;
        if (At(t).label == label) return t;
    }
    if (!create) return kNone;
    // Three quarters full at most: probes stay short.
    if ((size_t{m_rootCount} + 1) * 4 > m_table.size() * 3) {
        // With 256 places the 193rd root gets here, as 193 * 4 exceeds 256 * 3. Growing places the
        // roots anew, so the free place found above no longer counts.
        Grow();
        i = Slot(label);
        while (m_table[i] != kNone) i = (i + 1) & (m_table.size() - 1);
    }
    const uint32_t t = NewNode(label);
    ++m_rootCount;
    m_table[i] = t;
    return t;
}

// kNone has the leaf bit set as well, so the result of a failed lookup can be passed as parent and
// gives kNone again.
uint32_t CDelayLineTree::Child(uint32_t parent, uint32_t label, bool create, bool inner) {
    if (parent & kLeaf) return kNone;  // a leaf has no children
    uint32_t* link = &At(parent).child;
    for (; *link != kNone; link = &Sibling(*link)) {
        const uint32_t c = *link;
        if (Label(c) != label) continue;
        if (!inner || !(c & kLeaf)) return c;
        // A leaf that gets children: a tree node in its place, its slot free for reuse.
        const SLeaf leaf = Leaf(c);
        // link stays valid across this call because the paged arrays grow without copying their
        // elements.
        const uint32_t t = NewNode(leaf.label);
        At(t).own = leaf.own;
        At(t).sibling = leaf.sibling;
        *link = t;
        Leaf(c).sibling = m_freeLeaf;
        m_freeLeaf = c;
        return t;
    }
    if (!create) return kNone;
    const uint32_t t = inner ? NewNode(label) : NewLeaf(label);
    Sibling(t) = At(parent).child;
    At(parent).child = t;
    return t;
}

int32_t CDelayLineTree::NewEntry(int32_t node, int32_t next) {
    const int32_t e = static_cast<int32_t>(m_entries.size());
    m_entries.push_back({node, next});
    return e;
}

void CDelayLineTree::File(uint32_t t, int32_t n) {
    int32_t& own = t & kLeaf ? Leaf(t).own : At(t).own;
    if (own == -1) {
        // The offset keeps clear of -1, the empty mark: node 0 is stored as -2, node 5 as -7.
        own = -2 - n;
        return;
    }
    // A second node: the one kept in place of the head moves into an entry.
    if (own <= -2) own = NewEntry(-2 - own, -1);
    // New nodes carry the highest numbers and go first; a node filed again after a
    // change goes where its number belongs.
    if (Entry(own).node < n) {
        own = NewEntry(n, own);
        return;
    }
    int32_t prev = own;
    while (Entry(prev).next >= 0 && Entry(Entry(prev).next).node > n) prev = Entry(prev).next;
    // Filing 6 into the list 9, 4 stops at 9, since 4 is not above 6, and gives 9, 6, 4.
    const int32_t e = NewEntry(n, Entry(prev).next);
    Entry(prev).next = e;
}

void CDelayLineTree::Unfile(uint32_t t, int32_t n) {
    int32_t& own = t & kLeaf ? Leaf(t).own : At(t).own;
    if (own == -1) return;
    if (own <= -2) {
        if (-2 - own == n) own = -1;
        return;
    }
    if (Entry(own).node == n) {
        // When the only entry goes, its next is -1, which is also the mark of an empty list.
        own = Entry(own).next;
        return;
    }
    // Newest first: the walk stops where the numbers fall below n.
    for (int32_t prev = own; Entry(prev).next >= 0; prev = Entry(prev).next) {
        const int32_t e = Entry(prev).next;
        if (Entry(e).node < n) return;
        if (Entry(e).node == n) {
            Entry(prev).next = Entry(e).next;
            return;
        }
    }
}

void CDelayLineTree::Descendants(uint32_t t, std::vector<int32_t>& chains,
                                 std::vector<uint32_t>& stack) const {
    stack.clear();
    if (t & kLeaf) return;
    stack.push_back(At(t).child);
    while (!stack.empty()) {
        uint32_t c = stack.back();
        stack.pop_back();
        for (; c != kNone; c = Sibling(c)) {
            // A one-node list has a negative head too, so the test is against -1 and not for the
            // sign.
            if (Head(c) != -1) chains.push_back(Head(c));
            if (!(c & kLeaf) && At(c).child != kNone) stack.push_back(At(c).child);
        }
    }
}

}  // namespace tempa
