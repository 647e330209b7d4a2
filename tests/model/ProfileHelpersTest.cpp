/*
 * Checks the helpers that read and write INI-style files: how text becomes an integer, how
 * sections and keys are matched, and where long strings are cut. Writes are held in memory, where
 * later reads already see them, and reach the disk with FlushProfile. Tests that compare file
 * contents therefore flush first.
 */
#include <gtest/gtest.h>

#include <string>

#include "model/Profile.h"
#include "support/TestSupport.h"

namespace tempa {
namespace {

using test::CTempDir;
using test::ReadFile;
using test::WriteFile;

TEST(ProfileHelpers, ReadsIntegersByTheTable) {
    CTempDir dir;
    const std::string path = dir.File("i.ini");
    WriteFile(path, R"([S]
abc=abc
mixed=12abc
empty=
blanks= -7 
plus=+15
minus=-1
wrap=4294967297
wrapNeg=-2147483649
sign=-
)");
    struct Case {
        const char* section;
        const char* key;
        int want;
    };
    // An absent section, absent key or empty value reads -1, so a stored -1 looks the same as no
    // key. Text without leading digits reads 0. Large numbers wrap to 32 bits: 4294967297 is 2^32
    // + 1 and gives 1, and -2147483649 gives 2147483647.
    const Case cases[] = {
        {"S", "abc", 0},   {"S", "mixed", 12},           {"S", "empty", -1},  {"S", "blanks", -7},
        {"S", "plus", 15}, {"S", "minus", -1},           {"S", "absent", -1}, {"T", "abc", -1},
        {"S", "wrap", 1},  {"S", "wrapNeg", 2147483647}, {"S", "sign", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadProfileInt(c.section, c.key, path), c.want) << c.section << "/" << c.key;
    EXPECT_EQ(ReadProfileInt("S", "abc", dir.File("absent.ini")), -1);
    EXPECT_EQ(ReadProfileString("S", "abc", dir.File("absent.ini")), "");
    EXPECT_EQ(ReadProfileString("S", "blanks", path), "-7");
}

TEST(ProfileHelpers, MatchNamesIgnoringCaseAndUpdateInPlace) {
    CTempDir dir;
    const std::string path = dir.File("w.ini");
    WriteFile(path, "[Node3]\ntheta=1\nlocation=4\n[Other]\nk=v\n");
    EXPECT_EQ(ReadProfileInt("NODE3", "Theta", path), 1);
    // The spelling already in the file wins: updates through other casings change the value and
    // leave "[Node3]" and "theta" as written.
    WriteProfileInt("node3", "THETA", 2, path);
    WriteProfileInt("Node3", "theta", 3, path);
    WriteProfileString("NoDe3", "new", "x", path);
    // An empty key is a key like others and is written as "=empty key"; the new section goes to
    // the end.
    WriteProfileString("Fresh", "", "empty key", path);
    EXPECT_EQ(ReadProfileInt("Node3", "theta", path), 3);  // visible before the flush
    ASSERT_TRUE(FlushProfile(path));
    EXPECT_EQ(ReadFile(path),
              "[Node3]\ntheta=3\nlocation=4\nnew=x\n[Other]\nk=v\n[Fresh]\n=empty key\n");
    EXPECT_EQ(ReadProfileString("fresh", "", path), "empty key");
}

TEST(ProfileHelpers, StringsAreCutTo999Characters) {
    CTempDir dir;
    const std::string path = dir.File("long.ini");
    const std::string value(1200, 'a');
    WriteFile(path, "[S]\nk=" + value + "\n");
    EXPECT_EQ(ReadProfileString("S", "k", path), value.substr(0, 999));
    // The limit applies on reading, so the file can hold more than a read returns.
    WriteProfileString("S", "w", value, path);  // writes keep the whole value
    ASSERT_TRUE(FlushProfile(path));
    EXPECT_NE(ReadFile(path).find("w=" + value + "\n"), std::string::npos);
}

}  // namespace
}  // namespace tempa
