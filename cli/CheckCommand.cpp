/*
 * Turns a command line into one check run and its exit status. The arguments are parsed into
 * options first; a valid run then warns about sources newer than the compiled model and goes to
 * the delay-line or the zone engine. Both paths set up the progress line, the message boxes and,
 * under a memory limit, a guard before the model is read, then run the check, erase the progress
 * line and print a summary. The delay-line path also passes its result to the zone graph for a
 * cross-check. Summary and exit status count FALSE verdicts by the same tests, so these must
 * change together.
 */
#include "cli/CheckCommand.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>

#include "cli/CliMessageBox.h"
#include "cli/MemoryGuard.h"
#include "cli/ProgressLine.h"
#include "platform/Ticks.h"
#include "zones/MpiGraph.h"
#include "zones/ParallelGraph.h"

namespace tempa {

namespace {

// Printed for --help, and after the message of a usage error. Option names, defaults and exit
// statuses stand here as plain text, so a change to one of them needs the same change here.
constexpr const char* kUsage =
    "Usage: tempa-check [options] DOCUMENT\n"
    "\n"
    "Checks the compiled model M of DOCUMENT (the path up to its last \".\" plus \".obj\"):\n"
    "reads the model and its properties, generates the state space, decides every\n"
    "property and writes the result files beside the model:\n"
    "  M--out.txt    the echo of the model read\n"
    "  M--state.txt  the search statistics (and every node with --whole-state-space)\n"
    "  M--check.txt  type and verdict of every property; a property without a verdict\n"
    "                is written FALSE\n"
    "  M--trace.txt  (--engine zones) a witness trace for every property that has one\n"
    "Verdicts go to stdout, one line each; messages and the summary go to stderr.\n"
    "After the delay-line check the zone graph decides the same properties within a\n"
    "budget (the cross-check); each property on which the two disagree is named on\n"
    "stderr with the zone graph's trace.\n"
    "\n"
    "Options:\n"
    "  --engine NAME        delay-lines (default): the delay-line generation;\n"
    "                       zones: the zone graph (exact dense time, with traces)\n"
    "  --depth-first        (--engine zones) search depth-first, not breadth-first\n"
    "  --threads N          (--engine zones) search on N threads (default: the\n"
    "                       machine's cores; 1: the single-threaded search); the\n"
    "                       verdicts are the same, the stored counts may differ\n"
    "  --mpi                (--engine zones; a build with MPI) search over the ranks\n"
    "                       of an MPI job:\n"
    "                       mpirun -np K tempa-check --engine zones --mpi DOCUMENT;\n"
    "                       rank 0 reads the model and writes every file, the state\n"
    "                       file says ranks=K; --max-memory holds for each rank\n"
    "  --no-cross-check     no cross-check after the delay-line check\n"
    "  --cross-check-states N\n"
    "                       the cross-check's limit of stored zone-graph states\n"
    "                       (default 200000; its time is at most the generation's,\n"
    "                       at least 1 s)\n"
    "  --whole-state-space  write every stored node (symbolic state) into M--state.txt\n"
    "                       (default: the statistics only)\n"
    "  --max-nodes N        stop after N stored nodes (symbolic states) (0: no limit)\n"
    "  --max-memory MB      keep the process within MB megabytes: stop the generation\n"
    "                       while the result files still fit, and refuse a compiled\n"
    "                       model too large to read within it (0: no limit)\n"
    "  --quiet              print neither the question nor the summary\n"
    "  --help               show this help and exit\n"
    "  --version            show the version and exit\n"
    "\n"
    "Exit status:\n"
    "  0  the run completed and no property is FALSE\n"
    "  1  the run completed and some property is FALSE\n"
    "  2  usage error, or the compiled model file cannot be read\n"
    "  3  the model is invalid, or the generation failed or was stopped (the verdicts\n"
    "     then cover only the nodes found), or the compiled model is too large to read\n"
    "     within --max-memory, or the delay-line check refuses a model that uses what\n"
    "     only the zone graph decides\n"
    "  4  the delay-line run completed and the cross-check found a property on which\n"
    "     the zone graph decides otherwise\n";

// The order matters: the parser takes a match on the first entry as the delay-line engine and a
// match on any later entry as the zone engine, so a third name would select zones until that
// choice is extended.
constexpr const char* kEngineNames[] = {"delay-lines", "zones"};

// The part of the room under --max-memory that a zone-graph search may count as its own.
constexpr uint64_t kZoneMemoryShare = 3;

// The sources a compiled model is made from, by the extension beside its base.
constexpr const char* kSourceExtensions[] = {".txt", ".xml", ".tck", ".pro"};

// Why a zone-graph search ended early, for the summary.
struct SOutcomeText {
    EZoneOutcome outcome;
    const char* text;
};
// Holds just the outcomes that cut a search short. Complete and AllDecided find no entry, and the
// summary takes the missing text to mean that the search time can be printed instead of a reason.
constexpr SOutcomeText kZoneStops[] = {
    {EZoneOutcome::StoppedStates, "stopped at the state limit"},
    {EZoneOutcome::StoppedMemory, "stopped at the memory limit"},
    {EZoneOutcome::StoppedTime, "stopped at the time limit"},
    {EZoneOutcome::Cancelled, "cancelled"},
};

// A whole non-negative decimal number that fits in limit.
bool ParseCount(const std::string& text, long limit, long& value) {
    // strtol would skip leading blanks and accept a sign; asking for a digit first turns away "
    // 5", "+5" and "-5" as well as an empty text.
    if (text.empty() || text[0] < '0' || text[0] > '9') return false;
    // strtol reports overflow through errno but does not reset it on success, so an error left
    // from an earlier call would reject a good number.
    errno = 0;
    char* end = nullptr;
    const long n = std::strtol(text.c_str(), &end, 10);
    // Three refusals: a number too large for long, trailing text as in "12k", and a value above
    // limit. limit itself is accepted, and value stays untouched on failure.
    if (errno != 0 || *end != '\0' || n > limit) return false;
    value = n;
    return true;
}

// The zone graph's progress reports as the progress line shows them.
CCrossCheck::FProgress ZoneProgress(CProgressLine& line, const char* label) {
    // Without a visible progress line the search gets an empty function, and so no callback at
    // all.
    if (!line.Enabled()) return {};
    const uint32_t start = TickCount();
    // line is held by reference and must outlive the search. label is kept as a bare pointer,
    // which the callers meet with string literals. Elapsed time counts from the making of this
    // function, not from the first report.
    return [&line, label, start](uint64_t stored, uint64_t waiting) {
        SGenerationProgress p;
        // The counts are narrowed to int, so a larger one stays at INT_MAX: 3000000000 stored
        // states show as 2147483647.
        p.stored = static_cast<int>(std::min<uint64_t>(stored, INT_MAX));
        p.waiting = static_cast<int>(std::min<uint64_t>(waiting, INT_MAX));
        p.elapsedMs = TickCount() - start;
        line.Show(p, label);
        // Reporting does not cancel the search; its limits are passed to it separately.
        return true;
    };
}

}  // namespace

// The order of the tests decides the status. Without an opened model the other fields have nothing
// to tell, and a stopped run is a failure even if every verdict found so far is TRUE. A completed
// run without properties counts as completed with none FALSE.
int CCheckCommand::ExitStatus(const SCheckRunResult& result) {
    if (!result.modelOpened) return kExitUsage;
    if (result.modelInvalid || !result.refusal.empty() || !result.generated || result.stopped)
        return kExitFailed;
    for (int verdict : result.verdicts)
        if (verdict != 1) return kExitSomeFalse;
    return kExitCompleted;
}

// Refused has no test of its own: it is neither Complete nor AllDecided and so ends as a failure.
// AllDecided passes as completed, because a search that ended early for that reason left no
// property open.
int CCheckCommand::ExitStatus(const SZoneRunResult& result) {
    if (!result.modelOpened) return kExitUsage;
    if (result.modelInvalid) return kExitFailed;
    if (result.outcome != EZoneOutcome::Complete && result.outcome != EZoneOutcome::AllDecided)
        return kExitFailed;
    // An undecided verdict counts like a FALSE one, so a completed search with an undecided query
    // does not report success.
    for (const SZoneVerdict& verdict : result.verdicts)
        if (!verdict.decided || !verdict.holds) return kExitSomeFalse;
    return kExitCompleted;
}

CCheckCommand::EParse CCheckCommand::Parse(const std::vector<std::string>& args,
                                           SCheckOptions& options, std::string& error) const {
    bool documentGiven = false;
    bool optionsEnd = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // A lone "-" is shorter than two characters and is taken as the document. After "--"
        // everything is, so a document whose name starts with a dash can still be given.
        if (optionsEnd || arg.size() < 2 || arg[0] != '-') {
            if (documentGiven) {
                error = "more than one document: " + arg;
                return EParse::Error;
            }
            options.document = arg;
            documentGiven = true;
            continue;
        }
        if (arg == "--") {
            optionsEnd = true;
            continue;
        }
        // Returns at once: --help works without a document, and whatever follows it is not looked
        // at. A faulty argument before it is still reported as an error.
        if (arg == "--help" || arg == "-h") return EParse::Help;
        if (arg == "--version") return EParse::Version;
        if (arg == "--whole-state-space") {
            options.wholeStateSpace = true;
            continue;
        }
        if (arg == "--quiet" || arg == "-q") {
            options.quiet = true;
            continue;
        }
        if (arg == "--depth-first") {
            options.depthFirst = true;
            continue;
        }
        if (arg == "--mpi") {
            options.mpi = true;
            continue;
        }
        if (arg == "--no-cross-check") {
            options.crossCheck = false;
            continue;
        }
        // Options with a value: "--name VALUE" or "--name=VALUE".
        const size_t equals = arg.find('=');
        // Without "=" equals is npos and substr gives the whole argument. The flags above are
        // compared as a whole, so "--quiet=1" gets this far and is refused as unknown.
        const std::string name = arg.substr(0, equals);
        if (name != "--max-nodes" && name != "--max-memory" && name != "--engine" &&
            name != "--cross-check-states" && name != "--threads") {
            error = "unknown option: " + arg;
            return EParse::Error;
        }
        std::string value;
        if (equals != std::string::npos) {
            value = arg.substr(equals + 1);
        } else if (i + 1 < args.size()) {
            // The next argument is taken whatever it looks like, and the loop index moves past it.
            // In "--max-nodes --quiet" the value is "--quiet", which then fails as a number.
            value = args[++i];
        } else {
            error = name + " needs a value";
            return EParse::Error;
        }
        if (name == "--engine") {
            const auto* found = std::find(std::begin(kEngineNames), std::end(kEngineNames), value);
            if (found == std::end(kEngineNames)) {
                error = "unknown engine: " + value + " (delay-lines or zones)";
                return EParse::Error;
            }
            options.engine =
                found == std::begin(kEngineNames) ? EEngine::DelayLines : EEngine::Zones;
            continue;
        }
        // Each limit keeps a later conversion in range: nodes and threads go into an int, and
        // megabytes times 1024 * 1024 must still fit in a long. --cross-check-states has the whole
        // range of long.
        long limit = LONG_MAX;
        if (name == "--max-nodes") limit = INT_MAX;
        if (name == "--max-memory") limit = LONG_MAX / (1024 * 1024);
        if (name == "--threads") limit = zones::CParallelGraph::kMaxThreads;
        long n = 0;
        // 0 is a valid value for the other counts. For --threads it is kept free to mean that the
        // option was not given, which the checks after the loop and the zone run rely on.
        if (!ParseCount(value, limit, n) || (name == "--threads" && n < 1)) {
            error = "not a valid number for " + name + ": " + value;
            return EParse::Error;
        }
        if (name == "--max-nodes")
            options.maxNodes = static_cast<int>(n);
        else if (name == "--max-memory")
            options.maxMemoryMb = n;
        else if (name == "--threads")
            options.threads = static_cast<int>(n);
        else
            options.crossCheckStates = static_cast<uint64_t>(n);
    }
    if (!documentGiven) {
        error = "no document given";
        return EParse::Error;
    }
    // Checks between options wait until all arguments are read, so "--depth-first --engine zones"
    // works in either order.
    if (options.depthFirst && options.engine != EEngine::Zones) {
        error = "--depth-first needs --engine zones";
        return EParse::Error;
    }
    if (options.threads != 0 && options.engine != EEngine::Zones) {
        error = "--threads needs --engine zones";
        return EParse::Error;
    }
    // The chain reports the first condition that fails. Its end tests the error text itself, so
    // the caller must pass error in empty, as Run does; text left in it would refuse a valid
    // command line.
    if (options.mpi) {
        if (options.engine != EEngine::Zones)
            error = "--mpi needs --engine zones";
        else if (options.threads != 0)
            error = "--mpi searches one thread per rank: no --threads";
        else if (!zones::CMpiGraph::Available())
            error =
                "--mpi: this tempa-check was built without MPI (install libopenmpi-dev, "
                "as scripts/setup does, and build again)";
        else if (!zones::CMpiGraph::Started())
            error = "--mpi: MPI did not start";
        if (!error.empty()) return EParse::Error;
    }
    return EParse::Run;
}

