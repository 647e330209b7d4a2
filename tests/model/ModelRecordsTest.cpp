/*
 * Checks the model's record types on their own, with records filled by hand instead of read from a
 * file. A conjunction files a constraint into its lower and upper lists by relation, Clear puts
 * back some fields and leaves others to whoever fills the record next, and default construction of
 * certain records raises global counters. Records nest by copy, from jump to location to process,
 * so a later change to the source must not reach the stored one. The counter test works with
 * differences from values taken at its start, because other code in the same test program may
 * already have raised them.
 */
#include <gtest/gtest.h>

#include <vector>

#include "model/GlobalCounters.h"
#include "model/Process.h"
#include "model/Relation.h"
#include "model/System.h"

namespace tempa {
namespace {

// The single term is 1 * variable 1, so two results differ in relation and bound alone. B doubles
// as a tag by which a test recognises the constraint after filing.
CConstraint WithRelation(int r, int b = 0) {
    CConstraint c;
    c.R = r;
    c.B = b;
    c.VarId = {1};
    c.Coef = {1};
    return c;
}

TEST(ModelRecords, FilesConstraintsByRelation) {
    struct Case {
        int r;
        size_t lower, upper;
    };
    // Less and less-equal bound from above and go to upper, greater and greater-equal go to lower,
    // while equal and not-equal go to both. Codes outside the six relations land in neither list,
    // so such a constraint is lost without a message.
    const Case cases[] = {{kRelEqual, 1, 1},
                          {kRelLess, 0, 1},
                          {kRelLessEqual, 0, 1},
                          {kRelGreater, 1, 0},
                          {kRelGreaterEqual, 1, 0},
                          {kRelNotEqual, 1, 1},
                          {7, 0, 0},
                          {0, 0, 0},
                          {-1, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.r);
        CConjunction conj;
        conj.AddConstraint(WithRelation(c.r));
        EXPECT_EQ(conj.lower.size(), c.lower);
        EXPECT_EQ(conj.upper.size(), c.upper);
        EXPECT_EQ(conj.upperEmpty, 1);  // filing leaves the flags to the reader
        EXPECT_EQ(conj.lowerEmpty, 1);
    }
    // Filing keeps the order of AddConstraint within each list.
    CConjunction conj;
    // B = 1 goes to upper, 2 to both lists and 3 to lower, so upper must read 1, 2 and lower 2, 3.
    conj.AddConstraint(WithRelation(kRelLess, 1));
    conj.AddConstraint(WithRelation(kRelEqual, 2));
    conj.AddConstraint(WithRelation(kRelGreater, 3));
    ASSERT_EQ(conj.upper.size(), 2u);
    ASSERT_EQ(conj.lower.size(), 2u);
    EXPECT_EQ(conj.upper[0].B, 1);
    EXPECT_EQ(conj.upper[1].B, 2);
    EXPECT_EQ(conj.lower[0].B, 2);
    EXPECT_EQ(conj.lower[1].B, 3);
}

TEST(ModelRecords, ClearEmptiesListsAndKeepsWhatTheReaderSets) {
    CConstraint c = WithRelation(kRelLess, 9);
    c.VarMin = {0};
    c.VarMax = {1};
    // The relation and bound survive, so a reused constraint needs both overwritten before it is
    // filed again.
    c.Clear();
    EXPECT_TRUE(c.VarId.empty() && c.Coef.empty() && c.VarMin.empty() && c.VarMax.empty());
    EXPECT_EQ(c.B, 9);
    EXPECT_EQ(c.R, kRelLess);

    CConjunction conj;
    conj.AddConstraint(WithRelation(kRelEqual));
    // Zero is the opposite of the default 1, so a Clear that restored the defaults would show up
    // below.
    conj.upperEmpty = conj.lowerEmpty = 0;
    conj.Id = 4;
    conj.Clear();
    EXPECT_TRUE(conj.upper.empty() && conj.lower.empty());
    EXPECT_EQ(conj.upperEmpty, 0);
    EXPECT_EQ(conj.lowerEmpty, 0);
    EXPECT_EQ(conj.Id, 4);

    CJump jump;
    // Each field gets a value that differs from its cleared one, otherwise the checks after Clear
    // would pass without proving anything.
    jump.Index = jump.From = jump.To = 3;
    jump.Syn = jump.Broadcast = jump.MatchNum = 1;
    jump.SynType = 2;
    jump.resetFlags = {1};
    jump.resets = {5};
    jump.assigns.emplace_back();
    jump.matches.emplace_back();
    jump.guard.AddConstraint(WithRelation(kRelLess));
    jump.Clear();
    EXPECT_EQ(jump.Index, 0);
    EXPECT_EQ(jump.From, 0);
    EXPECT_EQ(jump.To, 0);
    // The cleared channel is -1 and not 0, the same value a jump without a channel key has after
    // reading.
    EXPECT_EQ(jump.Syn, -1);
    EXPECT_EQ(jump.Broadcast, 0);
    EXPECT_EQ(jump.MatchNum, 0);
    EXPECT_EQ(jump.SynType, 2);  // set by the reader for every jump
    EXPECT_TRUE(jump.resetFlags.empty() && jump.resets.empty() && jump.assigns.empty() &&
                jump.matches.empty() && jump.guard.upper.empty());

    CProcess process;
    process.Name = "P";
    process.InitLocation = 2;
    CLocation location;
    location.Name = "a";
    location.activeClocks = {3};
    // The add methods return the zero-based position of the new entry, here 0 and then 1.
    EXPECT_EQ(location.AddJump(jump), 0);
    EXPECT_EQ(location.AddJump(jump), 1);
    EXPECT_EQ(process.AddLocation(location), 0);
    location.Clear();
    EXPECT_TRUE(location.Name.empty() && location.activeClocks.empty() && location.jumps.empty());
    EXPECT_EQ(process.locations[0].jumps.size(), 2u);  // the copy is independent
    process.Clear();
    EXPECT_TRUE(process.Name.empty() && process.locations.empty());
    EXPECT_EQ(process.InitLocation, 0);

    CSystem system;
    system.ProcessNumber = system.ClockNumber = system.PropNum = system.VarNumber = 3;
    system.processes.resize(2);
    system.variables.resize(2);
    system.properties.resize(1);
    system.invalid = true;
    system.ClearSystem();
    EXPECT_TRUE(system.processes.empty() && system.variables.empty());
    EXPECT_EQ(system.properties.size(), 1u);  // left to the property reader
    EXPECT_EQ(system.ProcessNumber + system.ClockNumber + system.PropNum + system.VarNumber, 0);
    EXPECT_FALSE(system.invalid);
}

TEST(ModelRecords, CountsDefaultConstructionsOnly) {
    // Baselines first: the records declared below are what is being counted.
    const int32_t assigns = CounterValue(gc::na0_Assign);
    const int32_t conjunctions = CounterValue(gc::nc0_Conjun);
    CAssign a;
    CConjunction c;
    CJump jump;          // holds a guard
    CLocation location;  // holds an invariant
    // Just the bare CAssign counts, as a new jump starts with an empty assignment list. The three
    // conjunctions are c, the jump's guard and the location's invariant.
    EXPECT_EQ(CounterValue(gc::na0_Assign) - assigns, 1);
    EXPECT_EQ(CounterValue(gc::nc0_Conjun) - conjunctions, 3);

    jump.assigns.push_back(a);
    location.jumps.push_back(jump);
    CLocation copy = location;
    std::vector<CLocation> many(1, copy);
    for (int i = 0; i < 20; ++i) many.push_back(copy);  // reallocations move, never construct
    CAssign assigned;
    assigned = a;
    // The temporary is copy-constructed and then assigned, and neither step counts.
    c = CConjunction(copy.invariant);
    // The second count comes from the variable named assigned, so the copies made inside the
    // vectors added nothing.
    EXPECT_EQ(CounterValue(gc::na0_Assign) - assigns, 2);
    EXPECT_EQ(CounterValue(gc::nc0_Conjun) - conjunctions, 3);
}

}  // namespace
}  // namespace tempa
