/*
 * Routes the save question either to a replaceable function or to a modal message box. Ask looks
 * up the stored function on each call, so a replacement takes effect from the next question on.
 */
#include "workbench/SavePrompt.h"

#include <QAbstractButton>
#include <QMessageBox>

#include "workbench/Resources.h"

namespace tempa {

namespace {

SavePromptFunction& PromptFunction() {
    // Built on the first call and empty until SetPromptFunction stores something, which makes Ask
    // fall back to the message box.
    static SavePromptFunction function;
    return function;
}

ESaveAnswer ShowQtPrompt(QWidget* parent, const QString& title) {
    QMessageBox box(QMessageBox::Question, QString::fromUtf8(res::kAppTitle),
                    QString::fromUtf8(res::kSavePrompt),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, parent);
    box.setInformativeText(title);
    box.button(QMessageBox::Cancel)->setText(QString::fromUtf8(res::kSaveCancel));
    box.setDefaultButton(QMessageBox::Yes);
    // Escape and the close button then count as Cancel and reach the default branch below.
    box.setEscapeButton(QMessageBox::Cancel);
    switch (box.exec()) {
        case QMessageBox::Yes:
            return ESaveAnswer::Save;
        case QMessageBox::No:
            return ESaveAnswer::Discard;
        default:
            return ESaveAnswer::Cancel;
    }
}

}  // namespace

ESaveAnswer CSavePrompt::Ask(QWidget* parent, const QString& title) {
    const SavePromptFunction& function = PromptFunction();
    return function ? function(parent, title) : ShowQtPrompt(parent, title);
}

SavePromptFunction CSavePrompt::SetPromptFunction(SavePromptFunction function) {
    // Taken out first, since the next line overwrites it.
    SavePromptFunction previous = std::move(PromptFunction());
    PromptFunction() = std::move(function);
    return previous;
}

}  // namespace tempa
