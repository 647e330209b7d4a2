#pragma once
// Compiles model sources with the built model compiler and decides them on the zone graph.

#include <string>

#include "check/ZoneCheckRun.h"
#include "model/System.h"
#include "support/TestSupport.h"

namespace tempa::test {

// Writes source (and properties into the .pro beside it) as dir/name.<ext>, compiles it
// with modc.tab.exe and returns the compiled model's path; "" when the compiler refused
// it (its output in diagnostics).
std::string CompileSource(const CTempDir& dir, const std::string& name, const std::string& ext,
                          const std::string& source, const std::string& properties,
                          std::string* diagnostics = nullptr);
// Compiles an existing source file (its .pro, when there is one, comes along) copied
// into dir together with propertiesFile (copied as <name>.pro when not empty).
std::string CompileFile(const CTempDir& dir, const std::string& sourcePath,
                        const std::string& propertiesText, std::string* diagnostics = nullptr);
// Reads a compiled model with its properties.
void LoadSystem(const std::string& objPath, CSystem& system);
// Loads objPath and decides it breadth-first (depth-first when asked). Every decided
// type-0 TRUE and type-1 FALSE must come with a trace, and every trace must replay.
SZoneRunResult DecideFile(const std::string& objPath, bool depthFirst = false);
// Fischer's protocol for n processes with constants 10/10, in the TChecker text format
// (process Pi with clock xi, a location labelled csi).
std::string FischerText(int n);
// The same outcome, and per property the same decision, verdict and presence of a trace
// (what names the comparison in failures).
void ExpectSameVerdicts(const SZoneRunResult& one, const SZoneRunResult& other,
                        const std::string& what);
// The trace checks of DecideFile on a result for system.
void ExpectTracesReplay(const CSystem& system, const SZoneRunResult& result);

}  // namespace tempa::test