int CCheckCommand::Run(const std::vector<std::string>& args) {
    SCheckOptions options;
    std::string error;
    switch (Parse(args, options, error)) {
        case EParse::Help:
            std::fputs(kUsage, m_out);
            return kExitCompleted;
        case EParse::Version:
            std::fprintf(m_out, "tempa-check %s\n", TEMPA_VERSION);
            return kExitCompleted;
        case EParse::Error:
            std::fprintf(m_err, "tempa-check: %s\n\n%s", error.c_str(), kUsage);
            return kExitUsage;
        case EParse::Run:
            break;
    }
    // Just a warning: the run goes on with the compiled model as it stands.
    WarnStaleSources(CompiledModelPath(options.document));
    return options.engine == EEngine::Zones ? CheckZones(options) : CheckDelayLines(options);
}

int CCheckCommand::CheckDelayLines(const SCheckOptions& options) {
    // Progress is enabled when the error stream is a terminal, so a redirected stream gets the
    // messages without the changing line.
    CProgressLine progress(m_err, ::isatty(::fileno(m_err)) == 1);
    // --whole-state-space answers the run's question about writing the whole state space, so no
    // one has to be asked.
    CCliMessageBox boxes(options.wholeStateSpace ? EAnswer::Yes : EAnswer::No, options.quiet,
                         &progress, m_out, m_err);
    CSystem system;
    CStateSpace space;
    int checked = 0;
    // Holds when there is no guard. With one, it is replaced below by a limit worked out from both
    // the memory and this number.
    space.SetNodeLimit(options.maxNodes);
    std::unique_ptr<CMemoryGuard> guard;
    if (options.maxMemoryMb > 0) {
        guard = std::make_unique<CMemoryGuard>(options.maxMemoryMb, space, options.wholeStateSpace);
        // Must come before the run, which reads the model: a non-empty text is the reason why the
        // model cannot be read within the limit.
        const std::string refused = guard->Start(CompiledModelPath(options.document));
        if (!refused.empty()) {
            std::fprintf(m_err, "%s\n", refused.c_str());
            return kExitFailed;
        }
        space.SetNodeLimit(guard->NodeLimit(options.maxNodes));
    }
    // The callback serves the guard as well as the display. Without a terminal the guard still has
    // to be asked during the generation, or the memory limit would go unchecked there.
    if (progress.Enabled() || guard) {
        space.SetProgressCallback([&](const SGenerationProgress& p) {
            const std::string stop = guard ? guard->Check() : std::string();
            if (!stop.empty()) {
                // Erased first, so that the message does not run into the progress text. Returning
                // false afterwards stops the generation.
                progress.Erase();
                std::fprintf(m_err, "%s\n", stop.c_str());
                return false;
            }
            progress.Show(p);
            return true;
        });
    }

    const SCheckRunResult result = CCheckRun(system, space, checked).RunCheck(options.document);
    progress.Erase();
    // A run can also stop at the user's own --max-nodes, so the guard gets both numbers to tell
    // whether its node budget was the cause.
    if (guard && result.stopped && guard->StoppedByBudget(result.nodes, options.maxNodes))
        std::fprintf(m_err,
                     "tempa-check: %d nodes are what the memory limit of %ld MB leaves "
                     "room for\n",
                     guard->NodeBudget(), guard->LimitMb());
    // The nodes are written and checked: the cross-check may have their memory.
    space.ClearSpace();
    SCrossCheckResult cross;
    // With the cross-check off, CrossCheck is not called and cross keeps its initial values. The
    // summary call below therefore tests both the option and cross.searched before it passes cross
    // on.
    const bool disagree =
        options.crossCheck && CrossCheck(options, system, result, progress, guard.get(), cross);
    if (!options.quiet && result.modelOpened)
        PrintSummary(result, options.crossCheck && cross.searched ? &cross : nullptr,
                     options.document);
    const int status = ExitStatus(result);
    // A disagreement replaces the status of the verdicts: a run with every property TRUE then ends
    // with 4 instead of 0.
    return disagree ? kExitDisagree : status;
}

