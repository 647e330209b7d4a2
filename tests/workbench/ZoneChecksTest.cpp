// The zone-graph parts of 模型检测(&M): the two checkable actions and their settings, the
// zone-graph check and 检测性质 over its kept graph, the cross-check's box after a
// delay-line check, and the trace table of the "其它" tab.

#include <QComboBox>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QProgressDialog>
#include <QSettings>
#include <QStatusBar>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include "WorkbenchTestSupport.h"
#include "platform/RecordingMessageBox.h"
#include "support/TestSupport.h"
#include "workbench/CheckRunner.h"
#include "workbench/OtherInfoView.h"
#include "workbench/TraceView.h"

using namespace tempa;

namespace {

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

// rfind with position 0 matches only at the start of a text, so a cross-check box that mentions a
// property further in is not taken for a verdict. The order of the boxes is kept.
std::vector<std::string> Verdicts(const std::vector<std::string>& infos) {
    std::vector<std::string> verdicts;
    for (const std::string& text : infos)
        if (text.rfind("OK,Property No.", 0) == 0) verdicts.push_back(text);
    return verdicts;
}

// The hand-made model that the table test's traces name: P (a, b), Q (c); i; x, y.
CSystem Names() {
    CSystem s;
    for (const char* name : {"i", "x", "y"}) {
        CVariable v;
        v.Name = name;
        // The list is empty only for the first name, so i gets type 0 and x and y get type 1. The
        // table shows i under variables and the other two under clocks.
        v.Type = s.variables.empty() ? 0 : 1;
        s.variables.push_back(v);
    }
    CProcess p, q;
    p.Name = "P";
    q.Name = "Q";
    CLocation a, b, c;
    a.Name = "a";
    b.Name = "b";
    c.Name = "c";
    CJump ab;
    // Jump targets count from 1, so 2 means b, while the locations of a trace step count from 0,
    // where b is 1.
    ab.To = 2;
    // Each part is complete before it is put into its owner; a later change to a or p would not
    // reach s.
    a.jumps = {ab};
    p.locations = {a, b};
    q.locations = {c};
    s.processes = {p, q};
    return s;
}

// Builds a step in which only P, i and x vary: Q stays at its single location, index 0, and y
// stays 0. The clocks stand in the order of the model, x before y.
zones::STraceStep Step(zones::SRational delay, std::vector<zones::STraceJump> jumps, int pAt, int i,
                       zones::SRational x) {
    zones::STraceStep step;
    step.delay = delay;
    step.jumps = std::move(jumps);
    step.locations = {pAt, 0};
    step.values = {i};
    step.clocks = {x, zones::MakeRational(0, 1)};
    return step;
}

}  // namespace

class ZoneChecks : public QObject {
    Q_OBJECT
  private:
    // Shared by all slots. Open writes its fixture anew each time, but whatever else a slot leaves
    // beside a model is still there for the next one.
    test::CTempDir m_dir;

    // A copy of a cross-check fixture, opened in frame.
    std::string Open(CMainFrame& frame, const char* name) {
        const std::string model = m_dir.File(name);
        test::WriteFile(model, test::ReadFile(test::Fixture(std::string("crosscheck/") + name)));
        frame.OpenDocumentFile(Q(model));
        return model;
    }

  private Q_SLOTS:
    void initTestCase() { test::UseTestSettings(); }
    // Qt runs this before every slot, so each starts with the defaults: delay-line generation with
    // the cross-check on. A slot that wants something else sets the value before MakeFrame, since
    // the window reads it at its start.
    void init() { QSettings().clear(); }

