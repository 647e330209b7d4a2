/*
 * Turns traces into plain texts once, in ShowTraces, and afterwards works on those copies alone. A
 * choice in the list leads to SelectTrace, which fills the table and selects the first step. The
 * table's current row is the current step: the buttons, SelectStep and the user's clicks all move
 * it, and its change signal updates the buttons and emits StepChosen. m_shown ties the table to an
 * entry of m_traces, so it must be set before the table changes.
 */
#include "workbench/TraceView.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <iterator>

#include "check/TraceText.h"
#include "workbench/Resources.h"

namespace tempa {

namespace {

// Follows the heading list; SelectTrace also checks the number of texts in a row, so the two need
// not agree.
constexpr int kColumns = static_cast<int>(std::size(res::kTraceColumns));

QString Utf8(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

CTraceView::CTraceView(QWidget* parent) : QWidget(parent) {
    m_note = new QLabel(this);
    m_properties = new QComboBox(this);
    m_properties->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_table = new QTableWidget(0, kColumns, this);
    QStringList headings;
    for (const char* heading : res::kTraceColumns) headings << QString::fromUtf8(heading);
    m_table->setHorizontalHeaderLabels(headings);
    m_table->verticalHeader()->hide();
    m_table->verticalHeader()->setDefaultSectionSize(m_table->fontMetrics().height() + 6);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->horizontalHeader()->setStretchLastSection(true);

    m_previous = new QPushButton(QString::fromUtf8(res::kTracePrevious), this);
    m_next = new QPushButton(QString::fromUtf8(res::kTraceNext), this);
    auto* top = new QHBoxLayout;
    top->addWidget(m_properties);
    top->addWidget(m_previous);
    top->addWidget(m_next);
    top->addWidget(m_note, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(top);
    layout->addWidget(m_table, 1);

    connect(m_properties, &QComboBox::currentIndexChanged, this, &CTraceView::SelectTrace);
    // No check at the ends is needed here, because SelectStep ignores a step outside the table.
    connect(m_previous, &QPushButton::clicked, this, [this] { SelectStep(CurrentStep() - 1); });
    connect(m_next, &QPushButton::clicked, this, [this] { SelectStep(CurrentStep() + 1); });
    // The row is -1 when the table loses its current cell; the buttons must still be updated then,
    // but there is no step to report.
    connect(m_table, &QTableWidget::currentCellChanged, this, [this](int row) {
        UpdateStepButtons();
        if (row >= 0) Q_EMIT StepChosen(StepLocations(row));
    });
    // Starts in the same state as a call without traces: the default text, an empty disabled list
    // and both buttons off.
    ShowNote(QString());
}

void CTraceView::ShowTraces(const CSystem& names, const std::vector<zones::STrace>& traces,
                            const QString& note) {
    m_traces.clear();
    // While this is -1, CurrentStep gives -1 and StepLocations gives an empty list, so signals
    // sent during the rebuild cannot reach into old or half-built traces.
    m_shown = -1;
    const CTraceText text(names);
    for (const zones::STrace& trace : traces) {
        STraceRows rows;
        rows.property = trace.property;
        for (size_t i = 0; i < trace.steps.size(); ++i) {
            const CTraceText::SCells cells = text.Cells(trace.steps[i]);
            rows.rows.push_back({QString::number(i), Utf8(cells.delay), Utf8(cells.jumps),
                                 Utf8(cells.locations), Utf8(cells.values), Utf8(cells.clocks)});
            // An unknown process or location index adds an empty string instead of being skipped,
            // so position p in the list still belongs to process p.
            QStringList here;
            for (size_t p = 0; p < trace.steps[i].locations.size(); ++p) {
                const int l = trace.steps[i].locations[p];
                const bool known = p < names.processes.size() && l >= 0 &&
                                   static_cast<size_t>(l) < names.processes[p].locations.size();
                here << (known ? Utf8(names.processes[p].locations[static_cast<size_t>(l)].Name)
                               : QString());
            }
            rows.locations.push_back(here);
        }
        m_traces.push_back(std::move(rows));
    }
    {
        // clear and the first addItem change the current index; unblocked, they would call
        // SelectTrace in the middle of the refill.
        const QSignalBlocker block(m_properties);
        m_properties->clear();
        for (const STraceRows& rows : m_traces)
            m_properties->addItem(QString::fromUtf8(res::kTraceProperty).arg(rows.property));
    }
    m_properties->setEnabled(!m_traces.empty());
    // The default text appears only when there is neither a note nor a trace.
    m_note->setText(note.isEmpty() && m_traces.empty() ? QString::fromUtf8(res::kTraceNone) : note);
    m_table->setRowCount(0);
    UpdateStepButtons();
    if (!m_traces.empty()) {
        m_properties->setCurrentIndex(0);
        // Called directly because the blocked refill has already made entry 0 current, so
        // setCurrentIndex(0) sends no signal.
        SelectTrace(0);
    }
}

void CTraceView::ShowNote(const QString& note) {
    // An empty system will do, since there are no traces whose names would be looked up in it.
    ShowTraces(CSystem(), {}, note);
}

void CTraceView::SelectTrace(int index) {
    if (index < 0 || index >= TraceCount()) return;
    // Set before the table is filled, so that a step reported from here on takes its locations
    // from the new trace.
    m_shown = index;
    const std::vector<QStringList>& rows = m_traces[static_cast<size_t>(index)].rows;
    m_table->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r)
        for (int c = 0; c < kColumns && c < rows[static_cast<size_t>(r)].size(); ++c)
            m_table->setItem(r, c, new QTableWidgetItem(rows[static_cast<size_t>(r)][c]));
    m_table->resizeColumnsToContents();
    if (!rows.empty()) SelectStep(0);
    // Needed even after SelectStep: if row 0 was already current, no cell change arrives, yet the
    // new trace may have another number of steps.
    UpdateStepButtons();
    // Differs when the call came from code and not from the list. The signal is blocked so that
    // the trace is not loaded a second time.
    if (m_properties->currentIndex() != index) {
        const QSignalBlocker block(m_properties);
        m_properties->setCurrentIndex(index);
    }
}

void CTraceView::SelectStep(int step) {
    if (step < 0 || step >= m_table->rowCount()) return;
    // Setting the cell that is already current sends no change signal, so the step is reported by
    // hand. This happens when a new trace is shown while row 0 is current.
    if (m_table->currentRow() == step) {
        Q_EMIT StepChosen(StepLocations(step));
        return;
    }
    // StepChosen is emitted through the table's change signal, not here.
    m_table->setCurrentCell(step, 0);
    m_table->selectRow(step);
}

int CTraceView::CurrentStep() const {
    return m_shown < 0 ? -1 : m_table->currentRow();
}

QStringList CTraceView::StepLocations(int step) const {
    if (m_shown < 0) return {};
    const auto& locations = m_traces[static_cast<size_t>(m_shown)].locations;
    if (step < 0 || static_cast<size_t>(step) >= locations.size()) return {};
    return locations[static_cast<size_t>(step)];
}

void CTraceView::UpdateStepButtons() {
    const int step = CurrentStep();
    m_previous->setEnabled(step > 0);
    // With 5 rows, step 4 turns next off, since 4 + 1 is not below 5; step -1 turns both buttons
    // off.
    m_next->setEnabled(step >= 0 && step + 1 < m_table->rowCount());
}

int CTraceView::TraceProperty(int index) const {
    if (index < 0 || index >= TraceCount()) return 0;
    return m_traces[static_cast<size_t>(index)].property;
}

QString CTraceView::Note() const {
    return m_note->text();
}

}  // namespace tempa
