// The companion programs: the failure messages when they are missing, the output bar after
// a model compile, one argument whatever the path holds, and diagnostics as rows.

#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QStatusBar>
#include <QTest>

#include "WorkbenchTestSupport.h"
#include "platform/RecordingMessageBox.h"
#include "support/TestSupport.h"
#include "workbench/ChildFrame.h"
#include "workbench/CompileResultView.h"
#include "workbench/ExternalTools.h"
#include "workbench/InterfaceDoc.h"
#include "workbench/InterfaceView.h"

using namespace tempa;

namespace {

// Drives the workbench's compile and input commands against small shell scripts placed in
// temporary folders under the program names the workbench looks for. Each window test points
// frame->Tools() at such a folder with SetSearchDirs before it sends the command, while a
// recording message box catches what the user would be told. A started program runs beside the
// test, so its first result, list rows or a marker file, is polled with QTRY_COMPARE, and files
// the script wrote earlier are read after that. The last test uses CExternalTools alone, without a
// window.
QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

// A stand-in compiler: records its arguments, one per line, and the text of its first
// argument (into argsFile.seen), then prints a diagnostic on it and says on stderr what
// it wrote.
void WriteFakeCompiler(const std::string& path, const std::string& argsFile) {
    // For /t/m.txt the script prints "compiling /t/m.txt", which makes no row, then "/t/m.txt:2:4:
    // error: ...", which makes the first row; the stderr line makes the second. The tests
    // therefore wait for two rows. Both record files are written before the first echo, so they
    // are complete once rows exist. argsFile stands inside single quotes in the script and must
    // not contain one.
    test::WriteFile(path,
                    "#!/bin/sh\n"
                    "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" +
                        argsFile +
                        "'\n"
                        "cat \"$1\" > '" +
                        argsFile +
                        ".seen'\n"
                        "echo \"compiling $1\"\n"
                        "echo \"$1:2:4: error: unknown location 'l9'\"\n"
                        "echo \"modc: wrote x.obj\" >&2\n");
    // The execute right is needed because FindProgram passes over a file without it; the read
    // right, because the shell has to read the script.
    QFile::setPermissions(Q(path), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

}  // namespace

class ExternalTools : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    // QTest calls this once before the first test, so the test settings are in use before any
    // frame is built.
    void initTestCase() { test::UseTestSettings(); }

    // Commands and tools travel as int and are cast back in the test. The values of a row must
    // follow the order and types of the columns. Only a failed model compile leaves the output bar
    // shown.
    void MissingProgramTellsTheUser_data() {
        QTest::addColumn<int>("command");
        QTest::addColumn<int>("tool");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("barShown");
        QTest::newRow("model compiler") << int(ID_MODEL_COMPILE) << int(ETool::ModelCompiler)
                                        << "Cannot execute the model comiling application" << true;
        QTest::newRow("property compiler")
            << int(ID_PROPERTY_COMPILE) << int(ETool::PropertyCompiler)
            << "Cannot execute the property compiling application" << false;
        QTest::newRow("model input") << int(ID_MODEL_INPUT) << int(ETool::ModelInput)
                                     << "Cannot execute the input application" << false;
    }
    // The search folder is empty, so no program can be found. A .txt document is opened because
    // the compile commands need one: a disabled command would not run and no message would come.
    void MissingProgramTellsTheUser() {
        QFETCH(int, command);
        QFETCH(int, tool);
        QFETCH(QString, message);
        QFETCH(bool, barShown);
        test::CTempDir empty;
        test::CTempDir dir;
        test::WriteFile(dir.File("m.txt"), "x");
        CRecordingMessageBox boxes;
        auto frame = test::MakeFrame();
        frame->Tools().SetSearchDirs({Q(empty.path())});
        QVERIFY(frame->OpenDocumentFile(Q(dir.File("m.txt"))));
        // Hidden first, so a visible bar afterwards can only be the work of the command.
        frame->m_wndOutputBar->hide();
        frame->OnCommand(command);
        // The specified text, then the program that could not start.
        const QString program = CExternalTools::ProgramName(ETool(tool));
        // Comparing the whole list also proves that exactly one box was shown.
        QCOMPARE(boxes.infos,
                 std::vector<std::string>{(message + "\n无法启动程序 " + program).toStdString()});
        QCOMPARE(frame->IsOutputBarVisible(), barShown);
    }

    void ModelInputRunsWithoutADocument() {
        test::CTempDir bin;
        const std::string marker = bin.File("started");
        // The script writes its argument count, so "0" proves both that it ran and that it was
        // given no arguments.
        test::WriteFile(bin.File("ModelEntry.exe"), "#!/bin/sh\necho $# > '" + marker + "'\n");
        QFile::setPermissions(Q(bin.File("ModelEntry.exe")), QFile::ExeOwner | QFile::ReadOwner);
        CRecordingMessageBox boxes;
        auto frame = test::MakeFrame();
        frame->Tools().SetSearchDirs({Q(bin.path())});
        QVERIFY(test::Enabled(*frame, ID_MODEL_INPUT));
        frame->OnCommand(ID_MODEL_INPUT);
        QVERIFY(boxes.infos.empty());
        // Polled, because the program may still be starting when OnCommand returns, and the shell
        // creates the marker before it writes the count into it.
        QTRY_COMPARE(test::ReadFile(marker), std::string("0\n"));
    }

    void CompilerGetsThePathAsOneArgumentAndFillsTheList() {
        test::CTempDir bin;
        test::CTempDir dir;
        const std::string argsFile = bin.File("args");
        WriteFakeCompiler(bin.File("modc.tab.exe"), argsFile);
        // Blanks, quotes, "%" and ";" must not change the command.
        const std::string folder = dir.File("my \"models\" 100% ;x");
        QVERIFY(QDir().mkpath(Q(folder)));
        const std::string doc = folder + "/m 1.txt";
        // The script always reports 2:4, so the second line needs at least four characters for the
        // caret to land on.
        test::WriteFile(doc, "a\nbcdefgh\n");
        CRecordingMessageBox boxes;
        auto frame = test::MakeFrame();
        frame->Tools().SetSearchDirs({Q(bin.path())});
        QVERIFY(frame->OpenDocumentFile(Q(doc)));
        frame->m_wndOutputBar->hide();
        frame->OnCommand(ID_MODEL_COMPILE);
        // The workbench does not wait: the bar is shown before the compiler has ended.
        QVERIFY(frame->IsOutputBarVisible());
        QVERIFY(boxes.infos.empty());
        QTRY_COMPARE(frame->m_pCompileView->RowCount(), 2);
        // The script writes one line per argument. A path split at its blanks would give several
        // lines, a lost quote a different one.
        QCOMPARE(test::ReadFile(argsFile), doc + "\n");
        CCompileResultView* list = frame->m_pCompileView;
        QCOMPARE(list->m_strFilePath, Q(doc));
        QCOMPARE(list->topLevelItem(0)->text(1), QString("行=2"));
        QCOMPARE(list->topLevelItem(0)->text(3), QString("unknown location 'l9'"));
        // The row leads to the reported character.
        list->ActivateRow(0);
        // Reported positions count from 1 and the cursor's from 0: 2:4 becomes block 1, position
        // 3, just before the "e" of "bcdefgh".
        QCOMPARE(frame->ActiveView()->textCursor().blockNumber(), 1);
        QCOMPARE(frame->ActiveView()->textCursor().positionInBlock(), 3);
        // The compiler's report of what it wrote is the list's last row and the status line.
        QCOMPARE(list->topLevelItem(1)->text(0), QString("信息"));
        QCOMPARE(frame->m_wndStatusBar->currentMessage(), QString("modc: wrote x.obj"));
    }

    void CompileSavesTheEditedTextFirst() {
        test::CTempDir bin;
        test::CTempDir dir;
        const std::string argsFile = bin.File("args");
        WriteFakeCompiler(bin.File("specc.tab.exe"), argsFile);
        const std::string doc = dir.File("m.pro");
        test::WriteFile(doc, "E<> P.a\n");
        CRecordingMessageBox boxes;
        test::CDialogScript dialogs;
        auto frame = test::MakeFrame();
        frame->Tools().SetSearchDirs({Q(bin.path())});
        CTEMPA_InterfaceView* view = frame->OpenDocumentFile(Q(doc))->GetActiveView();
        // The caret goes behind the final newline, so the inserted text becomes a second line.
        view->moveCursor(QTextCursor::End);
        view->insertPlainText("A[] v < 2\n");
        frame->OnCommand(ID_PROPERTY_COMPILE);
        QTRY_COMPARE(frame->m_pCompileView->RowCount(), 2);
        // The .seen file holds what the compiler found on disk when it ran. The second line is in
        // it only if the save came before the start.
        QCOMPARE(test::ReadFile(argsFile + ".seen"), std::string("E<> P.a\nA[] v < 2\n"));
        QVERIFY(!view->IsModified());
        // The document already has a path, so saving it asks for no file name.
        QVERIFY(dialogs.requests.empty());
    }

    void SearchesTheGivenFoldersInOrder() {
        test::CTempDir first;
        test::CTempDir second;
        for (const test::CTempDir* d : {&first, &second}) {
            test::WriteFile(d->File("specc.tab.exe"), "#!/bin/sh\n");
            QFile::setPermissions(Q(d->File("specc.tab.exe")), QFile::ExeOwner | QFile::ReadOwner);
        }
        // This is the only modc.tab.exe in either folder, and it lacks the execute right, so the
        // lookup below must come back empty.
        test::WriteFile(first.File("modc.tab.exe"), "not executable");
        CExternalTools tools;
        tools.SetSearchDirs({Q(first.path()), Q(second.path())});
        QCOMPARE(tools.FindProgram("specc.tab.exe"), Q(first.File("specc.tab.exe")));
        QCOMPARE(tools.FindProgram("modc.tab.exe"), QString());
        // By default the workbench's own folder comes first, then PATH.
        QCOMPARE(CExternalTools::DefaultSearchDirs().first(),
                 QCoreApplication::applicationDirPath());
    }
};

// Supplies main() with an application object. The .moc include after it is needed because the
// Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(ExternalTools)
#include "ExternalToolsTest.moc"
