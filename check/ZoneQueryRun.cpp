/*
 * Runs the zone engine's own queries behind the ordinary properties of a check run. The queries
 * are read once at construction, and every later step walks them in the same order, so a position
 * q stands for one query throughout. Deciding splits them in two: the deadlock queries share one
 * search over a copy of the system, while every other query gets a liveness search of its own.
 * Both ways fill one outcome per query, from which the verdicts are appended to the caller's
 * result. The check writer reads those verdicts back by index, so it must come after deciding.
 */
#include "check/ZoneQueryRun.h"

#include <cstdio>

#include "model/Profile.h"
#include "platform/MessageBox.h"
#include "zones/Deadlock.h"
#include "zones/Liveness.h"
#include "zones/TraceBuilder.h"

namespace tempa {

namespace {

constexpr const char* kEchoSection = "ZoneQuery";
constexpr const char* kCountKey = "Count";
constexpr const char* kTypeKey = "Type%d";
constexpr const char* kTextKey = "Text%d";
constexpr const char* kCheckSection = "Property";
constexpr const char* kQueryNumKey = "ZoneQueryNum";
constexpr const char* kPropTypeKey = "PropType%d";
constexpr const char* kPropResultKey = "PropResult%d";
// Indexed by a bool, so FALSE must stay at position 0.
constexpr const char* kResultText[2] = {"FALSE", "TRUE"};
constexpr const char* kReasonText = "Property No.%d: %s";
constexpr const char* kDiagonalRefusal =
    "deadlock is not decided on models with diagonal constraints (x - y compared with a "
    "constant)";

// Puts k into the one %d of format. The callers pass numbers counted from 1; text beyond 63
// characters is cut.
std::string Numbered(const char* format, size_t k) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, static_cast<int>(k));
    return buffer;
}

bool IsDeadlockQuery(int type) {
    return type == zones::kQueryReachDeadlock || type == zones::kQueryInvDeadlock;
}

}  // namespace

CZoneQueryRun::CZoneQueryRun(const std::string& modelPath)
    : m_queries(zones::ReadZoneQueries(modelPath)) {}

