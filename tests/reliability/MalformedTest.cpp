// Every malformed file of tests/malformed gives the message messages.tsv lists for it:
// compiled models through a whole check run, model sources through the model compiler,
// property sources through the property compiler over property-model.txt. Whatever it
// reports, a run leaves the compiled model as it was.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "check/CheckRun.h"
#include "check/PropertyChecker.h"
#include "platform/RecordingMessageBox.h"
#include "support/TestSupport.h"
#if TEMPA_HAVE_COMPILERS
#include "compilers/Compilation.h"
#endif

namespace tempa {
namespace {

namespace fs = std::filesystem;

const fs::path kFolder = fs::path(TEMPA_SOURCE_DIR) / "tests" / "malformed";
constexpr const char* kNone = "(none)";
constexpr const char* kPropertyModel = "property-model.txt";

// messages.tsv: file -> message, with "\n" turned into a line feed.
std::map<std::string, std::string> Expected() {
    // The result is keyed by file name, so a file listed twice keeps the message of its last row.
    std::map<std::string, std::string> table;
    std::istringstream in(test::ReadFile((kFolder / "messages.tsv").string()));
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        // Only the first tab separates the columns; later tabs stay part of the message.
        const size_t tab = line.find('\t');
        if (tab == std::string::npos) {
            // A bad row fails the calling test but does not stop the reading, so the rows after it
            // are still checked.
            ADD_FAILURE() << "messages.tsv: no tab in: " << line;
            continue;
        }
        std::string message = line.substr(tab + 1);
        // Each search restarts at the beginning. It ends because a replacement removes a backslash
        // and adds none: the text a\nb of four characters becomes three, with a line feed in the
        // middle.
        for (size_t at; (at = message.find("\\n")) != std::string::npos;)
            message.replace(at, 2, "\n");
        table[line.substr(0, tab)] = message;
    }
    return table;
}

std::string Join(const std::vector<std::string>& texts) {
    std::string all;
    for (const std::string& t : texts) all += "  [" + t + "]\n";
    return all;
}

void CheckCompiledModel(const std::string& name, const std::string& message) {
    test::CTempDir dir;
    // The run works on a copy in a scratch folder, so the files of the source tree stay as they
    // are.
    const std::string model = dir.File(name);
    const std::string text = test::ReadFile((kFolder / name).string());
    test::WriteFile(model, text);
    CRecordingMessageBox boxes;
    CSystem system;
    CStateSpace space;
    // The node limit bounds the run for a model that still loads despite its fault.
    space.SetNodeLimit(2000);
    int checked = 0;
    CCheckRun(system, space, checked).RunCheck(model);
    std::vector<std::string> others;
    // Verdict boxes are set aside, since a malformed model may still be checked to the end. What
    // remains are the messages the table speaks of.
    for (const std::string& info : boxes.infos)
        if (info.rfind(kVerdictPrefix, 0) != 0) others.push_back(info);
    // A row of "(none)" allows no message besides verdicts. Otherwise one box must equal the
    // message exactly, and further boxes are tolerated.
    if (message == kNone)
        EXPECT_TRUE(others.empty()) << Join(others);
    else
        EXPECT_NE(std::find(others.begin(), others.end(), message), others.end())
            << "wanted [" << message << "]; shown:\n"
            << Join(others);
    EXPECT_EQ(test::ReadFile(model), text) << "the compiled model was changed";
}

#if TEMPA_HAVE_COMPILERS
// The diagnostics printed as the programs print them, without the file name in front.
std::vector<std::string> Diagnostics(const compiler::CDiagnostics& diags, const std::string& file) {
    std::vector<std::string> lines;
    for (const compiler::CDiagnostic& d : diags.Items()) {
        std::string line = compiler::CDiagnostics::Format(d);
        EXPECT_EQ(line.rfind(file + ":", 0), 0u) << line;
        // substr throws when its start lies past the end. The min turns a line shorter than the
        // prefix into an empty string, so the mismatch is reported above and the test goes on.
        lines.push_back(line.substr(std::min(line.size(), file.size() + 1)));
    }
    return lines;
}

void CheckSource(const std::string& name, const std::string& message) {
    test::CTempDir dir;
    const std::string source = dir.File(name);
    test::WriteFile(source, test::ReadFile((kFolder / name).string()));
    std::string obj;
    compiler::CDiagnostics diags;
    bool compiled;
    // A property source needs a compiled model to be written into, so the shared model is compiled
    // first. Its diagnostics are kept apart from those searched below.
    if (fs::path(name).extension() == ".pro") {
        const std::string model = dir.File(kPropertyModel);
        test::WriteFile(model, test::ReadFile((kFolder / kPropertyModel).string()));
        compiler::CDiagnostics modelDiags;
        // ASSERT_TRUE leaves only this function, so the caller's loop goes on with the next file.
        ASSERT_TRUE(compiler::CompileModelFile(model, {}, modelDiags));
        obj = compiler::SiblingPath(model, ".obj");
    } else {
        // A failed compilation must leave the compiled model there as it was.
        obj = compiler::SiblingPath(source, ".obj");
        test::WriteFile(obj, "[General]\nProcessNumber=-7\n");
    }
    // Read after the setup above: for a property source this is the freshly compiled model, for a
    // model source the placeholder text.
    const std::string before = test::ReadFile(obj);
    if (fs::path(name).extension() == ".pro")
        compiled = compiler::CompilePropertyFile(source, obj, diags);
    else
        compiled = compiler::CompileModelFile(source, {}, diags);
    // Each listed source must be refused. "(none)" has no special meaning here and would be looked
    // for as a literal diagnostic.
    EXPECT_FALSE(compiled);
    const std::vector<std::string> lines = Diagnostics(diags, source);
    EXPECT_NE(std::find(lines.begin(), lines.end(), message), lines.end())
        << "wanted [" << message << "]; reported:\n"
        << Join(lines);
    EXPECT_EQ(test::ReadFile(obj), before) << "the compiled model was changed";
}
#endif

// Every file of the folder is listed in messages.tsv and every listed file is there.
void CheckListing(const std::map<std::string, std::string>& expected) {
    for (const auto& entry : fs::directory_iterator(kFolder)) {
        const std::string name = entry.path().filename().string();
        // The table itself, the readme and the model shared by the property sources are not cases,
        // so they need no row.
        if (name == "messages.tsv" || name == "README.md" || name == kPropertyModel) continue;
        EXPECT_TRUE(expected.count(name)) << name << " is not listed in messages.tsv";
    }
    for (const auto& entry : expected)
        EXPECT_TRUE(fs::exists(kFolder / entry.first)) << entry.first << " is listed but missing";
}

// The extension alone decides which of the two tests takes a file; whatever is not .obj goes to a
// compiler.
bool IsCompiledModel(const std::string& name) {
    return fs::path(name).extension() == ".obj";
}

TEST(ModelReader, MalformedModelsGiveTheirMessages) {
    const std::map<std::string, std::string> expected = Expected();
    CheckListing(expected);
    for (const auto& [name, message] : expected) {
        SCOPED_TRACE(name);
        // A listed file that is missing was already reported by CheckListing, so it is skipped
        // here instead of failing a second time.
        if (IsCompiledModel(name) && fs::exists(kFolder / name)) CheckCompiledModel(name, message);
    }
}

#if TEMPA_HAVE_COMPILERS
TEST(Compilers, MalformedSourcesGiveTheirMessages) {
    // The listing is not checked again, because the model reader test does that in builds with and
    // without the compilers.
    for (const auto& [name, message] : Expected()) {
        SCOPED_TRACE(name);
        if (!IsCompiledModel(name) && fs::exists(kFolder / name)) CheckSource(name, message);
    }
}
#endif

}  // namespace
}  // namespace tempa
