#pragma once
// tempa-check: the check run of one document from the command line. Parses the options,
// runs the delay-line check (then, unless turned off, the cross-check on the zone graph)
// or the zone-graph check with console message boxes, prints a summary and maps the
// outcome to the exit status.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "check/CheckRun.h"
#include "check/CrossCheck.h"
#include "check/ResultTable.h"
#include "check/ZoneCheckRun.h"

namespace tempa {

class CMemoryGuard;
class CProgressLine;

// Exit statuses of tempa-check.
enum ECheckExit : int {
    kExitCompleted = 0,  // the run completed and no property is FALSE
    kExitSomeFalse = 1,  // the run completed and some property is FALSE
    kExitUsage = 2,      // usage error, or the compiled model file cannot be read
    kExitFailed = 3,     // invalid model, too large for --max-memory, or the generation
                         // (search) failed or was stopped
    kExitDisagree = 4,   // the delay-line run completed and the cross-check found a
                         // property on which the zone graph decides otherwise
};

enum class EEngine { DelayLines, Zones };

struct SCheckOptions {
    std::string document;
    EEngine engine = EEngine::DelayLines;
    bool depthFirst = false;  // zones only
    int threads = 0;          // zones only; 0: the machine's cores
    bool mpi = false;         // zones only: over the MPI job's ranks (after CMpiGraph::Start)
    bool crossCheck = true;   // delay lines only
    uint64_t crossCheckStates = kCrossCheckMaxStates;
    bool wholeStateSpace = false;
    int maxNodes = 0;      // 0: no limit (stored nodes, or stored symbolic states)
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

    // The exit status of a finished delay-line run (before the cross-check), and of a
    // finished zone-graph run.
    static int ExitStatus(const SCheckRunResult& result);
    static int ExitStatus(const SZoneRunResult& result);

  private:
    enum class EParse { Run, Help, Version, Error };
    EParse Parse(const std::vector<std::string>& args, SCheckOptions& options,
                 std::string& error) const;
    int CheckDelayLines(const SCheckOptions& options);
    int CheckZones(const SCheckOptions& options);
    // Runs the cross-check after a delay-line run and prints what it names on err;
    // true when some property disagrees.
    bool CrossCheck(const SCheckOptions& options, const CSystem& system,
                    const SCheckRunResult& result, CProgressLine& progress,
                    const CMemoryGuard* guard, SCrossCheckResult& cross) const;
    void PrintSummary(const SCheckRunResult& result, const SCrossCheckResult* cross,
                      const std::string& document) const;
    void PrintSummary(const SZoneRunResult& result, const SCheckOptions& options) const;
    // Warns on stderr of every source beside modelPath (same base; .txt, .xml, .tck,
    // .pro) written after it.
    void WarnStaleSources(const std::string& modelPath) const;
    // The results table of the closing summary.
    void PrintTable(const std::vector<SResultRow>& rows) const;
    void PrintFiles(const std::vector<std::string>& files) const;

    std::FILE* m_out;
    std::FILE* m_err;
};

}  // namespace tempa
