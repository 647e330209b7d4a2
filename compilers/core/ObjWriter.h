#pragma once
// The writer of the compiled model file <base>.obj: the model sections the model reader
// reads (integer variables first, clocks after them; resets as assignment items with a
// "Reset" key; ids and numbers 1-based), the property sections, and a few sections only
// the compilers read (labels, constants, named ranges, channel names, the model's own
// clock maxima). Everything goes through the profile helpers.

#include <map>
#include <string>
#include <vector>

#include "compilers/core/CompiledProperty.h"
#include "compilers/core/Network.h"

namespace tempa::compiler {

class CObjWriter {
  public:
    // Writes the model sections of an analysed network into file (in memory; no flush).
    // maxima (clock id -> Max) raises clock maxima above the network's clockMax.
    // file should start empty: stale keys of an older model would survive.
    static void WriteModel(const CNetwork& network, const std::map<int, int>& maxima,
                           const std::string& file);
    // Writes "Property"/"PropertyNum" and "Property%d" for every property of type 0 or 1
    // (numbered among themselves), and "ZoneQuery" with "ZoneQuery%d" for the others
    // (no flush). Keys that an older compilation left behind the new lists are
    // overwritten with -1, so the reader's lists end where the new ones do.
    static void WriteProperties(const std::vector<CCompiledProperty>& properties,
                                const std::string& file);
    // Writes the section "ZoneQuery%d" (number) of one property of type 2..6 (no flush).
    static void WriteZoneQuery(const CCompiledProperty& prop, int number, const std::string& file);
    // Sets "Max%d" (id) in "Variable" (no flush).
    static void WriteClockMax(int id, int max, const std::string& file);
    // Writes network (and properties, if given) into a new temporary file beside target,
    // flushes it once and renames it over target, so target is either the old file or
    // the complete new one. false when writing or renaming failed (target untouched).
    static bool WriteFresh(const CNetwork& network,
                           const std::vector<CCompiledProperty>* properties,
                           const std::map<int, int>& maxima, const std::string& target);
};

}  // namespace tempa::compiler
