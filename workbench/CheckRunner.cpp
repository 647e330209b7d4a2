/*
 * Runs a full check or a properties-only check on the delay-line or the zone engine, and gathers
 * the status text, result table and traces that follow from it. Run clears the previous results,
 * asks about a model that changed since its nodes were generated, then hands over to RunDelayLines
 * or RunZones. m_propertiesOverZones records which engine last generated nodes, so a
 * properties-only run goes there even if the engine setting has changed since. After a delay-line
 * generation CrossCheck can compare its verdicts with a zone search and add to the same status and
 * traces.
 */
#include "workbench/CheckRunner.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include "platform/MessageBox.h"
#include "workbench/CheckProgress.h"
#include "workbench/Resources.h"

namespace tempa {

namespace {

// The disagreement box shows this many steps of each trace; the "其它" tab has them all.
constexpr size_t kBoxTraceSteps = 20;

QString Utf8(const char* text) {
    return QString::fromUtf8(text);
}

// Keeps every box unseen while it lives: the model is read a second time only for the
// names of its traces, and its messages were shown by the run.
class CSilentBoxes : public CMessageBoxHandler {
  public:
    // Installing returns the handler that was in place, and the destructor puts it back, so nested
    // instances have to end in reverse order.
    CSilentBoxes() : m_previous(SetMessageBoxHandler(this)) {}
    ~CSilentBoxes() override { SetMessageBoxHandler(m_previous); }
    CSilentBoxes(const CSilentBoxes&) = delete;
    CSilentBoxes& operator=(const CSilentBoxes&) = delete;
    void Information(const std::string&) override {}
    EAnswer Question(const std::string&, bool) override { return EAnswer::No; }

  private:
    CMessageBoxHandler* m_previous;
};

QString Key(const char* key) {
    return Utf8(res::kCheckGroup) + QLatin1Char('/') + Utf8(key);
}

}  // namespace

// A missing file gives the default stamp. The content hash tells apart a rewrite that keeps both
// size and time; if the file cannot be opened the hash stays empty and only those two are filled
// in.
CCheckRunner::SModelStamp CCheckRunner::Stamp(const std::string& modelPath) {
    SModelStamp stamp;
    const QString path = QFile::decodeName(modelPath.c_str());
    const QFileInfo info(path);
    if (!info.exists()) return stamp;
    stamp.size = info.size();
    stamp.modified = info.lastModified().toMSecsSinceEpoch();
    QFile file(path);
    if (file.open(QIODevice::ReadOnly))
        stamp.hash = QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1);
    return stamp;
}

CCheckRunner::CCheckRunner(CSystem& system, CStateSpace& space, int& checked)
    : m_system(system), m_space(space), m_bChecked(checked) {
    // Until a choice has been stored, the zone engine is off and the cross-check is on.
    const QSettings settings;
    m_zoneEngine = settings.value(Key(res::kZoneEngineKey), false).toBool();
    m_crossCheck = settings.value(Key(res::kCrossCheckKey), true).toBool();
}

CCheckRunner::~CCheckRunner() = default;

void CCheckRunner::Store() const {
    QSettings settings;
    settings.setValue(Key(res::kZoneEngineKey), m_zoneEngine);
    settings.setValue(Key(res::kCrossCheckKey), m_crossCheck);
}

void CCheckRunner::SetZoneEngine(bool on) {
    m_zoneEngine = on;
    Store();
}

void CCheckRunner::SetCrossCheck(bool on) {
    m_crossCheck = on;
    Store();
}

bool CCheckRunner::CanCheckProperties() const {
    // Each engine has its own sign that nodes exist: the graph held by m_zoneRun, or the shared
    // flag being 1 for delay lines.
    return m_propertiesOverZones ? m_zoneRun.HasGraph() : m_bChecked == 1;
}

void CCheckRunner::Run(bool generate, const std::string& documentPath, QWidget* parent) {
    m_traces.clear();
    m_traceNote.clear();
    m_status.clear();
    m_results.clear();
    m_lastCross = SCrossCheckResult();
    // Nodes generated from another compiled model would give verdicts about a model
    // that no longer exists: a new check is offered instead.
    const std::string modelPath = CompiledModelPath(documentPath);
    // The paths have to match first, since the stamps of two different documents differ without
    // either having changed.
    if (!generate && CanCheckProperties() && modelPath == m_generatedPath &&
        !(Stamp(modelPath) == m_generatedFrom)) {
        const QString text =
            Utf8(res::kStaleModelQuestion).arg(QFile::decodeName(modelPath.c_str()));
        // Any answer but Yes ends the run here, with the earlier results already cleared.
        if (QuestionBox(text.toStdString(), true) != EAnswer::Yes) return;
        generate = true;
    }
    if (generate) {
        m_generatedPath = modelPath;
        // Stamped before the engine starts, so a model rewritten during the generation counts as
        // changed at the next properties-only run.
        m_generatedFrom = Stamp(modelPath);
    }
    const bool zones = generate ? m_zoneEngine : m_propertiesOverZones;
    if (zones)
        RunZones(generate, documentPath, parent);
    else
        RunDelayLines(generate, documentPath, parent);
    m_lastRunZones = zones;
}

