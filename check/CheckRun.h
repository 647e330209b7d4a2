#pragma once
// The check run: from the path of a document, read the compiled model and its properties,
// echo them, generate the state space, write the result files and decide every property.
// It needs nothing of a user interface but the path, the message-box interface (the
// question "Do you want to output the whole state space？" and the information boxes) and
// the checked flag.

#include <string>
#include <vector>

#include "engine/StateSpace.h"
#include "model/System.h"

namespace tempa {

// The question that chooses between the whole state space and the statistics only.
inline constexpr const char* kWholeSpaceQuestion =
    "Do you want to output the whole state space\xEF\xBC\x9F";

// The check file's extra key for a run that did not find every node.
inline constexpr const char* kCoverageSection = "Coverage";
inline constexpr const char* kCoverageKey = "Verdicts";
inline constexpr const char* kCoveragePartial =
    "partial: the generation was stopped; the verdicts cover only the nodes found";
inline constexpr const char* kCoverageAll = "all nodes";

// Writes the coverage key into the check file checkPath: kCoveragePartial when partial;
// for a complete run kCoverageAll, but only over a key an earlier partial run left (a
// complete run's file otherwise keeps its specified keys alone).
void MarkCoverage(const std::string& checkPath, bool partial);

// What a front end may report after a run.
struct SCheckRunResult {
    bool modelOpened = false;   // the compiled model file could be read
    bool modelInvalid = false;  // the reader marked the model invalid; the run stopped
    std::string refusal;        // the model uses what only the zone graph decides; the run stopped
    bool generated = false;     // Generate ran to its end (not for RunCheckProperties)
    bool stopped = false;       // the generation was stopped (node limit, cancel)
    int nodes = 0;              // nodes in passed after the run
    int genTime = 0;            // GenTime; this run's time when stopped
    std::vector<std::string> repeats;       // "<text> shown once, N more times, ..."
    std::vector<int> verdicts;              // one per property checked
    std::vector<std::string> filesWritten;  // result files written, in the order written
};

// "" when the delay-line generation can decide system; otherwise one line per construct of
// system.zoneOnly that it cannot ("this model uses urgent channels, which the delay-line
// generation cannot decide; check it with the zone graph"), joined by newlines.
std::string DelayLineRefusal(const CSystem& system);

// B + ".obj", B the path before its last "." (empty without a ".").
std::string CompiledModelPath(const std::string& documentPath);

class CCheckRun {
  public:
    CCheckRun(CSystem& system, CStateSpace& space, int& checked)
        : m_system(system), m_space(space), m_bChecked(checked) {}

    // The full check run on the compiled model M of documentPath: ImportSystem,
    // ReadProperties, the echo M + "--out.txt", SetSystem, Generate (a failed or stopped
    // generation goes on with what it found), the question (Yes: OutputStateSpace, No:
    // OutputStatistics into M + "--state.txt"), CheckAll, OutputCheckResult into
    // M + "--check.txt"; then the checked flag becomes 1.
    // When M cannot be read: "Cannot open the compiled model file <M>." and nothing else
    // (no file touched, flag unchanged). When the reader marks the model invalid, or the
    // model uses a construct only the zone graph decides (DelayLineRefusal, shown and kept
    // in the result): the echo is written, then the run stops (no generation, no state or
    // check file, flag unchanged).
    SCheckRunResult RunCheck(const std::string& documentPath);
    // The run without generation and without the question: read, echo, SetSystem,
    // CheckAll over the nodes the space still holds, OutputCheckResult. The checked flag
    // stays. Stops as RunCheck does for an unreadable or invalid model.
    SCheckRunResult RunCheckProperties(const std::string& documentPath);

  private:
    // Reads model, properties and writes the echo; false when the run must stop.
    bool ReadModel(const std::string& modelPath, SCheckRunResult& result);
    // CheckAll and the check file.
    void CheckProperties(const std::string& modelPath, SCheckRunResult& result);
    void Finish(SCheckRunResult& result) const;

    CSystem& m_system;
    CStateSpace& m_space;
    int& m_bChecked;
};

}  // namespace tempa