void CZoneQueryRun::Decide(const CSystem& system, const SZoneRunOptions& options,
                           SZoneRunResult& result) const {
    // Taken before anything is appended: after 3 properties first is 3, and query 0 is reported as
    // No.4.
    const size_t first = result.verdicts.size();
    std::vector<zones::SQueryOutcome> outcomes(m_queries.size());
    zones::SQueryLimits limits;
    limits.maxStates = options.maxStates;
    limits.maxSeconds = options.maxSeconds;
    zones::SQueryStatistics stats;

    // The deadlock queries share one search: one property per term (without its
    // deadlock atom), the atom's polarity kept with it.
    CSystem copy = system;
    // From here on a property index of a goal counts within the copy, not within system.
    copy.properties.clear();
    std::vector<zones::SDeadlockGoal> goals;
    for (size_t q = 0; q < m_queries.size(); ++q) {
        if (!IsDeadlockQuery(m_queries[q].type)) continue;
        for (const zones::SQueryTerm& term : m_queries[q].first) {
            // 0: the term has no deadlock atom; 1: a plain one; -1: a negated one.
            int polarity = 0;
            for (const zones::SQueryAtom& a : term)
                if (a.kind == 4) polarity = a.negated ? -1 : 1;
            // The index is the size before the push_back below, so the two statements cannot be
            // swapped. If query 0 has two terms and query 2 has one, the goals' query and property
            // pairs are (0,0), (0,1) and (2,2).
            goals.push_back(
                {static_cast<int>(q), static_cast<int>(copy.properties.size()), polarity});
            copy.properties.push_back(zones::PropertyOfTerms({term}));
        }
    }
    // PropNum repeats the size of the list and has to match it before the model is built from the
    // copy.
    copy.PropNum = static_cast<int>(copy.properties.size());
    bool anyDeadlock = false;
    for (const zones::SZoneQuery& q : m_queries) anyDeadlock |= IsDeadlockQuery(q.type);
    if (anyDeadlock) {
        const zones::CZoneModel model(copy);
        if (!model.Refusal().empty() || model.HasDiagonals()) {
            // When both reasons apply, the diagonal one is shown.
            const std::string why = model.HasDiagonals() ? kDiagonalRefusal : model.Refusal();
            for (size_t q = 0; q < m_queries.size(); ++q)
                if (IsDeadlockQuery(m_queries[q].type)) outcomes[q].refusal = why;
        } else {
            zones::CDeadlock deadlock(model);
            std::vector<bool> hit;
            std::vector<std::vector<int>> paths;
            std::vector<int> goal;
            const bool complete =
                deadlock.Search(goals, m_queries.size(), limits, hit, paths, goal, stats);
            const zones::CTraceBuilder builder(model);
            for (size_t q = 0; q < m_queries.size(); ++q) {
                if (!IsDeadlockQuery(m_queries[q].type)) continue;
                zones::SQueryOutcome& o = outcomes[q];
                if (!deadlock.Error().empty()) o.refusal = deadlock.Error();
                // A hit settles the query even if the search was cut short; a miss counts only
                // after a complete search without an error.
                o.decided = hit[q] || (complete && deadlock.Error().empty());
                // A hit makes a reachability query TRUE and an invariance query FALSE; without a
                // hit it is the other way round.
                o.holds = hit[q] == (m_queries[q].type == zones::kQueryReachDeadlock);
                if (!hit[q]) continue;
                // The run ends where the term holds: in a deadlocked (or live) valuation
                // when the term has a deadlock atom.
                const zones::SDeadlockGoal& g = goals[static_cast<size_t>(goal[q])];
                o.trace = builder.BuildTo(
                    g.property, paths[q],
                    [&](const int32_t* d, const zones::Bound* z, zones::Bound* piece) {
                        return deadlock.GoalHolds(g, d, z, piece);
                    });
            }
        }
    }
    for (size_t q = 0; q < m_queries.size(); ++q) {
        if (IsDeadlockQuery(m_queries[q].type)) continue;
        zones::CLiveness liveness(system, m_queries[q]);
        outcomes[q] = liveness.Decide(limits, stats);
    }
    for (size_t q = 0; q < m_queries.size(); ++q) {
        SZoneVerdict v;
        v.decided = outcomes[q].decided;
        // An invariance query whose search was cut short without a hit carries holds = true while
        // undecided, so holds is masked here.
        v.holds = outcomes[q].decided && outcomes[q].holds;
        v.queryType = m_queries[q].type;
        v.trace = std::move(outcomes[q].trace);
        if (v.trace) v.trace->property = static_cast<int>(first + q) + 1;
        result.verdicts.push_back(std::move(v));
        if (!outcomes[q].refusal.empty()) {
            char text[512];
            std::snprintf(text, sizeof text, kReasonText, static_cast<int>(first + q) + 1,
                          outcomes[q].refusal.c_str());
            InformationBox(text);
        }
    }
    // Added, not assigned: the result already carries the statistics of the property search.
    result.stats.stored += stats.stored;
    result.stats.visited += stats.visited;
    result.stats.timeMs += stats.timeMs;
}

bool CZoneQueryRun::WriteEcho(const std::string& echoPath) const {
    if (m_queries.empty()) return true;
    WriteProfileInt(kEchoSection, kCountKey, static_cast<int>(m_queries.size()), echoPath);
    for (size_t q = 0; q < m_queries.size(); ++q) {
        WriteProfileInt(kEchoSection, Numbered(kTypeKey, q + 1), m_queries[q].type, echoPath);
        WriteProfileString(kEchoSection, Numbered(kTextKey, q + 1), m_queries[q].text, echoPath);
    }
    return FlushProfile(echoPath);
}

bool CZoneQueryRun::WriteCheck(const std::string& checkPath, size_t properties,
                               const SZoneRunResult& result) const {
    if (m_queries.empty()) return true;
    WriteProfileInt(kCheckSection, kQueryNumKey, static_cast<int>(m_queries.size()), checkPath);
    for (size_t q = 0; q < m_queries.size(); ++q) {
        const size_t k = properties + q;
        // A run that ended before the queries were decided has fewer verdicts than k; the bounds
        // test turns those into FALSE.
        const bool holds = k < result.verdicts.size() && result.verdicts[k].holds;
        WriteProfileInt(kCheckSection, Numbered(kPropTypeKey, k + 1), m_queries[q].type, checkPath);
        WriteProfileString(kCheckSection, Numbered(kPropResultKey, k + 1), kResultText[holds],
                           checkPath);
    }
    return FlushProfile(checkPath);
}

}  // namespace tempa
