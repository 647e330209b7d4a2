/*
 * Stores the jumps leaving a location and writes the location together with everything it owns.
 * The invariant goes to the "Location%d" section as kind 1, while each jump writes itself to the
 * "Jump%d" section of the same process.
 */
#include "model/Location.h"

#include "model/KeyName.h"
#include "model/Profile.h"

namespace tempa {

namespace {
constexpr const char* kSection = "Location%d";
constexpr const char* kKeyHeader = "Location%d  ";  // two blanks: the echo's separator line
constexpr const char* kHeaderValue = "------";
constexpr const char* kKeyName = "Name%d";
constexpr const char* kKeyActiveClock = "ActiveClock%d-%d";
constexpr const char* kKeyJumpOutTo = "JumpOutTo%d-%d";
}  // namespace

int CLocation::AddJump(const CJump& jump) {
    jumps.push_back(jump);
    return static_cast<int>(jumps.size()) - 1;
}

void CLocation::Clear() {
    invariant.Clear();
    Name.clear();
    activeClocks.clear();
    jumps.clear();
}

void CLocation::Output(int p, int l, const std::string& path) const {
    const std::string section = KeyName(kSection, p);
    WriteProfileString(section, KeyName(kKeyHeader, l), kHeaderValue, path);
    WriteProfileString(section, KeyName(kKeyName, l), Name, path);
    invariant.Output(p, 1, l, path);
    for (size_t k = 0; k < activeClocks.size(); ++k)
        WriteProfileInt(section, KeyName(kKeyActiveClock, l, static_cast<int>(k) + 1),
                        activeClocks[k], path);
    // Jumps are keyed by their own Index, not by their position here, because the locations of a
    // process share one jump section; a repeated Index would replace earlier keys.
    for (const CJump& jump : jumps) jump.Output(p, jump.Index, path);
    // These keys use the 1-based position instead: a second jump with Index 7 writes From7 but
    // JumpOutTo with suffix 2.
    for (size_t k = 0; k < jumps.size(); ++k)
        WriteProfileInt(section, KeyName(kKeyJumpOutTo, l, static_cast<int>(k) + 1), jumps[k].To,
                        path);
}

}  // namespace tempa