bool CCheckCommand::CrossCheck(const SCheckOptions& options, const CSystem& system,
                               const SCheckRunResult& result, CProgressLine& progress,
                               const CMemoryGuard* guard, SCrossCheckResult& cross) const {
    SCrossCheckBudget budget;
    budget.maxStates = options.crossCheckStates;
    // The guard can lower the budget's memory limit but not raise it: with a budget of 500 MB and
    // room for 200 MB the cross-check gets 200 MB.
    if (guard)
        budget.maxMemoryBytes = std::min<uint64_t>(budget.maxMemoryBytes, guard->RoomBytes());
    cross = CCrossCheck().Run(system, result, budget, ZoneProgress(progress, "cross-checking"));
    progress.Erase();
    for (const std::string& line : CCrossCheck::DisagreementLines(system, cross))
        std::fprintf(m_err, "%s\n", line.c_str());
    if (!cross.note.empty()) std::fprintf(m_err, "%s\n", cross.note.c_str());
    std::fflush(m_err);
    return !cross.disagreements.empty();
}

int CCheckCommand::CheckZones(const SCheckOptions& options) {
    CProgressLine progress(m_err, ::isatty(::fileno(m_err)) == 1);
    CCliMessageBox boxes(options.wholeStateSpace ? EAnswer::Yes : EAnswer::No, options.quiet,
                         &progress, m_out, m_err);
    SZoneRunOptions zone;
    zone.depthFirst = options.depthFirst;
    // 0 means no limit in both places, so the number passes through as it is.
    zone.maxStates = static_cast<uint64_t>(options.maxNodes);
    zone.threads = options.threads > 0 ? options.threads : zones::CParallelGraph::DefaultThreads();
    zone.mpi = options.mpi;
    // Parse refuses --threads together with --mpi, so the line above has filled in the default
    // number. It goes back to 1 here, because rank 0 would otherwise decide the queries on that
    // many threads.
    if (zone.mpi) zone.threads = 1;
    std::unique_ptr<CMemoryGuard> guard;
    // The search gets the guard's room divided by kZoneMemoryShare: 300 MB of room give it 100 MB.
    // The result is raised to at least 1 byte, because 0 would mean no limit and so lift the limit
    // just when no room is left.
    if (options.maxMemoryMb > 0) {
        // The guard's pre-check of the model's size holds for both engines; the zone
        // search keeps its own account of the memory it may use.
        CStateSpace unused;
        guard =
            std::make_unique<CMemoryGuard>(options.maxMemoryMb, unused, options.wholeStateSpace);
        const std::string refused = guard->Start(CompiledModelPath(options.document));
        if (!refused.empty()) {
            std::fprintf(m_err, "%s\n", refused.c_str());
            return kExitFailed;
        }
        // The search counts the capacity of its lists, checked now and then; a list that
        // grows meanwhile, and the move into its larger block, may take up to twice that
        // again.
        zone.maxMemoryBytes = std::max<uint64_t>(guard->RoomBytes() / kZoneMemoryShare, 1);
    }
    zone.progress = ZoneProgress(progress, "generating");

    const SZoneRunResult result = CZoneCheckRun().RunCheck(options.document, zone);
    progress.Erase();
    if (guard && result.outcome == EZoneOutcome::StoppedMemory)
        std::fprintf(m_err, "tempa-check: the zone search stopped at the memory limit of %ld MB\n",
                     guard->LimitMb());
    // Skipped when the model could not be opened, since there are no states or verdicts to sum up.
    if (!options.quiet && result.modelOpened) PrintSummary(result, options);
    return ExitStatus(result);
}

