#pragma once
// The open and save dialogs of the editor. Both go through one replaceable function, so
// tests can answer them without a window.

#include <QString>
#include <QStringList>
#include <functional>
#include <span>

#include "workbench/Resources.h"

class QWidget;

namespace tempa {

// What a dialog is asked for.
struct SFileDialogRequest {
    bool save = false;     // save dialog (ask before overwriting) or open dialog (file must exist)
    QString preset;        // the file-name field
    QStringList filters;   // labels of the filter entries, in order
    QStringList patterns;  // the pattern of each entry
};

// Returns the chosen path, or "" when the user cancelled.
using FileDialogFunction = std::function<QString(QWidget* parent, const SFileDialogRequest&)>;

class CFileDialogs {
  public:
    // Shows the save dialog with preset and filters; the chosen path or "".
    static QString GetSaveFileName(QWidget* parent, const QString& preset,
                                   std::span<const res::SFilter> filters);
    // Shows the open dialog (one existing file) with filters; the chosen path or "".
    static QString GetOpenFileName(QWidget* parent, std::span<const res::SFilter> filters);
    // Replaces the function that shows the dialogs (an empty one restores Qt's dialogs);
    // returns the one before.
    static FileDialogFunction SetDialogFunction(FileDialogFunction function);
};

}  // namespace tempa
