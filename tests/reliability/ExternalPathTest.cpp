// Paths with blanks, quotes, "%", ";", "$(…)" and a leading "-" reach the compilers and
// tempa-check as one argument and change nothing else: each program is run as a process
// (no shell) on a model named so, writes exactly the files beside it that it documents,
// and names them as they are.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "reliability/ProcessRunner.h"
#include "support/TestSupport.h"

namespace tempa {
namespace {

namespace fs = std::filesystem;

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

std::set<std::string> Listing(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        names.insert(fs::relative(entry.path(), folder).string());
    return names;
}

std::string Example(const std::string& name) {
    return test::ReadFile(std::string(TEMPA_SOURCE_DIR) + "/examples/" + name);
}

// Compiles base + ".txt" (with its properties in base + ".pro"), compiles the properties
// again with the property compiler, and checks the compiled model; base is given to the
// programs as it stands, after "--" when it starts with "-". Returns the verdict lines.
std::string CompileAndCheck(const std::string& cwd, const std::string& base) {
    const std::vector<std::string> end =
        base[0] == '-' ? std::vector<std::string>{"--"} : std::vector<std::string>{};
    auto with = [&end](std::vector<std::string> args, const std::string& path) {
        args.insert(args.end(), end.begin(), end.end());
        args.push_back(path);
        return args;
    };
    const test::SProcessResult modc =
        test::RunProcess(test::Program("modc.tab.exe"), with({}, base + ".txt"), cwd);
    EXPECT_EQ(modc.status, 0) << modc.out << modc.err;
    EXPECT_EQ(modc.err, "modc: wrote " + base + ".obj\n");
    const test::SProcessResult specc =
        test::RunProcess(test::Program("specc.tab.exe"), with({}, base + ".pro"), cwd);
    EXPECT_EQ(specc.status, 0) << specc.out << specc.err;
    EXPECT_EQ(specc.err, "specc: wrote " + base + ".obj\n");
    const test::SProcessResult check =
        test::RunProcess(test::Program("tempa-check"), with({}, base + ".obj"), cwd);
    EXPECT_EQ(check.status, 1) << check.err;  // fischer2 has one FALSE property
    for (const char* suffix : {"--out.txt", "--state.txt", "--check.txt"})
        EXPECT_TRUE(Contains(check.err, "\n  " + base + ".obj" + suffix)) << check.err;
    return check.out;
}

const char* const kAwkwardNames[] = {
    "with blank",      "two  blanks ",           "it's \"quoted\"",       "100% %s %d %n",
    "a;b; rm -rf x",   "$(touch made-by-shell)", "`touch made-by-shell`", "-leading dash",
    "--reduce-clocks",
};

TEST(Compilers, AwkwardPathsReachTheProgramsAsOneArgument) {
    const std::string verdicts =
        "OK,Property No.1-TRUE\nOK,Property No.2-FALSE\n"
        "OK,Property No.3-TRUE\nOK,Property No.4-TRUE\n";
    for (const char* name : kAwkwardNames) {
        for (const bool relative : {false, true}) {
            SCOPED_TRACE(std::string(name) + (relative ? " (relative)" : " (absolute)"));
            test::CTempDir dir;
            // A folder named awkwardly too, holding the model.
            const std::string folder = dir.File(std::string("dir ") + name);
            fs::create_directory(folder);
            const std::string base = folder + "/" + name;
            test::WriteFile(base + ".txt", Example("fischer2.txt"));
            test::WriteFile(base + ".pro", Example("fischer2.pro"));
            const std::string verdictLines =
                relative ? CompileAndCheck(folder, name) : CompileAndCheck("", base);
            EXPECT_EQ(verdictLines, verdicts);
            const std::string n(name);
            const std::set<std::string> wanted = {
                "dir " + n,
                "dir " + n + "/" + n + ".txt",
                "dir " + n + "/" + n + ".pro",
                "dir " + n + "/" + n + ".obj",
                "dir " + n + "/" + n + ".obj--out.txt",
                "dir " + n + "/" + n + ".obj--state.txt",
                "dir " + n + "/" + n + ".obj--check.txt",
            };
            EXPECT_EQ(Listing(dir.path()), wanted);
        }
    }
    EXPECT_FALSE(fs::exists("made-by-shell"));
}

TEST(Compilers, OptionLikePathWithoutEndOfOptionsIsAUsageError) {
    test::CTempDir dir;
    test::WriteFile(dir.File("-m.txt"), Example("fischer2.txt"));
    for (const char* program : {"modc.tab.exe", "specc.tab.exe"}) {
        SCOPED_TRACE(program);
        const test::SProcessResult r =
            test::RunProcess(test::Program(program), {"-m.txt"}, dir.path());
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(Contains(r.err, "usage: ")) << r.err;
        EXPECT_EQ(Listing(dir.path()), std::set<std::string>{"-m.txt"});
    }
}

}  // namespace
}  // namespace tempa
