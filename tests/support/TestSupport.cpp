/*
 * Gives tests a scratch folder and moves whole files in and out as raw bytes, so encodings and
 * line ends survive; a write also drops the profile store's cached copy.
 */
#include "support/TestSupport.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/ProfileStore.h"

namespace tempa::test {

CTempDir::CTempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "tempa-test-XXXXXX").string();
    char* made = ::mkdtemp(tmpl.data());
    m_path = made ? made : tmpl;
}

CTempDir::~CTempDir() {
    // With an error_code, a failed removal is not thrown out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(m_path, ec);
}

void WriteFile(const std::string& path, const std::string& text) {
    {
        // The inner scope closes the stream, and so flushes it, before Forget runs.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << text;
    }
    CProfileStore::Instance().Forget(path);
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::string();
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string Fixture(const std::string& name) {
    return std::string(TEMPA_TEST_DATA) + "/" + name;
}

}  // namespace tempa::test
