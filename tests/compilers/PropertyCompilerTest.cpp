// The property compiler: normal form, expansion, name resolution, relation coding, the
// clock maxima it raises, and the constructs it rejects.
#include <gtest/gtest.h>

#include <algorithm>

#include "compilers/core/ModelNames.h"
#include "compilers/property/PropertyCompiler.h"
#include "model/Profile.h"
#include "tests/compilers/CompilerFixture.h"

namespace tempa::compiler {
namespace {

using test::Printed;

// P (a labelled cs, b); Q(1) and Q(2) (idle, cs labelled crit); v, w integers; x a clock
// with Max 10; Q(1).t a clock local to Q(1); constant N = 2; range id_t = 1..2; arrays
// a[3], m[2][2] and Q(1).b[2], one variable per element.
CModelNames Names() {
    // The order of these entries matters: compiled atoms refer to processes, locations and
    // variables by their position, counted from 1. P is process 1, v is variable 1 and x is
    // variable 3.
    CModelNames n;
    n.processes.push_back({"P", {{"a", {"cs"}}, {"b", {}}}});
    n.processes.push_back({"Q(1)", {{"idle", {}}, {"cs", {"crit"}}}});
    n.processes.push_back({"Q(2)", {{"idle", {}}, {"cs", {"crit"}}}});
    n.variables.push_back({"v", false, 5, 5});
    n.variables.push_back({"w", false, 5, 5});
    n.variables.push_back({"x", true, 10, 10});
    n.variables.push_back({"Q(1).t", true, 3, 3});
    // Each element is a variable of its own, named with its indices, so an index in a property has
    // to come down to a constant before the name can be found.
    for (const char* e : {"a[0]", "a[1]", "a[2]", "m[0][0]", "m[0][1]", "m[1][0]", "m[1][1]",
                          "Q(1).b[0]", "Q(1).b[1]"})
        n.variables.push_back({e, false, 3, 3});
    n.constants.push_back({"N", 2});
    n.ranges.push_back({"id_t", 1, 2, {}});
    return n;
}

// A property as text: terms sorted and joined by " | ", atoms by "&"; "false" for none.
// second: the leads-to's second formula.
std::string Text(const CModelNames& n, const CCompiledProperty& p, bool second = false) {
    std::vector<std::string> terms;
    for (const auto& term : second ? p.second : p.terms) {
        std::string t;
        // Atoms are not sorted, unlike terms, so the expected texts also fix the compiler's order
        // within a term: variable atoms before locations, and deadlock last. "P.b && v == 1"
        // therefore reads "v==1&P.b".
        for (const CPropAtom& a : term) {
            if (!t.empty()) t += "&";
            if (a.negated) t += "!";
            if (a.kind == EAtomKind::Deadlock)
                t += "deadlock";
            else if (a.kind == EAtomKind::Location)
                t += n.processes[a.process - 1].name + "." +
                     n.processes[a.process - 1].locations[a.location - 1].name;
            else
                t += n.variables[a.var - 1].name + RelText(a.rel) + std::to_string(a.num);
        }
        terms.push_back(t);
    }
    // Sorting makes the text independent of the order in which the compiler produces the terms.
    // "!" sorts before letters, so a negated term tends to come first.
    std::sort(terms.begin(), terms.end());
    std::string out;
    for (const std::string& t : terms) out += (out.empty() ? "" : " | ") + t;
    // A disjunction without terms can't hold, hence "false". An unused second formula shows up the
    // same way.
    return out.empty() ? "false" : out;
}

// Compiles source against Names() and succeeds only when it yields exactly one property. On
// failure out is left as it was, so callers must check the result before they look at it.
bool CompileOne(const std::string& source, CCompiledProperty& out, CDiagnostics& diags) {
    const CModelNames names = Names();
    std::vector<CCompiledProperty> props;
    CPropertyCompiler compiler(names, "p.pro", diags);
    if (!compiler.Compile(source, props) || props.size() != 1) return false;
    out = props[0];
    return true;
}

// The mutual exclusion case shows the simplification at work. For i and j in 1..2 the pairs (1,1)
// and (2,2) make "i == j" true and vanish, while (1,2) and (2,1) give the same clause, so
// "!Q(1).cs | !Q(2).cs" is left.
TEST(PropertyCompiler, BringsFormulasIntoDisjunctiveNormalForm) {
    struct Case {
        const char* source;
        // 0 stands for E<> and 1 for A[]. An A[] formula without deadlock is kept as written, not
        // negated.
        int type;
        const char* dnf;
    };
    // Integer coefficients are divided out with rounding that keeps the same solutions: 2*v < 7
    // allows v up to 3 and becomes v<4, 2*v >= 7 becomes v>=4, and 2*v == 3 has no integer
    // solution and becomes false. True is written as "!P.a | P.a", a pair of terms that covers
    // each state. Since a process is in one location at a time, P.a && P.b is dropped and P.a &&
    // !P.b shrinks to P.a.
    const Case cases[] = {
        // negations pushed onto the atoms
        {"E<> !(P.a && v < 3)", 0, "!P.a | !v<3"},
        {"A[] !(v == 1 || x < 2)", 1, "!v==1&!x<2"},
        {"E<> not not P.b", 0, "P.b"},
        // distribution
        {"E<> (P.a || P.b) && v == 1", 0, "v==1&P.a | v==1&P.b"},
        {"E<> (v == 1 or w == 1) and (v == 2 or w == 2)", 0,
         "v==1&v==2 | v==1&w==2 | v==2&w==1 | w==1&w==2"},
        // imply and its negation
        {"A[] P.a imply v > 0", 1, "!P.a | v>0"},
        {"A[] not (P.a imply v > 0)", 1, "!v>0&P.a"},
        // forall / exists expansion, bound variables in constants and process names
        {"E<> forall (i : int[1,3]) v != i", 0, "v!=1&v!=2&v!=3"},
        {"E<> exists (i : id_t) Q(i).cs", 0, "Q(1).cs | Q(2).cs"},
        {"E<> forall (i : int[0, N-1]) Q(i+1).idle", 0, "Q(1).idle&Q(2).idle"},
        {"A[] forall (i : id_t) forall (j : id_t) Q(i).cs && Q(j).cs imply i == j", 1,
         "!Q(1).cs | !Q(2).cs"},
        {"E<> !exists (b : bool) v == b", 0, "!v==0&!v==1"},
        // one process is in one location
        {"E<> P.a && P.b", 0, "false"},
        {"E<> P.a && !P.b", 0, "P.a"},
        {"E<> P.a || P.a && v == 1", 0, "P.a"},
        // constants
        {"E<> true", 0, "!P.a | P.a"},
        {"A[] false || 1 < 2", 1, "!P.a | P.a"},
        {"E<> false", 0, "false"},
        // labels: of one process, or of any
        {"E<> P.cs", 0, "P.a"},
        {"E<> crit", 0, "Q(1).cs | Q(2).cs"},
        {"E<> !crit", 0, "!Q(1).cs&!Q(2).cs"},
        // one variable against a constant, normalised
        {"E<> 2*v < 7", 0, "v<4"},
        {"E<> 2*v >= 7", 0, "v>=4"},
        {"E<> 3 < v", 0, "v>3"},
        {"E<> -v >= -2", 0, "v<=2"},
        {"E<> 2*v == 3", 0, "false"},
        {"E<> v", 0, "v!=0"},
        {"E<> !v", 0, "!v!=0"},
        {"E<> x >= N + 1", 0, "x>=3"},
        {"E<> Q(1).t > 5", 0, "Q(1).t>5"},
        {"E<> Q(1 ).idle", 0, "Q(1).idle"},
        // array elements by constant indices, bound variables included
        {"E<> a[1] > 0", 0, "a[1]>0"},
        {"E<> a[N]", 0, "a[2]!=0"},
        {"E<> m[1][0] + 1 == 2", 0, "m[1][0]==1"},
        {"E<> Q(1).b[N-1] == 1", 0, "Q(1).b[1]==1"},
        {"E<> exists (i : int[0,2]) a[i] == i", 0, "a[0]==0 | a[1]==1 | a[2]==2"},
        {"A[] forall (i : int[0,1]) forall (j : int[0,1]) m[i][j] <= i + j", 1,
         "m[0][0]<=0&m[0][1]<=1&m[1][0]<=1&m[1][1]<=2"},
        {"E<> forall (i : int[1,1]) Q(i).b[i] > 0 && Q(i).cs", 0, "Q(1).b[1]>0&Q(1).cs"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        CDiagnostics diags;
        CCompiledProperty p;
        ASSERT_TRUE(CompileOne(c.source, p, diags)) << Printed(diags);
        EXPECT_EQ(p.type, c.type);
        EXPECT_EQ(Text(Names(), p), c.dnf);
    }
}

// The stored formula is what a search has to find, which for some types is the opposite of what
// the property says. A<> P.b fails on a run that avoids P.b for good, so "!P.b" is stored; E[] v <
// 3 asks for a run that stays inside its formula, so that one is kept.
TEST(PropertyCompiler, KeepsTheZoneEngineFormsAsTheFormulaTheirSearchLooksFor) {
    struct Case {
        const char* source;
        int type;
        // The first formula in Text's form; second holds the leads-to's other half and is "false"
        // for the remaining types.
        const char* first;
        const char* second;
    };
    // For "v == 1 && P.a --> v == 2 || crit" the right side is negated after crit is expanded over
    // Q(1) and Q(2), which turns three alternatives into one term of three negated atoms. In "A[]
    // !deadlock || v == 1" the negation likewise leaves "!v==1&deadlock", where deadlock itself is
    // not negated.
    const Case cases[] = {
        {"E<> P.a", kTypeReach, "P.a", "false"},
        {"A[] P.a", kTypeInvariant, "P.a", "false"},
        {"E<> deadlock", kTypeReachDeadlock, "deadlock", "false"},
        {"E<> deadlock && P.a", kTypeReachDeadlock, "P.a&deadlock", "false"},
        // A[] with deadlock keeps its negation
        {"A[] not deadlock", kTypeInvDeadlock, "deadlock", "false"},
        {"A[] !deadlock || v == 1", kTypeInvDeadlock, "!v==1&deadlock", "false"},
        // A<> keeps its negation, E[] itself
        {"A<> P.b", kTypeEventually, "!P.b", "false"},
        {"A<> P.a || v == 2", kTypeEventually, "!v==2&!P.a", "false"},
        {"E[] v < 3", kTypeAlways, "v<3", "false"},
        // leads-to: phi and not psi
        {"P.a --> P.b", kTypeLeadsTo, "P.a", "!P.b"},
        {"v == 1 && P.a --> v == 2 || crit", kTypeLeadsTo, "v==1&P.a", "!v==2&!Q(1).cs&!Q(2).cs"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        CDiagnostics diags;
        CCompiledProperty p;
        ASSERT_TRUE(CompileOne(c.source, p, diags)) << Printed(diags);
        EXPECT_EQ(p.type, c.type);
        EXPECT_EQ(Text(Names(), p), c.first);
        EXPECT_EQ(Text(Names(), p, true), c.second);
        // The property keeps its source text unchanged, even where the stored formula is a
        // negation.
        EXPECT_EQ(p.text, c.source);
    }
}

TEST(PropertyCompiler, ReportsRejectedConstructsAtTheirPosition) {
    struct Case {
        const char* line;
        // Text whose last occurrence in line marks where the error is expected. Empty means one
        // column past the end of the line, for input that stops too early.
        const char* marker;
        EMessage id;
        std::vector<std::string> args;
    };
    // Arguments carry what the compiler had worked out when it gave up: comparisons appear fully
    // parenthesised, and a bound variable appears as its value. With i in 0..3, a[i] fails at i =
    // 3 because a has three elements, so the argument is "[3]".
    const Case cases[] = {
        {"A<> deadlock", "deadlock", EMessage::Deadlock, {}},
        {"E[] not deadlock", "deadlock", EMessage::Deadlock, {}},
        {"P.a --> deadlock", "deadlock", EMessage::Deadlock, {}},
        {"P.a --> P.b --> P.a", "-->", EMessage::LeadsTo, {}},
        {"E[] v + w < 3", "<", EMessage::AtomTwoVariables, {"((v + w) < 3)"}},
        {"E<> v + w < 3", "<", EMessage::AtomTwoVariables, {"((v + w) < 3)"}},
        {"E<> 2*x < 3", "<", EMessage::AtomClockCoefficient, {"((2 * x) < 3)"}},
        {"E<> Z.a", "Z", EMessage::UnknownProcess, {"Z"}},
        {"E<> P.zz", "P", EMessage::NoLocationOrLabel, {"P", "zz"}},
        {"E<> nothing", "nothing", EMessage::UnknownName, {"nothing"}},
        {"E<> v == nothing", "nothing", EMessage::UnknownName, {"nothing"}},
        {"E<> forall (i : foo_t) v == i", "foo_t", EMessage::UnknownType, {"foo_t"}},
        {"E<> forall (i : int[3,1]) v == i", "int", EMessage::TypeWithoutValues, {"int[3,1]"}},
        {"E<> (v == 1 ? P.a : P.b)", "?", EMessage::ConditionalInProperty, {}},
        {"E<> x", "x", EMessage::ClockAsCondition, {"x"}},
        {"P.a", "P", EMessage::NoQuantifier, {}},
        {"E P.a", "E", EMessage::NoQuantifier, {}},
        {"E<> (v == 1", "", EMessage::SyntaxUnexpectedEnd, {}},
        {"E<> v == 1 &", "&", EMessage::OperatorUnsupported, {"&"}},
        {"E<> a[v] == 1", "a", EMessage::IndexNotConstant, {"v", "a[v]"}},
        {"E<> exists (i : int[0,3]) a[i] == 1", "a", EMessage::IndexRange, {"[3]", "a"}},
        {"E<> Q(1).b[2]", "Q", EMessage::IndexRange, {"[2]", "Q(1).b"}},
        {"E<> v[0] == 1", "v", EMessage::NotArray, {"v"}},
    };
    for (const Case& c : cases) {
        // The comment's line breaks must still count, or the reported line would be too small.
        SCOPED_TRACE(c.line);
        // A block comment over two lines first: the property stands on line 3.
        const std::string source = std::string("/* about\n   this */\n") + c.line + "\n";
        CDiagnostics diags;
        CCompiledProperty p;
        EXPECT_FALSE(CompileOne(source, p, diags));
        ASSERT_FALSE(diags.Items().empty());
        // Only the first diagnostic is compared; others may follow it.
        const CDiagnostic& d = diags.Items()[0];
        const std::string line = c.line;
        // The search runs from the right, so that "<" finds the comparison and not the one inside
        // "E<>". In "P.a --> P.b --> P.a" the second arrow starts at offset 12, which gives column
        // 13. A new case needs a marker whose last occurrence is the faulty spot.
        const int column = *c.marker ? static_cast<int>(line.rfind(c.marker)) + 1
                                     : static_cast<int>(line.size()) + 1;
        EXPECT_EQ(d.line, 3);
        EXPECT_EQ(d.column, column) << d.message;
        EXPECT_EQ(d.id, c.id) << d.message;
        EXPECT_EQ(d.args, c.args) << d.message;
    }
}

TEST(PropertyCompiler, ReadsOnePropertyPerLineAroundComments) {
    const CModelNames names = Names();
    CDiagnostics diags;
    std::vector<CCompiledProperty> props;
    CPropertyCompiler compiler(names, "p.pro", diags);
    // The unclosed comment makes the whole call fail, yet the two properties read before it are
    // still delivered in props.
    ASSERT_TRUE(
        compiler.Compile("// first\nE<> P.a /* inline */\n\n  A[] v < 2 // tail\n/* unterminated",
                         props) == false);
    ASSERT_EQ(props.size(), 2u);
    EXPECT_EQ(props[0].pos.line, 2);
    EXPECT_EQ(props[1].pos.line, 4);
    // Two blanks of indentation put the property at column 3, so leading blanks count towards the
    // position.
    EXPECT_EQ(props[1].pos.column, 3);
    ASSERT_EQ(diags.Items().size(), 1u);
    EXPECT_TRUE(test::HasError(diags, 5, 1, EMessage::UnclosedComment, {}));
}

// Each factor "(vi == 0 || vi == 1)" doubles the number of terms when it is multiplied out.
// Seventeen of them give 131072, above the limit of 65534, while fifteen would give 32768 and stay
// below it.
TEST(PropertyCompiler, StopsAtTheTermLimit) {
    CModelNames names;
    names.processes.push_back({"P", {{"a", {}}, {"b", {}}}});
    // The variables are distinct, so no two terms coincide and simplification can't bring the
    // count back under the limit.
    for (int i = 0; i < 17; ++i) names.variables.push_back({"v" + std::to_string(i), false, 1, 1});
    // 17 independent two-way choices: 2^17 terms.
    std::string phi;
    for (int i = 0; i < 17; ++i)
        phi += (i ? " && " : "") + std::string("(v") + std::to_string(i) + " == 0 || v" +
               std::to_string(i) + " == 1)";
    CDiagnostics diags;
    std::vector<CCompiledProperty> props;
    CPropertyCompiler compiler(names, "p.pro", diags);
    EXPECT_FALSE(compiler.Compile("E<> " + phi, props));
    // The limit is reported once, not again for each further term.
    ASSERT_EQ(diags.Items().size(), 1u);
    EXPECT_EQ(diags.Items()[0].id, EMessage::TooManyTerms);
    EXPECT_EQ(diags.Items()[0].args, std::vector<std::string>{"65534"});
}

// Shared by the tests below, which rely on its numbering: v is variable 1, x is variable 2, and b
// is location 2 of process 1. The invariant makes 10 the largest constant that x is compared with.
const char* const kClockModel =
    "event:e\nint:1:0:3:0:v\nclock:1:x\nprocess:P\nlocation:P:a{initial: : invariant: x <= 10}\n"
    "location:P:b\nedge:P:a:b:e{do: x = 0}\n";

// A relation has two codes, one in the compiled file and one in memory after reading. They agree
// for == and != but differ in between: "<" is written as 4 and read back as 2, while ">" is
// written as 2 and read back as 4. Changing one side alone would silently swap relations.
TEST(PropertyCompiler, WritesRelationsInThePropertyFileCoding) {
    struct Case {
        const char* op;
        int rel;   // the model's relation code, what ReadProperties must give back
        int code;  // the "R" value in the file
    };
    const Case cases[] = {{"==", 1, 1}, {"<", 2, 4},  {"<=", 3, 5},
                          {">", 4, 2},  {">=", 5, 3}, {"!=", 6, 6}};
    tempa::test::CTempDir dir;
    std::string pro;
    // One property per relation, each with an integer and a clock atom, such as "E<> v < 2 && x <
    // 3", so that both kinds of atom go through the coding.
    for (const Case& c : cases) pro += std::string("E<> v ") + c.op + " 2 && x " + c.op + " 3\n";
    const test::CModelRun run = test::CompileModel(dir, kClockModel, pro);
    ASSERT_TRUE(run.ok) << Printed(run.diags);
    ASSERT_EQ(run.system.properties.size(), 6u);
    for (size_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(cases[i].op);
        const CProperty& p = run.system.properties[i];
        ASSERT_EQ(p.terms.size(), 1u);
        ASSERT_EQ(p.terms[0].atoms.size(), 2u);
        const CAtomProperty& v = p.terms[0].atoms[0];
        const CAtomProperty& x = p.terms[0].atoms[1];
        // Typ tells the kinds of atom apart: 1 for an integer variable, 2 for a clock and, in the
        // next test, 3 for a location.
        EXPECT_EQ(v.Typ, 1);
        EXPECT_EQ(v.Var, 1);
        EXPECT_EQ(v.Num, 2);
        EXPECT_EQ(v.Rel, cases[i].rel);
        EXPECT_EQ(x.Typ, 2);
        EXPECT_EQ(x.Var, 2);
        EXPECT_EQ(x.Rel, cases[i].rel);
        // Sections and keys count properties from 1, so i = 1 reads R2-1-1 in section Property2.
        const int n = static_cast<int>(i) + 1;
        const std::string section = "Property" + std::to_string(n);
        const std::string key = "R" + std::to_string(n) + "-1-1";
        // Reads the file directly, past ReadProperties, to see the stored code before it is
        // translated.
        EXPECT_EQ(ReadProfileInt(section, key, run.obj), cases[i].code);
    }
}

// The negated conjunction becomes two terms of one atom each, !(v == 1) or !P.b.
TEST(PropertyCompiler, WritesLocationAtomsAndNegations) {
    tempa::test::CTempDir dir;
    const test::CModelRun run = test::CompileModel(dir, kClockModel, "A[] !(P.b && v == 1)\n");
    ASSERT_TRUE(run.ok) << Printed(run.diags);
    ASSERT_EQ(run.system.PropNum, 1);
    const CProperty& p = run.system.properties[0];
    EXPECT_EQ(p.PropType, 1);
    ASSERT_EQ(p.terms.size(), 2u);
    // The variable's term comes first although the source names P.b first. Unlike Text, this test
    // does depend on the order of the terms.
    const CAtomProperty& v = p.terms[0].atoms[0];
    const CAtomProperty& loc = p.terms[1].atoms[0];
    EXPECT_EQ(v.Typ, 1);
    // The negation stays a flag on the atom.
    EXPECT_EQ(v.Not, 1);
    EXPECT_EQ(loc.Typ, 3);
    EXPECT_EQ(loc.Not, 1);
    EXPECT_EQ(loc.Prs, 1);
    EXPECT_EQ(loc.Loc, 2);
}

// A clock's Max ends up one above the largest constant that the model or its properties compare it
// with.
TEST(PropertyCompiler, RaisesAClockMaxAboveTheConstantsPropertiesCompare) {
    tempa::test::CTempDir dir;
    test::CModelRun run = test::CompileModel(dir, kClockModel, "E<> x > 20\nE<> x < 4\n");
    ASSERT_TRUE(run.ok) << Printed(run.diags);
    // The model alone asks for 10 + 1 = 11, and x > 20 raises that to 20 + 1 = 21; x < 4 has no
    // effect. The vector counts from 0, so variables[1] is variable 2 of the file.
    EXPECT_EQ(run.system.variables[1].Max, 21);
    // ModelMax2 keeps the model's own largest constant apart from what properties add. Without it,
    // a later property file could not bring the raised Max down again.
    EXPECT_EQ(ReadProfileInt("Variable", "ModelMax2", run.obj), 10);

    // Compiled again without a large constant, the clock gets back the model's ceiling,
    // one above its largest constant 10.
    const std::string pro = SiblingPath(run.source, ".pro");
    tempa::test::WriteFile(pro, "E<> x == 10\n");
    CDiagnostics diags;
    // Only the properties are compiled here, into the existing compiled file; the model's source
    // is not read again.
    ASSERT_TRUE(CompilePropertyFile(pro, run.obj, diags)) << Printed(diags);
    CSystem s;
    s.ImportSystem(run.obj);
    // The constant 10 equals the model's own, so Max falls from 21 back to 11.
    EXPECT_EQ(s.variables[1].Max, 11);
    tempa::test::WriteFile(pro, "E<> x <= 3\n");
    ASSERT_TRUE(CompilePropertyFile(pro, run.obj, diags)) << Printed(diags);
    s.ImportSystem(run.obj);
    // A small constant doesn't lower Max below the model's ceiling: x <= 3 would need only 4, but
    // the invariant still needs 11.
    EXPECT_EQ(s.variables[1].Max, 11);
}

}  // namespace
}  // namespace tempa::compiler
