#pragma once
// CFindBar: the find/replace bar under an editor view ("查找" Ctrl+F, "替换" Ctrl+H).
// Searching starts at the caret and wraps around the end of the text; a match is
// selected in the view. The replace row is shown only when the bar was opened for
// replacing. Escape or the close button hides the bar and gives the view the focus.

#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;

namespace tempa {

class CFindBar : public QWidget {
    Q_OBJECT
  public:
    // A hidden bar searching view (not owned).
    explicit CFindBar(QPlainTextEdit* view, QWidget* parent = nullptr);

    // Shows the bar (with the replace row when replace), takes the view's selection as
    // the text to find when it lies on one line, and focuses the find field.
    void Open(bool replace);
    // Selects the next (previous) match after (before) the caret, wrapping around; false
    // when the text holds none, and the bar then says "未找到“…”".
    bool FindNext(bool backward = false);
    // Replaces the selected match (when the selection is one) and finds the next; false
    // when no match was replaced.
    bool ReplaceOne();
    // Replaces every match as one undo step; returns how many.
    int ReplaceAll();

    QLineEdit* FindField() const { return m_find; }
    QLineEdit* ReplaceField() const { return m_replace; }
    QCheckBox* MatchCase() const { return m_case; }
    QString Message() const;

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    bool SelectionIsMatch() const;

    QPlainTextEdit* m_view;
    QLineEdit* m_find;
    QLineEdit* m_replace;
    QWidget* m_replaceRow;
    QCheckBox* m_case;
    QLabel* m_message;
};

}  // namespace tempa
