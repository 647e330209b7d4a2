// The TChecker text front end, end to end: sources compiled into .obj files and read
// back with the model reader.
#include <gtest/gtest.h>

#include <filesystem>

#include "compilers/Compilation.h"
#include "compilers/core/FrontEnd.h"
#include "compilers/tck/TcheckerReader.h"
#include "model/Profile.h"
#include "support/Corpus.h"
#include "tests/compilers/CompilerFixture.h"

namespace tempa::compiler {
namespace {

using test::CompileModel;
using test::Printed;

// Every construct of the accepted subset: bounds and initial values, a clock per
// process, invariants, linear guards, clock guards written either way round, resets,
// assignments with a coefficient of -1, labels, binary sync vectors, an unsynchronised
// edge, and an edge whose event takes part in two vectors.
const char* const kEveryConstruct = R"(# every construct
system:demo
event:tau
event:go
event:ping
clock:1:x
int:1:-2:5:1:a
clock:1:y
int:1:0:3:0:b
process:P
location:P:idle{initial: : labels: start,home}
location:P:busy{invariant: x <= 4 : labels: work}
edge:P:idle:busy:go{provided: a + 2*b - 1 <= 5 && x > 2 : do: x = 0; a = 2 - a}
edge:P:busy:idle:tau{provided: 3 >= x}
edge:P:busy:busy:ping{}
process:Q
location:Q:wait{initial:}
location:Q:done
edge:Q:wait:done:go{do: y = 0; b = b + 1}
edge:Q:done:wait:tau{provided: -y >= -7}
process:R
location:R:r{initial:}
edge:R:r:r:ping
sync:P@go:Q@go
sync:P@ping:R@ping
sync:Q@tau:R@ping
)";

// The expected numbers below depend on the order of the lines in kEveryConstruct. Variable ids
// count from 1, integers before clocks, so a is 1, b is 2, x is 3 and y is 4, although x is
// declared before a. Inserting a declaration or a sync line shifts ids and channel numbers
// throughout.
TEST(TcheckerText, CompilesEveryConstructAndReadsBack) {
    tempa::test::CTempDir dir;
    const test::CModelRun run = CompileModel(dir, kEveryConstruct);
    ASSERT_TRUE(run.ok) << Printed(run.diags);
    // Range warnings are expected here and filtered out: a = 2 - a can give -3 when a is 5, below
    // its minimum of -2, and b = b + 1 can give 4, above its maximum of 3.
    EXPECT_TRUE(test::BesidesRangeWarnings(run.diags).empty()) << Printed(run.diags);
    EXPECT_TRUE(run.readerMessages.empty());
    const CSystem& s = run.system;
    EXPECT_FALSE(s.invalid);

    // Integer variables first, then clocks, each in declaration order.
    ASSERT_EQ(s.variables.size(), 4u);
    EXPECT_EQ(s.VarNumber, 2);
    EXPECT_EQ(s.ClockNumber, 2);
    struct Var {
        const char* name;
        int type, min, max, init;
    };
    // A clock has no declared range, and its Max comes out one above the largest constant it is
    // compared with: x is compared with 2, 3 and 4, giving 5, and y with 7, giving 8.
    const Var vars[] = {
        {"a", 0, -2, 5, 1}, {"b", 0, 0, 3, 0}, {"x", 1, 0, 5, 0}, {"y", 1, 0, 8, 0}};
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(vars[i].name);
        EXPECT_EQ(s.variables[i].Name, vars[i].name);
        EXPECT_EQ(s.variables[i].Type, vars[i].type);
        EXPECT_EQ(s.variables[i].Min, vars[i].min);
        EXPECT_EQ(s.variables[i].Max, vars[i].max);
        EXPECT_EQ(s.variables[i].InitValue, vars[i].init);
    }

    ASSERT_EQ(s.ProcessNumber, 3);
    const CProcess& p = s.processes[0];
    EXPECT_EQ(p.Name, "P");
    // Locations are numbered from 1 in the model, while the vectors that hold them are indexed
    // from 0, so location 1 is locations[0].
    EXPECT_EQ(p.InitLocation, 1);
    ASSERT_EQ(p.locations.size(), 2u);
    EXPECT_EQ(p.locations[0].Name, "idle");
    // Active clocks are listed by variable id and belong to the process that uses them: P has x, Q
    // has y, and R, which mentions no clock, has an empty list.
    EXPECT_EQ(p.locations[0].activeClocks, std::vector<int>({3}));
    EXPECT_EQ(p.locations[1].activeClocks, std::vector<int>({3}));
    EXPECT_EQ(s.processes[1].locations[0].activeClocks, std::vector<int>({4}));
    EXPECT_TRUE(s.processes[2].locations[0].activeClocks.empty());

