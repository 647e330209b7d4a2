// The cross-check's comparison, budget and notes, over a zone-graph decision given by the
// test, and the trace texts both front ends show.

#include <gtest/gtest.h>

#include "check/CrossCheck.h"
#include "check/HandModel.h"
#include "check/TraceText.h"

namespace tempa {
namespace {

// Sets the type and leaves the terms empty. That is enough here, because the verdicts on both
// sides are supplied by the tests and no property is evaluated.
CProperty Property(int type) {
    CProperty p;
    p.PropType = type;
    return p;
}

// The hand model with a jump a -> b and the properties of types.
CSystem Model(std::initializer_list<int> types) {
    // HandSystem has no jumps of its own. From and To count locations from 1, while the trace
    // steps in these tests count from 0, so this jump, 1 to 2, is {0, 0, 0} in a trace: process 0,
    // location 0, jump 0.
    CSystem s = test::HandSystem();
    CJump jump;
    jump.From = 1;
    jump.To = 2;
    s.processes[0].locations[0].jumps = {jump};
    for (int type : types) s.properties.push_back(Property(type));
    s.PropNum = static_cast<int>(s.properties.size());
    return s;
}

// A generation that ran to its end. In verdicts 1 stands for TRUE and 0 for FALSE, in property
// order; genTime is in milliseconds, so 7500 gives the 7.5 s the budget test expects.
SCheckRunResult Completed(std::vector<int> verdicts, int genTime = 0) {
    SCheckRunResult run;
    run.modelOpened = true;
    run.generated = true;
    run.nodes = 5;
    run.genTime = genTime;
    run.verdicts = std::move(verdicts);
    return run;
}

SZoneVerdict Decided(bool holds, bool traced = false) {
    SZoneVerdict v;
    v.decided = true;
    v.holds = holds;
    if (traced) {
        // Two steps: the start in location a with both clocks at 0, then a delay of 3/2 and the
        // jump to b. The jump resets nothing, so both clocks end at 3/2. The fractions let the
        // tests see that values are printed exactly.
        zones::STrace trace;
        zones::STraceStep start;
        start.locations = {0};
        start.values = {0};
        start.clocks = {zones::MakeRational(0, 1), zones::MakeRational(0, 1)};
        zones::STraceStep step;
        step.delay = zones::MakeRational(3, 2);
        step.jumps = {{0, 0, 0}};
        step.locations = {1};
        step.values = {0};
        step.clocks = {zones::MakeRational(3, 2), zones::MakeRational(3, 2)};
        trace.steps = {start, step};
        v.trace = trace;
    }
    return v;
}

// A decision that returns result and keeps what it was asked.
struct SFakeZone {
    SZoneRunResult result;
    int calls = 0;
    SZoneRunOptions options;

