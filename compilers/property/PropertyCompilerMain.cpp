// specc.tab.exe / tempa-specc: compiles a property source into the compiled model file.
#include <iostream>
#include <string>
#include <vector>

#include "compilers/property/PropertyCompilation.h"
#include "platform/ConsoleMessageBox.h"
#include "platform/MessageBox.h"

int main(int argc, char** argv) {
    // A failed write of the profile layer shows an information box; here it goes to
    // stderr.
    tempa::CConsoleMessageBox box;
    tempa::SetMessageBoxHandler(&box);
    const std::vector<std::string> args(argv + 1, argv + argc);
    const int status = tempa::compiler::PropertyCompilerMain(args, std::cout, std::cerr);
    tempa::SetMessageBoxHandler(nullptr);
    return status;
}
