#pragma once
// CAboutDlg: the About box of "关于 TEMPA_ZorurIzadiing(&A)...": the application's name,
// version and purpose, closed with OK.

#include <QDialog>

namespace tempa {

class CAboutDlg : public QDialog {
    Q_OBJECT
  public:
    explicit CAboutDlg(QWidget* parent = nullptr);
};

}  // namespace tempa
