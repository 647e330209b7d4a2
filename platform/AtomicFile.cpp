/*
 * Carries a replacement text from a temporary file to its target. The constructor opens the file,
 * Write fills it, and either Commit or Abandon ends it. An m_fd of -1 means nothing is left to
 * close or remove, so the destructor does nothing after Commit.
 */
#include "platform/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace tempa {

CAtomicFile::CAtomicFile(const std::string& path) : m_path(path) {
    const size_t slash = path.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : path.substr(0, slash);
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    // Staying in one folder matters because rename cannot cross file systems. "conf" gives
    // "./.conf.tmpXXXXXX", "/conf" gives "/.conf.tmpXXXXXX".
    std::string tmp = (dir.empty() ? std::string("/") : dir + "/") + "." + base + ".tmpXXXXXX";
    m_fd = ::mkstemp(tmp.data());
    if (m_fd < 0) return;
    m_tmp = std::move(tmp);
    // mkstemp makes the file 0600; the replacement keeps the mode of what it replaces.
    struct stat st;
    mode_t mode;
    if (::stat(path.c_str(), &st) == 0) {
        mode = st.st_mode & 07777;
    } else {
        // The umask can be read only by setting it, so it is put back at once.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    ::fchmod(m_fd, mode);
}

CAtomicFile::~CAtomicFile() {
    Abandon();
}

bool CAtomicFile::Write(std::string_view text) {
    const char* p = text.data();
    size_t left = text.size();
    while (ok() && left > 0) {
        const ssize_t n = ::write(m_fd, p, left);
        if (n < 0) {
            // After an interrupt p and left are unchanged, and the loop tries the same bytes
            // again.
            if (errno != EINTR) m_failed = true;
        } else {
            p += n;
            left -= static_cast<size_t>(n);
        }
    }
    return ok();
}

bool CAtomicFile::Commit() {
    if (m_fd < 0) return false;
    // Synced before the rename, so the new name never refers to unsaved text.
    bool done = !m_failed && ::fsync(m_fd) == 0;
    if (::close(m_fd) != 0) done = false;
    m_fd = -1;
    if (done && ::rename(m_tmp.c_str(), m_path.c_str()) != 0) done = false;
    if (!done) ::unlink(m_tmp.c_str());
    m_failed = !done;
    return done;
}

void CAtomicFile::Abandon() {
    if (m_fd < 0) return;
    ::close(m_fd);
    m_fd = -1;
    ::unlink(m_tmp.c_str());
}

bool ReplaceFileAtomically(const std::string& path, std::string_view text) {
    CAtomicFile file(path);
    return file.Write(text) && file.Commit();
}

}  // namespace tempa
