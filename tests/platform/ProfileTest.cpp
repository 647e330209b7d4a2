/*
 * Checks a parser for sectioned key=value text, and a store that buffers writes by path and puts
 * them on disk at a flush. The parser cases compare lookups and the exact serialized text. The
 * store cases share one instance, so each uses a path in its own temporary folder, and a recording
 * message box catches the failure reports.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/ProfileFile.h"
#include "platform/ProfileStore.h"
#include "platform/RecordingMessageBox.h"
#include "support/TestSupport.h"

namespace tempa {
namespace {

using test::CTempDir;
using test::ReadFile;
using test::WriteFile;

TEST(ProfileFile, ParsesAndMatchesNamesIgnoringCaseAndBlanks) {
    CProfileFile f;
    // The input mixes a byte order mark, both kinds of line end, and two sections whose names
    // differ only in case.
    f.Parse("\xEF\xBB\xBF; comment\r\n[Node3]\r\n  Theta = 7 \r\nx=1\n[node3]\nx=2\n");
    ASSERT_NE(f.Find("NODE3", "theta"), nullptr);
    EXPECT_EQ(*f.Find("NODE3", "theta"), "7");
    EXPECT_EQ(*f.Find(" node3 ", "X"), "1");  // the first matching section wins
    EXPECT_EQ(f.Find("Node3", "; comment"), nullptr);
    EXPECT_EQ(f.Find("Other", "x"), nullptr);
}

TEST(ProfileFile, WritesInPlaceAppendsKeysAndSections) {
    CProfileFile f;
    f.Parse("[A]\nk=1\n\n[B]\nm=2\n");
    f.Set("a", "K", "9");    // in place, key spelling of the file kept
    f.Set("A", "new", "x");  // after the last non-blank line of A
    f.Set("C", "z", "");     // a new section at the end
    f.Set("C", "", " ");     // an empty key is a legal entry
    EXPECT_EQ(f.Serialize(), "[A]\nk=9\nnew=x\n\n[B]\nm=2\n[C]\nz=\n= \n");
}

TEST(ProfileFile, KeyHoldingEqualsIsUpdatedNotAppended) {
    CProfileFile f;
    f.Set("Information", "=====", "=====");
    f.Set("Information", "=====", "=====");
    // Key, separator and value make 5 + 1 + 5 = 11 signs. Splitting at the first sign would give
    // an empty key, and the second Set would append a duplicate line.
    EXPECT_EQ(f.Serialize(), "[Information]\n===========\n");
    ASSERT_NE(f.Find("Information", "====="), nullptr);
    EXPECT_EQ(*f.Find("Information", "====="), "=====");
}

TEST(ProfileStore, FlushWritesAtomicallyAndFollowsChangesOnDisk) {
    CTempDir dir;
    std::string path = dir.File("a.ini");
    CProfileStore& store = CProfileStore::Instance();
    EXPECT_EQ(store.Read(path, "S", "k"), nullptr);
    store.Write(path, "S", "k", "1");
    EXPECT_EQ(ReadFile(path), "");  // nothing written before the flush
    ASSERT_TRUE(store.Flush(path));
    EXPECT_EQ(ReadFile(path), "[S]\nk=1\n");
    // The new text is as long as the flushed one (8 bytes), so comparing sizes alone would miss
    // this change.
    WriteFile(path, "[S]\nk=2\n");
    ASSERT_NE(store.Read(path, "S", "k"), nullptr);
    EXPECT_EQ(*store.Read(path, "S", "k"), "2");
}

TEST(ProfileStore, FailedFlushReportsOnceAndKeepsThePreviousFile) {
    CTempDir dir;
    std::string path = dir.File("r.txt");
    WriteFile(path, "[S]\nk=old\n");
    CRecordingMessageBox boxes;
    CProfileStore& store = CProfileStore::Instance();
    store.Write(path, "S", "k", "new");
    store.SetFailWrites(true);
    EXPECT_FALSE(store.Flush(path));
    // The switch belongs to the shared instance; left on, it would reach later tests.
    store.SetFailWrites(false);
    EXPECT_EQ(ReadFile(path), "[S]\nk=old\n");
    ASSERT_EQ(boxes.infos.size(), 1u);
    EXPECT_EQ(boxes.infos[0], "Cannot write the file " + path + ".");
    // The failed flush drops the pending "new", so reads agree with the disk again.
    EXPECT_EQ(*store.Read(path, "S", "k"), "old");
}

TEST(ProfileStore, UnwritableFolderIsReportedByName) {
    CTempDir dir;
    // The subfolder is never created, so the flush fails without SetFailWrites.
    std::string path = dir.File("missing-folder/x.txt");
    CRecordingMessageBox boxes;
    CProfileStore::Instance().Write(path, "S", "k", "v");
    EXPECT_FALSE(CProfileStore::Instance().Flush(path));
    ASSERT_EQ(boxes.infos.size(), 1u);
    EXPECT_NE(boxes.infos[0].find(path), std::string::npos);
}

}  // namespace
}  // namespace tempa
