// Real XML models: the public corpus (TEMPA_CORPUS_DIR/xml) and the bundled examples, compiled in a
// scratch folder and checked with tempa-check.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "compilers/Compilation.h"
#include "support/Corpus.h"
#include "support/TestSupport.h"
#include "tests/compilers/CompilerFixture.h"

namespace tempa::compiler {
namespace {

namespace fs = std::filesystem;
using test::Printed;

const std::string kModels = tempa::test::CorpusPath("xml");
const std::string kExamples = std::string(TEMPA_SOURCE_DIR) + "/examples/";
const std::string kChecker = std::string(TEMPA_BIN_DIR) + "/tempa-check";

// Copies source (and a property file given as pro) into dir and compiles it there.
bool CompileCopy(const tempa::test::CTempDir& dir, const std::string& source,
                 const std::string& pro, CDiagnostics& diags, std::string& copy) {
    copy = dir.File(fs::path(source).filename().string());
    tempa::test::WriteFile(copy, tempa::test::ReadFile(source));
    if (!pro.empty()) tempa::test::WriteFile(SiblingPath(copy, ".pro"), tempa::test::ReadFile(pro));
    return CompileModelFile(copy, CModelCompileOptions(), diags);
}

// The verdict lines tempa-check prints for doc, as "T"/"F" letters.
std::string Verdicts(const std::string& doc) {
    const std::string command = "\"" + kChecker + "\" --quiet \"" + doc + "\" 2>/dev/null";
    std::string letters;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, p)) {
            const std::string s(line);
            if (s.find("-TRUE") != std::string::npos) letters += 'T';
            if (s.find("-FALSE") != std::string::npos) letters += 'F';
        }
        ::pclose(p);
    }
    return letters;
}

TEST(XmlModels, CompilesEveryModelThatFitsAndNamesWhatTheOthersLack) {
    TEMPA_REQUIRE_CORPUS(kModels);
    struct Case {
        const char* file;
        const char* error;  // "" when the model compiles
    };
    const Case cases[] = {
        {"uppaal-models/simple/simple-7.xml", ""},
        {"ticktac-benchmarks/fig1-Morbe_et_al-CAV2011.xml", ""},
        {"ticktac-benchmarks/fischer.xml", ""},
        {"ticktac-benchmarks/fischer-TY.xml", ""},
        {"uppaal-models/fischer.xml", ""},
        {"uppaal-models/bridge.xml", ""},
        {"uppaal-models/updown.xml", ""},
        {"ticktac-benchmarks/fddi.xml", ""},
        {"uppaal-models/firefly-sync/firefly-sync-W2-H1-N3.xml",
         "31:46: error: the invariant compares a clock with an expression over variable "
         "'Firefly(0).offset'"},
        {"uppaal-models/interrupt.xml", "64:6: error: functions are not supported ('count_up')"},
        {"ticktac-benchmarks/csmacd.xml", "error: committed locations are not supported"},
        {"ticktac-benchmarks/scheduler.xml", "error: functions are not supported ('initialize')"},
        {"uppaal-models/2doors.xml", "error: urgent channels are not supported ('pushed')"},
        {"uppaal-models/train-gate.xml", "error: functions are not supported ('enqueue')"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        tempa::test::CTempDir dir;
        CDiagnostics diags;
        std::string copy;
        const bool ok = CompileCopy(dir, kModels + c.file, "", diags, copy);
        if (*c.error == '\0') {
            EXPECT_TRUE(ok) << Printed(diags);
            EXPECT_TRUE(fs::exists(SiblingPath(copy, ".obj")));
        } else {
            EXPECT_FALSE(ok);
            EXPECT_NE(Printed(diags).find(c.error), std::string::npos) << Printed(diags);
        }
    }
}

TEST(XmlModels, GivesTheVerdictsTheirSourcesState) {
    TEMPA_REQUIRE_CORPUS(kModels);
    if (!fs::exists(kChecker)) GTEST_SKIP() << "no " << kChecker;
    const std::string q = tempa::test::Fixture("compilers/xml/");
    struct Case {
        const char* model;
        std::string queries;
        const char* verdicts;  // one letter per query; '?' where no source states one
    };
    const Case cases[] = {
        {"uppaal-models/simple/simple-7.xml", kModels + "uppaal-models/simple/false.q", "F"},
        {"ticktac-benchmarks/fig1-Morbe_et_al-CAV2011.xml", q + "fig1-Morbe_et_al-CAV2011.q", "T"},
        {"ticktac-benchmarks/fischer.xml", q + "fischer.q", "T"},
        {"ticktac-benchmarks/fischer-TY.xml", q + "fischer-TY.q", "F"},
        {"uppaal-models/updown.xml", q + "updown.q", "T"},
        {"uppaal-models/bridge.xml", q + "bridge.q", "TTT??T"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        tempa::test::CTempDir dir;
        CDiagnostics diags;
        std::string copy;
        ASSERT_TRUE(CompileCopy(dir, kModels + c.model, "", diags, copy)) << Printed(diags);
        ASSERT_TRUE(CompilePropertyFile(c.queries, SiblingPath(copy, ".obj"), diags))
            << Printed(diags);
        const std::string got = Verdicts(copy);
        ASSERT_EQ(got.size(), std::string(c.verdicts).size()) << got;
        for (size_t i = 0; i < got.size(); ++i) {
            if (c.verdicts[i] != '?') {
                EXPECT_EQ(got[i], c.verdicts[i]) << "query " << i + 1;
            }
        }
    }
}

TEST(XmlModels, ExamplesCompileWithTheirPropertiesAndCheck) {
    if (!fs::exists(kChecker)) GTEST_SKIP() << "no " << kChecker;
    // The Fischer models share their .pro with the TChecker sources of the same name.
    const struct {
        const char* base;
        const char* verdicts;
    } cases[] = {
        {"fischer2", "TFTT"},
        {"fischer3", "TFTTT"},
        {"fischer4", "TFTTTT"},
        {"broadcast-demo", "TTTTF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.base);
        tempa::test::CTempDir dir;
        CDiagnostics diags;
        std::string copy;
        ASSERT_TRUE(
            CompileCopy(dir, kExamples + c.base + ".xml", kExamples + c.base + ".pro", diags, copy))
            << Printed(diags);
        EXPECT_TRUE(diags.Items().empty()) << Printed(diags);
        EXPECT_EQ(Verdicts(copy), c.verdicts);
    }
}

}  // namespace
}  // namespace tempa::compiler
