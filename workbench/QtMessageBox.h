#pragma once
// The message boxes of the workbench: modal QMessageBoxes captioned "TEMPA_ZorurIzadiing".
// The information box has OK; the question box Yes and No, with the question icon when
// the caller asks for it. Constructing one installs it as the process-wide handler, its
// destruction restores the handler before it.
//
// The question "Do you want to output the whole state space？" carries a check box
// "记住我的回答" (off by default). Checked, the answer is kept in the settings
// ("Questions/WholeStateSpace") and given from then on without asking; holding Shift when
// the question comes asks again.
//
// For scripted runs (the screenshot script) the boxes can close themselves: after a
// delay each box is optionally grabbed from the screen into a PNG and then answered. A
// scripted run never uses a remembered answer.

#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>

#include "platform/MessageBox.h"

class QMessageBox;

namespace tempa {

class CQtMessageBox : public CMessageBoxHandler {
  public:
    explicit CQtMessageBox(QWidget* parent = nullptr);
    ~CQtMessageBox() override;
    CQtMessageBox(const CQtMessageBox&) = delete;
    CQtMessageBox& operator=(const CQtMessageBox&) = delete;

    // Parent of the boxes (they centre on it); may change when the main window exists.
    void SetParent(QWidget* parent) { m_parent = parent; }
    // Scripted answering: every box closes itself after delayMs with answer (questions;
    // information boxes just close). With shotPrefix non-empty the screen is saved into
    // shotPrefix + "-N.png" (N from 1) just before a box closes.
    void SetAutoAnswer(EAnswer answer, int delayMs, const QString& shotPrefix = QString());

    // Shows text (UTF-8, or GBK when it is not valid UTF-8) with OK; modal.
    void Information(const std::string& text) override;
    // Asks text with Yes and No; modal. Closing the box without a button answers No.
    EAnswer Question(const std::string& text, bool questionIcon) override;
    // The settings key under which the answer to text is remembered; "" for a question
    // whose answer is never remembered.
    static QString RememberKey(const std::string& text);

  private:
    int Run(QMessageBox& box, EAnswer scripted);

    QPointer<QWidget> m_parent;
    CMessageBoxHandler* m_previous;
    std::optional<EAnswer> m_autoAnswer;
    int m_autoDelayMs = 0;
    QString m_shotPrefix;
    int m_shots = 0;
};

}  // namespace tempa
