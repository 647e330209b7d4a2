#include "cli/MemoryGuard.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <fstream>

#include "model/KeyName.h"
#include "model/Profile.h"
#include "platform/ProfileStreamWriter.h"

namespace tempa {

namespace {

constexpr long long kMegabyte = 1024 * 1024;
// What the run needs whatever the model: the statistics and check files, property
// checking, stdio buffers.
constexpr long long kBaseReserve = 4 * kMegabyte;
// In-memory cost of a profile file: per byte of its text when it is loaded, and per
// section and entry when the node writer builds it (measured with the result writers
// and rounded up).
constexpr long long kFileCopyFactor = 24;
constexpr long long kSectionBytes = 512;
constexpr long long kEntryBytes = 320;
// Reading a compiled model keeps its in-memory copy, the model records and the copy of
// the echo: per byte of the model's text.
constexpr long long kModelFactor = 32;
// The lists read are cut there.
constexpr int kMaxItems = 65534;

long long FileSize(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return 0;
    return static_cast<long long>(st.st_size);
}

std::string Megabytes(long long bytes) {
    return std::to_string((bytes + kMegabyte - 1) / kMegabyte);
}

// Heap block of a vector of n elements of size bytes (malloc rounds up, 32 at least).
long long Block(long long n, long long size) {
    if (n <= 0) return 0;
    return std::max(32LL, (n * size + 8 + 15) / 16 * 16);
}

}  // namespace

CMemoryGuard::CMemoryGuard(long limitMb, const CStateSpace& space, bool wholeStateSpace)
    : m_limitMb(limitMb),
      m_limit(static_cast<long long>(limitMb) * kMegabyte),
      m_space(space),
      m_whole(wholeStateSpace) {}

long long CMemoryGuard::ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    long long size = 0, resident = 0;
    if (!(statm >> size >> resident)) return 0;
    const long page = ::sysconf(_SC_PAGESIZE);
    return resident * (page > 0 ? page : 4096);
}

long long CMemoryGuard::OutputBytesPerNode() const {
    // A new state-space file is streamed to disk section by section.
    if (!m_whole || m_streamed) return 0;
    // location, the values, the clocks, theta, the resets, next_at and the closing key.
    const long long entries = 4 + static_cast<long long>(m_variables) + 2LL * m_clocks;
    return kSectionBytes + entries * kEntryBytes;
}

std::string CMemoryGuard::Start(const std::string& modelPath) {
    m_stateFileBytes = FileSize(modelPath + "--state.txt");
    m_streamed = CProfileStreamWriter::CanStream(modelPath + "--state.txt");
    const long long model = FileSize(modelPath);
    const long long resident = ResidentBytes();
    const long long afterRead = resident + kBaseReserve + model * kModelFactor;
    if (afterRead > m_limit)
        return "tempa-check: reading " + modelPath + " (" + Megabytes(model) +
               " MB) may exceed the memory limit of " + std::to_string(m_limitMb) + " MB";

    // The numbers a node's size depends on, read as the model reader reads them (the
    // store keeps the parsed file for the reader).
    {
        CProfileReadScope scope(modelPath);
        m_processes =
            std::clamp(ReadProfileInt("General", "ProcessNumber", modelPath), 0, kMaxItems);
        for (int i = 1; i <= kMaxItems; ++i) {
            if (ReadProfileString("Variable", KeyName("Name%d", i), modelPath).empty()) break;
            const int type = ReadProfileInt("Variable", KeyName("Type%d", i), modelPath);
            if (type == 0) ++m_variables;
            if (type == 1) ++m_clocks;
        }
    }
    // A stored node: its record and state lists in passed, about half a copy more in
    // waiting, its index entry, and a second record (what a reallocating list needed; kept
    // so that the node budget stays as it was).
    const long long copy = static_cast<long long>(sizeof(CNode)) + Block(m_processes, 4) +
                           Block(m_variables, 4) + Block(m_clocks, 4) + Block(m_clocks, 1) +
                           Block(m_clocks, 4);
    const long long perNode =
        copy * 3 / 2 + 64 + static_cast<long long>(sizeof(CNode)) + OutputBytesPerNode();
    const long long room = m_limit - afterRead - m_stateFileBytes * kFileCopyFactor;
    m_nodeBudget =
        static_cast<int>(std::clamp(room / perNode, 1LL, static_cast<long long>(INT_MAX)));
    m_lastResident = ResidentBytes();
    return std::string();
}

int CMemoryGuard::NodeLimit(int userLimit) const {
    return userLimit > 0 ? std::min(userLimit, m_nodeBudget) : m_nodeBudget;
}

bool CMemoryGuard::StoppedByBudget(int nodes, int userLimit) const {
    return nodes >= m_nodeBudget && (userLimit <= 0 || m_nodeBudget < userLimit);
}

unsigned long long CMemoryGuard::RoomBytes() const {
    const long long room = m_limit - ResidentBytes() - kBaseReserve;
    return room > 0 ? static_cast<unsigned long long>(room) : 1ULL;
}

std::string CMemoryGuard::Check() {
    const long long resident = ResidentBytes();
    if (resident == 0) return std::string();  // nothing to judge by
    if (resident > m_limit)
        return "tempa-check: the resident memory exceeds " + std::to_string(m_limitMb) + " MB";
    const long long growth = std::max(resident - m_lastResident, 0LL);
    m_lastResident = resident;
    long long reserve = kBaseReserve + 2 * growth + m_stateFileBytes * kFileCopyFactor;
    // The passed list grows chunk by chunk (no node is moved), so the reserve holds no
    // second copy of it.
    reserve += static_cast<long long>(m_space.passed.size()) * OutputBytesPerNode();
    if (resident + reserve > m_limit)
        return "tempa-check: stopping at " + Megabytes(resident) +
               " MB resident: the rest of the run may exceed the memory limit of " +
               std::to_string(m_limitMb) + " MB";
    return std::string();
}

}  // namespace tempa
