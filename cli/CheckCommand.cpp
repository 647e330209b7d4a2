/*
 * Turns command-line arguments into one check run and its exit status. Run parses the arguments
 * and answers help, version and usage errors itself; otherwise Check sets up the message boxes,
 * the node limit and the optional memory guard, and only then starts the run, since the limits and
 * the progress callback must be in place before generation begins. The result feeds both the
 * summary and ExitStatus.
 */
#include "cli/CheckCommand.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>

#include "cli/CliMessageBox.h"
#include "cli/MemoryGuard.h"
#include "cli/ProgressLine.h"

namespace tempa {

namespace {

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
    "Verdicts go to stdout, one line each; messages and the summary go to stderr.\n"
    "\n"
    "Options:\n"
    "  --whole-state-space  write every stored node into M--state.txt\n"
    "                       (default: the statistics only)\n"
    "  --max-nodes N        stop the generation after N stored nodes (0: no limit)\n"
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
    "     within --max-memory\n";

// A whole non-negative decimal number that fits in limit.
bool ParseCount(const std::string& text, long limit, long& value) {
    // strtol would accept leading blanks and a sign, so the first character must already be a
    // digit; this turns away "-5", "+5" and " 5".
    if (text.empty() || text[0] < '0' || text[0] > '9') return false;
    // strtol reports overflow through errno but does not clear it on success, so an older error
    // would otherwise count against this number.
    errno = 0;
    char* end = nullptr;
    const long n = std::strtol(text.c_str(), &end, 10);
    // The end pointer catches trailing text such as "12x". The value stays untouched on failure.
    if (errno != 0 || *end != '\0' || n > limit) return false;
    value = n;
    return true;
}

}  // namespace

// The order decides the status. An unreadable model also has generated false, so it must be caught
// first to give the usage status. A failed or stopped generation comes before the verdicts, so a
// stopped run with a FALSE property gives kExitFailed, not kExitSomeFalse.
int CCheckCommand::ExitStatus(const SCheckRunResult& result) {
    if (!result.modelOpened) return kExitUsage;
    if (result.modelInvalid || !result.generated || result.stopped) return kExitFailed;
    for (int verdict : result.verdicts)
        if (verdict != 1) return kExitSomeFalse;
    return kExitCompleted;
}

// Goes through the arguments from left to right and returns at the first help, version or error,
// so "--help --bogus" shows the help while "--bogus --help" is an error. Options may stand before
// or after the document.
CCheckCommand::EParse CCheckCommand::Parse(const std::vector<std::string>& args,
                                           SCheckOptions& options, std::string& error) const {
    bool documentGiven = false;
    bool optionsEnd = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // A lone "-" or an empty argument counts as a document, and so does everything after "--",
        // which allows a document name that starts with a dash.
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
        // Options with a value: "--name VALUE" or "--name=VALUE".
        const size_t equals = arg.find('=');
        // Without "=" the position is npos and the whole argument becomes the name. Flags were
        // matched in full above, so "--quiet=1" gets here and is reported as unknown.
        const std::string name = arg.substr(0, equals);
        if (name != "--max-nodes" && name != "--max-memory") {
            error = "unknown option: " + arg;
            return EParse::Error;
        }
        std::string value;
        if (equals != std::string::npos) {
            // "--max-nodes=" leaves an empty value, which ParseCount rejects.
            value = arg.substr(equals + 1);
        } else if (i + 1 < args.size()) {
            // Takes the next argument whatever it looks like and moves the index past it:
            // "--max-nodes --quiet" fails with "--quiet" as an invalid number.
            value = args[++i];
        } else {
            error = name + " needs a value";
            return EParse::Error;
        }
        long n = 0;
        // The limits protect later arithmetic: a node count must fit the int it is cast to, and a
        // megabyte count must still fit a long once multiplied into bytes.
        if (!ParseCount(value, name == "--max-nodes" ? INT_MAX : LONG_MAX / (1024 * 1024), n)) {
            error = "not a valid number for " + name + ": " + value;
            return EParse::Error;
        }
        if (name == "--max-nodes")
            options.maxNodes = static_cast<int>(n);
        else
            options.maxMemoryMb = n;
    }
    if (!documentGiven) {
        error = "no document given";
        return EParse::Error;
    }
    return EParse::Run;
}

