#pragma once
// The four profile-file helpers through which every reader and writer of the model and
// result files works, in their (section, key, [value,] file) form, plus the flush that
// each writer calls when it has finished.

#include <string>
#include <string_view>

namespace tempa {

// The entry's value, blanks at both ends stripped, cut to 999 bytes; "" when the file,
// the section or the key is absent.
std::string ReadProfileString(std::string_view section, std::string_view key,
                              const std::string& file);
// The value as a signed decimal (blanks skipped, optional sign, digits up to the first
// other character, wrapped to 32 bits; "abc" reads 0); -1 when absent or empty.
int ReadProfileInt(std::string_view section, std::string_view key, const std::string& file);
// Sets the entry in memory: replaced in place, or appended to its section, or a new
// section at the end of the file; a missing file is created by the flush.
void WriteProfileString(std::string_view section, std::string_view key, std::string_view value,
                        const std::string& file);
// WriteProfileString with the value formatted "%d".
void WriteProfileInt(std::string_view section, std::string_view key, int value,
                     const std::string& file);
// Writes file back atomically if it has unwritten changes; on failure reports
// "Cannot write the file <path>." once, keeps the old file and returns false.
bool FlushProfile(const std::string& file);

// Pins file for the lifetime of the object: the readers that read a whole file key by
// key hold one, so the file system is asked once whether the file changed.
class CProfileReadScope {
  public:
    explicit CProfileReadScope(const std::string& file);
    ~CProfileReadScope();
    CProfileReadScope(const CProfileReadScope&) = delete;
    CProfileReadScope& operator=(const CProfileReadScope&) = delete;

  private:
    std::string m_file;
};

}  // namespace tempa
