#pragma once
// The property compilation as specc.tab.exe runs it, callable in-process for tests:
// property source -> names read back from the compiled model -> the property sections
// (and raised clock maxima) of that file. Nothing is written when an error was
// reported; the file already there stays as it was.

#include <iosfwd>
#include <string>
#include <vector>

#include "compilers/core/Diagnostics.h"

namespace tempa::compiler {

// Compiles the property source into obj, which must hold a compiled model: writes
// "Property" and "Property%d" and sets every clock's "Max%d" to what the model and the
// properties need. true when no error was reported.
bool CompilePropertyFile(const std::string& source, const std::string& obj, CDiagnostics& diags);

// The property compiler program. args excludes the program name. Diagnostics go to
// out, one per line; usage and a summary go to err. Result: the exit status, 0
// success, 1 errors.
//   specc.tab.exe [-o FILE.obj] [--] SOURCE
// Arguments that are not options are joined with blanks into one path (JoinedPath).
// After "--" every argument belongs to the path, so a path may start with "-".
int PropertyCompilerMain(const std::vector<std::string>& args, std::ostream& out,
                         std::ostream& err);

}  // namespace tempa::compiler
