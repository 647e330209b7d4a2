/*
 * Compiles a model source into the .obj beside it, with a DOT picture on request, and wraps this
 * as a command line. The network is read, encoded and analysed first. Its properties then come
 * from the .pro beside the source or, for an XML model without one, from the model's own queries,
 * and they also yield the clock maxima written with the network. One CDiagnostics collects the
 * messages of these steps, and an error in any of them ends the compilation before the .obj is
 * written.
 */
#include "compilers/Compilation.h"

#include <filesystem>
#include <ostream>

#include "compilers/core/Analysis.h"
#include "compilers/core/BroadcastEncoding.h"
#include "compilers/core/DotWriter.h"
#include "compilers/core/FrontEnd.h"
#include "compilers/core/ModelNames.h"
#include "compilers/core/ObjWriter.h"
#include "compilers/core/SourceFiles.h"
#include "compilers/core/UrgencyEncoding.h"
#include "compilers/property/PropertyCompiler.h"
#include "compilers/xml/Document.h"
#include "model/Profile.h"

namespace tempa::compiler {

namespace {

const char* const kUsage = "usage: modc.tab.exe [--reduce-clocks] [--dot FILE] [--] MODEL";

// The queries of an XML model without a property source beside it, each compiled on its
// own: a query this compiler cannot read (the model language has forms it has not, e.g.
// sup, inf, probabilities) is left out with a warning at its line, so that the model and
// the other queries still compile.
bool CompileXmlQueries(const std::string& source, const std::string& text, const CModelNames& names,
                       std::vector<CCompiledProperty>& properties, CDiagnostics& diags) {
    std::vector<xml::CDocument::SQuery> queries;
    if (!xml::CDocument::Queries(text, queries)) return false;
    for (const xml::CDocument::SQuery& q : queries) {
        // Each query gets its own diagnostics, so its errors never raise the caller's error count,
        // which would make CompileModelFile fail.
        CDiagnostics own;
        std::vector<CCompiledProperty> compiled;
        CPropertyCompiler compiler(names, source, own);
        if (compiler.Compile(q.formula, compiled) && !own.HasErrors()) {
            properties.insert(properties.end(), compiled.begin(), compiled.end());
            continue;
        }
        // Only the first error's message goes into the warning; it stays empty if the compiler
        // failed without recording one.
        std::string why;
        for (const CDiagnostic& d : own.Items()) {
            if (d.kind == ESeverity::Error) {
                why = d.message;
                break;
            }
        }
        diags.Warning(source, q.pos, EMessage::QueryNotCompiled, {q.formula, why});
    }
    // True says that the text held queries, not that one of them compiled.
    return !queries.empty();
}

}  // namespace

bool ReadAnalysedNetwork(const std::string& source, const CModelCompileOptions& options,
                         CNetwork& network, CDiagnostics& diags) {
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
    network.sourcePath = source;
    if (!front->Read(source, text, network, diags)) return false;
    // Analysis comes last because it must see the network as both encodings leave it.
    if (!CBroadcastEncoding::Apply(network, diags)) return false;
    CUrgencyEncoding::Apply(network);
    CAnalysisOptions analysis;
    analysis.reduceClocks = options.reduceClocks;
    return CAnalysis::Run(network, analysis, diags);
}

bool CompileModelFile(const std::string& source, const CModelCompileOptions& options,
                      CDiagnostics& diags) {
    // The caller's diags may already hold errors, so only new ones count: entering with 2, the
    // later check passes at 2 and fails at 3.
    const int before = diags.ErrorCount();
    CNetwork network;
    if (!ReadAnalysedNetwork(source, options, network, diags)) return false;

    std::vector<CCompiledProperty> properties;
    std::map<int, int> maxima;
    const std::string pro = SiblingPath(source, ".pro");
    std::error_code ec;
    // A .pro source is not taken as its own property file. With the error code, exists does not
    // throw; a failed lookup counts as no file.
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
    } else if (Extension(source) == ".xml") {
        std::string text;
        const CModelNames names = CModelNames::FromNetwork(network);
        if (ReadWhole(source, text) && CompileXmlQueries(source, text, names, properties, diags))
            maxima = CPropertyCompiler::ClockMaxima(names, properties);
    }
    // Catches errors that a step recorded while still returning true.
    if (diags.ErrorCount() != before) return false;
    const std::string obj = SiblingPath(source, ".obj");
    if (!CObjWriter::WriteFresh(network, &properties, maxima, obj)) {
        diags.Error(source, {1, 1}, EMessage::CannotWrite, {obj});
        return false;
    }
    // The picture follows the .obj, so when it cannot be written the call returns false with the
    // .obj already on disk.
    if (!options.dotPath.empty() && !CDotWriter::WriteFile(network, options.dotPath)) {
        diags.Error(source, {1, 1}, EMessage::CannotWritePicture, {options.dotPath});
        return false;
    }
    return true;
}

int ModelCompilerMain(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    CModelCompileOptions options;
    std::vector<std::string> paths;
    bool usage = false;
    bool optionsEnd = false;  // after "--" every argument is part of the path
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (optionsEnd || a.empty() || a[0] != '-')
            paths.push_back(a);
        else if (a == "--")
            optionsEnd = true;
        else if (a == "--reduce-clocks")
            options.reduceClocks = true;
        else if (a == "--dot" && i + 1 < args.size())
            options.dotPath = args[++i];
        else
            usage = true;
    }
    if (usage || paths.empty()) {
        err << kUsage << '\n';
        return 1;
    }
    const std::string source = JoinedPath(paths);
    CDiagnostics diags;
    const bool ok = CompileModelFile(source, options, diags);
    // Printed on success too, since left-out queries give only warnings.
    diags.Print(out);
    if (ok) err << WroteLine("modc", SiblingPath(source, ".obj")) << '\n';
    if (ok && !options.dotPath.empty()) err << WroteLine("modc", options.dotPath) << '\n';
    return ok ? 0 : 1;
}

}  // namespace tempa::compiler
