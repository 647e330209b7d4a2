/*
 * Turns the command line into a running workbench window and, on request, drives that window as a
 * script. InitInstance parses the arguments, creates the message boxes before the frame, opens a
 * document and shows the window. ParseCommandLine and HelpText fill their parsers from one option
 * table, so both know the same options. RunScript only queues timers, so its steps run later from
 * the event loop: compile, check, caret line, picture and trace, then the image files and the exit
 * code.
 */
#include "workbench/InterfaceApp.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDockWidget>
#include <QScreen>
#include <QTimer>
#include <cstdio>

#include "check/PropertyChecker.h"
#include "workbench/CheckRunner.h"
#include "workbench/ExternalTools.h"
#include "workbench/InterfaceView.h"
#include "workbench/MainFrame.h"
#include "workbench/ModelPictureWindow.h"
#include "workbench/OtherInfoView.h"
#include "workbench/QtMessageBox.h"
#include "workbench/Resources.h"

namespace tempa {

namespace {

constexpr int kScriptStartMs = 500;   // lets the window lay itself out first
constexpr int kScriptSettleMs = 300;  // before the final screenshot
constexpr int kAutoAnswerMs = 700;    // a scripted box stays up this long

// The scripted options: name, value name ("" for a switch), what it does.
struct SOption {
    const char* name;
    const char* value;
    // Holds non-Latin text, so it is decoded as UTF-8; name and value are read as Latin-1.
    const char* help;
};
// ParseCommandLine repeats these names as literals. An entry added here but not read there is
// accepted and listed in the help, yet does nothing.
constexpr SOption kOptions[] = {
    {"compile", "", "run 模型编译 on FILE once the window is up and wait for its diagnostics"},
    {"check", "",
     "run 检测(生成状态空间) on FILE and print its verdict lines (OK,Property No.N-TRUE) on "
     "stdout"},
    {"answer", "yes|no", "answer every message box by itself after a moment"},
    {"screenshot", "png",
     "save the main window into the PNG file when the rest is done, then quit"},
    {"box-shots", "prefix", "save the screen as PREFIX-N.png while message box N is open"},
    {"picture", "png", "open 模型图 for FILE and save its window into the PNG file"},
    {"line", "n", "put the caret on line N of FILE, highlighted as after a jump"},
    {"zones", "", "let --check search the zone graph (this run only, the setting stays)"},
    {"trace", "n",
     "after --check, open the trace of property N from the results table at its last step "
     "(the model picture shows that step)"},
};

void AddOptions(QCommandLineParser& parser) {
    parser.setApplicationDescription(QStringLiteral(
        "The verification workbench. FILE (.xml, .txt, .tck, .obj, .pro) opens instead of a new "
        "document."));
    parser.addHelpOption();
    // An empty value name makes the option a switch; a non-empty one makes Qt demand an argument
    // after it.
    for (const SOption& o : kOptions)
        parser.addOption(QCommandLineOption(QString::fromLatin1(o.name), QString::fromUtf8(o.help),
                                            QString::fromLatin1(o.value)));
    parser.addPositionalArgument(QStringLiteral("file"), QStringLiteral("the document to open"),
                                 QStringLiteral("[FILE]"));
}

}  // namespace

CTEMPA_InterfaceApp::CTEMPA_InterfaceApp() = default;

CTEMPA_InterfaceApp::~CTEMPA_InterfaceApp() {
    // The window may still ask questions while it closes its editors.
    m_pMainWnd.reset();
    m_messageBox.reset();
}

bool CTEMPA_InterfaceApp::ParseCommandLine(const QStringList& arguments, SStartOptions& options,
                                           QString& error) {
    QCommandLineParser parser;
    // Lets "-check" mean the same as "--check"; by default Qt would read it as the bundled short
    // options c, h, e, c, k.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    AddOptions(parser);
    // Unlike process(), parse() neither prints nor ends the program, so a bad option and --help
    // both come back to InitInstance.
    if (!parser.parse(arguments)) {
        error = parser.errorText();
        return false;
    }
    options.help = parser.isSet(QStringLiteral("help"));
    options.files = parser.positionalArguments();
    options.compile = parser.isSet(QStringLiteral("compile"));
    options.check = parser.isSet(QStringLiteral("check"));
    if (parser.isSet(QStringLiteral("answer"))) {
        const QString a = parser.value(QStringLiteral("answer")).toLower();
        if (a != QLatin1String("yes") && a != QLatin1String("no")) {
            error = QStringLiteral("--answer takes yes or no");
            return false;
        }
        options.answer = a == QLatin1String("yes") ? EAnswer::Yes : EAnswer::No;
    }
    // value() gives an empty string for an option that was not set, and an empty path later means
    // "not asked for".
    options.screenshot = parser.value(QStringLiteral("screenshot"));
    options.boxShots = parser.value(QStringLiteral("box-shots"));
    options.picture = parser.value(QStringLiteral("picture"));
    options.zones = parser.isSet(QStringLiteral("zones"));
    if (parser.isSet(QStringLiteral("trace"))) {
        bool ok = false;
        options.trace = parser.value(QStringLiteral("trace")).toInt(&ok);
        // Properties count from 1, so "0", "-1" and "2x" are all refused, and 0 stays free to mean
        // that no trace was asked for.
        if (!ok || options.trace < 1) {
            error = QStringLiteral("--trace takes a property number");
            return false;
        }
    }
    if (parser.isSet(QStringLiteral("line"))) {
        bool ok = false;
        options.line = parser.value(QStringLiteral("line")).toInt(&ok);
        if (!ok || options.line < 1) {
            error = QStringLiteral("--line takes a line number");
            return false;
        }
    }
    return true;
}

QString CTEMPA_InterfaceApp::HelpText() {
    QCommandLineParser parser;
    AddOptions(parser);
    return parser.helpText();
}

bool CTEMPA_InterfaceApp::InitInstance(const QStringList& arguments) {
    // QSettings objects created without arguments find their store by these two names, so both are
    // set before the window is created.
    QCoreApplication::setOrganizationName(QString::fromUtf8(res::kSettingsKey));
    QCoreApplication::setApplicationName(QString::fromUtf8(res::kAppTitle));

    SStartOptions options;
    QString error;
    if (!ParseCommandLine(arguments, options, error)) {
        qWarning("%s", qPrintable(error));
        return false;
    }
    if (options.help) {
        fputs(HelpText().toLocal8Bit().constData(), stdout);
        // The member starts at 1, so the other early returns report failure without setting it.
        m_exitCode = 0;
        return false;
    }
    // Created ahead of the frame so that a box raised during OnCreate finds it in place; the frame
    // becomes its parent afterwards.
    m_messageBox = std::make_unique<CQtMessageBox>();
    if (options.answer)
        m_messageBox->SetAutoAnswer(*options.answer, kAutoAnswerMs, options.boxShots);

    m_pMainWnd = std::make_unique<CMainFrame>();
    if (!m_pMainWnd->OnCreate()) return false;
    m_messageBox->SetParent(m_pMainWnd.get());

    // Like the shell's file-open command: the first file instead of a new document.
    if (options.files.isEmpty()) {
        m_pMainWnd->OnFileNew();
    } else if (!m_pMainWnd->OpenDocumentFile(options.files.constFirst())) {
        // A file that does not open ends the start-up with status 1 instead of falling back to a
        // new document.
        return false;
    }

    const bool scripted = options.compile || options.check || !options.screenshot.isEmpty() ||
                          !options.picture.isEmpty();
    if (scripted) {
        // Without a window manager "maximized" means nothing: take the screen's size.
        if (QScreen* screen = QGuiApplication::primaryScreen())
            m_pMainWnd->setGeometry(screen->availableGeometry());
    }
    m_pMainWnd->setWindowState(m_pMainWnd->windowState() | Qt::WindowMaximized);
    m_pMainWnd->show();
    if (scripted) RunScript(options);
    return true;
}

void CTEMPA_InterfaceApp::RunScript(const SStartOptions& options) {
    CMainFrame* frame = m_pMainWnd.get();
    // The lambdas copy options because the original is a local of InitInstance, which has returned
    // by the time a timer fires. The frame is the timers' context object, so they are dropped if
    // it is destroyed first.
    auto finish = [frame, options] {
        if (options.check) {
            // Switches the engine only when the setting differs from the option, so !options.zones
            // below is the old value. With the setting on and no --zones, it goes off for the
            // check and then on again.
            const bool toggle = options.zones != frame->Checks().ZoneEngine();
            if (toggle) frame->Checks().SetZoneEngine(options.zones);
            frame->OnCommand(ID_CHECK_STATESPACE);
            if (toggle) frame->Checks().SetZoneEngine(!options.zones);
            // Read right after the command, so this relies on the check having ended when
            // OnCommand returns.
            const std::vector<int>& verdicts = frame->LastCheck().verdicts;
            for (size_t i = 0; i < verdicts.size(); ++i)
                printf("%s%zu-%s\n", kVerdictPrefix, i + 1, verdicts[i] == 1 ? "TRUE" : "FALSE");
            // A piped stdout is buffered in blocks; without the flush a reader could wait for the
            // verdicts as long as the window stays open.
            fflush(stdout);
        }
        // The results and a trace need more of the screen than the bar's first height.
        if (options.check && frame->m_wndOutputBar)
            frame->resizeDocks({frame->m_wndOutputBar}, {frame->height() * 2 / 5}, Qt::Vertical);
        if (options.line > 0 && frame->ActiveView()) frame->ActiveView()->GoToLine(options.line, 0);
        if (!options.picture.isEmpty()) frame->OnCommand(ID_VIEW_MODELPICTURE);
        // After the picture: the trace's step is what it shows.
        if (options.trace > 0) {
            COtherInfoView* other = frame->m_pOtherView;
            // Rows count from 0 and properties from 1: --trace 2 activates row 1. This must
            // precede SelectStep, whose argument is the last row of the table as it stands after
            // the activation.
            other->Results()->Activate(options.trace - 1);
            other->SelectStep(other->Table()->rowCount() - 1);
        }
        // With no image to write the script ends here and the window stays open for use.
        if (options.screenshot.isEmpty() && options.picture.isEmpty()) return;
        QTimer::singleShot(kScriptSettleMs, frame, [frame, options] {
            bool saved = true;
            // An empty name is skipped without counting as an error. A missing window or a failed
            // write clears saved, but the other image is still attempted.
            auto save = [&saved](QWidget* window, const QString& png) {
                if (png.isEmpty()) return;
                if (!window || !window->grab().save(png)) {
                    qWarning("cannot write %s", qPrintable(png));
                    saved = false;
                }
            };
            save(frame, options.screenshot);
            save(frame->ModelPicture(), options.picture);
            // Ends the event loop; the status is 0 only if no requested image failed.
            QCoreApplication::exit(saved ? 0 : 1);
        });
    };
    QTimer::singleShot(kScriptStartMs, frame, [frame, options, finish] {
        if (options.compile) {
            frame->OnCommand(ID_MODEL_COMPILE);
            // If nothing is running now, no finishing signal is to be expected, so the script goes
            // straight on to finish.
            if (frame->Tools().Running() > 0) {
                // Go on once the diagnostics are in the list.
                QObject::connect(
                    &frame->Tools(), &CExternalTools::CompilerFinished, frame,
                    [frame, finish] { QTimer::singleShot(0, frame, finish); },
                    Qt::SingleShotConnection);
                // finish now belongs to the connection; falling through would run it a second
                // time, before the compiler is done.
                return;
            }
        }
        finish();
    });
}

}  // namespace tempa