    void ActionsAreCheckableAndRemembered() {
        {
            // The inner block destroys this window before the settings are read back below.
            auto frame = test::MakeFrame();
            frame->OnFileNew();
            // By default: the delay-line generation, with the cross-check.
            QVERIFY(!test::Checked(*frame, ID_CHECK_ZONES));
            QVERIFY(test::Checked(*frame, ID_CHECK_CROSS));
            QVERIFY(test::Enabled(*frame, ID_CHECK_ZONES));
            QVERIFY(test::Enabled(*frame, ID_CHECK_CROSS));
            for (QAction* a : frame->CommandActions(ID_CHECK_ZONES)) QVERIFY(a->isCheckable());

            // The zone engine goes on, off, on, off by the trigger and on again, so it ends as
            // true. The cross-check ignores the command sent while it is disabled and takes the
            // next one, so it ends as false.
            frame->OnCommand(ID_CHECK_ZONES);
            QVERIFY(test::Checked(*frame, ID_CHECK_ZONES));
            // The cross-check follows a delay-line check only; it keeps its mark.
            QVERIFY(!test::Enabled(*frame, ID_CHECK_CROSS));
            QVERIFY(test::Checked(*frame, ID_CHECK_CROSS));
            frame->OnCommand(ID_CHECK_CROSS);  // disabled: nothing happens
            QVERIFY(frame->Checks().CrossCheckOn());
            // The zone engine has to be off again before the cross-check can be switched.
            frame->OnCommand(ID_CHECK_ZONES);
            frame->OnCommand(ID_CHECK_CROSS);
            QVERIFY(!test::Checked(*frame, ID_CHECK_CROSS));
            frame->OnCommand(ID_CHECK_ZONES);
            // Triggered from the menu, the action's own toggle and the setting agree.
            frame->CommandActions(ID_CHECK_ZONES).first()->trigger();
            QVERIFY(!test::Checked(*frame, ID_CHECK_ZONES));
            QVERIFY(!frame->Checks().ZoneEngine());
            frame->OnCommand(ID_CHECK_ZONES);
        }
        // A new window (a new start) reads them back.
        QCOMPARE(QSettings().value("Check/ZoneEngine").toBool(), true);
        QCOMPARE(QSettings().value("Check/CrossCheck").toBool(), false);
        auto frame = test::MakeFrame();
        QVERIFY(test::Checked(*frame, ID_CHECK_ZONES));
        QVERIFY(!test::Checked(*frame, ID_CHECK_CROSS));
        QVERIFY(frame->Checks().ZoneEngine());
    }

    void TraceTableShowsAStepPerRowForTheChosenProperty() {
        CTraceView view;
        QCOMPARE(view.Table()->columnCount(), 6);
        const QStringList headings = {"步骤", "延迟", "跳转", "位置", "变量", "时钟"};
        for (int c = 0; c < 6; ++c)
            QCOMPARE(view.Table()->horizontalHeaderItem(c)->text(), headings[c]);
        QCOMPARE(view.Note(), QString("没有轨迹"));
        QVERIFY(!view.PropertyList()->isEnabled());

        // The property numbers 2 and 5 differ from the list positions 0 and 1, so mixing up the
        // two would fail the checks below.
        zones::STrace two, five;
        two.property = 2;
        // The first step is the start state, with no delay and no jump. In the second, the jump's
        // indices are all 0 and name P, its location a and the jump to b.
        two.steps = {Step({}, {}, 0, 0, {}),
                     Step(zones::MakeRational(1, 2), {{0, 0, 0}}, 1, 3, zones::MakeRational(1, 2))};
        five.property = 5;
        five.steps = {Step({}, {}, 0, 0, {})};
        view.ShowTraces(Names(), {two, five}, "2 条区域图轨迹");
        QCOMPARE(view.Note(), QString("2 条区域图轨迹"));
        QCOMPARE(view.TraceCount(), 2);
        QCOMPARE(view.PropertyList()->count(), 2);
        QCOMPARE(view.PropertyList()->itemText(0), QString("性质 2"));
        QCOMPARE(view.PropertyList()->itemText(1), QString("性质 5"));
        QCOMPARE(view.TraceProperty(1), 5);
        QCOMPARE(view.Table()->rowCount(), 2);
        // This is the second step of property 2: after a delay of 1/2, P moves from a to b while Q
        // stays in c, and x has reached 1/2.
        const QStringList second = {"1", "1/2", "P: a -> b", "P.b, Q.c", "i=3", "x=1/2, y=0"};
        for (int c = 0; c < 6; ++c) QCOMPARE(view.Table()->item(1, c)->text(), second[c]);
        // The start state was reached by no jump, so its cell is empty.
        QCOMPARE(view.Table()->item(0, 2)->text(), QString());
        // Choosing the property in the list shows its trace.
        view.PropertyList()->setCurrentIndex(1);
        QCOMPARE(view.Table()->rowCount(), 1);
        // Selecting from code has to move the list's choice along with the table, just as choosing
        // in the list refills the table.
        view.SelectTrace(0);
        QCOMPARE(view.PropertyList()->currentIndex(), 0);
        QCOMPARE(view.Table()->rowCount(), 2);
        view.SelectTrace(7);  // outside the list: nothing changes
        QCOMPARE(view.Table()->rowCount(), 2);

        // A note replaces the traces: the list and the table are emptied with it, so no old trace
        // stands beside the new text.
        view.ShowNote("Cross-check not run: x");
        QCOMPARE(view.TraceCount(), 0);
        QCOMPARE(view.Table()->rowCount(), 0);
        QCOMPARE(view.Note(), QString("Cross-check not run: x"));
    }

