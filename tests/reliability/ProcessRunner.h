#pragma once
// Runs one of the system's programs as a process, without a shell: every argument reaches
// it as it stands. Output is captured into files; the peak resident memory is measured.

#include <functional>
#include <string>
#include <vector>

namespace tempa::test {

struct SProcessResult {
    int status = -1;     // exit status; -1 when it did not exit normally
    int signal = 0;      // the signal that ended it, 0 when it exited
    std::string out;     // standard output
    std::string err;     // standard error
    long peakRssKb = 0;  // largest resident set size, in kilobytes
};

// Runs program (a path) with args, in folder cwd ("" keeps the current one). setup, when
// given, runs in the child before the program starts (to set limits).
SProcessResult RunProcess(const std::string& program, const std::vector<std::string>& args,
                          const std::string& cwd = std::string(),
                          const std::function<void()>& setup = {});

// The path of one of the built programs (tempa-check, modc.tab.exe, specc.tab.exe).
std::string Program(const std::string& name);

}  // namespace tempa::test
