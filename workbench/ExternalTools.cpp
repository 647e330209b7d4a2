/*
 * Finds a companion program in the search folders and starts it, with a table saying which
 * program, argument and failure text belong to each tool. The model-input program is detached and
 * forgotten. A compiler runs as a child QProcess that is counted in m_running until one of two
 * handlers takes it off again: a failed start shows the box, an ended process hands on its output.
 */
#include "workbench/ExternalTools.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>

#include "platform/MessageBox.h"
#include "workbench/TextCodec.h"

namespace tempa {

namespace {

struct SToolInfo {
    ETool tool;
    const char* program;
    bool takesDocument;
    const char* failure;
};

constexpr SToolInfo kTools[] = {
    {ETool::ModelCompiler, "modc.tab.exe", true, "Cannot execute the model comiling application"},
    {ETool::PropertyCompiler, "specc.tab.exe", true,
     "Cannot execute the property compiling application"},
    {ETool::ModelInput, "ModelEntry.exe", false, "Cannot execute the input application"},
};

constexpr const char* kNotStarted = "无法启动程序 ";

const SToolInfo& Info(ETool tool) {
    for (const SToolInfo& t : kTools)
        if (t.tool == tool) return t;
    // A value without a table row falls back to the first one, so the returned reference is always
    // valid.
    return kTools[0];
}

// The specified text, then the program that could not be started.
void TellFailure(ETool tool) {
    InformationBox(std::string(Info(tool).failure) + "\n" + kNotStarted + Info(tool).program);
}

}  // namespace

CExternalTools::CExternalTools(QObject* parent)
    : QObject(parent), m_searchDirs(DefaultSearchDirs()) {}

QStringList CExternalTools::DefaultSearchDirs() {
    QStringList dirs;
    // The application folder can only be asked for once an application object exists; without one,
    // PATH alone is searched.
    if (QCoreApplication::instance()) dirs << QCoreApplication::applicationDirPath();
    const QString path = qEnvironmentVariable("PATH");
    for (const QString& dir : path.split(QDir::listSeparator(), Qt::SkipEmptyParts)) dirs << dir;
    return dirs;
}

QString CExternalTools::ProgramName(ETool tool) {
    return QString::fromUtf8(Info(tool).program);
}

QString CExternalTools::FailureText(ETool tool) {
    return QString::fromUtf8(Info(tool).failure);
}

QString CExternalTools::FindProgram(const QString& name) const {
    // Given an empty list, findExecutable would search the system's PATH, so no folders has to
    // mean no program here.
    if (m_searchDirs.isEmpty()) return QString();
    return QStandardPaths::findExecutable(name, m_searchDirs);
}

bool CExternalTools::Start(ETool tool, const QString& documentPath) {
    const SToolInfo& info = Info(tool);
    const QString program = FindProgram(QString::fromUtf8(info.program));
    if (program.isEmpty()) {
        TellFailure(tool);
        return false;
    }
    const QStringList arguments = info.takesDocument ? QStringList{documentPath} : QStringList{};
    if (!info.takesDocument) {
        // Nothing is read back from the model-input program: it runs on its own.
        if (QProcess::startDetached(program, arguments)) return true;
        TellFailure(tool);
        return false;
    }
    auto* process = new QProcess(this);
    process->setProgram(program);
    process->setArguments(arguments);
    // A compiler that reads standard input gets end of file at once and cannot hang waiting for
    // it.
    process->setStandardInputFile(QProcess::nullDevice());
    // The compilers say on stderr what they wrote: that line goes to the list too.
    process->setProcessChannelMode(QProcess::MergedChannels);
    // Counting and connecting come before start, so a failure reported during start already finds
    // its handler and a count to take back.
    ++m_running;
    connect(process, &QProcess::errorOccurred, this,
            [this, process, tool](QProcess::ProcessError e) {
                // After a crash, finished is emitted as well and does the counting down; acting on
                // it here would subtract twice.
                if (e != QProcess::FailedToStart) return;
                --m_running;
                TellFailure(tool);
                process->deleteLater();
            });
    connect(process, &QProcess::finished, this,
            [this, process, documentPath](int, QProcess::ExitStatus) {
                // Exit code and status are not looked at, so output is handed on even when the
                // compiler reports errors or crashes.
                --m_running;
                const QByteArray bytes = process->readAllStandardOutput();
                process->deleteLater();
                Q_EMIT CompilerFinished(documentPath, CTextCodec::FromEngine(std::string(
                                                          bytes.constData(), bytes.size())));
            });
    process->start();
    return true;
}

}  // namespace tempa