// cross is null when no cross-check was made or it did not search. The list of written files is
// printed in every case, as an invalid or refused model may still have left an echo.
void CCheckCommand::PrintSummary(const SCheckRunResult& result, const SCrossCheckResult* cross,
                                 const std::string& document) const {
    if (result.modelInvalid) {
        std::fputs("the model is invalid: no state space generated\n", m_err);
    } else if (!result.refusal.empty()) {
        std::fputs("no state space generated: check the model with --engine zones\n", m_err);
    } else {
        int falseCount = 0;
        for (int verdict : result.verdicts)
            if (verdict != 1) ++falseCount;
        // Tested before generated, so a run that was stopped and is not marked as generated reads
        // as partial rather than as failed.
        if (result.stopped)
            std::fprintf(m_err,
                         "nodes: %d (partial: generation stopped; the verdicts cover only the "
                         "nodes found)\n",
                         result.nodes);
        else if (!result.generated)
            std::fprintf(m_err, "nodes: %d (generation failed)\n", result.nodes);
        else
            std::fprintf(m_err, "nodes: %d, generation time: %d ms\n", result.nodes,
                         result.genTime);
        std::fprintf(m_err, "properties: %zu checked, %d FALSE\n", result.verdicts.size(),
                     falseCount);
        PrintTable(CResultTable::FromRun(CompiledModelPath(document), result));
        for (const std::string& line : result.repeats)
            std::fprintf(m_err, "repeated message: %s\n", line.c_str());
        // If the zone graph refused the model, nothing was compared and the counts would mislead,
        // so the line is left out.
        if (cross && cross->zone.outcome != EZoneOutcome::Refused)
            std::fprintf(m_err, "%s\n",
                         CrossCheckText(ECrossCheckText::Summary,
                                        {std::to_string(cross->compared),
                                         std::to_string(cross->disagreements.size())})
                             .c_str());
    }
    PrintFiles(result.filesWritten);
}

