// A<>, E[] and leads-to on seeded random closed models (the generator's default sizes;
// the odd seeds' formulas compare clocks too): E[] chi is the negation of A<> not chi,
// widening chi keeps E[] true, a failing A<> psi makes true --> psi fail, phi --> psi
// agrees with A<> psi from every reachable phi-state, and every witness and
// counterexample lasso replays on exact rationals.

#include <gtest/gtest.h>

#include <deque>
#include <random>
#include <string>
#include <unordered_set>

#include "support/TestSupport.h"
#include "zones/LassoReplay.h"
#include "zones/Liveness.h"
#include "zones/RandomClosedModel.h"
#include "zones/ZoneFixture.h"
#include "zones/ZoneSemantics.h"

namespace tempa {
namespace {

constexpr uint64_t kSeeds = 300;

const test::SClosedModelShape kShape{};

// A random location, integer or (when clocks) clock atom of system.
zones::SQueryAtom RandomAtom(const CSystem& system, std::mt19937_64& rng, bool clocks) {
    zones::SQueryAtom a;
    a.negated = rng() % 3 == 0;
    if (clocks && system.ClockNumber > 0 && rng() % 4 == 0) {
        a.kind = 2;
        a.var = system.VarNumber + 1 +
                static_cast<int>(rng() % static_cast<uint64_t>(system.ClockNumber));
        a.rel = 1 + static_cast<int>(rng() % 6);
        a.num = static_cast<int>(rng() % 4);
        return a;
    }
    if (system.VarNumber > 0 && rng() % 3 == 0) {
        const int k = static_cast<int>(rng() % static_cast<uint64_t>(system.VarNumber));
        const CVariable& v = system.variables[static_cast<size_t>(k)];
        a.kind = 1;
        a.var = k + 1;
        a.rel = 1 + static_cast<int>(rng() % 6);
        a.num = v.Min + static_cast<int>(rng() % static_cast<uint64_t>(v.Max - v.Min + 1));
        return a;
    }
    const int p = static_cast<int>(rng() % static_cast<uint64_t>(system.ProcessNumber));
    const size_t locations = system.processes[static_cast<size_t>(p)].locations.size();
    a.kind = 3;
    a.var = p + 1;
    a.num = 1 + static_cast<int>(rng() % locations);
    return a;
}

// One or two terms of one or two atoms; clock atoms in the odd seeds' formulas.
std::vector<zones::SQueryTerm> RandomFormula(const CSystem& system, std::mt19937_64& rng,
                                             bool clocks) {
    std::vector<zones::SQueryTerm> terms(1 + rng() % 2);
    for (zones::SQueryTerm& t : terms)
        for (uint64_t k = 1 + rng() % 2; k > 0; --k) t.push_back(RandomAtom(system, rng, clocks));
    return terms;
}

zones::SQueryOutcome Decide(const CSystem& system, int type,
                            const std::vector<zones::SQueryTerm>& first,
                            const std::vector<zones::SQueryTerm>& second = {}) {
    zones::SZoneQuery q;
    q.type = type;
    q.text = "random";
    q.first = first;
    q.second = second;
    zones::SQueryStatistics stats;
    return zones::CLiveness(system, q).Decide({}, stats);
}

// A decided outcome whose trace is there exactly when expected and replays in holds.
void ExpectLasso(const CSystem& system, const zones::SQueryOutcome& o, bool traced,
                 const std::vector<zones::SQueryTerm>& holds, const std::string& where) {
    ASSERT_TRUE(o.decided) << where << ": " << o.refusal;
    ASSERT_EQ(o.trace.has_value(), traced) << where;
    if (!o.trace) return;
    EXPECT_GE(o.trace->loopStart, 1) << where;
    EXPECT_TRUE(test::QueryTraceReplays(system, holds, *o.trace)) << where;
}

// The random model of seed with its random formula chi.
void LoadRandom(const test::CTempDir& dir, uint64_t seed, CSystem& system, std::mt19937_64& rng,
                std::vector<zones::SQueryTerm>& chi) {
    test::ReadObjText(dir.path(), "m" + std::to_string(seed),
                      test::CRandomClosedModel(seed, kShape).ObjText(), system);
    rng.seed(seed);
    chi = RandomFormula(system, rng, seed % 2 == 1);
}

TEST(LivenessRandomModels, DualitiesHoldAndLassosReplay) {
    test::CTempDir dir;
    int held = 0, failed = 0;
    for (uint64_t seed = 1; seed <= kSeeds; ++seed) {
        CSystem system;
        std::mt19937_64 rng;
        std::vector<zones::SQueryTerm> chi;
        LoadRandom(dir, seed, system, rng, chi);
        const std::string where = "seed " + std::to_string(seed);

        // E[] chi and A<> not chi (whose kept formula is chi).
        const zones::SQueryOutcome always = Decide(system, zones::kQueryAlways, chi);
        ExpectLasso(system, always, always.holds, chi, where + " E[]");
        const zones::SQueryOutcome eventually = Decide(system, zones::kQueryEventually, chi);
        ExpectLasso(system, eventually, !eventually.holds, chi, where + " A<>");
        if (!always.decided || !eventually.decided) continue;
        EXPECT_NE(always.holds, eventually.holds) << where;
        (always.holds ? held : failed)++;

        // A run that stays in chi stays in chi or anything else.
        std::vector<zones::SQueryTerm> wider = chi;
        const std::vector<zones::SQueryTerm> extra = RandomFormula(system, rng, seed % 2 == 1);
        wider.insert(wider.end(), extra.begin(), extra.end());
        const zones::SQueryOutcome widened = Decide(system, zones::kQueryAlways, wider);
        ExpectLasso(system, widened, widened.holds, wider, where + " E[] wider");
        if (always.holds) {
            EXPECT_TRUE(widened.holds) << where;
        }

        // true --> not chi: the initial state is a reachable state, so a run from it that
        // stays in chi refutes the leads-to too. A lasso, when built, replays.
        const zones::SQueryOutcome leads =
            Decide(system, zones::kQueryLeadsTo, {zones::SQueryTerm{}}, chi);
        ASSERT_TRUE(leads.decided) << where << ": " << leads.refusal;
        if (!eventually.holds) {
            EXPECT_FALSE(leads.holds) << where;
        }
        if (leads.trace) {
            EXPECT_FALSE(leads.holds) << where;
            EXPECT_TRUE(test::QueryTraceReplays(system, chi, *leads.trace)) << where << " -->";
        }
    }
    // The random formulas give both verdicts.
    EXPECT_GT(held, 10);
    EXPECT_GT(failed, 10);
}

// Every FALSE leads-to comes with its lasso.
TEST(LivenessRandomModels, LeadsToFromTrueHasItsCounterexample) {
    test::CTempDir dir;
    for (uint64_t seed = 1; seed <= kSeeds; ++seed) {
        CSystem system;
        std::mt19937_64 rng;
        std::vector<zones::SQueryTerm> chi;
        LoadRandom(dir, seed, system, rng, chi);
        const std::string where = "seed " + std::to_string(seed);
        const zones::SQueryOutcome eventually = Decide(system, zones::kQueryEventually, chi);
        if (!eventually.decided) continue;
        // true --> not chi: the initial state is a reachable state, so a run from it that
        // stays in chi refutes the leads-to too.
        const zones::SQueryOutcome leads =
            Decide(system, zones::kQueryLeadsTo, {zones::SQueryTerm{}}, chi);
        ExpectLasso(system, leads, !leads.holds, chi, where + " -->");
        if (!eventually.holds) {
            EXPECT_FALSE(leads.holds) << where;
        }
    }
}

// phi --> psi (phi over locations and integers) holds exactly when A<> psi holds from
// every reachable phi-state: the reachable states by a breadth-first search with the
// extrapolation (psi's constants among the bounds), A<> psi started in each.
TEST(LivenessRandomModels, LeadsToAgreesWithEventuallyFromEveryPhiState) {
    test::CTempDir dir;
    int held = 0, failed = 0;
    for (uint64_t seed = 1; seed <= kSeeds; ++seed) {
        CSystem system;
        std::mt19937_64 rng;
        std::vector<zones::SQueryTerm> chi;  // not psi
        LoadRandom(dir, seed, system, rng, chi);
        const std::vector<zones::SQueryTerm> phi = RandomFormula(system, rng, false);
        const std::string where = "seed " + std::to_string(seed);
        const zones::SQueryOutcome leads = Decide(system, zones::kQueryLeadsTo, phi, chi);
        ExpectLasso(system, leads, !leads.holds, chi, where + " -->");

        CSystem copy = system;
        copy.properties = {zones::PropertyOfTerms(phi), zones::PropertyOfTerms(chi)};
        copy.PropNum = 2;
        const zones::CZoneModel model(copy);
        const zones::CZoneSemantics semantics(model);
        zones::SZoneQuery eventually;
        eventually.type = zones::kQueryEventually;
        eventually.first = chi;
        zones::CLiveness from(system, eventually);
        const int n = model.Dim();
        const size_t dsize = static_cast<size_t>(model.DiscreteSize());
        std::vector<int32_t> d(dsize), nd(dsize);
        std::vector<zones::Bound> z(static_cast<size_t>(n * n)), nz(z.size());
        std::unordered_set<std::string> seen;
        std::deque<std::pair<std::vector<int32_t>, std::vector<zones::Bound>>> waiting;
        bool all = true;
        auto visit = [&](const std::vector<int32_t>& vd, std::vector<zones::Bound>& vz) {
            zones::dbm::ExtrapolateLU(vz.data(), n, model.Maximum().data(), model.Maximum().data());
            std::string key(reinterpret_cast<const char*>(vd.data()), dsize * sizeof(int32_t));
            key.append(reinterpret_cast<const char*>(vz.data()), vz.size() * sizeof(zones::Bound));
            if (!seen.insert(key).second) return;
            if (semantics.Hit(0, vd.data(), vz.data())) {
                zones::SQueryStatistics stats;
                const zones::SQueryOutcome o = from.DecideFrom(vd.data(), vz.data(), {}, stats);
                ASSERT_TRUE(o.decided) << where;
                all = all && o.holds;
            }
            waiting.push_back({vd, vz});
        };
        if (semantics.Initial(d.data(), z.data())) visit(d, z);
        while (!waiting.empty() && !::testing::Test::HasFatalFailure()) {
            const auto [sd, sz] = waiting.front();
            waiting.pop_front();
            for (int p = 0; p < model.Processes(); ++p)
                for (int t : model.Started(p, sd[static_cast<size_t>(p)] - 1)) {
                    if (!semantics.Enabled(sd.data(), t) ||
                        !semantics.Successor(sd.data(), sz.data(), t, nd.data(), nz.data()))
                        continue;
                    visit(nd, nz);
                }
        }
        EXPECT_EQ(leads.holds, all) << where;
        (leads.holds ? held : failed)++;
    }
    EXPECT_GT(held, 10);
    EXPECT_GT(failed, 10);
}

}  // namespace
}  // namespace tempa
