#pragma once
// The process-wide cache of profile files behind the profile helpers. Each file is parsed
// once and kept in memory; a read re-parses it only when the file on disk has changed
// (and the cache holds no unwritten changes); writes stay in memory until Flush writes
// the whole file back atomically (temporary file in the same folder, then rename).
// Reading or writing n keys therefore costs O(n) overall.

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/ProfileFile.h"

namespace tempa {

class CProfileStore {
  public:
    static CProfileStore& Instance();
    ~CProfileStore();  // flushes whatever is still unwritten

    // The value of (section, key) in file, or nullptr when the file, the section or the
    // key is absent. The pointer is valid until the next call on the store.
    const std::string* Read(const std::string& path, std::string_view section,
                            std::string_view key);
    // Sets (section, key) in the in-memory copy of file; a missing file starts empty.
    void Write(const std::string& path, std::string_view section, std::string_view key,
               std::string_view value);
    // Writes file back if it has unwritten changes. A failure shows one information box
    // "Cannot write the file <path>.", leaves the file on disk as it was, drops the
    // unwritten changes and returns false.
    bool Flush(const std::string& path);
    // Flushes every file; false if any failed.
    bool FlushAll();
    // Forgets the cached copy of path (unwritten changes are lost).
    void Forget(const std::string& path);

    // While a file is pinned, reads trust the cached copy without asking the file system
    // whether the file changed (a reader reading thousands of keys in one go checks
    // once, when it pins). Pins nest.
    void Pin(const std::string& path);
    void Unpin(const std::string& path);

    // True when the cached copy of path holds changes that no flush has written yet.
    bool HasUnwrittenChanges(const std::string& path) const;

    // Test seam: when set, every Flush fails as if the disk were full.
    void SetFailWrites(bool fail) { m_failWrites = fail; }
    // Whether the test seam makes writes fail (honoured by every writer of files).
    bool WritesFail() const { return m_failWrites; }

  private:
    struct Cached {
        CProfileFile file;
        bool dirty = false;
        bool existed = false;  // the file existed when it was (re)loaded
        long long mtimeNs = 0;
        long long size = -1;
        unsigned long long inode = 0;
        int pins = 0;
    };
    Cached& Get(const std::string& path, bool forWrite);
    static bool Stat(const std::string& path, long long& mtimeNs, long long& size,
                     unsigned long long& inode);
    static void Load(const std::string& path, Cached& c);

    std::unordered_map<std::string, std::unique_ptr<Cached>> m_files;
    std::string m_lastPath;
    Cached* m_last = nullptr;
    bool m_failWrites = false;
};

}  // namespace tempa
