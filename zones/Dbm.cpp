/*
 * Implements the zone operations on packed bounds. Close builds the canonical form by shortest
 * paths; the other operations start from a canonical matrix and touch just the entries that can
 * change, which is why they are cheaper. Constrain and Close can find a zone empty and then mark
 * it in d[0]; Up, Down, Constrain and ExtrapolateLU assert that this mark is absent.
 */
#include "zones/Dbm.h"

#include <algorithm>
#include <cassert>
#include <vector>

namespace tempa::zones {

// Negates the constant and flips the strictness: "<= 3" is 7 and becomes "< -3", which is -6.
Bound NegateBound(Bound b) {
    assert(b != kInfinity);
    return MakeBound(-static_cast<int64_t>(BoundConstant(b)), !IsStrict(b));
}

namespace dbm {

namespace {

// Stores "< -1" in the first diagonal entry, which is what IsEmpty reads. The other entries keep
// whatever they held and mean nothing any more.
void MarkEmpty(Bound* d) {
    d[0] = kLtZero - 2;
}

}  // namespace

void InitZero(Bound* d, int n) {
    std::fill(d, d + n * n, kLeZero);
}

void InitUniversal(Bound* d, int n) {
    // Row 0 holds 0 - x_j, so "<= 0" there says that x_j is not negative.
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) d[i * n + j] = (i == j || i == 0) ? kLeZero : kInfinity;
}

bool Close(Bound* d, int n) {
    // The intermediate index k must be the outermost loop: after round k each entry accounts for
    // paths through the indices 0 to k.
    for (int k = 0; k < n; ++k) {
        const Bound* rowK = d + k * n;
        for (int i = 0; i < n; ++i) {
            Bound* rowI = d + i * n;
            const Bound dik = rowI[k];
            if (dik == kInfinity) continue;
            for (int j = 0; j < n; ++j) {
                const Bound via = AddBounds(dik, rowK[j]);
                if (via < rowI[j]) rowI[j] = via;
            }
            // A diagonal entry below "<= 0" is a contradiction: x <= 2 with x >= 3, stored as "<=
            // -3", adds up to "<= -1".
            if (rowI[i] < kLeZero) {
                MarkEmpty(d);
                return false;
            }
        }
    }
    return true;
}

bool IsCanonical(const Bound* d, int n) {
    for (int i = 0; i < n; ++i) {
        if (d[i * n + i] != kLeZero) return false;
        if (d[i] > kLeZero) return false;  // clocks are never negative
        for (int j = 0; j < n; ++j)
            for (int k = 0; k < n; ++k)
                if (AddBounds(d[i * n + k], d[k * n + j]) < d[i * n + j]) return false;
    }
    return true;
}

void Up(Bound* d, int n) {
    assert(!IsEmpty(d));
    // Differences and lower bounds stay, because all clocks advance by the same amount.
    for (int i = 1; i < n; ++i) d[i * n] = kInfinity;
}

void Down(Bound* d, int n) {
    assert(!IsEmpty(d));
    for (int j = 1; j < n; ++j) {
        // Going back stops when the first clock reaches 0, so the differences limit how low x_j
        // can get. If x_2 - x_1 <= -2, x_1 keeps the lower bound 2.
        Bound low = kLeZero;
        for (int i = 1; i < n; ++i) low = std::min(low, d[i * n + j]);
        d[j] = low;
    }
}

bool Constrain(Bound* d, int n, int i, int j, Bound b) {
    assert(!IsEmpty(d));
    if (b >= d[i * n + j]) return true;
    // The new bound and the opposite entry form a cycle: x_j - x_i <= -3 with b "<= 2" gives "<=
    // -1", so nothing is left.
    if (AddBounds(d[j * n + i], b) < kLeZero) {
        MarkEmpty(d);
        return false;
    }
    d[i * n + j] = b;
    // Every path k -> i -> j -> l may now be shorter; one pass over the pairs suffices
    // because the rest of the matrix was closed.
    for (int k = 0; k < n; ++k) {
        const Bound dki = d[k * n + i];
        if (dki == kInfinity) continue;
        const Bound kij = AddBounds(dki, b);
        Bound* rowK = d + k * n;
        // Row j stays fixed while it is read: at k = j the detour adds d[j][i] + b, which the
        // check above found not to be below "<= 0".
        const Bound* rowJ = d + j * n;
        for (int l = 0; l < n; ++l) {
            const Bound via = AddBounds(kij, rowJ[l]);
            if (via < rowK[l]) rowK[l] = via;
        }
    }
    return true;
}

void Reset(Bound* d, int n, int i, int32_t value) {
    assert(i > 0 && value >= 0);
    const Bound up = MakeBound(value, false);
    const Bound down = MakeBound(-static_cast<int64_t>(value), false);
    // The value replaces x_i by an offset from the constant 0, so row 0 and column 0 are enough.
    // With value 5, d[i][0] becomes "<= 5" and d[0][i] becomes "<= -5".
    for (int j = 0; j < n; ++j) {
        d[i * n + j] = AddBounds(up, d[j]);
        d[j * n + i] = AddBounds(d[j * n], down);
    }
    d[i * n + i] = kLeZero;
}

void Free(Bound* d, int n, int i) {
    assert(i > 0);
    for (int j = 0; j < n; ++j) {
        d[i * n + j] = kInfinity;
        // As x_i is at least 0, x_j - x_i can be no larger than x_j itself.
        d[j * n + i] = d[j * n];
    }
    // The loop leaves infinity here at j = i.
    d[i * n + i] = kLeZero;
    d[i] = kLeZero;
}

bool IsIncluded(const Bound* a, const Bound* b, int n) {
    // Comparing entry by entry relies on canonical input: a needlessly loose entry in a could give
    // a false no.
    for (int k = 0; k < n * n; ++k)
        if (a[k] > b[k]) return false;
    return true;
}

void ExtrapolateLU(Bound* d, int n, const int32_t* L, const int32_t* U) {
    assert(!IsEmpty(d));
    bool changed = false;
    // Every new entry is decided on the original lower bounds (row 0), so row 0 is
    // rewritten last.
    for (int i = 1; i < n; ++i) {
        const bool noLower = L[i] == kNoBound;
        const Bound li = noLower ? kLeZero : MakeBound(L[i], false);
        // True when the whole zone has x_i above L. With L = 3 the limit is -5, and x_i >= 4 is
        // stored as -7, so it holds.
        const bool lowAboveL = noLower || d[i] < MakeBound(-static_cast<int64_t>(L[i]), false);
        for (int j = 0; j < n; ++j) {
            if (i == j) continue;
            Bound& e = d[i * n + j];
            if (e == kInfinity) continue;
            const bool relax = noLower || e > li || lowAboveL ||
                               (j != 0 && (U[j] == kNoBound ||
                                           d[j] < MakeBound(-static_cast<int64_t>(U[j]), false)));
            if (relax) {
                e = kInfinity;
                changed = true;
            }
        }
    }
    for (int j = 1; j < n; ++j) {
        Bound& e = d[j];
        if (U[j] == kNoBound) {
            if (e != kLeZero) changed = true;
            e = kLeZero;
        } else if (e < MakeBound(-static_cast<int64_t>(U[j]), false)) {
            // A lower bound above U is weakened to "> U": with U = 4, x_j >= 9 becomes x_j > 4.
            e = MakeBound(-static_cast<int64_t>(U[j]), true);
            changed = true;
        }
    }
    // Weakened entries may again be implied more tightly by others. Entries were only loosened, so
    // the zone cannot become empty and the result is not needed.
    if (changed) Close(d, n);
}

bool IsIncludedALU(const Bound* z, const Bound* zp, int n, const int32_t* L, const int32_t* U) {
    // Allocates two arrays per call; for many tests against the same L and U, prepare them once
    // and call IsIncludedALUPrepared.
    std::vector<Bound> negL(static_cast<size_t>(n)), negU(static_cast<size_t>(n));
    PrepareALU(L, U, n, negL.data(), negU.data());
    return IsIncludedALUPrepared(z, zp, n, negL.data(), negU.data());
}

}  // namespace dbm
}  // namespace tempa::zones