    // busy's invariant x <= 4.
    const CConjunction& inv = p.locations[1].invariant;
    ASSERT_EQ(inv.upper.size(), 1u);
    EXPECT_TRUE(inv.lower.empty());
    // R is the code of the relation, 3 for <= and 4 for > in the guard further down. Upper bounds
    // and lower bounds are kept in separate lists.
    EXPECT_EQ(inv.upper[0].R, 3);
    EXPECT_EQ(inv.upper[0].B, 4);
    EXPECT_EQ(inv.upper[0].VarId, std::vector<int>({3}));

    // idle -> busy on go: guard a + 2b <= 6 and x > 2, reset x, a := 2 - a.
    ASSERT_EQ(p.locations[0].jumps.size(), 1u);
    const CJump& go = p.locations[0].jumps[0];
    EXPECT_EQ(go.Index, 1);
    EXPECT_EQ(go.To, 2);
    // The constant on the left moves to the right: a + 2*b - 1 <= 5 becomes a + 2*b <= 6. The
    // integer constraint shares the upper list with clock constraints, while x > 2 goes into
    // lower.
    ASSERT_EQ(go.guard.upper.size(), 1u);
    EXPECT_EQ(go.guard.upper[0].VarId, std::vector<int>({1, 2}));
    EXPECT_EQ(go.guard.upper[0].Coef, std::vector<int>({1, 2}));
    EXPECT_EQ(go.guard.upper[0].B, 6);
    ASSERT_EQ(go.guard.lower.size(), 1u);
    EXPECT_EQ(go.guard.lower[0].R, 4);
    EXPECT_EQ(go.guard.lower[0].B, 2);
    EXPECT_EQ(go.guard.lower[0].VarId, std::vector<int>({3}));
    // Channels are numbered by the order of the sync lines, so P@go:Q@go is channel 1. The process
    // named first in the vector gets SynType 1 and its partner gets 0, as the check on Q's jump
    // shows.
    EXPECT_EQ(go.Syn, 1);
    EXPECT_EQ(go.SynType, 1);
    EXPECT_EQ(go.Broadcast, 0);
    EXPECT_EQ(go.resets, std::vector<int>({3}));
    // This is the case where the process's only active clock is reset. The test with two clocks,
    // of which one is kept, expects 1 instead.
    EXPECT_EQ(go.Reset_type, 2);
    // A clock reset appears twice: as an id in resets and as an assignment with its constant. The
    // assignments keep the order of the source, so x := 0 precedes a := 2 - a.
    ASSERT_EQ(go.assigns.size(), 2u);
    EXPECT_EQ(go.assigns[0].Target, 3);
    EXPECT_EQ(go.assigns[0].Const, 0);
    EXPECT_TRUE(go.assigns[0].Coef.empty());
    EXPECT_EQ(go.assigns[1].Target, 1);
    EXPECT_EQ(go.assigns[1].Const, 2);
    EXPECT_EQ(go.assigns[1].Coef, std::vector<int>({-1}));
    EXPECT_EQ(go.assigns[1].VarId, std::vector<int>({1}));
    // The receiver of go is Q's only jump out of wait.
    ASSERT_EQ(go.MatchNum, 1);
    // The process and location in a match count from 1, but positions index the jumps vector from
    // 0: process 2 is Q, location 1 is wait, position 0 its first jump.
    EXPECT_EQ(go.matches[0].process, 2);
    EXPECT_EQ(go.matches[0].location, 1);
    EXPECT_EQ(go.matches[0].positions, std::vector<int>({0}));

    // busy: tau unsynchronised with 3 >= x turned into x <= 3, then ping.
    ASSERT_EQ(p.locations[1].jumps.size(), 2u);
    const CJump& tau = p.locations[1].jumps[0];
    // A vector applies to a process and event together. Q@tau is in the third vector, but P@tau is
    // in none, so P's tau stays unsynchronised and gets -1 in place of a channel number.
    EXPECT_EQ(tau.Syn, -1);
    ASSERT_EQ(tau.guard.upper.size(), 1u);
    EXPECT_EQ(tau.guard.upper[0].R, 3);
    EXPECT_EQ(tau.guard.upper[0].B, 3);
    EXPECT_EQ(p.locations[1].jumps[1].Syn, 2);

