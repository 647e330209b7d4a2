// The profile-file faults the fuzzer found, each with the smallest input that showed it:
// the parse of a written file must give back what the copy in memory held.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ProfileFile.h"

namespace tempa {
namespace {

std::string Reparsed(const std::string& text) {
    CProfileFile file;
    file.Parse(text);
    return file.Serialize();
}

TEST(ProfileFile, SerializeIsANormalForm) {
    const struct {
        const char* fault;
        std::string text;
    } cases[] = {
        // A lone carriage return stayed inside the line and became a line end on the
        // next parse.
        {"lone carriage returns", "\r\r"},
        // Only the first byte-order mark was dropped; the next parse dropped the second.
        {"two byte-order marks", "\xEF\xBB\xBF\xEF\xBB\xBF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        const std::string once = Reparsed(c.text);
        EXPECT_EQ(Reparsed(once), once);
    }
}

TEST(ProfileFile, LoneCarriageReturnEndsALine) {
    CProfileFile file;
    file.Parse("[s]\ra=1\rb=2\r\nc=3");
    ASSERT_NE(file.Find("s", "b"), nullptr);
    EXPECT_EQ(*file.Find("s", "b"), "2");
    EXPECT_EQ(*file.Find("s", "c"), "3");
}

struct SWrite {
    std::string section, key, value;
};

TEST(ProfileFile, WrittenNamesReadBackAsHeld) {
    const struct {
        const char* fault;
        std::vector<SWrite> writes;
    } cases[] = {
        // The trailing blank went into the line between the key and "=", so the key
        // never matched its own line.
        {"split key with a trailing blank", {{"", "= ", ""}}},
        // A parse strips the blank after the first "=": the line no longer held the key.
        {"split key with a blank after its \"=\"", {{"", "= 2", ""}}},
        // The line of a split key reads as an entry of its part before "="; the copy in
        // memory did not index it so, and a later write of that name added a second line
        // that a parse never finds.
        {"split key shadowing a plain key", {{"", "=", ""}, {"", "", "x"}}},
        // A header holding "]" was read up to its first "]", as another section.
        {"section name holding \"]\"", {{"]", "k", "1"}, {"", "k", "2"}}},
        // A line break inside a name wrote a header of its own.
        {"section name holding a line break", {{"]\n[", "", ""}, {"", "", "v"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        CProfileFile held;
        for (const SWrite& w : c.writes) held.Set(w.section, w.key, w.value);
        CProfileFile reread;
        reread.Parse(held.Serialize());
        for (const SWrite& w : c.writes) {
            // A name with a line break is stored under blanks instead.
            if (w.section.find('\n') != std::string::npos) continue;
            const std::string* inMemory = held.Find(w.section, w.key);
            const std::string* inFile = reread.Find(w.section, w.key);
            // A later write may take over the line of an earlier one; then neither finds it.
            EXPECT_EQ(inFile == nullptr, inMemory == nullptr) << w.section << "/" << w.key;
            if (inMemory && inFile) {
                EXPECT_EQ(*inFile, *inMemory) << w.section << "/" << w.key;
            }
        }
    }
}

// The value of a key holding "=" was cut at the length of the key without its blanks,
// but from the line with them.
TEST(ProfileFile, SplitKeyOnAnIndentedLineReadsItsValue) {
    CProfileFile file;
    file.Parse("[s]\n  a=b=c\n");
    ASSERT_NE(file.Find("s", "a=b"), nullptr);
    EXPECT_EQ(*file.Find("s", "a=b"), "c");
}

}  // namespace
}  // namespace tempa
