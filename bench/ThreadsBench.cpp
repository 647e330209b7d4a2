// The zone-graph search on several threads, by CPU time as well as wall time: on a
// machine shared with other work the wall time of T threads says little, while the CPU
// time per stored state shows what the threads cost beside the search itself. Each run
// is a child process of its own (its own peak resident memory), with the model's
// properties dropped so that the whole zone graph is explored breadth-first.
//
//   ThreadsBench MODEL.obj [COUNT ...] [--repeat R]
//
// COUNT is a number of threads; "1s" runs the owners' search on one owner (not the
// single-threaded search that 1 runs), which shows what the sharing costs by itself.
// Default: 1 1s 2 4 8. Prints one line per run: threads, visited, stored, wall ms,
// CPU s (user + system), CPU µs per stored state, the search's peak memory per stored
// state and the peak resident memory.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "model/System.h"
#include "zones/ParallelGraph.h"
#include "zones/ZoneModel.h"

namespace {

double PeakMiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
    return 0;
}

double CpuSeconds() {
    rusage use{};
    getrusage(RUSAGE_SELF, &use);
    return static_cast<double>(use.ru_utime.tv_sec + use.ru_stime.tv_sec) +
           static_cast<double>(use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1e6;
}

int Measure(const std::string& obj, const std::string& count) {
    tempa::CSystem system;
    system.ImportSystem(obj);
    system.properties.clear();
    system.PropNum = 0;
    const tempa::zones::CZoneModel model(system);
    if (!model.Refusal().empty()) {
        std::printf("%s refused: %s\n", obj.c_str(), model.Refusal().c_str());
        return 1;
    }
    const bool alone = count == "1s";
    tempa::zones::CParallelGraph graph(model, std::atoi(count.c_str()), alone);
    const double cpu0 = CpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    const tempa::zones::ESearchEnd end = graph.Run({});
    const double wallMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    const double cpu = CpuSeconds() - cpu0;
    if (end != tempa::zones::ESearchEnd::Complete) return 1;
    const tempa::zones::SSearchStatistics& s = graph.Statistics();
    const double stored = static_cast<double>(s.stored);
    std::printf(
        "threads %-3s visited %9llu stored %9llu wall %8.0f ms cpu %7.2f s %6.2f us/state "
        "search %5.0f B/state peak rss %7.1f MiB\n",
        count.c_str(), static_cast<unsigned long long>(s.visited),
        static_cast<unsigned long long>(s.stored), wallMs, cpu, cpu * 1e6 / stored,
        static_cast<double>(s.peakMemoryBytes) / stored, PeakMiB());
    std::fflush(stdout);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: ThreadsBench MODEL.obj [COUNT ...] [--repeat R]\n");
        return 2;
    }
    std::vector<std::string> counts;
    int repeat = 1;
    for (int k = 2; k < argc; ++k) {
        const std::string arg = argv[k];
        if (arg == "--repeat" && k + 1 < argc)
            repeat = std::atoi(argv[++k]);
        else
            counts.push_back(arg);
    }
    if (counts.empty()) counts = {"1", "1s", "2", "4", "8"};
    int failures = 0;
    for (int r = 0; r < repeat; ++r) {
        for (const std::string& count : counts) {
            const pid_t child = fork();
            if (child == 0) _exit(Measure(argv[1], count));
            int status = 0;
            waitpid(child, &status, 0);
            if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
