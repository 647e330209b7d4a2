// What a check leaves for the user: the results table of the "其它" tab, one box for a
// message that came once per state, partial and stale results said as such.

#include <QComboBox>
#include <QElapsedTimer>
#include <QProgressDialog>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "WorkbenchTestSupport.h"
#include "platform/RecordingMessageBox.h"
#include "support/TestSupport.h"
#include "workbench/ChildFrame.h"
#include "workbench/InterfaceDoc.h"
#include "workbench/InterfaceView.h"
#include "workbench/ModelPictureView.h"
#include "workbench/ModelPictureWindow.h"
#include "workbench/OtherInfoView.h"

using namespace tempa;

namespace {

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

// Copies the example name (.obj and .pro) into dir; returns the compiled model's path.
std::string CopyExample(const test::CTempDir& dir, const std::string& name) {
    const std::string examples = std::string(TEMPA_SOURCE_DIR) + "/examples/";
    // An extension the example does not have is skipped, so the returned .obj path is formed
    // whether or not that file was there to copy.
    for (const char* extension : {".obj", ".pro"})
        if (std::filesystem::exists(examples + name + extension))
            test::WriteFile(dir.File(name + extension),
                            test::ReadFile(examples + name + extension));
    return dir.File(name + ".obj");
}

// Counts the texts that contain part, not its occurrences: a text holding it twice counts once.
size_t Containing(const std::vector<std::string>& texts, const std::string& part) {
    size_t n = 0;
    for (const std::string& text : texts)
        if (text.find(part) != std::string::npos) ++n;
    return n;
}

}  // namespace