void CCheckCommand::PrintSummary(const SZoneRunResult& result, const SCheckOptions& options) const {
    if (result.modelInvalid) {
        std::fputs("the model is invalid: no zone graph searched\n", m_err);
    } else if (result.outcome == EZoneOutcome::Refused) {
        std::fputs(
            "the model has a constraint the zone graph cannot take: no zone graph "
            "searched\n",
            m_err);
    } else {
        const char* stop = nullptr;
        for (const SOutcomeText& entry : kZoneStops)
            if (entry.outcome == result.outcome) stop = entry.text;
        const SZoneStatistics& s = result.stats;
        // The parenthesis opened here is closed by one of the two prints that follow: a stopped
        // search adds its reason inside it, any other closes it and adds the time, as in "states:
        // 12 stored, 15 visited (zone graph, breadth-first), search time: 3 ms".
        std::fprintf(m_err, "states: %llu stored, %llu visited (zone graph, %s",
                     static_cast<unsigned long long>(s.stored),
                     static_cast<unsigned long long>(s.visited),
                     options.depthFirst ? "depth-first" : "breadth-first");
        if (stop)
            std::fprintf(m_err, "; search %s; the verdicts cover only the states found)\n", stop);
        else
            std::fprintf(m_err, "), search time: %.0f ms\n", s.timeMs);
        // Of three verdicts TRUE, FALSE and undecided this counts two, in line with the check
        // file, where a property without a verdict is written FALSE.
        int falseCount = 0;
        for (const SZoneVerdict& verdict : result.verdicts)
            if (!verdict.decided || !verdict.holds) ++falseCount;
        std::fprintf(m_err, "properties: %zu checked, %d FALSE\n", result.verdicts.size(),
                     falseCount);
        PrintTable(CResultTable::FromRun(CompiledModelPath(options.document), result));
    }
    PrintFiles(result.filesWritten);
}

