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
    QComboBox* PropertyList() const { return m_properties; }
    QTableWidget* Table() const { return m_table; }
    QString Note() const;

  private:
    struct STraceRows {
        int property = 0;
        std::vector<QStringList> rows;  // one per step, one text per column
    };

    QLabel* m_note = nullptr;
    QComboBox* m_properties = nullptr;
    QTableWidget* m_table = nullptr;
    std::vector<STraceRows> m_traces;
};

}  // namespace tempa
