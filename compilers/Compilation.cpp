#include "compilers/Compilation.h"

#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>

#include "compilers/core/Analysis.h"
#include "compilers/core/FrontEnd.h"
#include "compilers/core/ModelNames.h"
#include "compilers/core/ObjWriter.h"
#include "compilers/property/PropertyCompiler.h"
#include "model/Profile.h"

namespace tempa::compiler {

namespace {

// The programs' own lines on standard error (diagnostics come from Messages.h).
enum EProgramText {
    kModcUsage,
    kSpeccUsage,
    kWrote,
};

const char* const kProgramTexts[] = {
    "usage: modc.tab.exe [--reduce-clocks] [--] MODEL",
    "usage: specc.tab.exe [-o FILE.obj] [--] SOURCE",
    "%s: wrote %s",
};

std::string Msg(EProgramText m, std::initializer_list<std::string_view> args = {}) {
    return FormatText(kProgramTexts[m], args);
}

bool ReadWhole(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    out = s.str();
    return !in.bad();
}

std::string Extension(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
    return path.substr(dot);
}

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
        for (const char* kind : kKinds)
            if (line.compare(b, std::string(kind).size(), kind) == 0) return true;
        return false;
    }
    return false;
}

std::string JoinedPath(const std::vector<std::string>& parts) {
    std::string path;
    for (const std::string& p : parts) path += (path.empty() ? "" : " ") + p;
    return path;
}

}  // namespace

std::string SiblingPath(const std::string& source, const std::string& ext) {
    const std::string current = Extension(source);
    return source.substr(0, source.size() - current.size()) + ext;
}

bool CompileModelFile(const std::string& source, const CModelCompileOptions& options,
                      CDiagnostics& diags) {
    const int before = diags.ErrorCount();
    std::string text;
    if (!ReadWhole(source, text)) {
        diags.Error(source, {1, 1}, EMessage::CannotRead);
        return false;
    }
    std::unique_ptr<CFrontEnd> front = FrontEndFor(source);
    if (!front) {
        diags.Error(source, {1, 1}, EMessage::UnknownFormat, {Extension(source)});
        return false;
    }
    CNetwork network;
    network.sourcePath = source;
    if (!front->Read(source, text, network, diags)) return false;
    CAnalysisOptions analysis;
    analysis.reduceClocks = options.reduceClocks;
    if (!CAnalysis::Run(network, analysis, diags)) return false;

    std::vector<CCompiledProperty> properties;
    std::map<int, int> maxima;
    const std::string pro = SiblingPath(source, ".pro");
    std::error_code ec;
    if (Extension(source) != ".pro" && std::filesystem::exists(pro, ec)) {
        std::string proText;
        if (!ReadWhole(pro, proText)) {
            diags.Error(pro, {1, 1}, EMessage::CannotRead);
            return false;
        }
        const CModelNames names = CModelNames::FromNetwork(network);
        CPropertyCompiler compiler(names, pro, diags);
        if (!compiler.Compile(proText, properties)) return false;
        maxima = CPropertyCompiler::ClockMaxima(names, properties);
    }
    if (diags.ErrorCount() != before) return false;
    const std::string obj = SiblingPath(source, ".obj");
    if (!CObjWriter::WriteFresh(network, &properties, maxima, obj)) {
        diags.Error(source, {1, 1}, EMessage::CannotWrite, {obj});
        return false;
    }
    return true;
}

bool CompilePropertyFile(const std::string& source, const std::string& obj, CDiagnostics& diags) {
    const int before = diags.ErrorCount();
    std::string text;
    if (!ReadWhole(source, text)) {
        diags.Error(source, {1, 1}, EMessage::CannotRead);
        return false;
    }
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
    for (const auto& [id, max] : CPropertyCompiler::ClockMaxima(names, properties))
        if (names.variables[id - 1].max != max) CObjWriter::WriteClockMax(id, max, obj);
    if (!FlushProfile(obj)) {
        diags.Error(source, {1, 1}, EMessage::CannotWrite, {obj});
        return false;
    }
    return true;
}

int ModelCompilerMain(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    CModelCompileOptions options;
    std::vector<std::string> paths;
    bool usage = false;
    bool optionsEnd = false;  // after "--" every argument is part of the path
    for (const std::string& a : args) {
        if (optionsEnd || a.empty() || a[0] != '-')
            paths.push_back(a);
        else if (a == "--")
            optionsEnd = true;
        else if (a == "--reduce-clocks")
            options.reduceClocks = true;
        else
            usage = true;
    }
    if (usage || paths.empty()) {
        err << Msg(kModcUsage) << '\n';
        return 1;
    }
    const std::string source = JoinedPath(paths);
    CDiagnostics diags;
    const bool ok = CompileModelFile(source, options, diags);
    diags.Print(out);
    if (ok) err << Msg(kWrote, {"modc", SiblingPath(source, ".obj")}) << '\n';
    return ok ? 0 : 1;
}

int PropertyCompilerMain(const std::vector<std::string>& args, std::ostream& out,
                         std::ostream& err) {
    std::string obj;
    std::vector<std::string> paths;
    bool usage = false;
    bool optionsEnd = false;  // after "--" every argument is part of the path
    for (size_t i = 0; i < args.size(); ++i) {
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
        err << Msg(kSpeccUsage) << '\n';
        return 1;
    }
    const std::string source = JoinedPath(paths);
    if (obj.empty()) obj = SiblingPath(source, ".obj");
    CDiagnostics diags;
    const bool ok = CompilePropertyFile(source, obj, diags);
    diags.Print(out);
    if (ok) err << Msg(kWrote, {"specc", obj}) << '\n';
    return ok ? 0 : 1;
}

}  // namespace tempa::compiler
