#pragma once
// COtherInfoView: the "其它" tab of the output bar. On top the results table of the last
// check (CResultsView), below it the zone graph's witness traces (CTraceView). A result
// with a trace opens that trace in the table below.

#include "workbench/ResultsView.h"
#include "workbench/TraceView.h"

namespace tempa {

class COtherInfoView : public CTraceView {
    Q_OBJECT
  public:
    explicit COtherInfoView(QWidget* parent = nullptr);
    CResultsView* Results() const { return m_results; }
    // Shows the trace of property (nothing happens when it has none).
    void SelectProperty(int property);

  private:
    CResultsView* m_results = nullptr;
};

}  // namespace tempa
