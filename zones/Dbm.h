#pragma once
// Difference-bound matrices. A zone over n - 1 clocks is an n x n row-major matrix of
// bounds; entry (i, j) bounds x_i - x_j, index 0 being the constant 0. A bound packs its
// constant and its strictness into one integer, (c << 1) | 1 for "<= c" and c << 1 for
// "< c", so that comparing two bounds is comparing two integers and "< c" is tighter than
// "<= c". Infinity is kInfinity. Sums saturate: constants beyond +-kMaxConstant become
// infinity (above) or -kMaxConstant (below), so no input overflows.
//
// A matrix is canonical when every entry is the tightest bound the others imply (closed
// under shortest paths) and it is not empty (every diagonal entry is "<= 0"). Operations
// below that take "a canonical matrix" assert it in debug builds when it is cheap to tell
// (the diagonal); IsCanonical checks the whole property for tests and assertions.

#include <cstdint>

namespace tempa::zones {

using Bound = int32_t;

inline constexpr int32_t kMaxConstant = (1 << 29) - 1;
inline constexpr Bound kInfinity = INT32_MAX;
inline constexpr Bound kLeZero = 1;  // "<= 0"
inline constexpr Bound kLtZero = 0;  // "< 0"
// A clock without lower (L) or upper (U) bounds in the extrapolation and subsumption:
// minus infinity.
inline constexpr int32_t kNoBound = -kMaxConstant - 1;

// "< c" (strict) or "<= c"; c is clamped to +-kMaxConstant, above it the bound is infinity.
inline Bound MakeBound(int64_t c, bool strict) {
    if (c > kMaxConstant) return kInfinity;
    if (c < -kMaxConstant) c = -kMaxConstant;
    return static_cast<Bound>(c * 2 + (strict ? 0 : 1));
}
inline int32_t BoundConstant(Bound b) {
    return b >> 1;
}
inline bool IsStrict(Bound b) {
    return (b & 1) == 0;
}
// a + b: constants add, strict when either is; infinity absorbs; saturates.
inline Bound AddBounds(Bound a, Bound b) {
    if (a == kInfinity || b == kInfinity) return kInfinity;
    const int64_t c = static_cast<int64_t>(a >> 1) + (b >> 1);
    return MakeBound(c, ((a & b) & 1) == 0);
}
// The bound of the complement: not (x < c) is x >= c, i.e. -x <= -c; not (x <= c) is
// -x < -c. Infinity has no complement (asserted).
Bound NegateBound(Bound b);

namespace dbm {

// Every clock 0 (canonical).
void InitZero(Bound* d, int n);
// Every clock >= 0, nothing else (canonical).
void InitUniversal(Bound* d, int n);
// Full shortest-path closure. Returns false when the zone is empty (then d[0] < kLeZero).
bool Close(Bound* d, int n);
// d[0] < kLeZero marks an empty matrix (Close and Constrain leave it so).
inline bool IsEmpty(const Bound* d) {
    return d[0] < kLeZero;
}
// The whole canonical property (closure and non-emptiness), O(n^3): tests and assertions.
bool IsCanonical(const Bound* d, int n);
// Time elapse: removes every upper bound x_i - 0. Keeps a canonical matrix canonical.
void Up(Bound* d, int n);
// Time going back: every lower bound becomes the weakest implied one. Canonical in and out.
void Down(Bound* d, int n);
// Intersects with x_i - x_j (bound b) and closes incrementally in O(n^2). d canonical;
// returns false (and marks d empty) when the result is empty; otherwise canonical.
bool Constrain(Bound* d, int n, int i, int j, Bound b);
// x_i := value (>= 0), O(n). Canonical in and out.
void Reset(Bound* d, int n, int i, int32_t value);
// Forgets everything about x_i but x_i >= 0, O(n). Canonical in and out.
void Free(Bound* d, int n, int i);
// a is included in b (both canonical): every entry of a at most that of b.
bool IsIncluded(const Bound* a, const Bound* b, int n);
// Extra+LU extrapolation with lower bounds L and upper bounds U (L[0] = U[0] = 0;
// kNoBound for a clock without bounds of that kind), then closes. d canonical in and out.
void ExtrapolateLU(Bound* d, int n, const int32_t* L, const int32_t* U);
// Z included in aLU(Z') decided on the two canonical matrices in O(n^2), without
// computing the abstraction: Z is not included exactly when some x != y (0 included,
// L[0] = U[0] = 0) has Z[0][x] >= (<= -U_x), Z'[y][x] < Z[y][x] and
// Z'[y][x] + (< -L_y) < Z[0][x].
bool IsIncludedALU(const Bound* z, const Bound* zp, int n, const int32_t* L, const int32_t* U);
// A matrix entry kept in 16 bits (INT16_MAX standing for infinity) and read back.
inline Bound Widen(Bound b) {
    return b;
}
inline Bound Widen(int16_t v) {
    return v == INT16_MAX ? kInfinity : static_cast<Bound>(v);
}
// IsIncluded and IsIncludedALU on matrices of either entry type, read in place (a stored
// zone needs no copy to be compared).
template <typename A, typename B>
bool IsIncludedAs(const A* a, const B* b, int n) {
    for (int k = 0; k < n * n; ++k)
        if (Widen(a[k]) > Widen(b[k])) return false;
    return true;
}
// The bounds the aLU test compares with, made once for many tests: negL[y] = (< -L_y),
// negU[x] = (<= -U_x), infinity for a clock without such a bound.
inline void PrepareALU(const int32_t* L, const int32_t* U, int n, Bound* negL, Bound* negU) {
    for (int k = 0; k < n; ++k) {
        negL[k] = L[k] == kNoBound ? kInfinity : MakeBound(-static_cast<int64_t>(L[k]), true);
        negU[k] = U[k] == kNoBound ? kInfinity : MakeBound(-static_cast<int64_t>(U[k]), false);
    }
}
template <typename A, typename B>
bool IsIncludedALUPrepared(const A* z, const B* zp, int n, const Bound* negL, const Bound* negU) {
    for (int x = 0; x < n; ++x) {
        const Bound z0x = Widen(z[x]);
        if (z0x < negU[x]) continue;  // also every clock without upper bounds
        for (int y = 0; y < n; ++y) {
            if (y == x) continue;
            const Bound zpyx = Widen(zp[y * n + x]);
            if (zpyx < Widen(z[y * n + x]) && AddBounds(zpyx, negL[y]) < z0x) return false;
        }
    }
    return true;
}

// Whether the valuation of canonical d intersects x_i - x_j (bound b): d[j][i] + b >= "<= 0".
inline bool Intersects(const Bound* d, int n, int i, int j, Bound b) {
    return AddBounds(d[j * n + i], b) >= kLeZero;
}

}  // namespace dbm
}  // namespace tempa::zones
