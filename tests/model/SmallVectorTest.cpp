/*
 * Compares CSmallVector with std::vector, which serves as the model of correct behaviour. The
 * small vector keeps up to its inline capacity inside the object, three ints in most of these
 * tests, and moves to a heap block beyond that. The main test drives both through one chain of
 * steps and compares them after each, so the result of a step is the starting point of the next.
 * The other tests cover what std::vector cannot show: which form is in use, who owns the block,
 * and the size of the object.
 */
#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "model/SmallVector.h"

namespace tempa {
namespace {

using Small = CSmallVector<int, 3>;
using Ref = std::vector<int>;

// A failed ASSERT leaves this helper at once, so the loop does not index past the end of a vector
// of the wrong size. The caller goes on with its next step.
void ExpectSame(const Small& s, const Ref& r) {
    ASSERT_EQ(s.size(), r.size());
    EXPECT_EQ(s.empty(), r.empty());
    // Compared with the vector's own size and not with std::vector, since the two may grow by
    // different amounts.
    EXPECT_GE(s.capacity(), s.size());
    for (size_t i = 0; i < r.size(); ++i) EXPECT_EQ(s[i], r[i]) << "at " << i;
    EXPECT_EQ(Ref(s.begin(), s.end()), r);
    EXPECT_TRUE(s == r);
    // front and back need at least one element.
    if (!r.empty()) {
        EXPECT_EQ(s.front(), r.front());
        EXPECT_EQ(s.back(), r.back());
    }
}

// Each step does the same to a small vector and a std::vector; the whole sequence runs
// on one pair, so it passes between the inline and heap forms several times.
TEST(SmallVector, FollowsStdVectorThroughInlineAndHeapForms) {
    struct Step {
        const char* name;
        std::function<void(Small&)> small;
        std::function<void(Ref&)> ref;
    };
    // Order matters. The first step leaves two elements inside the object, the second makes four,
    // one more than fits inline, and later steps shrink, clear and refill whatever form they find.
    const std::vector<Step> steps = {
        {"push within inline room", [](Small& s) { s.push_back(1), s.push_back(2); },
         [](Ref& r) { r.push_back(1), r.push_back(2); }},
        {"push past inline room", [](Small& s) { s.push_back(3), s.push_back(4); },
         [](Ref& r) { r.push_back(3), r.push_back(4); }},
        {"push an own element while growing",
         [](Small& s) {
             // The argument refers into the vector itself. When the push has to grow, the value
             // must be taken before the old block goes away, or a dead element would be copied.
             for (int i = 0; i < 4; ++i) s.push_back(s[0]);
         },
         [](Ref& r) {
             for (int i = 0; i < 4; ++i) r.push_back(r[0]);
         }},
        {"pop", [](Small& s) { s.pop_back(); }, [](Ref& r) { r.pop_back(); }},
        {"resize down", [](Small& s) { s.resize(2); }, [](Ref& r) { r.resize(2); }},
        {"resize up value-initialises", [](Small& s) { s.resize(9); }, [](Ref& r) { r.resize(9); }},
        {"resize with a value", [](Small& s) { s.resize(12, -7); },
         [](Ref& r) { r.resize(12, -7); }},
        {"assign count within capacity", [](Small& s) { s.assign(2, 5); },
         [](Ref& r) { r.assign(2, 5); }},
        {"insert a range in the middle",
         [](Small& s) {
             const Ref x = {8, 9, 10};
             // The vector holds 5, 5 at this point, so the result is 5, 8, 9, 10, 5: the tail has
             // to move by three places before the range goes in.
             s.insert(s.begin() + 1, x.begin(), x.end());
         },
         [](Ref& r) {
             const Ref x = {8, 9, 10};
             r.insert(r.begin() + 1, x.begin(), x.end());
         }},
        {"insert at the end",
         [](Small& s) {
             const Ref x = {11};
             s.insert(s.end(), x.begin(), x.end());
         },
         [](Ref& r) { r.push_back(11); }},
        {"clear", [](Small& s) { s.clear(); }, [](Ref& r) { r.clear(); }},
        {"assign a range",
         [](Small& s) {
             const Ref x = {4, 3, 2, 1, 0};
             s.assign(x.begin(), x.end());
         },
         [](Ref& r) {
             r = {4, 3, 2, 1, 0};
         }},
        {"copy-assign a short inline vector onto the heap form",
         [](Small& s) {
             const Small one{6};
             // The source is inline and the target has held a heap block, so the assignment has to
             // cope with two different forms.
             s = one;
         },
         [](Ref& r) { r = {6}; }},
        {"self-assignment", [](Small& s) { s = *&s; }, [](Ref& r) { r = *&r; }},
        {"copy-assign a heap vector",
         [](Small& s) {
             const Small seven(7, 1);
             s = seven;
         },
         [](Ref& r) { r.assign(7, 1); }},
        {"self-move", [](Small& s) { s = std::move(*&s); }, [](Ref&) {}},
        {"move-assign an inline vector",
         [](Small& s) {
             // An inline source has no block to hand over, so its elements must be transferred one
             // by one.
             s = Small{1, 2};
         },
         [](Ref& r) {
             r = {1, 2};
         }},
        {"reserve keeps the elements", [](Small& s) { s.reserve(40); }, [](Ref&) {}},
    };
    Small s;
    Ref r;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.small(s);
        step.ref(r);
        // The self-move step has an empty counterpart for std::vector, so this check demands that
        // moving a vector onto itself keeps its elements.
        ExpectSame(s, r);
        // Copies and moves of the current form hold the same elements.
        const Small copy = s;
        ExpectSame(copy, r);
        Small moved = Small(copy);
        // The copy is moved on so that s itself stays intact for the next step.
        Small target = std::move(moved);
        ExpectSame(target, r);
        // Holds for both forms: a moved-from inline vector must also report size zero, although
        // there was no block to take.
        EXPECT_TRUE(moved.empty());
    }
}

TEST(SmallVector, StaysInlineUpToItsCapacityAndCopiesAreIndependent) {
    Small a{1, 2, 3};
    // Three elements fill the inline room exactly; the fourth, pushed below, is the one that
    // forces the heap.
    EXPECT_TRUE(a.IsInline());
    Small b = a;
    b[0] = 9;
    EXPECT_EQ(a[0], 1);
    a.push_back(4);
    EXPECT_FALSE(a.IsInline());
    // With four elements the copy needs a block of its own; a shared one would let the write to c
    // show in a.
    Small c = a;
    c[3] = 0;
    EXPECT_EQ(a[3], 4);
    // A move takes the heap block and leaves the source empty and usable.
    const int* block = a.data();
    Small d = std::move(a);
    // The same address shows that the block changed owner and no element was copied.
    EXPECT_EQ(d.data(), block);
    EXPECT_TRUE(a.empty());
    // A push after the move proves that the source's size and capacity were reset along with its
    // pointer.
    a.push_back(5);
    EXPECT_EQ(a, (Small{5}));
    // A copy of a heap vector that fits inline assigns into existing room.
    Small e;
    e = Small{7, 8};
    EXPECT_TRUE(e.IsInline());
}

TEST(SmallVector, ComparesLikeStdVector) {
    // The order is lexicographic: 1, 2 is below 1, 3 at the second element, a prefix is below the
    // longer list, and 1, 9 is below 2 because the first element outweighs the length. The pair of
    // five and four elements compares two heap forms.
    const std::vector<std::pair<Ref, Ref>> cases = {
        {{}, {}}, {{1}, {}}, {{1, 2}, {1, 3}}, {{1, 2, 3, 4, 5}, {1, 2, 3, 4}}, {{2}, {1, 9}},
    };
    for (const auto& [x, y] : cases) {
        const Small a(x.begin(), x.end()), b(y.begin(), y.end());
        EXPECT_EQ(a == b, x == y);
        EXPECT_EQ(a != b, x != y);
        EXPECT_EQ(a < b, x < y);
        EXPECT_EQ(b < a, y < x);
    }
}

TEST(SmallVector, ByteElementsStayCompact) {
    CSmallVector<unsigned char, 8> s;
    std::vector<unsigned char> r;
    // Twelve values pass the eight inline places, and from 256 on the cast wraps, so the bytes run
    // 250 to 255 and then 0 to 5.
    for (int i = 250; i < 262; ++i) {
        s.push_back(static_cast<unsigned char>(i));
        r.push_back(static_cast<unsigned char>(i));
    }
    EXPECT_TRUE(s == r);
    // With 8-byte pointers this bound can hold just when the heap pointer shares room with the
    // eight inline bytes, as size and capacity need space too.
    EXPECT_LE(sizeof s, 16u);
}

}  // namespace
}  // namespace tempa
