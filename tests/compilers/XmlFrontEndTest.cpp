// The XML front end, end to end: models compiled into .obj files and read back with the
// model reader, and the diagnostics of every rejected construct at its position.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "compilers/Compilation.h"
#include "compilers/xml/FrontEnd.h"
#include "model/Profile.h"
#include "tests/compilers/CompilerFixture.h"
#include "tests/compilers/XmlFixture.h"

namespace tempa::compiler {
namespace {

using test::CompileModel;
using test::Printed;
using namespace test::xmlfixture;

// ---- accepted constructs ---------------------------------------------------------

TEST(XmlFrontEnd, CompilesEveryConstructAndReadsBack) {
    // The declarations mix the accepted spellings: a constant used as the bound of a typedef, an
    // integer without bounds, a bool, a negative lower bound, both "=" and ":=" as initialisers, a
    // clock and the two kinds of channel. The constant N and the typedef id_t must not turn into
    // variables, which the table of expected variables below checks by its exact size.
    const std::string decl =
        "const int N = 2;\n"
        "typedef int[0,N] id_t;\n"
        "id_t turn = 1;\n"
        "int plain;\n"
        "bool flag = true;\n"
        "int[-2,5] a := -1;\n"
        "clock g;\n"
        "chan go;\n"
        "broadcast chan all;\n";
    // The fixture helpers take their arguments by position: Tmpl gets name, parameters, local
    // declarations, body and the initial location's id, Loc gets id, name and invariant, Tr gets
    // source, target, guard, synchronisation and update. The strings are pasted into XML, so "<",
    // ">" and "&" have to be written as entities. With me = 1 the constant K is 2 and n starts at
    // 1.
    const std::string t =
        Tmpl("T", "const id_t me, int &amp;shared, chan &amp;c",
             "clock x; int[0,3] n = me; const int K = me + 1;",
             Loc("i", "idle") + Loc("b", "busy", "x &lt;= K &amp;&amp; n &lt; 3") +
                 Tr("i", "b", "turn == me &amp;&amp; x &gt; 1 &amp;&amp; 2*n - shared &lt;= K",
                    "c!", "x := 0, n++, shared += 2, turn = N - turn, flag = !true") +
                 Tr("b", "i", "not (x &lt; 1)", "all?", "n--, shared -= n, x = 2"),
             "i");
    // Env supplies the partner of both synchronisations in T: it receives on go, which T reaches
    // through its reference parameter c, and sends on the broadcast channel all, which T names
    // directly.
    const std::string env = Tmpl("Env", "", "",
                                 Loc("e", "e") + Tr("e", "e", "", "go?", "plain = 3*a + 1, g = 0") +
                                     Tr("e", "e", "", "all!"),
                                 "e");
    tempa::test::CTempDir dir;
    // The arguments bind me to 1, shared to the global a and c to the global go, so the expected
    // texts below speak of a and go and no longer of the parameter names.
    const auto run = CompileXml(dir, Nta(decl, t + env, "P1 = T(1, a, go);\nsystem P1, Env;"));
    ASSERT_TRUE(run.ok) << Printed(run.diags);
    // Only the diagnostics left by BesidesRangeWarnings have to be empty, so this model may still
    // draw range warnings. Updates such as n++ or shared += 2 can step over the declared bounds.
    EXPECT_TRUE(test::BesidesRangeWarnings(run.diags).empty()) << Printed(run.diags);
    EXPECT_TRUE(run.readerMessages.empty());
    const CSystem& s = run.system;

    // One expected row per variable of the compiled system. Type 0 is an integer, Type 1 a clock.
    struct Var {
        const char* name;
        int type, min, max, init;
    };
    // Integers come first, globals in declaration order and then those of the process, and the
    // clocks follow in the same manner. That is why g stands behind P1.n although it is declared
    // earlier. An integer without bounds gets -32768 to 32767, a bool 0 to 1, and a missing
    // initialiser means 0. The constants N, me and K have no row.
    const Var vars[] = {{"turn", 0, 0, 2, 1}, {"plain", 0, -32768, 32767, 0}, {"flag", 0, 0, 1, 1},
                        {"a", 0, -2, 5, -1},  {"P1.n", 0, 0, 3, 1},           {"g", 1, 0, 0, 0},
                        {"P1.x", 1, 0, 2, 0}};
    // The size is asserted and not merely expected, because the loop indexes the compiled
    // variables with the positions of this table.
    ASSERT_EQ(s.variables.size(), std::size(vars));
    for (size_t i = 0; i < std::size(vars); ++i) {
        SCOPED_TRACE(vars[i].name);
        EXPECT_EQ(s.variables[i].Name, vars[i].name);
        EXPECT_EQ(s.variables[i].Type, vars[i].type);
        EXPECT_EQ(s.variables[i].Min, vars[i].min);
        // The max column counts only for integers. A clock's Max depends on the constants it is
        // compared with, so the clock rows' max is not checked here; P1.x gets a check of its own
        // after the loop.
        if (vars[i].type == 0) {
            EXPECT_EQ(s.variables[i].Max, vars[i].max);
        }
        EXPECT_EQ(s.variables[i].InitValue, vars[i].init);
    }
    // Index 6 is the last row of the table, P1.x. The largest constant it meets is 2, and the
    // expected bound lies one above it.
    EXPECT_EQ(s.variables[6].Max, 3);  // x is compared with 1, 2 (K) and reset to 2

    ASSERT_EQ(s.ProcessNumber, 2);
    EXPECT_EQ(s.processes[0].Name, "P1");
    EXPECT_EQ(s.processes[1].Name, "Env");
    EXPECT_EQ(Names(s.processes[0]), std::vector<std::string>({"idle", "busy"}));
    // InitLocation counts from 1 while the locations vector counts from 0: the initial location
    // "idle" is number 1 here and locations[0] in the vector. Mixing the two bases would pick
    // "busy".
    EXPECT_EQ(s.processes[0].InitLocation, 1);
    // The conditions come out in another order than written, n before x, and K is replaced by its
    // value 2.
    EXPECT_EQ(Text(s, s.processes[0].locations[1].invariant), "P1.n < 3 && P1.x <= 2");

    // The last argument of Jumps is a process number counted from 1, so 1 means processes[0].
    // Guards are normalised: not (x < 1) becomes x >= 1, and 2*n - shared <= K becomes 2*P1.n - a
    // <= 2. Updates keep their source order, since a later one may read what an earlier one wrote,
    // as a := a - P1.n does after P1.n was lowered. Constant parts are folded: N - turn becomes
    // -turn + 2 and !true becomes 0.
    EXPECT_EQ(Jumps(s, run.obj, 1),
              std::vector<std::string>(
                  {"idle -> busy [2*P1.n - a <= 2 && P1.x > 1 && turn == 1] go! {P1.x := 0; "
                   "P1.n := P1.n + 1; a := a + 2; turn := -turn + 2; flag := 0}",
                   "busy -> idle [P1.x >= 1] all? {P1.n := P1.n - 1; a := a - P1.n; P1.x := 2}"}));
    EXPECT_EQ(Jumps(s, run.obj, 2),
              std::vector<std::string>({"e -> e go? {plain := 3*a + 1; g := 0}", "e -> e all!"}));
    // The second jump of Env is the broadcast send "all!". P1 has exactly one edge that receives
    // on this channel, in line with the expected MatchNum of 1.
    const CJump& all = s.processes[1].locations[0].jumps[1];
    EXPECT_EQ(all.Broadcast, 1);
    EXPECT_EQ(all.MatchNum, 1);

    // The global constants and bounded types stay for the property compiler.
    EXPECT_EQ(ReadProfileString("Constant", "Name1", run.obj), "N");
    EXPECT_EQ(ReadProfileString("Range", "Name1", run.obj), "id_t");
}

TEST(XmlFrontEnd, NamesProcessesAsTheToolsDoAndPropertiesFindThem) {
    const std::string decl = "typedef int[1,2] id_t;\nint[0,9] shared;\n";
    // Location u7 has an empty name, so it must be listed under its id with an underscore in
    // front, "_u7". Both parameters have bounded types, which makes it possible to expand P into 2
    // * 2 processes.
    const std::string p =
        Tmpl("P", "const id_t i, const int[0,1] j", "int[0,9] v;",
             Loc("u7", "") + Loc("c", "cs") + Tr("u7", "c", "", "", "v = i + j, shared = i"), "u7");
    const std::string q = Tmpl("Q", "", "", Loc("q", "q"), "q");
    // The formula writes "P(2, 0)" with a blank although the process is named "P(2,0)", so the
    // lookup must not depend on the spacing. R is an instance of the same template with the same
    // arguments, yet a process of its own name.
    const std::string pro =
        "E<> P(1,1).cs && P(2, 0).v == 2\n"
        "A[] forall (k : id_t) not (P(k,0).cs && R.cs && k == 3)\n"
        "E<> Q.q && shared == 2\n";
    tempa::test::CTempDir dir;
    const auto run = CompileXml(dir, Nta(decl, p + q, "R = P(2, 0);\nsystem P, Q, R;"), pro);
    ASSERT_TRUE(run.ok) << Printed(run.diags);
    std::vector<std::string> names;
    for (const CProcess& proc : run.system.processes) names.push_back(proc.Name);
    // The last parameter runs fastest, and the processes follow the order of the system line, not
    // that of the definitions: R is defined first but listed last.
    EXPECT_EQ(names, std::vector<std::string>({"P(1,0)", "P(1,1)", "P(2,0)", "P(2,1)", "Q", "R"}));
    EXPECT_EQ(Names(run.system.processes[0]), std::vector<std::string>({"_u7", "cs"}));
    // VarName counts variables from 1. The global shared is number 1, and each of the processes
    // made from P then adds its own v, so P(1,0).v is number 2.
    EXPECT_EQ(VarName(run.system, 2), "P(1,0).v");
    // Process 4 is P(2,1): with i = 2 and j = 1 the sum i + j folds to 3 and shared gets 2.
    EXPECT_EQ(Jumps(run.system, run.obj, 4),
              std::vector<std::string>({"_u7 -> cs {P(2,1).v := 3; shared := 2}"}));
    // The properties name them: P(1,1) is process 2, P(2,0).v variable 4.
    ASSERT_EQ(run.system.properties.size(), 3u);
    const auto& atoms = run.system.properties[0].terms.at(0).atoms;
    ASSERT_EQ(atoms.size(), 2u);
    // The test leaves open in which order the compiler stores the two atoms of the conjunction.
    // Typ 3 marks the atom on a location and Typ 1 the one on a variable, so both are picked by
    // Typ before their fields are compared.
    const bool locationFirst = atoms[0].Typ == 3;
    const CAtomProperty& at = atoms[locationFirst ? 0 : 1];
    const CAtomProperty& value = atoms[locationFirst ? 1 : 0];
    EXPECT_EQ(at.Typ, 3);
    EXPECT_EQ(at.Prs, 2);
    // Locations are numbered from 1 too: cs is the second location of the template, behind _u7.
    EXPECT_EQ(at.Loc, 2);
    EXPECT_EQ(value.Typ, 1);
    EXPECT_EQ(value.Var, 4);
}

// A channel index that depends on variables cannot stay in the compiled jump. The transition is
// copied once for each combination of values of the index variables, and every copy is guarded by
// the values it stands for.
TEST(XmlFrontEnd, SplitsChannelArraysOverTheIndexVariables) {
    const std::string decl =
        "const int N = 3;\ntypedef int[1,N] id_t;\nchan TT[id_t];\nbroadcast chan grid[2][2];\n"
        "chan c[3];\nid_t id = 1;\nint[0,1] x, y = 1;\nint[0,3] w;\n";
    // Four edges exercise the cases: an index that the same edge also updates, two indices at
    // once, an index whose range is wider than the array and is narrowed by the guard, and a
    // constant index that needs no split.
    const std::string ring =
        Tmpl("Ring", "", "",
             Loc("r", "r") + Tr("r", "r", "", "TT[id]!", "id := (id % N) + 1") +
                 Tr("r", "r", "", "grid[x][y]?") + Tr("r", "r", "w != 1", "c[w]!") +
                 Tr("r", "r", "", "TT[2]?"),
             "r");
    // Indexed by a template parameter: one fixed channel per process.
    const std::string station =
        Tmpl("S", "const id_t pid", "", Loc("s", "s") + Tr("s", "s", "", "TT[pid]?"), "s");
    tempa::test::CTempDir dir;
    const auto run = CompileXml(dir, Nta(decl, ring + station, "system Ring, S;"));
    ASSERT_TRUE(run.ok) << Printed(run.diags);
    // Ring is process 1, so the instances S(1), S(2) and S(3) are processes 2 to 4 and listen on
    // channel p - 1. The parameter is a constant, so there is one jump without any guard.
    for (int p = 2; p <= 4; ++p) {
        EXPECT_EQ(Jumps(run.system, run.obj, p),
                  std::vector<std::string>({"s -> s TT[" + std::to_string(p - 1) + "]?"}));
    }
    // Within a copy the index variable has a known value, which folds the update as well: for id =
    // 3, (3 % 3) + 1 gives id := 1. For c[w] the variable runs from 0 to 3. The copy w = 1
    // contradicts the guard w != 1 and vanishes, while w = 0 and w = 2 remain with the guard w !=
    // 1 absorbed into the equality.
    EXPECT_EQ(Jumps(run.system, run.obj, 1), std::vector<std::string>({
                                                 "r -> r [id == 1] TT[1]! {id := 2}",
                                                 "r -> r [id == 2] TT[2]! {id := 3}",
                                                 "r -> r [id == 3] TT[3]! {id := 1}",
                                                 "r -> r [x == 0 && y == 0] grid[0][0]?",
                                                 "r -> r [x == 0 && y == 1] grid[0][1]?",
                                                 "r -> r [x == 1 && y == 0] grid[1][0]?",
                                                 "r -> r [x == 1 && y == 1] grid[1][1]?",
                                                 "r -> r [w == 0] c[0]!",
                                                 "r -> r [w == 2] c[2]!",
                                                 "r -> r TT[2]?",
                                             }));
    // Jump 3 is the first copy of the grid edge, behind the three copies for TT[id]. Copies have
    // to keep the broadcast mark of their channel.
    EXPECT_EQ(run.system.processes[0].locations[0].jumps[3].Broadcast, 1);
    // w == 3 would index c[3]: that copy is left out, with a warning at the transition.
    ASSERT_EQ(run.diags.Items().size(), 1u) << Printed(run.diags);
    // Exactly one warning is due. Dropping w = 1 is no loss, as the guard excludes it, so only the
    // index outside the array is reported.
    EXPECT_EQ(run.diags.Items()[0].kind, ESeverity::Warning);
    EXPECT_EQ(run.diags.Items()[0].id, EMessage::IndexCopiesDropped);
    EXPECT_EQ(run.diags.Items()[0].args, std::vector<std::string>{"c"});
}

// In the compiled jumps a clock is compared with or reset to a constant. Where the source uses an
// integer variable, the transition is split over that variable's values, and inequality and
// disjunction on clocks are split into separate jumps as well.
TEST(XmlFrontEnd, SplitsClockGuardsAndResetsOverVariables) {
    const std::string decl = "int[0,2] i;\nclock x;\nconst int D = 5;\n";
    // The four edges give 2 + 2 + 3 + 4 jumps. The first loses i = 1 to its own guard. In the
    // second x != 2 falls apart into x < 2 and x > 2. The third folds 5 - i to 5, 4 and 3. In the
    // fourth the conditional is evaluated for i = 0, 1 and 2, giving the bounds 4, 3 and 3, and
    // the right side of "||" adds one more jump.
    const std::string p =
        Tmpl("P", "", "",
             Loc("a", "a") + Tr("a", "a", "x &gt;= i &amp;&amp; i != 1") +
                 Tr("a", "a", "x != 2 &amp;&amp; i == 0") + Tr("a", "a", "", "", "x := D - i") +
                 Tr("a", "a", "x &lt; (i &gt; 0 ? 3 : 4) || i == 2"),
             "a");
    tempa::test::CTempDir dir;
    const auto run = CompileXml(dir, Nta(decl, p, "system P;"));
    ASSERT_TRUE(run.ok) << Printed(run.diags);
    // For i == 2 the last edge has two jumps, one from each side of the disjunction. They overlap,
    // and the expected list keeps both, in the order of the source.
    EXPECT_EQ(Jumps(run.system, run.obj, 1), std::vector<std::string>({
                                                 "a -> a [i == 0 && x >= 0]",
                                                 "a -> a [i == 2 && x >= 2]",
                                                 "a -> a [i == 0 && x < 2]",
                                                 "a -> a [i == 0 && x > 2]",
                                                 "a -> a [i == 0] {x := 5}",
                                                 "a -> a [i == 1] {x := 4}",
                                                 "a -> a [i == 2] {x := 3}",
                                                 "a -> a [i == 0 && x < 4]",
                                                 "a -> a [i == 1 && x < 3]",
                                                 "a -> a [i == 2 && x < 3]",
                                                 "a -> a [i == 2]",
                                             }));
}

// An urgent location lets no time pass. This is expressed with an extra clock that is 0 on entry
// and has the invariant "<= 0" there, so the model needs no special kind of location.
TEST(XmlFrontEnd, CompilesUrgentLocationsWithAClockOfTheirOwn) {
    // a (initial) and c are urgent; edges into them reset the process's urgent clock.
    const std::string p = Tmpl("P", "", "clock y;",
                               Loc("a", "a", "", "<urgent/>") + Loc("b", "b", "y &lt;= 3") +
                                   Loc("c", "c", "", "<urgent/>") + Tr("a", "b", "", "", "y = 0") +
                                   Tr("b", "c", "y &gt;= 1") + Tr("c", "a", "") + Tr("b", "b", ""),
                               "a");
    const std::string q = Tmpl("Q", "", "", Loc("q", "q"), "q");
    tempa::test::CTempDir dir;
    const auto run = CompileXml(dir, Nta("", p + q, "system P, Q;"));
    ASSERT_TRUE(run.ok) << Printed(run.diags);
    const CSystem& s = run.system;
    // Two variables in total: the declared y and one extra clock shared by both urgent locations
    // of P. Q adds nothing.
    ASSERT_EQ(s.variables.size(), 2u);
    // The "$" cannot occur in a name of the model language, which keeps the extra clock apart from
    // a declared clock called urgent.
    EXPECT_EQ(s.variables[1].Name, "P.$urgent");
    EXPECT_EQ(s.variables[1].Type, 1);
    EXPECT_EQ(Text(s, s.processes[0].locations[0].invariant), "P.$urgent <= 0");
    EXPECT_EQ(Text(s, s.processes[0].locations[1].invariant), "P.y <= 3");
    EXPECT_EQ(Text(s, s.processes[0].locations[2].invariant), "P.$urgent <= 0");
    // Only edges that lead into an urgent location carry the reset. The edge from a to b leaves
    // the urgent clock alone although it starts in an urgent location, and so does the loop on b.
    EXPECT_EQ(Jumps(s, run.obj, 1), std::vector<std::string>({
                                        "a -> b {P.y := 0}",
                                        "b -> c [P.y >= 1] {P.$urgent := 0}",
                                        "c -> a {P.$urgent := 0}",
                                        "b -> b",
                                    }));
    // Q has no urgent location and no clock of its own.
    EXPECT_TRUE(s.processes[1].locations[0].activeClocks.empty());
}

// The two bindings span 2 * 3 = 6 combinations. The guard part k != 3 drops the two with k = 3,
// which leaves four jumps.
TEST(XmlFrontEnd, SelectGivesOneJumpPerCombinationOfValues) {
    // The last binding runs fastest; the bound names are constants, usable as channel
    // indices and in guards and updates; a combination whose guard folds to false is
    // left out.
    const std::string p =
        Tmpl("P", "", "",
             Loc("a", "a") +
                 "<transition><source ref=\"a\"/><target ref=\"a\"/><label "
                 "kind=\"select\">i : int[0,1], k : range</label><label kind=\"guard\">v != i "
                 "&amp;&amp; k != 3</label><label kind=\"synchronisation\">c[i]!</label><label "
                 "kind=\"assignment\">v = k</label></transition>",
             "a");
    const std::string q = Tmpl("Q", "", "", Loc("q", "q") + Tr("q", "q", "", "c[1]?"), "q");
    tempa::test::CTempDir dir;
    const auto run = CompileXml(
        dir, Nta("int[0,3] v; chan c[2]; typedef int[1,3] range;", p + q, "system P, Q;"));
    ASSERT_TRUE(run.ok) << Printed(run.diags);
    // v != i stays in the guard with i replaced by its value, since v is a variable, whereas k !=
    // 3 is decided during compilation and leaves no trace.
    EXPECT_EQ(Jumps(run.system, run.obj, 1), std::vector<std::string>({
                                                 "a -> a [v != 0] c[0]! {v := 1}",
                                                 "a -> a [v != 0] c[0]! {v := 2}",
                                                 "a -> a [v != 1] c[1]! {v := 1}",
                                                 "a -> a [v != 1] c[1]! {v := 2}",
                                             }));
}

// A chain is flattened into single assignments from right to left. The order matters when the
// value is not constant: "v = w += 1" has to raise w first and then copy the raised w into v.
TEST(XmlFrontEnd, ChainsAssignmentsAndKeepsMetaVariables) {
    // Each target takes the new value of the one to its right; a meta variable is an
    // ordinary variable of the state.
    const std::string p = Tmpl("P", "", "clock x, y;",
                               Loc("a", "a") + Tr("a", "a", "", "", "v = w = m = 2, x = y = 0") +
                                   Tr("a", "a", "x &gt; 1", "", "v = w += 1"),
                               "a");
    tempa::test::CTempDir dir;
    const auto run = CompileXml(dir, Nta("int[0,3] v, w; meta int[0,3] m;", p, "system P;"));
    ASSERT_TRUE(run.ok) << Printed(run.diags);
    EXPECT_EQ(run.system.variables[2].Name, "m");
    // In the first jump the constant 2 is passed along, so each target gets 2 directly. In the
    // second, v := w reads the new value because it stands behind w := w + 1.
    EXPECT_EQ(Jumps(run.system, run.obj, 1),
              std::vector<std::string>({
                  "a -> a {m := 2; w := 2; v := 2; P.y := 0; P.x := 0}",
                  "a -> a [P.x > 1] {w := w + 1; v := w}",
              }));
}

// Arrays do not exist in the compiled system. This test uses a variable array with an index type
// starting at 1, a constant array, and both in one update.
TEST(XmlFrontEnd, CompilesArraysElementByElement) {
    // One variable per element, named with its indices (row-major, from the index
    // type's lower end); a constant array is folded; a variable index splits the
    // transition over its values, and a copy whose index lies outside is left out.
    const std::string p =
        Tmpl("P", "", "",
             Loc("a", "a") + Tr("a", "a", "g[i][1] == 1", "", "g[i][0] = k[i], i = k[2 - i]"), "a");
    tempa::test::CTempDir dir;
    const auto run = CompileXml(dir, Nta("typedef int[1,2] id_t; int[0,2] i; bool g[id_t][2] = "
                                         "{{0, 1}, {1, 0}}; const int k[3] = {2, 1, 0};",
                                         p, "system P;"));
    ASSERT_TRUE(run.ok) << Printed(run.diags);
    const CSystem& s = run.system;
    // One entry for i and four for the elements of g. The constant array k takes no entry.
    ASSERT_EQ(s.variables.size(), 5u);
    EXPECT_EQ(s.variables[1].Name, "g[1][0]");
    EXPECT_EQ(s.variables[4].Name, "g[2][1]");
    // The initialiser {{0, 1}, {1, 0}} is laid out row by row: g[1][0] = 0, g[1][1] = 1, g[2][0] =
    // 1, g[2][1] = 0. Index 2 is therefore g[1][1] with the value 1.
    EXPECT_EQ(s.variables[2].InitValue, 1);
    EXPECT_EQ(s.variables[4].Max, 1);
    // For i = 1 the update reads k[1] = 1 and k[2 - 1] = 1, for i = 2 it reads k[2] = 0 and k[0] =
    // 2. For i = 0 the element g[0][1] does not exist, since id_t starts at 1, so this copy is
    // missing.
    EXPECT_EQ(Jumps(s, run.obj, 1), std::vector<std::string>({
                                        "a -> a [g[1][1] == 1 && i == 1] {g[1][0] := 1; i := 1}",
                                        "a -> a [g[2][1] == 1 && i == 2] {g[2][0] := 0; i := 2}",
                                    }));
}

TEST(XmlFrontEnd, PropertiesNameArrayElementsAndQuantifyOverProcesses) {
    // Each process of "system F;" writes its own element of a global array and of a local
    // one; the properties reach them by constant indices, through bound variables and
    // model constants. Reading a[i] as another element turns the third verdict.
    const std::string decl =
        "const int N = 2;\nconst int PERIOD = 3;\ntypedef int[0,N-1] id_t;\nint[0,3] g[N];\n";
    // Each of F(0) and F(1) must leave location a at t = 3 at the latest and can leave only then,
    // so both move at the same moment, one after the other. They store 1 in g[0] and 2 in g[1].
    const std::string f = Tmpl("F", "const id_t id", "clock t; int[0,3] c[2];",
                               Loc("a", "a", "t &lt;= PERIOD") + Loc("b", "b") +
                                   Tr("a", "b", "t == PERIOD", "", "g[id] = id + 1, c[1] = 1"),
                               "a");
    // The third property is meant to fail: g[0] only ever gets the value 1, and a compiler that
    // confused the two elements would find 2 there. The last one needs index arithmetic on a bound
    // variable, F(1 - i), and holds between the two moves.
    const std::string pro =
        "E<> forall (i : int[0,N-1]) F(i).t == PERIOD\n"
        "E<> g[1] == 2 && g[0] == 1\n"
        "E<> g[0] == 2\n"
        "A[] forall (i : id_t) F(i).c[0] == 0 && (F(i).b imply F(i).c[1] == 1)\n"
        "E<> exists (i : id_t) F(i).c[1] == 1 && F(1 - i).a\n";
    tempa::test::CTempDir dir;
    const auto run = CompileXml(dir, Nta(decl, f, "system F;"), pro);
    ASSERT_TRUE(run.ok) << Printed(run.diags);
    // The verdict strings have one letter per property in source order. The first helper works
    // from the compiled file, the second from the system read back, and both have to agree.
    EXPECT_EQ(test::DelayLineVerdicts(run.obj), "TTFTT");
    EXPECT_EQ(test::ZoneVerdicts(run.system), "TTFTT");
}

TEST(XmlFrontEnd, CompilesTheQueriesBlockWhenNoPropertySourceIsBeside) {
    // Without m.pro the model's own queries are its properties: the empty one is skipped,
    // one this compiler cannot read is left out with a warning at its line, the others
    // are compiled in document order (a formula may span lines). With m.pro beside, the
    // queries are not read at all.
    const std::string p =
        Tmpl("P", "", "clock x;",
             Loc("a", "a", "x &lt;= 2") + Loc("b", "b") + Tr("a", "b", "x == 2"), "a");
    std::string xml = Nta("", p, "system P;");
    // The block goes directly in front of the closing tag of the document, behind the system
    // declaration. The last formula breaks over two lines to show that a line end inside a formula
    // counts as a blank.
    xml.insert(xml.rfind("</nta>"),
               "<queries>\n<query><formula></formula><comment>title</comment></query>\n"
               "<query><formula>E&lt;&gt; P.b</formula></query>\n"
               "<query><formula>sup: P.x</formula></query>\n"
               "<query><formula>A[] P.a\n  imply P.x &lt;= 2</formula></query>\n"
               "</queries>\n");
    tempa::test::CTempDir dir;
    const auto run = CompileXml(dir, xml);
    ASSERT_TRUE(run.ok) << Printed(run.diags);
    ASSERT_EQ(run.diags.Items().size(), 1u) << Printed(run.diags);
    const CDiagnostic& w = run.diags.Items()[0];
    EXPECT_EQ(w.kind, ESeverity::Warning);
    EXPECT_EQ(w.id, EMessage::QueryNotCompiled);
    // The expected line is computed from the text itself: the number of line ends before "sup:"
    // plus one. Changes to the fixture's XML layout therefore do not break the test.
    EXPECT_EQ(w.line,
              static_cast<int>(std::count(xml.begin(), xml.begin() + xml.find("sup:"), '\n')) + 1);
    // Two letters only, for E<> P.b and the A[] formula. The empty query and the unreadable one
    // have no verdict.
    EXPECT_EQ(test::DelayLineVerdicts(run.obj), "TT");

    // A second directory keeps the two runs apart, so the files of one cannot influence the other.
    tempa::test::CTempDir other;
    const auto withPro = CompileXml(other, xml, "E<> P.a && P.x > 2\n");
    ASSERT_TRUE(withPro.ok) << Printed(withPro.diags);
    EXPECT_TRUE(withPro.diags.Items().empty()) << Printed(withPro.diags);
    // The single verdict belongs to the property source: x cannot pass 2 in location a because of
    // the invariant. The absence of the warning about "sup:" shows that the queries were skipped
    // and not merely overruled.
    EXPECT_EQ(test::DelayLineVerdicts(withPro.obj), "F");
}

TEST(XmlFrontEnd, SplitsMinimumAndMaximumIntoTwoCopies) {
    // "<?" and ">?" fold over constants; over variables the transition is written twice,
    // guarded by the two signs of the difference, whatever the variables' ranges. They
    // bind tighter than the comparisons and looser than "+".
    struct Case {
        const char* guard;
        const char* update;
        std::vector<std::string> jumps;
    };
    // The copies split on left - right <= 0 and > 0. Equal operands fall into the first copy,
    // where either operand gives the same value. Two operators over the same pair share one split,
    // so the sum has two jumps and not four. In "a + 1 <? b" the 1 moves to the other side as a -
    // b <= -1. For "(a <? K) == 1" the copy a > 2 would need 2 == 1 and is dropped. In the last
    // case 0 * a cancels, leaving the plain difference a - b.
    const Case cases[] = {
        {"", "v = a &lt;? b", {"a -> a [a - b <= 0] {v := a}", "a -> a [a - b > 0] {v := b}"}},
        {"", "v = a &gt;? b", {"a -> a [a - b <= 0] {v := b}", "a -> a [a - b > 0] {v := a}"}},
        {"", "v = K &lt;? 3 &gt;? 1", {"a -> a {v := 2}"}},
        {"",
         "v = (a &lt;? b) + (a &gt;? b)",
         {"a -> a [a - b <= 0] {v := a + b}", "a -> a [a - b > 0] {v := b + a}"}},
        {"",
         "v = a + 1 &lt;? b",
         {"a -> a [a - b <= -1] {v := a + 1}", "a -> a [a - b > -1] {v := b}"}},
        {"(a &lt;? K) == 1", "", {"a -> a [a <= 2 && a == 1]"}},
        {"a &lt;? b &lt; 1", "", {"a -> a [a - b <= 0 && a < 1]", "a -> a [a - b > 0 && b < 1]"}},
        {"",
         "v = a &gt;? (b + 0 * a)",
         {"a -> a [a - b <= 0] {v := b}", "a -> a [a - b > 0] {v := a}"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.guard) + " / " + c.update);
        const std::string p =
            Tmpl("P", "", "", Loc("a", "a") + Tr("a", "a", c.guard, "", c.update), "a");
        tempa::test::CTempDir dir;
        const auto run =
            CompileXml(dir, Nta("int[0,3] a, b, v;\nconst int K = 2;\n", p, "system P;"));
        ASSERT_TRUE(run.ok) << Printed(run.diags);
        EXPECT_EQ(Jumps(run.system, run.obj, 1), c.jumps);
    }
}

// Runs the split jumps in place of comparing their text. With a = 1 and b = 3 the first edge sets
// v to min(1, 3) = 1, and the second sets w to max(1, 3) - min(1, 1) = 2.
TEST(XmlFrontEnd, MinimumAndMaximumKeepTheirVerdicts) {
    // Taking the other operand in either copy turns a verdict: v reaches 1 and 3 only.
    const std::string p =
        Tmpl("P", "", "",
             Loc("a", "a") + Loc("b", "b") + Loc("c", "c") + Tr("a", "b", "", "", "v = a &lt;? b") +
                 Tr("b", "c", "", "", "w = (v &gt;? b) - (v &lt;? a)"),
             "a");
    // The true and false properties alternate, so a result that is the same for all of them cannot
    // pass. Swapped operands in the first edge would give v = 3, in the second w = 0 or another
    // wrong difference.
    const std::string pro = "E<> P.b && v == 1\nE<> v == 3\nE<> P.c && w == 2\nE<> P.c && w == 0\n";
    tempa::test::CTempDir dir;
    const auto run = CompileXml(dir, Nta("int[0,3] a = 1, b = 3, v, w;\n", p, "system P;"), pro);
    ASSERT_TRUE(run.ok) << Printed(run.diags);
    EXPECT_EQ(test::DelayLineVerdicts(run.obj), "TFTF");
    EXPECT_EQ(test::ZoneVerdicts(run.system), "TFTF");
}

TEST(XmlFrontEnd, InstantiatesPartlyBoundTemplatesOncePerOpenValue) {
    // The parameters left open, the instantiation's own or the template's last ones,
    // take every value of their bounded types; each process binds the template's
    // arguments with them.
    struct Case {
        const char* system;
        std::vector<std::string> names;
        int process;  // whose jumps follow
        const char* jump;
    };
    // The update v = a * 3 + b tells the argument pairs apart, because b stays below 3. T(1)
    // leaves b open, and its third process has b = 2, hence 5. In the third case the argument is 1
    // - i, so Q(0,2) has a = 1 and also gets 5, while its name shows the instantiation's own
    // parameters. The last case lists R first because the system line does.
    const Case cases[] = {
        {"Q = T(1);\nsystem Q;", {"Q(0)", "Q(1)", "Q(2)"}, 3, "a -> a {Q(2).v := 5}"},
        {"Q(const id_t j) = T(j, 2);\nsystem Q;", {"Q(0)", "Q(1)"}, 1, "a -> a {Q(0).v := 2}"},
        {"Q(const int[0,1] i, const int[1,2] k) := T(1 - i, k);\nsystem Q;",
         {"Q(0,1)", "Q(0,2)", "Q(1,1)", "Q(1,2)"},
         2,
         "a -> a {Q(0,2).v := 5}"},
        {"Q = T(0);\nR = T(1, 1);\nsystem R, Q;",
         {"R", "Q(0)", "Q(1)", "Q(2)"},
         1,
         "a -> a {R.v := 4}"},
    };
    const std::string t = Tmpl("T", "const id_t a, const int[0,2] b", "int[0,9] v;",
                               Loc("a", "a") + Tr("a", "a", "", "", "v = a * 3 + b"), "a");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.system);
        tempa::test::CTempDir dir;
        const auto run = CompileXml(dir, Nta("typedef int[0,1] id_t;\n", t, c.system));
        ASSERT_TRUE(run.ok) << Printed(run.diags);
        std::vector<std::string> names;
        for (const CProcess& proc : run.system.processes) names.push_back(proc.Name);
        EXPECT_EQ(names, c.names);
        // Only the jump of the chosen process is compared; the names above cover the others.
        EXPECT_EQ(Jumps(run.system, run.obj, c.process), std::vector<std::string>({c.jump}));
    }
}