    // The lambda holds this, so the SFakeZone must outlive the CCrossCheck made here. It reads
    // result when called, and the copy it keeps in options can be inspected after Run has
    // returned.
    CCrossCheck Check() {
        return CCrossCheck([this](const CSystem&, const SZoneRunOptions& o) {
            ++calls;
            options = o;
            return result;
        });
    }
};

TEST(CrossCheck, NamesExactlyThePropertiesThatDisagree) {
    const CSystem system = Model({0, 1, 0, 1});
    SFakeZone zone;
    zone.result.outcome = EZoneOutcome::Complete;
    // The generation says 1 for all four, so the two false verdicts, 2 and 3, are the
    // disagreements. Property 1 carries a trace too but agrees, so its trace must not turn up in
    // the result. Of the two that disagree, just property 2 has one.
    zone.result.verdicts = {Decided(true, true), Decided(false, true), Decided(false),
                            Decided(true)};
    // 1 and 4 agree; 2 says TRUE where the zone graph says FALSE; 3 the other way.
    const SCrossCheckResult r = zone.Check().Run(system, Completed({1, 1, 1, 1}));
    EXPECT_TRUE(r.searched);
    EXPECT_EQ(r.compared, 4);
    // ASSERT rather than EXPECT, since the lines below index into the vector.
    ASSERT_EQ(r.disagreements.size(), 2u);
    EXPECT_EQ(r.disagreements[0].property, 2);
    EXPECT_TRUE(r.disagreements[0].delayLine);
    EXPECT_FALSE(r.disagreements[0].zone);
    EXPECT_TRUE(r.disagreements[0].trace.has_value());
    EXPECT_EQ(r.disagreements[1].property, 3);
    EXPECT_FALSE(r.disagreements[1].trace.has_value());
    EXPECT_EQ(r.note, "");
    EXPECT_TRUE(r.undecided.empty());

    const std::vector<std::string> lines = CCrossCheck::DisagreementLines(system, r);
    const std::vector<std::string> expected = {
        "Property No.2: the delay-line generation says TRUE, the zone graph FALSE",
        "  zone trace (2 steps):",
        "    0: start; P.a; v=0; x=0, y=0",
        "    1: delay 3/2, P: a -> b; P.b; v=0; x=3/2, y=3/2",
        "Property No.3: the delay-line generation says TRUE, the zone graph FALSE",
    };
    EXPECT_EQ(lines, expected);
    // A box shows at most so many steps of each trace.
    const std::vector<std::string> shortened = CCrossCheck::DisagreementLines(system, r, 1);
    // With a limit of one step, property 2 keeps its heading, the trace title and step 0, then
    // "..." replaces step 1. The line for property 3 makes five.
    EXPECT_EQ(shortened[3], "    ...");
    EXPECT_EQ(shortened.size(), 5u);
}

TEST(CrossCheck, BudgetIsItsOwnLimitAndTheGenerationTime) {
    const CSystem system = Model({0});
    const struct {
        int genTime;
        // The time budget is the generation's own time with a floor of one second: 400 ms is
        // raised to 1.0 s, 1000 ms is exactly the floor, and 7500 ms passes through as 7.5 s.
        double seconds;
    } cases[] = {{0, 1.0}, {400, 1.0}, {1000, 1.0}, {7500, 7.5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.genTime);
        SFakeZone zone;
        zone.result.verdicts = {Decided(true)};
        SCrossCheckBudget budget;
        // Arbitrary small values, unlike the defaults checked at the end, so a budget that was not
        // passed on would show.
        budget.maxStates = 123;
        budget.maxMemoryBytes = 456;
        bool progressCalled = false;
        zone.Check().Run(system, Completed({1}, c.genTime), budget, [&](uint64_t, uint64_t) {
            progressCalled = true;
            return true;
        });
        EXPECT_EQ(zone.calls, 1);
        EXPECT_DOUBLE_EQ(zone.options.maxSeconds, c.seconds);
        EXPECT_EQ(zone.options.maxStates, 123u);
        EXPECT_EQ(zone.options.maxMemoryBytes, 456u);
        EXPECT_FALSE(zone.options.depthFirst);
        // Stops the test here if no callback was passed on, as the next step calls it.
        ASSERT_TRUE(zone.options.progress);
        // Calls the kept copy after Run is over, which works because progressCalled is still in
        // scope.
        zone.options.progress(1, 1);
        EXPECT_TRUE(progressCalled);
    }
    // The defaults.
    SFakeZone zone;
    zone.result.verdicts = {Decided(true)};
    zone.Check().Run(system, Completed({1}));
    EXPECT_EQ(zone.options.maxStates, kCrossCheckMaxStates);
    EXPECT_EQ(zone.options.maxMemoryBytes, kCrossCheckMaxMemoryBytes);
}

TEST(CrossCheck, OneNoteForWhatTheZoneGraphLeftUndecided) {
    const CSystem system = Model({0, 0, 1});
    // The numbers in the notes come from the budget in force: the default state and memory limits,
    // and 2.5 s from the 2500 ms generation time passed below.
    const struct {
        EZoneOutcome outcome;
        const char* note;
    } cases[] = {
        {EZoneOutcome::StoppedStates,
         "Cross-check: the zone graph reached its limit of 200000 stored states before "
         "deciding properties No.2, No.3; not compared."},
        {EZoneOutcome::StoppedMemory,
         "Cross-check: the zone graph reached its memory budget of 1024 MB before deciding "
         "properties No.2, No.3; not compared."},
        {EZoneOutcome::StoppedTime,
         "Cross-check: the zone graph used its time budget of 2.5 s before deciding "
         "properties No.2, No.3; not compared."},
        {EZoneOutcome::Cancelled,
         "Cross-check: cancelled before the zone graph decided properties No.2, No.3; not "
         "compared."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.note);
        SFakeZone zone;
        zone.result.outcome = c.outcome;
        // Property 1 was decided before the stop (and disagrees); 2 and 3 were not.
        zone.result.verdicts = {Decided(false), SZoneVerdict(), SZoneVerdict()};
        // A search that stops early does not discard what it had decided: property 1 is still
        // compared and reported, while the note and the undecided list name 2 and 3.
        const SCrossCheckResult r = zone.Check().Run(system, Completed({1, 0, 1}, 2500));
        EXPECT_EQ(r.note, c.note);
        EXPECT_EQ(r.undecided, (std::vector<int>{2, 3}));
        EXPECT_EQ(r.compared, 1);
        ASSERT_EQ(r.disagreements.size(), 1u);
        EXPECT_EQ(r.disagreements[0].property, 1);
    }
    // One undecided property; a zone result shorter than the properties.
    SFakeZone zone;
    // Two verdicts for three properties: the missing third must count as undecided rather than be
    // read past the end. The note then uses the singular, "property No.3".
    zone.result.outcome = EZoneOutcome::StoppedStates;
    zone.result.verdicts = {Decided(true), Decided(false)};
    const SCrossCheckResult r = zone.Check().Run(system, Completed({1, 0, 1}));
    EXPECT_EQ(r.note,
              "Cross-check: the zone graph reached its limit of 200000 stored states before "
              "deciding property No.3; not compared.");
}

TEST(CrossCheck, NotRunWhereThereIsNothingToCompare) {
    const CSystem system = Model({0, 2});
    SCheckRunResult unread;
    // Completed sets modelOpened and generated, so modelInvalid alone has to prevent the
    // comparison. In the same way stopped and failed below carry full verdicts and differ from a
    // good run by one flag.
    SCheckRunResult invalid = Completed({});
    invalid.modelInvalid = true;
    SCheckRunResult stopped = Completed({1, 0});
    stopped.stopped = true;
    SCheckRunResult failed = Completed({1, 0});
    failed.generated = false;
    // In none of these cases may the zone decision be called. An unread or invalid model leaves
    // the note empty, while a generation that did not complete gets a note saying so.
    const struct {
        const char* what;
        SCheckRunResult run;
        const char* note;
    } cases[] = {
        {"unreadable", unread, ""},
        {"invalid", invalid, ""},
        {"stopped", stopped, "Cross-check not run: the delay-line generation did not complete."},
        {"failed", failed, "Cross-check not run: the delay-line generation did not complete."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SFakeZone zone;
        const SCrossCheckResult r = zone.Check().Run(system, c.run);
        EXPECT_EQ(zone.calls, 0);
        EXPECT_FALSE(r.searched);
        EXPECT_EQ(r.note, c.note);
        EXPECT_TRUE(r.disagreements.empty());
    }

    // A refused model: its reason, nothing compared.
    SFakeZone refused;
    // Here the decision is called and itself declines. Its reason is placed unchanged after
    // "Cross-check not run: ".
    refused.result.outcome = EZoneOutcome::Refused;
    refused.result.refusal = "Location P.a: x + y <= 3 is not a zone constraint.";
    const SCrossCheckResult r = refused.Check().Run(system, Completed({1, 0}));
    EXPECT_EQ(r.note, "Cross-check not run: Location P.a: x + y <= 3 is not a zone constraint.");
    EXPECT_EQ(r.compared, 0);

    // A property of another type has no verdict to compare, and is not "undecided".
    SFakeZone zone;
    // Property 2 has type 2. Its zone verdict is undecided, yet it must appear neither in compared
    // nor in undecided, and so it causes no note.
    zone.result.verdicts = {Decided(true), SZoneVerdict()};
    const SCrossCheckResult typed = zone.Check().Run(system, Completed({1, 0}));
    EXPECT_EQ(typed.compared, 1);
    EXPECT_TRUE(typed.undecided.empty());
    EXPECT_EQ(typed.note, "");
}

TEST(TraceText, NamesWhatItCanAndNumbersTheRest) {
    const CSystem system = Model({});
    const CTraceText text(system);
    // Indices count from 0 but are shown from 1 when no name is found: location 7 becomes #8,
    // process 3 becomes #4 and -1 becomes #0. An unknown process or location also leaves the
    // target unknown, hence "?". The -1 row checks that negative indices are not used to read the
    // model.
    const struct {
        zones::STraceJump jump;
        const char* name;
    } jumps[] = {
        {{0, 0, 0}, "P: a -> b"},      {{0, 0, 1}, "P: a -> ?"},  // no such jump
        {{0, 7, 0}, "P: #8 -> ?"},                                // no such location
        {{3, 0, 0}, "#4: #1 -> ?"},                               // no such process
        {{-1, -1, -1}, "#0: #0 -> ?"},
    };
    for (const auto& c : jumps) EXPECT_EQ(text.JumpName(c.jump), c.name);

    zones::STraceStep step;
    step.delay = zones::MakeRational(7, 3);
    step.jumps = {{0, 0, 0}, {0, 0, 0}};
    // Each list runs one entry past the model, which has one process, one integer variable and two
    // clocks. The extra entry is numbered by its place in its own list, so the third clock is #3,
    // not a variable id. A whole number such as 6/1 prints without its denominator.
    step.locations = {2, 5};
    step.values = {4, 9};
    step.clocks = {zones::MakeRational(1, 2), zones::MakeRational(-1, 4),
                   zones::MakeRational(6, 1)};
    const CTraceText::SCells cells = text.Cells(step);
    EXPECT_EQ(cells.delay, "7/3");
    EXPECT_EQ(cells.jumps, "P: a -> b, P: a -> b");
    EXPECT_EQ(cells.locations, "P.c, #2.#6");
    EXPECT_EQ(cells.values, "v=4, #2=9");
    EXPECT_EQ(cells.clocks, "x=1/2, y=-1/4, #3=6");

    // A model without integer variables or clocks leaves those parts out of a line.
    zones::STrace trace;
    zones::STraceStep only;
    only.locations = {0};
    // The model still has v, x and y; it is the steps' empty lists that drop those parts. Step 0
    // reads "start" where later steps give a delay, and step 1 has no jumps, so its line goes from
    // the delay straight to the location.
    trace.steps = {only, only};
    trace.steps[1].delay = zones::MakeRational(5, 1);
    EXPECT_EQ(text.Lines(trace), (std::vector<std::string>{"0: start; P.a", "1: delay 5; P.a"}));
}

}  // namespace
}  // namespace tempa
