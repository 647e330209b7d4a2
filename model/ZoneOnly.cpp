/*
 * Loads the construct flags and channel lists of one model file section and answers lookups by
 * searching the lists. Read clears first, so a second read replaces the first. BuildMatches relies
 * on the missable list being loaded.
 */
#include "model/ZoneOnly.h"

#include <algorithm>

#include "model/KeyName.h"
#include "model/Profile.h"

namespace tempa {

namespace {

constexpr int kMaxItems = 65534;

}  // namespace

void CZoneOnly::Clear() {
    urgentChannels.clear();
    missableChannels.clear();
    std::fill(std::begin(m_uses), std::end(m_uses), false);
}

void CZoneOnly::Read(const std::string& path) {
    Clear();
    for (int k = 0; k < static_cast<int>(EZoneOnly::Count); ++k)
        m_uses[k] = ReadProfileInt(kSection, kConstructKeys[k], path) == 1;
    const std::pair<const char*, std::vector<int>*> lists[] = {{kUrgentKey, &urgentChannels},
                                                               {kMissableKey, &missableChannels}};
    for (const auto& [key, list] : lists)
        for (int k = 1; k <= kMaxItems; ++k) {
            const int syn = ReadProfileInt(kSection, KeyName(key, k), path);
            // An absent key also ends the list, so the numbers 4, 7, 0, 9 give 4 and 7.
            if (syn < 1) break;
            list->push_back(syn);
        }
}

bool CZoneOnly::Any() const {
    return std::any_of(std::begin(m_uses), std::end(m_uses), [](bool u) { return u; });
}

bool CZoneOnly::IsUrgent(int syn) const {
    return std::find(urgentChannels.begin(), urgentChannels.end(), syn) != urgentChannels.end();
}

// Only the list decides; the MissableBroadcasts flag is not consulted.
bool CZoneOnly::IsMissable(int syn) const {
    return std::find(missableChannels.begin(), missableChannels.end(), syn) !=
           missableChannels.end();
}

}  // namespace tempa
