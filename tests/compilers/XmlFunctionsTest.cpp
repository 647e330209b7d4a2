// Functions of XML models: each call compiled by partial evaluation into the jumps,
// guards and updates of the compiled model, the verdicts that depend on the order of
// their reads and writes, and the diagnostics of what cannot be compiled.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compilers/xml/FrontEnd.h"
#include "tests/compilers/CompilerFixture.h"
#include "tests/compilers/XmlFixture.h"

namespace tempa::compiler {
namespace {

using test::Printed;
using namespace test::xmlfixture;

// One process P with location a, the given declarations, and one self-loop per
// (guard, sync, assignment) triple.
std::string OneProcess(const std::string& globals, const std::string& locals,
                       const std::vector<std::vector<std::string>>& loops,
                       const std::string& invariant = "") {
    std::string body = Loc("a", "a", invariant);
    for (const auto& l : loops) body += Tr("a", "a", l[0], l[1], l[2]);
    return Nta(globals, Tmpl("P", "", locals, body, "a"), "system P;");
}

TEST(XmlFunctions, CompileIntoTheJumpsTheirPathsGive) {
    const std::string globals =
        "const int M = 4;\n"
        "typedef int[0,2] id_t;\n"
        "int[0,3] a, b, n;\n"
        "bool s[id_t];\n"
        "int[0,3] q[4];\n"
        "chan c[3];\n"
        "void up() { a = (a + 1) % M; }\n"
        "void swap() { int t = a; a = b; b = t; }\n"
        "void shift() { int i = 0; n -= 1; while (i &lt; n) { q[i] = q[i + 1]; i++; } q[i] = 0; }\n"
        "int twice(int x) { return 2 * x; }\n"
        "void inc(int &amp;x) { x++; }\n"
        "bool ready(id_t k) { return s[k] &amp;&amp; b &lt; 2; }\n"
        "void clear() { for (k : id_t) s[k] = false; }\n"
        "int pick() { if (a &gt; 1) return 2; else return 0; }\n"
        "void after() { a = a + 1; if (a &gt; 2) b = 1; else b = 0; }\n"
        "int take() { int old = a; a++; return old; }\n"
        "int sumOf() { int r = 0; for (int i = 0; i &lt; 3; i++) { if (i == 1) continue; "
        "r += q[i]; } return r; }\n";
    struct Case {
        const char* name;
        std::vector<std::string> loop;  // guard, sync, assignment
        std::vector<std::string> jumps;
    };
    const Case cases[] = {
        // "%" needs a's value: one jump per value.
        {"modulo",
         {"", "", "up()"},
         {"a -> a [a == 0] {a := 1}", "a -> a [a == 1] {a := 2}", "a -> a [a == 2] {a := 3}",
          "a -> a [a == 3] {a := 0}"}},
        // t holds a's earlier value, which the write to a hides: split on a.
        {"swap through a local",
         {"", "", "swap()"},
         {"a -> a [a == 0] {a := b; b := 0}", "a -> a [a == 1] {a := b; b := 1}",
          "a -> a [a == 2] {a := b; b := 2}", "a -> a [a == 3] {a := b; b := 3}"}},
        // The loop's bound is n after its decrement: the split tests n's earlier value
        // (and the guard n > 0 folds in every copy).
        {"loop over an assigned bound",
         {"n &gt; 0", "", "shift()"},
         {"a -> a [n == 1] {n := 0; q[0] := 0}",
          "a -> a [n == 2] {n := 1; q[0] := q[1]; q[1] := 0}",
          "a -> a [n == 3] {n := 2; q[0] := q[1]; q[1] := q[2]; q[2] := 0}"}},
        {"values and references",
         {"", "", "b = twice(a) + 1, inc(n), inc(q[2])"},
         {"a -> a {b := 2*a + 1; n := n + 1; q[2] := q[2] + 1}"}},
        {"a condition returned into a guard",
         {"ready(1) &amp;&amp; !ready(2)", "", ""},
         {"a -> a [b < 2 && s[1] != 0 && s[2] == 0]", "a -> a [b < 2 && b >= 2 && s[1] != 0]"}},
        {"a range loop and a quantified guard",
         {"forall (k : id_t) !s[k]", "", "clear()"},
         {"a -> a [s[0] == 0 && s[1] == 0 && s[2] == 0] {s[0] := 0; s[1] := 0; s[2] := 0}"}},
        {"a returned value as channel index",
         {"", "c[pick()]!", ""},
         {"a -> a [a == 0] c[0]!", "a -> a [a == 1] c[0]!", "a -> a [a == 2] c[2]!",
          "a -> a [a == 3] c[2]!"}},
        // The if reads a after its increment.
        {"an if after a write",
         {"a &lt; 3", "", "after()"},
         {"a -> a [a == 0] {a := 1; b := 0}", "a -> a [a == 1] {a := 2; b := 0}",
          "a -> a [a == 2] {a := 3; b := 1}"}},
        // old holds a's earlier value; after a++ it is a - 1, no split needed.
        {"an earlier value after an increment",
         {"", "", "b = take()"},
         {"a -> a {a := a + 1; b := a - 1}"}},
        // The maximum's difference w - b, after w's assignment, is (w + b) - b over the
        // values before: decided by the sign of w.
        {"a maximum after an assignment",
         {"", "", "a = a + b, b = a &gt;? b"},
         {"a -> a [a <= 0] {a := a + b; b := b}", "a -> a [a > 0] {a := a + b; b := a}"}},
        {"continue and compound assignment",
         {"", "", "b = sumOf()"},
         {"a -> a {b := q[0] + q[2]}"}},
        // A label's later assignment reads the earlier one's new value.
        {"label after label",
         {"", "", "a = b, b = a * a"},
         {
             "a -> a [b == 0] {a := 0; b := 0}",
             "a -> a [b == 1] {a := 1; b := 1}",
             "a -> a [b == 2] {a := 2; b := 4}",
             "a -> a [b == 3] {a := 3; b := 9}",
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tempa::test::CTempDir dir;
        const auto run = CompileXml(dir, OneProcess(globals, "", {c.loop}));
        ASSERT_TRUE(run.ok) << Printed(run.diags);
        EXPECT_EQ(Jumps(run.system, run.obj, 1), c.jumps);
    }
}

TEST(XmlFunctions, TemplateFunctionsSeeTheirProcessAndServeInvariants) {
    // A template's function reads the process's parameter and locals; an invariant
    // calls a function that folds to a bound.
    const std::string t = Tmpl(
        "T", "const int[1,2] id",
        "clock x; int[0,4] v;\nint bound() { return id + 1; }\n"
        "void step() { v = v + id; }\n",
        Loc("a", "a", "x &lt;= bound()") + Tr("a", "a", "x &gt;= bound()", "", "step(), x = 0"),
        "a");
    tempa::test::CTempDir dir;
    const auto run = CompileXml(dir, Nta("", t, "system T;"));
    ASSERT_TRUE(run.ok) << Printed(run.diags);
    EXPECT_EQ(
        Jumps(run.system, run.obj, 1),
        std::vector<std::string>({"a -> a [T(1).x >= 2] {T(1).v := T(1).v + 1; T(1).x := 0}"}));
    EXPECT_EQ(
        Jumps(run.system, run.obj, 2),
        std::vector<std::string>({"a -> a [T(2).x >= 3] {T(2).v := T(2).v + 2; T(2).x := 0}"}));
    EXPECT_EQ(Text(run.system, run.system.processes[1].locations[0].invariant), "T(2).x <= 3");

    // A value parameter that only a function assigns is a variable of the process too.
    const std::string u = Tmpl("U", "int[0,3] n", "void down() { n--; }",
                               Loc("a", "a") + Tr("a", "a", "n &gt; 0", "", "down()"), "a");
    const auto run2 = CompileXml(dir, Nta("", u, "P1 = U(2);\nsystem P1;"));
    ASSERT_TRUE(run2.ok) << Printed(run2.diags);
    EXPECT_EQ(Jumps(run2.system, run2.obj, 1),
              std::vector<std::string>({"a -> a [P1.n > 0] {P1.n := P1.n - 1}"}));
}

TEST(XmlFunctions, PlainIntsSetToConstantsOnlyTakeTheRangeOfThose) {
    // mode is set to constants only (also inside a function), so its range is 0..5 and
    // the clock guard splits over six values; free is also assigned an expression and
    // keeps the default range.
    const std::string globals =
        "int mode, free;\nint[0,3] v;\nvoid set() { if (v == 1) mode = 5; else mode = 2; }\n";
    tempa::test::CTempDir dir;
    const auto run = CompileXml(
        dir, OneProcess(globals, "clock x;",
                        {{"", "", "set()"}, {"", "", "free = v + 1"}, {"x &gt; mode", "", ""}}));
    ASSERT_TRUE(run.ok) << Printed(run.diags);
    ASSERT_GE(run.system.variables.size(), 2u);
    EXPECT_EQ(run.system.variables[0].Min, 0);
    EXPECT_EQ(run.system.variables[0].Max, 5);
    EXPECT_EQ(run.system.variables[1].Min, -32768);
    EXPECT_EQ(run.system.variables[1].Max, 32767);
    const auto jumps = Jumps(run.system, run.obj, 1);
    ASSERT_EQ(jumps.size(), 4u + 1u + 6u);  // set() splits over v's four values
    EXPECT_EQ(jumps[1], "a -> a [v == 1] {mode := 5}");
    EXPECT_EQ(jumps[5], "a -> a [P.x > 0 && mode == 0]");
    EXPECT_EQ(jumps[10], "a -> a [P.x > 5 && mode == 5]");
}

TEST(XmlFunctions, VerdictsFollowTheOrderOfReadsAndWrites) {
    // step() adds 1 twice in a loop and then tests the new value: n only takes even
    // values and bad is set once n reaches 4. Losing a write inside the loop would reach
    // odd values; testing the value from before the loop would never set bad.
    const std::string globals =
        "int[0,6] n = 0;\nbool bad = false;\n"
        "void step() { int i; for (i = 0; i &lt; 2; i++) { n = n + 1; } if (n == 4) bad = true; "
        "}\n";
    const std::string pro = "E<> bad\nA[] n != 3\nA[] (bad imply n == 4)\nE<> n == 6\n";
    tempa::test::CTempDir dir;
    const auto run = test::CompileModel(dir, OneProcess(globals, "", {{"n &lt; 6", "", "step()"}}),
                                        pro, false, "m.xml");
    ASSERT_TRUE(run.ok) << Printed(run.diags);
    EXPECT_EQ(test::DelayLineVerdicts(run.source), "TTFT");
    EXPECT_EQ(test::ZoneVerdicts(run.system), "TTFT");
}

TEST(XmlStructs, FlattenIntoOneVariablePerFieldAndElement) {
    // A typedef'd struct with an array field, an array of structs nesting another
    // struct, members read and written in labels and in functions, a struct passed by
    // reference and by value, a channel field.
    const std::string globals =
        "typedef struct { int[0,3] v; bool on[2]; } cell_t;\n"
        "typedef struct { cell_t c; int[0,5] n; } node_t;\n"
        "node_t ns[2];\n"
        "struct { int[0,3] a, b; chan go; } pair;\n"
        "int[0,1] k;\n"
        "void bump(node_t &amp;x) { x.n++; x.c.on[1] = true; }\n"
        "int get(cell_t c) { c.v = 3; return c.v + c.on[0]; }\n"
        "void set(int &amp;x, bool on[2]) { x = on[1]; }\n";
    tempa::test::CTempDir dir;
    const auto run =
        CompileXml(dir, OneProcess(globals, "",
                                   {{"pair.a &lt; ns[1].c.v", "pair.go!", "pair.b = ns[k].n"},
                                    {"", "", "bump(ns[1]), pair.a = get(ns[0].c)"},
                                    {"", "", "set(pair.b, ns[0].c.on)"}}));
    ASSERT_TRUE(run.ok) << Printed(run.diags);
    std::vector<std::string> names;
    for (const CVariable& v : run.system.variables) names.push_back(v.Name);
    EXPECT_EQ(names, std::vector<std::string>(
                         {"ns[0].c.v", "ns[0].c.on[0]", "ns[0].c.on[1]", "ns[0].n", "ns[1].c.v",
                          "ns[1].c.on[0]", "ns[1].c.on[1]", "ns[1].n", "pair.a", "pair.b", "k"}));
    EXPECT_EQ(
        Jumps(run.system, run.obj, 1),
        std::vector<std::string>({
            "a -> a [k == 0 && pair.a - ns[1].c.v < 0] pair.go! {pair.b := ns[0].n}",
            "a -> a [k == 1 && pair.a - ns[1].c.v < 0] pair.go! {pair.b := ns[1].n}",
            "a -> a {ns[1].n := ns[1].n + 1; ns[1].c.on[1] := 1; pair.a := ns[0].c.on[0] + 3}",
            "a -> a {pair.b := ns[0].c.on[1]}",
        }));
}

TEST(XmlStructs, TakeTheirInitialValuesFieldByFieldAndFoldWhenConstant) {
    // A constant table of structs (nested braces give the fields in order), read with a
    // variable index that splits; a variable struct with an initialiser.
    const std::string globals =
        "typedef struct { int wcet; int prio[2]; } task_t;\n"
        "const task_t tasks[2] = { {3, {1, 2}}, {5, {0, 4}} };\n"
        "struct { int[0,9] a; task_t t; } st = { 7, { 1, { 2, 3 } } };\n"
        "int[0,1] i;\nint[0,9] v;\n";
    tempa::test::CTempDir dir;
    const auto run = CompileXml(
        dir, OneProcess(globals, "", {{"", "", "v = tasks[i].wcet + tasks[1].prio[1]"}}));
    ASSERT_TRUE(run.ok) << Printed(run.diags);
    std::vector<std::string> names;
    std::vector<int> inits;
    for (const CVariable& var : run.system.variables) {
        names.push_back(var.Name);
        inits.push_back(var.InitValue);
    }
    EXPECT_EQ(names, std::vector<std::string>(
                         {"st.a", "st.t.wcet", "st.t.prio[0]", "st.t.prio[1]", "i", "v"}));
    EXPECT_EQ(inits, std::vector<int>({7, 1, 2, 3, 0, 0}));
    EXPECT_EQ(Jumps(run.system, run.obj, 1),
              std::vector<std::string>({"a -> a [i == 0] {v := 7}", "a -> a [i == 1] {v := 9}"}));
}

TEST(XmlStructs, LocalStructsAndWholeStructAssignments) {
    // A local struct initialised from a table, changed and copied back into a global
    // array element picked by a parameter; the copies carry the known values (fields in
    // the order of their names).
    const std::string globals =
        "typedef struct { int[0,9] w; bool on; } job_t;\n"
        "const job_t table[2] = { {4, true}, {6, false} };\n"
        "job_t jobs[2];\nint[0,1] k;\n"
        "void load(int[0,1] i) { job_t j = table[i]; j.w++; jobs[i] = j; jobs[1 - i].on = j.on; "
        "}\n";
    tempa::test::CTempDir dir;
    const auto run =
        CompileXml(dir, OneProcess(globals, "", {{"", "", "load(1), jobs[0] = jobs[1]"}}));
    ASSERT_TRUE(run.ok) << Printed(run.diags);
    EXPECT_EQ(Jumps(run.system, run.obj, 1),
              std::vector<std::string>({"a -> a {jobs[1].on := 0; jobs[1].w := 7; jobs[0].on := 0; "
                                        "jobs[0].on := 0; jobs[0].w := 7}"}));
}

TEST(XmlFunctions, ReportWhatTheyCannotCompileAtItsPosition) {
    const std::string decl = "int[0,3] v, w;\nint big;\nchan e;\n";
    auto one = [&](const std::string& functions, const std::string& guard,
                   const std::string& assign) {
        return Nta(decl + functions,
                   Tmpl("P", "", "", Loc("a", "a") + Tr("a", "a", guard, "", assign), "a"),
                   "system P;");
    };
    struct Case {
        std::string doc;
        EMessage id;
        std::vector<std::string> args;
    };
    const Case cases[] = {
        {one("void f() { g(); }\nvoid g() { @f(); }", "", "f()"),
         EMessage::FunctionRecursive,
         {"f"}},
        {one("void f(int x) { v = x; }", "", "@f(1, 2)"),
         EMessage::FunctionArgumentCount,
         {"f", "1", "2"}},
        {one("void f() { @while (true) { v = 1; } }", "", "f()"), EMessage::LoopBound, {"65536"}},
        {one("bool f() { @v = 1; return true; }", "f()", ""), EMessage::ReadOnlyAssignment, {"v"}},
        {one("int @f() { if (v &gt; 1) return 1; }", "", "w = f()"),
         EMessage::FunctionNoReturn,
         {"f"}},
        {one("void f() { }", "", "w = @f()"), EMessage::FunctionNoValue, {"f"}},
        {one("", "", "w = @v()"), EMessage::NotFunction, {"v"}},
        {one("void f() { @break; }", "", "f()"), EMessage::OutsideLoop, {"break"}},
        // No "@": anywhere (the statement that exceeds the count).
        {one("void f() { for (i : int[0,999]) for (j : int[0,999]) v = 1; }", "", "f()"),
         EMessage::StepsTooMany,
         {"1000000"}},
        {one("void f() { v = big @% 4; }", "", "f()"),
         EMessage::SplitJumpTooLarge,
         {"P: a -> a", "big", "65536", "4096"}},
        {one("typedef struct { int a; } S;\ntypedef struct { int b; } T;\nS s;\nT t;\n"
             "void f() { @s = t; }",
             "", "f()"),
         EMessage::NotAssignable,
         {"s.a"}},
        {one("void f() { v = @w.a; }", "", "f()"), EMessage::NotStruct, {"w"}},
        // A struct type that holds itself stops at the nesting limit (it used to exhaust
        // the stack).
        {one("typedef struct { S @x; } S;\nS s;", "", ""), EMessage::TooDeep, {"32"}},
        {one("void f0() { f1(); }\nvoid f1() { f2(); }\nvoid f2() { f3(); }\n"
             "void f3() { f4(); }\nvoid f4() { f5(); }\nvoid f5() { f6(); }\n"
             "void f6() { f7(); }\nvoid f7() { f8(); }\nvoid f8() { f9(); }\n"
             "void f9() { f10(); }\nvoid f10() { f11(); }\nvoid f11() { f12(); }\n"
             "void f12() { f13(); }\nvoid f13() { f14(); }\nvoid f14() { f15(); }\n"
             "void f15() { @f16(); }\nvoid f16() { v = 1; }",
             "", "f0()"),
         EMessage::TooDeep,
         {"16"}},
        {one("void f() { int x = 1; x += @}", "", "f()"),
         EMessage::Expected,
         {"an expression", "}"}},
    };
    for (const Case& c : cases) {
        const CMarked m = Mark(c.doc);
        SCOPED_TRACE(MessageText(c.id));
        CNetwork network;
        CDiagnostics diags;
        EXPECT_FALSE(xml::CFrontEnd().Read("m.xml", m.text, network, diags));
        EXPECT_TRUE(test::HasError(diags, m.pos.line, m.pos.column, c.id, c.args))
            << "expected at " << m.pos.line << ":" << m.pos.column << "\n"
            << Printed(diags);
    }
}

}  // namespace
}  // namespace tempa::compiler
