/*
 * Small helpers that split and build paths, read a file in one piece and format the line reported
 * after writing.
 */
#include "compilers/core/SourceFiles.h"

#include <fstream>
#include <sstream>

#include "compilers/core/Diagnostics.h"

namespace tempa::compiler {

std::string SiblingPath(const std::string& source, const std::string& ext) {
    const std::string current = Extension(source);
    return source.substr(0, source.size() - current.size()) + ext;
}

// A dot before the last slash belongs to a directory, so "a.b/model" has no extension and
// SiblingPath just appends to it.
std::string Extension(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
    return path.substr(dot);
}

// An empty file is a success with empty out; when opening fails, out keeps its old value.
bool ReadWhole(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    out = s.str();
    return !in.bad();
}

std::string JoinedPath(const std::vector<std::string>& parts) {
    std::string path;
    for (const std::string& p : parts) path += (path.empty() ? "" : " ") + p;
    return path;
}

std::string WroteLine(const std::string& program, const std::string& path) {
    return FormatText("%s: wrote %s", {program, path});
}

}  // namespace tempa::compiler
