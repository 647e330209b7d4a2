/*
 * Builds the About box in code: an icon beside the text, with an OK button below that accepts the
 * dialog.
 */
#include "workbench/AboutDlg.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QVBoxLayout>

#include "workbench/Resources.h"

namespace tempa {

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QString::fromUtf8(res::kAboutLabel));
    auto* icon = new QLabel;
    // The icon comes from the current style, so its look follows the platform.
    icon->setPixmap(style()->standardIcon(QStyle::SP_ComputerIcon).pixmap(32, 32));
    auto* text =
        new QLabel(QStringLiteral("%1 %2 版\n实时系统模型检测工作台")
                       .arg(QString::fromUtf8(res::kAppTitle), QStringLiteral(TEMPA_VERSION)));
    auto* row = new QHBoxLayout;
    row->addWidget(icon, 0, Qt::AlignTop);
    row->addWidget(text, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    // The widgets are made without a parent; this layout hands them to the dialog, which then
    // deletes them.
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(buttons);
}

}  // namespace tempa
