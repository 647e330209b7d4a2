// The compilers' front ends on arbitrary bytes: the bytes as a model source (TChecker
// text or XML) or as a property source over a small fixed model. Rules checked:
//   - a compilation succeeds exactly when it reported no error, and every diagnostic
//     names the source file, a line and a column from 1 and a message;
//   - a failed compilation leaves the compiled model file as it was;
//   - a compiled model file reads back without any message and valid, with every
//     property the compiler wrote, and a check run over it (at most 300 nodes) gives one
//     verdict per property.

#include <string>
#include <vector>

#include "check/CheckRun.h"
#include "compilers/Compilation.h"
#include "compilers/core/Diagnostics.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/FuzzTargets.h"
#include "model/Profile.h"
#include "platform/ProfileStore.h"

namespace tempa::fuzz {

namespace {

constexpr int kNodeLimit = 300;

// Fischer's protocol for two processes: the model of the property target.
constexpr const char* kPropertyModel =
    "system:fischer2\n"
    "event:tau\n"
    "int:1:0:2:0:id\n"
    "process:P1\n"
    "clock:1:x1\n"
    "location:P1:A{initial:}\n"
    "location:P1:req{invariant: x1 <= 2}\n"
    "location:P1:wait{}\n"
    "location:P1:cs{labels: cs1}\n"
    "edge:P1:A:req:tau{provided: id == 0 : do: x1 = 0}\n"
    "edge:P1:req:wait:tau{provided: x1 <= 2 : do: x1 = 0; id = 1}\n"
    "edge:P1:wait:req:tau{provided: id == 0 : do: x1 = 0}\n"
    "edge:P1:wait:cs:tau{provided: x1 > 2 && id == 1}\n"
    "edge:P1:cs:A:tau{do: id = 0}\n"
    "process:P2\n"
    "clock:1:x2\n"
    "location:P2:A{initial:}\n"
    "location:P2:req{invariant: x2 <= 2}\n"
    "location:P2:wait{}\n"
    "location:P2:cs{labels: cs2}\n"
    "edge:P2:A:req:tau{provided: id == 0 : do: x2 = 0}\n"
    "edge:P2:req:wait:tau{provided: x2 <= 2 : do: x2 = 0; id = 2}\n"
    "edge:P2:wait:req:tau{provided: id == 0 : do: x2 = 0}\n"
    "edge:P2:wait:cs:tau{provided: x2 > 2 && id == 2}\n"
    "edge:P2:cs:A:tau{do: id = 0}\n";

std::string ReadAll(const std::string& path) {
    std::string text;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        char buffer[65536];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
        std::fclose(f);
    }
    return text;
}

void CheckDiagnostics(const compiler::CDiagnostics& diags, const std::string& file, bool ok) {
    Require(ok == !diags.HasErrors(), "a compilation fails exactly when it reports an error");
    for (const compiler::CDiagnostic& d : diags.Items()) {
        Require(d.file == file, "a diagnostic names the source file");
        Require(d.line >= 1 && d.column >= 1, "a diagnostic names a line and a column");
        Require(d.id < compiler::EMessage::Count && !d.message.empty(),
                "a diagnostic has a message id and its text");
    }
}

// Reads the compiled model file obj back and runs a bounded check over it.
void CheckCompiled(const std::string& obj) {
    CProfileStore::Instance().Forget(obj);
    {
        CSilentBoxes boxes;
        CSystem system;
        system.ImportSystem(obj);
        system.ReadProperties(obj);
        Require(boxes.infos == 0, "a compiled model reads without a message");
        Require(!system.invalid, "a compiled model is valid");
        Require(system.ProcessNumber >= 1, "a compiled model has processes");
        Require(
            system.PropNum < 1 || system.properties.size() == static_cast<size_t>(system.PropNum),
            "a compiled model holds every property it counts");
    }
    if (!CheckFitsFuzzTime(obj)) return;
    CSilentBoxes boxes;
    CSystem system;
    CStateSpace space;
    BoundGeneration(space, kNodeLimit);
    int checked = 0;
    const SCheckRunResult result = CCheckRun(system, space, checked).RunCheck(obj);
    Require(!result.modelInvalid, "a compiled model is checked");
    Require(result.verdicts.size() == (system.PropNum < 1 ? 0 : system.properties.size()),
            "a check of a compiled model gives one verdict per property");
    for (const char* suffix : {"--out.txt", "--state.txt", "--check.txt"}) RemoveFile(obj + suffix);
}

int ModelSourceInput(const uint8_t* data, size_t size, const char* name) {
    CSilentBoxes boxes;
    const std::string source = ScratchFile(name);
    const std::string obj = compiler::SiblingPath(source, ".obj");
    RemoveFile(compiler::SiblingPath(source, ".pro"));
    WriteBytes(source, data, size);
    // A marker: a failed compilation must leave it as it is.
    const std::string marker = "[General]\nProcessNumber=-7\n";
    WriteBytes(obj, reinterpret_cast<const uint8_t*>(marker.data()), marker.size());

    compiler::CDiagnostics diags;
    const bool ok = compiler::CompileModelFile(source, compiler::CModelCompileOptions(), diags);
    CheckDiagnostics(diags, source, ok);
    if (ok)
        CheckCompiled(obj);
    else
        Require(ReadAll(obj) == marker, "a failed compilation leaves the compiled model");
    RemoveFile(source);
    RemoveFile(obj);
    return 0;
}

}  // namespace

int TcheckerInput(const uint8_t* data, size_t size) {
    return ModelSourceInput(data, size, "model.txt");
}

int XmlInput(const uint8_t* data, size_t size) {
    return ModelSourceInput(data, size, "model.xml");
}

int PropertyInput(const uint8_t* data, size_t size) {
    // The fixed model, compiled once.
    static const std::string compiled = [] {
        CSilentBoxes boxes;
        const std::string source = ScratchFile("fixed.txt");
        WriteBytes(source, reinterpret_cast<const uint8_t*>(kPropertyModel),
                   std::char_traits<char>::length(kPropertyModel));
        compiler::CDiagnostics diags;
        Require(compiler::CompileModelFile(source, compiler::CModelCompileOptions(), diags),
                "the fixed model compiles");
        return ReadAll(compiler::SiblingPath(source, ".obj"));
    }();

    CSilentBoxes boxes;
    const std::string source = ScratchFile("props.pro");
    const std::string obj = ScratchFile("props.obj");
    WriteBytes(obj, reinterpret_cast<const uint8_t*>(compiled.data()), compiled.size());
    WriteBytes(source, data, size);

    compiler::CDiagnostics diags;
    const bool ok = compiler::CompilePropertyFile(source, obj, diags);
    CheckDiagnostics(diags, source, ok);
    if (ok)
        CheckCompiled(obj);
    else
        Require(ReadAll(obj) == compiled, "a failed compilation leaves the compiled model");
    RemoveFile(source);
    RemoveFile(obj);
    return 0;
}

}  // namespace tempa::fuzz