// A scalar type behaves as a range starting at 0, so scalar[3] has the upper bound 2 and scalar[2]
// the upper bound 1. Arithmetic on such values is accepted like on integers.
TEST(XmlFrontEnd, CompilesScalarsAsTheIntegersBelowTheirSize) {
    // scalar[N] and its typedefs are 0..N-1: variables, array and channel indices,
    // parameters expanded by "system P;", quantifiers in properties.
    const std::string decl =
        "const int N = 3;\ntypedef scalar[N] pid_t;\npid_t owner;\nscalar[2] side;\n"
        "bool done[pid_t];\nchan go[pid_t];\n";
    // P(i) can move only while owner is i, then hands over to 2 - i. R takes part in each such
    // step through go[owner] and flips side.
    const std::string p =
        Tmpl("P", "const pid_t i", "",
             Loc("a", "a") + Loc("b", "b") +
                 Tr("a", "b", "owner == i", "go[i]!", "done[i] = 1, owner = N - 1 - i"),
             "a");
    const std::string r =
        Tmpl("R", "", "", Loc("r", "r") + Tr("r", "r", "", "go[owner]?", "side = 1 - side"), "r");
    const std::string pro =
        "E<> forall (k : pid_t) done[k]\nE<> P(1).b && owner == 1\nA[] side == 1 imply P(0).b\n";
    tempa::test::CTempDir dir;
    const auto run = CompileXml(dir, Nta(decl, p + r, "system P, R;"), pro);
    ASSERT_TRUE(run.ok) << Printed(run.diags);
    const CSystem& s = run.system;
    std::vector<std::string> names;
    for (const CProcess& proc : s.processes) names.push_back(proc.Name);
    EXPECT_EQ(names, std::vector<std::string>({"P(0)", "P(1)", "P(2)", "R"}));
    ASSERT_GE(s.variables.size(), 5u);
    EXPECT_EQ(s.variables[0].Name, "owner");
    EXPECT_EQ(s.variables[0].Max, 2);
    EXPECT_EQ(s.variables[1].Name, "side");
    EXPECT_EQ(s.variables[1].Max, 1);
    // owner and side take indices 0 and 1, so the three elements of done are at 2 to 4.
    EXPECT_EQ(s.variables[4].Name, "done[2]");
    // Process 2 is P(1), whose update 3 - 1 - 1 folds to 1.
    EXPECT_EQ(Jumps(s, run.obj, 2),
              std::vector<std::string>({"a -> b [owner == 1] go[1]! {done[1] := 1; owner := 1}"}));
    // P(0) goes first, hands over to P(2), which hands back to P(0): P(1) never moves.
    EXPECT_EQ(test::DelayLineVerdicts(run.obj), "FFT");
    EXPECT_EQ(test::ZoneVerdicts(run.system), "FFT");
}

