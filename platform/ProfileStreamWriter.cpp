#include "platform/ProfileStreamWriter.h"

#include <sys/stat.h>

#include <cerrno>
#include <unordered_map>

#include "platform/AtomicFile.h"
#include "platform/MessageBox.h"
#include "platform/ProfileFile.h"
#include "platform/ProfileNames.h"
#include "platform/ProfileStore.h"
#include "platform/Ticks.h"

namespace tempa {

namespace {

constexpr size_t kDrainBytes = 1 << 20;
// Above this many entries a section looks its keys up in a hash map instead of a scan.
constexpr size_t kScanEntries = 16;

using profile::IsBlank;
using profile::Strip;

bool HasLineBreak(std::string_view s) {
    return s.find_first_of("\r\n") != std::string_view::npos;
}

// Keys and values that a section can be laid out with by plain concatenation.
bool PlainKey(std::string_view key) {
    // The first character is tested on the stripped name, so " ;x" is refused just like ";x". An
    // empty name passes.
    if (key.find_first_of("=\r\n") != std::string_view::npos) return false;
    const std::string_view name = Strip(key);
    return name.empty() || (name.front() != '[' && name.front() != ';');
}

bool PlainSection(std::string_view name) {
    return !name.empty() && name.find_first_of("[]\r\n") == std::string_view::npos &&
           !IsBlank(name.front()) && !IsBlank(name.back());
}

}  // namespace

// Uses lstat so that a dangling symbolic link counts as present, and accepts only ENOENT as proof
// of absence; a path that cannot be examined is refused.
bool CProfileStreamWriter::CanStream(const std::string& path) {
    struct stat st;
    if (::lstat(path.c_str(), &st) == 0 || errno != ENOENT) return false;
    return !CProfileStore::Instance().HasUnwrittenChanges(path);
}

CProfileStreamWriter::CProfileStreamWriter(const std::string& path) : m_path(path), m_file(path) {
    m_out.reserve(kDrainBytes + 4096);
}

CProfileStreamWriter::~CProfileStreamWriter() = default;

void CProfileStreamWriter::AppendText(std::string_view text) {
    EndSection();
    Emit(text);
}

void CProfileStreamWriter::BeginSection(std::string_view name) {
    EndSection();
    m_inSection = true;
    m_section.assign(name);
    m_plain = PlainSection(name);
    m_text.clear();
    m_entries.clear();
}

void CProfileStreamWriter::Set(std::string_view key, std::string_view value) {
    if (!m_inSection) return;
    if (!PlainKey(key) || HasLineBreak(value)) m_plain = false;
    // Entries hold offsets rather than pointers, since appending to m_text may move its storage.
    SEntry e;
    e.key = static_cast<uint32_t>(m_text.size());
    e.keyLength = static_cast<uint32_t>(key.size());
    m_text.append(key);
    e.value = static_cast<uint32_t>(m_text.size());
    e.valueLength = static_cast<uint32_t>(value.size());
    m_text.append(value);
    m_entries.push_back(e);
}

void CProfileStreamWriter::EndSection() {
    if (!m_inSection) return;
    m_inSection = false;
    // The store creates a section with its first entry: no entry, no section.
    if (m_entries.empty()) return;
    if (!m_plain) {
        // The store's own model lays out what plain concatenation would get wrong.
        CProfileFile file;
        for (const SEntry& e : m_entries)
            file.Set(m_section, Text(e.key, e.keyLength), Text(e.value, e.valueLength));
        Emit(file.Serialize());
        return;
    }
    // Entries in the order of their first key; a later write of a matching key replaces
    // the value of the first.
    std::vector<SEntry>& log = m_entries;
    // Compacts the log in place; kept never passes i, so no entry is overwritten before it has
    // been read. Setting a=1, b=2, A=3 ends with kept at 2 and the entries a=3, b=2: only the
    // value offsets are replaced, and the first spelling of the key stays.
    size_t kept = 0;
    std::unordered_map<std::string, size_t> index;
    for (size_t i = 0; i < log.size(); ++i) {
        const std::string_view key = Text(log[i].key, log[i].keyLength);
        size_t match = kept;
        if (kept <= kScanEntries) {
            for (size_t k = 0; k < kept; ++k) {
                if (profile::SameName(Text(log[k].key, log[k].keyLength), key)) {
                    match = k;
                    break;
                }
            }
        } else {
            // Built once, at the first lookup after 17 distinct keys have been kept. From then on
            // each newly kept key is added below, so the index covers exactly the first kept
            // entries of the log.
            if (index.empty())
                for (size_t k = 0; k < kept; ++k)
                    index.try_emplace(profile::Fold(Text(log[k].key, log[k].keyLength)), k);
            const auto found = index.find(profile::Fold(key));
            if (found != index.end()) match = found->second;
        }
        if (match < kept) {
            log[match].value = log[i].value;
            log[match].valueLength = log[i].valueLength;
            continue;
        }
        if (!index.empty()) index.try_emplace(profile::Fold(key), kept);
        log[kept++] = log[i];
    }
    m_out.append(1, '[').append(m_section).append("]\n");
    for (size_t k = 0; k < kept; ++k) {
        m_out.append(Text(log[k].key, log[k].keyLength)).append(1, '=');
        m_out.append(Text(log[k].value, log[k].valueLength)).append(1, '\n');
    }
    if (m_out.size() >= kDrainBytes) Drain();
}

void CProfileStreamWriter::Emit(std::string_view text) {
    m_out.append(text);
    if (m_out.size() >= kDrainBytes) Drain();
}

void CProfileStreamWriter::Drain() {
    m_file.Write(m_out);
    m_out.clear();
}

bool CProfileStreamWriter::Finish() {
    EndSection();
    Drain();
    bool ok = false;
    if (CProfileStore::Instance().WritesFail())
        m_file.Abandon();
    else
        ok = m_file.Commit();
    CProfileStore::Instance().Forget(m_path);
    // Writing a large file takes long without any timed operation.
    RefreshTicks();
    if (!ok) InformationBox("Cannot write the file " + m_path + ".");
    return ok;
}

}  // namespace tempa
