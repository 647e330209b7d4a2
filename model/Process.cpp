/*
 * Keeps the locations of one process and writes them out after the process's own header entries.
 * Process, location and jump keys go to separate sections that share the number p.
 */
#include "model/Process.h"

#include "model/KeyName.h"
#include "model/Profile.h"

namespace tempa {

namespace {
constexpr const char* kSection = "Process%d";
constexpr const char* kKeyName = "Name";
constexpr const char* kKeyLocationNumber = "LocationNumber";
constexpr const char* kKeyInitLocation = "InitLocation";
constexpr const char* kKeyEnd = "=====";
constexpr const char* kEndValue = "=====";
}  // namespace

// The returned position is 0-based, whereas Output numbers locations from 1: the location added at
// position 0 is written as location 1.
int CProcess::AddLocation(const CLocation& location) {
    locations.push_back(location);
    return static_cast<int>(locations.size()) - 1;
}

void CProcess::Clear() {
    locations.clear();
    Name.clear();
    InitLocation = 0;
}

void CProcess::Output(int p, const std::string& path) const {
    const std::string section = KeyName(kSection, p);
    WriteProfileString(section, kKeyName, Name, path);
    WriteProfileInt(section, kKeyLocationNumber, static_cast<int>(locations.size()), path);
    WriteProfileInt(section, kKeyInitLocation, InitLocation, path);
    for (size_t l = 0; l < locations.size(); ++l)
        locations[l].Output(p, static_cast<int>(l) + 1, path);
    // Written last so that, in a new section, the marker follows the other keys.
    WriteProfileString(section, kKeyEnd, kEndValue, path);
}

}  // namespace tempa
