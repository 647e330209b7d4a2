/*
 * Stacks a results table on top of the inherited trace view and turns a trace request from that
 * table into a selection in the trace list below.
 */
#include "workbench/OtherInfoView.h"

#include <QComboBox>
#include <QVBoxLayout>

namespace tempa {

COtherInfoView::COtherInfoView(QWidget* parent) : CTraceView(parent) {
    m_results = new CResultsView(this);
    // Index 0 puts the table above what the base class laid out; if that layout is no QVBoxLayout,
    // the cast gives null and nothing is inserted.
    if (auto* box = qobject_cast<QVBoxLayout*>(layout())) box->insertWidget(0, m_results, 1);
    connect(m_results, &CResultsView::TraceRequested, this, &COtherInfoView::SelectProperty);
}

void COtherInfoView::SelectProperty(int property) {
    // property is a property number, not a list position, so the matching position has to be
    // searched for.
    for (int i = 0; i < TraceCount(); ++i)
        if (TraceProperty(i) == property) {
            PropertyList()->setCurrentIndex(i);
            SelectTrace(i);
            return;
        }
}

}  // namespace tempa
