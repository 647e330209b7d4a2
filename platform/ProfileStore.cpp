/*
 * Maps each path to a parsed file together with the modification time, size and inode seen when it
 * was loaded or last flushed. Reads, writes and pins go through Get, which loads a path on first
 * use and later compares that stamp with the disk to decide on a reload. Write only changes the
 * copy and marks it dirty; Flush turns it back into text, replaces the file and takes a new stamp.
 * The destructor flushes what is still dirty.
 */
#include "platform/ProfileStore.h"

#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/AtomicFile.h"
#include "platform/MessageBox.h"
#include "platform/Ticks.h"

namespace tempa {

CProfileStore& CProfileStore::Instance() {
    static CProfileStore store;
    return store;
}

CProfileStore::~CProfileStore() {
    FlushAll();
}

bool CProfileStore::Stat(const std::string& path, long long& mtimeNs, long long& size,
                         unsigned long long& inode) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    // Whole nanoseconds, so two changes within one second still differ: 5 s and 20 ns give
    // 5000000020.
    mtimeNs = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    size = static_cast<long long>(st.st_size);
    inode = static_cast<unsigned long long>(st.st_ino);
    return true;
}

void CProfileStore::Load(const std::string& path, Cached& c) {
    c.dirty = false;
    // The stamp is taken before the content is read: if the file changes in between, the stamp is
    // the older one and the next check in Get loads it again.
    c.existed = Stat(path, c.mtimeNs, c.size, c.inode);
    if (!c.existed) {
        c.file.Parse("");
        c.size = -1;
        return;
    }
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    if (in) text << in.rdbuf();
    c.file.Parse(text.str());
}

CProfileStore::Cached& CProfileStore::Get(const std::string& path, bool forWrite) {
    Cached* c;
    // Repeated calls for one path skip the hash lookup. The map holds unique_ptrs, so m_last
    // survives a rehash, but code that erases an entry must also reset m_last.
    if (m_last && path == m_lastPath) {
        c = m_last;
    } else {
        auto it = m_files.find(path);
        if (it == m_files.end()) {
            it = m_files.emplace(path, std::make_unique<Cached>()).first;
            Load(path, *it->second);
            m_lastPath = path;
            m_last = it->second.get();
            return *m_last;
        }
        c = it->second.get();
        m_lastPath = path;
        m_last = c;
    }
    // A dirty copy must not be reloaded, since Load would discard its unwritten entries.
    if (!c->dirty && c->pins == 0) {
        // The copy holds nothing unwritten: follow the file on disk if it has changed.
        long long mtime = 0, size = -1;
        unsigned long long inode = 0;
        bool exists = Stat(path, mtime, size, inode);
        if (exists != c->existed ||
            (exists && (mtime != c->mtimeNs || size != c->size || inode != c->inode)))
            Load(path, *c);
    }
    (void)forWrite;
    return *c;
}

const std::string* CProfileStore::Read(const std::string& path, std::string_view section,
                                       std::string_view key) {
    return Get(path, false).file.Find(section, key);
}

void CProfileStore::Write(const std::string& path, std::string_view section, std::string_view key,
                          std::string_view value) {
    Cached& c = Get(path, true);
    c.file.Set(section, key, value);
    c.dirty = true;
}

bool CProfileStore::Flush(const std::string& path) {
    // Writing a large file takes long without any timed operation.
    struct SRefresh {
        ~SRefresh() { RefreshTicks(); }
    } refresh;
    auto it = m_files.find(path);
    if (it == m_files.end() || !it->second->dirty) return true;
    Cached& c = *it->second;
    std::string text = c.file.Serialize();

    const bool ok = !m_failWrites && ReplaceFileAtomically(path, text);
    if (!ok) {
        // The file on disk stays as it was; so must the cache, or later reads would show
        // entries that were never written.
        m_files.erase(it);
        m_last = nullptr;
        m_lastPath.clear();
        InformationBox("Cannot write the file " + path + ".");
        return false;
    }
    c.dirty = false;
    // The replaced file has a new stamp; without taking it here, the next Get would parse our own
    // output again.
    c.existed = Stat(path, c.mtimeNs, c.size, c.inode);
    return true;
}

bool CProfileStore::FlushAll() {
    bool ok = true;
    // Paths are copied first because a failing Flush erases its entry from m_files, which would
    // break the loop over the map.
    std::vector<std::string> paths;
    for (auto& [path, c] : m_files)
        if (c->dirty) paths.push_back(path);
    // Flush stands before ok, so one failure does not keep the remaining files from being written.
    for (const std::string& p : paths) ok = Flush(p) && ok;
    return ok;
}

bool CProfileStore::HasUnwrittenChanges(const std::string& path) const {
    const auto it = m_files.find(path);
    return it != m_files.end() && it->second->dirty;
}

void CProfileStore::Pin(const std::string& path) {
    Cached& c = Get(path, false);  // validated once here
    ++c.pins;
}

void CProfileStore::Unpin(const std::string& path) {
    auto it = m_files.find(path);
    // The entry, and its pin count with it, may already be gone after Forget or a failed Flush.
    if (it != m_files.end() && it->second->pins > 0) --it->second->pins;
}

void CProfileStore::Forget(const std::string& path) {
    m_files.erase(path);
    m_last = nullptr;
    m_lastPath.clear();
}

}  // namespace tempa