// A const parameter can be replaced by its value, but here the template writes to n, so the
// process needs storage for it. The reference parameters add no storage, they are other names for
// what is passed.
TEST(XmlFrontEnd, BindsParametersByValueAndByReference) {
    // A value parameter the template assigns becomes a variable of the process; clocks
    // and channels passed by reference are the global ones.
    const std::string decl = "clock c;\nint[0,5] g;\nchan k[2];\nbroadcast chan b;\n";
    const std::string p =
        Tmpl("P", "int[0,5] n, clock &amp;x, chan &amp;ch, broadcast chan &amp;bb, int &amp;r", "",
             Loc("a", "a") + Tr("a", "a", "r &lt; n", "ch!", "n = n + 1, r = n, x = 0") +
                 Tr("a", "a", "", "bb?"),
             "a");
    tempa::test::CTempDir dir;
    const auto run = CompileXml(dir, Nta(decl, p, "P1 = P(3, c, k[1], b, g);\nsystem P1;"));
    ASSERT_TRUE(run.ok) << Printed(run.diags);
    EXPECT_EQ(VarName(run.system, 2), "P1.n");
    // Index 1 and number 2 are the same variable, P1.n. The argument 3 becomes its initial value,
    // and the upper bound 5 comes from the parameter's type.
    EXPECT_EQ(run.system.variables[1].InitValue, 3);
    EXPECT_EQ(run.system.variables[1].Max, 5);
    // r < n compares two variables and is written as the difference g - P1.n < 0. The update r = n
    // follows n = n + 1 and so stores the raised value in g.
    EXPECT_EQ(
        Jumps(run.system, run.obj, 1),
        std::vector<std::string>(
            {"a -> a [g - P1.n < 0] k[1]! {P1.n := P1.n + 1; g := P1.n; c := 0}", "a -> a b?"}));
}

