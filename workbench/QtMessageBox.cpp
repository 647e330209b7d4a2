/*
 * Shows message requests as modal Qt boxes and can answer them by itself. Information and Question
 * each build a box on the stack and hand it to Run, which blocks in exec() until a button ends it.
 * With an automatic answer set, Run first arms a timer that clicks the button from inside that
 * blocking call. Question also reads a remembered answer from the settings before building its
 * box, and may write one afterwards.
 */
#include "workbench/QtMessageBox.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QTimer>

#include "check/CheckRun.h"
#include "workbench/Resources.h"
#include "workbench/TextCodec.h"

namespace tempa {

namespace {

// The questions whose answer may be remembered, and their settings keys.
struct SRememberable {
    const char* question;
    const char* key;
};
constexpr SRememberable kRememberable[] = {
    {kWholeSpaceQuestion, "Questions/WholeStateSpace"},
};
constexpr const char* kRememberLabel = "记住我的回答";
constexpr const char* kRememberTip = "以后不再询问；开始检测时按住 Shift 可再次询问";

}  // namespace

// Installing the new handler returns the one it replaces, which is kept for the destructor.
CQtMessageBox::CQtMessageBox(QWidget* parent)
    : m_parent(parent), m_previous(SetMessageBoxHandler(this)) {}

CQtMessageBox::~CQtMessageBox() {
    // Puts back the handler found at construction, so nested instances must be destroyed in
    // reverse order of creation.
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
        // The box is the timer's context object: if the user closes it before the delay ends, the
        // pending call is dropped with it and the captured reference is not used afterwards. The
        // timer must be armed before exec(), whose event loop fires it.
        QTimer::singleShot(m_autoDelayMs, &box, [this, &box, scripted] {
            if (!m_shotPrefix.isEmpty()) {
                // Grabs the whole primary screen, not just the box. The counter is raised before
                // use and runs on across boxes, so prefix "run" gives run-1.png, then run-2.png.
                if (QScreen* screen = QGuiApplication::primaryScreen())
                    screen->grabWindow(0).save(
                        QStringLiteral("%1-%2.png").arg(m_shotPrefix).arg(++m_shots));
            }
            QAbstractButton* button =
                box.button(scripted == EAnswer::Yes ? QMessageBox::Yes : QMessageBox::No);
            // An information box has neither Yes nor No, so the lookup above gives null and OK is
            // clicked instead.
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

QString CQtMessageBox::RememberKey(const std::string& text) {
    for (const SRememberable& r : kRememberable)
        if (text == r.question) return QString::fromLatin1(r.key);
    return QString();
}

EAnswer CQtMessageBox::Question(const std::string& text, bool questionIcon) {
    const QString key = RememberKey(text);
    QSettings settings;
    // Queries the keyboard's state at this moment instead of the state left by the last event
    // processed.
    const bool askAgain = QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier;
    if (!key.isEmpty() && !m_autoAnswer && !askAgain && settings.contains(key))
        return settings.value(key).toBool() ? EAnswer::Yes : EAnswer::No;
    QMessageBox box(questionIcon ? QMessageBox::Question : QMessageBox::NoIcon, QString(),
                    CTextCodec::FromEngine(text), QMessageBox::Yes | QMessageBox::No, m_parent);
    // Makes Escape and the window's close button count as No.
    box.setEscapeButton(QMessageBox::No);
    if (!key.isEmpty()) {
        // Created without a parent because setCheckBox hands ownership to the box.
        auto* remember = new QCheckBox(QString::fromUtf8(kRememberLabel));
        remember->setToolTip(QString::fromUtf8(kRememberTip));
        box.setCheckBox(remember);
    }
    const int result = Run(box, m_autoAnswer.value_or(EAnswer::No));
    const EAnswer answer = result == QMessageBox::Yes ? EAnswer::Yes : EAnswer::No;
    // Either answer is stored, No as false. Leaving the check box off after a Shift re-ask keeps
    // the earlier stored answer, and a scripted run writes nothing.
    if (box.checkBox() && box.checkBox()->isChecked() && !m_autoAnswer)
        settings.setValue(key, answer == EAnswer::Yes);
    return answer;
}

}  // namespace tempa
