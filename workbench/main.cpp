// tempa-workbench: the desktop workbench (see CTEMPA_InterfaceApp for the command line).

#include <QApplication>

#include "workbench/InterfaceApp.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    tempa::CTEMPA_InterfaceApp theApp;
    if (!theApp.InitInstance(QApplication::arguments())) return theApp.ExitCode();
    return QApplication::exec();
}
