// The main window: start-up, menus, toolbar, status bar, the enabling rules, the output
// bar toggle and the recent-file list.

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProcess>
#include <QSettings>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include "WorkbenchTestSupport.h"
#include "check/CheckRun.h"
#include "platform/RecordingMessageBox.h"
#include "support/TestSupport.h"
#include "workbench/ChildFrame.h"
#include "workbench/CompileResultView.h"
#include "workbench/InterfaceApp.h"
#include "workbench/InterfaceDoc.h"
#include "workbench/QtMessageBox.h"
#include "workbench/RecentFiles.h"
#include "workbench/Resources.h"

using namespace tempa;

namespace {

// The menu bar as text: "title: item | item | - | ..." per popup.
QStringList MenuBarText(const CMainFrame& frame) {
    // Mnemonics and the tab before a shortcut stay in the text, as in "新建(&N)\tCtrl+N", so a
    // changed key shows up as well as a changed title. Each entry of the bar must be a popup,
    // since top->menu() is used without a test.
    QStringList lines;
    for (QAction* top : frame.menuBar()->actions()) {
        QStringList items;
        for (QAction* a : top->menu()->actions()) items << (a->isSeparator() ? "-" : a->text());
        lines << top->text() + ": " + items.join(" | ");
    }
    return lines;
}

// The callers care about the name and its ending, which decides the document kind; the one line of
// content is only there to be opened.
QString MakeFile(const test::CTempDir& dir, const char* name) {
    const std::string path = dir.File(name);
    test::WriteFile(path, "line\n");
    return QString::fromStdString(path);
}

}  // namespace

