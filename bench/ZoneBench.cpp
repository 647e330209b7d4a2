// The zone engine on the benchmark families: generates each model with bench/models.py,
// compiles it with modc.tab.exe (beside this program) and explores its whole zone graph
// single-threaded and breadth-first (no properties, so nothing ends the search early).
// Each size runs in a child process of its own, so that its peak resident memory is its
// own.
//
//   ZoneBench [FAMILY [N ...]]      default: fischer 4 5 6 7 8
//
// Prints one line per size: family, N, stored, visited, covered, retired, largest
// waiting list, search time in ms, peak resident memory in MiB and the search's own
// account of its structures.and the search's own
// account of its structures.

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "check/ZoneCheckRun.h"
#include "model/System.h"

namespace {

std::string Run(const std::string& command) {
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t got;
        while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, got);
        pclose(pipe);
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
}

double PeakMiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
    return 0;
}

int Measure(const std::string& bin, const std::string& family, int n) {
    const std::filesystem::path here = std::filesystem::path(__FILE__).parent_path();
    const std::string dir = "/tmp/zonebench-" + std::to_string(getpid());
    std::filesystem::create_directories(dir);
    const std::string source = Run("python3 \"" + (here / "models.py").string() + "\" " + family +
                                   " " + std::to_string(n) + " " + dir);
    if (source.empty()) return 1;
    std::string obj = source.substr(0, source.rfind('.')) + ".obj";
    if (source.size() < 4 || source.substr(source.size() - 4) != ".obj")
        Run("\"" + bin + "/modc.tab.exe\" \"" + source + "\" 2>&1");
    tempa::CSystem system;
    system.ImportSystem(obj);
    system.properties.clear();
    system.PropNum = 0;
    const tempa::SZoneRunResult r = tempa::DecideOnZoneGraph(system, {});
    std::filesystem::remove_all(dir);
    if (!r.refusal.empty()) {
        std::printf("%s %d refused: %s\n", family.c_str(), n, r.refusal.c_str());
        return 1;
    }
    const tempa::SZoneStatistics& s = r.stats;
    std::printf(
        "%-9s %3d stored %9llu visited %9llu covered %9llu retired %7llu waiting %8llu "
        "time %9.0f ms peak %7.1f MiB (search %7.1f MiB)\n",
        family.c_str(), n, static_cast<unsigned long long>(s.stored),
        static_cast<unsigned long long>(s.visited), static_cast<unsigned long long>(s.covered),
        static_cast<unsigned long long>(s.retired), static_cast<unsigned long long>(s.maxWaiting),
        s.timeMs, PeakMiB(), static_cast<double>(s.peakMemoryBytes) / (1024.0 * 1024.0));
    std::fflush(stdout);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string bin = std::filesystem::path(argv[0]).parent_path().string();
    const std::string family = argc > 1 ? argv[1] : "fischer";
    std::vector<int> sizes;
    for (int k = 2; k < argc; ++k) sizes.push_back(std::atoi(argv[k]));
    if (sizes.empty()) sizes = {4, 5, 6, 7, 8};
    int failures = 0;
    for (int n : sizes) {
        const pid_t child = fork();
        if (child == 0) _exit(Measure(bin.empty() ? "." : bin, family, n));
        int status = 0;
        waitpid(child, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) ++failures;
    }
    return failures == 0 ? 0 : 1;
}