void CCheckCommand::WarnStaleSources(const std::string& modelPath) const {
    namespace fs = std::filesystem;
    std::error_code ec;
    const auto compiled = fs::last_write_time(modelPath, ec);
    // Without a time for the model there is nothing to compare with. The run that follows reports
    // a model it cannot open.
    if (ec) return;
    // modelPath must end in ".obj", as CompiledModelPath makes it; for a path shorter than that
    // the subtraction would wrap. "a/net.obj" gives "a/net", and the loop then tries "a/net.txt",
    // "a/net.xml" and so on.
    const std::string base = modelPath.substr(0, modelPath.size() - std::strlen(".obj"));
    for (const char* extension : kSourceExtensions) {
        const std::string source = base + extension;
        const auto written = fs::last_write_time(source, ec);
        // A source that does not exist sets ec and is passed over. The next successful call clears
        // ec again, so one missing kind does not hide the others. Equal times give no warning.
        if (!ec && written > compiled)
            std::fprintf(m_err,
                         "tempa-check: warning: %s is newer than the compiled model %s; "
                         "compile it again to check what it says\n",
                         source.c_str(), modelPath.c_str());
    }
}

void CCheckCommand::PrintTable(const std::vector<SResultRow>& rows) const {
    if (rows.empty()) return;
    std::fputs(CResultTable::Format(rows).c_str(), m_err);
}

// Each path is preceded by its line break, which leaves the heading line open: an empty list reads
// "files written: none", and the one newline at the end closes both forms.
void CCheckCommand::PrintFiles(const std::vector<std::string>& files) const {
    std::fputs("files written:", m_err);
    if (files.empty()) std::fputs(" none", m_err);
    for (const std::string& file : files) std::fprintf(m_err, "\n  %s", file.c_str());
    std::fputc('\n', m_err);
    std::fflush(m_err);
}

}  // namespace tempa
