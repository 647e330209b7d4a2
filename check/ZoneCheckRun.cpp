/*
 * Decides a model's properties by searching its zone graph and reports the results in boxes and
 * files. RunCheck reads the compiled model, echoes it, searches a graph on threads or MPI ranks,
 * and writes the state, check and trace files. RunCheckProperties reuses the system kept in SImpl
 * with new properties, or falls back to RunCheck when there is none to reuse. DecideOnZoneGraph
 * and DecideOnMpiRanks take a system in memory and just return the result. Both ways meet in
 * Decide, which turns the search's hits into verdicts, traces and statistics.
 */
#include "check/ZoneCheckRun.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <type_traits>

#include "check/CheckRun.h"
#include "check/ResultWriter.h"
#include "check/ZoneQueryRun.h"
#include "engine/StateSpace.h"
#include "platform/MessageBox.h"
#include "zones/Dbm.h"
#include "zones/MpiGraph.h"
#include "zones/ParallelGraph.h"
#include "zones/TraceBuilder.h"
#include "zones/ZoneModel.h"

namespace tempa {

namespace {

using zones::Bound;

constexpr const char* kCannotOpenText = "Cannot open the compiled model file ";
constexpr const char* kEchoSuffix = "--out.txt";
constexpr const char* kStateSuffix = "--state.txt";
constexpr const char* kCheckSuffix = "--check.txt";
// Indexed by whether the property holds: 0 takes the FALSE text, 1 the TRUE text.
constexpr const char* kVerdictText[2] = {"OK,Property No.%d-FALSE", "OK,Property No.%d-TRUE"};

// The statistics section of the state file, in the order written.
constexpr const char* kStatisticsSection = "ZoneStatistics";
// The enumerators index kStatKeys and also stand for the places in the values array of
// StateFileText, so a new statistic needs an entry at the same position in all three.
enum EStatKey { kVisited, kStored, kCovered, kRetired, kMaxWaiting, kTimeMs, kPeakMemory };
constexpr const char* kStatKeys[] = {"visited",         "stored",  "covered",          "retired",
                                     "largest-waiting", "time-ms", "peak-memory-bytes"};
constexpr const char* kOutcomeKey = "outcome";
// Written after the outcome when more than one thread searched.
constexpr const char* kThreadsKey = "threads";
// Written after the outcome when the ranks of an MPI job searched: how many, and the bytes
// of the states they sent each other.
constexpr const char* kRanksKey = "ranks";
constexpr const char* kSentBytesKey = "sent-bytes";
// Indexed by the numeric value of EZoneOutcome, so the texts must stay in that enum's order.
constexpr const char* kOutcomeText[] = {"complete",
                                        "all properties decided",
                                        "stopped at the state limit",
                                        "stopped at the memory limit",
                                        "stopped at the time limit",
                                        "cancelled",
                                        "refused"};

bool CanRead(const std::string& path) {
    std::error_code ec;
    // Turns away directories, which some platforms let a stream open. With ec, a failed look-up
    // gives false instead of an exception.
    if (!std::filesystem::is_regular_file(path, ec)) return false;
    std::ifstream in(path, std::ios::binary);
    return in.good();
}

// Writes text to path through a temporary file beside it, so that a reader never sees a
// half-written file. False when it could not be written.
bool ReplaceFile(const std::string& path, const std::string& text) {
    const std::string temporary = path + ".tmp";
    {
        // The inner block closes the stream before the rename, since Windows does not rename a
        // file that is still open like this. The explicit flush brings a write error to light
        // while it can still be returned; the destructor would drop it.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out << text;
        if (!out.flush()) return false;
    }
    // The temporary file lies in the same directory as path, so the rename need not copy data and
    // replaces an existing target. When it fails, the temporary file is removed and the caller
    // gets false.
    std::error_code ec;
    std::filesystem::rename(temporary, path, ec);
    if (ec) {
        std::filesystem::remove(temporary, ec);
        return false;
    }
    return true;
}

// The outcome of each end of the search, in ESearchEnd's order (a failed step refuses).
constexpr EZoneOutcome kOutcomeOfEnd[] = {
    EZoneOutcome::Complete,      EZoneOutcome::AllDecided,  EZoneOutcome::StoppedStates,
    EZoneOutcome::StoppedMemory, EZoneOutcome::StoppedTime, EZoneOutcome::Cancelled,
    EZoneOutcome::Refused,
};
// Catches an end added before Failed without an outcome in the table. It compares the count, not
// the order, so entries still have to be matched to ESearchEnd by hand.
static_assert(std::size(kOutcomeOfEnd) == static_cast<size_t>(zones::ESearchEnd::Failed) + 1);

EZoneOutcome OutcomeOf(zones::ESearchEnd end) {
    return kOutcomeOfEnd[static_cast<size_t>(end)];
}

// "x1 <= 10 && x1 - x2 < 3"; "true" for the zone of all valuations.
std::string ZoneText(const zones::CZoneModel& model, const Bound* d) {
    // d is a matrix of n rows and n columns in which entry i * n + j bounds clock i minus clock j,
    // and index 0 stands for the constant 0. So d[i * n] is the upper bound of clock i, while d[i]
    // bounds minus clock i, which is its lower bound negated.
    const int n = model.Dim();
    std::string text;
    auto add = [&](const std::string& part) {
        if (!text.empty()) text += " && ";
        text += part;
    };
    auto constant = [](Bound b) { return std::to_string(zones::BoundConstant(b)); };
    for (int i = 1; i < n; ++i) {
        const Bound up = d[i * n], low = d[i];
        const std::string& x = model.ClockName(i);
        // Two non-strict bounds that meet are printed as one equation: upper bound 5 with negated
        // lower bound -5 gives "x == 5". Infinity is ruled out first because it has no constant to
        // compare.
        if (up != zones::kInfinity && !zones::IsStrict(up) && !zones::IsStrict(low) &&
            zones::BoundConstant(low) == -zones::BoundConstant(up)) {
            add(x + " == " + constant(up));
            continue;
        }
        // A non-strict bound of 0 says no more than x >= 0, which holds for every clock, and is
        // left out. A strict one differs from kLeZero and prints "x > 0".
        if (low != zones::kLeZero)
            add(x + (zones::IsStrict(low) ? " > " : " >= ") +
                std::to_string(-zones::BoundConstant(low)));
        if (up != zones::kInfinity) add(x + (zones::IsStrict(up) ? " < " : " <= ") + constant(up));
    }
    for (int i = 1; i < n; ++i)
        for (int j = 1; j < n; ++j) {
            if (i == j) continue;
            // A difference is printed only when it is tighter than what the bounds of the single
            // clocks give. With x1 <= 10 and x2 >= 3, the sum 10 + (-3) already implies x1 - x2 <=
            // 7, so a bound of 7 is dropped and one of 5 is printed.
            const Bound b = d[i * n + j];
            if (b == zones::kInfinity) continue;
            // Implied by the bounds against 0: leave it out.
            if (zones::AddBounds(d[i * n], d[j]) <= b) continue;
            add(model.ClockName(i) + " - " + model.ClockName(j) +
                (zones::IsStrict(b) ? " < " : " <= ") + constant(b));
        }
    return text.empty() ? "true" : text;
}

// The positions in j count from 0 and index the records without a range check, so j must come from
// a trace over this same system. To counts from 1; a value outside the process's locations is
// printed as a bare number.
std::string JumpText(const CSystem& system, const zones::STraceJump& j) {
    const CProcess& p = system.processes[static_cast<size_t>(j.process)];
    const CLocation& from = p.locations[static_cast<size_t>(j.location)];
    const CJump& jump = from.jumps[static_cast<size_t>(j.jump)];
    const std::string to = jump.To >= 1 && jump.To <= static_cast<int>(p.locations.size())
                               ? p.locations[static_cast<size_t>(jump.To - 1)].Name
                               : std::to_string(jump.To);
    return p.Name + ": " + from.Name + " -> " + to + " (jump " + std::to_string(jump.Index) + ")";
}

}  // namespace

// What is kept between runs. Members are destroyed in reverse order, so the graphs go before the
// model they were built from, and the model before the system; the declarations must stay in this
// order.
struct CZoneCheckRun::SImpl {
    CSystem system;
    std::unique_ptr<zones::CZoneModel> model;
    std::unique_ptr<zones::CParallelGraph> graph;
    std::unique_ptr<zones::CMpiGraph> mpiGraph;  // instead of graph with options.mpi
    // Tells RunCheckProperties whether the kept system can be reused. RunCheck clears it before
    // reading a model and sets it after a search has been made.
    bool hasGraph = false;
};

namespace {

// Runs the search on model and fills result's outcome, verdicts (with traces) and stats.
// Graph: CParallelGraph or CMpiGraph.
template <class Graph>
void Decide(const zones::CZoneModel& model, Graph& graph, const SZoneRunOptions& options,
            SZoneRunResult& result) {
    zones::SSearchOptions search;
    search.depthFirst = options.depthFirst;
    search.maxStates = options.maxStates;
    search.maxMemoryBytes = options.maxMemoryBytes;
    search.maxSeconds = options.maxSeconds;
    search.progress = options.progress;
    const zones::ESearchEnd end = graph.Run(search);
    result.outcome = OutcomeOf(end);
    if (end == zones::ESearchEnd::Failed) result.refusal = graph.Error();
    // Only these two ends allow a verdict for a property without a hit. After a limit, a cancel or
    // a failure, a state not yet found could still change the answer.
    const bool complete =
        end == zones::ESearchEnd::Complete || end == zones::ESearchEnd::AllDecided;
    const zones::CTraceBuilder builder(model);
    const auto& props = model.Properties();
    result.verdicts.assign(props.size(), {});
    for (size_t p = 0; p < props.size(); ++p) {
        SZoneVerdict& v = result.verdicts[p];
        const zones::SPropertyHit& hit = graph.Hits()[p];
        const int type = props[p].type;
        // A hit is a witness for type 0 (E<>) and a counterexample for type 1 (A[]). It settles
        // the property however the search ended: type 0 holds, type 1 does not.
        if (hit.hit) {
            v.decided = true;
            v.holds = type == 0;
            std::vector<int> path;
            // The path to the hit is the path to hit.from followed by the transition taken from
            // there. With kNoState there is no state before the hit, so the path stays empty and
            // the trace is built from the initial state alone.
            if (hit.from != Graph::kNoState) {
                path = graph.PathTo(hit.from);
                path.push_back(hit.transition);
            }
            v.trace = builder.Build(static_cast<int>(p), path);
        } else {
            // Without a hit, a finished search shows that no state satisfies a type 0 property
            // (FALSE) and that none breaks a type 1 property (TRUE). After an unfinished search
            // both decided and holds stay false.
            v.decided = complete;
            v.holds = complete && type == 1;
        }
    }
    const zones::SSearchStatistics& s = graph.Statistics();
    // Filled by position, so this list must follow the member order of SZoneStatistics.
    result.stats = {s.visited,    s.stored, s.covered,         s.retired,
                    s.maxWaiting, s.timeMs, s.peakMemoryBytes, graph.Threads()};
    // The branch is discarded at compile time for CParallelGraph, which therefore needs no Ranks
    // or SentBytes.
    if constexpr (std::is_same_v<Graph, zones::CMpiGraph>) {
        result.stats.ranks = graph.Ranks();
        result.stats.sentBytes = graph.SentBytes();
    }
}

using FStateVisitor = std::function<void(const int32_t* discrete, const Bound* zone)>;

// Visits the discrete part and zone of every live state of graph.
void VisitStates(const zones::CParallelGraph& graph, int dim, const FStateVisitor& visit) {
    // One buffer serves all states: the zone handed to visit is overwritten by the next LoadZone,
    // so a visitor that needs it longer must copy it.
    std::vector<Bound> zone(static_cast<size_t>(dim * dim));
    for (uint32_t id = 0; id < graph.StateCount(); ++id) {
        if (graph.IsRetired(id)) continue;
        graph.LoadZone(id, zone.data());
        visit(graph.Discrete(id), zone.data());
    }
}
void VisitStates(const zones::CMpiGraph& graph, int, const FStateVisitor& visit) {
    graph.VisitStates(visit);
}

template <class Graph>
std::string StateFileText(const zones::CZoneModel& model, const Graph& graph,
                          const SZoneRunResult& result, bool whole) {
    std::ostringstream out;
    const SZoneStatistics& s = result.stats;
    // In the order of EStatKey. Adding 0.5 before the cast rounds the time to the nearest
    // millisecond: 12.6 becomes 13.
    const uint64_t values[] = {s.visited,        s.stored,
                               s.covered,        s.retired,
                               s.maxWaiting,     static_cast<uint64_t>(s.timeMs + 0.5),
                               s.peakMemoryBytes};
    out << "[" << kStatisticsSection << "]\n";
    for (int k = kVisited; k <= kPeakMemory; ++k) out << kStatKeys[k] << "=" << values[k] << "\n";
    out << kOutcomeKey << "=" << kOutcomeText[static_cast<int>(result.outcome)] << "\n";
    if (s.threads > 1) out << kThreadsKey << "=" << s.threads << "\n";
    if (s.ranks > 0)
        out << kRanksKey << "=" << s.ranks << "\n" << kSentBytesKey << "=" << s.sentBytes << "\n";
    // Without whole the text ends after the statistics and no state is visited.
    if (!whole) return out.str();
    const int processes = model.Processes();
    // Counts the states visited, not the graph's ids, so retired states that are skipped leave no
    // gap in the section numbers.
    uint32_t number = 0;
    VisitStates(graph, model.Dim(), [&](const int32_t* d, const Bound* zone) {
        out << "\n[State" << number++ << "]\nlocation=(";
        // d holds one location per process first and the integer values after them, which is why
        // the values below start at index processes.
        for (int p = 0; p < processes; ++p) out << " " << d[p];
        out << " )\n";
        for (int v = 0; v < model.Values(); ++v)
            out << "+  " << model.ValueName(v) << "=" << d[processes + v] << "\n";
        out << "zone=" << ZoneText(model, zone) << "\n";
    });
    return out.str();
}

std::string TraceFileText(const zones::CZoneModel& model, const SZoneRunResult& result) {
    std::ostringstream out;
    const CSystem& system = model.System();
    for (size_t p = 0; p < result.verdicts.size(); ++p) {
        const auto& trace = result.verdicts[p].trace;
        if (!trace) continue;
        out << "[Trace" << p + 1 << "]\n";
        out << "property=" << p + 1 << "\n";
        const int queryType = result.verdicts[p].queryType;
        // A query carries its own type. A negative queryType marks a plain property, whose type is
        // looked up by p; the test also keeps a query's p, which may lie past the model's
        // properties, from being used as an index there.
        out << "type=" << (queryType >= 0 ? queryType : model.Properties()[p].type) << "\n";
        out << "verdict=" << (result.verdicts[p].holds ? "TRUE" : "FALSE") << "\n";
        out << "steps=" << trace->steps.size() << "\n";
        // Steps count from 0 in the trace and from 1 in the file: loopStart 2 is written as
        // "loop=step3". A negative loopStart means that the trace has no loop.
        if (trace->loopStart >= 0) out << "loop=step" << trace->loopStart + 1 << "\n";
        for (size_t k = 0; k < trace->steps.size(); ++k) {
            const zones::STraceStep& step = trace->steps[k];
            // A step has five parts divided by bars: delay, jumps ("-" when there are none),
            // locations, integer values and clocks, as in "step2=delay 2 | P: a -> b (jump 1) |
            // P.b | i=1 | x=2". An empty part keeps its bar, so the position tells what a part
            // means.
            out << "step" << k + 1 << "=delay " << zones::FormatRational(step.delay) << " | ";
            if (step.jumps.empty()) out << "-";
            for (size_t j = 0; j < step.jumps.size(); ++j)
                out << (j ? ", " : "") << JumpText(system, step.jumps[j]);
            out << " |";
            for (size_t q = 0; q < step.locations.size(); ++q) {
                const CProcess& proc = system.processes[q];
                out << " " << proc.Name << "."
                    << proc.locations[static_cast<size_t>(step.locations[q])].Name;
            }
            out << " |";
            for (size_t v = 0; v < step.values.size(); ++v)
                out << " " << model.ValueName(static_cast<int>(v)) << "=" << step.values[v];
            out << " |";
            for (size_t c = 0; c < step.clocks.size(); ++c)
                out << " " << model.ClockName(static_cast<int>(c) + 1) << "="
                    << zones::FormatRational(step.clocks[c]);
            out << "\n";
        }
        out << "\n";
    }
    return out.str();
}

}  // namespace

namespace {

// Decides every property of system, over the MPI ranks (which read modelText) when
// options.mpi, else on options.threads threads.
SZoneRunResult DecideSystem(const CSystem& system, const std::string& modelText,
                            const SZoneRunOptions& options) {
    SZoneRunResult result;
    result.modelOpened = true;
    result.modelInvalid = system.invalid;
    // Sized before the early returns, so that a refused model still gives one entry per property.
    result.verdicts.assign(system.properties.size(), {});
    if (system.invalid) {
        result.outcome = EZoneOutcome::Refused;
        return result;
    }
    const zones::CZoneModel model(system);
    if (!model.Refusal().empty()) {
        result.outcome = EZoneOutcome::Refused;
        result.refusal = model.Refusal();
        return result;
    }
    if (options.mpi) {
        zones::CMpiGraph graph(model, modelText);
        Decide(model, graph, options, result);
        return result;
    }
    zones::CParallelGraph graph(model, options.threads);
    Decide(model, graph, options, result);
    return result;
}

}  // namespace

SZoneRunResult DecideOnZoneGraph(const CSystem& system, const SZoneRunOptions& options) {
    // The copy lets this function override the caller's mpi choice. The model text can be empty
    // because only the MPI graph takes it.
    SZoneRunOptions threads = options;
    threads.mpi = false;
    return DecideSystem(system, std::string(), threads);
}

SZoneRunResult DecideOnMpiRanks(const CSystem& system, const std::string& modelText,
                                const SZoneRunOptions& options) {
    SZoneRunOptions ranks = options;
    ranks.mpi = true;
    return DecideSystem(system, modelText, ranks);
}

CZoneCheckRun::CZoneCheckRun() : m_impl(std::make_unique<SImpl>()) {}
CZoneCheckRun::~CZoneCheckRun() = default;

bool CZoneCheckRun::HasGraph() const {
    return m_impl->hasGraph;
}

namespace {

void ShowVerdicts(const SZoneRunResult& result) {
    for (size_t k = 0; k < result.verdicts.size(); ++k) {
        // Large enough for the longest text: "OK,Property No.2147483647-FALSE" has 31 characters.
        char text[64];
        std::snprintf(text, sizeof text, kVerdictText[result.verdicts[k].holds ? 1 : 0],
                      static_cast<int>(k) + 1);
        InformationBox(text);
    }
}

// Whether the compiled model file can be read (marked in result); says so when not.
bool CanOpen(const std::string& modelPath, SZoneRunResult& result) {
    result.modelOpened = CanRead(modelPath);
    if (!result.modelOpened) InformationBox(kCannotOpenText + modelPath + ".");
    return result.modelOpened;
}

// Reads the compiled model and its properties into system, writes the echo file and
// sizes the verdicts; false (result marked invalid and refused) for an invalid model.
bool ReadAndEcho(const std::string& modelPath, const CZoneQueryRun& queries, CSystem& system,
                 SZoneRunResult& result) {
    system.ImportSystem(modelPath);
    system.ReadProperties(modelPath);
    // Written before the test for an invalid model, so that such a model leaves an echo as well.
    // The file is listed only when both the system and the queries could be written.
    const std::string echoPath = modelPath + kEchoSuffix;
    if (system.OutputSystem(echoPath) && queries.WriteEcho(echoPath))
        result.filesWritten.push_back(echoPath);
    result.verdicts.assign(system.properties.size(), {});
    if (!system.invalid) return true;
    result.modelInvalid = true;
    result.outcome = EZoneOutcome::Refused;
    return false;
}

// The whole text of the file at path ("" when it cannot be read).
std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Prepares the zone model of system into model and, unless it is refused (said and kept
// in result), searches a new graph (with options.mpi over the ranks, which read the
// compiled model file modelPath's text) and decides the properties and queries on it.
bool BuildAndDecide(const CSystem& system, const CZoneQueryRun& queries,
                    const SZoneRunOptions& options, const std::string& modelPath,
                    std::unique_ptr<zones::CZoneModel>& model,
                    std::unique_ptr<zones::CParallelGraph>& graph,
                    std::unique_ptr<zones::CMpiGraph>& mpiGraph, SZoneRunResult& result) {
    // This assignment destroys the previous model, so callers reset the graphs built from it
    // before they call.
    model = std::make_unique<zones::CZoneModel>(system);
    if (!model->Refusal().empty()) {
        result.outcome = EZoneOutcome::Refused;
        result.refusal = model->Refusal();
        // A refused model is shown here and callers simply return. A refusal that the search
        // itself reports comes later, with true returned, and is left to the caller to show.
        InformationBox(result.refusal);
        return false;
    }
    graph.reset();
    mpiGraph.reset();
    if (options.mpi) {
        mpiGraph = std::make_unique<zones::CMpiGraph>(*model, ReadText(modelPath));
        Decide(*model, *mpiGraph, options, result);
    } else {
        graph = std::make_unique<zones::CParallelGraph>(*model, options.threads);
        Decide(*model, *graph, options, result);
    }
    // Must follow the search: Decide assigns result.verdicts afresh, one per property, and would
    // wipe out anything the queries had put there.
    queries.Decide(system, options, result);
    return true;
}

void WriteCheckAndTrace(const CSystem& system, const zones::CZoneModel& model,
                        const CZoneQueryRun& queries, const std::string& modelPath,
                        SZoneRunResult& result) {
    // A state space that lives only for this call and carries the system and verdicts to
    // CResultWriter. SetSystem wants a pointer to a non-const system, hence the cast.
    CStateSpace space;
    space.SetSystem(const_cast<CSystem*>(&system));
    for (const SZoneVerdict& v : result.verdicts) space.verdicts.push_back(v.holds ? 1 : 0);
    const std::string checkPath = modelPath + kCheckSuffix;
    // The writer covers the model's properties and the queries are added to the same file after
    // it, so a failed first write skips the second. The file is listed only when both succeed.
    if (CResultWriter(space).OutputCheckResult(checkPath) &&
        queries.WriteCheck(checkPath, system.properties.size(), result)) {
        result.filesWritten.push_back(checkPath);
        // A search stopped by a limit or Cancel decided only over the states it found.
        const EZoneOutcome o = result.outcome;
        MarkCoverage(checkPath, o == EZoneOutcome::StoppedStates ||
                                    o == EZoneOutcome::StoppedMemory ||
                                    o == EZoneOutcome::StoppedTime || o == EZoneOutcome::Cancelled);
    }
    const std::string tracePath = modelPath + kTraceSuffix;
    // Also written when no verdict has a trace: the text is then empty and replaces the traces of
    // an earlier run.
    if (ReplaceFile(tracePath, TraceFileText(model, result)))
        result.filesWritten.push_back(tracePath);
}

}  // namespace

SZoneRunResult CZoneCheckRun::RunCheck(const std::string& documentPath,
                                       const SZoneRunOptions& options) {
    SZoneRunResult result;
    SImpl& impl = *m_impl;
    const std::string modelPath = CompiledModelPath(documentPath);
    if (!CanOpen(modelPath, result)) return result;
    // Dropped in the order graphs, model, system, so that nothing outlives what it was built from.
    // If the new model turns out invalid or refused, hasGraph stays false and the next
    // RunCheckProperties runs a full check.
    impl.graph.reset();
    impl.mpiGraph.reset();
    impl.model.reset();
    impl.hasGraph = false;
    impl.system = CSystem();
    const CZoneQueryRun queries(modelPath);
    if (!ReadAndEcho(modelPath, queries, impl.system, result)) return result;
    if (!BuildAndDecide(impl.system, queries, options, modelPath, impl.model, impl.graph,
                        impl.mpiGraph, result))
        return result;
    impl.hasGraph = true;
    // A refusal at this point comes from after the model was accepted, so it has not been shown
    // yet.
    if (!result.refusal.empty()) InformationBox(result.refusal);

    // Any answer but Yes limits the state file to its statistics; the file is written in either
    // case.
    const bool whole = QuestionBox(kWholeSpaceQuestion) == EAnswer::Yes;
    const std::string statePath = modelPath + kStateSuffix;
    const std::string stateText = impl.mpiGraph
                                      ? StateFileText(*impl.model, *impl.mpiGraph, result, whole)
                                      : StateFileText(*impl.model, *impl.graph, result, whole);
    if (ReplaceFile(statePath, stateText)) result.filesWritten.push_back(statePath);
    ShowVerdicts(result);
    WriteCheckAndTrace(impl.system, *impl.model, queries, modelPath, result);
    return result;
}

SZoneRunResult CZoneCheckRun::RunCheckProperties(const std::string& documentPath,
                                                 const SZoneRunOptions& options) {
    SZoneRunResult result;
    SImpl& impl = *m_impl;
    const std::string modelPath = CompiledModelPath(documentPath);
    if (!CanOpen(modelPath, result)) return result;
    // The document's model and properties are read and echoed again; the properties are
    // decided over the model the kept zone graph was built from.
    CSystem fresh;
    const CZoneQueryRun queries(modelPath);
    if (!ReadAndEcho(modelPath, queries, fresh, result)) return result;
    // The result gathered so far is dropped: RunCheck starts its own and reads and echoes the
    // model again, so the echo file is not listed twice.
    if (!impl.hasGraph) return RunCheck(documentPath, options);
    // Only the properties move over. Processes, locations and variables stay those of the last
    // RunCheck, even if the compiled model has changed since.
    impl.system.properties = fresh.properties;
    impl.system.PropNum = fresh.PropNum;
    impl.graph.reset();
    impl.mpiGraph.reset();
    // The bounds depend on the properties' constants, so the graph is searched again.
    if (!BuildAndDecide(impl.system, queries, options, modelPath, impl.model, impl.graph,
                        impl.mpiGraph, result))
        return result;
    if (!result.refusal.empty()) InformationBox(result.refusal);
    // No state file is written on this path, so one from an earlier RunCheck keeps that run's
    // statistics and states.
    ShowVerdicts(result);
    WriteCheckAndTrace(impl.system, *impl.model, queries, modelPath, result);
    return result;
}

}  // namespace tempa
