/*
 * Shows the program's messages and questions as application-modal Qt boxes. Information and
 * Question each build a box on the stack and pass it to Run, which captions it, arms the scripted
 * click if one is set and blocks until the box closes. Each instance remembers the handler it
 * replaced, so nested instances must be destroyed in reverse order.
 */
#include "workbench/QtMessageBox.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include "workbench/Resources.h"
#include "workbench/TextCodec.h"

namespace tempa {

CQtMessageBox::CQtMessageBox(QWidget* parent)
    : m_parent(parent), m_previous(SetMessageBoxHandler(this)) {}

CQtMessageBox::~CQtMessageBox() {
    SetMessageBoxHandler(m_previous);
}

void CQtMessageBox::SetAutoAnswer(EAnswer answer, int delayMs, const QString& shotPrefix) {
    m_autoAnswer = answer;
    m_autoDelayMs = delayMs;
    m_shotPrefix = shotPrefix;
}

int CQtMessageBox::Run(QMessageBox& box, EAnswer scripted) {
    box.setWindowTitle(QString::fromUtf8(res::kAppTitle));
    box.setWindowModality(Qt::ApplicationModal);
    if (m_autoAnswer) {
        // Armed before exec blocks, because the timer fires inside exec's own event loop. With the
        // box as context object the call is dropped if the box dies first.
        QTimer::singleShot(m_autoDelayMs, &box, [this, &box, scripted] {
            if (!m_shotPrefix.isEmpty()) {
                if (QScreen* screen = QGuiApplication::primaryScreen())
                    screen->grabWindow(0).save(
                        QStringLiteral("%1-%2.png").arg(m_shotPrefix).arg(++m_shots));
            }
            QAbstractButton* button =
                box.button(scripted == EAnswer::Yes ? QMessageBox::Yes : QMessageBox::No);
            // An information box has neither Yes nor No, so the lookup above gives null and OK is
            // clicked.
            if (!button) button = box.button(QMessageBox::Ok);
            if (button) button->click();
        });
    }
    return box.exec();
}

void CQtMessageBox::Information(const std::string& text) {
    QMessageBox box(QMessageBox::Information, QString(), CTextCodec::FromEngine(text),
                    QMessageBox::Ok, m_parent);
    Run(box, EAnswer::Yes);
}

EAnswer CQtMessageBox::Question(const std::string& text, bool questionIcon) {
    QMessageBox box(questionIcon ? QMessageBox::Question : QMessageBox::NoIcon, QString(),
                    CTextCodec::FromEngine(text), QMessageBox::Yes | QMessageBox::No, m_parent);
    box.setEscapeButton(QMessageBox::No);
    // The fallback No is never clicked: Run uses this argument only when an automatic answer is
    // set.
    int result = Run(box, m_autoAnswer.value_or(EAnswer::No));
    return result == QMessageBox::Yes ? EAnswer::Yes : EAnswer::No;
}

}  // namespace tempa