int CCheckCommand::Run(const std::vector<std::string>& args) {
    SCheckOptions options;
    std::string error;
    // Requested text goes to m_out and ends with success; a usage error goes to m_err, with the
    // message ahead of the usage text.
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
    return Check(options);
}

int CCheckCommand::Check(const SCheckOptions& options) {
    // Progress is enabled only when m_err is a terminal, so redirected output is not filled with
    // it.
    CProgressLine progress(m_err, ::isatty(::fileno(m_err)) == 1);
    // The answer to the whole-space question is fixed here from the option, so the run does not
    // wait for input.
    CCliMessageBox boxes(options.wholeStateSpace ? EAnswer::Yes : EAnswer::No, options.quiet,
                         &progress, m_out, m_err);
    CSystem system;
    CStateSpace space;
    int checked = 0;
    space.SetNodeLimit(options.maxNodes);
    std::unique_ptr<CMemoryGuard> guard;
    if (options.maxMemoryMb > 0) {
        guard = std::make_unique<CMemoryGuard>(options.maxMemoryMb, space, options.wholeStateSpace);
        // A non-empty text is the reason for refusing the model; the command then ends before the
        // model is read and no result file is written.
        const std::string refused = guard->Start(CompiledModelPath(options.document));
        if (!refused.empty()) {
            std::fprintf(m_err, "%s\n", refused.c_str());
            return kExitFailed;
        }
        // Replaces the limit set above with the one the guard derives from the user's limit.
        space.SetNodeLimit(guard->NodeLimit(options.maxNodes));
    }
    // The guard needs the callback even when no progress is shown, because its memory check during
    // generation happens there.
    if (progress.Enabled() || guard) {
        // Captures locals by reference, which holds because RunCheck is called within this same
        // scope.
        space.SetProgressCallback([&](const SGenerationProgress& p) {
            const std::string stop = guard ? guard->Check() : std::string();
            if (!stop.empty()) {
                // The progress line is removed first so that the message does not run into it.
                // Returning false then asks the generation to stop.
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
    // Explains a stop that came from the guard's node budget rather than from the user's own
    // --max-nodes; the guard tells the two apart from the node count reached.
    if (guard && result.stopped && guard->StoppedByBudget(result.nodes, options.maxNodes))
        std::fprintf(m_err,
                     "tempa-check: %d nodes are what the memory limit of %ld MB leaves "
                     "room for\n",
                     guard->NodeBudget(), guard->LimitMb());
    // For an unreadable model there is nothing to sum up, and the run has already shown a message
    // box for it.
    if (!options.quiet && result.modelOpened) PrintSummary(result);
    return ExitStatus(result);
}

void CCheckCommand::PrintSummary(const SCheckRunResult& result) const {
    if (result.modelInvalid) {
        std::fputs("the model is invalid: no state space generated\n", m_err);
    } else {
        int falseCount = 0;
        // Uses the same test as ExitStatus, so a count above zero on a completed run goes with
        // kExitSomeFalse.
        for (int verdict : result.verdicts)
            if (verdict != 1) ++falseCount;
        // Tested before generated, so that a stopped run is reported as stopped whether or not
        // generated is set.
        if (result.stopped)
            std::fprintf(m_err,
                         "nodes: %d (generation stopped; the verdicts cover only the nodes "
                         "found)\n",
                         result.nodes);
        else if (!result.generated)
            std::fprintf(m_err, "nodes: %d (generation failed)\n", result.nodes);
        else
            std::fprintf(m_err, "nodes: %d, generation time: %d ms\n", result.nodes,
                         result.genTime);
        std::fprintf(m_err, "properties: %zu checked, %d FALSE\n", result.verdicts.size(),
                     falseCount);
    }
    std::fputs("files written:", m_err);
    if (result.filesWritten.empty()) std::fputs(" none", m_err);
    // Each path brings its own leading line break, so the heading, " none" or the last path is
    // still open here and the newline below ends it.
    for (const std::string& file : result.filesWritten) std::fprintf(m_err, "\n  %s", file.c_str());
    std::fputc('\n', m_err);
    std::fflush(m_err);
}

}  // namespace tempa
