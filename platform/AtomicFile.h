#pragma once
// Replaces a file atomically: the new text goes into a temporary file in the same folder,
// which is synced and renamed over the target, so that a reader (or a crash) sees either
// the old file or the whole new one, never a part. The profile store's flush and the
// profile stream writer both write through it.

#include <string>
#include <string_view>

namespace tempa {

class CAtomicFile {
  public:
    // Creates the temporary file "<folder>/.<name>.tmpXXXXXX" beside path, with the
    // permission bits of the file now at path or, for a new file, 0666 less the umask.
    // Reports nothing; ok() is false when the temporary file could not be made.
    explicit CAtomicFile(const std::string& path);
    // Closes and removes the temporary file unless Commit succeeded.
    ~CAtomicFile();
    CAtomicFile(const CAtomicFile&) = delete;
    CAtomicFile& operator=(const CAtomicFile&) = delete;

    // No failure so far (and neither committed nor abandoned).
    bool ok() const { return m_fd >= 0 && !m_failed; }
    // Appends text to the temporary file, retrying interrupted and partial writes.
    // Returns false, and ok() stays false, after a write error.
    bool Write(std::string_view text);
    // Syncs and closes the temporary file and renames it over path. Returns false when
    // this or anything before failed; the temporary file is then gone and path is as it
    // was. Only the first call does anything.
    bool Commit();
    // Closes and removes the temporary file; path stays as it was.
    void Abandon();
    // The temporary file's path (empty when it could not be made).
    const std::string& TempPath() const { return m_tmp; }

  private:
    std::string m_path;
    std::string m_tmp;
    int m_fd = -1;
    bool m_failed = false;
};

// Writes text to path through a CAtomicFile. Returns false when anything failed; path is
// then as it was.
bool ReplaceFileAtomically(const std::string& path, std::string_view text);

}  // namespace tempa