// Most tests build a bare frame with test::MakeFrame and send it commands. Those about start-up
// and the command line go through CTEMPA_InterfaceApp, one starts the built program as a process,
// and the message box and recent-file classes are also tried without a frame. The tests share no
// members; what could carry over between them is the stored settings.
class MainFrame : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void initTestCase() { test::UseTestSettings(); }
    // Runs before each test and each data row, after initTestCase. Without it the recent files or
    // the remembered answer stored by one test would change the menus and questions of the next.
    void init() { QSettings().clear(); }

    // With only the program name on the command line, InitInstance opens a new, untitled document
    // of kind 0 in a maximized child window.
    void StartsMaximizedWithModel1() {
        CTEMPA_InterfaceApp app;
        QVERIFY(app.InitInstance({"tempa-workbench"}));
        CRecordingMessageBox boxes;
        CMainFrame* frame = app.MainFrame();
        QVERIFY(frame->windowState() & Qt::WindowMaximized);
        QCOMPARE(QCoreApplication::organizationName(),
                 QString("Local AppWizard-Generated Applications"));
        QCOMPARE(frame->Children().size(), 1);
        QCOMPARE(frame->ActiveDocument()->GetTitle(), QString("Model1"));
        QCOMPARE(frame->ActiveDocument()->m_nDocKind, 0);
        QVERIFY(frame->ActiveChild()->isMaximized());
        QCOMPARE(frame->windowTitle(), QString("TEMPA_ZorurIzadiing - Model1"));
        QVERIFY(frame->IsOutputBarVisible());
        QCOMPARE(frame->m_wndOutputBar->windowTitle(), QString("输出"));
        // findChild searches all levels below the bar, so the test does not depend on how the tabs
        // are nested in it.
        auto* tabs = frame->m_wndOutputBar->findChild<QTabWidget*>();
        QCOMPARE(tabs->tabText(0), QString("编译"));
        QCOMPARE(tabs->tabText(1), QString("其它"));
        QCOMPARE(tabs->currentWidget(), static_cast<QWidget*>(frame->m_pCompileView));
        // While this is 0 "检测性质" stays disabled; see EnablingRules.
        QCOMPARE(frame->m_bChecked, 0);
    }

    void StartFailsOnAFileThatCannotOpen() {
        test::CTempDir dir;
        // An ending the editor does not know fails the open without a message of its own.
        const QString doc = MakeFile(dir, "a.doc");
        {
            // The block destroys this application object before the next one is built.
            CTEMPA_InterfaceApp app;
            QVERIFY(!app.InitInstance({"tempa-workbench", doc}));
        }
        CTEMPA_InterfaceApp app;
        // --answer takes yes or no. Another word makes the start fail before any document matters.
        QVERIFY(!app.InitInstance({"tempa-workbench", "--answer", "maybe"}));
    }

    void QtMessageBoxes_data() {
        QTest::addColumn<bool>("question");
        QTest::addColumn<bool>("icon");
        QTest::addColumn<int>("answer");
        // The answer column has no bearing on the checks of this row, since an information box
        // returns nothing.
        QTest::newRow("information") << false << false << int(EAnswer::Yes);
        QTest::newRow("question, no icon") << true << false << int(EAnswer::No);
        QTest::newRow("save prompt") << true << true << int(EAnswer::Yes);
    }
    // The box blocks the test while it is open, so a timer started beforehand has to look at it
    // from inside the box's own event loop. The look comes at 50 ms and the automatic answer at
    // 200 ms; were the answer first, there would be no visible box left to read.
    void QtMessageBoxes() {
        QFETCH(bool, question);
        QFETCH(bool, icon);
        QFETCH(int, answer);
        // The handler is not passed to QuestionBox or InformationBox; constructing it puts it in
        // charge of them.
        CQtMessageBox handler;
        handler.SetAutoAnswer(EAnswer(answer), 200);
        QString caption, text;
        QMessageBox::Icon shownIcon = QMessageBox::NoIcon;
        QMessageBox::StandardButtons buttons;
        QTimer::singleShot(50, [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                    caption = box->windowTitle();
                    text = box->text();
                    shownIcon = box->icon();
                    buttons = box->standardButtons();
                }
        });
        if (question) {
            QCOMPARE(int(QuestionBox("是否保存修改？", icon)), answer);
            QCOMPARE(buttons, QMessageBox::Yes | QMessageBox::No);
            // The icon flag changes only the picture, not the buttons.
            QCOMPARE(shownIcon, icon ? QMessageBox::Question : QMessageBox::NoIcon);
        } else {
            InformationBox("OK,Property No.1-TRUE");
            QCOMPARE(buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        }
        // Also guards the checks above: had the timer found no visible box, the caption would
        // still be empty.
        QCOMPARE(caption, QString("TEMPA_ZorurIzadiing"));
        QCOMPARE(text, QString(question ? "是否保存修改？" : "OK,Property No.1-TRUE"));
    }

    void WholeSpaceQuestionCanRememberItsAnswer() {
        CQtMessageBox handler;
        // An empty key means that the question is asked every time and its answer is not stored.
        QCOMPARE(CQtMessageBox::RememberKey("是否保存修改？"), QString());
        // Answers every box that shows (checking "记住我的回答" first when remember) and
        // counts them. It polls instead of firing once, so a box that shows late under a
        // loaded machine is still answered.
        int shown = 0;
        // The poller reads remember and button through references, so each question below is set
        // up by assigning them just before it is asked.
        bool checkBoxOff = false;
        bool remember = false;
        QMessageBox::StandardButton button = QMessageBox::No;
        QTimer poller;
        poller.setInterval(10);
        QObject::connect(&poller, &QTimer::timeout, [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                    // Counted once per box, because the click below closes it before the next
                    // poll.
                    ++shown;
                    // Read before the box is checked, so it tells how the question first appeared
                    // to the user.
                    checkBoxOff = box->checkBox() && !box->checkBox()->isChecked();
                    if (remember) box->checkBox()->setChecked(true);
                    box->button(button)->click();
                    // Leaves the loop at once: the click has closed the box, and the list of
                    // windows being walked may be out of date.
                    return;
                }
        });
        poller.start();
        // Not checked: asked every time.
        remember = false;
        button = QMessageBox::No;
        QCOMPARE(QuestionBox(kWholeSpaceQuestion), EAnswer::No);
        QVERIFY(checkBoxOff);
        // Same question again, now checked and answered with Yes. It is the second box, so the
        // first answer, given unchecked, was not kept.
        remember = true;
        button = QMessageBox::Yes;
        QCOMPARE(QuestionBox(kWholeSpaceQuestion), EAnswer::Yes);
        QCOMPARE(shown, 2);
        // Checked: the answer is given without a box from then on.
        remember = false;
        // The poller would now click No, so a Yes can only come from the stored answer.
        button = QMessageBox::No;
        QCOMPARE(QuestionBox(kWholeSpaceQuestion), EAnswer::Yes);
        // Ten polling intervals, enough for a box that was shown after all to be counted.
        QTest::qWait(100);
        QCOMPARE(shown, 2);
        // The stored value is the answer itself, true for Yes.
        QVERIFY(QSettings().value("Questions/WholeStateSpace").toBool());
    }

    // ParseCommandLine needs no application object. It returns false for a line it cannot use and
    // fills the options otherwise.
    void CommandLineForScripts() {
        SStartOptions o;
        QString error;
        QVERIFY(CTEMPA_InterfaceApp::ParseCommandLine(
            {"tempa-workbench", "m.obj", "--compile", "--check", "--answer", "yes", "--screenshot",
             "s.png", "--box-shots", "box", "--picture", "p.png", "--line", "7"},
            o, error));
        // A word that is neither an option nor an option's value is taken as a file to open.
        QCOMPARE(o.files, QStringList{"m.obj"});
        QVERIFY(o.compile && o.check);
        // The answer is optional, so "no answer given" can be told from an answer of No; the plain
        // command line below leaves it unset.
        QCOMPARE(o.answer, std::optional<EAnswer>(EAnswer::Yes));
        QCOMPARE(o.screenshot, QString("s.png"));
        QCOMPARE(o.boxShots, QString("box"));
        QCOMPARE(o.picture, QString("p.png"));
        QCOMPARE(o.line, 7);
        SStartOptions plain;
        QVERIFY(CTEMPA_InterfaceApp::ParseCommandLine({"tempa-workbench"}, plain, error));
        QVERIFY(plain.files.isEmpty() && !plain.check && !plain.answer);
        QVERIFY(
            !CTEMPA_InterfaceApp::ParseCommandLine({"tempa-workbench", "--bogus"}, plain, error));
        // --help lists every scripted option with what it does, and ends with status 0.
        QVERIFY(CTEMPA_InterfaceApp::ParseCommandLine({"tempa-workbench", "--help"}, plain, error));
        // Asking for help is a valid command line: parsing succeeds and sets a flag.
        QVERIFY(plain.help);
        const QString help = CTEMPA_InterfaceApp::HelpText();
        for (const char* option :
             {"--compile", "--check", "--answer <yes|no>", "--screenshot <png>",
              "--box-shots <prefix>", "--picture <png>", "--line <n>", "verdict lines"})
            QVERIFY2(help.contains(option), option);
        CTEMPA_InterfaceApp app;
        // False here means only that there is nothing to run. The exit code tells this case from a
        // failed start.
        QVERIFY(!app.InitInstance({"tempa-workbench", "--help"}));
        QCOMPARE(app.ExitCode(), 0);
    }

    void ScriptedCheckPrintsTheVerdicts() {
        // The program itself: --check prints one verdict line per property on stdout.
        test::CTempDir dir;
        const QString model = QString::fromStdString(dir.File("fischer2.obj"));
        // Works on a copy in the temporary folder, so the example in the source tree stays as it
        // is.
        QVERIFY(QFile::copy(TEMPA_SOURCE_DIR "/examples/fischer2.obj", model));
        QProcess workbench;
        workbench.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
        // --answer settles any yes/no question without a user; an unanswered box would hold the
        // process until the wait below runs out.
        workbench.start(TEMPA_BIN_DIR "/tempa-workbench",
                        {model, "--check", "--answer", "no", "--screenshot",
                         QString::fromStdString(dir.File("shot.png"))});
        // Up to 60 seconds for loading, checking and the screenshot together.
        QVERIFY(workbench.waitForFinished(60000));
        QCOMPARE(workbench.exitCode(), 0);
        // Skipping empty parts drops the piece behind the last newline, which would otherwise
        // count as a line without a verdict.
        const QStringList lines = QString::fromLocal8Bit(workbench.readAllStandardOutput())
                                      .split('\n', Qt::SkipEmptyParts);
        QVERIFY(!lines.isEmpty());
        // Properties are numbered from 1, so lines[0] must start with "OK,Property No.1-". Only
        // the start is compared, not the verdict, but another kind of line on stdout would fail
        // the test.
        for (int i = 0; i < lines.size(); ++i)
            QVERIFY2(lines[i].startsWith(QString("OK,Property No.%1-").arg(i + 1)),
                     qPrintable(lines[i]));
    }

    // The frame swaps the whole menu bar: 128 while no document is open, 129 with at least one.
    // Both are compared as text, so order, separators, mnemonics and shortcuts all count.
    void MenusHoldEveryItem() {
        auto frame = test::MakeFrame();
        // Nothing open: menu 128. The recent-file list is empty, so its item is grayed.
        QCOMPARE(frame->CurrentMenu(), 128);
        const QStringList menu128 = {
            "文件(&F): 新建(&N)\tCtrl+N | 打开(&O)...\tCtrl+O | - | 打印设置(&R)... | - | 最近文件 "
            "| "
            "- | 退出(&X)",
            "查看(&V): 工具栏(&T) | 状态栏(&S) | - | 输出栏(&O) | 模型图(&G)",
            "模型检测(&M): 模型输入 | 属性输入",
            "帮助(&H): 关于 TEMPA_ZorurIzadiing(&A)...",
        };
        QCOMPARE(MenuBarText(*frame), menu128);
        // Separators count in the index: new 0, open 1, separator 2, print setup 3, separator 4,
        // recent files 5.
        QAction* recent = frame->menuBar()->actions()[0]->menu()->actions()[5];
        QVERIFY(!recent->isEnabled());

        frame->OnFileNew();
        QCOMPARE(frame->CurrentMenu(), 129);
        const QStringList menu129 = {
            "文件(&F): 新建(&N)\tCtrl+N | 打开(&O)...\tCtrl+O | 关闭(&C) | 保存(&S)\tCtrl+S | "
            "另存为(&A)... | - | 打印(&P)...\tCtrl+P | 打印预览(&V) | 打印设置(&R)... | - | "
            "最近文件 "
            "| - | 退出(&X)",
            "编辑(&E): 撤消(&U)\tCtrl+Z | - | 剪切(&T)\tCtrl+X | 复制(&C)\tCtrl+C | "
            "粘贴(&P)\tCtrl+V | - | 查找(&F)...\tCtrl+F | 替换(&R)...\tCtrl+H",
            "查看(&V): 工具栏(&T) | 状态栏(&S) | - | 输出栏(&O) | 模型图(&G)",
            "模型检测(&M): 模型输入 | 属性输入 | - | 模型编译 | 属性编译 | - | 检测(生成状态空间) "
            "| "
            "检测性质 | - | 用区域图检测 | 交叉检验",
            "窗口(&W): 新建窗口(&N) | 层叠(&C) | 平铺(&T) | 排列图标(&A)",
            "帮助(&H): 关于 TEMPA_ZorurIzadiing(&A)...",
        };
        QCOMPARE(MenuBarText(*frame), menu129);

        // "属性输入" is the new-document command.
        QAction* propertyInput = frame->menuBar()->actions()[3]->menu()->actions()[1];
        // The command id is kept in the action's data, which ties a menu item to its command
        // whatever its title says.
        QCOMPARE(propertyInput->data().toInt(), int(ID_FILE_NEW));
        propertyInput->trigger();
        // Untitled documents are numbered on: Model1 came from OnFileNew above.
        QCOMPARE(frame->ActiveDocument()->GetTitle(), QString("Model2"));

        // Closing the last child window has to bring menu 128 back.
        for (CChildFrame* child : frame->Children()) child->close();
        QCOMPARE(frame->CurrentMenu(), 128);
    }

    void ToolbarPromptsAndAccelerators() {
        auto frame = test::MakeFrame();
        QList<int> ids;
        // A separator has no command, so 0 stands for it in the expected list.
        for (QAction* a : frame->m_wndToolBar->actions())
            ids << (a->isSeparator() ? 0 : a->data().toInt());
        const QList<int> expected = {ID_FILE_NEW,         ID_FILE_OPEN,
                                     ID_FILE_SAVE,        0,
                                     ID_MODEL_COMPILE,    ID_PROPERTY_COMPILE,
                                     ID_CHECK_STATESPACE, ID_VIEW_MODELPICTURE,
                                     ID_EDIT_CUT,         ID_EDIT_COPY,
                                     ID_EDIT_PASTE,       0,
                                     ID_FILE_PRINT,       0,
                                     ID_APP_ABOUT};
        QCOMPARE(ids, expected);
        QAction* newButton = frame->m_wndToolBar->actions()[0];
        QCOMPARE(newButton->statusTip(), QString("建立新文档"));
        QCOMPARE(newButton->toolTip(), QString("新建"));
        // Every button's picture comes from the resource file and renders.
        for (QAction* a : frame->m_wndToolBar->actions()) {
            if (a->isSeparator()) continue;
            const QString path = res::CommandIconPath(a->data().toInt());
            // Tested apart from the rendering, so a missing file and one that cannot be drawn give
            // different failures.
            QVERIFY2(QFile::exists(path), qPrintable(a->toolTip()));
            QVERIFY2(!a->icon().pixmap(16, 15).isNull(), qPrintable(a->toolTip()));
        }
        // One command can have several actions, such as a menu item and a toolbar button; the
        // first is enough for the prompt.
        QAction* outputItem = frame->CommandActions(ID_VIEW_OUTPUTBAR).first();
        QCOMPARE(outputItem->statusTip(), QString("Show or hide Output"));

        // Gathered over all actions of the command, because the two shortcuts need not sit on the
        // same one.
        QStringList undoKeys;
        for (QAction* a : frame->CommandActions(ID_EDIT_UNDO))
            for (const QKeySequence& k : a->shortcuts()) undoKeys << k.toString();
        QCOMPARE(undoKeys, QStringList({"Ctrl+Z", "Alt+Backspace"}));

        // The labels come in the order in which they were added to the status bar. The caret pane
        // is empty because no document is open.
        QStringList panes;
        for (QObject* child : frame->m_wndStatusBar->children())
            if (auto* label = qobject_cast<QLabel*>(child)) panes << label->text();
        QCOMPARE(panes, QStringList({"就绪", "", "大写", "数字", "滚动"}));  // "" the caret
    }

    // A .txt file can go to both compilers, .xml only to the model compiler and .pro only to the
    // property compiler. An .obj is already compiled, so it can only be checked.
    void EnablingRules_data() {
        QTest::addColumn<QString>("file");  // "" no document, "new" a new document
        QTest::addColumn<bool>("modelCompile");
        QTest::addColumn<bool>("propertyCompile");
        QTest::addColumn<bool>("checkSpace");
        QTest::newRow("no document") << "" << false << false << false;
        QTest::newRow("kind 0") << "new" << false << false << false;
        QTest::newRow(".obj") << "m.obj" << false << false << true;
        QTest::newRow(".txt") << "m.txt" << true << true << true;
        QTest::newRow(".xml") << "m.xml" << true << false << true;
        QTest::newRow(".pro") << "m.pro" << false << true << true;
    }
    void EnablingRules() {
        QFETCH(QString, file);
        QFETCH(bool, modelCompile);
        QFETCH(bool, propertyCompile);
        QFETCH(bool, checkSpace);
        test::CTempDir dir;
        auto frame = test::MakeFrame();
        // "new" gives a document without a path or ending; an empty name leaves the frame without
        // a document.
        if (file == "new")
            frame->OnFileNew();
        else if (!file.isEmpty())
            QVERIFY(frame->OpenDocumentFile(MakeFile(dir, file.toUtf8().constData())));
        QCOMPARE(test::Enabled(*frame, ID_MODEL_COMPILE), modelCompile);
        QCOMPARE(test::Enabled(*frame, ID_PROPERTY_COMPILE), propertyCompile);
        QCOMPARE(test::Enabled(*frame, ID_CHECK_STATESPACE), checkSpace);
        QVERIFY(test::Enabled(*frame, ID_MODEL_INPUT));
        // "检测性质" waits for the first check, then stays enabled whatever is active.
        QVERIFY(!test::Enabled(*frame, ID_CHECK_PROPERTY));
        // Sets the flag by hand to stand for a finished check, so no model has to be run.
        // UpdateCommandUI then brings the actions in line with it.
        frame->m_bChecked = 1;
        frame->UpdateCommandUI();
        QVERIFY(test::Enabled(*frame, ID_CHECK_PROPERTY));
        // A disabled command does not run, however it is triggered.
        CRecordingMessageBox boxes;
        // No UpdateCommandUI follows, so the actions may still look enabled from before. OnCommand
        // has to go by the flag itself.
        frame->m_bChecked = 0;
        frame->OnCommand(ID_CHECK_PROPERTY);
        QVERIFY(boxes.infos.empty());
    }

    void OutputBarToggleAndCheckMark() {
        auto frame = test::MakeFrame();
        QVERIFY(frame->IsOutputBarVisible());
        QVERIFY(test::Checked(*frame, ID_VIEW_OUTPUTBAR));
        frame->OnCommand(ID_VIEW_OUTPUTBAR);
        QVERIFY(!frame->m_wndOutputBar->isVisible());
        QVERIFY(!test::Checked(*frame, ID_VIEW_OUTPUTBAR));
        frame->OnCommand(ID_VIEW_OUTPUTBAR);
        QVERIFY(frame->m_wndOutputBar->isVisible());
        QVERIFY(test::Checked(*frame, ID_VIEW_OUTPUTBAR));
        // The bar's own close button keeps the mark right too.
        frame->m_wndOutputBar->close();
        QVERIFY(!test::Checked(*frame, ID_VIEW_OUTPUTBAR));
        // Sent while the bar is closed, this command brings it back.
        frame->OnCommand(ID_OUTPUT_HIDE);
        QVERIFY(frame->m_wndOutputBar->isVisible());
    }

    void OutputClearEnabledOnlyWithRows() {
        auto frame = test::MakeFrame();
        QVERIFY(!test::Enabled(*frame, ID_OUTPUT_CLEAR));
        // The cells are kind, line, column and text, in the order of the list's columns.
        frame->m_pCompileView->AddRow("error", "行=1", "列=0", "x");
        QVERIFY(test::Enabled(*frame, ID_OUTPUT_CLEAR));
        frame->OnCommand(ID_OUTPUT_CLEAR);
        QCOMPARE(frame->m_pCompileView->RowCount(), 0);
        // Emptying the list has to disable the command again, not just remove the rows.
        QVERIFY(!test::Enabled(*frame, ID_OUTPUT_CLEAR));
    }

    // Opening 1 to 5 leaves 5, 4, 3, 2: the newest is in front and 1.txt has dropped off the end.
    // The first frame is destroyed at the end of its block, so the second can know the list only
    // from the settings.
    void RecentFileListKeepsFour() {
        test::CTempDir dir;
        {
            auto frame = test::MakeFrame();
            for (const char* name : {"1.txt", "2.txt", "3.txt", "4.txt", "5.txt"})
                QVERIFY(frame->OpenDocumentFile(MakeFile(dir, name)));
            QCOMPARE(frame->RecentFiles().size(), 4);
            QVERIFY(frame->RecentFiles().first().endsWith("5.txt"));
            QVERIFY(frame->RecentFiles().last().endsWith("2.txt"));
        }
        // A new window reads the list back from the settings and offers it in "文件(&F)".
        auto frame = test::MakeFrame();
        QCOMPARE(frame->RecentFiles().size(), 4);
        QMenu* file = frame->menuBar()->actions()[0]->menu();
        // The first file takes the place of the grayed "最近文件" item, index 5 in the menu shown
        // without a document.
        QAction* first = file->actions()[5];
        QVERIFY(first->text().endsWith("5.txt"));
        QCOMPARE(first->statusTip(), QString("打开该文档"));
        first->trigger();
        QVERIFY(frame->ActiveDocument()->GetPathName().endsWith("5.txt"));
    }

    void RecentFilesWithoutAFrame() {
        test::CTempDir dir;
        const QString a = MakeFile(dir, "a.txt");
        const QString b = MakeFile(dir, "b.txt");
        {
            // The limit is given by the caller; three keeps the example short.
            CRecentFiles recent(3);
            int changes = 0;
            // Counts the signals, so calls that change nothing can be told from those that do.
            connect(&recent, &CRecentFiles::Changed, [&changes] { ++changes; });
            QVERIFY(recent.Files().isEmpty());
            recent.Add(a);
            recent.Add(b);
            recent.Add("");  // nothing
            QCOMPARE(recent.Files(), QStringList({b, a}));
            // Another spelling of a file already listed moves it to the front.
            recent.Add(QFileInfo(a).path() + "/./a.txt");
            QCOMPARE(recent.Files().size(), 2);
            QCOMPARE(recent.Files()[1], b);
            // The list is {a, b} here. Adding c gives {c, a, b}, and adding d pushes b out: {d, c,
            // a}.
            for (const char* name : {"c.txt", "d.txt"}) recent.Add(MakeFile(dir, name));
            QCOMPARE(recent.Files().size(), 3);  // the oldest went
            QVERIFY(recent.Files().first().endsWith("d.txt"));
            recent.Remove(7);  // out of range: nothing
            recent.Remove(0);
            QVERIFY(recent.Files().first().endsWith("c.txt"));
            // One for each of the five adds that changed something, a, b, a again, c and d, and
            // one for Remove(0). The empty name and the index out of range send no signal.
            QCOMPARE(changes, 6);
        }
        // The list lives in the settings: a new one reads it back.
        CRecentFiles again(3);
        // After Remove(0) took d away, c and a are left.
        QCOMPARE(again.Files().size(), 2);
        QVERIFY(again.Files().first().endsWith("c.txt"));
        // The keys count from 1, so File1 holds the front of the list.
        QCOMPARE(QSettings().value("Recent File List/File1").toString(), again.Files().first());
    }

    // A file has one window, found by its canonical path, so opening it under another spelling
    // returns the child that already shows it.
    void OpenWindowFoundByCanonicalPath() {
        test::CTempDir dir;
        const QString path = MakeFile(dir, "m.txt");
        const QString folder = QFileInfo(path).path();
        // The folder must exist, because a path through "sub/.." can be resolved only if "sub" is
        // there.
        QVERIFY(QDir(folder).mkdir("sub"));
        // Makes link.txt a symbolic link to m.txt. Its name differs altogether, so comparing
        // cleaned-up path strings would not be enough to match it.
        QVERIFY(QFile::link(path, folder + "/link.txt"));
        auto frame = test::MakeFrame();
        CChildFrame* first = frame->OpenDocumentFile(path);
        QVERIFY(first);
        for (const QString& spelling : {folder + "/./m.txt", folder + "/sub/../m.txt",
                                        folder + "//m.txt", folder + "/link.txt"})
            QCOMPARE(frame->OpenDocumentFile(spelling), first);
        // The count shows that no spelling opened a second window beside the one returned.
        QCOMPARE(frame->Children().size(), 1);
        // Two files whose names differ only in case are two files here.
        const QString upper = MakeFile(dir, "M.txt");
        CChildFrame* second = frame->OpenDocumentFile(upper);
        // The same content under another name gets its own window. This relies on a file system
        // that tells upper from lower case.
        QVERIFY(second && second != first);
        QCOMPARE(frame->Children().size(), 2);
    }
};

QTEST_MAIN(MainFrame)
#include "MainFrameTest.moc"
