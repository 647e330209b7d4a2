// A whole check run on arbitrary bytes taken as a compiled model file: the readers, the
// echo, a generation bounded to 2000 nodes, the state-space file (the whole state space
// for inputs of odd length, the statistics for even ones), property checking and the
// check file. Rules checked: a run that read a valid model writes its three result
// files and gives one verdict per property read; the generation stops at the limit.

#include <sys/stat.h>

#include <string>

#include "check/CheckRun.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/FuzzTargets.h"

namespace tempa::fuzz {

namespace {

constexpr int kNodeLimit = 2000;

bool IsFile(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

int CheckRunInput(const uint8_t* data, size_t size) {
    CSilentBoxes boxes(size % 2 == 1 ? EAnswer::Yes : EAnswer::No);
    const std::string document = ScratchFile("run.xml");
    const std::string model = ScratchFile("run.obj");
    const std::string results[] = {model + "--out.txt", model + "--state.txt",
                                   model + "--check.txt"};
    WriteBytes(model, data, size);
    for (const std::string& path : results) RemoveFile(path);
    if (!CheckFitsFuzzTime(model)) return 0;

    CSystem system;
    CStateSpace space;
    BoundGeneration(space, kNodeLimit);
    int checked = 0;
    const SCheckRunResult result = CCheckRun(system, space, checked).RunCheck(document);

    Require(result.modelOpened, "the compiled model file is opened");
    Require(IsFile(results[0]), "the echo is written");
    if (!result.refusal.empty()) {
        // A construct only the zone graph decides: the run stops after the echo.
        Require(!result.modelInvalid && !result.generated, "a refused model is not generated");
        Require(!IsFile(results[1]) && !IsFile(results[2]), "a refused model writes no results");
    } else if (!result.modelInvalid) {
        Require(IsFile(results[1]) && IsFile(results[2]), "the result files are written");
        const size_t read = system.PropNum < 1 ? 0 : system.properties.size();
        Require(result.verdicts.size() == read, "one verdict per property read");
        Require(checked == 1, "the checked flag is set");
        Require(result.generated || result.stopped || boxes.infos > 0,
                "a failed generation says why");
    } else {
        Require(!IsFile(results[1]) && !IsFile(results[2]), "an invalid model writes no results");
    }

    RemoveFile(model);
    for (const std::string& path : results) RemoveFile(path);
    return 0;
}

}  // namespace tempa::fuzz
