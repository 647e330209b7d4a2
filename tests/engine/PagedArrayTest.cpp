// The paged array: cells keep their values across pages, a page widens exactly when a
// value does not fit a narrow cell (and only that page), and growth, clearing and moves
// keep the rest as it was.

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "engine/PagedArray.h"

namespace tempa {
namespace {

using Widening = CPagedArray<uint32_t, uint64_t>;
constexpr size_t kPage = Widening::kPage;
constexpr uint64_t kLimit = 1000;  // the narrow limit of the small arrays below

// Whether array holds exactly the values of plain.
testing::AssertionResult Holds(const Widening& array, const std::vector<uint64_t>& plain) {
    if (array.size() != plain.size())
        return testing::AssertionFailure() << "size " << array.size() << ", not " << plain.size();
    for (size_t n = 0; n < plain.size(); ++n)
        if (array.Get(n) != plain[n])
            return testing::AssertionFailure()
                   << "cell " << n << ": " << array.Get(n) << ", not " << plain[n];
    return testing::AssertionSuccess();
}

// One write into an array of three pages and five cells, filled with values that fit:
// which pages it leaves wide.
TEST(PagedArray, AWriteWidensItsPageExactlyWhenTheValueDoesNotFit) {
    struct SCase {
        const char* what;
        uint64_t limit;  // 0: the default, the largest narrow value + 1
        size_t cell;
        uint64_t value;
        size_t widePages;
    };
    const uint64_t narrowEnd = uint64_t{UINT32_MAX} + 1;
    const SCase cases[] = {
        {"the largest value that fits", kLimit, 0, kLimit - 1, 0},
        {"the limit itself", kLimit, 0, kLimit, 1},
        {"last cell of a page", kLimit, kPage - 1, kLimit, 1},
        {"first cell of a page", kLimit, kPage, kLimit + 1, 1},
        {"last cell of the partial page", kLimit, 3 * kPage + 4, UINT64_MAX, 1},
        {"default limit, largest narrow value", 0, 2 * kPage + 7, narrowEnd - 1, 0},
        {"default limit, one above", 0, 2 * kPage + 7, narrowEnd, 1},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        Widening array = c.limit ? Widening(c.limit) : Widening();
        std::vector<uint64_t> plain;
        for (size_t n = 0; n < 3 * kPage + 5; ++n) {
            plain.push_back(n * 7 % kLimit);
            array.push_back(plain.back());
        }
        ASSERT_EQ(array.WidePages(), 0u);
        array.Set(c.cell, c.value);
        plain[c.cell] = c.value;
        EXPECT_EQ(array.WidePages(), c.widePages);
        EXPECT_TRUE(Holds(array, plain));
        // Wide for good: a small value again keeps the page wide, and every other page
        // still takes small values narrow.
        array.Set(c.cell, 1);
        plain[c.cell] = 1;
        array.Set((c.cell + kPage) % plain.size(), 2);
        plain[(c.cell + kPage) % plain.size()] = 2;
        EXPECT_EQ(array.WidePages(), c.widePages);
        EXPECT_TRUE(Holds(array, plain));
    }
}

// Appends that open pages with wide and narrow values, growth by Resize over partly
// filled, wide and new pages, a clear and a move.
TEST(PagedArray, GrowthClearAndMoveKeepTheCells) {
    Widening array(kLimit);
    std::vector<uint64_t> plain;
    for (size_t n = 0; n < 2 * kPage + 3; ++n) {
        // Page 1 opens with a value that does not fit; page 2 gets one midway.
        const uint64_t value = n == kPage || n == 2 * kPage + 1 ? kLimit + n : n % kLimit;
        array.push_back(value);
        plain.push_back(value);
    }
    EXPECT_EQ(array.WidePages(), 2u);
    ASSERT_TRUE(Holds(array, plain));
    array.Resize(4 * kPage + 1);
    plain.resize(4 * kPage + 1, 0);
    EXPECT_EQ(array.WidePages(), 2u);
    ASSERT_TRUE(Holds(array, plain));
    array.Set(4 * kPage, kLimit);
    plain[4 * kPage] = kLimit;
    EXPECT_EQ(array.WidePages(), 3u);
    ASSERT_TRUE(Holds(array, plain));

    Widening moved = std::move(array);
    EXPECT_TRUE(Holds(moved, plain));
    EXPECT_EQ(moved.WidePages(), 3u);
    EXPECT_TRUE(array.empty());
    EXPECT_EQ(array.WidePages(), 0u);

    moved.clear();
    EXPECT_TRUE(moved.empty());
    EXPECT_EQ(moved.WidePages(), 0u);
    EXPECT_EQ(moved.NarrowLimit(), kLimit);
    moved.push_back(kLimit - 1);
    EXPECT_EQ(moved.WidePages(), 0u);
    moved.push_back(kLimit);
    EXPECT_EQ(moved.WidePages(), 1u);
    EXPECT_TRUE(Holds(moved, {kLimit - 1, kLimit}));
}

// Cells that never widen hold records, changed in place across pages.
TEST(PagedArray, PlainCellsChangeInPlace) {
    struct SRecord {
        int32_t a;
        uint32_t b;
    };
    CPagedArray<SRecord> array;
    for (size_t n = 0; n < 2 * kPage + 1; ++n)
        array.push_back({static_cast<int32_t>(n), static_cast<uint32_t>(n * 3)});
    for (size_t n : {size_t{0}, kPage - 1, kPage, 2 * kPage}) array[n].b = 7;
    array.Resize(3 * kPage);
    for (size_t n = 0; n < array.size(); ++n) {
        const bool changed = n == 0 || n == kPage - 1 || n == kPage || n == 2 * kPage;
        const bool added = n > 2 * kPage;
        ASSERT_EQ(array[n].a, added ? 0 : static_cast<int32_t>(n)) << n;
        ASSERT_EQ(array[n].b, changed ? 7u : added ? 0u : static_cast<uint32_t>(n * 3)) << n;
    }
}

}  // namespace
}  // namespace tempa
