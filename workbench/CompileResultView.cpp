/*
 * Turns a compiler's text output into rows of a four-column list, and a double click on a row into
 * a go-to-line request. The output is split into lines, each line is tested against two patterns,
 * and a line that matches neither adds no row. A row carries its display texts and, when it came
 * from a diagnostic, a hidden caret offset. Activation parses the line number back out of the
 * display text but prefers the hidden offset for the column. Methods that change the rows emit
 * RowCountChanged once they are done.
 */
#include "workbench/CompileResultView.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QRegularExpression>
#include <cstdint>

#include "workbench/Resources.h"

namespace tempa {

namespace {

struct SColumn {
    const char* heading;
    int width;
};
constexpr SColumn kColumns[] = {{"错误类型", 150}, {"行", 80}, {"列", 80}, {"错误信息", 500}};
// Cell indexes follow the order of kColumns. Reordering the columns also means changing the
// literal cell numbers in InfoMessage and ActivateRow.
constexpr int kColumnCell = 2;
constexpr int kMessageCell = 3;
constexpr int kOffsetRole = Qt::UserRole;  // a compiler row's caret offset in its line

}  // namespace

CCompileResultView::CCompileResultView(QWidget* parent) : QTreeWidget(parent) {
    setRootIsDecorated(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setUniformRowHeights(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setColumnCount(static_cast<int>(std::size(kColumns)));
    QStringList headings;
    for (const SColumn& c : kColumns) headings << QString::fromUtf8(c.heading);
    setHeaderLabels(headings);
    header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The message column takes the width the others leave (at least its own).
    header()->setStretchLastSection(true);
    header()->setMinimumSectionSize(40);
    for (int i = 0; i < columnCount(); ++i) setColumnWidth(i, kColumns[i].width);
}

void CCompileResultView::Clear() {
    clear();
    Q_EMIT RowCountChanged();
}

int CCompileResultView::RowCount() const {
    return topLevelItemCount();
}

void CCompileResultView::AddRow(const QString& kind, const QString& line, const QString& column,
                                const QString& message) {
    addTopLevelItem(MakeRow({kind, line, column, message}));
    Q_EMIT RowCountChanged();
}

QTreeWidgetItem* CCompileResultView::MakeRow(const QStringList& texts) {
    auto* item = new QTreeWidgetItem(texts);
    // A long message is cut at the column's edge; the tooltip shows all of it.
    item->setToolTip(kMessageCell, texts.value(kMessageCell));
    return item;
}

bool CCompileResultView::ParseDiagnostic(const QString& line, SDiagnostic& d) {
    // The file name ends at the first ":LINE:COLUMN: " so a message may hold colons.
    static const QRegularExpression pattern(
        QStringLiteral("^(.*?):(\\d+):(\\d+):\\s*([^:]+?)\\s*:\\s?(.*)$"));
    const QRegularExpressionMatch m = pattern.match(line);
    if (!m.hasMatch()) return false;
    bool okLine = false, okColumn = false;
    d.file = m.captured(1);
    d.line = m.captured(2).toInt(&okLine);
    d.column = m.captured(3).toInt(&okColumn);
    d.kind = m.captured(4);
    d.message = m.captured(5);
    // A number too large for int matches the pattern but fails the conversion, and the line is
    // then rejected.
    return okLine && okColumn;
}

void CCompileResultView::ShowCompilerOutput(const QString& filePath, const QString& output) {
    // The base class's clear is used here, not Clear, so listeners get one signal after the new
    // rows are in.
    clear();
    m_strFilePath = filePath;
    static const QRegularExpression wrote(QStringLiteral("^\\S+: wrote .+$"));
    SDiagnostic d;
    for (QString line : output.split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
        if (wrote.match(line).hasMatch()) {
            addTopLevelItem(
                MakeRow({QString::fromUtf8(res::kInfoKind), QString(), QString(), line}));
            continue;
        }
        if (!ParseDiagnostic(line, d)) continue;
        auto* item =
            new QTreeWidgetItem(QStringList{d.kind, QStringLiteral("行=%1").arg(d.line),
                                            QStringLiteral("列=%1").arg(d.column), d.message});
        // Column 5 is displayed as 5 and kept as offset 4; column 0 is kept as 0, not -1.
        item->setData(kColumnCell, kOffsetRole, d.column > 0 ? d.column - 1 : 0);
        addTopLevelItem(item);
    }
    Q_EMIT RowCountChanged();
}

QString CCompileResultView::InfoMessage() const {
    for (int row = RowCount() - 1; row >= 0; --row)
        if (topLevelItem(row)->text(0) == QString::fromUtf8(res::kInfoKind))
            return topLevelItem(row)->text(3);
    return QString();
}

// Unsigned arithmetic makes a long number wrap without undefined behaviour: "行=12" gives 12 and
// "4294967297" gives 1.
int CCompileResultView::CellNumber(const QString& text) {
    const qsizetype eq = text.indexOf(QLatin1Char('='));
    const QByteArray bytes = (eq < 0 ? text : text.mid(eq + 1)).toUtf8();
    qsizetype i = 0;
    const qsizetype n = bytes.size();
    auto blank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    while (i < n && blank(bytes[i])) ++i;
    bool negative = false;
    if (i < n && (bytes[i] == '+' || bytes[i] == '-')) negative = bytes[i++] == '-';
    uint32_t value = 0;
    for (; i < n && bytes[i] >= '0' && bytes[i] <= '9'; ++i)
        value = value * 10u + static_cast<uint32_t>(bytes[i] - '0');
    if (negative) value = 0u - value;
    return static_cast<int32_t>(value);
}

void CCompileResultView::ActivateRow(int row) {
    QTreeWidgetItem* item = topLevelItem(row);
    if (!item) return;
    // Rows made by AddRow have no stored offset, so their column text is used as it stands, with
    // nothing subtracted.
    const QVariant offset = item->data(kColumnCell, kOffsetRole);
    Q_EMIT GoToLineRequested(CellNumber(item->text(1)),
                             offset.isValid() ? offset.toInt() : CellNumber(item->text(2)));
}

void CCompileResultView::mouseDoubleClickEvent(QMouseEvent* event) {
    QTreeWidgetItem* item = itemAt(event->position().toPoint());
    // A double click below the last row hits no item and requests nothing.
    if (item) ActivateRow(indexOfTopLevelItem(item));
    event->accept();
}

}  // namespace tempa
