// The cross-check after the delay-line check, against the integer-time explorer: on the
// seeded random closed models it names exactly the properties on which the delay-line
// verdict differs from the explorer's; a small budget stops it and it says so.

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "check/CheckRun.h"
#include "check/CrossCheck.h"
#include "engine/StateSpace.h"
#include "platform/RecordingMessageBox.h"
#include "support/TestSupport.h"
#include "zones/IntegerExplorer.h"
#include "zones/RandomClosedModel.h"
#include "zones/TraceReplayer.h"

namespace tempa::test {
namespace {

constexpr uint64_t kModels = 300;

// One delay-line check run of a compiled model: its result and the model it read.
struct SDelayLineRun {
    CSystem system;
    CStateSpace space;
    int checked = 0;
    SCheckRunResult result;

    explicit SDelayLineRun(const std::string& objPath) {
        CRecordingMessageBox boxes;  // verdict boxes; the question is answered No
        CCheckRun run(system, space, checked);
        result = run.RunCheck(objPath);
    }
};

TEST(OracleCrossCheck, NamesExactlyWhereTheDelayLinesDifferFromTheExplorer) {
    CTempDir dir;
    int differing = 0;
    for (uint64_t seed = 1; seed <= kModels; ++seed) {
        const std::string name = "random" + std::to_string(seed);
        SCOPED_TRACE(name);
        const std::string path = dir.File(name + ".obj");
        WriteFile(path, CRandomClosedModel(seed).ObjText());
        SDelayLineRun delayLines(path);
        const CSystem& system = delayLines.system;
        ASSERT_TRUE(delayLines.result.generated);
        ASSERT_EQ(delayLines.result.verdicts.size(), system.properties.size());

        const SExplorerResult integer = CIntegerExplorer(system).Run();
        ASSERT_EQ(integer.refusal, "");
        std::set<int> expected;
        for (size_t i = 0; i < integer.verdicts.size(); ++i)
            if ((delayLines.result.verdicts[i] == 1) != integer.verdicts[i].holds)
                expected.insert(static_cast<int>(i + 1));
        differing += static_cast<int>(expected.size());

        const SCrossCheckResult cross = CCrossCheck().Run(system, delayLines.result);
        if (cross.zone.outcome == EZoneOutcome::Refused &&
            cross.zone.refusal == "The zone engine is not built yet.")
            GTEST_SKIP() << "the zone engine is not built yet: nothing to cross-check";
        ASSERT_TRUE(cross.searched);
        EXPECT_EQ(cross.note, "");
        EXPECT_EQ(cross.compared, static_cast<int>(system.properties.size()));
        std::set<int> named;
        for (const SDisagreement& d : cross.disagreements) {
            named.insert(d.property);
            const size_t i = static_cast<size_t>(d.property - 1);
            EXPECT_EQ(d.delayLine, delayLines.result.verdicts[i] == 1);
            EXPECT_EQ(d.zone, integer.verdicts[i].holds);
            EXPECT_EQ(d.trace.has_value(), d.zone == (system.properties[i].PropType == 0));
            if (d.trace) {
                EXPECT_TRUE(TraceReplays(system, *d.trace));
            }
        }
        EXPECT_EQ(named, expected);
    }
    RecordProperty("differing", differing);
}

// Fischer's protocol for 4 processes (examples/), checked by the delay-line generation.
class OracleCrossCheckBudget : public ::testing::Test {
  protected:
    void SetUp() override {
        const std::string examples = std::string(TEMPA_SOURCE_DIR) + "/examples/";
        CSystem compiled;
        ASSERT_EQ(CompileTchecker(m_dir.path(), "fischer4", ReadFile(examples + "fischer4.txt"),
                                  ReadFile(examples + "fischer4.pro"), compiled),
                  "");
        m_run = std::make_unique<SDelayLineRun>(m_dir.File("fischer4.obj"));
        ASSERT_TRUE(m_run->result.generated);
        m_full = CCrossCheck().Run(m_run->system, m_run->result);
        if (m_full.zone.outcome == EZoneOutcome::Refused)
            GTEST_SKIP() << "the zone engine refuses the model: " << m_full.zone.refusal;
        ASSERT_EQ(m_full.note, "");
        ASSERT_EQ(m_full.compared, 6);
    }

    // The budgeted run stopped before the end, named what it left undecided in its one
    // note, and compared only what it decided, as the full run decides it.
    void ExpectStoppedAndHonest(const SCrossCheckResult& cut, ECrossCheckText text,
                                const std::string& limit) const {
        ASSERT_TRUE(cut.searched);
        ASSERT_FALSE(cut.undecided.empty());
        std::string which = cut.undecided.size() == 1 ? "property " : "properties ";
        for (size_t i = 0; i < cut.undecided.size(); ++i)
            which += (i ? ", No." : "No.") + std::to_string(cut.undecided[i]);
        EXPECT_EQ(cut.note, CrossCheckText(text, {limit, which}));
        EXPECT_EQ(cut.compared + static_cast<int>(cut.undecided.size()), 6);
        EXPECT_LT(cut.zone.stats.visited, m_full.zone.stats.visited);
        for (const SDisagreement& d : cut.disagreements) {
            bool inFull = false;
            for (const SDisagreement& f : m_full.disagreements) inFull |= f.property == d.property;
            EXPECT_TRUE(inFull) << "property " << d.property;
        }
        for (int p : cut.undecided)
            for (const SDisagreement& d : cut.disagreements) EXPECT_NE(d.property, p);
    }

    CTempDir m_dir;
    std::unique_ptr<SDelayLineRun> m_run;
    SCrossCheckResult m_full;
};

TEST_F(OracleCrossCheckBudget, StateLimitIsHonoured) {
    SCrossCheckBudget budget;
    budget.maxStates = 10;
    const SCrossCheckResult cut = CCrossCheck().Run(m_run->system, m_run->result, budget);
    EXPECT_EQ(cut.zone.outcome, EZoneOutcome::StoppedStates);
    EXPECT_LE(cut.zone.stats.stored, 10u);
    ExpectStoppedAndHonest(cut, ECrossCheckText::OutOfStates, "10");
}

// The time budget is the larger of its minimum and the delay-line generation's time;
// with both next to nothing the zone graph stops at its first look at the clock.
TEST_F(OracleCrossCheckBudget, TimeBudgetIsHonoured) {
    SCheckRunResult quick = m_run->result;
    quick.genTime = 0;
    SCrossCheckBudget budget;
    budget.minSeconds = 1e-9;
    const SCrossCheckResult cut = CCrossCheck().Run(m_run->system, quick, budget);
    EXPECT_EQ(cut.zone.outcome, EZoneOutcome::StoppedTime);
    ExpectStoppedAndHonest(cut, ECrossCheckText::OutOfTime, "0");
}

}  // namespace
}  // namespace tempa::test
