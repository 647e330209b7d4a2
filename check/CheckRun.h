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

// What a front end may report after a run.
struct SCheckRunResult {
    bool modelOpened = false;   // the compiled model file could be read
    bool generated = false;     // Generate ran to its end (not for RunCheckProperties)
    bool stopped = false;       // the generation was stopped (node limit, cancel)
    int nodes = 0;              // nodes in passed after the run
    int genTime = 0;            // GenTime
    std::vector<int> verdicts;  // one per property checked
    std::vector<std::string> filesWritten;
};

// B + ".obj", B the path before its last "." (empty without a ".").
std::string CompiledModelPath(const std::string& documentPath);

class CCheckRun {
public:
    CCheckRun(CSystem& system, CStateSpace& space, int& checked)
        : m_system(system), m_space(space), m_bChecked(checked) {}

    // The full check run on the compiled model of documentPath; sets the checked flag.
    // "Cannot open the compiled model file <M>." and nothing else when M cannot be read.
    SCheckRunResult RunCheck(const std::string& documentPath);
    // The run without generation and without the question; the checked flag stays.
    SCheckRunResult RunCheckProperties(const std::string& documentPath);

private:
    CSystem& m_system;
    CStateSpace& m_space;
    int& m_bChecked;
};

}  // namespace tempa
