#pragma once
// A test oracle: checks that a witness trace is a real run of the network that shows its
// property, on exact rationals. Written from the model alone (CSystem), independent of
// both engines, so that a trace counts only after it has been replayed here.
//
// What a trace must be (zones/Trace.h):
// - step 1 is the initial state: delay 0, no jumps, every process in its initial
//   location, every integer at its initial value, every clock at 0, every invariant true;
// - every later step lets a delay >= 0 pass, during which every invariant of the current
//   locations stays true, then takes its jumps together; only the last step may have no
//   jumps (a delay alone); a delay > 0 never starts where a jump on an urgent channel can
//   be taken (its partners in place, its guards true);
// - the jumps of a step are one unsynchronised jump (Syn -1); or a binary sender followed
//   by a partner from one of its match records whose process is in the record's location;
//   or a broadcast sender followed by the receivers of all its match records (in any
//   order), every record naming its process's current location; on a missable channel
//   (CZoneOnly) a broadcast sender followed by receivers from its match records, at most
//   one per process, every process left out having no match record at its location
//   whose guard holds at the jump moment. Each jump leaves its
//   process's current location; no process jumps twice;
// - every guard of the step holds at the jump moment (before any assignment); then the
//   sender's assignments run in order, then each partner's in match order, each seeing
//   the results before it: an integer gets its value in 32-bit arithmetic (also outside
//   its bounds), a clock the value of its right-hand side; an assignment whose lists
//   differ in length changes nothing. Every invariant of the new locations holds after;
// - the recorded locations, values and clocks equal the replayed ones. A clock active in
//   no current location is not part of the state (the delay-line generation drops it,
//   the zone graph frees it), nor is one that was active nowhere before the step (the
//   generation starts it at 0 when it becomes active, a free clock may hold anything):
//   its recorded value is not compared and is taken over as it stands;
// - the last state satisfies the property (type 0) or violates it (type 1).
// Constraints are evaluated as the linear comparisons they are (clock terms with their
// exact values, integer terms on the discrete state).

#include <gtest/gtest.h>

#include <string>

#include "model/System.h"
#include "zones/Trace.h"

namespace tempa::test {

class CTraceReplayer {
  public:
    // Reads system, which must outlive the replayer.
    explicit CTraceReplayer(const CSystem& system) : m_system(system) {}

    // Replays trace: "" when it is a run that shows property trace.property, else a
    // message naming the first failing step (1-based) and what fails there. deadlocked,
    // when given, receives for a run that replays whether its last state is deadlocked: no
    // jump set (as above, guards and target invariants included) can be taken there, now
    // or after any delay the invariants allow (none while an urgent jump can be taken).
    std::string Replay(const zones::STrace& trace, bool* deadlocked = nullptr) const;

  private:
    const CSystem& m_system;
};

// For EXPECT_TRUE / ASSERT_TRUE: success, or the replayer's message with the trace.
::testing::AssertionResult TraceReplays(const CSystem& system, const zones::STrace& trace);

// EXPECT_TRUE(TraceReplays(system, trace)).
void ExpectTraceReplays(const CSystem& system, const zones::STrace& trace);

// The trace as text, one line per step, for failure messages.
std::string DescribeTrace(const CSystem& system, const zones::STrace& trace);

}  // namespace tempa::test
