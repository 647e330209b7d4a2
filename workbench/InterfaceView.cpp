/*
 * Shows and edits a document's shared text, loads and saves it, paints the line numbers and marks
 * the line of a jump. File bytes pass through CTextCodec: ReadWholeFile stores the detected format
 * in the document, and SaveText encodes with that same format. The text and its modified flag
 * belong to the document, so loading or saving in one view affects the others. CaretLine and
 * GoToLine count lines from 1, while FirstVisibleLine and Qt's block numbers count from 0.
 */
#include "workbench/InterfaceView.h"

#include <QFile>
#include <QFontDatabase>
#include <QPainter>
#include <QPrinter>
#include <QSaveFile>
#include <QScrollBar>
#include <QTextBlock>

#include "platform/MessageBox.h"
#include "workbench/FileDialogs.h"
#include "workbench/InterfaceDoc.h"
#include "workbench/LineNumberArea.h"
#include "workbench/Resources.h"

namespace tempa {

namespace {

constexpr int kLineNumberPadding = 8;
const QColor kJumpLineColor(255, 240, 170);
const QColor kMarginColor(240, 240, 240);
const QColor kMarginText(130, 130, 130);

// A null b means the format has one placeholder; an empty but non-null b is still filled in.
void Tell(const char* format, const QString& a, const QString& b = QString()) {
    QString text = QString::fromUtf8(format).arg(a);
    if (!b.isNull()) text = text.arg(b);
    InformationBox(text.toStdString());
}

}  // namespace

CTEMPA_InterfaceView::CTEMPA_InterfaceView(std::shared_ptr<CTEMPA_InterfaceDoc> doc,
                                           QWidget* parent)
    : QPlainTextEdit(parent), m_doc(std::move(doc)), m_lineNumbers(new CLineNumberArea(this)) {
    setDocument(m_doc->TextDocument());
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_doc->AddView(this);
    connect(this, &QPlainTextEdit::blockCountChanged, this,
            &CTEMPA_InterfaceView::UpdateLineNumberMargin);
    // A non-zero dy means the text was scrolled by that many pixels, so the margin moves along
    // with it; otherwise only the strip beside the changed lines is repainted.
    connect(this, &QPlainTextEdit::updateRequest, this, [this](const QRect& rect, int dy) {
        if (dy != 0)
            m_lineNumbers->scroll(0, dy);
        else
            m_lineNumbers->update(0, rect.y(), m_lineNumbers->width(), rect.height());
    });
    connect(this, &QPlainTextEdit::cursorPositionChanged, this,
            &CTEMPA_InterfaceView::OnCaretMoved);
    UpdateLineNumberMargin();
}

CTEMPA_InterfaceView::~CTEMPA_InterfaceView() {
    m_doc->RemoveView(this);
    // The shared text may go with the document below; detach from it first, without
    // reporting a caret move to a window that may be going too.
    blockSignals(true);
    // Given null, the base class makes itself an empty document. m_doc is released after this body
    // but before the base destructor, which then no longer refers to the shared text.
    setDocument(nullptr);
}

bool CTEMPA_InterfaceView::IsModified() const {
    return document()->isModified();
}

bool CTEMPA_InterfaceView::ReadWholeFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    const QByteArray bytes = file.readAll();
    // readAll cannot report failure by its result, so the error is checked before anything in the
    // document changes; a failed read keeps the old text and format.
    if (file.error() != QFileDevice::NoError) return false;
    STextFormat format;
    const QString text = CTextCodec::Decode(bytes, format);
    m_doc->m_format = format;
    setPlainText(text);
    document()->setModified(false);
    m_doc->NoteDiskState(path);
    return true;
}

// Reads exactly as StreamInText does; the document picks one of the two by file kind.
bool CTEMPA_InterfaceView::LoadText(const QString& path) {
    return ReadWholeFile(path);
}

bool CTEMPA_InterfaceView::StreamInText(const QString& path) {
    return ReadWholeFile(path);
}

bool CTEMPA_InterfaceView::SaveText(const QString& path) {
    // The raw text keeps characters (such as no-break spaces) that toPlainText rewrites.
    QString text = document()->toRawText();
    // Raw text separates paragraphs with U+2029; the encoder is given ordinary newlines instead.
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    QByteArray bytes;
    // Encoding comes before the file is opened, so text that does not fit the encoding leaves the
    // file on disk untouched.
    if (!CTextCodec::Encode(text, m_doc->m_format, bytes)) {
        Tell(res::kCannotEncode, path, CTextCodec::Name(m_doc->m_format.encoding));
        return false;
    }
    // QSaveFile writes to a temporary file and puts it in place on commit, so a short write or a
    // full disk leaves the previous contents intact.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        Tell(res::kCannotSave, path, file.errorString());
        file.cancelWriting();
        return false;
    }
    m_doc->NoteDiskState(path);
    return true;
}

int CTEMPA_InterfaceView::FirstVisibleLine() const {
    return firstVisibleBlock().blockNumber();
}

int CTEMPA_InterfaceView::CaretLine() const {
    return textCursor().blockNumber() + 1;
}

int CTEMPA_InterfaceView::CaretColumn() const {
    return textCursor().positionInBlock() + 1;
}

