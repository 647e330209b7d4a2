#pragma once
// CTEMPA_InterfaceApp: the workbench's start-up on an existing QApplication. It names the
// settings store (organisation "Local AppWizard-Generated Applications", application
// "TEMPA_ZorurIzadiing", recent-file list of 4), installs the Qt message boxes, creates
// the main window, processes the command line and shows the window maximized.
//
// Command line: tempa-workbench [FILE] [--compile] [--check] [--answer yes|no]
// [--screenshot PNG] [--box-shots PREFIX]. FILE is opened instead of the new document
// "Model1". For scripted use, once the window is up: --compile runs "模型编译" on it and
// waits for the compiler's diagnostics; --check runs "检测(生成状态空间)" and prints its
// verdict lines ("OK,Property No.1-TRUE") on stdout; --answer makes
// every message box answer itself after a moment; --screenshot saves the main window into
// PNG and quits once the rest is done; --box-shots saves the screen with each box open;
// --picture PNG opens "模型图" for FILE and saves its window into PNG; --line N puts the
// caret on line N as a jump does (highlighted); --help lists the options and ends.

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

#include "platform/MessageBox.h"

namespace tempa {

class CMainFrame;
class CQtMessageBox;

struct SStartOptions {
    QStringList files;
    bool compile = false;
    bool check = false;
    std::optional<EAnswer> answer;
    QString screenshot;
    QString boxShots;
    QString picture;
    int line = 0;
    bool zones = false;  // --check with the zone graph
    int trace = 0;       // the property whose trace opens after --check
    bool help = false;
};

class CTEMPA_InterfaceApp {
  public:
    CTEMPA_InterfaceApp();
    ~CTEMPA_InterfaceApp();
    CTEMPA_InterfaceApp(const CTEMPA_InterfaceApp&) = delete;
    CTEMPA_InterfaceApp& operator=(const CTEMPA_InterfaceApp&) = delete;

    // Reads arguments (arguments[0] is the program); false with error set on a bad one.
    static bool ParseCommandLine(const QStringList& arguments, SStartOptions& options,
                                 QString& error);
    // The text of --help: the usage line and every option with what it does.
    static QString HelpText();
    // The start-up; false when the application has to end (window creation failed, the
    // command line is wrong, FILE cannot be opened, or --help was shown), with ExitCode
    // the status to end with (0 after --help, else 1).
    bool InitInstance(const QStringList& arguments);
    int ExitCode() const { return m_exitCode; }
    CMainFrame* MainFrame() const { return m_pMainWnd.get(); }

  private:
    void RunScript(const SStartOptions& options);

    std::unique_ptr<CQtMessageBox> m_messageBox;
    std::unique_ptr<CMainFrame> m_pMainWnd;
    int m_exitCode = 1;
};

}  // namespace tempa
