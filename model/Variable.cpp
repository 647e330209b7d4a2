/*
 * Saves one entry to the profile at path as five keys, in a section shared by all entries and told
 * apart by their index.
 */
#include "model/Variable.h"

#include "model/KeyName.h"
#include "model/Profile.h"

namespace tempa {

namespace {
constexpr const char* kSection = "Variable";
// The index replaces %d, so entry 3 has its name under "Name3" and its type under "Type3".
constexpr const char* kKeyName = "Name%d";
constexpr const char* kKeyInitValue = "InitValue%d";
constexpr const char* kKeyType = "Type%d";
constexpr const char* kKeyMax = "Max%d";
constexpr const char* kKeyMin = "Min%d";
}  // namespace

void CVariable::Output(int i, const std::string& path) const {
    WriteProfileString(kSection, KeyName(kKeyName, i), Name, path);
    WriteProfileInt(kSection, KeyName(kKeyInitValue, i), InitValue, path);
    WriteProfileInt(kSection, KeyName(kKeyType, i), Type, path);
    WriteProfileInt(kSection, KeyName(kKeyMax, i), Max, path);
    WriteProfileInt(kSection, KeyName(kKeyMin, i), Min, path);
}

}  // namespace tempa
