/*
 * Writes the state-space, statistics and check files from what the state space holds. The
 * statistics entries are produced once, by two templates that hand section, key and value to a
 * setter, so the streamed and the in-place route share the same keys and order. A file that can be
 * streamed gets its statistics and closing keys first and then the nodes; otherwise entries go
 * through the profile helpers, closing keys last, and reach the disk with the final flush.
 */
#include "check/ResultWriter.h"

#include <cstdint>
#include <cstdio>

#include "engine/CounterTable.h"
#include "model/GlobalCounters.h"
#include "model/Profile.h"
#include "platform/ProfileFile.h"
#include "platform/ProfileStreamWriter.h"

namespace tempa {

namespace {

constexpr const char* kAllNodeSection = "AllNode";
constexpr const char* kAllTimeSection = "AllTime";
constexpr const char* kPropertySection = "Property";
constexpr const char* kPropNumKey = "PropNum";
constexpr const char* kPropTypeKey = "PropType%d";
constexpr const char* kPropResultKey = "PropResult%d";
// Indexed by whether the verdict is 1.
constexpr const char* kResultText[2] = {"FALSE", "TRUE"};
constexpr int64_t kNodeBytes = 96;

// File values are 32-bit: wider counts are truncated in two's complement.
int Int32(int64_t value) {
    // Going through unsigned types keeps the low 32 bits: 3,000,000,000 becomes -1,294,967,296.
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value)));
}

// The index of a table entry has two meanings: a position in the space's own counters when the
// owner is kSpace, otherwise the id of a global counter.
int CounterOf(const CStateSpace& space, const CCounterEntry& entry) {
    if (entry.owner == CCounterEntry::kSpace)
        return static_cast<int32_t>(space.counters[entry.index]);
    return CounterValue(static_cast<gc::Id>(entry.index));
}

std::string NumberedKey(const char* format, size_t k) {
    // Large enough for the longest use: "PropResult" plus an int of up to 11 characters and the
    // terminator takes 22 bytes.
    char key[32];
    std::snprintf(key, sizeof key, format, static_cast<int>(k));
    return key;
}

}  // namespace

// Values are read at the moment of the call, so whatever the counters gain afterwards is not in
// the block.
template <typename Set>
void CResultWriter::SetStatisticsBlock(Set&& set) const {
    set(kAllNodeSection, kNodeNumKey, Int32(static_cast<int64_t>(m_space.passed.size())));
    set(kAllTimeSection, kGenTimeKey, m_space.GenTime);
    for (size_t i = 0; i < kCounterTableSize; ++i) {
        const CCounterEntry& entry = kCounterTable[i];
        set(entry.section, entry.key, CounterOf(m_space, entry));
    }
}

template <typename Set>
void CResultWriter::SetClosingStatistics(size_t others, Set&& set) const {
    // Held in 64 bits so that the memory product cannot wrap before Int32 cuts it down. With 10
    // nodes, 3 of them others, the keys get 7, 3 and 960. From 22,369,622 nodes on, the product
    // passes the 32-bit maximum and the value written turns negative.
    const int64_t nodes = static_cast<int64_t>(m_space.passed.size());
    set(kAllNodeSection, kNodeNotSameKey, Int32(nodes - static_cast<int64_t>(others)));
    set(kAllNodeSection, kOtherKey, Int32(static_cast<int64_t>(others)));
    set(kAllNodeSection, kMemoryKey, Int32(nodes * kNodeBytes));
}

void CResultWriter::WriteStatisticsBlock(const std::string& path) const {
    SetStatisticsBlock([&path](std::string_view section, std::string_view key, int value) {
        WriteProfileInt(section, key, value, path);
    });
}

void CResultWriter::WriteClosingStatistics(const std::string& path, size_t others) const {
    SetClosingStatistics(others,
                         [&path](std::string_view section, std::string_view key, int value) {
                             WriteProfileInt(section, key, value, path);
                         });
}

