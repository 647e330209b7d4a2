#pragma once
// Helpers of the compiler tests: compile a model source written into a scratch folder
// and read the result back with the model's own reader.

#include <string>
#include <vector>

#include "check/CheckRun.h"
#include "check/PropertyChecker.h"
#include "check/ZoneCheckRun.h"
#include "compilers/Compilation.h"
#include "compilers/core/Diagnostics.h"
#include "engine/StateSpace.h"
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

// The diagnostics but the warnings that an assignment can leave its variable's range:
// models that count up and down under guards elsewhere in the network get them.
inline std::vector<CDiagnostic> BesidesRangeWarnings(const CDiagnostics& diags) {
    std::vector<CDiagnostic> out;
    for (const CDiagnostic& d : diags.Items())
        if (d.id != EMessage::AssignmentMayLeaveRange) out.push_back(d);
    return out;
}

// Every diagnostic as the programs print it, one per line.
inline std::string Printed(const CDiagnostics& diags) {
    std::string out;
    for (const CDiagnostic& d : diags.Items()) out += CDiagnostics::Format(d) + "\n";
    return out;
}

// The verdicts of the delay-line check run on the compiled model of source, one letter
// per property ('T' or 'F'), then one '!' per information box that is not a verdict;
// the question about the whole state space is answered No.
inline std::string DelayLineVerdicts(const std::string& source) {
    CRecordingMessageBox boxes;
    CSystem system;
    CStateSpace space;
    int checked = 0;
    CCheckRun run{system, space, checked};
    std::string letters;
    for (int v : run.RunCheck(source).verdicts) letters += v == 1 ? 'T' : 'F';
    // Any other box than a verdict (an engine complaint) shows as '!'.
    for (const std::string& text : boxes.infos)
        if (text.rfind(kVerdictPrefix, 0) != 0) letters += '!';
    return letters;
}

// The verdicts of the zone graph on system, one letter per property ('T', 'F', '?' for
// one left undecided); empty when the zone engine refused the model.
inline std::string ZoneVerdicts(const CSystem& system) {
    const SZoneRunResult r = DecideOnZoneGraph(system, SZoneRunOptions());
    std::string letters;
    if (r.outcome == EZoneOutcome::Refused) return letters;
    for (const SZoneVerdict& v : r.verdicts) letters += !v.decided ? '?' : v.holds ? 'T' : 'F';
    return letters;
}

}  // namespace tempa::compiler::test
