// Replays the saved fuzz inputs through the fuzz target bodies: the regression inputs of
// every finding (fuzz/regressions/TARGET), the hand-made seeds (fuzz/seeds/TARGET) and
// the examples, fixtures and malformed files of each target's input kind. Each must keep
// every rule its target checks; under the sanitizer build this also shows them free of
// undefined behaviour and leaks.

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "fuzz/FuzzTargets.h"
#include "support/TestSupport.h"

namespace tempa {
namespace {

namespace fs = std::filesystem;

using Body = int (*)(const uint8_t*, size_t);

struct STarget {
    const char* name;
    Body body;
    std::vector<std::string> extensions;  // examples and fixtures this target reads
};

const std::vector<STarget>& Targets() {
    static const std::vector<STarget> targets = {
        {"profile_file", fuzz::ProfileFileInput, {".obj", ".txt"}},
        {"model_reader", fuzz::ModelReaderInput, {".obj"}},
        {"check_run", fuzz::CheckRunInput, {".obj"}},
#if TEMPA_HAVE_COMPILERS
        {"tchecker", fuzz::TcheckerInput, {".txt", ".tck"}},
        {"xml", fuzz::XmlInput, {".xml"}},
        {"property", fuzz::PropertyInput, {".pro", ".q"}},
#endif
    };
    return targets;
}

void Throw(const std::string& rule) {
    throw std::runtime_error(rule);
}

// Every regular file under folder (none when it does not exist).
std::vector<fs::path> FilesUnder(const fs::path& folder) {
    std::vector<fs::path> files;
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file() && entry.path().extension() != ".md")
            files.push_back(entry.path());
    return files;
}

void Replay(const STarget& target, const fs::path& file) {
    const std::string bytes = test::ReadFile(file.string());
    try {
        target.body(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    } catch (const std::exception& broken) {
        ADD_FAILURE() << target.name << " on " << file << ": broken rule: " << broken.what();
    }
}

// Replays every saved input of target: its regression inputs, its seeds, and the
// examples and fixtures of its input kind.
void ReplayAll(const char* name) {
    fuzz::SetFailureHandler(Throw);
    const fs::path source(TEMPA_SOURCE_DIR);
    const std::vector<fs::path> corpus = {source / "examples", source / "tests" / "fixtures",
                                          source / "tests" / "malformed"};
    for (const STarget& target : Targets()) {
        if (std::string(target.name) != name) continue;
        for (const char* saved : {"regressions", "seeds"})
            for (const fs::path& file : FilesUnder(source / "fuzz" / saved / target.name))
                Replay(target, file);
        for (const fs::path& folder : corpus)
            for (const fs::path& file : FilesUnder(folder))
                for (const std::string& extension : target.extensions)
                    if (file.extension() == extension &&
                        file.filename().string().find("--") == std::string::npos)
                        Replay(target, file);
    }
    fuzz::SetFailureHandler(nullptr);
}

TEST(ProfileFile, FuzzInputsKeepEveryRule) {
    ReplayAll("profile_file");
}

TEST(ModelReader, FuzzInputsKeepEveryRule) {
    ReplayAll("model_reader");
}

TEST(CheckRun, FuzzInputsKeepEveryRule) {
    ReplayAll("check_run");
}

#if TEMPA_HAVE_COMPILERS
TEST(Compilers, FuzzInputsKeepEveryRule) {
    for (const char* target : {"tchecker", "xml", "property"}) ReplayAll(target);
}
#endif

}  // namespace
}  // namespace tempa
