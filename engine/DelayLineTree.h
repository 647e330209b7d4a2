#pragma once
// CDelayLineTree: a tree of delay-line lists (CWalkIndex files its nodes in it): a root per group
// key, and below a node the lists that extend it by one more clock (its slot and difference of t).
// A stored node is filed once, in the own list of the tree node of its whole list; the nodes whose
// list begins with a given one are those filed in its subtree. A child is told apart from its
// siblings by a 32-bit fold of its label, roots by a fold of their key: a collision merges two
// siblings or two roots and only adds candidates, and every tree node keeps exactly one parent. Own
// lists are newest first; a list of one node keeps it in place of the head, without an entry.

#include <cstdint>
#include <vector>

#include "engine/PagedArray.h"

namespace tempa {

class CDelayLineTree {
  public:
    static constexpr uint32_t kNone = UINT32_MAX;
    void Clear();
    // The root of key, or the child of parent labelled label; created when create
    // is set, else kNone when there is none.
    // A child made or found with inner set can have children of its own; a child is
    // made only below such a node or a root.
    uint32_t Root(uint64_t key, bool create);
    uint32_t Child(uint32_t parent, uint32_t label, bool create, bool inner);
    // Files stored node n in the own list of tree node t, keeping it newest first.
    void File(uint32_t t, int32_t n);
    // Takes node n out of the own list of tree node t (nothing when it is not there).
    void Unfile(uint32_t t, int32_t n);
    // A chain: the own list of tree node t from its newest node; -1 when empty.
    int32_t Head(uint32_t t) const { return t & kLeaf ? Leaf(t).own : At(t).own; }
    // Appends the non-empty own lists of every node strictly below t to chains.
    void Descendants(uint32_t t, std::vector<int32_t>& chains, std::vector<uint32_t>& stack) const;
    // The node a chain stands at, and the chain one node on (-1 at the end).
    int32_t Node(int32_t chain) const { return chain >= 0 ? Entry(chain).node : -2 - chain; }
    int32_t Next(int32_t chain) const { return chain >= 0 ? Entry(chain).next : -1; }

  private:
    // A node keeps no parent: children are found along their parent's list of them
    // (delay lines branch little), and only roots are hashed, by their label. Most
    // tree nodes end a path and have no children: they are leaves, numbered with
    // kLeaf in a store of their own without the child link, and become full tree
    // nodes when a child is added.
    static constexpr uint32_t kLeaf = 0x80000000u;
    struct STreeNode {
        uint32_t label;  // the fold of the key for a root
        int32_t own;     // chain of the own list: -1 none, <= -2 one node inline
        uint32_t child;  // first child, kNone if none
        uint32_t sibling;
    };
    struct SLeaf {
        uint32_t label;
        int32_t own;
        uint32_t sibling;  // the next free leaf while free
    };
    struct SEntry {
        int32_t node;
        int32_t next;
    };
    // Tree nodes and entries live in paged arrays: they grow without copying and without
    // the unused half a doubled array carries.
    size_t Slot(uint32_t label) const {
        const uint64_t k = (uint64_t{label} | uint64_t{label} << 32) * 0x9E3779B97F4A7C15ULL;
        return (k ^ (k >> 29)) * 0xBF58476D1CE4E5B9ULL >> m_shift;
    }
    const STreeNode& At(uint32_t t) const { return m_nodes[t]; }
    STreeNode& At(uint32_t t) { return m_nodes[t]; }
    const SLeaf& Leaf(uint32_t t) const { return m_leaves[t & ~kLeaf]; }
    SLeaf& Leaf(uint32_t t) { return m_leaves[t & ~kLeaf]; }
    uint32_t& Sibling(uint32_t t) { return t & kLeaf ? Leaf(t).sibling : At(t).sibling; }
    uint32_t Sibling(uint32_t t) const { return t & kLeaf ? Leaf(t).sibling : At(t).sibling; }
    uint32_t Label(uint32_t t) const { return t & kLeaf ? Leaf(t).label : At(t).label; }
    const SEntry& Entry(int32_t e) const { return m_entries[static_cast<size_t>(e)]; }
    SEntry& Entry(int32_t e) { return m_entries[static_cast<size_t>(e)]; }
    uint32_t NewNode(uint32_t label);
    uint32_t NewLeaf(uint32_t label);
    int32_t NewEntry(int32_t node, int32_t next);
    void Grow();
    std::vector<uint32_t> m_table;  // root numbers, kNone: free
    CPagedArray<STreeNode> m_nodes;
    CPagedArray<SLeaf> m_leaves;
    uint32_t m_freeLeaf = kNone;  // leaves left by those that became tree nodes
    CPagedArray<SEntry> m_entries;
    uint32_t m_rootCount = 0;
    int m_shift = 64;
};

}  // namespace tempa
