// The packed node record: LEB128 numbers, zigzag for the signed ones, and a table of
// the array shapes the records name.

#include "engine/NodeRecord.h"

#include <bit>
#include <cstring>

namespace tempa {

namespace {

constexpr size_t kMaxNumber = 5;  // bytes of a 32-bit LEB128 number

// Maps small magnitudes of either sign to small numbers: 0, -1, 1, -2 become 0, 1, 2, 3. The right
// shift yields all ones for a negative v, which flips the doubled bits.
uint32_t ZigZag(int v) {
    return (static_cast<uint32_t>(v) << 1) ^ static_cast<uint32_t>(v >> 31);
}
int UnZigZag(uint32_t u) {
    return static_cast<int>((u >> 1) ^ (0u - (u & 1u)));
}

// Writes seven bits per byte, lowest first, with the high bit set on all but the last byte: 300
// becomes 0xAC 0x02.
uint8_t* Put(uint8_t* p, uint32_t v) {
    while (v >= 0x80) {
        *p++ = static_cast<uint8_t>(v | 0x80);
        v >>= 7;
    }
    *p++ = static_cast<uint8_t>(v);
    return p;
}

const uint8_t* Get(const uint8_t* p, uint32_t& v) {
    uint32_t b = *p++;
    v = b;
    if (b < 0x80) return p;  // the usual one-byte number
    v = b & 0x7f;
    for (int shift = 7; b >= 0x80; shift += 7) {
        b = *p++;
        v |= (b & 0x7f) << shift;
    }
    return p;
}

// Must agree with the length Put writes: 127 takes one byte, 128 takes two.
size_t NumberSize(uint32_t v) {
    size_t n = 1;
    for (; v >= 0x80; v >>= 7) ++n;
    return n;
}

// Past n numbers: each ends with the first byte below 0x80.
const uint8_t* SkipNumbers(const uint8_t* p, size_t n) {
    while (n > 0)
        if (*p++ < 0x80) --n;
    return p;
}

uint32_t Count(size_t n) {
    return static_cast<uint32_t>(n);
}

// The array elements of a record share one width: the fewest bytes (1, 2 or 4) that hold
// every one of them as a two's complement number.
template <typename Vec>
int WidthOf(const Vec& v, int width) {
    // The width found so far is passed in and never lowered, so chaining the calls over several
    // arrays gives the width for all of them: {5, 200} raises 1 to 2, because 200 exceeds 127.
    for (int x : v) {
        if (x < -32768 || x > 32767) return 4;
        if ((x < -128 || x > 127) && width < 2) width = 2;
    }
    return width;
}

template <typename Vec>
uint8_t* PutInts(uint8_t* p, const Vec& v, int width) {
    if (width == 1) {
        for (int x : v) *p++ = static_cast<uint8_t>(x);
    } else if (width == 2) {
        for (int x : v) {
            const uint32_t u = static_cast<uint32_t>(x);
            *p++ = static_cast<uint8_t>(u);
            *p++ = static_cast<uint8_t>(u >> 8);
        }
    } else {
        for (int x : v) {
            const uint32_t u = static_cast<uint32_t>(x);
            // Lowest byte first whatever the host's byte order, which is the order that both
            // decoding paths expect.
            for (int k = 0; k < 32; k += 8) *p++ = static_cast<uint8_t>(u >> k);
        }
    }
    return p;
}

// The eight bytes at p with those from n on cleared (n <= 8).
uint64_t LoadBytes(const uint8_t* p, uint32_t n) {
    uint64_t w;
    std::memcpy(&w, p, sizeof w);
    // Shifting a 64-bit value by 64 is undefined, so n = 8 skips the mask. For n = 3 the mask
    // keeps the low three bytes.
    return n < 8 ? w & ((uint64_t{1} << (8 * n)) - 1) : w;
}

template <uint32_t N>
[[gnu::noinline]] const uint8_t* GetIntsAnyWidth(const uint8_t* p, uint32_t n,
                                                 CSmallVector<int, N>& v, int width) {
    v.resize(n);
    int* d = v.data();
    if (width == 1) {
        // The cast to a signed type restores the sign: byte 0xFF becomes -1, not 255.
        for (uint32_t i = 0; i < n; ++i) d[i] = static_cast<int8_t>(p[i]);
    } else if (width == 2) {
        for (uint32_t i = 0; i < n; ++i)
            d[i] = static_cast<int16_t>(static_cast<uint16_t>(p[2 * i] | p[2 * i + 1] << 8));
    } else {
        for (uint32_t i = 0; i < n; ++i) {
            const uint8_t* q = p + 4 * i;
            d[i] = static_cast<int>(static_cast<uint32_t>(q[0]) | static_cast<uint32_t>(q[1]) << 8 |
                                    static_cast<uint32_t>(q[2]) << 16 |
                                    static_cast<uint32_t>(q[3]) << 24);
        }
    }
    return p + size_t{n} * static_cast<size_t>(width);
}

// The usual array (one-byte elements that fit the inline room) takes one load of eight
// bytes (the slack after a record keeps them readable) and fills the whole inline room,
// zeros beyond the count.
constexpr bool kLittle = std::endian::native == std::endian::little;

// A decoded array usually has the length the reused one already has: a change of length
// stays out of the inlined paths below.
template <typename Vec>
[[gnu::noinline]] void Resize(Vec& v, uint32_t n) {
    v.resize(n);
}

template <uint32_t N>
[[gnu::always_inline]] inline const uint8_t* GetInts(const uint8_t* p, uint32_t n,
                                                     CSmallVector<int, N>& v, int width) {
    if constexpr (kLittle && N <= 8) {
        // The fast path writes all N slots whatever n is, so it needs the inline storage; a vector
        // that holds its elements elsewhere takes the general path.
        if (width == 1 && n <= N && v.IsInline()) {
            if (v.size() != n) Resize(v, n);
            int* d = v.data();
            const uint64_t w = LoadBytes(p, n);
            // LoadBytes cleared the bytes from n on, so the slots past the count become zero
            // rather than parts of the next array.
            for (uint32_t i = 0; i < N; ++i) d[i] = static_cast<int8_t>(w >> (8 * i));
            return p + n;
        }
    }
    return GetIntsAnyWidth(p, n, v, width);
}

template <uint32_t N>
[[gnu::always_inline]] inline const uint8_t* GetBytes(const uint8_t* p, uint32_t n,
                                                      CSmallVector<unsigned char, N>& v) {
    if (v.size() != n) Resize(v, n);
    if constexpr (kLittle && N == 8) {
        // Tested after the resize, so that it reflects the storage used for the new length. The
        // copy below always writes eight bytes, which only the full inline room is known to hold.
        if (v.IsInline()) {
            const uint64_t w = LoadBytes(p, n);
            std::memcpy(v.data(), &w, sizeof w);
            return p + n;
        }
    }
    if (n) std::memcpy(v.data(), p, n);
    return p + n;
}

}  // namespace

size_t CNodeRecord::MaxSize(const CNode& node) {
    const CState& s = node.state;
    // Three numbers at their longest, four bytes per int and one per priority. With six ints and
    // two priorities that is 15 + 24 + 2 = 41 bytes. Callers reserve this much before Encode,
    // since the true size is known only afterwards.
    return kMaxNumber * 3 +
           4 * (s.locations.size() + s.values.size() + s.clockValues.size() + node.resets.size()) +
           s.priorities.size();
}

size_t CNodeRecord::SKeyHash::operator()(const Key& k) const {
    uint64_t h = 0;
    // Multiplying after each xor makes the order of the lengths count, so keys with the same
    // numbers in other places usually hash differently.
    for (uint32_t x : k) h = (h ^ x) * 0x9e3779b97f4a7c15u;
    return static_cast<size_t>(h ^ (h >> 29));
}

uint32_t CNodeRecord::ShapeOf(const Key& key) {
    // Also fails for an empty table, where m_last is 0 but there is no shape to compare with.
    if (m_last < m_shapes.size()) {
        const SShape& last = m_shapes[m_last];
        if (Key{last.locations, last.values, last.clocks, last.priorities, last.resets,
                last.width} == key)
            return m_last;
    }
    // The new number is the index that the push_back below fills, so m_numbers and m_shapes must
    // grow together. Numbers already written into records stay valid until Clear.
    const auto [it, added] = m_numbers.try_emplace(key, static_cast<uint32_t>(m_shapes.size()));
    if (added) {
        const size_t width = key[5];
        // Priorities take one byte at any width. For 2 locations, 1 value, 2 clocks, 2 priorities,
        // 1 reset and width 2, clocksAt is 3 * 2 = 6 and bytes is 6 * 2 + 2 = 14.
        m_shapes.push_back(SShape{key[0], key[1], key[2], key[3], key[4], key[5],
                                  (size_t{key[0]} + key[1]) * width,
                                  (size_t{key[0]} + key[1] + key[2] + key[4]) * width + key[3]});
    }
    m_last = it->second;
    return m_last;
}

// The reference points into m_shapes, so it must not be kept across an Encode, which may add a
// shape and reallocate the vector.
const CNodeRecord::SShape& CNodeRecord::ReadShape(const uint8_t*& p) const {
    uint32_t number;
    p = Get(p, number);
    return m_shapes[number];
}

uint8_t* CNodeRecord::Encode(const CNode& node, uint8_t* p) {
    const CState& s = node.state;
    // The width is settled over all four int arrays before anything is written, because the shape
    // number precedes the elements. One clock value of 200 therefore makes every int element two
    // bytes wide.
    int width = WidthOf(s.locations, 1);
    width = WidthOf(s.values, width);
    width = WidthOf(s.clockValues, width);
    width = WidthOf(node.resets, width);
    const uint32_t shape = ShapeOf(Key{Count(s.locations.size()), Count(s.values.size()),
                                       Count(s.clockValues.size()), Count(s.priorities.size()),
                                       Count(node.resets.size()), static_cast<uint32_t>(width)});
    p = Put(p, ZigZag(node.theta));
    p = Put(p, ZigZag(node.next_at));
    p = Put(p, shape);
    p = PutInts(p, s.locations, width);
    p = PutInts(p, s.values, width);
    p = PutInts(p, s.clockValues, width);
    // An empty array may have no data pointer, and memcpy must not get a null one even for zero
    // bytes.
    if (!s.priorities.empty()) std::memcpy(p, s.priorities.data(), s.priorities.size());
    p += s.priorities.size();
    return PutInts(p, node.resets, width);
}

const uint8_t* CNodeRecord::Decode(const uint8_t* p, CNode& node) const {
    CState& s = node.state;
    uint32_t u;
    p = Get(p, u);
    node.theta = UnZigZag(u);
    p = Get(p, u);
    node.next_at = UnZigZag(u);
    const SShape& shape = ReadShape(p);
    const int width = static_cast<int>(shape.width);
    // The arrays carry no markers of their own, so this order must match Encode's exactly; each
    // call starts where the previous one ended.
    p = GetInts(p, shape.locations, s.locations, width);
    p = GetInts(p, shape.values, s.values, width);
    p = GetInts(p, shape.clocks, s.clockValues, width);
    p = GetBytes(p, shape.priorities, s.priorities);
    return GetInts(p, shape.resets, node.resets, width);
}

void CNodeRecord::DecodeClocks(const uint8_t* in, CState& s) const {
    const uint8_t* p = SkipNumbers(in, 2);
    const SShape& shape = ReadShape(p);
    // Steps over locations and values in one go. The priorities directly follow the clock values,
    // so the pointer GetInts returns is already theirs.
    p += shape.clocksAt;
    p = GetInts(p, shape.clocks, s.clockValues, static_cast<int>(shape.width));
    GetBytes(p, shape.priorities, s.priorities);
}

size_t CNodeRecord::Size(const uint8_t* in) const {
    const uint8_t* p = SkipNumbers(in, 2);
    const SShape& shape = ReadShape(p);
    // The length of the three leading numbers plus the shape's element bytes: theta 0, next_at -1
    // and shape 0 take 3 bytes, so with 14 element bytes the record has 17.
    return static_cast<size_t>(p - in) + shape.bytes;
}

void CNodeRecord::Clear() {
    m_shapes.clear();
    m_numbers.clear();
    // Makes the next ShapeOf find the table empty instead of trying a forgotten shape.
    m_last = 0;
}

int CNodeRecord::Theta(const uint8_t* in) {
    uint32_t u;
    Get(in, u);
    return UnZigZag(u);
}

int CNodeRecord::NextAt(const uint8_t* in) {
    uint32_t u;
    Get(SkipNumbers(in, 1), u);
    return UnZigZag(u);
}

size_t CNodeRecord::ThetaSize(int theta) {
    // Theta 63 becomes 126 and takes one byte; 64 becomes 128 and takes two.
    return NumberSize(ZigZag(theta));
}

void CNodeRecord::PutTheta(uint8_t* in, int theta) {
    // A number of another length would overwrite the start of next_at or leave stray bytes before
    // it.
    Put(in, ZigZag(theta));
}

}  // namespace tempa
