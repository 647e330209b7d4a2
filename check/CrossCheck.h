#pragma once
// CCrossCheck: after a completed delay-line check, the zone graph decides the same
// properties of the same model within a budget of its own, and every property on which
// the two engines disagree is named, with the zone graph's witness trace when it has one.
// It writes no file, shows no box and changes neither engine's verdicts; the front ends
// show what it reports (the command line on stderr, with exit status 4 when any property
// disagrees; the workbench in one box).

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "check/CheckRun.h"
#include "check/ZoneCheckRun.h"
#include "model/System.h"
#include "zones/Trace.h"

namespace tempa {

// The cross-check's own limits. Its time is at most what the delay-line generation took,
// and at least kCrossCheckMinSeconds.
inline constexpr uint64_t kCrossCheckMaxStates = 200'000;
inline constexpr uint64_t kCrossCheckMaxMemoryBytes = uint64_t{1024} << 20;
inline constexpr double kCrossCheckMinSeconds = 1.0;

struct SCrossCheckBudget {
    uint64_t maxStates = kCrossCheckMaxStates;            // stored symbolic states; 0: none
    uint64_t maxMemoryBytes = kCrossCheckMaxMemoryBytes;  // 0: none
    double minSeconds = kCrossCheckMinSeconds;
};

// Every text the cross-check reports, in one table. "%1", "%2", ... stand for the
// arguments in order.
enum class ECrossCheckText {
    Disagreement,  // Property No.%1: the delay-line generation says %2, the zone graph %3
    TraceHeader,   // the zone trace's first line, %1 its number of steps
    OutOfStates,   // %1 the state limit, %2 the properties left undecided
    OutOfMemory,   // %1 the memory budget in MB, %2 as above
    OutOfTime,     // %1 the seconds, %2 as above
    Cancelled,     // %1 the properties left undecided
    Undecided,     // %1 the properties left undecided (any other stop)
    Refused,       // %1 the zone engine's reason
    Incomplete,    // the delay-line generation did not complete
    Summary,       // %1 properties compared, %2 of them disagree
};
std::string CrossCheckText(ECrossCheckText id, const std::vector<std::string>& args = {});

struct SDisagreement {
    int property = 0;                    // counted from 1, in model order
    bool delayLine = false;              // the delay-line verdict: TRUE or FALSE
    bool zone = false;                   // the zone graph's verdict
    std::optional<zones::STrace> trace;  // the zone graph's witness, when it has one
};

struct SCrossCheckResult {
    bool searched = false;                     // the zone graph was searched
    int compared = 0;                          // properties decided by both engines
    std::vector<SDisagreement> disagreements;  // in property order
    std::vector<int> undecided;                // properties the zone graph left undecided (from 1)
    // "" or the one note of the run: out of budget, cancelled, refused, not run.
    std::string note;
    SZoneRunResult zone;  // the zone search's own result, traces included
};

class CCrossCheck {
  public:
    using FDecide = std::function<SZoneRunResult(const CSystem&, const SZoneRunOptions&)>;
    using FProgress = std::function<bool(uint64_t stored, uint64_t waiting)>;

    // decide is the zone graph's decision procedure (tests give their own).
    explicit CCrossCheck(FDecide decide = DecideOnZoneGraph) : m_decide(std::move(decide)) {}

    // Reads system (the model and properties the delay-line run read) and run (that
    // run's result); changes nothing of either.
    // - A run that did not read a valid model: nothing happens (searched false, no note).
    // - A generation that failed or was stopped: nothing is searched; note Incomplete.
    // - Otherwise the zone graph decides system within budget (maxStates,
    //   maxMemoryBytes, and max(minSeconds, run.genTime / 1000) seconds; progress is
    //   passed on, and false from it cancels). Each property of type 0 or 1 that both
    //   decided is compared; a different verdict is a disagreement. A property the zone
    //   graph left undecided is not compared; all of them are named in the one note (of
    //   the outcome that stopped the search). A refused model gives note Refused.
    SCrossCheckResult Run(const CSystem& system, const SCheckRunResult& run,
                          const SCrossCheckBudget& budget = {},
                          const FProgress& progress = {}) const;

    // The lines that name the disagreements, in property order: the Disagreement line,
    // then, when the zone graph has a trace, TraceHeader and the trace's lines (indented
    // by four blanks, at most maxSteps of them with "..." after; 0: all). No line feeds.
    static std::vector<std::string> DisagreementLines(const CSystem& system,
                                                      const SCrossCheckResult& result,
                                                      size_t maxSteps = 0);

  private:
    FDecide m_decide;
};

}  // namespace tempa
