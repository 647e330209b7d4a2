/*
 * Resets a jump and writes it to the section of its process. All jumps of process p share
 * "Jump%d", so j, repeated in the keys, is what keeps them apart. The guard and the assignments
 * write their own keys, receiving the same p and j.
 */
#include "model/Jump.h"

#include "model/KeyName.h"
#include "model/Profile.h"

namespace tempa {

namespace {
constexpr const char* kSection = "Jump%d";
constexpr const char* kKeyHeader = "Jump%d  ";  // two blanks: the echo's separator line
constexpr const char* kHeaderValue = "------";
constexpr const char* kKeyFrom = "From%d";
constexpr const char* kKeyTo = "To%d";
constexpr const char* kKeySyn = "Syn%d";
constexpr const char* kKeyResetType = "Reset_type%d";
constexpr const char* kKeyReset = "Reset%d-%d";
constexpr const char* kKeyMatchBrd = "MatchBrd%d-%d";
constexpr const char* kKeyMatchSyn = "MatchSyn%d-%d";
constexpr const char* kMatchValue = "pro%d-loc%d-edg%d";
}  // namespace

void CJump::Clear() {
    Index = 0;
    From = 0;
    To = 0;
    guard.Clear();
    resetFlags.clear();
    resets.clear();
    assigns.clear();
    Syn = -1;
    Broadcast = 0;
    MatchNum = 0;
    matches.clear();
}

void CJump::Output(int p, int j, const std::string& path) const {
    const std::string section = KeyName(kSection, p);
    WriteProfileString(section, KeyName(kKeyHeader, j), kHeaderValue, path);
    WriteProfileInt(section, KeyName(kKeyFrom, j), From, path);
    WriteProfileInt(section, KeyName(kKeyTo, j), To, path);
    // Kind 2 makes the conjunction use the "Jump%d" section and "Guard%d" key, next to this jump's
    // other keys.
    guard.Output(p, 2, j, path);
    WriteProfileInt(section, KeyName(kKeySyn, j), Syn, path);
    WriteProfileInt(section, KeyName(kKeyResetType, j), Reset_type, path);
    for (size_t k = 0; k < resets.size(); ++k)
        WriteProfileInt(section, KeyName(kKeyReset, j, static_cast<int>(k) + 1), resets[k], path);
    for (size_t k = 0; k < assigns.size(); ++k)
        assigns[k].Output(p, j, static_cast<int>(k) + 1, path);
    const char* matchKey = Broadcast == 1 ? kKeyMatchBrd : kKeyMatchSyn;
    // n counts edges across all matches rather than restarting for each one. For j = 5, matches
    // with edges {4, 7} and {2} give keys ending 5-1, 5-2 and 5-3; restarting would overwrite
    // earlier entries.
    int n = 0;
    for (const CMatch& m : matches)
        for (int edge : m.edges)
            WriteProfileString(section, KeyName(matchKey, j, ++n),
                               KeyName(kMatchValue, m.process, m.location, edge), path);
}

}  // namespace tempa
