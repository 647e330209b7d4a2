// The compilations as the programs run them: atomic writing of the compiled model, the
// property source beside a model, the property compiler on a compiled file, and the
// programs' command lines, output and exit status.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "compilers/Compilation.h"
#include "model/Profile.h"
#include "tests/compilers/CompilerFixture.h"

namespace tempa::compiler {
namespace {

using test::CompileModel;
using test::Printed;

// Variable v ranges over 0 to 3 and starts at 0, and the two edges give the compiled file jumps to
// look for. Location c is the third one declared, which the property test below relies on when it
// expects location number 3.
const char* const kThreeLocations =
    "event:e\nint:1:0:3:0:v\nprocess:P\nlocation:P:a{initial:}\nlocation:P:b\nlocation:P:c\n"
    "edge:P:a:b:e{do: v = 1}\nedge:P:b:c:e\n";
// Same process without c and without edges, so a jump found after compiling this over the model
// above can only be a leftover, and a property on P.c no longer resolves.
const char* const kTwoLocations =
    "event:e\nint:1:0:3:0:v\nprocess:P\nlocation:P:a{initial:}\nlocation:P:b\n";

// Directory iteration has no specified order, so the names are sorted to let callers compare them
// with a fixed list.
std::vector<std::string> Files(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(Compilation, AnErrorLeavesTheExistingObjUntouched) {
    struct Case {
        const char* model;
        const char* pro;
    };
    // The two cases fail at different stages: the first model is rejected for its clock array,
    // while the second model is valid and only its property names an unknown location. Neither may
    // touch the existing file.
    const Case cases[] = {
        {"event:e\nprocess:P\nlocation:P:a{}\nclock:2:w\n", ""},  // model error
        {kTwoLocations, "E<> P.zz\n"},                            // property error
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        tempa::test::CTempDir dir;
        const std::string obj = dir.File("m.obj");
        // Both models have one process, so a count of 7 cannot come from a compilation and any
        // rewrite shows in the comparison.
        tempa::test::WriteFile(obj, "[General]\nProcessNumber=7\n");
        const test::CModelRun run = CompileModel(dir, c.model, c.pro);
        EXPECT_FALSE(run.ok);
        EXPECT_EQ(tempa::test::ReadFile(obj), "[General]\nProcessNumber=7\n");
        std::vector<std::string> expected = {"m.obj", "m.txt"};
        // "m.pro" sorts between "m.obj" and "m.txt", so inserting it at index 1 keeps the expected
        // list in the order Files returns.
        if (*c.pro) expected.insert(expected.begin() + 1, "m.pro");
        EXPECT_EQ(Files(dir.path()), expected);  // no temporary file left behind
    }
}

TEST(Compilation, RecompilingReplacesTheWholeFile) {
    tempa::test::CTempDir dir;
    test::CModelRun first = CompileModel(dir, kThreeLocations, "E<> P.c\nA[] v < 2\n");
    ASSERT_TRUE(first.ok) << Printed(first.diags);
    ASSERT_EQ(first.system.properties.size(), 2u);
    // The property source beside the model is compiled along with it. Left in place, it would
    // still ask for P.c, which the second model lacks, and the compilation would fail.
    std::filesystem::remove(SiblingPath(first.source, ".pro"));

    const test::CModelRun second = CompileModel(dir, kTwoLocations);
    ASSERT_TRUE(second.ok) << Printed(second.diags);
    const CProcess& p = second.system.processes[0];
    EXPECT_EQ(p.locations.size(), 2u);
    // Jumps are summed over the locations because stale sections of the first model, which had two
    // edges, could reappear under either remaining location.
    size_t jumps = 0;
    for (const CLocation& l : p.locations) jumps += l.jumps.size();
    EXPECT_EQ(jumps, 0u);
    EXPECT_EQ(second.system.PropNum, 0);
    EXPECT_TRUE(second.system.properties.empty());
}

TEST(Compilation, PropertyCompilerReplacesOlderProperties) {
    tempa::test::CTempDir dir;
    const test::CModelRun model = CompileModel(dir, kThreeLocations);
    ASSERT_TRUE(model.ok);
    const std::string pro = dir.File("m.pro");
    // This source has more properties, terms and atoms than the one compiled next, so entries that
    // survive the replacement would show up in the counts below.
    tempa::test::WriteFile(pro, "E<> P.a || P.b && v == 1\nA[] v <= 3\n");
    CDiagnostics diags;
    ASSERT_TRUE(CompilePropertyFile(pro, model.obj, diags)) << Printed(diags);
    tempa::test::WriteFile(pro, "E<> P.c\n");
    ASSERT_TRUE(CompilePropertyFile(pro, model.obj, diags)) << Printed(diags);

    CSystem s;
    s.ImportSystem(model.obj);
    s.ReadProperties(model.obj);
    EXPECT_EQ(s.PropNum, 1);
    ASSERT_EQ(s.properties.size(), 1u);
    ASSERT_EQ(s.properties[0].terms.size(), 1u);
    ASSERT_EQ(s.properties[0].terms[0].atoms.size(), 1u);
    // Location numbers in the compiled file start at 1, so c, the third location, is 3.
    EXPECT_EQ(s.properties[0].terms[0].atoms[0].Loc, 3);
    // The model sections are as the model compiler wrote them.
    EXPECT_EQ(s.processes[0].locations.size(), 3u);
}

TEST(Compilation, PropertyCompilerNeedsACompiledModelAndAPropertySource) {
    tempa::test::CTempDir dir;
    const std::string pro = dir.File("m.pro");
    tempa::test::WriteFile(pro, "E<> P.a\n");
    CDiagnostics diags;
    // Only the property source exists so far, so the missing m.obj is what the single diagnostic
    // must name.
    EXPECT_FALSE(CompilePropertyFile(pro, dir.File("m.obj"), diags));
    ASSERT_EQ(diags.Items().size(), 1u);
    EXPECT_EQ(diags.Items()[0].id, EMessage::NoCompiledModel);
    EXPECT_EQ(diags.Items()[0].args, std::vector<std::string>{dir.File("m.obj")});

    const test::CModelRun model = CompileModel(dir, kTwoLocations);
    ASSERT_TRUE(model.ok);
    // A fresh list, since diags still holds the earlier error and the test expects exactly one.
    // The compiled model now exists, leaving the wrong kind of source as the only cause.
    CDiagnostics modelSource;
    EXPECT_FALSE(CompilePropertyFile(model.source, model.obj, modelSource));
    ASSERT_EQ(modelSource.Items().size(), 1u);
    EXPECT_EQ(modelSource.Items()[0].id, EMessage::ModelSourceNotProperty);
}

TEST(Compilation, ProgramsPrintDiagnosticsAndSetTheExitStatus) {
    tempa::test::CTempDir dir;
    // A folder with a blank: the workbench passes the path unquoted.
    const std::string folder = dir.File("my models");
    std::filesystem::create_directory(folder);
    const std::string source = folder + "/m.txt";
    tempa::test::WriteFile(source, "event:e\nprocess:P\nlocation:P:a{}\nclock:2:w\n");

    std::ostringstream out, err;
    // The path arrives split at its blank, as two arguments, and the program has to join them
    // again: "my" and "models/m.txt" become the source path that the message prints. Column 7 is
    // the 2 in "clock:2:w".
    EXPECT_EQ(ModelCompilerMain({dir.File("my"), "models/m.txt"}, out, err), 1);
    EXPECT_EQ(out.str(), source + ":4:7: error: clock arrays (size 2) are not supported\n");

    tempa::test::WriteFile(source, kTwoLocations);
    // The stream accumulates across calls, so it is emptied before each check of the whole output.
    out.str("");
    EXPECT_EQ(ModelCompilerMain({"--reduce-clocks", source}, out, err), 0);
    EXPECT_EQ(out.str(), "");
    EXPECT_TRUE(std::filesystem::exists(folder + "/m.obj"));

    // The query's name differs from the model's, so -o says which compiled file receives the
    // properties.
    const std::string query = folder + "/other.q";
    tempa::test::WriteFile(query, "E<> P.b\nE[] deadlock\n");
    EXPECT_EQ(PropertyCompilerMain({"-o", folder + "/m.obj", query}, out, err), 1);
    // The valid first property does not save the run: one bad line gives exit status 1. Column 5
    // is where "deadlock" starts after "E[] ".
    EXPECT_EQ(out.str(), query +
                             ":2:5: error: 'deadlock' is supported in 'E<>' and 'A[]' "
                             "properties only\n");
    tempa::test::WriteFile(query, "E<> P.b\n");
    out.str("");
    EXPECT_EQ(PropertyCompilerMain({"-o", folder + "/m.obj", query}, out, err), 0);
    EXPECT_EQ(ReadProfileInt("Property", "PropertyNum", folder + "/m.obj"), 1);

    // Both programs write their usage text to this one stream, and each is then searched for by
    // its own name.
    std::ostringstream usage;
    EXPECT_EQ(ModelCompilerMain({}, out, usage), 1);
    EXPECT_EQ(PropertyCompilerMain({"--bogus", query}, out, usage), 1);
    EXPECT_NE(usage.str().find("usage: modc.tab.exe"), std::string::npos);
    EXPECT_NE(usage.str().find("usage: specc.tab.exe"), std::string::npos);
}

// The programs the workbench starts, under both their names.
TEST(Compilation, ProgramsAreBuiltUnderTheNamesTheWorkbenchStarts) {
    const std::string bin = TEMPA_BIN_DIR;
    // One missing program skips the whole test, not just its own name.
    for (const char* name : {"modc.tab.exe", "tempa-modc", "specc.tab.exe", "tempa-specc"})
        if (!std::filesystem::exists(bin + "/" + name)) GTEST_SKIP() << name << " is not built yet";
    tempa::test::CTempDir dir;
    const std::string source = dir.File("m.txt");
    tempa::test::WriteFile(source, kTwoLocations);
    tempa::test::WriteFile(dir.File("m.pro"), "E<> P.b\n");
    const std::string quiet = " >/dev/null 2>&1";
    for (const char* modc : {"modc.tab.exe", "tempa-modc"}) {
        // std::system returns a wait status rather than the exit code, hence WEXITSTATUS.
        const int status = std::system((bin + "/" + modc + " " + source + quiet).c_str());
        EXPECT_EQ(WEXITSTATUS(status), 0) << modc;
    }
    // These runs need the compiled model that the loop above left beside m.pro, so the order of
    // the two loops matters.
    for (const char* specc : {"specc.tab.exe", "tempa-specc"}) {
        const int status =
            std::system((bin + "/" + specc + " " + dir.File("m.pro") + quiet).c_str());
        EXPECT_EQ(WEXITSTATUS(status), 0) << specc;
    }
    // A source that does not exist must give the same exit status, 1, as a model with errors.
    const int status = std::system((bin + "/modc.tab.exe " + dir.File("none.txt") + quiet).c_str());
    EXPECT_EQ(WEXITSTATUS(status), 1);
}

}  // namespace
}  // namespace tempa::compiler
