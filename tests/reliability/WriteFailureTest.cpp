// Files the system writes are replaced whole or not at all: a write that fails leaves the
// previous file as it was and is reported by the file's name. The failures are made with
// the profile store's fault seam, and for real: a folder in the file's place, a file-size
// limit (writes fail as on a full disk), a small full file system and a read-only folder
// (the last two where this machine lets a test make them).

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "check/CheckRun.h"
#include "platform/ProfileStore.h"
#include "platform/RecordingMessageBox.h"
#include "reliability/ProcessRunner.h"
#include "support/TestSupport.h"
#if TEMPA_HAVE_COMPILERS
#include "compilers/Compilation.h"
#endif

namespace tempa {
namespace {

namespace fs = std::filesystem;

constexpr const char* kOld = "; written by an earlier run\n[Old]\nkept=1\n";
const char* const kResultSuffixes[] = {"--out.txt", "--state.txt", "--check.txt"};

std::string Example(const std::string& name) {
    return test::ReadFile(std::string(TEMPA_SOURCE_DIR) + "/examples/" + name);
}

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

std::string CannotWrite(const std::string& path) {
    return "Cannot write the file " + path + ".";
}

// Names of the files in folder that are not in keep (left-over temporary files).
std::vector<std::string> Others(const std::string& folder, const std::vector<std::string>& keep) {
    std::vector<std::string> others;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (std::find(keep.begin(), keep.end(), name) == keep.end()) others.push_back(name);
    }
    return others;
}

// A compiled model with old result files beside it, in a scratch folder.
class ResultFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        model = dir.File("m.obj");
        test::WriteFile(model, Example("binary-channel.obj"));
        for (const char* suffix : kResultSuffixes) test::WriteFile(model + suffix, kOld);
    }
    void TearDown() override { CProfileStore::Instance().SetFailWrites(false); }

    // Every result file still holds the old text; each failure was shown once by name.
    void ExpectOldResults(const std::vector<std::string>& shown) const {
        for (const char* suffix : kResultSuffixes) {
            SCOPED_TRACE(suffix);
            EXPECT_EQ(test::ReadFile(model + suffix), kOld);
            EXPECT_EQ(std::count(shown.begin(), shown.end(), CannotWrite(model + suffix)), 1);
        }
    }

    test::CTempDir dir;
    std::string model;
};

TEST_F(ResultFiles, FailedFlushesKeepThePreviousFiles) {
    CRecordingMessageBox boxes;
    boxes.answers = {EAnswer::Yes};  // the whole state space
    CSystem system;
    CStateSpace space;
    int checked = 0;
    CProfileStore::Instance().SetFailWrites(true);
    const SCheckRunResult result = CCheckRun(system, space, checked).RunCheck(model);
    CProfileStore::Instance().SetFailWrites(false);
    ExpectOldResults(boxes.infos);
    // The echo counted as written because an old one was there.
    EXPECT_TRUE(result.filesWritten.empty());
    EXPECT_EQ(result.verdicts.size(), 5u);
    EXPECT_TRUE(
        Others(dir.path(), {"m.obj", "m.obj--out.txt", "m.obj--state.txt", "m.obj--check.txt"})
            .empty());
}

TEST_F(ResultFiles, FolderInTheFilesPlaceIsReportedAndKept) {
    const std::string state = model + "--state.txt";
    fs::remove(state);
    fs::create_directory(state);
    CRecordingMessageBox boxes;
    CSystem system;
    CStateSpace space;
    int checked = 0;
    const SCheckRunResult result = CCheckRun(system, space, checked).RunCheck(model);
    EXPECT_EQ(std::count(boxes.infos.begin(), boxes.infos.end(), CannotWrite(state)), 1);
    EXPECT_TRUE(fs::is_directory(state));
    EXPECT_TRUE(fs::is_empty(state));
    EXPECT_EQ(result.filesWritten,
              (std::vector<std::string>{model + "--out.txt", model + "--check.txt"}));
    EXPECT_NE(test::ReadFile(model + "--check.txt"), kOld);
}

// tempa-check as a process whose files may not grow beyond limit bytes: every write of a
// larger file fails as on a full disk.
test::SProcessResult CheckWithFileSizeLimit(const std::string& model, rlim_t limit) {
    return test::RunProcess(test::Program("tempa-check"), {"--whole-state-space", model}, "", [=] {
        ::signal(SIGXFSZ, SIG_IGN);
        const struct rlimit r = {limit, limit};
        ::setrlimit(RLIMIT_FSIZE, &r);
    });
}

TEST_F(ResultFiles, FullDiskKeepsThePreviousFiles) {
    const test::SProcessResult r = CheckWithFileSizeLimit(model, 64);
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.out.find("OK,Property No.1-"), 0u) << r.out;
    for (const char* suffix : kResultSuffixes) {
        EXPECT_EQ(test::ReadFile(model + suffix), kOld) << suffix;
        EXPECT_TRUE(Contains(r.err, CannotWrite(model + suffix))) << r.err;
    }
    EXPECT_TRUE(Contains(r.err, "files written: none")) << r.err;
    EXPECT_TRUE(
        Others(dir.path(), {"m.obj", "m.obj--out.txt", "m.obj--state.txt", "m.obj--check.txt"})
            .empty());
}