    void WithoutTheCrossCheckOnlyTheVerdictBoxes() {
        QSettings().setValue("Check/CrossCheck", false);
        CRecordingMessageBox boxes;
        auto frame = test::MakeFrame();
        Open(*frame, "k4.obj");
        frame->OnCommand(ID_CHECK_STATESPACE);
        // Three boxes in all and three verdicts among them leave no room for a cross-check box.
        QCOMPARE(boxes.infos.size(), size_t{3});
        QCOMPARE(Verdicts(boxes.infos).size(), size_t{3});
        QVERIFY(!frame->Checks().LastCrossCheck().searched);
        // The status text is searched for the cross-check in both Chinese and English.
        const QString status = frame->m_wndStatusBar->currentMessage();
        QVERIFY2(!status.contains("交叉检验") && !status.contains("Cross-check"),
                 qPrintable(status));
    }

    void CrossCheckNamesTheDisagreementsInOneBox() {
        CRecordingMessageBox boxes;
        auto frame = test::MakeFrame();
        Open(*frame, "k4.obj");
        frame->OnCommand(ID_CHECK_STATESPACE);
        // The verdict boxes as specified, then one more.
        const std::vector<std::string> delayLine = {
            "OK,Property No.1-FALSE", "OK,Property No.2-TRUE", "OK,Property No.3-TRUE"};
        QCOMPARE(Verdicts(boxes.infos), delayLine);
        QCOMPARE(boxes.infos.size(), size_t{4});
        const std::string& box = boxes.infos.back();
        // A result of 0 means that the box begins with property 1. Property 3 must start a line of
        // its own, while on property 2 both methods say TRUE.
        QVERIFY2(box.find("Property No.1: the delay-line generation says FALSE, the zone graph "
                          "TRUE") == 0,
                 box.c_str());
        QVERIFY2(box.find("\nProperty No.3: the delay-line generation says TRUE, the zone graph "
                          "FALSE") != std::string::npos,
                 box.c_str());
        QVERIFY2(box.find("zone trace (") != std::string::npos, box.c_str());
        // The stored verdicts remain those of the delay-line generation, with 0 for FALSE and 1
        // for TRUE; the zone graph's different results do not replace them.
        QCOMPARE(frame->LastCheck().verdicts, (std::vector<int>{0, 1, 1}));
        QVERIFY(frame->m_wndStatusBar->currentMessage().contains("交叉检验：3 个性质中 2 个"));
        // The zone traces are in the "其它" tab.
        QVERIFY(frame->m_pOtherView->isVisibleTo(frame.get()));
        // Every E<> TRUE and every A[] FALSE of the zone graph has one.
        QCOMPARE(frame->m_pOtherView->TraceCount(), 3);
        // The zone graph finds properties 1 and 2 TRUE and 3 FALSE, and each of the three has a
        // trace, so position 0 is property 1 and position 2 is property 3.
        QCOMPARE(frame->m_pOtherView->TraceProperty(0), 1);
        QCOMPARE(frame->m_pOtherView->TraceProperty(2), 3);
        QVERIFY(frame->m_pOtherView->Table()->rowCount() >= 2);
        // 检测性质 over the delay-line nodes: no cross-check.
        frame->OnCommand(ID_CHECK_PROPERTY);
        // The four boxes from before and three new verdicts make 7; an eighth would be a second
        // cross-check.
        QCOMPARE(boxes.infos.size(), size_t{7});
    }

