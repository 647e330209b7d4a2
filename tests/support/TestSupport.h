#pragma once
// Small helpers shared by the test programs: scratch folders and whole-file I/O.

#include <string>

namespace tempa::test {

// A fresh empty folder under the system's temporary folder, removed with the object.
class CTempDir {
  public:
    CTempDir();
    ~CTempDir();
    CTempDir(const CTempDir&) = delete;
    CTempDir& operator=(const CTempDir&) = delete;
    const std::string& path() const { return m_path; }
    // path() + "/" + name
    std::string File(const std::string& name) const { return m_path + "/" + name; }

  private:
    std::string m_path;
};

// Writes text to path (replacing it) and forgets any cached profile copy of it.
void WriteFile(const std::string& path, const std::string& text);
// The whole file, or "" when it cannot be read.
std::string ReadFile(const std::string& path);
// A file under tests/fixtures.
std::string Fixture(const std::string& name);

}  // namespace tempa::test