TEST_F(ResultFiles, NewStateSpaceFileThatCannotBeWrittenLeavesNothing) {
    // A state-space file that does not exist yet is streamed to disk, not built in memory:
    // its failures too leave nothing behind but the report.
    const std::string state = model + "--state.txt";
    const struct {
        const char* what;
        int fault;  // 0 the store's seam, 1 a full disk, 2 a folder in its place
    } cases[] = {{"the store's seam", 0}, {"a full disk", 1}, {"a folder in its place", 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(state);
        if (c.fault == 2) fs::create_directory(state);
        std::vector<std::string> shown;
        if (c.fault == 1) {
            const test::SProcessResult r = CheckWithFileSizeLimit(model, 64);
            EXPECT_EQ(r.signal, 0);
            if (Contains(r.err, CannotWrite(state))) shown.push_back(CannotWrite(state));
        } else {
            CRecordingMessageBox boxes;
            boxes.answers = {EAnswer::Yes};
            CSystem system;
            CStateSpace space;
            int checked = 0;
            CProfileStore::Instance().SetFailWrites(c.fault == 0);
            CCheckRun(system, space, checked).RunCheck(model);
            CProfileStore::Instance().SetFailWrites(false);
            shown = boxes.infos;
        }
        EXPECT_EQ(std::count(shown.begin(), shown.end(), CannotWrite(state)), 1);
        if (c.fault == 2)
            EXPECT_TRUE(fs::is_directory(state) && fs::is_empty(state));
        else
            EXPECT_FALSE(fs::exists(state));
        EXPECT_TRUE(
            Others(dir.path(), {"m.obj", "m.obj--out.txt", "m.obj--state.txt", "m.obj--check.txt"})
                .empty());
    }
}

// A tmpfs of 64 KB mounted on a scratch folder, unmounted with the object; mounted() is
// false where the test may not mount.
class CSmallFileSystem {
  public:
    CSmallFileSystem() {
        m_mounted = ::mount("tempa-full", m_dir.path().c_str(), "tmpfs", 0, "size=64k") == 0;
    }
    ~CSmallFileSystem() {
        if (m_mounted) ::umount2(m_dir.path().c_str(), MNT_DETACH);
    }
    bool mounted() const { return m_mounted; }
    std::string File(const std::string& name) const { return m_dir.File(name); }
    std::string path() const { return m_dir.path(); }

  private:
    test::CTempDir m_dir;
    bool m_mounted = false;
};

TEST_F(ResultFiles, FullFileSystemKeepsThePreviousFiles) {
    CSmallFileSystem disk;
    if (!disk.mounted()) GTEST_SKIP() << "cannot mount a small file system here";
    model = disk.File("m.obj");
    test::WriteFile(model, Example("broadcast.obj"));
    for (const char* suffix : kResultSuffixes) test::WriteFile(model + suffix, kOld);
    // Fill what is left.
    {
        const std::string block(4096, 'x');
        std::FILE* filler = std::fopen(disk.File("filler").c_str(), "wb");
        ASSERT_NE(filler, nullptr);
        while (std::fwrite(block.data(), 1, block.size(), filler) == block.size() &&
               std::fflush(filler) == 0) {
        }
        std::fclose(filler);
    }
    const test::SProcessResult r =
        test::RunProcess(test::Program("tempa-check"), {"--whole-state-space", model});
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.out.find("OK,Property No.1-"), 0u) << r.out;
    for (const char* suffix : kResultSuffixes) {
        EXPECT_EQ(test::ReadFile(model + suffix), kOld) << suffix;
        EXPECT_TRUE(Contains(r.err, CannotWrite(model + suffix))) << r.err;
    }
    EXPECT_TRUE(Others(disk.path(), {"m.obj", "m.obj--out.txt", "m.obj--state.txt",
                                     "m.obj--check.txt", "filler"})
                    .empty());
}

// Makes folder read-only for this process: immutable when it runs as root (for whom
// permissions do not apply), without write permission otherwise. ok() is false where
// neither works.
class CReadOnlyFolder {
  public:
    explicit CReadOnlyFolder(const std::string& folder) : m_folder(folder) {
        const bool made = ::geteuid() == 0 ? Run("chattr +i") : ::chmod(folder.c_str(), 0555) == 0;
        m_ok = made && WriteRefused();
    }
    ~CReadOnlyFolder() {
        if (::geteuid() == 0)
            Run("chattr -i");
        else
            ::chmod(m_folder.c_str(), 0755);
    }
    bool ok() const { return m_ok; }

