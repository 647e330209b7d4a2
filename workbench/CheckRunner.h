#pragma once
// CCheckRunner: what the workbench's check commands run, with the two settings of
// 模型检测(&M) that choose it, kept in the application's settings (group "Check").
// - 检测(生成状态空间): with the zone graph chosen, the zone-graph check (CZoneCheckRun);
//   otherwise the delay-line check (CCheckRun) and then, with the cross-check on, the
//   cross-check (CCrossCheck), whose disagreements are named in one box after the
//   verdict boxes.
// - 检测性质: over what the last 检测 left, the kept zone graph or the delay-line nodes.
// Each run leaves a status-bar line and the zone traces for the "其它" tab. Progress
// dialogs with Cancel show while a run goes on.

#include <QByteArray>
#include <QString>
#include <memory>
#include <string>
#include <vector>

#include "check/CheckRun.h"
#include "check/CrossCheck.h"
#include "check/ResultTable.h"
#include "check/ZoneCheckRun.h"
#include "engine/StateSpace.h"
#include "model/System.h"

class QWidget;

namespace tempa {

class CCheckRunner {
  public:
    // The frame's model, state space and checked flag; they must outlive the runner.
    // Reads the two settings (zone graph off, cross-check on when absent).
    CCheckRunner(CSystem& system, CStateSpace& space, int& checked);
    ~CCheckRunner();
    CCheckRunner(const CCheckRunner&) = delete;
    CCheckRunner& operator=(const CCheckRunner&) = delete;

    bool ZoneEngine() const { return m_zoneEngine; }
    bool CrossCheckOn() const { return m_crossCheck; }
    // Change a setting and store it.
    void SetZoneEngine(bool on);
    void SetCrossCheck(bool on);

    // Whether 检测性质 has something to decide over: the kept zone graph when the last
    // 检测 that kept one was a zone-graph check, else the checked flag.
    bool CanCheckProperties() const;

    // Runs 检测 (generate) or 检测性质 on the document path; dialogs are children of
    // parent. Shows the boxes of the run (and of the cross-check) as it goes. 检测性质
    // over nodes of a compiled model that has changed since (size, time or content)
    // asks whether to check anew: Yes runs 检测, No runs nothing.
    void Run(bool generate, const std::string& documentPath, QWidget* parent);

    // What the last run left.
    bool LastRunZones() const { return m_lastRunZones; }
    const SCheckRunResult& LastCheck() const { return m_lastCheck; }
    const SZoneRunResult& LastZoneCheck() const { return m_lastZone; }
    const SCrossCheckResult& LastCrossCheck() const { return m_lastCross; }
    // The status-bar line ("" when the model could not be read).
    const QString& StatusText() const { return m_status; }
    // The zone traces, the model they name and the line above them.
    const std::vector<zones::STrace>& Traces() const { return m_traces; }
    const CSystem& TraceNames() const { return *m_traceNames; }
    const QString& TraceNote() const { return m_traceNote; }
    // One row per property of the last run (empty when the model could not be read).
    const std::vector<SResultRow>& Results() const { return m_results; }

  private:
    // What tells one compiled model file from another.
    struct SModelStamp {
        qint64 size = -1;
        qint64 modified = 0;
        QByteArray hash;
        bool operator==(const SModelStamp&) const = default;
    };
    static SModelStamp Stamp(const std::string& modelPath);

    void RunDelayLines(bool generate, const std::string& path, QWidget* parent);
    void RunZones(bool generate, const std::string& path, QWidget* parent);
    void CrossCheck(QWidget* parent);
    // The traces of verdicts, in property order.
    void KeepTraces(const std::vector<SZoneVerdict>& verdicts);
    void Store() const;

    CSystem& m_system;
    CStateSpace& m_space;
    int& m_bChecked;
    CZoneCheckRun m_zoneRun;
    bool m_zoneEngine = false;
    bool m_crossCheck = true;
    bool m_propertiesOverZones = false;  // 检测性质 decides over the kept zone graph
    bool m_lastRunZones = false;
    SCheckRunResult m_lastCheck;
    SZoneRunResult m_lastZone;
    SCrossCheckResult m_lastCross;
    QString m_status;
    std::vector<zones::STrace> m_traces;
    CSystem m_zoneNames;  // the model of a zone-graph run, read again for the names
    const CSystem* m_traceNames = &m_zoneNames;
    QString m_traceNote;
    std::vector<SResultRow> m_results;
    std::string m_generatedPath;  // the compiled model the kept nodes come from
    SModelStamp m_generatedFrom;  // and what it was then
};

}  // namespace tempa
