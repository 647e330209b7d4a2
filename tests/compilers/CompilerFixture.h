#pragma once
// Helpers of the compiler tests: compile a model source written into a scratch folder
// and read the result back with the model's own reader.

#include <string>
#include <vector>

#include "compilers/Compilation.h"
#include "compilers/core/Diagnostics.h"
#include "model/System.h"
#include "platform/RecordingMessageBox.h"
#include "support/TestSupport.h"

namespace tempa::compiler::test {

struct CModelRun {
    bool ok = false;
    CDiagnostics diags;
    CSystem system;  // the compiled file read back (empty when nothing was written)
    std::string source;
    std::string obj;
    std::vector<std::string> readerMessages;  // boxes the reader showed
};

// Writes text as dir/name (and pro beside it as <base>.pro when not empty), runs the
// model compiler and reads the compiled file back with ImportSystem and ReadProperties.
inline CModelRun CompileModel(const tempa::test::CTempDir& dir, const std::string& text,
                              const std::string& pro = "", bool reduceClocks = false,
                              const std::string& name = "m.txt") {
    CModelRun run;
    run.source = dir.File(name);
    tempa::test::WriteFile(run.source, text);
    if (!pro.empty()) tempa::test::WriteFile(SiblingPath(run.source, ".pro"), pro);
    run.obj = SiblingPath(run.source, ".obj");
    CModelCompileOptions options;
    options.reduceClocks = reduceClocks;
    run.ok = CompileModelFile(run.source, options, run.diags);
    CRecordingMessageBox boxes;
    run.system.ImportSystem(run.obj);
    run.system.ReadProperties(run.obj);
    run.readerMessages = boxes.infos;
    return run;
}

// Whether diags holds an error with message id and args at line:column (line 0: at any
// position).
inline bool HasError(const CDiagnostics& diags, int line, int column, EMessage id,
                     const std::vector<std::string>& args) {
    for (const CDiagnostic& d : diags.Items())
        if (d.kind == ESeverity::Error && (line == 0 || (d.line == line && d.column == column)) &&
            d.id == id && d.args == args)
            return true;
    return false;
}

// Every diagnostic as the programs print it, one per line.
inline std::string Printed(const CDiagnostics& diags) {
    std::string out;
    for (const CDiagnostic& d : diags.Items()) out += CDiagnostics::Format(d) + "\n";
    return out;
}

}  // namespace tempa::compiler::test
