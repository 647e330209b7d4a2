#include "zones/LassoReplay.h"

#include "zones/TraceReplayer.h"

namespace tempa::test {

::testing::AssertionResult QueryTraceReplays(const CSystem& system,
                                             const std::vector<zones::SQueryTerm>& holds,
                                             const zones::STrace& trace) {
    CSystem copy = system;
    copy.properties = {zones::PropertyOfTerms(holds)};
    copy.PropNum = 1;
    zones::STrace run = trace;
    run.property = 1;
    if (auto r = TraceReplays(copy, run); !r) return r;
    if (trace.loopStart < 0) return ::testing::AssertionSuccess();
    const size_t start = static_cast<size_t>(trace.loopStart);
    if (start == 0 || start >= trace.steps.size())
        return ::testing::AssertionFailure() << "loop start " << start << " outside the trace";
    // Every prefix that ends inside the loop replays too: its last state satisfies holds.
    for (size_t k = start; k + 1 < trace.steps.size(); ++k) {
        zones::STrace prefix = run;
        prefix.steps.resize(k + 1);
        if (auto r = TraceReplays(copy, prefix); !r) return r << " (loop state " << k + 1 << ")";
    }
    const zones::STraceStep& from = trace.steps[start - 1];
    const zones::STraceStep& to = trace.steps.back();
    if (from.locations != to.locations || from.values != to.values)
        return ::testing::AssertionFailure() << "the loop ends elsewhere than it starts:\n"
                                             << DescribeTrace(copy, run);
    return ::testing::AssertionSuccess();
}

}  // namespace tempa::test