    // Q: -y >= -7 becomes y <= 7; b := b + 1.
    const CJump& back = s.processes[1].locations[1].jumps[0];
    // Removing the coefficient of -1 turns the relation round, so what was written with >= is
    // stored as an upper bound with coefficient 1.
    ASSERT_EQ(back.guard.upper.size(), 1u);
    EXPECT_EQ(back.guard.upper[0].R, 3);
    EXPECT_EQ(back.guard.upper[0].B, 7);
    EXPECT_EQ(back.guard.upper[0].Coef, std::vector<int>({1}));
    const CJump& qgo = s.processes[1].locations[0].jumps[0];
    EXPECT_EQ(qgo.SynType, 0);
    ASSERT_EQ(qgo.assigns.size(), 2u);
    EXPECT_EQ(qgo.assigns[1].Target, 2);
    EXPECT_EQ(qgo.assigns[1].Const, 1);
    EXPECT_EQ(qgo.assigns[1].VarId, std::vector<int>({2}));

    // R's ping takes part in two vectors: two jumps, one per channel, both receivers.
    const auto& rj = s.processes[2].locations[0].jumps;
    // One source edge becomes a jump for each vector that names it, in the order of the sync
    // lines: channel 2 with P as sender, then channel 3 with Q.
    ASSERT_EQ(rj.size(), 2u);
    EXPECT_EQ(rj[0].Syn, 2);
    EXPECT_EQ(rj[1].Syn, 3);
    EXPECT_EQ(rj[0].SynType, 0);
    EXPECT_EQ(rj[1].SynType, 0);
    ASSERT_EQ(back.MatchNum, 1);
    // Q's tau is the sender on channel 3, so it must match R's second jump, at index 1, and not
    // the copy for channel 2.
    EXPECT_EQ(back.matches[0].positions, std::vector<int>({1}));

    // Labels stay in the file for the property compiler.
    EXPECT_EQ(ReadProfileString("Location1", "Label1-2", run.obj), "home");
    EXPECT_EQ(ReadProfileString("Location1", "Label2-1", run.obj), "work");
}

// Lines 1-12; every case adds line 13. P already uses clock x.
const char* const kRejectBase =
    "event:e\nclock:1:x\nclock:1:z\nint:1:0:3:0:v\nprocess:P\nlocation:P:a{initial:}\n"
    "location:P:b{}\nprocess:Q\nlocation:Q:q{initial:}\nprocess:R\nlocation:R:r{initial:}\n"
    "edge:P:a:b:e{do: x = 0}\n";

