#pragma once
// CExternalTools: starts the companion programs — the model compiler "modc.tab.exe", the
// property compiler "specc.tab.exe" and the model-input program "ModelEntry.exe" — as
// separate processes, without a shell and with the document path as one argument. The
// workbench never waits for them. When a compiler ends, its output is handed on
// (CompilerFinished) so its diagnostics become rows of the compile-result list.

#include <QObject>
#include <QString>
#include <QStringList>

namespace tempa {

enum class ETool { ModelCompiler, PropertyCompiler, ModelInput };

class CExternalTools : public QObject {
    Q_OBJECT
  public:
    explicit CExternalTools(QObject* parent = nullptr);

    // Folders searched for a program, in order. By default the workbench's own folder,
    // then every folder of PATH.
    static QStringList DefaultSearchDirs();
    const QStringList& SearchDirs() const { return m_searchDirs; }
    void SetSearchDirs(const QStringList& dirs) { m_searchDirs = dirs; }
    // The program's file name ("modc.tab.exe", ...) and the message shown when it cannot be
    // started ("Cannot execute the model comiling application", ...).
    static QString ProgramName(ETool tool);
    static QString FailureText(ETool tool);
    // The full path of an executable program in the search folders; "" when none.
    QString FindProgram(const QString& name) const;

    // Starts tool, with documentPath as its one argument for the compilers (the model-input
    // program gets none). A program that is not found, or that the system cannot start,
    // shows FailureText(tool) in the information box, with a second line naming the
    // program ("无法启动程序 ModelEntry.exe"); then false is returned (a start that
    // fails after this returns shows the box later). True once the process is on its way.
    bool Start(ETool tool, const QString& documentPath);
    // Number of compiler processes still running.
    int Running() const { return m_running; }

  Q_SIGNALS:
    // A compiler started on documentPath has ended; output is its standard output and
    // standard error, merged.
    void CompilerFinished(const QString& documentPath, const QString& output);

  private:
    QStringList m_searchDirs;
    int m_running = 0;
};

}  // namespace tempa
