#pragma once
// The public model corpus (the build's TEMPA_CORPUS_DIR). A test that reads it starts with
// TEMPA_REQUIRE_CORPUS(folder): when the folder is missing the test skips if the build
// uses the default corpus path, and fails if the path was given on purpose, so that a
// mistyped or unmounted corpus never passes as a skipped test.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace tempa::test {

// The corpus folder sub ("xml", "tchecker"), with a trailing separator.
inline std::string CorpusPath(const char* sub) {
    return (std::filesystem::path(TEMPA_CORPUS_DIR) / sub / "").string();
}

}  // namespace tempa::test

#define TEMPA_REQUIRE_CORPUS(folder)                                                        \
    do {                                                                                    \
        if (!std::filesystem::is_directory(folder)) {                                       \
            if (TEMPA_CORPUS_REQUIRED) FAIL() << "no corpus at " << (folder);               \
            GTEST_SKIP() << "no corpus at " << (folder) << " (set TEMPA_CORPUS_DIR to it)"; \
        }                                                                                   \
    } while (false)