  private:
    bool Run(const std::string& command) const {
        return std::system((command + " '" + m_folder + "' 2>/dev/null").c_str()) == 0;
    }
    // Whether a file can no longer be made in the folder.
    bool WriteRefused() const {
        const std::string probe = m_folder + "/.probe";
        std::FILE* f = std::fopen(probe.c_str(), "w");
        if (!f) return true;
        std::fclose(f);
        fs::remove(probe);
        return false;
    }

    std::string m_folder;
    bool m_ok = false;
};

TEST_F(ResultFiles, ReadOnlyFolderKeepsThePreviousFiles) {
    CReadOnlyFolder readOnly(dir.path());
    if (!readOnly.ok()) GTEST_SKIP() << "cannot make a read-only folder here";
    const test::SProcessResult r =
        test::RunProcess(test::Program("tempa-check"), {"--whole-state-space", model});
    EXPECT_EQ(r.signal, 0);
    for (const char* suffix : kResultSuffixes) {
        EXPECT_EQ(test::ReadFile(model + suffix), kOld) << suffix;
        EXPECT_TRUE(Contains(r.err, CannotWrite(model + suffix))) << r.err;
    }
}

#if TEMPA_HAVE_COMPILERS
class CompiledModelFile : public ::testing::Test {
  protected:
    void SetUp() override {
        source = dir.File("fischer2.txt");
        obj = dir.File("fischer2.obj");
        test::WriteFile(source, Example("fischer2.txt"));
        test::WriteFile(obj, kOld);
    }
    void TearDown() override { CProfileStore::Instance().SetFailWrites(false); }

    test::CTempDir dir;
    std::string source, obj;
};

TEST_F(CompiledModelFile, FailedFlushKeepsThePreviousCompiledModel) {
    CRecordingMessageBox boxes;
    compiler::CDiagnostics diags;
    CProfileStore::Instance().SetFailWrites(true);
    EXPECT_FALSE(compiler::CompileModelFile(source, {}, diags));
    CProfileStore::Instance().SetFailWrites(false);
    EXPECT_EQ(test::ReadFile(obj), kOld);
    ASSERT_EQ(diags.Items().size(), 1u);
    EXPECT_EQ(diags.Items()[0].id, compiler::EMessage::CannotWrite);
    EXPECT_EQ(diags.Items()[0].args, std::vector<std::string>{obj});
    EXPECT_TRUE(Others(dir.path(), {"fischer2.txt", "fischer2.obj"}).empty());
}

TEST_F(CompiledModelFile, FailedFlushOfThePropertiesKeepsTheCompiledModel) {
    compiler::CDiagnostics modelDiags;
    ASSERT_TRUE(compiler::CompileModelFile(source, {}, modelDiags));
    const std::string compiled = test::ReadFile(obj);
    const std::string properties = dir.File("extra.pro");
    test::WriteFile(properties, "E<> P1.cs\nA[] id <= 2\n");
    CRecordingMessageBox boxes;
    compiler::CDiagnostics diags;
    CProfileStore::Instance().SetFailWrites(true);
    EXPECT_FALSE(compiler::CompilePropertyFile(properties, obj, diags));
    CProfileStore::Instance().SetFailWrites(false);
    EXPECT_EQ(test::ReadFile(obj), compiled);
    ASSERT_EQ(diags.Items().size(), 1u);
    EXPECT_EQ(diags.Items()[0].id, compiler::EMessage::CannotWrite);
    EXPECT_EQ(diags.Items()[0].args, std::vector<std::string>{obj});
}

TEST_F(CompiledModelFile, RealWriteFailuresKeepThePreviousCompiledModel) {
    // modc.tab.exe with a folder where the compiled model goes, and with a file-size
    // limit below the model's size.
    const struct {
        const char* what;
        bool folder;
        rlim_t limit;
    } cases[] = {{"a folder in its place", true, RLIM_INFINITY}, {"a full disk", false, 256}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(obj);
        if (c.folder)
            fs::create_directory(obj);
        else
            test::WriteFile(obj, kOld);
        const rlim_t limit = c.limit;
        const test::SProcessResult r =
            test::RunProcess(test::Program("modc.tab.exe"), {source}, "", [limit] {
                ::signal(SIGXFSZ, SIG_IGN);
                const struct rlimit l = {limit, limit};
                ::setrlimit(RLIMIT_FSIZE, &l);
            });
        EXPECT_EQ(r.status, 1) << r.out << r.err;
        EXPECT_TRUE(Contains(r.out, "error: cannot write the compiled model '" + obj + "'"))
            << r.out;
        if (c.folder)
            EXPECT_TRUE(fs::is_directory(obj) && fs::is_empty(obj));
        else
            EXPECT_EQ(test::ReadFile(obj), kOld);
        EXPECT_TRUE(Others(dir.path(), {"fischer2.txt", "fischer2.obj"}).empty());
    }
}
#endif

}  // namespace
}  // namespace tempa
