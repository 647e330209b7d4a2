#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "platform/ProfileStore.h"
#include "platform/ProfileStreamWriter.h"
#include "platform/RecordingMessageBox.h"
#include "support/TestSupport.h"

namespace tempa {
namespace {

using test::CTempDir;
using test::ReadFile;

using Entries = std::vector<std::pair<std::string, std::string>>;
struct SSection {
    std::string name;
    Entries entries;  // the writes, in order
};

// The file the profile store writes for these sections on a new file.
std::string ThroughStore(const std::string& path, const std::vector<SSection>& sections) {
    CProfileStore& store = CProfileStore::Instance();
    for (const SSection& s : sections)
        for (const auto& [key, value] : s.entries) store.Write(path, s.name, key, value);
    EXPECT_TRUE(store.Flush(path));
    store.Forget(path);
    return ReadFile(path);
}

std::string Streamed(const std::string& path, const std::vector<SSection>& sections) {
    EXPECT_TRUE(CProfileStreamWriter::CanStream(path));
    CProfileStreamWriter out(path);
    for (const SSection& s : sections) {
        out.BeginSection(s.name);
        for (const auto& [key, value] : s.entries) out.Set(key, value);
    }
    EXPECT_TRUE(out.Finish());
    return ReadFile(path);
}

// Each case is one file; the streamed text must be the store's, byte for byte.
TEST(ProfileStreamWriter, WritesTheTextTheStoreWould) {
    const std::vector<std::vector<SSection>> cases = {
        {{"Node0", {{"location", "( 1 2 )"}, {"+  v", "3"}, {"theta", "1"}, {"", " "}}},
         {"Node1", {{"location", "( 2 )"}, {"", " "}}}},
        // Keys that match after folding letters and stripping blanks replace in place.
        {{"S", {{"+  v", "1"}, {"+  V", "2"}, {" +  v ", "3"}, {"w", "4"}, {"W", ""}}}},
        // Keys and values that need the store's special rules.
        {{"S", {{"a=b", "1"}, {"a", "2"}, {"a=b", "3"}, {"=====", "====="}}},
         {"T", {{"k", "two\nlines"}, {"cr\rkey", "x"}, {"[k", "1"}, {";k", "2"}}}},
        {{"[odd] name", {{"k", "1"}}}, {" padded ", {{"k", "2"}}}, {"line\nbreak", {{"k", "3"}}}},
        // A section without entries, and one with many keys (looked up by hash).
        {{"Empty", {}},
         {"Many",
          [] {
              Entries e;
              for (int i = 0; i < 40; ++i) e.emplace_back("key" + std::to_string(i), "v");
              for (int i = 0; i < 40; i += 3) e.emplace_back("KEY" + std::to_string(i), "w");
              return e;
          }()}},
    };
    CTempDir dir;
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE("case " + std::to_string(i));
        const std::string a = dir.File("store" + std::to_string(i) + ".txt");
        const std::string b = dir.File("stream" + std::to_string(i) + ".txt");
        EXPECT_EQ(Streamed(b, cases[i]), ThroughStore(a, cases[i]));
    }
}

TEST(ProfileStreamWriter, StreamsOnlyNewFilesWithoutUnwrittenChanges) {
    CTempDir dir;
    const std::string path = dir.File("a.txt");
    EXPECT_TRUE(CProfileStreamWriter::CanStream(path));
    CProfileStore::Instance().Write(path, "S", "k", "1");
    EXPECT_FALSE(CProfileStreamWriter::CanStream(path));  // would lose the write
    ASSERT_TRUE(CProfileStore::Instance().Flush(path));
    EXPECT_FALSE(CProfileStreamWriter::CanStream(path));  // would not update in place
}

TEST(ProfileStreamWriter, FailedWriteIsReportedOnceAndLeavesNoFile) {
    CTempDir dir;
    const std::string path = dir.File("a.txt");
    CRecordingMessageBox boxes;
    CProfileStore::Instance().SetFailWrites(true);
    bool written = true;
    {
        CProfileStreamWriter out(path);
        out.BeginSection("S");
        out.Set("k", "1");
        written = out.Finish();
    }
    CProfileStore::Instance().SetFailWrites(false);
    EXPECT_FALSE(written);
    EXPECT_EQ(boxes.infos, std::vector<std::string>{"Cannot write the file " + path + "."});
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));  // no temporary file either
}

TEST(ProfileStreamWriter, UnfinishedWriterRemovesItsTemporaryFile) {
    CTempDir dir;
    {
        CProfileStreamWriter out(dir.File("a.txt"));
        out.BeginSection("S");
        out.Set("k", "1");
    }
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

}  // namespace
}  // namespace tempa
