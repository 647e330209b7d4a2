#pragma once
// CNodeRecord: the packed byte form of a CNode that the node store and the waiting queue
// keep instead of the node itself. A node's arrays hold a few small numbers each, while
// a CNode keeps room for eight of every kind inline; the record keeps only what is there.
//
// Layout: theta and next_at as zigzag LEB128 numbers (1 byte for -64..63, at most 5), the
// number of the record's shape as a LEB128 number, then the elements of the five arrays
// (locations, values, clock values, priorities, resets) in that order, priorities one
// byte each, the others as two's complement numbers of the shape's width.
// A shape is the five array lengths and the element width (1, 2 or 4 bytes, the fewest
// that hold all elements). The nodes of one model share a handful of shapes, so each
// CNodeRecord keeps a table of the shapes it has written and a record names its shape
// in one byte instead of carrying six numbers. Records are therefore read only by the
// CNodeRecord that wrote them.
// theta and next_at come first so that they are read without decoding the rest. Every
// int value and every array length round-trips exactly.

#include <array>
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/Node.h"

namespace tempa {

class CNodeRecord {
  public:
    // An upper bound of the bytes Encode writes for node.
    static size_t MaxSize(const CNode& node);
    // Writes node's record at out (MaxSize(node) bytes of room); returns its end. Adds
    // node's shape to the table if it is new.
    uint8_t* Encode(const CNode& node, uint8_t* out);
    // Bytes after a record that Decode may read (but not use): whoever keeps records
    // keeps this many readable bytes after the last one.
    static constexpr size_t kSlack = 8;
    // Replaces every field of node (capacities reused) with the record at in, written
    // by this CNodeRecord; returns the record's end. Counts nothing.
    const uint8_t* Decode(const uint8_t* in, CNode& node) const;
    // Replaces only state's clock values and priorities with those of the record at in.
    void DecodeClocks(const uint8_t* in, CState& state) const;
    // The bytes of the record at in.
    size_t Size(const uint8_t* in) const;
    // Forgets every shape: records written before can no longer be read.
    void Clear();
    // The shapes in the table.
    size_t Shapes() const { return m_shapes.size(); }

    // The theta and next_at of the record at in.
    static int Theta(const uint8_t* in);
    static int NextAt(const uint8_t* in);
    // The bytes theta's number takes at the start of a record.
    static size_t ThetaSize(int theta);
    // Overwrites the theta of the record at in with one of the same ThetaSize.
    static void PutTheta(uint8_t* in, int theta);

  private:
    // The array lengths (locations, values, clocks, priorities, resets) and the width.
    using Key = std::array<uint32_t, 6>;
    struct SKeyHash {
        size_t operator()(const Key& k) const;
    };
    struct SShape {
        uint32_t locations, values, clocks, priorities, resets;
        uint32_t width;
        size_t clocksAt;  // bytes from the first element to the first clock value
        size_t bytes;     // bytes of all elements
    };
    // The number of key's shape, added if new.
    uint32_t ShapeOf(const Key& key);
    // The shape named at p; sets p past its number.
    const SShape& ReadShape(const uint8_t*& p) const;

    std::vector<SShape> m_shapes;
    std::unordered_map<Key, uint32_t, SKeyHash> m_numbers;
    uint32_t m_last = 0;  // the shape written last, tried first
};

}  // namespace tempa
