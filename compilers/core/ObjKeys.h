#pragma once
// Section and key names of the compiled model file, shared by the writer and by the
// reading of names back from a compiled file. The first group is what the model reader
// reads; the second holds what only the compilers use (names for properties, the
// model's own clock maxima) and the reader ignores.

#include <cstdio>
#include <string>

namespace tempa::compiler::objkeys {

inline constexpr const char* kGeneral = "General";
inline constexpr const char* kProcessNumber = "ProcessNumber";
inline constexpr const char* kVariable = "Variable";
inline constexpr const char* kVarName = "Name%d";
inline constexpr const char* kVarInit = "InitValue%d";
inline constexpr const char* kVarMax = "Max%d";
inline constexpr const char* kVarMin = "Min%d";
inline constexpr const char* kVarType = "Type%d";
inline constexpr const char* kProcess = "Process%d";
inline constexpr const char* kProcessName = "ProcessName";
inline constexpr const char* kInitLocation = "InitLocation";
inline constexpr const char* kLocation = "Location%d";
inline constexpr const char* kLocName = "Name%d";
inline constexpr const char* kActiveClock = "ActiveClock%d-%d";
inline constexpr const char* kInvariant = "Invariable%d";
inline constexpr const char* kJump = "Jump%d";
inline constexpr const char* kFrom = "From%d";
inline constexpr const char* kTo = "To%d";
inline constexpr const char* kGuard = "Guard%d";
inline constexpr const char* kSyn = "Syn%d";
inline constexpr const char* kSynType = "SynType%d";
inline constexpr const char* kBroadcast = "Broadcast%d";
inline constexpr const char* kAssign = "Assign%d-%d";
inline constexpr const char* kReset = "Reset%d-%d";
inline constexpr const char* kAssignConst = "C%d-%d";
inline constexpr const char* kAssignCoef = "K%d-%d-%d";
inline constexpr const char* kAssignVar = "V%d-%d-%d";
inline constexpr const char* kConstraint = "Constraint%d";
inline constexpr const char* kRel = "R%d-%d";
inline constexpr const char* kBound = "B%d-%d";
inline constexpr const char* kCoef = "K%d-%d-%d";
inline constexpr const char* kVar = "V%d-%d-%d";
inline constexpr const char* kProperty = "Property";
inline constexpr const char* kPropertyNum = "PropertyNum";
inline constexpr const char* kPropertyI = "Property%d";
inline constexpr const char* kPropType = "Type%d";
inline constexpr const char* kPropK = "K%d-%d-%d";
inline constexpr const char* kPropN = "N%d-%d-%d";
inline constexpr const char* kPropV = "V%d-%d-%d";
inline constexpr const char* kPropB = "B%d-%d-%d";
inline constexpr const char* kPropR = "R%d-%d-%d";
// Extra keys the engine's reader passes by: the property's source text and line.
inline constexpr const char* kPropText = "Text%d";
inline constexpr const char* kPropLine = "Line%d";
// The zone engine's queries (property types 2..6): "ZoneQuery" holds "Count"; each
// "ZoneQuery%d" its "Type", "Text" and the atoms of formula f (1 terms, 2 second), term
// d, atom c: "A" kind (1 integer, 2 clock, 3 location, 4 deadlock), "N" negated, "V"
// variable id or process, "B" constant or location, "R" relation (1 == 2 < 3 <= 4 > 5 >=
// 6 !=). Other checkers never read these sections.
inline constexpr const char* kZoneQuery = "ZoneQuery";
inline constexpr const char* kZoneQueryCount = "Count";
inline constexpr const char* kZoneQueryI = "ZoneQuery%d";
inline constexpr const char* kZoneQueryType = "Type";
inline constexpr const char* kZoneQueryText = "Text";
inline constexpr const char* kZoneQueryA = "A%d-%d-%d";
inline constexpr const char* kZoneQueryN = "N%d-%d-%d";
inline constexpr const char* kZoneQueryV = "V%d-%d-%d";
inline constexpr const char* kZoneQueryB = "B%d-%d-%d";
inline constexpr const char* kZoneQueryR = "R%d-%d-%d";

inline constexpr const char* kSystemName = "SystemName";
inline constexpr const char* kModelMax = "ModelMax%d";
inline constexpr const char* kLabel = "Label%d-%d";
inline constexpr const char* kConstantSection = "Constant";
inline constexpr const char* kRangeSection = "Range";
inline constexpr const char* kChannelSection = "Channel";
inline constexpr const char* kItemName = "Name%d";
inline constexpr const char* kItemValue = "Value%d";
inline constexpr const char* kItemMin = "Min%d";
inline constexpr const char* kItemMax = "Max%d";
inline constexpr const char* kItemBroadcast = "Broadcast%d";

// A key or section name with its numbers filled in.
template <class... Args>
std::string Key(const char* format, Args... args) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, args...);
    return buffer;
}

}  // namespace tempa::compiler::objkeys