// ---- rejected constructs ---------------------------------------------------------

TEST(XmlFrontEnd, ReportsRejectedConstructsAtTheirPosition) {
    // Shared declarations of the cases below. The variables v and w, the channel e and the local
    // clock x can be used by any document that is built with the lambda one.
    const std::string decl = "int[0,3] v, w;\nchan e;\n";
    const std::string pdecl = "clock x;";
    // Builds a whole model around a single construct: one template P with a location a, to which
    // the body adds locations or transitions. Extra globals are placed behind the shared ones, so
    // a case can also redeclare v. The defaults let a case spell out only the part it is about.
    auto one = [&](const std::string& body, const std::string& system = "system P;",
                   const std::string& params = "", const std::string& globals = "") {
        return Nta(decl + globals, Tmpl("P", params, pdecl, Loc("a", "a") + body, "a"), system);
    };
    // A document with "@" at the place where the error is due, the message expected there, and the
    // message's arguments in order.
    struct Case {
        std::string doc;
        EMessage id;
        std::vector<std::string> args;
    };
    // Several numbers follow from limits. Two selects over 0 to 99 make 100 * 100 = 10000 copies,
    // above 4096, and the error sits at j because i alone would fit. An unbounded int p has 65536
    // values. The marker among the brackets stands before the 101st, the first beyond the depth of
    // 100. In Q(const int[0,4] i) = P(i) the value 4 does not fit into the parameter's range 0 to
    // 3. scalar[0] would run from 0 to -1, an empty range.
    const Case cases[] = {
        {one(Tr("a", "a", "", "", "@f()")), EMessage::Undeclared, {"f"}},
        {one("", "system P;", "", "int arr[3] = {@1, 2};"),
         EMessage::ArrayInitialiserSize,
         {"arr", "3", "2"}},
        {one("", "system P;", "", "int[0,3] arr[2] = {1, @4};"),
         EMessage::InitOutOfRange,
         {"4", "arr", "0", "3"}},
        {one(Tr("a", "a", "", "", "v = v + @arr[1][0]"), "system P;", "", "int arr[2];"),
         EMessage::IndexCount,
         {"arr", "1"}},
        {one(Tr("a", "a", "", "", "arr[@2] = 1"), "system P;", "", "int arr[2];"),
         EMessage::IndexRange,
         {"2", "arr"}},
        {one("", "system P;", "", "clock @cs[2];"),
         EMessage::UnsupportedNamed,
         {"arrays of clocks", "cs"}},
        {one("", "system P;", "", "typedef struct { int a; } S;\nS s = { @1, 2 };"),
         EMessage::ArrayInitialiserSize,
         {"s", "1", "2"}},
        {one("", "system P;", "", "@chan priority e &lt; default;"),
         EMessage::Unsupported,
         {"priorities"}},
        {one("", "system P @&lt; P;"), EMessage::Unsupported, {"priorities"}},
        {one("<transition><source ref=\"a\"/><target ref=\"a\"/><label kind=\"select\">i : "
             "int[0,99], @j : int[0,99]</label></transition>"),
         EMessage::SplitTooLarge,
         {"j", "4096"}},
        {one("<transition><source ref=\"a\"/><target ref=\"a\"/><label kind=\"select\">i : "
             "@chan</label></transition>"),
         EMessage::NotType,
         {"int"}},
        {one("@<branchpoint id=\"bp\"/>"), EMessage::Unsupported, {"branchpoints"}},
        {one("", "Q(const int i) = P(i);\nsystem @Q;", "const int n"),
         EMessage::ImplicitParameter,
         {"Q", "i"}},
        {one("", "Q(const int[0,4] i) = P(@i);\nsystem Q;", "const int[0,3] n"),
         EMessage::ArgumentRange,
         {"4", "n"}},
        {one(Tr("a", "a", "", "", "v @|= 1")),
         EMessage::Unsupported,
         {"bit operations on variables"}},
        {one(Loc("b", "b", "x@' == 0")), EMessage::UnsupportedNamed, {"clock rates", "x'"}},
        {one(Tr("a", "a", "", "", "v = v @&lt;? x")), EMessage::ClockInValue, {"P.x"}},
        {one(Loc("b", "b", "x &lt;= (v @&lt;? w)")), EMessage::NotLinear, {}},
        {one(Tr("a", "a", "", "", "v = v @** w")),
         EMessage::UnsupportedNamed,
         {"power operators", "**"}},
        {one(Tr("a", "a", "", "", "@spawn P()")),
         EMessage::UnsupportedNamed,
         {"dynamic templates", "spawn"}},
        {one("", "system P;", "", "@dynamic T(int i);"),
         EMessage::UnsupportedNamed,
         {"dynamic templates", "T"}},
        {Nta(decl, Tmpl("P", "", pdecl, Loc("a", "a"), "a") + "@<lsc><name>L</name></lsc>",
             "system P;"),
         EMessage::UnsupportedNamed,
         {"LSC templates", "L"}},
        {one(Loc("b", "b", "@x &lt;= 1 || v == 0")), EMessage::InvariantDisjunction, {}},
        {one(Loc("b", "b", "v @* w == 1")), EMessage::NotLinear, {}},
        {one(Tr("a", "a", "x &gt;= 1 &amp;&amp; @zz == 1")), EMessage::Undeclared, {"zz"}},
        {one(Tr("a", "a", "<![CDATA[x >= 1 && @zz == 1]]>")), EMessage::Undeclared, {"zz"}},
        {one(Tr("a", "a", "x &gt;= @)")), EMessage::Expected, {"an expression", ")"}},
        {one(Tr("a", "a",
                std::string(100, '(') + "@" + std::string(100, '(') + "1" + std::string(200, ')'))),
         EMessage::TooDeep,
         {"100"}},
        {one(Tr(
             "a", "a", "", "",
             "v = @0" +
                 [] {
                     std::string chain;
                     // 600 additions without a single bracket: the limit of 500 has to hold for
                     // long operator chains as well as for nesting. The error is expected at the
                     // start of the chain, where the marker stands before the 0.
                     for (int i = 0; i < 600; ++i) chain += " + 1";
                     return chain;
                 }())),
         EMessage::TooDeep,
         {"500"}},
        {one("@" + Loc("b", "a")), EMessage::LocationNameTwice, {"a"}},
        {one(Tr("a", "a", "", "e@", "")), EMessage::Expected, {"'!' or '?'", "end of text"}},
        {one(Tr("a", "a", "", "@v!")), EMessage::NotChannel, {"v"}},
        {one(Tr("a", "a", "", "", "@x = x + 1")), EMessage::ClockResetNotConstant, {"P.x"}},
        {one(Tr("a", "a", "", "", "@v = x")), EMessage::ClockInValue, {"P.x"}},
        {one(Tr("a", "a", "", "", "v = p @* p") + Tr("a", "a", "", "", "p = v + p"), "system P;",
             "", "int p;"),
         EMessage::SplitJumpTooLarge,
         {"P: a -> a", "p", "65536", "4096"}},
        {one(Tr("a", "a", "", "", "v = 1 @/ (w - w)")), EMessage::DivisionByZero, {}},
        {one("<transition><source ref=\"a\"/>@<target ref=\"b\"/></transition>"),
         EMessage::UnknownLocation,
         {"b"}},
        {one("", "system @Nobody;"), EMessage::NotTemplateOrProcess, {"Nobody"}},
        {one("", "P1 = P(@5);\nsystem P1;", "const int[0,3] n"),
         EMessage::ArgumentRange,
         {"5", "n"}},
        {one("", "@P1 = P(1, 2);\nsystem P1;", "const int n"),
         EMessage::ArgumentCount,
         {"P", "1", "2"}},
        {one("", "P1 = P(@3);\nsystem P1;", "int &amp;r"),
         EMessage::ArgumentReference,
         {"r", "variable"}},
        {one("", "system @P;", "const int n"), EMessage::ImplicitParameter, {"P", "n"}},
        {one("", "system P, @P;"), EMessage::ProcessTwice, {"P"}},
        {one("", "system P;", "", "@scalar[0] none;"), EMessage::EmptyRange, {"0", "-1"}},
        {one("", "system P;", "", "int[0,3] big = @7;"),
         EMessage::InitOutOfRange,
         {"7", "big", "0", "3"}},
        {one("", "system P;", "", "int @v;"), EMessage::Redeclared, {"v"}},
        {"<?xml version=\"1.0\"?>\n<nta><template></@nta>\n",
         EMessage::NotWellFormed,
         {"Start-end tags mismatch"}},
        {"<?xml version=\"1.0\"?>\n@<foo/>\n", EMessage::RootNotNta, {"foo"}},
    };
    for (const Case& c : cases) {
        // Mark separates the document from its marker: m.text is what the front end reads, m.pos
        // is where the error must be. The position refers to the raw document, so an entity such
        // as "&gt;" counts with its written length.
        const CMarked m = Mark(c.doc);
        // Names the failing case by its message text, since the cases carry no titles.
        SCOPED_TRACE(MessageText(c.id));
        CNetwork network;
        CDiagnostics diags;
        // The front end is called directly on the text, without the rest of the compilation, so
        // these cases need neither a directory nor files. Read must report failure through its
        // result as well as through the diagnostics.
        EXPECT_FALSE(xml::CFrontEnd().Read("m.xml", m.text, network, diags));
        EXPECT_TRUE(test::HasError(diags, m.pos.line, m.pos.column, c.id, c.args))
            << "expected at " << m.pos.line << ":" << m.pos.column << "\n"
            << Printed(diags);
    }
}

