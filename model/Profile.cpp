/*
 * Converts between profile entries and C++ values on top of the single CProfileStore instance.
 * Reads strip blanks before interpreting the text, and integer writes are turned into decimal text
 * first. A read scope pins its file in the store on construction and unpins it on destruction.
 */
#include "model/Profile.h"

#include <cstdint>

#include "platform/ProfileStore.h"

namespace tempa {

namespace {
constexpr size_t kMaxString = 999;

std::string_view Strip(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}
}  // namespace

std::string ReadProfileString(std::string_view section, std::string_view key,
                              const std::string& file) {
    const std::string* v = CProfileStore::Instance().Read(file, section, key);
    if (!v) return std::string();
    std::string_view s = Strip(*v);
    // The cut comes after stripping, so outer blanks do not use up the 999 bytes.
    if (s.size() > kMaxString) s = s.substr(0, kMaxString);
    return std::string(s);
}

int ReadProfileInt(std::string_view section, std::string_view key, const std::string& file) {
    const std::string* v = CProfileStore::Instance().Read(file, section, key);
    // A stored -1 looks the same as an absent entry to the caller.
    if (!v) return -1;
    std::string_view s = Strip(*v);
    if (s.empty()) return -1;
    size_t i = 0;
    bool negative = false;
    if (s[i] == '+' || s[i] == '-') {
        negative = s[i] == '-';
        ++i;
    }
    // Unsigned arithmetic makes overflow wrap instead of being undefined. For "-12ab" the loop
    // stops at 'a' with 12, and 0u - 12 converts to -12; "4294967295" reads as -1.
    uint32_t n = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i)
        n = n * 10u + static_cast<uint32_t>(s[i] - '0');
    if (negative) n = 0u - n;
    return static_cast<int32_t>(n);
}

void WriteProfileString(std::string_view section, std::string_view key, std::string_view value,
                        const std::string& file) {
    CProfileStore::Instance().Write(file, section, key, value);
}

void WriteProfileInt(std::string_view section, std::string_view key, int value,
                     const std::string& file) {
    CProfileStore::Instance().Write(file, section, key, std::to_string(value));
}

bool FlushProfile(const std::string& file) {
    return CProfileStore::Instance().Flush(file);
}

CProfileReadScope::CProfileReadScope(const std::string& file) : m_file(file) {
    // The member copy is used here and in the destructor, so both calls name the same file.
    CProfileStore::Instance().Pin(m_file);
}

CProfileReadScope::~CProfileReadScope() {
    CProfileStore::Instance().Unpin(m_file);
}

}  // namespace tempa
