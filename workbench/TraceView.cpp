#include "workbench/TraceView.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>
#include <iterator>

#include "check/TraceText.h"
#include "workbench/Resources.h"

namespace tempa {

namespace {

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
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->horizontalHeader()->setStretchLastSection(true);

    auto* top = new QHBoxLayout;
    top->addWidget(m_properties);
    top->addWidget(m_note, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(top);
    layout->addWidget(m_table, 1);

    connect(m_properties, &QComboBox::currentIndexChanged, this, &CTraceView::SelectTrace);
    ShowNote(QString());
}

void CTraceView::ShowTraces(const CSystem& names, const std::vector<zones::STrace>& traces,
                            const QString& note) {
    m_traces.clear();
    const CTraceText text(names);
    for (const zones::STrace& trace : traces) {
        STraceRows rows;
        rows.property = trace.property;
        for (size_t i = 0; i < trace.steps.size(); ++i) {
            const CTraceText::SCells cells = text.Cells(trace.steps[i]);
            rows.rows.push_back({QString::number(i), Utf8(cells.delay), Utf8(cells.jumps),
                                 Utf8(cells.locations), Utf8(cells.values), Utf8(cells.clocks)});
        }
        m_traces.push_back(std::move(rows));
    }
    {
        const QSignalBlocker block(m_properties);
        m_properties->clear();
        for (const STraceRows& rows : m_traces)
            m_properties->addItem(QString::fromUtf8(res::kTraceProperty).arg(rows.property));
    }
    m_properties->setEnabled(!m_traces.empty());
    m_note->setText(note.isEmpty() && m_traces.empty() ? QString::fromUtf8(res::kTraceNone) : note);
    m_table->setRowCount(0);
    if (!m_traces.empty()) {
        m_properties->setCurrentIndex(0);
        SelectTrace(0);
    }
}

void CTraceView::ShowNote(const QString& note) {
    ShowTraces(CSystem(), {}, note);
}

void CTraceView::SelectTrace(int index) {
    if (index < 0 || index >= TraceCount()) return;
    const std::vector<QStringList>& rows = m_traces[static_cast<size_t>(index)].rows;
    m_table->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r)
        for (int c = 0; c < kColumns && c < rows[static_cast<size_t>(r)].size(); ++c)
            m_table->setItem(r, c, new QTableWidgetItem(rows[static_cast<size_t>(r)][c]));
    m_table->resizeColumnsToContents();
    if (m_properties->currentIndex() != index) {
        const QSignalBlocker block(m_properties);
        m_properties->setCurrentIndex(index);
    }
}

int CTraceView::TraceProperty(int index) const {
    if (index < 0 || index >= TraceCount()) return 0;
    return m_traces[static_cast<size_t>(index)].property;
}

QString CTraceView::Note() const {
    return m_note->text();
}

}  // namespace tempa
