// Committed and urgent locations, and synchronisation vectors of three or more
// processes: models whose verdicts change under any looser or stricter encoding,
// decided by the delay-line check run and on the zone graph.
#include <gtest/gtest.h>

#include <string>

#include "tests/compilers/CompilerFixture.h"

namespace tempa::compiler {
namespace {

using test::CompileModel;
using test::Printed;

// P enters the committed location c (v = 1) and leaves it for d (v = 0, k = 1). While P
// is there: Q must not interleave (bad, bad2 would see v == 1), time must not pass
// (late needs x >= 1), a pair with P as receiver (S) or sender (U) may fire, and W can
// move only after the counter is back to 0 (k == 1).
const char* const kCommittedTck = R"(system:committed
event:tau
event:hs
event:qt
event:pu
int:1:0:1:0:v
int:1:0:1:0:k
clock:1:x
process:P
location:P:a{initial:}
location:P:c{committed:}
location:P:d{}
location:P:late{}
location:P:e{}
edge:P:a:c:tau{do: v = 1; x = 0}
edge:P:c:d:tau{do: v = 0; k = 1}
edge:P:c:late:tau{provided: x >= 1}
edge:P:c:e:hs{do: v = 0}
edge:P:c:e:pu{do: v = 0}
process:Q
location:Q:q{initial:}
location:Q:bad{}
location:Q:bad2{}
edge:Q:q:bad:tau{provided: v == 1}
edge:Q:q:bad2:qt{provided: v == 1}
process:T
location:T:t{initial:}
edge:T:t:t:qt
process:S
location:S:s{initial:}
location:S:sent{}
edge:S:s:sent:hs
process:U
location:U:u{initial:}
location:U:got{}
edge:U:u:got:pu
process:W
location:W:w{initial:}
location:W:done{}
edge:W:w:done:tau{provided: k == 1}
sync:S@hs:P@hs
sync:P@pu:U@pu
sync:Q@qt:T@qt
)";
const char* const kCommittedPro = R"(E<> Q.bad
E<> Q.bad2
E<> P.late
E<> S.sent && P.e
E<> U.got
E<> W.done
E<> P.d
)";
const char* const kCommittedVerdicts = "FFFTTTT";

// A broadcast is allowed while a process is committed only when its sender or one of
// its receivers is. K starts committed and takes no part in b2; R enters the committed
// rc (f = 1) and leaves it only by receiving b, so P's unsynchronised pbad (which needs
// f == 1) must stay out of reach. Receivers may miss an XML broadcast: its copies per set
// of joining receivers are ordinary broadcasts, which this encoding takes exactly.
const char* const kBroadcastXml = R"(<nta>
<declaration>broadcast chan b, b2; int[0,1] f;</declaration>
<template><name>P</name>
<location id="p0"><name>p0</name></location>
<location id="p1"><name>p1</name></location>
<location id="p3"><name>p3</name></location>
<location id="pbad"><name>pbad</name></location>
<init ref="p0"/>
<transition><source ref="p0"/><target ref="pbad"/><label kind="guard">f == 1</label></transition>
<transition><source ref="p0"/><target ref="p1"/><label kind="synchronisation">b!</label></transition>
<transition><source ref="p0"/><target ref="p3"/><label kind="synchronisation">b2!</label></transition>
</template>
<template><name>R</name>
<location id="r"><name>r</name></location>
<location id="rc"><name>rc</name><committed/></location>
<location id="r1"><name>r1</name></location>
<init ref="r"/>
<transition><source ref="r"/><target ref="rc"/><label kind="assignment">f = 1</label></transition>
<transition><source ref="rc"/><target ref="r1"/><label kind="synchronisation">b?</label></transition>
</template>
<template><name>K</name>
<location id="k0"><name>k0</name><committed/></location>
<location id="k1"><name>k1</name></location>
<init ref="k0"/>
<transition><source ref="k0"/><target ref="k1"/></transition>
</template>
<template><name>R2</name>
<location id="r0"><name>r0</name></location>
<location id="r3"><name>r3</name></location>
<init ref="r0"/>
<transition><source ref="r0"/><target ref="r3"/><label kind="synchronisation">b2?</label></transition>
</template>
<system>system P, R, K, R2;</system>
</nta>
)";
const char* const kBroadcastPro = R"(E<> P.pbad
E<> R.r1
E<> P.p3 && K.k0
E<> P.p3 && R2.r3
)";
const char* const kBroadcastVerdicts = "FTFT";

// A vector of three processes fires all three or none: B's second edge needs a value
// only C's part sets, and A never moves without C.
const char* const kThreeWayTck = R"(system:threeway
event:g
int:1:0:1:0:w
process:A
location:A:a0{initial:}
location:A:a1{}
edge:A:a0:a1:g
process:B
location:B:b0{initial:}
location:B:b1{}
location:B:b2{}
edge:B:b0:b1:g{provided: w == 0}
edge:B:b0:b2:g{provided: w == 1}
process:C
location:C:c0{initial:}
location:C:c1{}
edge:C:c0:c1:g{do: w = 1}
sync:A@g:B@g:C@g
)";
const char* const kThreeWayPro = R"(E<> A.a1 && B.b1 && C.c1
E<> A.a1 && C.c0
E<> B.b2
E<> C.c1 && B.b0
)";
const char* const kThreeWayVerdicts = "TFFF";

TEST(UrgencyEncoding, VerdictsOfBothEnginesShowTheExactEncoding) {
    struct Case {
        const char* name;
        const char* model;
        const char* pro;
        const char* verdicts;
    };
    const Case cases[] = {
        {"m.tck", kCommittedTck, kCommittedPro, kCommittedVerdicts},
        {"m.xml", kBroadcastXml, kBroadcastPro, kBroadcastVerdicts},
        {"m.txt", kThreeWayTck, kThreeWayPro, kThreeWayVerdicts},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        tempa::test::CTempDir dir;
        const test::CModelRun run = CompileModel(dir, c.model, c.pro, false, c.name);
        ASSERT_TRUE(run.ok) << Printed(run.diags);
        EXPECT_TRUE(run.readerMessages.empty());
        EXPECT_EQ(test::DelayLineVerdicts(run.source), c.verdicts);
        const std::string zones = test::ZoneVerdicts(run.system);
        if (!zones.empty()) {
            EXPECT_EQ(zones, c.verdicts);
        }
    }
}

TEST(UrgencyEncoding, MissableBroadcastReceivedInACommittedLocationNeedsACommittedSender) {
    // With a clock guard on R's receiving edge the broadcast stays missable (for the zone
    // graph), and P's b! outside committed locations cannot count on R joining.
    std::string xml = kBroadcastXml;
    const std::string edge = "<transition><source ref=\"rc\"/><target ref=\"r1\"/>";
    const size_t at = xml.find(edge);
    ASSERT_NE(at, std::string::npos);
    xml.insert(at + edge.size(), "<label kind=\"guard\">z &gt;= 0</label>");
    xml.replace(xml.find("int[0,1] f;"), 11, "int[0,1] f; clock z;");
    tempa::test::CTempDir dir;
    const test::CModelRun run = CompileModel(dir, xml, kBroadcastPro, false, "m.xml");
    EXPECT_FALSE(run.ok);
    EXPECT_TRUE(test::HasError(run.diags, 19, 1, EMessage::MissableCommittedReceiver, {"b", "rc"}))
        << Printed(run.diags);
}

}  // namespace
}  // namespace tempa::compiler
