/*
 * Fills a read-only table from a copy of the check's result rows and turns a double click into a
 * signal. ShowResults keeps the copy in the order of the table rows, so Activate can use the
 * clicked row as an index into it. Sorting the table on its own would break that match.
 */
#include "workbench/ResultsView.h"

#include <QHeaderView>
#include <iterator>

#include "workbench/Resources.h"

namespace tempa {

CResultsView::CResultsView(QWidget* parent)
    : QTableWidget(0, static_cast<int>(std::size(res::kResultColumns)), parent) {
    QStringList headings;
    for (const char* heading : res::kResultColumns) headings << QString::fromUtf8(heading);
    setHorizontalHeaderLabels(headings);
    verticalHeader()->hide();
    // One text line a row: the table sits above the trace in a short bar.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    connect(this, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { Activate(row); });
    hide();
}

void CResultsView::ShowResults(const std::vector<SResultRow>& rows) {
    m_rows = rows;
    setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < rowCount(); ++r) {
        const std::vector<std::string> cells = CResultTable::Cells(rows[static_cast<size_t>(r)]);
        // Stops at the shorter of the column count and the cell count, so neither index runs past
        // its end. The table takes ownership of the item.
        for (int c = 0; c < columnCount() && c < static_cast<int>(cells.size()); ++c)
            setItem(r, c,
                    new QTableWidgetItem(QString::fromStdString(cells[static_cast<size_t>(c)])));
    }
    resizeColumnsToContents();
    horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    setVisible(!rows.empty());
}

void CResultsView::Activate(int row) {
    // Activate is public, so row may come from code other than the click; outside the kept rows no
    // signal is sent.
    if (row < 0 || row >= static_cast<int>(m_rows.size())) return;
    const SResultRow& result = m_rows[static_cast<size_t>(row)];
    if (!result.traceFile.empty())
        Q_EMIT TraceRequested(result.number);
    else
        Q_EMIT SourceLineRequested(result.line);
}

}  // namespace tempa
