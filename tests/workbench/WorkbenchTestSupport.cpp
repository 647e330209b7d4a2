/*
 * Keeps the workbench tests apart from the user's settings, makes their main windows and answers
 * file and save dialogs from a script. Settings must be redirected before a frame is made, because
 * a frame reads them when it starts. The two script classes install a handler, hold the previous
 * one and put it back on destruction, so nested scripts of one kind must end in reverse order.
 */
#include "WorkbenchTestSupport.h"

#include <QAction>
#include <QCoreApplication>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "workbench/Resources.h"

namespace tempa::test {

void UseTestSettings() {
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setOrganizationName(QString::fromUtf8(res::kSettingsKey));
    // One settings file per test process, in a folder of its own: ctest runs the programs
    // at once, and two builds (or two checkouts) may run the same program at once; one
    // run's settings (the engine chosen, the recent files) must not reach another's frames.
    static QTemporaryDir folder;
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder.path());
    QCoreApplication::setApplicationName(
        QStringLiteral("TEMPA_ZorurIzadiing-test-") +
        QFileInfo(QCoreApplication::applicationFilePath()).baseName());
    // A default QSettings finds its file through the names, format and path set above, so the
    // clearing has to come last.
    QSettings().clear();
}

std::unique_ptr<CMainFrame> MakeFrame() {
    auto frame = std::make_unique<CMainFrame>();
    if (!frame->OnCreate()) return nullptr;
    frame->resize(1000, 700);
    frame->show();
    return frame;
}

namespace {

// Reads one state from every action of id through a member pointer. qFail records the failure but
// does not leave the test, so a value is still returned.
bool Common(const CMainFrame& frame, int id, bool (QAction::*read)() const) {
    const QList<QAction*> actions = frame.CommandActions(id);
    if (actions.isEmpty()) {
        QTest::qFail(qPrintable(QStringLiteral("no action for id %1").arg(id)), __FILE__, __LINE__);
        return false;
    }
    const bool first = (actions.first()->*read)();
    for (QAction* a : actions)
        if ((a->*read)() != first)
            QTest::qFail(qPrintable(QStringLiteral("actions of id %1 disagree").arg(id)), __FILE__,
                         __LINE__);
    return first;
}

}  // namespace

bool Enabled(const CMainFrame& frame, int id) {
    return Common(frame, id, &QAction::isEnabled);
}

bool Checked(const CMainFrame& frame, int id) {
    return Common(frame, id, &QAction::isChecked);
}

CDialogScript::CDialogScript() {
    // The handler holds this, so the script must stay at its address while installed; copying is
    // deleted for that reason.
    m_previous = CFileDialogs::SetDialogFunction([this](QWidget*, const SFileDialogRequest& r) {
        requests.push_back(r);
        if (answers.empty()) return QString();
        QString a = answers.front();
        answers.pop_front();
        return a;
    });
}

CDialogScript::~CDialogScript() {
    CFileDialogs::SetDialogFunction(std::move(m_previous));
}

CSavePromptScript::CSavePromptScript() {
    m_previous = CSavePrompt::SetPromptFunction([this](QWidget*, const QString& title) {
        titles << title;
        if (answers.empty()) return ESaveAnswer::Cancel;
        const ESaveAnswer a = answers.front();
        answers.pop_front();
        return a;
    });
}

CSavePromptScript::~CSavePromptScript() {
    CSavePrompt::SetPromptFunction(std::move(m_previous));
}

}  // namespace tempa::test
