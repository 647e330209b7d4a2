// XML broadcasts whose receiving guards compare no clock, compiled into one ordinary
// broadcast per set of joining receivers with a readiness variable per receiver.

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/compilers/CompilerFixture.h"

namespace tempa::compiler {
namespace {

using test::CompileModel;
using test::Printed;

// S sends go!; n receivers R(0..n-1) start ready in r0 and may leave for off.
std::string Receivers(int n) {
    return "<nta><declaration>broadcast chan go;</declaration><template><name>TS</name>"
           "<location id=\"s\"><name>s</name></location><init ref=\"s\"/><transition>"
           "<source ref=\"s\"/><target ref=\"s\"/><label kind=\"synchronisation\">go!</label>"
           "</transition></template><template><name>R</name><parameter>const int[0," +
           std::to_string(n - 1) +
           "] id</parameter><location id=\"r0\"><name>r0</name></location><location "
           "id=\"off\"><name>off</name></location><init ref=\"r0\"/><transition><source "
           "ref=\"r0\"/><target ref=\"r0\"/><label kind=\"synchronisation\">go?</label>"
           "</transition><transition><source ref=\"r0\"/><target ref=\"off\"/></transition>"
           "<transition><source ref=\"off\"/><target ref=\"r0\"/></transition></template>"
           "<system>S = TS();\nsystem S, R;</system></nta>";
}

TEST(BroadcastEncoding, OneCopyPerSetOfReceiversAndAReadinessVariableEach) {
    tempa::test::CTempDir dir;
    const test::CModelRun run = CompileModel(dir, Receivers(2), "", false, "m.xml");
    ASSERT_TRUE(run.ok) << Printed(run.diags);
    EXPECT_FALSE(run.system.zoneOnly.Uses(EZoneOnly::MissableBroadcasts));
    std::vector<std::string> names;
    for (const CVariable& v : run.system.variables) names.push_back(v.Name);
    for (const char* ready : {"R(0).$ready-go", "R(1).$ready-go"}) {
        const auto it = std::find(names.begin(), names.end(), ready);
        ASSERT_NE(it, names.end()) << ready;
        EXPECT_EQ(run.system.variables[static_cast<size_t>(it - names.begin())].InitValue, 1);
    }
    // S's edge once per set of receivers; each receiver's edge on the two sets holding it.
    EXPECT_EQ(run.system.processes[0].locations[0].jumps.size(), 4u);
    EXPECT_EQ(run.system.processes[1].locations[0].jumps.size(), 3u);
}

TEST(BroadcastEncoding, MoreThan4096SetsIsAnErrorNamingTheChannel) {
    tempa::test::CTempDir dir;
    const test::CModelRun run = CompileModel(dir, Receivers(13), "", false, "m.xml");
    EXPECT_FALSE(run.ok);
    EXPECT_TRUE(test::HasError(run.diags, 0, 0, EMessage::BroadcastCopiesTooMany, {"go", "4096"}))
        << Printed(run.diags);
}

}  // namespace
}  // namespace tempa::compiler
