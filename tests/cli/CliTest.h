#pragma once
// The fixture of the tempa-check tests: runs the program itself with stdout and stderr
// captured apart, in a scratch folder of copied models.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/TestSupport.h"

namespace tempa::test {

struct SRun {
    int status = -1;
    std::string out;
    std::string err;
};

inline std::string Quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

inline bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

inline size_t Occurrences(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

class CliTest : public ::testing::Test {
  protected:
    // Runs tempa-check with args, stdout and stderr captured apart (stderr is no terminal).
    SRun Run(const std::vector<std::string>& args) const {
        std::string command = Quote(std::string(TEMPA_BIN_DIR) + "/tempa-check");
        for (const std::string& a : args) command.append(1, ' ').append(Quote(a));
        const std::string out = capture.File("out"), err = capture.File("err");
        command.append(" >").append(Quote(out)).append(" 2>").append(Quote(err));
        command.append(" </dev/null");
        const int raw = std::system(command.c_str());
        SRun r;
        r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        r.out = ReadFile(out);
        r.err = ReadFile(err);
        return r;
    }
    // Copies an example (or, with fixture, a file of tests/fixtures/<folder>) into the
    // work folder; returns the copy's path.
    std::string Copy(const std::string& name, bool fixture = false,
                     const std::string& folder = "check") const {
        const std::string source = fixture ? Fixture(folder + "/" + name)
                                           : std::string(TEMPA_SOURCE_DIR) + "/examples/" + name;
        const std::string target = work.File(name);
        WriteFile(target, ReadFile(source));
        return target;
    }
    size_t FilesInWork() const {
        return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(work.path()),
                                                 std::filesystem::directory_iterator()));
    }

    CTempDir work;
    CTempDir capture;
};

}  // namespace tempa::test
