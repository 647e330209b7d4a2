// CSystem::OutputSystem: the model echo file.

#include "model/KeyName.h"
#include "model/Profile.h"
#include "model/System.h"

namespace tempa {

namespace {
constexpr const char* kInformation = "Information";
constexpr const char* kProcessNumber = "ProcessNumber";
constexpr const char* kAllVarNumber = "ALLVarNumber";
constexpr const char* kClockNumber = "ClockNumber";
constexpr const char* kVarNumber = "VarNumber";
constexpr const char* kSeparator = "=====";
constexpr const char* kProperty = "Property";
constexpr const char* kPropNum = "PropNum";
constexpr const char* kPropType = "PropType%d";
}  // namespace

bool CSystem::OutputSystem(const std::string& path) const {
    WriteProfileInt(kInformation, kProcessNumber, ProcessNumber, path);
    // This is the size of the whole variable table, whereas ClockNumber and VarNumber count Type 1
    // and Type 0 entries only, so it exceeds their sum when an entry has another Type.
    WriteProfileInt(kInformation, kAllVarNumber, static_cast<int>(variables.size()), path);
    WriteProfileInt(kInformation, kClockNumber, ClockNumber, path);
    WriteProfileInt(kInformation, kVarNumber, VarNumber, path);
    WriteProfileString(kInformation, kSeparator, kSeparator, path);

    // ProcessNumber comes unchecked from the model file and may be -1 or larger than the list that
    // was read, so the list's size bounds the loop as well.
    for (int p = 1; p <= ProcessNumber && static_cast<size_t>(p) <= processes.size(); ++p)
        processes[p - 1].Output(p, path);
    for (size_t i = 0; i < variables.size(); ++i)
        variables[i].Output(static_cast<int>(i) + 1, path);

    WriteProfileInt(kProperty, kPropNum, PropNum, path);
    for (size_t i = 0; i < properties.size(); ++i) {
        const int number = static_cast<int>(i) + 1;
        // The types of all properties share the one "Property" section, told apart by the 1-based
        // number in the key.
        WriteProfileInt(kProperty, KeyName(kPropType, number), properties[i].PropType, path);
        properties[i].Output(number, path);
    }
    return FlushProfile(path);
}

}  // namespace tempa