void CCheckRunner::RunDelayLines(bool generate, const std::string& path, QWidget* parent) {
    {
        // The inner scope destroys the progress object first, which takes its callback off m_space
        // and closes its dialog before the cross-check opens another one.
        CCheckProgress progress(m_space, parent);
        CCheckRun run(m_system, m_space, m_bChecked);
        m_lastCheck = generate ? run.RunCheck(path) : run.RunCheckProperties(path);
    }
    if (!m_lastCheck.modelOpened) return;
    m_results = CResultTable::FromRun(CompiledModelPath(path), m_lastCheck);
    // A refused run generated nothing: its status must not read as a finished check.
    if (!m_lastCheck.refusal.empty()) {
        m_status = Utf8(res::kCheckRefusedStatus);
        return;
    }
    // A generation that does not leave the flag at 1 keeps later properties-only runs on the
    // engine they used before.
    if (generate && m_bChecked == 1) m_propertiesOverZones = false;
    // A stopped generation's verdicts cover only the nodes it found; its time is its own.
    m_status = Utf8(m_lastCheck.stopped ? res::kCheckStoppedStatus : res::kCheckDone)
                   .arg(m_lastCheck.nodes)
                   .arg(m_lastCheck.verdicts.size())
                   .arg(m_lastCheck.genTime);
    // 检测性质 may decide over the nodes of another document: nothing to compare with.
    if (generate && m_crossCheck) CrossCheck(parent);
}

void CCheckRunner::CrossCheck(QWidget* parent) {
    {
        CCheckProgress progress(parent, res::kCrossProgressText);
        m_lastCross =
            CCrossCheck().Run(m_system, m_lastCheck, SCrossCheckBudget(), progress.ZoneCallback());
    }
    const SCrossCheckResult& cross = m_lastCross;
    if (!cross.disagreements.empty()) {
        std::string text;
        for (const std::string& line :
             CCrossCheck::DisagreementLines(m_system, cross, kBoxTraceSteps))
            text += (text.empty() ? "" : "\n") + line;
        InformationBox(text);
    }
    QString summary;
    // A note from the cross-check takes precedence over the counts. With neither a note nor a
    // search the summary stays empty, and the status is left as the run wrote it.
    if (!cross.note.empty())
        summary = QString::fromStdString(cross.note);
    else if (cross.searched && cross.disagreements.empty())
        summary = Utf8(res::kCrossCheckAgree).arg(cross.compared);
    else if (cross.searched)
        summary =
            Utf8(res::kCrossCheckDisagree).arg(cross.compared).arg(cross.disagreements.size());
    if (!summary.isEmpty()) m_status += QStringLiteral("；") + summary;
    m_traceNames = &m_system;
    // KeepTraces overwrites m_traceNote, so the summary can be put in front of the trace count
    // only after this call.
    KeepTraces(cross.zone.verdicts);
    if (!summary.isEmpty()) m_traceNote = summary + QStringLiteral("；") + m_traceNote;
}

void CCheckRunner::RunZones(bool generate, const std::string& path, QWidget* parent) {
    {
        CCheckProgress progress(parent, res::kZoneProgressText);
        SZoneRunOptions options;
        // The closure points at progress, which is why both live in the scope that encloses the
        // run.
        options.progress = progress.ZoneCallback();
        m_lastZone = generate ? m_zoneRun.RunCheck(path, options)
                              : m_zoneRun.RunCheckProperties(path, options);
    }
    if (generate && m_zoneRun.HasGraph()) m_propertiesOverZones = true;
    if (!m_lastZone.modelOpened) return;
    // Every outcome besides these two gets the stopped text, which takes the stored and verdict
    // counts but no time.
    const bool complete = m_lastZone.outcome == EZoneOutcome::Complete ||
                          m_lastZone.outcome == EZoneOutcome::AllDecided;
    m_status = complete ? Utf8(res::kZoneCheckDone)
                              .arg(m_lastZone.stats.stored)
                              .arg(m_lastZone.verdicts.size())
                              .arg(m_lastZone.stats.timeMs, 0, 'f', 0)
                        : Utf8(res::kZoneCheckStopped)
                              .arg(m_lastZone.stats.stored)
                              .arg(m_lastZone.verdicts.size());
    KeepTraces(m_lastZone.verdicts);
    m_results = CResultTable::FromRun(CompiledModelPath(path), m_lastZone);
    // The second read is needed only when there are traces to name; otherwise m_zoneNames keeps
    // whatever an earlier run loaded.
    if (!m_traces.empty()) {
        CSilentBoxes silent;
        const std::string model = CompiledModelPath(path);
        m_zoneNames.ImportSystem(model);
        m_zoneNames.ReadProperties(model);
    }
    m_traceNames = &m_zoneNames;
}

// Verdicts without a trace are skipped, so a position in m_traces is not a verdict number: if only
// verdicts 1 and 3 of three carry traces, the third one's trace is at index 1 and the note counts
// 2.
void CCheckRunner::KeepTraces(const std::vector<SZoneVerdict>& verdicts) {
    m_traces.clear();
    for (const SZoneVerdict& verdict : verdicts)
        if (verdict.trace) m_traces.push_back(*verdict.trace);
    m_traceNote = Utf8(res::kTraceCount).arg(m_traces.size());
}

}  // namespace tempa
