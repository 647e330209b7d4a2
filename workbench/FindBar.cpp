/*
 * Lays out a find row and a replace row and runs both operations on the document of the attached
 * editor. The editor's own selection is the shared state: FindNext searches from it and selects
 * what it finds, and ReplaceOne replaces it only if it still matches the find field. ReplaceAll
 * works with a separate cursor over the whole document. The message label tells the outcome of a
 * search that fails or of a full replacement.
 */
#include "workbench/FindBar.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextDocument>
#include <QToolButton>

#include "workbench/Resources.h"

namespace tempa {

namespace {

QString Utf8(const char* text) {
    return QString::fromUtf8(text);
}

}  // namespace

CFindBar::CFindBar(QPlainTextEdit* view, QWidget* parent)
    : QWidget(parent),
      m_view(view),
      m_find(new QLineEdit),
      m_replace(new QLineEdit),
      m_replaceRow(new QWidget),
      m_case(new QCheckBox(Utf8(res::kMatchCase))),
      m_message(new QLabel) {
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    auto* next = new QPushButton(Utf8(res::kFindNext));
    auto* previous = new QPushButton(Utf8(res::kFindPrevious));
    auto* close = new QToolButton;
    close->setText(QStringLiteral("×"));
    close->setAutoRaise(true);
    layout->addWidget(new QLabel(Utf8(res::kFindLabel)), 0, 0);
    layout->addWidget(m_find, 0, 1);
    layout->addWidget(next, 0, 2);
    layout->addWidget(previous, 0, 3);
    layout->addWidget(m_case, 0, 4);
    layout->addWidget(m_message, 0, 5);
    layout->addWidget(close, 0, 6);
    auto* row = new QHBoxLayout(m_replaceRow);
    row->setContentsMargins(0, 0, 0, 0);
    auto* one = new QPushButton(Utf8(res::kReplaceOne));
    auto* all = new QPushButton(Utf8(res::kReplaceAll));
    row->addWidget(one);
    row->addWidget(all);
    row->addStretch();
    // Open looks up this label and the field beside it by grid position, so moving them means
    // changing its loop too.
    layout->addWidget(new QLabel(Utf8(res::kReplaceLabel)), 1, 0);
    layout->addWidget(m_replace, 1, 1);
    layout->addWidget(m_replaceRow, 1, 2, 1, 5);
    layout->setColumnStretch(1, 1);

    connect(m_find, &QLineEdit::returnPressed, this, [this] { FindNext(); });
    connect(next, &QPushButton::clicked, this, [this] { FindNext(); });
    connect(previous, &QPushButton::clicked, this, [this] { FindNext(true); });
    connect(m_replace, &QLineEdit::returnPressed, this, [this] { ReplaceOne(); });
    connect(one, &QPushButton::clicked, this, [this] { ReplaceOne(); });
    connect(all, &QPushButton::clicked, this, [this] { ReplaceAll(); });
    connect(close, &QToolButton::clicked, this, [this] {
        hide();
        m_view->setFocus();
    });
    hide();
}

void CFindBar::Open(bool replace) {
    // A selection across several paragraphs contains the paragraph separator and cannot serve a
    // one-line field; the previous search text then stays.
    const QString selected = m_view->textCursor().selectedText();
    if (!selected.isEmpty() && !selected.contains(QChar::ParagraphSeparator))
        m_find->setText(selected);
    // The second row's label and field show with the replace buttons.
    auto* grid = static_cast<QGridLayout*>(layout());
    for (int column = 0; column < 2; ++column)
        grid->itemAtPosition(1, column)->widget()->setVisible(replace);
    m_replaceRow->setVisible(replace);
    m_message->clear();
    show();
    m_find->setFocus();
    m_find->selectAll();
}

QString CFindBar::Message() const {
    return m_message->text();
}

bool CFindBar::FindNext(bool backward) {
    m_message->clear();
    const QString text = m_find->text();
    if (text.isEmpty()) return false;
    QTextDocument::FindFlags flags;
    if (backward) flags |= QTextDocument::FindBackward;
    if (m_case->isChecked()) flags |= QTextDocument::FindCaseSensitively;
    QTextDocument* doc = m_view->document();
    // With a selection, the search starts behind it, or before it when going backward, so repeated
    // calls step from match to match.
    QTextCursor found = doc->find(text, m_view->textCursor(), flags);
    if (found.isNull()) {
        // The second try starts at the document's far end and covers all of it, so a lone match
        // that is already selected is found again and counts as success.
        QTextCursor wrap(doc);
        if (backward) wrap.movePosition(QTextCursor::End);
        found = doc->find(text, wrap, flags);
    }
    if (found.isNull()) {
        m_message->setText(Utf8(res::kNotFound).arg(text));
        return false;
    }
    m_view->setTextCursor(found);
    return true;
}

// Compares under the same case setting as the search: with the box unchecked, a selected "Foo"
// matches "foo".
bool CFindBar::SelectionIsMatch() const {
    const QString selected = m_view->textCursor().selectedText();
    const Qt::CaseSensitivity cs = m_case->isChecked() ? Qt::CaseSensitive : Qt::CaseInsensitive;
    return !m_find->text().isEmpty() && selected.compare(m_find->text(), cs) == 0;
}

// When no match is selected yet, the call only moves to one and returns false; the next call
// replaces it. Inserting leaves the cursor behind the new text, so the following search goes on
// from there.
bool CFindBar::ReplaceOne() {
    if (m_view->isReadOnly()) return false;
    const bool replaced = SelectionIsMatch();
    if (replaced) m_view->textCursor().insertText(m_replace->text());
    FindNext();
    return replaced;
}

// Makes one pass from position 0, wherever the editor's cursor is. Each search resumes behind the
// inserted text, so replacing "a" with "aa" in "aba" ends after two replacements with "aabaa" and
// does not loop on its own output.
int CFindBar::ReplaceAll() {
    if (m_view->isReadOnly() || m_find->text().isEmpty()) return 0;
    QTextDocument::FindFlags flags;
    if (m_case->isChecked()) flags |= QTextDocument::FindCaseSensitively;
    QTextDocument* doc = m_view->document();
    QTextCursor edit(doc);
    edit.beginEditBlock();
    int count = 0;
    // One cursor does every replacement, so the edit block makes them one undo step.
    for (QTextCursor at = doc->find(m_find->text(), 0, flags); !at.isNull();
         at = doc->find(m_find->text(), edit, flags)) {
        edit.setPosition(at.selectionStart());
        // Selecting the match with the anchor kept makes insertText overwrite it.
        edit.setPosition(at.selectionEnd(), QTextCursor::KeepAnchor);
        edit.insertText(m_replace->text());
        ++count;
    }
    edit.endEditBlock();
    // A count of zero is reported too, whereas the early return above leaves the message
    // unchanged.
    m_message->setText(Utf8(res::kReplaced).arg(count));
    return count;
}

void CFindBar::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        hide();
        // The focus goes back to the editor, since the hidden bar can no longer take keys.
        m_view->setFocus();
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace tempa