    void ZoneCheckAndCheckPropertiesOverItsGraph() {
        QSettings().setValue("Check/ZoneEngine", true);
        CRecordingMessageBox boxes;
        // The check asks one question, and this No is its answer.
        boxes.answers = {EAnswer::No};
        auto frame = test::MakeFrame();
        const std::string model = Open(*frame, "k4.obj");
        // There is nothing to decide over until a check has kept its graph.
        QVERIFY(!test::Enabled(*frame, ID_CHECK_PROPERTY));
        frame->OnCommand(ID_CHECK_STATESPACE);
        const std::vector<std::string> zone = {"OK,Property No.1-TRUE", "OK,Property No.2-TRUE",
                                               "OK,Property No.3-FALSE"};
        // The whole list is compared, not just the verdicts, so a cross-check box after a zone
        // check would fail here.
        QCOMPARE(boxes.infos, zone);
        QCOMPARE(boxes.questions.size(), size_t{1});
        QVERIFY(frame->Checks().LastRunZones());
        QVERIFY(test::ReadFile(model + "--check.txt").find("PropResult1=TRUE") !=
                std::string::npos);
        QVERIFY(frame->m_wndStatusBar->currentMessage().startsWith("区域图检测完成"));
        QCOMPARE(frame->m_pOtherView->TraceCount(), 3);
        QCOMPARE(frame->m_pOtherView->Note(), QString("3 条区域图轨迹"));
        QVERIFY(frame->m_pOtherView->isVisibleTo(frame.get()));
        QCOMPARE(frame->m_pOtherView->Table()->item(0, 3)->text(), QString("P.l0"));

        // 检测性质 decides over the kept zone graph, even with the setting changed since.
        QVERIFY(test::Enabled(*frame, ID_CHECK_PROPERTY));
        // This switches the setting back to delay-line. The next command must still use the graph
        // that was kept, not the engine now chosen.
        frame->OnCommand(ID_CHECK_ZONES);
        frame->OnCommand(ID_CHECK_PROPERTY);
        // Still one question: the properties are decided over the kept graph without a new check.
        QCOMPARE(boxes.questions.size(), size_t{1});
        QCOMPARE(boxes.infos.size(), size_t{6});
        // The first three boxes belong to the check itself; the three after them must repeat the
        // same verdicts.
        QCOMPARE(std::vector<std::string>(boxes.infos.begin() + 3, boxes.infos.end()), zone);
        QVERIFY(frame->Checks().LastRunZones());
        QCOMPARE(frame->m_bChecked, 0);
    }

    void CancelInTheProgressDialogStopsAZoneSearch() {
        QSettings().setValue("Check/ZoneEngine", true);
        const std::string model = m_dir.File("counters.obj");
        test::WriteFile(model, test::ReadFile(test::Fixture("workbench/counters.obj")));
        CRecordingMessageBox boxes;
        auto frame = test::MakeFrame();
        QVERIFY(frame->OpenDocumentFile(Q(model)));
        // The counters' zone graph has no end; Cancel is pressed once the dialog shows.
        QTimer canceller;
        bool dialogSeen = false;
        // The search runs inside OnCommand, so only a timer served by its event processing can
        // press Cancel. The timer is declared after the frame and is therefore destroyed before
        // the frame its handler uses.
        connect(&canceller, &QTimer::timeout, [&] {
            for (auto* dialog : frame->findChildren<QProgressDialog*>())
                if (dialog->isVisible()) {
                    // Without this mark, a search that ended before any dialog came up could pass
                    // for a cancelled one.
                    dialogSeen = true;
                    dialog->cancel();
                }
        });
        canceller.start(20);
        QElapsedTimer clock;
        clock.start();
        frame->OnCommand(ID_CHECK_STATESPACE);
        QVERIFY(dialogSeen);
        // The bound is generous, since it only has to tell a prompt stop from a search that went
        // on long after the cancel.
        QVERIFY(clock.elapsed() < 60'000);
        QCOMPARE(int(frame->Checks().LastZoneCheck().outcome), int(EZoneOutcome::Cancelled));
        // Cancelling hides a progress dialog; here it must also be gone from the frame's children.
        QVERIFY(frame->findChildren<QProgressDialog*>().isEmpty());
        QVERIFY(frame->m_wndStatusBar->currentMessage().startsWith("区域图检测中止"));
    }
};

QTEST_MAIN(ZoneChecks)
#include "ZoneChecksTest.moc"
