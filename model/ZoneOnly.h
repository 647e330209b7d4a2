#pragma once
// What a compiled model holds that only the zone graph decides, from the section
// "ZoneOnly" of the compiled model file (the model compiler writes it; the delay-line
// generation never reads it):
//  * "UrgentChannels", "SharedClocks", "ClockVariableBounds": 1 when the model uses the
//    construct (urgent channels; a clock read or reset by several processes; an
//    invariant comparing a clock with an expression over integer variables). The last
//    two are written into the ordinary sections (a shared clock is active in the
//    locations of every process that uses it; such an invariant is a constraint over the
//    clock and the variables), which the zone graph reads exactly and the delay-line
//    generation cannot: it keeps every clock in one process and compares clocks with
//    constants only.
//  * "Urgent%d" (k = 1, 2, ...): the channel number ("Syn") of the k-th urgent channel.
//    While a jump on one of them can be taken with its partners (their locations and the
//    integer guards hold; such guards compare no clock), time cannot pass.
//  * "MissableBroadcasts": 1 when some broadcast channel is missable; "Missable%d"
//    (k = 1, 2, ...): the channel number of the k-th. A broadcast on such a channel fires
//    whenever its sender's jump can be taken; exactly the processes with a receiving jump
//    on the channel that can be taken at that moment (location and guard, clocks
//    included) join, each by one of them, the others stay where they are. Every
//    receiving jump of every process is recorded as a match of the sender (BuildMatches).

#include <string>
#include <vector>

namespace tempa {

// The constructs, in the order of their keys and of the delay-line check's refusals.
enum class EZoneOnly : int {
    UrgentChannels,
    SharedClocks,
    ClockVariableBounds,
    MissableBroadcasts,
    Count
};

class CZoneOnly {
  public:
    static constexpr const char* kSection = "ZoneOnly";
    static constexpr const char* kConstructKeys[] = {"UrgentChannels", "SharedClocks",
                                                     "ClockVariableBounds", "MissableBroadcasts"};
    static constexpr const char* kUrgentKey = "Urgent%d";
    static constexpr const char* kMissableKey = "Missable%d";

    // Empties every list and flag.
    void Clear();
    // Reads the section of the compiled model file path (absent: nothing used). Reads
    // path only; a channel number below 1 ends the list.
    void Read(const std::string& path);

    bool Uses(EZoneOnly construct) const { return m_uses[static_cast<int>(construct)]; }
    void SetUses(EZoneOnly construct, bool uses) { m_uses[static_cast<int>(construct)] = uses; }
    bool Any() const;
    // Whether channel number syn (as the jumps' "Syn") is urgent.
    bool IsUrgent(int syn) const;
    // Whether channel number syn is a missable broadcast channel.
    bool IsMissable(int syn) const;

    std::vector<int> urgentChannels;    // channel numbers, file order
    std::vector<int> missableChannels;  // channel numbers, file order

  private:
    bool m_uses[static_cast<int>(EZoneOnly::Count)] = {};
};

}  // namespace tempa
