// The check commands: a check run on a bundled example from the editor, the verdict and
// question boxes, the checked flag, and the progress dialog's Cancel.

#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QProgressDialog>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <filesystem>

#include "WorkbenchTestSupport.h"
#include "platform/RecordingMessageBox.h"
#include "support/TestSupport.h"
#include "workbench/CheckProgress.h"
#include "workbench/ChildFrame.h"

using namespace tempa;

namespace {

// Drives the check commands through a real main frame and judges each run by what it leaves
// behind: the recorded message boxes, the frame's last-check data and the files written beside the
// model. Models are first copied to a scratch folder, because the results are named after the
// model's own path and would otherwise land in the source tree. The message box recorder has to
// exist before the command that would raise a box, and its lists keep growing through a test. The
// last test leaves the frame out and feeds progress figures straight to the progress object.
QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

bool Exists(const std::string& path) {
    return std::filesystem::is_regular_file(path);
}

// rfind with position 0 is a prefix test: a text counts when it begins with the verdict prefix,
// not when it holds it further on.
size_t CountVerdicts(const std::vector<std::string>& infos) {
    size_t n = 0;
    for (const std::string& text : infos)
        if (text.rfind("OK,Property No.", 0) == 0) ++n;
    return n;
}

}  // namespace

class CheckCommands : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    // Qt Test runs this once before the first test function, so the test settings are in place
    // before a frame is built.
    void initTestCase() { test::UseTestSettings(); }

    void CheckRunWritesResultsAndShowsVerdicts() {
        const std::string example = std::string(TEMPA_SOURCE_DIR) + "/examples/binary-channel.obj";
        // ReadFile gives "" for an unreadable file, so without this check a lost example would
        // show up later as a puzzling failure on an empty model.
        QVERIFY2(Exists(example), example.c_str());
        test::CTempDir dir;
        const std::string model = dir.File("binary-channel.obj");
        test::WriteFile(model, test::ReadFile(example));

        CRecordingMessageBox boxes;
        boxes.answers = {EAnswer::Yes};
        auto frame = test::MakeFrame();
        QVERIFY(frame->OpenDocumentFile(Q(model)));
        // Checking properties needs the nodes of an earlier state space run, so the command starts
        // disabled for a freshly opened model.
        QVERIFY(!test::Enabled(*frame, ID_CHECK_PROPERTY));
        frame->OnCommand(ID_CHECK_STATESPACE);

        QCOMPARE(boxes.questions,
                 std::vector<std::string>{"Do you want to output the whole state space？"});
        QVERIFY(frame->m_system.PropNum > 0);
        QCOMPARE(CountVerdicts(boxes.infos), size_t(frame->m_system.PropNum));
        // With the line above, this proves that each box was a verdict: one other message would
        // make the two counts differ.
        QCOMPARE(boxes.infos.size(), CountVerdicts(boxes.infos));
        // The suffix follows the whole file name, ending included, as in
        // "binary-channel.obj--out.txt".
        for (const char* suffix : {"--out.txt", "--state.txt", "--check.txt"})
            QVERIFY2(Exists(model + suffix), suffix);
        QVERIFY(frame->LastCheck().generated);
        QVERIFY(frame->LastCheck().nodes > 0);
        QCOMPARE(frame->m_bChecked, 1);
        QVERIFY(test::Enabled(*frame, ID_CHECK_PROPERTY));

        // "检测性质" checks again over the same nodes, without the question.
        const int nodes = frame->LastCheck().nodes;
        frame->OnCommand(ID_CHECK_PROPERTY);
        QCOMPARE(boxes.questions.size(), size_t{1});
        // The recorder still holds the first run's verdicts, so two runs over PropNum properties
        // give twice that number.
        QCOMPARE(CountVerdicts(boxes.infos), size_t(2 * frame->m_system.PropNum));
        QCOMPARE(frame->LastCheck().nodes, nodes);
        // With no document at all it stays enabled.
        frame->ActiveChild()->close();
        // The window may go away only once events are processed, so this keeps the event loop
        // running until the list is empty or the wait times out.
        QTRY_VERIFY(frame->Children().isEmpty());
        QVERIFY(test::Enabled(*frame, ID_CHECK_PROPERTY));
    }

    void RefusedCheckSaysSoInTheStatusBar() {
        // A compiled model marked as using urgent channels: the delay-line check shows the
        // refusal, writes only the echo and must not report a finished check.
        const std::string example = std::string(TEMPA_SOURCE_DIR) + "/examples/binary-channel.obj";
        test::CTempDir dir;
        const std::string model = dir.File("urgent.obj");
        test::WriteFile(model, test::ReadFile(example) + "\n[ZoneOnly]\nUrgentChannels=1\n");

        CRecordingMessageBox boxes;
        auto frame = test::MakeFrame();
        QVERIFY(frame->OpenDocumentFile(Q(model)));
        frame->OnCommand(ID_CHECK_STATESPACE);
        // The refusal comes before the state space question, so no answer is scripted here.
        QVERIFY(boxes.questions.empty());
        QCOMPARE(boxes.infos.size(), size_t{1});
        QVERIFY2(boxes.infos[0].find("urgent channels") != std::string::npos,
                 boxes.infos[0].c_str());
        QVERIFY(Exists(model + "--out.txt"));
        QVERIFY(!Exists(model + "--state.txt"));
        QCOMPARE(frame->m_bChecked, 0);
        QCOMPARE(frame->m_wndStatusBar->currentMessage(),
                 QString("未检测：该模型只能用区域图检测"));
    }

    void CancelInTheProgressDialogStopsALongCheck() {
        test::CTempDir dir;
        const std::string model = dir.File("counters.obj");
        test::WriteFile(model, test::ReadFile(test::Fixture("workbench/counters.obj")));
        CRecordingMessageBox boxes;
        auto frame = test::MakeFrame();
        QVERIFY(frame->OpenDocumentFile(Q(model)));
        // Presses Cancel as soon as the dialog shows (the run processes its events).
        QTimer canceller;
        bool dialogSeen = false;
        // The check runs inside OnCommand and blocks this function, so the click has to come from
        // a timer that fires while the run processes events.
        connect(&canceller, &QTimer::timeout, [&] {
            for (auto* dialog : frame->findChildren<QProgressDialog*>())
                if (dialog->isVisible()) {
                    dialogSeen = true;
                    dialog->cancel();
                }
        });
        // The timer repeats: early ticks find no visible dialog and do nothing, and a later one
        // cancels it.
        canceller.start(20);
        QElapsedTimer clock;
        clock.start();
        frame->OnCommand(ID_CHECK_STATESPACE);
        QVERIFY(dialogSeen);
        QVERIFY(frame->LastCheck().stopped);
        // The bound covers the whole command and shows that the cancel cut the run short.
        QVERIFY(clock.elapsed() < 60'000);
        // Guards the index below; a failed QVERIFY leaves the test function at once.
        QVERIFY(!boxes.infos.empty());
        QVERIFY2(boxes.infos[0].rfind("Generation stopped after", 0) == 0, boxes.infos[0].c_str());
        QVERIFY(frame->findChildren<QProgressDialog*>().isEmpty());
        QVERIFY(Exists(model + "--check.txt"));
    }

    void ProgressDialogCancelStopsTheGeneration() {
        CStateSpace space;
        QWidget parent;
        CCheckProgress progress(space, &parent);
        SGenerationProgress p;
        p.stored = 10;
        QVERIFY(progress.OnProgress(p));
        QVERIFY(!progress.Dialog());  // a short run shows no dialog
        p.stored = 1234;
        p.waiting = 56;
        // 2500 ms has to appear in the label as seconds, hence the search for "2.5" below.
        p.elapsedMs = 2500;
        QVERIFY(progress.OnProgress(p));
        QVERIFY(progress.Dialog() && progress.Dialog()->isVisible());
        const QString label = progress.Dialog()->findChild<QLabel*>()->text();
        QVERIFY2(label.contains("1234") && label.contains("56") && label.contains("2.5"),
                 qPrintable(label));
        progress.Dialog()->cancel();
        // False is the signal to stop generating, and it is returned although the figures are the
        // same as in the accepted call before.
        QVERIFY(!progress.OnProgress(p));
        QVERIFY(progress.Cancelled());
    }
};

// Supplies main() with an application object, which widgets need. The .moc include after it is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(CheckCommands)
#include "CheckCommandsTest.moc"
