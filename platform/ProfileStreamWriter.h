#pragma once
// Writes a new INI-structured file in one pass, section after section, straight to disk.
//
// The profile store keeps a whole file in memory until it is flushed, which for a file of
// millions of entries costs far more memory than the data it holds. A file that does not
// exist yet and whose sections are written one after the other, each section complete
// before the next starts, needs none of that: its text is the sections in the order of
// their first write, each the entries in the order of their first key write. This writer
// produces exactly the text that writing the same entries through the store and flushing
// would produce, holding only the current section in memory:
//   - within a section, a key that matches an earlier one (blanks at both ends stripped,
//     ASCII letters folded) replaces that entry's value in place;
//   - a section whose names or values hold anything but plain text ("=" or a line break
//     in a key or value, a key starting with "[" or ";", brackets in the section name)
//     is laid out by the store's own file model, so such cases follow its rules exactly;
//   - like the store's flush, the file is written to a temporary file in the same folder,
//     synced and renamed; any failure reports "Cannot write the file <path>." once and
//     leaves no file.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/AtomicFile.h"

namespace tempa {

class CProfileStreamWriter {
  public:
    // True when path can be streamed: no file at path and no unwritten changes for it in
    // the profile store (which would have to be merged).
    static bool CanStream(const std::string& path);

    // Starts a temporary file beside path; nothing is reported yet if that fails.
    explicit CProfileStreamWriter(const std::string& path);
    // A writer that was not finished removes its temporary file.
    ~CProfileStreamWriter();
    CProfileStreamWriter(const CProfileStreamWriter&) = delete;
    CProfileStreamWriter& operator=(const CProfileStreamWriter&) = delete;

    // Appends text as it is: whole lines of complete sections, each line ended by "\n".
    // Ends the current section first.
    void AppendText(std::string_view text);
    // Ends the current section and starts the section name (written with its first
    // entry). The caller guarantees that no two sections of the file (appended text
    // included) have names that match.
    void BeginSection(std::string_view name);
    // Sets key to value in the current section (there must be one).
    void Set(std::string_view key, std::string_view value);
    // Ends the last section, syncs and renames the file into place, and lets the store
    // forget any cached copy of path. Returns false after reporting a failure.
    bool Finish();

  private:
    struct SEntry {
        uint32_t key, keyLength;  // in m_text
        uint32_t value, valueLength;
    };
    void EndSection();
    void Emit(std::string_view text);
    void Drain();
    std::string_view Text(uint32_t at, uint32_t length) const {
        return std::string_view(m_text).substr(at, length);
    }

    std::string m_path;
    CAtomicFile m_file;
    std::string m_out;  // text not yet written to the file

    bool m_inSection = false;
    bool m_plain = true;    // the current section needs none of the store's special rules
    std::string m_section;  // name of the current section
    std::string m_text;     // keys and values of the current section
    std::vector<SEntry> m_entries;
};

}  // namespace tempa
