#pragma once
// CNodeRecord: the packed byte form of a CNode that the node store and the waiting queue
// keep instead of the node itself. A node's arrays hold a few small numbers each, while
// a CNode keeps room for eight of every kind inline; the record keeps only what is there.
//
// Layout: theta and next_at as zigzag LEB128 numbers (1 byte for -64..63, at most 5), the
// width of the array elements (1, 2 or 4 bytes, the fewest that hold all of them), the
// counts of locations, values, clock values, priorities and resets as LEB128 numbers,
// then the elements of the five arrays in that order, priorities one byte each, the
// others as two's complement numbers of that width.
// theta and next_at come first so that they are read without decoding the rest. Every
// int value and every array length round-trips exactly.

#include <cstddef>
#include <cstdint>

#include "engine/Node.h"

namespace tempa {

class CNodeRecord {
  public:
    // An upper bound of the bytes Encode writes for node.
    static size_t MaxSize(const CNode& node);
    // Writes node's record at out (MaxSize(node) bytes of room); returns its end.
    static uint8_t* Encode(const CNode& node, uint8_t* out);
    // Bytes after a record that Decode may read (but not use): whoever keeps records
    // keeps this many readable bytes after the last one.
    static constexpr size_t kSlack = 8;
    // Replaces every field of node (capacities reused) with the record at in; returns
    // the record's end. Counts nothing.
    static const uint8_t* Decode(const uint8_t* in, CNode& node);
    // Replaces only state's clock values and priorities with those of the record at in.
    static void DecodeClocks(const uint8_t* in, CState& state);
    // The bytes of the record at in.
    static size_t Size(const uint8_t* in);
    // The theta and next_at of the record at in.
    static int Theta(const uint8_t* in);
    static int NextAt(const uint8_t* in);
    // The bytes theta's number takes at the start of a record.
    static size_t ThetaSize(int theta);
    // Overwrites the theta of the record at in with one of the same ThetaSize.
    static void PutTheta(uint8_t* in, int theta);
};

}  // namespace tempa
