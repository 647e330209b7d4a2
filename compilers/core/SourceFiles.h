#pragma once
// What both compiler programs do with the paths and files they are given: the sibling
// files of a source, reading a source whole, the path from the program's arguments and
// the line a program prints after writing.

#include <string>
#include <vector>

namespace tempa::compiler {

// source up to the last "." of its file name, followed by ext (".obj", ".pro").
std::string SiblingPath(const std::string& source, const std::string& ext);
// The extension of path's file name from its last "." on ("" when it has none).
std::string Extension(const std::string& path);
// Reads the file path into out; false when it cannot be opened or read.
bool ReadWhole(const std::string& path, std::string& out);
// The arguments that are not options joined with blanks into one path, because the
// workbench passes the path unquoted after the program name.
std::string JoinedPath(const std::vector<std::string>& parts);
// "PROGRAM: wrote PATH", which a program prints on standard error after writing path.
std::string WroteLine(const std::string& program, const std::string& path);

}  // namespace tempa::compiler