TEST(XmlFrontEnd, ReportsEveryRejectedConstructAndWritesNothing) {
    // Three constructs in one file: each is reported once, by name (the import's quoted
    // file name is no stray character), no compiled file appears, and an older one stays
    // as it was.
    const std::string xml =
        Nta("chan u;\nhybrid clock h;\ndouble d;\nimport \"lib.so\" { int f(); };\n",
            Tmpl("P", "", "", Loc("a", "a", "") + Tr("a", "a", "", "u!"), "a"), "system P;");
    tempa::test::CTempDir dir;
    // An earlier result is put in place before the run. Its exact text is compared at the end, so
    // a failed compilation that truncated, replaced or deleted the file would be noticed.
    tempa::test::WriteFile(dir.File("m.obj"), "[General]\nProcessNumber=0\n");
    const auto run = CompileXml(dir, xml);
    EXPECT_FALSE(run.ok);
    // An exact count, so that neither a repeated report of one construct nor a follow-up error
    // from the import's braces goes unnoticed. It also shows that reading continues behind the
    // first rejected construct.
    EXPECT_EQ(run.diags.ErrorCount(), 3) << Printed(run.diags);
    EXPECT_TRUE(test::HasError(run.diags, 0, 0, EMessage::Unsupported, {"imports"}))
        << Printed(run.diags);
    EXPECT_EQ(tempa::test::ReadFile(dir.File("m.obj")), "[General]\nProcessNumber=0\n");
}

}  // namespace
}  // namespace tempa::compiler