// Asks the passed list for next_at alone, so no node has to be decoded for the count.
size_t CResultWriter::CountOthers() const {
    size_t others = 0;
    for (size_t n = 0; n < m_space.passed.size(); ++n)
        if (m_space.passed.NextAt(n) != -1) ++others;
    return others;
}

bool CResultWriter::StreamStateSpace(const std::string& path) {
    // The statistics sections are few and small: they are laid out by the file model the
    // profile helpers use, closing keys included (AllNode is the first section, so they
    // land where the helpers would put them after the node sections).
    CProfileFile head;
    SetStatisticsBlock([&head](std::string_view section, std::string_view key, int value) {
        head.Set(section, key, std::to_string(value));
    });
    // The count needs its own pass here, because the closing keys are laid out before any node has
    // been visited.
    SetClosingStatistics(CountOthers(),
                         [&head](std::string_view section, std::string_view key, int value) {
                             head.Set(section, key, std::to_string(value));
                         });
    CProfileStreamWriter out(path);
    // The head becomes text before the node loop starts, so the clock-map look-ups below cannot
    // change the figures in it, just as on the in-place route.
    out.AppendText(head.Serialize());
    const CSystem* system = m_space.system;
    if (system) {
        CNode node(kNoCount);  // each stored node decoded in turn
        for (size_t n = 0; n < m_space.passed.size(); ++n) {
            m_space.passed.Get(n, node);
            const auto found = m_space.clockMaps.find(m_space.GetHashIndex(node.state));
            // A null pointer tells Output that the node's location vector has no clock map; the
            // node still gets its section.
            const ClockMap* clocks = found == m_space.clockMaps.end() ? nullptr : &found->second;
            node.Output(Int32(static_cast<int64_t>(n)), out, clocks, *system);
        }
    }
    return out.Finish();
}

bool CResultWriter::OutputStateSpace(const std::string& path) {
    // A new file is written in one pass instead of being built in memory first; the
    // text is the same.
    if (CProfileStreamWriter::CanStream(path)) return StreamStateSpace(path);
    // The statistics go first, so the look-ups below show only in a later run's figures.
    WriteStatisticsBlock(path);
    // Counted along the way, since each node is decoded here anyway; the result equals that of
    // CountOthers.
    size_t others = 0;
    const CSystem* system = m_space.system;
    CNode node(kNoCount);  // each stored node decoded in turn
    for (size_t n = 0; n < m_space.passed.size(); ++n) {
        m_space.passed.Get(n, node);
        // Without a bound model no node section can be written, but the count and the closing keys
        // still are.
        if (system) {
            const auto found = m_space.clockMaps.find(m_space.GetHashIndex(node.state));
            const ClockMap* clocks = found == m_space.clockMaps.end() ? nullptr : &found->second;
            node.Output(Int32(static_cast<int64_t>(n)), path, clocks, *system);
        }
        if (node.next_at != -1) ++others;
    }
    WriteClosingStatistics(path, others);
    return FlushProfile(path);
}

bool CResultWriter::OutputStatistics(const std::string& path) {
    WriteStatisticsBlock(path);
    WriteClosingStatistics(path, CountOthers());
    return FlushProfile(path);
}

bool CResultWriter::OutputCheckResult(const std::string& path) {
    const CSystem* system = m_space.system;
    WriteProfileInt(kPropertySection, kPropNumKey, system ? system->PropNum : 0, path);
    if (system) {
        const std::vector<int>& verdicts = m_space.verdicts;
        for (size_t k = 1; k <= system->properties.size(); ++k) {
            // The bounds test matters because there can be fewer verdicts than properties: with
            // three properties read and a PropNum of 2, the checker leaves two verdicts and the
            // third property is written FALSE.
            const bool holds = k - 1 < verdicts.size() && verdicts[k - 1] == 1;
            WriteProfileInt(kPropertySection, NumberedKey(kPropTypeKey, k),
                            system->properties[k - 1].PropType, path);
            WriteProfileString(kPropertySection, NumberedKey(kPropResultKey, k),
                               kResultText[holds ? 1 : 0], path);
        }
    }
    return FlushProfile(path);
}

}  // namespace tempa
