// The compiled models under tests/fixtures/engine/mends are what the model compiler makes
// of their sources, so the verdict tests on them follow the compiler's clock ceilings.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/compilers/CompilerFixture.h"

namespace tempa::compiler {
namespace {

TEST(MendFixtures, CompiledFilesMatchTheirSources) {
    const std::filesystem::path folder =
        std::filesystem::path(TEMPA_TEST_DATA) / "engine" / "mends";
    int compared = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::filesystem::path source = entry.path();
        if (source.extension() != ".txt") continue;
        SCOPED_TRACE(source.string());
        tempa::test::CTempDir dir;
        std::filesystem::path pro = source;
        pro.replace_extension(".pro");
        const test::CModelRun run = test::CompileModel(dir, tempa::test::ReadFile(source.string()),
                                                       tempa::test::ReadFile(pro.string()), false,
                                                       source.filename().string());
        ASSERT_TRUE(run.ok) << test::Printed(run.diags);
        std::filesystem::path obj = source;
        obj.replace_extension(".obj");
        EXPECT_EQ(tempa::test::ReadFile(run.obj), tempa::test::ReadFile(obj.string()));
        ++compared;
    }
    EXPECT_EQ(compared, 7);
}

}  // namespace
}  // namespace tempa::compiler
