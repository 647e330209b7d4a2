#include "check/CheckRun.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "check/PropertyChecker.h"
#include "check/ResultWriter.h"
#include "model/Profile.h"
#include "platform/MessageBox.h"
#include "platform/RepeatLimiter.h"

namespace tempa {

namespace {

constexpr const char* kCannotOpenText = "Cannot open the compiled model file ";
constexpr const char* kEchoSuffix = "--out.txt";
constexpr const char* kStateSuffix = "--state.txt";
constexpr const char* kCheckSuffix = "--check.txt";

// The refusal of a construct only the zone graph decides, and the constructs' names in
// the order of EZoneOnly.
constexpr const char* kZoneOnlyRefusal =
    "this model uses %s, which the delay-line generation cannot decide; check it with the zone "
    "graph";
constexpr const char* kZoneOnlyNames[] = {
    "urgent channels",
    "clocks shared by several processes",
    "clocks compared with expressions over integer variables",
    "broadcasts that receivers may miss",
};
static_assert(std::size(kZoneOnlyNames) == static_cast<size_t>(EZoneOnly::Count));

// The error_code overload makes a missing path a plain false instead of an exception. The
// regular-file test comes first because opening a directory as a stream can succeed on some
// platforms.
bool CanRead(const std::string& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return false;
    std::ifstream in(path, std::ios::binary);
    return in.good();
}

}  // namespace

// Beside the check file's own keys: whether its verdicts cover every node or only those a
// stopped generation found. A complete run writes the key only over one left by an
// earlier partial run, so that a complete run's file keeps its own keys alone.
void MarkCoverage(const std::string& checkPath, bool partial) {
    const bool marked = !ReadProfileString(kCoverageSection, kCoverageKey, checkPath).empty();
    if (!partial && !marked) return;
    WriteProfileString(kCoverageSection, kCoverageKey, partial ? kCoveragePartial : kCoverageAll,
                       checkPath);
    FlushProfile(checkPath);
}

std::string DelayLineRefusal(const CSystem& system) {
    std::string text;
    for (int k = 0; k < static_cast<int>(EZoneOnly::Count); ++k) {
        if (!system.zoneOnly.Uses(static_cast<EZoneOnly>(k))) continue;
        char line[256];
        std::snprintf(line, sizeof line, kZoneOnlyRefusal, kZoneOnlyNames[k]);
        text += (text.empty() ? "" : "\n") + std::string(line);
    }
    return text;
}

std::string CompiledModelPath(const std::string& documentPath) {
    // For example, "dir/m.txt" gives "dir/m.obj", while a path without a dot gives just ".obj".
    size_t dot = documentPath.rfind('.');
    std::string base = dot == std::string::npos ? std::string() : documentPath.substr(0, dot);
    return base + ".obj";
}

bool CCheckRun::ReadModel(const std::string& modelPath, SCheckRunResult& result) {
    // An unreadable file would otherwise be checked as an empty model.
    if (!CanRead(modelPath)) {
        InformationBox(kCannotOpenText + modelPath + ".");
        return false;
    }
    result.modelOpened = true;
    m_system.ImportSystem(modelPath);
    m_system.ReadProperties(modelPath);
    const std::string echoPath = modelPath + kEchoSuffix;
    if (m_system.OutputSystem(echoPath)) result.filesWritten.push_back(echoPath);
    // The engine reads the model's references without checks of its own.
    result.modelInvalid = m_system.invalid;
    if (m_system.invalid) return false;
    result.refusal = DelayLineRefusal(m_system);
    if (result.refusal.empty()) return true;
    InformationBox(result.refusal);
    return false;
}

void CCheckRun::CheckProperties(const std::string& modelPath, SCheckRunResult& result) {
    CPropertyChecker(m_space).CheckAll();
    // Repeats of the once-per-state messages that came while checking.
    RepeatLimiter().ShowSummary();
    result.verdicts = m_space.verdicts;
    const std::string checkPath = modelPath + kCheckSuffix;
    if (CResultWriter(m_space).OutputCheckResult(checkPath)) {
        result.filesWritten.push_back(checkPath);
        MarkCoverage(checkPath, m_space.WasStopped());
    }
}

void CCheckRun::Finish(SCheckRunResult& result) const {
    result.nodes = static_cast<int>(m_space.passed.size());
    result.genTime = result.stopped ? m_space.RunTime() : m_space.GenTime;
    result.repeats = RepeatLimiter().TotalSummary();
}

SCheckRunResult CCheckRun::RunCheck(const std::string& documentPath) {
    const CRepeatScope repeatRun;
    SCheckRunResult result;
    const std::string modelPath = CompiledModelPath(documentPath);
    if (ReadModel(modelPath, result)) {
        m_space.SetSystem(&m_system);
        result.generated = m_space.Generate() == 1;
        result.stopped = m_space.WasStopped();

        const std::string statePath = modelPath + kStateSuffix;
        CResultWriter writer(m_space);
        const bool whole = QuestionBox(kWholeSpaceQuestion) == EAnswer::Yes;
        if (whole ? writer.OutputStateSpace(statePath) : writer.OutputStatistics(statePath))
            result.filesWritten.push_back(statePath);

        CheckProperties(modelPath, result);
        m_bChecked = 1;
    }
    Finish(result);
    return result;
}

SCheckRunResult CCheckRun::RunCheckProperties(const std::string& documentPath) {
    const CRepeatScope repeatRun;
    SCheckRunResult result;
    const std::string modelPath = CompiledModelPath(documentPath);
    if (ReadModel(modelPath, result)) {
        m_space.SetSystem(&m_system);
        CheckProperties(modelPath, result);
    }
    Finish(result);
    return result;
}

}  // namespace tempa
