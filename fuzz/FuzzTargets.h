#pragma once
// The bodies of the fuzz targets. Each takes one input of arbitrary bytes, runs it
// through one part of the system and aborts (with a line on stderr naming the broken
// rule) when the outcome is not one the system documents. They are plain functions so
// that the libFuzzer programs (FuzzEntry.cpp) and the regression test that replays the
// saved inputs under the normal and the sanitizer build share them.

#include <cstddef>
#include <cstdint>
#include <string>

namespace tempa::fuzz {

// The profile-file parser: Parse, Serialize, Find and Set on the bytes, split into a
// file text and a list of writes (see ProfileFileTarget.cpp).
int ProfileFileInput(const uint8_t* data, size_t size);
// The bytes as a compiled model file: ImportSystem, ReadProperties, OutputSystem.
int ModelReaderInput(const uint8_t* data, size_t size);
// The bytes as a compiled model file: a whole check run with a node limit of 2000.
int CheckRunInput(const uint8_t* data, size_t size);
// The bytes as a TChecker model source (".txt"): front end, analysis, compiled model.
int TcheckerInput(const uint8_t* data, size_t size);
// The bytes as an XML model source (".xml"): front end, analysis, compiled model.
int XmlInput(const uint8_t* data, size_t size);
// The bytes as a property source (".pro") over a small fixed model.
int PropertyInput(const uint8_t* data, size_t size);

// A file name inside this process's scratch folder (in /dev/shm when it is writable, so
// that the atomic writes of the profile store cost no disk flushes).
std::string ScratchFile(const std::string& name);
// Writes the bytes to path, replacing it, and drops any cached profile copy of it.
void WriteBytes(const std::string& path, const uint8_t* data, size_t size);
// Removes path and drops any cached profile copy of it.
void RemoveFile(const std::string& path);

// Reports rule as broken when ok is false: through the failure handler when one is set,
// else with "fuzz: broken rule: <rule>" on stderr and abort (what libFuzzer catches).
void Require(bool ok, const char* rule);
// Installs the handler of broken rules (nullptr: abort); a test's handler throws, so that
// the body is left and the test goes on with the next input.
void SetFailureHandler(void (*handler)(const std::string& rule));

}  // namespace tempa::fuzz
