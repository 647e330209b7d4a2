/*
 * Gives the zone tests their common path from model text to checked verdicts. A source is written
 * or copied into a temporary directory and compiled by the external compiler, and the resulting
 * file is loaded and decided on the zone graph. Every result decided here then passes through the
 * trace checks, which replay each witness independently of the search. A generator for a scalable
 * mutual exclusion model and a comparison of two results complete the helpers.
 */
#include "zones/ZoneFixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "zones/TraceReplayer.h"

namespace tempa::test {

namespace {

// The returned path is derived, not searched for: the text after the last dot is replaced, so
// dir/k3.txt gives dir/k3.obj. The quotes keep paths with spaces whole, and 2>&1 brings error
// output into the same pipe.
std::string RunCompiler(const std::string& source, std::string* diagnostics) {
    const std::string command =
        std::string("\"") + TEMPA_BIN_DIR + "/modc.tab.exe\" \"" + source + "\" 2>&1";
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return "";
    char buffer[4096];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, got);
    const int status = pclose(pipe);
    // Set before the status is tested, so that a failed compilation still hands its messages to
    // the caller.
    if (diagnostics) *diagnostics = out;
    if (status != 0) return "";
    return source.substr(0, source.rfind('.')) + ".obj";
}

}  // namespace

std::string CompileSource(const CTempDir& dir, const std::string& name, const std::string& ext,
                          const std::string& source, const std::string& properties,
                          std::string* diagnostics) {
    const std::string path = dir.File(name + "." + ext);
    WriteFile(path, source);
    if (!properties.empty()) WriteFile(dir.File(name + ".pro"), properties);
    return RunCompiler(path, diagnostics);
}

std::string CompileFile(const CTempDir& dir, const std::string& sourcePath,
                        const std::string& propertiesText, std::string* diagnostics) {
    const std::filesystem::path from(sourcePath);
    const std::string target = dir.File(from.filename().string());
    // Working on a copy puts the compiled file into dir and not beside the original. Overwriting
    // lets a test compile the same file into dir again.
    std::filesystem::copy_file(from, target, std::filesystem::copy_options::overwrite_existing);
    if (!propertiesText.empty()) WriteFile(dir.File(from.stem().string() + ".pro"), propertiesText);
    return RunCompiler(target, diagnostics);
}

void LoadSystem(const std::string& objPath, CSystem& system) {
    system.ImportSystem(objPath);
    system.ReadProperties(objPath);
}

SZoneRunResult DecideFile(const std::string& objPath, bool depthFirst) {
    CSystem system;
    LoadSystem(objPath, system);
    SZoneRunOptions options;
    options.depthFirst = depthFirst;
    SZoneRunResult result = DecideOnZoneGraph(system, options);
    // Must run while system is alive, since the replayer reads it. Its failures are not fatal, so
    // the result is returned either way.
    ExpectTracesReplay(system, result);
    return result;
}

void ExpectTracesReplay(const CSystem& system, const SZoneRunResult& result) {
    for (size_t k = 0; k < result.verdicts.size() && k < system.properties.size(); ++k) {
        const SZoneVerdict& v = result.verdicts[k];
        const int type = system.properties[k].PropType;
        // A trace is due where one run settles the property: a true type 0 or a false type 1. The
        // comparison below fails both for a missing trace and for one that should not be there.
        const bool witnessed = v.decided && ((type == 0 && v.holds) || (type == 1 && !v.holds));
        EXPECT_EQ(v.trace.has_value(), witnessed) << "property " << k + 1;
        if (v.trace) {
            EXPECT_TRUE(TraceReplays(system, *v.trace)) << "property " << k + 1;
        }
    }
}

std::string FischerText(int n) {
    // id runs from 0 to n, where 0 means that no process has claimed the section.
    std::string s = "system:fischer\nevent:tau\nint:1:0:" + std::to_string(n) + ":0:id\n";
    for (int i = 1; i <= n; ++i) {
        const std::string p = "P" + std::to_string(i), x = "x" + std::to_string(i);
        const std::string id = std::to_string(i);
        s += "process:" + p + "\nclock:1:" + x + "\n";
        s += "location:" + p + ":A{initial:}\n";
        s += "location:" + p + ":req{invariant:" + x + "<=10}\n";
        s += "location:" + p + ":wait{}\n";
        s += "location:" + p + ":cs{labels:cs" + id + "}\n";
        s += "edge:" + p + ":A:req:tau{provided:id==0 : do:" + x + "=0}\n";
        s += "edge:" + p + ":req:wait:tau{provided:" + x + "<=10 : do:" + x + "=0;id=" + id + "}\n";
        s += "edge:" + p + ":wait:req:tau{provided:id==0 : do:" + x + "=0}\n";
        // The strict bound gives the exclusion. A process that saw id at 0 writes its own number
        // within 10, while a waiter needs more than 10 after its own write. If P2 writes at 9
        // after P1 wrote at 0, P1 finds id = 2 when its wait is over and cannot enter.
        s += "edge:" + p + ":wait:cs:tau{provided:" + x + ">10&&id==" + id + "}\n";
        s += "edge:" + p + ":cs:A:tau{do:id=0}\n";
    }
    return s;
}

void ExpectSameVerdicts(const SZoneRunResult& one, const SZoneRunResult& other,
                        const std::string& what) {
    // Stops this helper before the loop could index past the shorter list; the calling test goes
    // on. Trace contents are not compared, since two searches may find different witnesses.
    ASSERT_EQ(one.verdicts.size(), other.verdicts.size()) << what;
    EXPECT_EQ(one.outcome, other.outcome) << what;
    for (size_t k = 0; k < one.verdicts.size(); ++k) {
        EXPECT_EQ(one.verdicts[k].decided, other.verdicts[k].decided)
            << what << " property " << k + 1;
        EXPECT_EQ(one.verdicts[k].holds, other.verdicts[k].holds) << what << " property " << k + 1;
        EXPECT_EQ(one.verdicts[k].trace.has_value(), other.verdicts[k].trace.has_value())
            << what << " property " << k + 1;
    }
}

}  // namespace tempa::test