// Each slot makes its own folder and main window, but the settings are emptied only once, in
// initTestCase. A slot that switches the cross-check or the zone engine therefore has to switch it
// back, or the slots after it start with another engine or with extra boxes.
class Results : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void initTestCase() { test::UseTestSettings(); }

    void MessageOfEveryStateGivesOneBoxAndOneSummary() {
        test::CTempDir dir;
        test::WriteFile(dir.File("flood.tck"),
                        test::ReadFile(test::Fixture("check/flood-dining4.tck")));
        // The model is compiled here from its source by the built compiler. The shell changes into
        // the folder first so that flood.obj ends up there, and the quotes keep paths with blanks
        // whole.
        const std::string compile = "cd '" + dir.path() + "' && '" + TEMPA_BIN_DIR +
                                    "/modc.tab.exe' flood.tck >/dev/null 2>&1";
        QCOMPARE(std::system(compile.c_str()), 0);
        // The recorder is never handed to the frame: it takes over the message boxes by existing.
        // Declared first, it is also destroyed after the frame.
        CRecordingMessageBox boxes;
        auto frame = test::MakeFrame();
        QVERIFY(frame->OpenDocumentFile(Q(dir.File("flood.obj"))));
        frame->OnCommand(ID_CHECK_CROSS);  // the cross-check off: its boxes are not counted
        frame->OnCommand(ID_CHECK_STATESPACE);
        const std::string text =
            "ERROR.GetDelayLength(),生成新状态的程序出错。生成新状态不符合不变量约束。";
        // The message came four times and gives two boxes: one for the first time, with its node,
        // and one summary for the 3 others.
        QCOMPARE(Containing(boxes.infos, text), size_t{2});
        QCOMPARE(Containing(boxes.infos, text + "\nnode "), size_t{1});
        QCOMPARE(Containing(boxes.infos, text + " shown once, 3 more times, first at node "),
                 size_t{1});
        // The command is a toggle, so sending it a second time restores the setting for the slots
        // that follow.
        frame->OnCommand(ID_CHECK_CROSS);
    }

    void ResultsTableNamesThePropertiesAndJumpsToTheirLines() {
        test::CTempDir dir;
        const std::string model = CopyExample(dir, "fischer2");
        CRecordingMessageBox boxes;
        auto frame = test::MakeFrame();
        QVERIFY(frame->OpenDocumentFile(Q(model)));
        frame->OnCommand(ID_CHECK_STATESPACE);
        // The verdict boxes keep their text.
        QCOMPARE(Containing(boxes.infos, "OK,Property No.2-FALSE"), size_t{1});
        CResultsView* table = frame->m_pOtherView->Results();
        // isVisibleTo asks whether the table would show if the frame did, so the answer does not
        // depend on the window being on screen.
        QVERIFY(table->isVisibleTo(frame.get()));
        QCOMPARE(table->rowCount(), 4);
        // Rows count from 0 and properties from 1, so row 1 is property 2, the FALSE of the box
        // above. Row 2 is left out here; the zone trace test looks at it.
        const struct {
            int row;
            const char* text;
            const char* verdict;
        } rows[] = {{0, "A[] !(P1.cs && P2.cs)", "TRUE"},
                    {1, "E<> P1.cs && P2.cs", "FALSE"},
                    {3, "E<> cs2", "TRUE"}};
        for (const auto& r : rows) {
            QCOMPARE(table->item(r.row, 2)->text(), QString::fromUtf8(r.text));
            QCOMPARE(table->item(r.row, 3)->text(), QString::fromUtf8(r.verdict));
            QCOMPARE(table->item(r.row, 4)->text(), QStringLiteral("delay-lines"));
        }
        // Without a trace, the property's line in its source.
        table->Activate(1);
        // The active child is fetched only now because activating the row brought up the .pro
        // file, while the slot itself had opened just the .obj.
        CChildFrame* child = frame->ActiveChild();
        QVERIFY(child);
        QVERIFY(child->GetDocument()->GetPathName().endsWith("fischer2.pro"));
        QCOMPARE(child->GetActiveView()->textCursor().blockNumber() + 1, 5);
    }

    void ChangedCompiledModelOffersANewCheck() {
        test::CTempDir dir;
        const std::string model = CopyExample(dir, "fischer2");
        CRecordingMessageBox boxes;
        auto frame = test::MakeFrame();
        QVERIFY(frame->OpenDocumentFile(Q(model)));
        frame->OnCommand(ID_CHECK_STATESPACE);
        // The one question so far is the check's own, about the output of the state space.
        QCOMPARE(boxes.questions.size(), size_t{1});
        // Unchanged: 检测性质 decides over the nodes without asking.
        frame->OnCommand(ID_CHECK_PROPERTY);
        QCOMPARE(boxes.questions.size(), size_t{1});
        // Only the time stamp moves and the content stays as it was: a newer time is enough for
        // the model to count as changed.
        std::filesystem::last_write_time(
            model, std::filesystem::last_write_time(model) + std::chrono::seconds(5));
        // No: nothing is decided over the old nodes.
        const size_t verdicts = Containing(boxes.infos, "OK,Property No.");
        // No answer is queued for this call, and what the recorder then replies counts as a No.
        // The verdict boxes were counted just before, so an equal count afterwards proves that
        // nothing was decided.
        frame->OnCommand(ID_CHECK_PROPERTY);
        QCOMPARE(boxes.questions.size(), size_t{2});
        QVERIFY(boxes.questions[1].find("已改变") != std::string::npos);
        QCOMPARE(Containing(boxes.infos, "OK,Property No."), verdicts);
        // Yes: a new check, with its own question.
        boxes.answers = {EAnswer::Yes, EAnswer::No};
        // The queued Yes goes to the question about the changed model and the No to the one about
        // output, which takes the questions from 2 to 4. The order of the answers must match the
        // order of the questions.
        frame->OnCommand(ID_CHECK_PROPERTY);
        QCOMPARE(boxes.questions.size(), size_t{4});
        QCOMPARE(boxes.questions[3], std::string("Do you want to output the whole state space？"));
        // The new check decides all four properties of the example, hence four more verdict boxes.
        QCOMPARE(Containing(boxes.infos, "OK,Property No."), verdicts + 4);
        QVERIFY(frame->LastCheck().generated);
    }

    void CancelledRunSaysSoWithItsOwnTime() {
        test::CTempDir dir;
        const std::string model = dir.File("counters.obj");
        test::WriteFile(model, test::ReadFile(test::Fixture("workbench/counters.obj")));
        CRecordingMessageBox boxes;
        auto frame = test::MakeFrame();
        QVERIFY(frame->OpenDocumentFile(Q(model)));
        QTimer canceller;
        // OnCommand returns only when the check has ended, so the cancel has to come from within
        // it. The timer fires while the check processes events; ticks before the dialog is visible
        // do nothing.
        connect(&canceller, &QTimer::timeout, [&] {
            for (auto* dialog : frame->findChildren<QProgressDialog*>())
                if (dialog->isVisible()) dialog->cancel();
        });
        canceller.start(20);
        frame->OnCommand(ID_CHECK_STATESPACE);
        canceller.stop();
        QVERIFY(frame->LastCheck().stopped);
        const QString status = frame->m_wndStatusBar->currentMessage();
        QVERIFY2(status.startsWith(QStringLiteral("检测中止")), qPrintable(status));
        // This run's time, which is more than the 0 that no run before it left.
        QVERIFY(frame->LastCheck().genTime > 0);
        QVERIFY2(status.contains(QString::number(frame->LastCheck().genTime)), qPrintable(status));
        // The report is written beside the model, with "--check.txt" added to the full name, and
        // it too has to call the verdicts partial.
        const std::string check = test::ReadFile(model + "--check.txt");
        QVERIFY2(check.find("[Coverage]\nVerdicts=partial: ") != std::string::npos, check.c_str());
    }

    void FileChangedOnDiskIsOfferedForReloading() {
        test::CTempDir dir;
        const std::string source = dir.File("m.pro");
        test::WriteFile(source, "E<> P.a\n");
        CRecordingMessageBox boxes;
        auto frame = test::MakeFrame();
        QVERIFY(frame->OpenDocumentFile(Q(source)));
        CTEMPA_InterfaceView* view = frame->ActiveChild()->GetActiveView();
        // The document's own save is no change.
        view->insertPlainText(QStringLiteral("// saved\n"));
        QVERIFY(view->SaveText(Q(source)));
        // Running the event loop for a while gives a late notice of the save the chance to arrive,
        // so that the empty list of questions means something.
        QTest::qWait(200);
        QVERIFY(boxes.questions.empty());
        // No keeps the text; Yes loads what the file now holds.
        const struct {
            // In the first case the view keeps its edited text although the file now holds P.b.
            // The second text is one character longer than the first, so the file changes in size
            // as well as in content.
            EAnswer answer;
            const char* written;
            const char* shown;
        } cases[] = {{EAnswer::No, "E<> P.b\n", "// saved\nE<> P.a\n"},
                     {EAnswer::Yes, "E<> P.cc\n", "E<> P.cc\n"}};
        for (const auto& c : cases) {
            // The answer must be queued before the write, because the question comes up and is
            // answered while QTRY_COMPARE runs the event loop.
            boxes.answers = {c.answer};
            const size_t asked = boxes.questions.size();
            test::WriteFile(source, c.written);
            // The change notice arrives through the event loop at no fixed time, so the count is
            // polled instead of compared once.
            QTRY_COMPARE(boxes.questions.size(), asked + 1);
            QVERIFY(boxes.questions.back().find("已在磁盘上被改变") != std::string::npos);
            QCOMPARE(view->toPlainText(), QString::fromUtf8(c.shown));
        }
    }

    void ZoneTraceStepsThroughTheModelPicture() {
        test::CTempDir dir;
        const std::string model = CopyExample(dir, "fischer2");
        const std::string source = dir.File("fischer2.txt");
        // CopyExample leaves out the .txt source, and this slot opens the source instead of the
        // compiled model.
        test::WriteFile(source,
                        test::ReadFile(std::string(TEMPA_SOURCE_DIR) + "/examples/fischer2.txt"));
        CRecordingMessageBox boxes;
        auto frame = test::MakeFrame();
        QVERIFY(frame->OpenDocumentFile(Q(source)));
        // This toggle relies on the zone engine being off when the slot starts.
        frame->OnCommand(ID_CHECK_ZONES);
        frame->OnCommand(ID_CHECK_STATESPACE);
        frame->OnCommand(ID_CHECK_ZONES);  // the setting as it was
        CResultsView* table = frame->m_pOtherView->Results();
        QCOMPARE(table->rowCount(), 4);
        QCOMPARE(table->item(2, 4)->text(), QStringLiteral("zones"));
        // The check was started from the .txt, yet the trace file is named after the .obj.
        QCOMPARE(table->item(2, 5)->text(), Q(model + "--trace.txt"));
        // The trace of property 3 opens below the table and in the picture.
        table->Activate(2);
        COtherInfoView* traces = frame->m_pOtherView;
        // Row 2 of the results table is property 3. TraceProperty turns the position in the list
        // into the property's number.
        QCOMPARE(traces->TraceProperty(traces->PropertyList()->currentIndex()), 3);
        QVERIFY(frame->ModelPicture());
        QCOMPARE(frame->ModelPicture()->TabCount(), 2);
        QCOMPARE(traces->CurrentStep(), 0);
        QVERIFY(!traces->PreviousButton()->isEnabled());
        // Reads the marked location of both processes anew at each call, so it can be compared
        // after every click.
        auto shown = [&] {
            return QStringList{frame->ModelPicture()->View(0)->HighlightedLocation(),
                               frame->ModelPicture()->View(1)->HighlightedLocation()};
        };
        // The inner parentheses keep the comma within the braces from splitting the macro's
        // arguments.
        QCOMPARE(shown(), (QStringList{"A", "A"}));
        // Step by step to the end, where cs1 is reached, and one back.
        const int last = traces->Table()->rowCount() - 1;
        // Table row 0 is the start state, so the last step is the row count less one. At least one
        // real step is needed for the step back at the end.
        QVERIFY(last >= 1);
        for (int step = 1; step <= last; ++step) {
            QVERIFY(traces->NextButton()->isEnabled());
            QTest::mouseClick(traces->NextButton(), Qt::LeftButton);
            QCOMPARE(traces->CurrentStep(), step);
            // The picture is compared with the trace's own locations, so no path of the model has
            // to be written into the test.
            QCOMPARE(shown(), traces->StepLocations(step));
        }
        QVERIFY(!traces->NextButton()->isEnabled());
        QCOMPARE(shown()[0], QStringLiteral("cs"));
        QTest::mouseClick(traces->PreviousButton(), Qt::LeftButton);
        QCOMPARE(traces->CurrentStep(), last - 1);
        QCOMPARE(shown(), traces->StepLocations(last - 1));
    }
};

QTEST_MAIN(Results)
#include "ResultsTest.moc"
