#pragma once
// tempa-check: the check run of one document from the command line. Parses the options,
// runs RunCheck with console message boxes, prints a summary and maps the outcome to the
// exit status.

#include <cstdio>
#include <string>
#include <vector>

#include "check/CheckRun.h"

namespace tempa {

// Exit statuses of tempa-check.
enum ECheckExit : int {
    kExitCompleted = 0,  // the run completed and no property is FALSE
    kExitSomeFalse = 1,  // the run completed and some property is FALSE
    kExitUsage = 2,      // usage error, or the compiled model file cannot be read
    kExitFailed = 3,     // invalid model, too large for --max-memory, or the generation
                         // failed or was stopped
};

struct SCheckOptions {
    std::string document;
    bool wholeStateSpace = false;
    int maxNodes = 0;      // 0: no limit
    long maxMemoryMb = 0;  // 0: no limit; see CMemoryGuard
    bool quiet = false;
};

class CCheckCommand {
  public:
    CCheckCommand(std::FILE* out = stdout, std::FILE* err = stderr) : m_out(out), m_err(err) {}

    // Runs the command for args (without the program name); returns the exit status.
    // --help and --version print to out and return 0; a usage error prints the message
    // and the usage to err and returns 2.
    int Run(const std::vector<std::string>& args);

    // The exit status of a finished run.
    static int ExitStatus(const SCheckRunResult& result);

  private:
    enum class EParse { Run, Help, Version, Error };
    EParse Parse(const std::vector<std::string>& args, SCheckOptions& options,
                 std::string& error) const;
    int Check(const SCheckOptions& options);
    void PrintSummary(const SCheckRunResult& result) const;

    std::FILE* m_out;
    std::FILE* m_err;
};

}  // namespace tempa
