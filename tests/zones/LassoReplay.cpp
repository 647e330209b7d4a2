/*
 * Replays a trace against a copy of the model whose single property is the expected formula,
 * stopping at the first check that fails. The whole run comes first, then the deadlock atoms on
 * its last state, and for a lasso the prefixes ending inside the loop and the loop's closure.
 */
#include "zones/LassoReplay.h"

#include "zones/TraceReplayer.h"

namespace tempa::test {

namespace {

// For terms with deadlock atoms: the last state satisfies some term as a whole, its
// deadlock atom included (the replayer decides whether the state is deadlocked).
::testing::AssertionResult EndsInSomeTerm(const CSystem& system,
                                          const std::vector<zones::SQueryTerm>& terms,
                                          const zones::STrace& run) {
    bool anyDeadlockAtom = false;
    for (const zones::SQueryTerm& term : terms)
        for (const zones::SQueryAtom& a : term) anyDeadlockAtom |= a.kind == 4;
    // Without a deadlock atom, the caller's replay against all terms together has already settled
    // the last state.
    if (!anyDeadlockAtom) return ::testing::AssertionSuccess();
    CSystem copy = system;
    copy.PropNum = 1;
    for (const zones::SQueryTerm& term : terms) {
        // Each term is installed alone, so a successful replay and the deadlock flag speak about
        // the same term.
        copy.properties = {zones::PropertyOfTerms({term})};
        bool deadlocked = false;
        if (!CTraceReplayer(copy).Replay(run, &deadlocked).empty()) continue;
        bool matches = true;
        // A plain atom needs deadlocked true, a negated one false; equality with negated is
        // therefore the mismatch.
        for (const zones::SQueryAtom& a : term)
            if (a.kind == 4 && deadlocked == a.negated) matches = false;
        if (matches) return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "the last state satisfies no term with its deadlock atom:\n"
           << DescribeTrace(copy, run);
}

}  // namespace

::testing::AssertionResult QueryTraceReplays(const CSystem& system,
                                             const std::vector<zones::SQueryTerm>& holds,
                                             const zones::STrace& trace) {
    CSystem copy = system;
    copy.properties = {zones::PropertyOfTerms(holds)};
    copy.PropNum = 1;
    zones::STrace run = trace;
    // The copy holds one property, so the run must refer to number 1 whatever query it came from.
    run.property = 1;
    if (auto r = TraceReplays(copy, run); !r) return r;
    if (auto r = EndsInSomeTerm(system, holds, run); !r) return r;
    if (trace.loopStart < 0) return ::testing::AssertionSuccess();
    const size_t start = static_cast<size_t>(trace.loopStart);
    // Start 0 would leave no steps[start - 1] to compare the loop's end with.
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
