#pragma once
// CTraceView: the zone graph's witness traces in the output bar's "其它" tab. A line on
// top says what the last check left (the number of traces, the cross-check's result or
// note); a list chooses the property; the table shows that property's trace, one row
// per step with the columns "步骤", "延迟", "跳转", "位置", "变量", "时钟". It only shows
// what it is given: the texts are made from the traces when they arrive, so the model
// they name may change afterwards.

#include <QString>
#include <QStringList>
#include <QWidget>
#include <vector>

#include "model/System.h"
#include "zones/Trace.h"

class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;

namespace tempa {

class CTraceView : public QWidget {
    Q_OBJECT
  public:
    explicit CTraceView(QWidget* parent = nullptr);

    // Replaces what is shown: note on top, one list entry "性质 K" per trace (in the
    // order given), the first one's table. names is the model the traces were found in;
    // it is read only during the call.
    void ShowTraces(const CSystem& names, const std::vector<zones::STrace>& traces,
                    const QString& note);
    // Shows note alone, with no traces.
    void ShowNote(const QString& note);
    // Shows the trace of list entry index (nothing happens outside the list).
    void SelectTrace(int index);

    int TraceCount() const { return static_cast<int>(m_traces.size()); }
    // The property number of list entry index (0 outside the list).
    int TraceProperty(int index) const;
    // Makes step (0-based) of the shown trace the current one, as previous and next do;
    // nothing happens outside the trace. Reports StepChosen.
    void SelectStep(int step);
    // The current step of the shown trace, -1 when none.
    int CurrentStep() const;
    // The locations of step of the shown trace, one name per process ({} outside it).
    QStringList StepLocations(int step) const;
    QPushButton* PreviousButton() const { return m_previous; }
    QPushButton* NextButton() const { return m_next; }
    QComboBox* PropertyList() const { return m_properties; }
    QTableWidget* Table() const { return m_table; }
    QString Note() const;

  Q_SIGNALS:
    // The current step changed; locations as StepLocations gives them.
    void StepChosen(const QStringList& locations);

  private:
    struct STraceRows {
        int property = 0;
        std::vector<QStringList> rows;       // one per step, one text per column
        std::vector<QStringList> locations;  // one per step, one name per process
    };
    // Enables previous and next for the current step.
    void UpdateStepButtons();
    int m_shown = -1;  // the list entry whose trace the table shows

    QLabel* m_note = nullptr;
    QComboBox* m_properties = nullptr;
    QTableWidget* m_table = nullptr;
    QPushButton* m_previous = nullptr;
    QPushButton* m_next = nullptr;
    std::vector<STraceRows> m_traces;
};

}  // namespace tempa
