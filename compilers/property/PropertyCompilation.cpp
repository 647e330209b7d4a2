/*
 * Adds properties to an already compiled model file, behind a command-line front end.
 * PropertyCompilerMain turns the arguments into one source path and one target path and hands both
 * to CompilePropertyFile. That function reads the source, loads the model's names from the target,
 * compiles against them and only then writes into that same file, so every check of the input
 * comes before the first write. All steps report into one CDiagnostics, which is printed whether
 * or not compilation succeeded.
 */
#include "compilers/property/PropertyCompilation.h"

#include <filesystem>
#include <ostream>
#include <sstream>

#include "compilers/core/ModelNames.h"
#include "compilers/core/ObjWriter.h"
#include "compilers/core/SourceFiles.h"
#include "compilers/property/PropertyCompiler.h"
#include "model/Profile.h"

namespace tempa::compiler {

namespace {

const char* const kUsage = "usage: specc.tab.exe [-o FILE.obj] [--] SOURCE";

// Whether text reads like a TChecker model: its first declaration line names one of
// the format's declaration kinds.
bool LooksLikeTcheckerModel(const std::string& text) {
    static const char* const kKinds[] = {
        "system:", "event:", "clock:", "int:", "process:", "location:", "edge:", "sync:"};
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        const size_t b = line.find_first_not_of(" \t\r");
        if (b == std::string::npos || line[b] == '#') continue;
        // The comparison starts at the first non-blank, so "  clock:1:x" matches at b = 2. compare
        // stops at the end of the line, so a line shorter than the kind simply differs.
        for (const char* kind : kKinds)
            if (line.compare(b, std::string(kind).size(), kind) == 0) return true;
        return false;
    }
    return false;
}

}  // namespace

bool CompilePropertyFile(const std::string& source, const std::string& obj, CDiagnostics& diags) {
    // The caller's diags may already hold errors, so the count is compared with this value and not
    // with zero.
    const int before = diags.ErrorCount();
    std::string text;
    if (!ReadWhole(source, text)) {
        diags.Error(source, {1, 1}, EMessage::CannotRead);
        return false;
    }
    // A .pro or .q source goes on to the property compiler whatever its first line looks like;
    // only other extensions are tested for model text.
    if (Extension(source) != ".pro" && Extension(source) != ".q" && LooksLikeTcheckerModel(text)) {
        diags.Error(source, {1, 1}, EMessage::ModelSourceNotProperty,
                    {SiblingPath(source, ".pro")});
        return false;
    }
    CModelNames names;
    std::error_code ec;
    if (!std::filesystem::exists(obj, ec) || !names.ReadObj(obj)) {
        diags.Error(source, {1, 1}, EMessage::NoCompiledModel, {obj});
        return false;
    }
    std::vector<CCompiledProperty> properties;
    CPropertyCompiler compiler(names, source, diags);
    if (!compiler.Compile(text, properties) || diags.ErrorCount() != before) return false;

    CObjWriter::WriteProperties(properties, obj);
    // ClockMaxima starts from the model's own ceiling, so its result can lie below the stored Max
    // as well as above it. Hence the test is for any difference, and unchanged clocks are not
    // written.
    for (const auto& [id, max] : CPropertyCompiler::ClockMaxima(names, properties))
        if (names.variables[id - 1].max != max) CObjWriter::WriteClockMax(id, max, obj);
    if (!FlushProfile(obj)) {
        diags.Error(source, {1, 1}, EMessage::CannotWrite, {obj});
        return false;
    }
    return true;
}

int PropertyCompilerMain(const std::vector<std::string>& args, std::ostream& out,
                         std::ostream& err) {
    std::string obj;
    std::vector<std::string> paths;
    bool usage = false;
    bool optionsEnd = false;  // after "--" every argument is part of the path
    for (size_t i = 0; i < args.size(); ++i) {
        // The test for an empty argument must precede the look at its first character. A "-o" in
        // last place has no value and ends up as a usage error.
        if (optionsEnd || args[i].empty() || args[i][0] != '-')
            paths.push_back(args[i]);
        else if (args[i] == "--")
            optionsEnd = true;
        else if (args[i] == "-o" && i + 1 < args.size())
            obj = args[++i];
        else
            usage = true;
    }
    if (usage || paths.empty()) {
        err << kUsage << '\n';
        return 1;
    }
    const std::string source = JoinedPath(paths);
    if (obj.empty()) obj = SiblingPath(source, ".obj");
    CDiagnostics diags;
    const bool ok = CompilePropertyFile(source, obj, diags);
    diags.Print(out);
    if (ok) err << WroteLine("specc", obj) << '\n';
    return ok ? 0 : 1;
}

}  // namespace tempa::compiler
