#pragma once
// The two compilations as the programs run them, callable in-process for tests:
//   CompileModelFile     model source -> analysis -> (its "<base>.pro" if present) ->
//                        "<base>.obj", written atomically;
//   CompilePropertyFile  property source -> names read back from the compiled model ->
//                        the property sections (and raised clock maxima) of that file
//                        (compilers/property/PropertyCompilation.h).
// Neither writes anything when it reported an error; the file already there stays as
// it was.

#include <iosfwd>
#include <string>
#include <vector>

#include "compilers/core/Diagnostics.h"
#include "compilers/core/SourceFiles.h"
#include "compilers/property/PropertyCompilation.h"

namespace tempa::compiler {

struct CModelCompileOptions {
    bool reduceClocks = false;  // --reduce-clocks
    std::string dotPath;        // --dot FILE: the network's picture (DOT) goes there too
};

// Reads the model source through its front end and runs the analysis over it, as a
// compilation does before it writes; network starts empty. true when no error was
// reported (then network is complete).
bool ReadAnalysedNetwork(const std::string& source, const CModelCompileOptions& options,
                         CNetwork& network, CDiagnostics& diags);

// Compiles the model source into SiblingPath(source, ".obj"), with the properties of
// SiblingPath(source, ".pro") when that file exists, and with options.dotPath set writes
// the network's picture there (after the compiled model). true when no error was
// reported.
bool CompileModelFile(const std::string& source, const CModelCompileOptions& options,
                      CDiagnostics& diags);

// The model compiler program. args excludes the program name. Diagnostics go to out,
// one per line; usage and a summary go to err. Result: the exit status, 0 success, 1
// errors.
//   modc.tab.exe [--reduce-clocks] [--dot FILE] [--] MODEL
// Arguments that are not options are joined with blanks into one path (JoinedPath).
// After "--" every argument belongs to the path, so a path may start with "-".
int ModelCompilerMain(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace tempa::compiler
