#pragma once
// CResultsView: the results table of the last check in the "其它" tab, one row per
// property with the columns "编号", "类型", "性质", "结论", "引擎", "轨迹文件". A double
// click asks for the property's trace when it has one, else for its source line.

#include <QTableWidget>
#include <vector>

#include "check/ResultTable.h"

namespace tempa {

class CResultsView : public QTableWidget {
    Q_OBJECT
  public:
    explicit CResultsView(QWidget* parent = nullptr);
    // Replaces the rows; an empty list hides the table.
    void ShowResults(const std::vector<SResultRow>& rows);
    const std::vector<SResultRow>& Rows() const { return m_rows; }
    // What a double click on row does: TraceRequested or SourceLineRequested.
    void Activate(int row);

  Q_SIGNALS:
    // The property with a trace was chosen.
    void TraceRequested(int property);
    // The property without a trace was chosen; line is 0 when unknown.
    void SourceLineRequested(int line);

  private:
    std::vector<SResultRow> m_rows;
};

}  // namespace tempa
