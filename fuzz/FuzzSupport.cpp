/*
 * Gives the fuzz target bodies their common ground: a scratch file to hold input bytes, a
 * message-box handler that needs no user, limits on work, and one way to report a broken rule.
 * Require and the message check both end in Fail, which hands the rule to an installed handler or
 * aborts. Writing or removing a scratch file also drops its cached profile copy, so inputs that
 * reuse a path do not see each other's data.
 */
#include "fuzz/FuzzSupport.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "fuzz/FuzzTargets.h"
#include "model/System.h"
#include "platform/ProfileStore.h"

namespace tempa::fuzz {

namespace {

// Every message of the system starts with one of these; the variable parts (numbers,
// section and key names, paths) follow them.
constexpr const char* kMessagePrefixes[] = {
    "OK,Property No.",                       // verdicts
    "ERROR.",                                // CheckEach, GetDelayLengthInState
    "Error",                                 // readers, InitState, timing computations
    "error",                                 // generation loop
    "Note:",                                 // latest-delay successors
    "Generation stopped after ",             // node limit, progress callback
    "Warning: an integer variable left ",    // an assignment outside the declared range
    "Cannot write the file ",                // profile store
    "Cannot open the compiled model file ",  // check run
    "this model uses ",                      // check run: a construct only the zone graph decides
};

void (*g_failureHandler)(const std::string& rule) = nullptr;

// Does not return normally: a handler is expected to leave by throwing, and if it comes back the
// report and the abort still follow.
void Fail(const std::string& rule) {
    if (g_failureHandler) g_failureHandler(rule);
    std::fprintf(stderr, "fuzz: broken rule: %s\n", rule.c_str());
    std::abort();
}

class CScratchFolder {
  public:
    CScratchFolder() {
        std::error_code ec;
        std::string base = "/dev/shm";
        if (::access(base.c_str(), W_OK) != 0)
            base = std::filesystem::temp_directory_path(ec).string();
        std::string pattern = base + "/tempa-fuzz-XXXXXX";
        // mkdtemp fills in the X characters in place, hence the writable buffer. On failure path
        // stays empty and Require reports it; should a handler throw there, the static in
        // ScratchFile stays unconstructed and the next call tries again.
        if (char* made = ::mkdtemp(pattern.data())) path = made;
        Require(!path.empty(), "a scratch folder can be made");
    }
    ~CScratchFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::string path;
};

}  // namespace

bool IsKnownMessage(const std::string& text) {
    for (const char* prefix : kMessagePrefixes)
        if (text.rfind(prefix, 0) == 0) return true;
    return false;
}

// Nested objects must be destroyed in reverse order of creation, since each puts back the handler
// it found.
CSilentBoxes::CSilentBoxes(EAnswer answer)
    : m_answer(answer), m_previous(SetMessageBoxHandler(this)) {}

CSilentBoxes::~CSilentBoxes() {
    SetMessageBoxHandler(m_previous);
}

void CSilentBoxes::Information(const std::string& text) {
    ++infos;
    if (!IsKnownMessage(text)) Fail("an unexpected message: " + text);
}

EAnswer CSilentBoxes::Question(const std::string&, bool) {
    ++questions;
    return m_answer;
}

std::string ScratchFile(const std::string& name) {
    static CScratchFolder folder;
    return folder.path + "/" + name;
}

void WriteBytes(const std::string& path, const uint8_t* data, size_t size) {
    {
        // The inner block closes the stream, flushing the bytes, before the cached copy is
        // dropped.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        Require(static_cast<bool>(out), "the scratch file can be written");
    }
    CProfileStore::Instance().Forget(path);
}

void RemoveFile(const std::string& path) {
    ::unlink(path.c_str());
    CProfileStore::Instance().Forget(path);
}

void Require(bool ok, const char* rule) {
    if (!ok) Fail(rule);
}

void SetFailureHandler(void (*handler)(const std::string& rule)) {
    g_failureHandler = handler;
}

void BoundGeneration(CStateSpace& space, int nodeLimit) {
    constexpr uint32_t kGenerationMs = 250;
    space.SetNodeLimit(nodeLimit);
    // Returning false asks for a stop: at 249 ms the generation goes on, at 250 ms it ends.
    space.SetProgressCallback(
        [](const SGenerationProgress& progress) { return progress.elapsedMs < kGenerationMs; });
}

bool CheckFitsFuzzTime(const std::string& path) {
    constexpr int kMaxCeiling = 100000;
    // Must stand before the import, so that messages about malformed bytes go to this handler.
    CSilentBoxes boxes;
    CSystem system;
    system.ImportSystem(path);
    CProfileStore::Instance().Forget(path);
    for (const CVariable& v : system.variables)
        if (v.Type == 1 && v.Max > kMaxCeiling) return false;
    return true;
}

}  // namespace tempa::fuzz
