// What the compilers write for the zone graph alone: urgent channels, clocks shared by
// processes, clock bounds over integer variables (the "ZoneOnly" section and the
// constraints themselves), and the urgent guards they refuse.

#include <gtest/gtest.h>

#include "tests/compilers/CompilerFixture.h"

namespace tempa::compiler {
namespace {

using test::CompileModel;
using test::Printed;

// Builds a two-process document as text. P owns clock x, starts in a, where the optional invariant
// stands, and takes its transitions from body; Q stays in q and loops on u?. Because that loop is
// always there, decl has to declare a channel u in every case. The arguments are pasted in
// unescaped, so comparison signs must arrive as &lt; and &gt;.
std::string Xml(const std::string& decl, const std::string& body,
                const std::string& invariant = "") {
    // With no invariant the label is left out altogether, so a carries no empty expression to
    // parse.
    std::string inv =
        invariant.empty() ? "" : "<label kind=\"invariant\">" + invariant + "</label>";
    return "<nta><declaration>" + decl +
           "</declaration><template><name>P</name><declaration>clock x;</declaration>"
           "<location id=\"a\"><name>a</name>" +
           inv + "</location><location id=\"b\"><name>b</name></location><init ref=\"a\"/>" + body +
           "</template><template><name>Q</name><location id=\"q\"><name>q</name>"
           "</location><init ref=\"q\"/><transition><source ref=\"q\"/><target ref=\"q\"/>"
           "<label kind=\"synchronisation\">u?</label></transition></template>"
           "<system>system P, Q;</system></nta>";
}

// Gives one transition of P from a to b, meant as the body argument of Xml. The guard label
// appears only when there is a guard, while the synchronisation label is always written, so sync
// must name a channel and a direction such as u!.
std::string Edge(const std::string& guard, const std::string& sync) {
    std::string s = "<transition><source ref=\"a\"/><target ref=\"b\"/>";
    if (!guard.empty()) s += "<label kind=\"guard\">" + guard + "</label>";
    return s + "<label kind=\"synchronisation\">" + sync + "</label></transition>";
}

// Each source should raise exactly the flag it was built for and leave the other two down. An
// urgent channel with a guard over integers compiles, and so does a clock guard on an ordinary
// channel next to an urgent one. A clock compared with a variable raises the bounds flag from an
// invariant, but not from a guard that is split into constant bounds.
TEST(ZoneOnlyKeys, CompilersMarkWhatOnlyTheZoneGraphDecides) {
    const struct {
        const char* name;
        std::string source;
        const char* file;
        std::vector<bool> uses;  // urgent channels, shared clocks, clock bounds
        // Channel numbers count from 1 in declaration order: with c before u the urgent u is 2,
        // and with w first the urgent w is 1.
        std::vector<int> urgent;
    } cases[] = {
        {"urgent",
         Xml("chan c; urgent chan u; int[0,2] v;", Edge("v == 1", "u!")),
         "m.xml",
         {true, false, false},
         {2}},
        {"clock-guard-elsewhere",
         Xml("urgent chan w; chan u;", Edge("x &gt; 1", "u!")),
         "m.xml",
         {true, false, false},
         {1}},
        {"invariant",
         Xml("chan u; int[0,3] v;", Edge("", "u!"), "x &lt;= 3 - v"),
         "m.xml",
         {false, false, true},
         {}},
        // The guard g <= v is split over v; g is shared.
        {"tchecker",
         "event:e\nclock:1:g\nint:1:0:3:1:v\nprocess:P\nlocation:P:a{initial:}\n"
         "process:Q\nlocation:Q:q{initial:}\nedge:P:a:a:e{provided: g <= v : do: g = 0}\n"
         "edge:Q:q:q:e{provided: g >= 1}\n",
         "m.txt",
         {false, true, false},
         {}},
        {"tchecker-invariant",
         "event:e\nclock:1:x\nint:1:0:3:1:v\nprocess:P\n"
         "location:P:a{initial: : invariant: x <= v}\nedge:P:a:a:e{provided: x >= 1 : do: x = 0}\n",
         "m.txt",
         {false, false, true},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tempa::test::CTempDir dir;
        const test::CModelRun run = CompileModel(dir, c.source, "", false, c.file);
        // A failed compilation ends the whole test here, so the checks below never read a system
        // that was not built.
        ASSERT_TRUE(run.ok) << Printed(run.diags);
        const CZoneOnly& z = run.system.zoneOnly;
        EXPECT_EQ(z.Uses(EZoneOnly::UrgentChannels), c.uses[0]);
        EXPECT_EQ(z.Uses(EZoneOnly::SharedClocks), c.uses[1]);
        EXPECT_EQ(z.Uses(EZoneOnly::ClockVariableBounds), c.uses[2]);
        // Compares the whole list, so an extra channel, a missing one or another order fails even
        // when the flag above is right.
        EXPECT_EQ(z.urgentChannels, c.urgent);
    }
}

// What decides is the receiving edge: u is listed when its receiver has a clock guard, and not
// when the receiver is unguarded. A three-process sync vector is not listed either.
TEST(ZoneOnlyKeys, XmlBroadcastsAreMissableAndVectorsAreNot) {
    const struct {
        const char* name;
        std::string source;
        const char* file;
        // Numbered from 1 as well: w is 1, so the expected 2 is u.
        std::vector<int> missable;
    } cases[] = {
        // P receives u under a clock guard: marked for the zone graph.
        {"clock-guard",
         "<nta><declaration>broadcast chan w, u;</declaration><template><name>P</name>"
         "<declaration>clock x;</declaration><location id=\"a\"><name>a</name></location>"
         "<init ref=\"a\"/><transition><source ref=\"a\"/><target ref=\"a\"/>"
         "<label kind=\"guard\">x &gt; 1</label><label kind=\"synchronisation\">u?</label>"
         "</transition></template><template><name>Q</name><location id=\"q\"><name>q</name>"
         "</location><init ref=\"q\"/><transition><source ref=\"q\"/><target ref=\"q\"/>"
         "<label kind=\"synchronisation\">u!</label></transition></template>"
         "<system>system P, Q;</system></nta>",
         "m.xml",
         {2}},
        // Q's receiving edge has no clock guard: compiled into ordinary broadcasts.
        {"clock-free", Xml("broadcast chan u;", Edge("", "u!")), "m.xml", {}},
        {"vector",
         "event:e\nprocess:P\nlocation:P:a{initial:}\nprocess:Q\nlocation:Q:q{initial:}\n"
         "process:R\nlocation:R:r{initial:}\nedge:P:a:a:e\nedge:Q:q:q:e\nedge:R:r:r:e\n"
         "sync:P@e:Q@e:R@e\n",
         "m.txt",
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tempa::test::CTempDir dir;
        const test::CModelRun run = CompileModel(dir, c.source, "", false, c.file);
        ASSERT_TRUE(run.ok) << Printed(run.diags);
        const CZoneOnly& z = run.system.zoneOnly;
        // The flag and the list must agree: the flag is up exactly when the case expects at least
        // one channel.
        EXPECT_EQ(z.Uses(EZoneOnly::MissableBroadcasts), !c.missable.empty());
        EXPECT_EQ(z.missableChannels, c.missable);
    }
}

// The source writes the clock negated and on the side of a lower bound, so this checks that the
// sign is turned and the variable moved over before the constraint is stored.
TEST(ZoneOnlyKeys, ClockBoundKeepsTheClockFirstWithCoefficientOne) {
    // -x >= v - 3 is x + v <= 3; the clock's ceiling is the bound's largest value, 3, plus 1.
    tempa::test::CTempDir dir;
    const test::CModelRun run = CompileModel(
        dir, Xml("chan u; int[0,3] v;", Edge("", "u!"), "-x &gt;= v - 3"), "", false, "m.xml");
    ASSERT_TRUE(run.ok) << Printed(run.diags);
    // P comes first in the system line and a is its first location, so both indices are 0.
    const CConjunction& inv = run.system.processes[0].locations[0].invariant;
    // Must hold before upper[0] is read; it also shows that the >= of the source ended up as a
    // single upper bound.
    ASSERT_EQ(inv.upper.size(), 1u);
    const CConstraint& c = inv.upper[0];
    EXPECT_EQ(c.R, 3);
    EXPECT_EQ(c.B, 3);
    // Both coefficients are positive because v moved to the clock's side: x <= 3 - v became x + v
    // <= 3.
    EXPECT_EQ(c.Coef, (std::vector<int>{1, 1}));
    // VarId counts from 1 while the variables vector counts from 0, hence the subtraction before
    // each lookup.
    EXPECT_EQ(run.system.variables[static_cast<size_t>(c.VarId[0] - 1)].Name, "P.x");
    EXPECT_EQ(run.system.variables[static_cast<size_t>(c.VarId[1] - 1)].Name, "v");
    // The bound 3 - v is largest at v = 0, which gives 3 and so a ceiling of 4.
    EXPECT_EQ(run.system.variables[static_cast<size_t>(c.VarId[0] - 1)].Max, 4);
}

// The message names the channel and the clock comparison as compiled, not as written. In the split
// case x < v is divided over v = 0 and v = 1, and the expected text is the copy for v = 0, P.x <
// 0.
TEST(ZoneOnlyKeys, UrgentChannelGuardComparingAClockIsRefused) {
    const struct {
        const char* name;
        std::string source;
        std::vector<std::string> args;
    } cases[] = {
        {"send", Xml("urgent chan u;", Edge("x &gt;= 1", "u!")), {"u", "P.x >= 1"}},
        {"split", Xml("urgent chan u; int[0,1] v;", Edge("x &lt; v", "u!")), {"u", "P.x < 0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tempa::test::CTempDir dir;
        const test::CModelRun run = CompileModel(dir, c.source, "", false, "m.xml");
        EXPECT_FALSE(run.ok);
        // Line and column 0 accept the error at any position, so only the message and its
        // arguments are checked.
        EXPECT_TRUE(test::HasError(run.diags, 0, 0, EMessage::UrgentClockGuard, c.args))
            << Printed(run.diags);
    }
}

}  // namespace
}  // namespace tempa::compiler
