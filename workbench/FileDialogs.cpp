/*
 * Builds a request from a filter table and passes it to whichever function currently shows
 * dialogs. The two public getters differ only in the request they make; Ask then picks the
 * installed replacement or, when there is none, the Qt dialog. The replacement is shared by the
 * whole program and stays until SetDialogFunction is called again.
 */
#include "workbench/FileDialogs.h"

#include <QFileDialog>

namespace tempa {

namespace {

FileDialogFunction& DialogFunction() {
    // Created empty on first use, so the Qt dialog is the default and no start-up order between
    // source files matters.
    static FileDialogFunction function;
    return function;
}

QString ShowQtDialog(QWidget* parent, const SFileDialogRequest& request) {
    QFileDialog dialog(parent);
    dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(request.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // The labels are shown as they stand; the pattern in brackets is what Qt filters by.
    QStringList nameFilters;
    // Labels and patterns are paired by index, so both lists must have the same length. Both texts
    // go into one arg call, which keeps a "%2" inside a label from being replaced.
    for (qsizetype i = 0; i < request.filters.size(); ++i)
        nameFilters << QStringLiteral("%1 (%2)").arg(request.filters[i], request.patterns[i]);
    dialog.setNameFilters(nameFilters);
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    if (!request.preset.isEmpty()) dialog.selectFile(request.preset);
    // Cancelling gives the same empty string that callers test for, so they need no separate flag.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
    return dialog.selectedFiles().constFirst();
}

QString Ask(QWidget* parent, bool save, const QString& preset,
            std::span<const res::SFilter> filters) {
    SFileDialogRequest request;
    request.save = save;
    request.preset = preset;
    for (const res::SFilter& f : filters) {
        request.filters << QString::fromUtf8(f.label);
        request.patterns << QString::fromUtf8(f.pattern);
    }
    const FileDialogFunction& function = DialogFunction();
    return function ? function(parent, request) : ShowQtDialog(parent, request);
}

}  // namespace

QString CFileDialogs::GetSaveFileName(QWidget* parent, const QString& preset,
                                      std::span<const res::SFilter> filters) {
    return Ask(parent, true, preset, filters);
}

QString CFileDialogs::GetOpenFileName(QWidget* parent, std::span<const res::SFilter> filters) {
    return Ask(parent, false, QString(), filters);
}

FileDialogFunction CFileDialogs::SetDialogFunction(FileDialogFunction function) {
    // The old function is moved out before the slot is overwritten, so a caller can keep it and
    // install it again afterwards.
    FileDialogFunction previous = std::move(DialogFunction());
    DialogFunction() = std::move(function);
    return previous;
}

}  // namespace tempa