// Each line is appended alone to a base that is accepted up to there, so the rejection is due to
// that line. The base must keep exactly 12 lines, and the names the cases lean on: initial
// location a, clocks x and z, and the variable v with range 0..3.
TEST(TcheckerText, ReportsRejectedConstructsAtTheirPosition) {
    struct Case {
        const char* line;
        // The last occurrence counts, so a marker must be long enough to be found in the right
        // place: a bare "0" in the line with array size 0 would find the initial value instead of
        // the size.
        const char* marker;  // the diagnostic's column is where this text starts
        EMessage id;
        // Some arguments show the expression as the compiler rewrote it, not as typed: for the
        // invariant 1 > 2 the constants are gathered on the right, giving "0 > 1", and products
        // are printed in parentheses.
        std::vector<std::string> args;
    };
    const Case cases[] = {
        {"location:P:c{initial:}", "initial", EMessage::SecondInitialLocation, {"P"}},
        {"clock:2:w", "2", EMessage::ClockArraySize, {"2"}},
        {"int:0:0:1:0:w", "0:0:1:0:w", EMessage::IntegerArraySize, {"0"}},
        {"sync:P@e:Q@e?", "?", EMessage::WeakSync, {"Q@e?"}},
        {"sync:P@e", "sync", EMessage::SyncTooShort, {}},
        {"sync:P@e:P@e", "P@e", EMessage::SyncProcessTwice, {"P"}},
        {"edge:P:a:b:e{provided: x - z < 3}", "<", EMessage::TwoClocksCompared, {"x - z < 3"}},
        {"edge:P:a:b:e{provided: x != 2}", "!=", EMessage::ClockNotEqual, {"x"}},
        {"edge:P:a:b:e{provided: 2*x < 3}", "<", EMessage::ClockCoefficient, {"2*x < 3"}},
        {"edge:P:a:b:e{provided: v == 1 || v == 2}",
         "||",
         EMessage::UnsupportedInCondition,
         {"disjunction '||'", "guard"}},
        {"edge:P:a:b:e{provided: !(v == 1)}",
         "!",
         EMessage::UnsupportedInCondition,
         {"negation '!'", "guard"}},
        {"edge:P:a:b:e{do: v = x * x}", "*", EMessage::ProductOfVariables, {"(x * x)"}},
        {"edge:P:a:b:e{do: v = x % 2}", "%", EMessage::DivisionOfVariable, {"%", "(x % 2)"}},
        {"edge:P:a:b:e{do: x = v}", "x = v", EMessage::ClockAssignedExpression, {"x"}},
        {"edge:P:a:b:e{do: v = x}", "v = x", EMessage::AssignmentReadsClock, {"v", "x"}},
        {"edge:P:a:b:e{do: if v then v = 0 end}", "if", EMessage::StatementUnsupported, {"if"}},
        {"edge:P:a:b:e{provided: v <}", "}", EMessage::SyntaxUnexpectedEnd, {}},
        {"edge:P:a:b:e{provided: w == 1}", "w", EMessage::UnknownName, {"w"}},
        {"edge:P:a:b:nothere", "nothere", EMessage::UndeclaredEvent, {"nothere"}},
        {"edge:P:a:c:e", "c:e", EMessage::ProcessHasNoLocation, {"P", "c"}},
        {"location:P:c{invariant: 1 > 2}", ">", EMessage::InvariantAlwaysFalse, {"0 > 1"}},
        {"int:1:0:3:5:w", "w", EMessage::InitialOutsideRange, {"5", "w", "0", "3"}},
        {"foo:bar", "foo", EMessage::UnknownDeclaration, {"foo"}},
        {"system:a:b", "system", EMessage::DeclarationForm, {"system", "system:NAME"}},
        {"process:P", "P", EMessage::Redeclared, {"P"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        tempa::test::CTempDir dir;
        const test::CModelRun run = CompileModel(dir, std::string(kRejectBase) + c.line + "\n");
        EXPECT_FALSE(run.ok);
        // The directory is new for each case, so an .obj found here could only come from this run.
        // A rejected model must leave none behind.
        EXPECT_FALSE(std::filesystem::exists(run.obj));
        const std::string line = c.line;
        // The marker's last occurrence: in a vector naming P twice, the second P@e.
        const int column = static_cast<int>(line.rfind(c.marker)) + 1;
        EXPECT_TRUE(test::HasError(run.diags, 13, column, c.id, c.args))
            << "expected at 13:" << column << ", got:\n"
            << Printed(run.diags);
    }
}

TEST(TcheckerText, FoldsConstantsAndDropsAnAlwaysFalseEdge) {
    tempa::test::CTempDir dir;
    const test::CModelRun run = CompileModel(dir,
                                             "event:e\nclock:1:x\nprocess:P\n"
                                             "location:P:a{initial: : invariant: x < 2*26}\n"
                                             "edge:P:a:a:e{provided: 1 == 2}\n"
                                             "edge:P:a:a:e{provided: x >= 3+1 && 2 < 3}\n");
    ASSERT_TRUE(run.ok) << Printed(run.diags);
    ASSERT_EQ(run.diags.Items().size(), 1u);
    EXPECT_EQ(run.diags.Items()[0].kind, ESeverity::Warning);
    EXPECT_EQ(run.diags.Items()[0].line, 5);
    const CLocation& a = run.system.processes[0].locations[0];
    // The bound 2*26 is folded to 52 before the clock's maximum is taken, hence the Max of 53
    // checked at the end.
    EXPECT_EQ(a.invariant.upper[0].B, 52);
    // Only the second edge is left. Its 3+1 becomes the lower bound 4, and the true part 2 < 3
    // leaves no constraint, so upper must be empty.
    ASSERT_EQ(a.jumps.size(), 1u);
    ASSERT_EQ(a.jumps[0].guard.lower.size(), 1u);
    EXPECT_EQ(a.jumps[0].guard.lower[0].B, 4);
    EXPECT_TRUE(a.jumps[0].guard.upper.empty());
    EXPECT_EQ(run.system.variables[0].Max, 53);
}

// There are no integer variables here, so the clocks take ids 1 for x and 2 for y. The invariant
// mentions both, so y is a clock of P that the edge leaves running.
TEST(TcheckerText, KeepsOnlyTheLastResetOfAClockOnAnEdge) {
    tempa::test::CTempDir dir;
    const test::CModelRun run =
        CompileModel(dir,
                     "event:e\nclock:1:x\nclock:1:y\nprocess:P\n"
                     "location:P:a{initial: : invariant: x <= 1 && y <= 1}\n"
                     "edge:P:a:a:e{do: x = 0; x = 1}\n");
    ASSERT_TRUE(run.ok) << Printed(run.diags);
    const CJump& j = run.system.processes[0].locations[0].jumps[0];
    // Although the edge sets x twice, its id is listed once, and the one assignment left is x :=
    // 1. Keeping the first instead would give Const 0.
    EXPECT_EQ(j.resets, std::vector<int>({1}));
    EXPECT_EQ(j.Reset_type, 1);
    // This is the id of y, the clock that is not reset.
    EXPECT_EQ(j.keptClock, 2);
    ASSERT_EQ(j.assigns.size(), 1u);
    EXPECT_EQ(j.assigns[0].Const, 1);
    EXPECT_TRUE(run.readerMessages.empty());
}

// The public corpus: every TChecker model without integer arrays compiles; the others
// are rejected, naming what they lack.
TEST(TcheckerText, CompilesTheCorpusModels) {
    const std::filesystem::path corpus = tempa::test::CorpusPath("tchecker");
    TEMPA_REQUIRE_CORPUS(corpus);
    struct Case {
        const char* file;
        EMessage firstError;  // Count: compiles
        std::vector<std::string> args;
    };
    const Case cases[] = {
        {"ad94.txt", EMessage::Count, {}},
        {"fischer_3_10_10.tck", EMessage::Count, {}},
        {"dining-philosophers_3_3_10_0.tck", EMessage::Count, {}},
        {"critical-region_2_10.tck", EMessage::Count, {}},
        {"csmacd_3.tck", EMessage::Count, {}},
        {"train_gate_2.tck", EMessage::Count, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        tempa::test::CTempDir dir;
        const std::string text = tempa::test::ReadFile((corpus / c.file).string());
        // An unreadable or empty corpus file should stop the test here, before its text is taken
        // for a model.
        ASSERT_FALSE(text.empty());
        // The corpus file name is passed on because the extension decides which front end reads
        // the text.
        const test::CModelRun run = CompileModel(dir, text, "", false, c.file);
        if (c.firstError == EMessage::Count) {
            EXPECT_TRUE(run.ok) << Printed(run.diags);
            EXPECT_GT(run.system.ProcessNumber, 0);
            EXPECT_TRUE(run.readerMessages.empty());
        } else {
            ASSERT_FALSE(run.ok);
            EXPECT_EQ(run.diags.Items()[0].id, c.firstError);
            EXPECT_EQ(run.diags.Items()[0].args, c.args);
        }
    }
}

// The corpus models with arrays, committed locations and sync vectors give the verdicts
// their sources state, on both engines ('?': none stated, the engines must agree).
TEST(TcheckerText, CorpusModelsGiveTheirStatedVerdicts) {
    const std::filesystem::path corpus = tempa::test::CorpusPath("tchecker");
    TEMPA_REQUIRE_CORPUS(corpus);
    struct Case {
        const char* file;
        const char* pro;
        // One character for each line of pro, in the same order.
        const char* verdicts;
    };
    const Case cases[] = {
        {"train_gate_2.tck", "E<> cross1 && cross2\nE<> cross1\nE<> cross2\n", "F??"},
        {"dining-philosophers_3_3_10_0.tck", "E<> eating1 && eating2 && eating3\n", "F"},
        {"ad94.txt", "E<> green\n", "T"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        tempa::test::CTempDir dir;
        const std::string text = tempa::test::ReadFile((corpus / c.file).string());
        const test::CModelRun run = CompileModel(dir, text, c.pro, false, c.file);
        ASSERT_TRUE(run.ok) << Printed(run.diags);
        const std::string delay = test::DelayLineVerdicts(run.source);
        const std::string zones = test::ZoneVerdicts(run.system);
        // This comparison covers the properties marked '?', for which there is no stated verdict
        // to compare with.
        EXPECT_EQ(delay, zones);
        // The lengths must agree before the loop, which indexes verdicts by positions of delay.
        ASSERT_EQ(delay.size(), std::string(c.verdicts).size()) << delay;
        for (size_t i = 0; i < delay.size(); ++i) {
            if (c.verdicts[i] != '?') {
                EXPECT_EQ(delay[i], c.verdicts[i]) << "property " << i + 1;
            }
        }
    }
}

// Integer arrays: one variable per element; an edge is split over the values of the
// variables in its indices and under "%", and a copy whose guard folds to false is left
// out; an index outside its array in a copy that can be taken is an error.
TEST(TcheckerText, SplitsEdgesOverArrayIndices) {
    const std::string head =
        "event:e\nint:3:0:5:1:a\nint:1:0:3:0:i\nprocess:P\n"
        "location:P:l{initial:}\n";
    tempa::test::CTempDir dir;
    const test::CModelRun run = CompileModel(
        dir, head +
                 "edge:P:l:l:e{provided: i < 3 && a[i] > 0 : do: a[(i + 1) % 3] = a[i] - 1; "
                 "i = (i + 1) % 3}\n"
                 "edge:P:l:l:e{provided: i != 3 : do: a[i] = 2}\n");
    ASSERT_TRUE(run.ok) << Printed(run.diags);
    // The copies left out for i == 3 must not be warned of, unlike an edge whose own guard is
    // always false. The guard a[i] > 0 also keeps a[i] - 1 within 0..4, so no range warning
    // arises.
    EXPECT_TRUE(run.diags.Items().empty()) << Printed(run.diags);
    const CSystem& s = run.system;
    // The three elements of a take ids 1 to 3 and i takes id 4. Each element has the initial value
    // given for the array.
    ASSERT_EQ(s.VarNumber, 4);
    EXPECT_EQ(s.variables[2].Name, "a[2]");
    EXPECT_EQ(s.variables[2].InitValue, 1);
    const std::vector<CJump>& jumps = s.processes[0].locations[0].jumps;
    ASSERT_EQ(jumps.size(), 6u);  // i == 0, 1, 2 for each edge
    // The copy for i == 2: a[0] := a[2] - 1; i := 0.
    const CJump& j = jumps[2];
    ASSERT_EQ(j.assigns.size(), 2u);
    EXPECT_EQ(j.assigns[0].Target, 1);
    EXPECT_EQ(j.assigns[0].VarId, std::vector<int>({3}));
    EXPECT_EQ(j.assigns[0].Const, -1);
    EXPECT_EQ(j.assigns[1].Target, 4);
    // With i fixed at 2, (i + 1) % 3 is the constant 0. It selects a[0] as the target above, and
    // here the assignment reads no variable at all.
    EXPECT_TRUE(j.assigns[1].VarId.empty());
    EXPECT_EQ(j.assigns[1].Const, 0);

    // Without a guard the copy for i == 3 can be taken. The error names the index and the array,
    // and stands at the a after "do: ", column 18.
    const test::CModelRun bad = CompileModel(dir, head + "edge:P:l:l:e{do: a[i] = 2}\n");
    EXPECT_FALSE(bad.ok);
    EXPECT_TRUE(test::HasError(bad.diags, 6, 18, EMessage::IndexRange, {"3", "a"}))
        << Printed(bad.diags);
}

// The extension is compared without regard to case and taken from the last part of the path only,
// so the dot in "dir.txt/m" does not count. A null result means that no front end takes the file,
// as for a compiled .obj.
TEST(TcheckerText, FrontEndIsChosenByExtension) {
    EXPECT_NE(FrontEndFor("a/m.txt"), nullptr);
    EXPECT_NE(FrontEndFor("m.TCK"), nullptr);
    EXPECT_EQ(FrontEndFor("m.obj"), nullptr);
    EXPECT_EQ(FrontEndFor("dir.txt/m"), nullptr);
}

}  // namespace
}  // namespace tempa::compiler