// The margin grows with the digits of the last line number: 99 lines need two, 100 need three.
// With a digit 7 pixels wide, 100 lines give 8 + 7 * 3 = 29.
int CTEMPA_InterfaceView::LineNumberWidth() const {
    const int digits = static_cast<int>(QString::number(qMax(1, blockCount())).size());
    return kLineNumberPadding + fontMetrics().horizontalAdvance(QLatin1Char('9')) * digits;
}

void CTEMPA_InterfaceView::resizeEvent(QResizeEvent* event) {
    QPlainTextEdit::resizeEvent(event);
    UpdateLineNumberMargin();
}

void CTEMPA_InterfaceView::UpdateLineNumberMargin() {
    // Reserves the space that the number area is then laid over; without it the numbers would
    // cover the text.
    setViewportMargins(LineNumberWidth(), 0, 0, 0);
    const QRect area = contentsRect();
    m_lineNumbers->setGeometry(area.left(), area.top(), LineNumberWidth(), area.height());
}

void CTEMPA_InterfaceView::PaintLineNumbers(const QPaintEvent& event) {
    QPainter painter(m_lineNumbers);
    painter.fillRect(event.rect(), kMarginColor);
    painter.setPen(kMarginText);
    painter.setFont(font());
    // Leaves half the padding free between the right-aligned numbers and the text.
    const int width = m_lineNumbers->width() - kLineNumberPadding / 2;
    const int height = fontMetrics().height();
    for (QTextBlock block = firstVisibleBlock(); block.isValid(); block = block.next()) {
        const QRectF box = blockBoundingGeometry(block).translated(contentOffset());
        // Blocks run downwards, so the first one below the dirty rectangle ends the loop; a long
        // file costs no more than its visible part.
        if (box.top() > event.rect().bottom()) break;
        if (block.isVisible() && box.bottom() >= event.rect().top())
            painter.drawText(0, static_cast<int>(box.top()), width, height, Qt::AlignRight,
                             QString::number(block.blockNumber() + 1));
    }
}

void CTEMPA_InterfaceView::OnCaretMoved() {
    // Moving within the marked line keeps the mark; leaving the line removes it. 0 means that no
    // line is marked.
    if (m_jumpLine > 0 && CaretLine() != m_jumpLine) {
        m_jumpLine = 0;
        setExtraSelections({});
    }
    Q_EMIT CaretMoved(CaretLine(), CaretColumn());
}

void CTEMPA_InterfaceView::ShowJumpLine() {
    m_jumpLine = CaretLine();
    QTextEdit::ExtraSelection line;
    line.format.setBackground(kJumpLineColor);
    line.format.setProperty(QTextFormat::FullWidthSelection, true);
    line.cursor = textCursor();
    // Full-width highlighting is meant for a cursor without a selection; it then covers the whole
    // line.
    line.cursor.clearSelection();
    setExtraSelections({line});
}

void CTEMPA_InterfaceView::GoToLine(int line, int column) {
    setFocus(Qt::OtherFocusReason);
    const int firstVisible = FirstVisibleLine();
    if (firstVisible > 0) {
        QScrollBar* bar = verticalScrollBar();
        const qint64 target = static_cast<qint64>(bar->value()) + line - firstVisible - 10;
        bar->setValue(static_cast<int>(
            qBound<qint64>(qint64{bar->minimum()}, target, qint64{bar->maximum()})));
    }
    QTextDocument* doc = document();
    qint64 start;
    // A line below 1 stays on the caret's line, and one past the end goes to the end of the text.
    if (line < 1) {
        start = textCursor().block().position();
    } else if (line > doc->blockCount()) {
        start = doc->characterCount() - 1;
    } else {
        start = doc->findBlockByNumber(line - 1).position();
    }
    const qint64 last = doc->characterCount() - 1;  // the position after the last character
    const qint64 position = qBound<qint64>(0, start + column, last);
    QTextCursor cursor(doc);
    cursor.setPosition(static_cast<int>(position));
    setTextCursor(cursor);
    // Must follow setTextCursor: the mark is taken from the caret, and the move itself may clear
    // the previous mark.
    ShowJumpLine();
}

bool CTEMPA_InterfaceView::OnFileSave() {
    if (!m_doc->GetPathName().isEmpty()) {
        if (!SaveText(m_doc->GetPathName())) return false;
        document()->setModified(false);
        return true;
    }
    const QString chosen = CFileDialogs::GetSaveFileName(
        this, QString::fromUtf8(res::kFirstSaveName), res::SaveFilters());
    // Cancelling or a failed write leaves the document without a path, and the next save asks
    // again.
    if (chosen.isEmpty() || !SaveText(chosen)) return false;
    // Set after writing, when the file exists and can be watched.
    m_doc->SetPathName(chosen);
    m_doc->m_nDocKind = CTEMPA_InterfaceDoc::KindFromSavePath(chosen);
    document()->setModified(false);
    return true;
}

void CTEMPA_InterfaceView::OnFileSaveAs() {
    const auto filters = res::SaveAsFilters(m_doc->m_nDocKind, m_doc->GetPathName());
    if (filters.empty()) return;
    const QString chosen = CFileDialogs::GetSaveFileName(this, m_doc->GetPathName(), filters);
    // Writes a copy: the document keeps its own path, kind and modified flag.
    if (!chosen.isEmpty()) SaveText(chosen);
}

void CTEMPA_InterfaceView::OnFilePrint(QPrinter& printer) {
    document()->print(&printer);
}

}  // namespace tempa
