/*
 * Checks the text file in which a loaded model is echoed back. One group loads a fixture, writes
 * it out and compares the whole file, on a first run and on a second run over the same file.
 * Another builds a small model by hand and looks up single keys, to see how channel kind and
 * equality guards shape them. OutputSystem brings its file to disk itself, while the Output
 * methods of single records leave that to a later FlushProfile.
 */
#include <gtest/gtest.h>

#include <string>

#include "model/Profile.h"
#include "model/Relation.h"
#include "model/System.h"
#include "support/TestSupport.h"

namespace tempa {
namespace {

using test::CTempDir;
using test::Fixture;
using test::ReadFile;

// Changes the first occurrence. The ASSERT fails the test when the text is missing and leaves
// before replace, which would throw on a position of npos.
void Replace(std::string& text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
}

// The import comes first because reading properties depends on the number of variables to tell a
// variable id from a clock id.
CSystem LoadFixture(const std::string& name) {
    CSystem s;
    s.ImportSystem(Fixture(name));
    s.ReadProperties(Fixture(name));
    return s;
}

TEST(ModelEcho, WritesEveryKeyInOrderOnANewFile) {
    CTempDir dir;
    const std::string out = dir.File("echo.obj--out.txt");
    const CSystem s = LoadFixture("model/echo.obj");
    s.OutputSystem(out);
    // Written to disk by OutputSystem itself.
    EXPECT_EQ(ReadFile(out), ReadFile(Fixture("model/echo.obj--out.txt")));
}

TEST(ModelEcho, SecondRunUpdatesInPlaceAndKeepsStaleKeys) {
    CTempDir dir;
    const std::string out = dir.File("echo.obj--out.txt");
    CSystem s = LoadFixture("model/echo.obj");
    s.OutputSystem(out);
    // The model shrinks between the two runs, but writing does not delete: the count changes to 1
    // while the keys of the dropped location remain.
    s.processes[0].locations.pop_back();
    s.variables[0].Name = "xx";
    s.OutputSystem(out);
    // The expected text is the fixture with two edits, so other differences in content or order
    // fail the comparison.
    std::string want = ReadFile(Fixture("model/echo.obj--out.txt"));
    Replace(want, "LocationNumber=2", "LocationNumber=1");
    Replace(want, "[Variable]\nName1=x\n", "[Variable]\nName1=xx\n");
    // The removed location's keys and the "=====" lines stay where they were.
    EXPECT_EQ(ReadFile(out), want);
}

TEST(ModelEcho, EmptyModelWritesOnlyTheCounts) {
    CTempDir dir;
    const std::string out = dir.File("none.obj--out.txt");
    CSystem s;
    s.ImportSystem(dir.File("none.obj"));
    s.ReadProperties(dir.File("none.obj"));
    s.OutputSystem(out);
    // The two -1 values are what an absent key reads as. The other counts come from the empty
    // variable table and are therefore 0.
    EXPECT_EQ(ReadFile(out),
              "[Information]\nProcessNumber=-1\nALLVarNumber=0\nClockNumber=0\nVarNumber=0\n"
              "===========\n[Property]\nPropNum=-1\n");
}

// Three processes; the jump with Index 4 of process 1 sends to process 2 and 3.
CSystem SenderModel(int broadcast) {
    CSystem s;
    s.ProcessNumber = 3;
    CProcess process;
    CLocation location;
    for (const char* name : {"a", "b"}) {
        location.Name = name;
        process.AddLocation(location);
    }
    // The three processes are copied before the jump exists, so just the first one gets it.
    s.processes.assign(3, process);
    CJump jump;
    jump.Index = 4;
    jump.From = 1;
    jump.To = 2;
    jump.Syn = 2;
    jump.Broadcast = broadcast;
    for (int p : {2, 3}) {
        CMatch m;
        m.process = p;
        // Process 2 gets location 1 and edge 7, process 3 gets location 2 and edge 8. Within a
        // record the numbers differ, so a swapped field shows in the text.
        m.location = p - 1;
        m.count = 1;
        m.positions = {0};
        m.edges = {p + 5};
        jump.matches.push_back(m);
    }
    CConstraint eq;
    eq.R = kRelEqual;
    eq.B = 3;
    eq.VarId = {1};
    eq.Coef = {1};
    eq.VarMin = {3};
    eq.VarMax = {3};
    jump.guard.AddConstraint(eq);
    // AddConstraint leaves both flags at 1, so a guard built by hand needs them set to 0, as the
    // reader would do.
    jump.guard.upperEmpty = jump.guard.lowerEmpty = 0;
    jump.guard.Id = 6;
    s.processes[0].locations[0].AddJump(jump);
    return s;
}

TEST(ModelEcho, WritesMatchKeysByChannelKind) {
    struct Case {
        int broadcast;
        const char* used;
        const char* unused;
    };
    // Kind 1 selects the MatchBrd keys. Kind 2 is there to show that a non-zero value is not
    // enough, since it is written like 0.
    for (const Case& c : {Case{0, "MatchSyn", "MatchBrd"}, Case{1, "MatchBrd", "MatchSyn"},
                          Case{2, "MatchSyn", "MatchBrd"}}) {
        SCOPED_TRACE(c.broadcast);
        CTempDir dir;
        const std::string out = dir.File("m--out.txt");
        SenderModel(c.broadcast).OutputSystem(out);
        const std::string used = c.used;
        // The suffix is the jump's Index and the number of the record, and the value joins
        // process, location and edge.
        EXPECT_EQ(ReadProfileString("Jump1", used + "4-1", out), "pro2-loc1-edg7");
        EXPECT_EQ(ReadProfileString("Jump1", used + "4-2", out), "pro3-loc2-edg8");
        EXPECT_EQ(ReadProfileString("Jump1", std::string(c.unused) + "4-1", out), "");
        EXPECT_EQ(ReadProfileString("Location1", "JumpOutTo1-1", out), "2");
    }
}

TEST(ModelEcho, EqualityGuardIsWrittenTwice) {
    CTempDir dir;
    const std::string out = dir.File("m--out.txt");
    SenderModel(0).OutputSystem(out);
    // The guard's number, 6, is stored under the jump's Index, 4.
    EXPECT_EQ(ReadProfileInt("Jump1", "Guard4", out), 6);
    // An equality sits in both lists, so the guard has two entries with the same content, numbered
    // on through both lists; a third must not exist.
    for (const char* k : {"4-1", "4-2"}) {
        EXPECT_EQ(ReadProfileString("Jump1", std::string("R") + k, out), "\"==\"");
        EXPECT_EQ(ReadProfileInt("Jump1", std::string("B") + k, out), 3);
        EXPECT_EQ(ReadProfileInt("Jump1", std::string("VarMax") + k + "-1", out), 3);
    }
    EXPECT_EQ(ReadProfileString("Jump1", "R4-3", out), "");
}

TEST(ModelEcho, CodesOutsideTheTablesWriteNoRelationKey) {
    CTempDir dir;
    const std::string out = dir.File("m--out.txt");
    CAtomProperty atom;
    atom.Typ = 1;
    atom.Var = 2;
    atom.Rel = 0;
    atom.Num = 7;
    // The arguments 1, 1, 1 end up as the section number and the key suffix.
    atom.Output(1, 1, 1, out);
    CConstraint c;
    c.R = 9;
    c.B = 1;
    // A code without a text leaves out the R key alone; the bound is still written.
    c.Output(1, 1, 1, 1, out);
    CConjunction conj;
    conj.upperEmpty = 0;
    conj.Output(1, 3, 1, out);  // neither an invariant nor a guard
    // Single Output calls do not write to disk, so the file is flushed before it is read back.
    ASSERT_TRUE(FlushProfile(out));
    EXPECT_EQ(ReadFile(out),
              "[Property1]\nTyp1-1-1=1\nNot1-1-1=0\nVar1-1-1=2\nNum1-1-1=7\n[Location1]\nB1-1=1\n");
    for (int rel = kRelEqual; rel <= kRelNotEqual; ++rel) EXPECT_NE(RelationText(rel), nullptr);
    EXPECT_STREQ(RelationText(kRelGreaterEqual), "\">=\"");
    EXPECT_EQ(RelationText(7), nullptr);
}

}  // namespace
}  // namespace tempa
