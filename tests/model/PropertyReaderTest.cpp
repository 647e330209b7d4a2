/*
 * Checks how properties are read from a model file and evaluated on a state. A property is an "or"
 * over its terms and a term is an "and" over its atoms; an atom compares a variable or clock with
 * a number, or asks whether a process is in a given location. The reader turns the file's relation
 * codes and the sign and size of V into atom fields, which evaluation then uses together with a
 * CState and a map from clock id to its place in the state. Bad process references are reported
 * while reading, unknown atom kinds while evaluating, and both make the atom false.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ModelFiles.h"
#include "model/Relation.h"
#include "model/System.h"
#include "platform/RecordingMessageBox.h"
#include "support/TestSupport.h"

namespace tempa {
namespace {

using test::CTempDir;
using test::LoadModel;

// Three integer variables and a clock (id 4); two processes of two locations.
const std::string kModel = R"([General]
ProcessNumber=2
[Variable]
Name1=x
Max1=9
Type1=0
Name2=y
Max2=9
Type2=0
Name3=z
Max3=9
Type3=0
Name4=c
Max4=9
Type4=1
[Process1]
InitLocation=1
[Location1]
Name1=a
Name2=b
[Process2]
InitLocation=1
[Location2]
Name1=a
Name2=b
)";

// Builds variable atoms (Typ 1), clock atoms (Typ 2) and unknown kinds. Prs and Loc stay at their
// defaults, so location atoms (Typ 3) come from the reader in these tests.
CAtomProperty Atom(int typ, int var, int rel, int num, int notFlag = 0) {
    CAtomProperty a;
    a.Typ = typ;
    a.Var = var;
    a.Rel = rel;
    a.Num = num;
    a.Not = notFlag;
    return a;
}

// Gives the state one zero priority per clock value, so that the two lists stay the same length.
CState MakeState(ValueVector values, LocationVector locations, ClockValueVector clockValues = {}) {
    CState s;
    s.values = std::move(values);
    s.locations = std::move(locations);
    s.clockValues = std::move(clockValues);
    s.priorities.assign(s.clockValues.size(), 0);
    return s;
}

TEST(Properties, TranslatesTheFileRelationCodes) {
    CTempDir dir;
    std::string text = kModel + "[Property]\nPropertyNum=1\n[Property1]\nType1=0\n";
    // The file's numbering is its own: 2 means greater and 4 means less. Codes 7 and 0 have no
    // meaning and must both become Rel 0.
    const int codes[] = {1, 2, 3, 4, 5, 6, 7, 0};
    for (int c = 1; c <= 8; ++c) {
        // The suffix is property, term, atom, so "1-1-3" is the third atom of the first term of
        // property 1. The codes thus end up as eight atoms of one term, in array order.
        const std::string atom = "1-1-" + std::to_string(c);
        text += "K" + atom + "=1\nN" + atom + "=0\nV" + atom + "=1\nB" + atom + "=5\nR" + atom +
                "=" + std::to_string(codes[c - 1]) + "\n";
    }
    CSystem s = LoadModel(dir, text);
    ASSERT_EQ(s.properties.size(), 1u);
    ASSERT_EQ(s.properties[0].terms.size(), 1u);
    const auto& atoms = s.properties[0].terms[0].atoms;
    const int want[] = {
        kRelEqual, kRelGreater, kRelGreaterEqual, kRelLess, kRelLessEqual, kRelNotEqual, 0, 0};
    ASSERT_EQ(atoms.size(), std::size(want));
    for (size_t i = 0; i < atoms.size(); ++i) {
        EXPECT_EQ(atoms[i].Rel, want[i]) << "R=" << codes[i];
        EXPECT_EQ(atoms[i].Typ, 1);
        EXPECT_EQ(atoms[i].Var, 1);
        EXPECT_EQ(atoms[i].Num, 5);
    }
    // "R" = 2 is "greater": x R 5 holds for 6, not for 5. Rel 0 never holds.
    const ClockMap none;
    EXPECT_EQ(atoms[1].isSatisfy(MakeState({6, 0, 0}, {1, 1}), none), 1);
    EXPECT_EQ(atoms[1].isSatisfy(MakeState({5, 0, 0}, {1, 1}), none), 0);
    // Values below, at and above the bound rule out that Rel 0 acts as some other relation.
    for (int x : {4, 5, 6}) EXPECT_EQ(atoms[6].isSatisfy(MakeState({x, 0, 0}, {1, 1}), none), 0);
}

TEST(Properties, ReadsKindsFromTheSignOfV) {
    CTempDir dir;
    CRecordingMessageBox boxes;
    // V = 3 is a variable because the model has three, and V = 4 lies beyond them and is a clock.
    // The negative V = -2 names process 2, and B is then a location number instead of a bound.
    CSystem s = LoadModel(dir, kModel + R"([Property]
PropertyNum=1
[Property1]
Type1=1
K1-1-1=1
V1-1-1=3
B1-1-1=2
R1-1-1=1
K1-1-2=0
N1-1-2=1
V1-1-2=4
B1-1-2=7
R1-1-2=4
K1-2-1=1
V1-2-1=-2
B1-2-1=5
R1-2-1=3
)");
    ASSERT_EQ(s.properties.size(), 1u);
    const CProperty& p = s.properties[0];
    EXPECT_EQ(p.PropType, 1);
    ASSERT_EQ(p.terms.size(), 2u);
    ASSERT_EQ(p.terms[0].atoms.size(), 2u);  // K = 0 still marks an atom
    const CAtomProperty& var = p.terms[0].atoms[0];
    EXPECT_EQ(var.Typ, 1);  // id 3 <= VarNumber
    EXPECT_EQ(var.Var, 3);
    const CAtomProperty& clock = p.terms[0].atoms[1];
    EXPECT_EQ(clock.Typ, 2);  // id 4 > VarNumber
    EXPECT_EQ(clock.Not, 1);
    EXPECT_EQ(clock.Rel, kRelLess);
    ASSERT_EQ(p.terms[1].atoms.size(), 1u);
    const CAtomProperty& loc = p.terms[1].atoms[0];
    EXPECT_EQ(loc.Typ, 3);
    EXPECT_EQ(loc.Prs, 2);
    EXPECT_EQ(loc.Loc, 5);
    EXPECT_TRUE(boxes.infos.empty());

    // The location atom holds exactly when process 2 is in location 5.
    const ClockMap none;
    EXPECT_EQ(loc.isSatisfy(MakeState({0, 0, 0}, {5, 5}), none), 1);
    EXPECT_EQ(loc.isSatisfy(MakeState({0, 0, 0}, {5, 4}), none), 0);
}

// PropNum repeats the file's number and may differ from the list's length, so a loop over the
// properties must go by properties.size().
TEST(Properties, PropNumIsWhatTheFileStates) {
    struct Case {
        const char* name;
        std::string text;
        int propNum;
        size_t properties;
    };
    // Reading stops at the stated number or at the first missing section, whichever comes first.
    // With 3 stated and [Property2] missing, [Property3] is not reached and one property is
    // stored.
    const Case cases[] = {
        {"PropertyNum absent", "", -1, 0},
        {"PropertyNum 0", "[Property]\nPropertyNum=0\n[Property1]\nType1=0\n", 0, 0},
        {"3 stated, 2 present",
         "[Property]\nPropertyNum=3\n[Property1]\nType1=0\n[Property2]\nType2=1\n", 3, 2},
        {"a gap ends the list",
         "[Property]\nPropertyNum=3\n[Property1]\nType1=0\n[Property3]\nType3=1\n", 3, 1},
        {"more present than stated",
         "[Property]\nPropertyNum=1\n[Property1]\nType1=0\n[Property2]\nType2=1\n", 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTempDir dir;
        CSystem s = LoadModel(dir, kModel + c.text);
        EXPECT_EQ(s.PropNum, c.propNum);
        EXPECT_EQ(s.properties.size(), c.properties);
        for (const CProperty& p : s.properties) {
            EXPECT_TRUE(p.terms.empty());  // no term keys: stored without terms
            // An "or" over no terms is false, unlike a term without atoms, which is an "and" over
            // nothing and holds.
            EXPECT_EQ(p.isSatisfy(MakeState({0, 0, 0}, {1, 1}), ClockMap{}), 0);
        }
    }
}

TEST(Properties, ReadingAgainReplacesTheProperties) {
    CTempDir dir;
    const std::string path = dir.File("m.obj");
    CSystem s = LoadModel(
        dir, kModel + "[Property]\nPropertyNum=2\n[Property1]\nType1=0\n[Property2]\nType2=0\n");
    ASSERT_EQ(s.properties.size(), 2u);
    test::WriteFile(path, kModel);
    // The rewritten file has no [Property] section, so this read has to drop the two properties
    // held from before and set PropNum back to -1.
    s.ReadProperties(path);
    EXPECT_EQ(s.PropNum, -1);
    EXPECT_TRUE(s.properties.empty());
}

TEST(Properties, EvaluatesAtomsTermsAndProperties) {
    // Clock 4 sits at place 0 of clockValues and so has the value 3. Clock 5 has no entry in the
    // map, which is what makes it inactive.
    const ClockMap clocks = {{4, 0}};
    const CState state = MakeState({1, 5, 0}, {1, 2}, {3});
    struct Case {
        const char* name;
        CAtomProperty atom;
        int want;
    };
    // Variable ids count from 1, so id 2 reads values[1], which is 5. An inactive clock makes its
    // atom true and negation still applies to that, while a variable beyond the state is false
    // with or without negation. Just Not = 1 negates.
    const Case cases[] = {
        {"x == 1", Atom(1, 1, kRelEqual, 1), 1},
        {"not x == 1", Atom(1, 1, kRelEqual, 1, 1), 0},
        {"Not 2 is no negation", Atom(1, 1, kRelEqual, 1, 2), 1},
        {"y < 5", Atom(1, 2, kRelLess, 5), 0},
        {"clock 4 >= 3", Atom(2, 4, kRelGreaterEqual, 3), 1},
        {"clock 4 > 3", Atom(2, 4, kRelGreater, 3), 0},
        {"inactive clock", Atom(2, 5, kRelGreater, 100), 1},
        {"inactive clock negated", Atom(2, 5, kRelGreater, 100, 1), 0},
        {"variable outside the state", Atom(1, 9, kRelEqual, 0), 0},
        {"variable outside the state, negated", Atom(1, 9, kRelEqual, 0, 1), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.atom.isSatisfy(state, clocks), c.want);
    }

    // (x == 1) or (y == 2): true whatever y is.
    CProperty p;
    // One atom per term makes each term decide by itself: x == 1 settles the first check, y == 2
    // the second, and with x = 0 and y = 3 neither holds.
    p.terms.resize(2);
    p.terms[0].atoms = {Atom(1, 1, kRelEqual, 1)};
    p.terms[1].atoms = {Atom(1, 2, kRelEqual, 2)};
    EXPECT_EQ(p.isSatisfy(state, clocks), 1);
    EXPECT_EQ(p.isSatisfy(MakeState({0, 2, 0}, {1, 1}), clocks), 1);
    EXPECT_EQ(p.isSatisfy(MakeState({0, 3, 0}, {1, 1}), clocks), 0);
    // A term without atoms holds; the first false atom decides a term.
    CAtomConjunction empty;
    EXPECT_EQ(empty.isSatisfy(state, clocks), 1);
    CAtomConjunction both;
    both.atoms = {Atom(1, 1, kRelEqual, 1), Atom(1, 2, kRelEqual, 2)};
    // The first atom holds and y is 5, not 2, so one false atom is enough to fail the term.
    EXPECT_EQ(both.isSatisfy(state, clocks), 0);
}

TEST(Properties, UnknownAtomKindIsReportedOnEveryEvaluation) {
    CRecordingMessageBox boxes;
    // Not is 1 here, so the expected 0 also shows that negation does not turn an unknown kind into
    // a true atom.
    const CAtomProperty atom = Atom(4, 1, kRelEqual, 1, 1);
    const CState state = MakeState({1}, {1});
    EXPECT_EQ(atom.isSatisfy(state, ClockMap{}), 0);
    EXPECT_EQ(atom.isSatisfy(state, ClockMap{}), 0);
    EXPECT_EQ(boxes.infos,
              std::vector<std::string>(2, "Error:CAtomProperty::isSatisfy().输入出错"));
}

// A location atom naming no process of the model is reported once and is false.
TEST(Properties, LocationAtomOutsideTheModelIsReportedAndFalse) {
    CTempDir dir;
    CRecordingMessageBox boxes;
    CSystem s = LoadModel(dir, kModel + R"([Property]
PropertyNum=1
[Property1]
Type1=0
K1-1-1=1
V1-1-1=-3
B1-1-1=1
K1-2-1=1
N1-2-1=1
V1-2-1=0
B1-2-1=1
K1-2-2=1
V1-2-2=-1
B1-2-2=1
)");
    // The model has two processes, so -3 names none and neither does 0. The third atom, -1, is
    // valid and must stay silent.
    EXPECT_EQ(boxes.infos, (std::vector<std::string>{
                               "Error.ReadProperties(). [Property1] V1-1-1=-3 is out of range.",
                               "Error.ReadProperties(). [Property1] V1-2-1=0 is out of range.",
                           }));
    // A bad reference in a property leaves the model itself valid, in contrast to one in a
    // location or jump.
    EXPECT_FALSE(s.invalid);
    const auto& terms = s.properties.at(0).terms;
    ASSERT_EQ(terms.size(), 2u);
    EXPECT_EQ(terms[0].atoms[0].Prs, 3);
    // False, and negation does not make it true; so the whole property is false.
    const CState state = MakeState({0, 0, 0}, {1, 1});
    EXPECT_EQ(terms[0].atoms[0].isSatisfy(state, ClockMap{}), 0);
    EXPECT_EQ(terms[1].atoms[0].isSatisfy(state, ClockMap{}), 0);
    // Process 1 is in location 1, so the valid atom of the second term holds; the term fails
    // through its bad atom alone.
    EXPECT_EQ(s.properties[0].isSatisfy(state, ClockMap{}), 0);
    boxes.infos.clear();
    s.properties[0].isSatisfy(state, ClockMap{});
    EXPECT_TRUE(boxes.infos.empty());  // reported by the reader, not on evaluation
}

}  // namespace
}  // namespace tempa
