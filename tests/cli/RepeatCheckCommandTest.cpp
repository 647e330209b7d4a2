// tempa-check on a model whose generation repeats itself forever: the ended run is a
// complete one, so the exit status follows the verdicts.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "support/TestSupport.h"

namespace tempa {
namespace {

// x3 == 2 somewhere: true; x1 <= 0 everywhere: false.
const char* const kTrue =
    "[Property1]\nType1=0\nK1-1-1=1\nN1-1-1=0\nV1-1-1=3\nB1-1-1=2\nR1-1-1=1\n";
// Numbered 2 in its section name and keys, so it can only follow kTrue in a model with
// PropertyNum=2.
const char* const kFalse =
    "[Property2]\nType2=1\nK2-1-1=1\nN2-1-1=0\nV2-1-1=1\nB2-1-1=0\nR2-1-1=5\n";

TEST(Repeat, EndedGenerationExitsByTheVerdicts) {
    // Both cases run the same model and differ only in the appended properties, so a different
    // status can come only from the verdicts.
    const struct {
        const char* name;
        std::string properties;
        int status;
        const char* verdicts;
    } cases[] = {
        {"all true", std::string("[Property]\nPropertyNum=1\n") + kTrue, 0,
         "OK,Property No.1-TRUE\n"},
        {"one false", std::string("[Property]\nPropertyNum=2\n") + kTrue + kFalse, 1,
         "OK,Property No.1-TRUE\nOK,Property No.2-FALSE\n"},
    };
    test::CTempDir work;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string model = work.File("smallest.obj");
        // The newline puts the [Property] header on a line of its own even if the fixture does not
        // end with one.
        test::WriteFile(model, test::ReadFile(test::Fixture("engine/repeat/smallest.obj")) + "\n" +
                                   c.properties);
        const std::string out = work.File("out"), err = work.File("err");
        const std::string command = std::string("'") + TEMPA_BIN_DIR + "/tempa-check' '" + model +
                                    "' >'" + out + "' 2>'" + err + "' </dev/null";
        const int raw = std::system(command.c_str());
        // WEXITSTATUS has a meaning only after a normal exit, hence the assertion first.
        ASSERT_TRUE(WIFEXITED(raw));
        EXPECT_EQ(WEXITSTATUS(raw), c.status);
        EXPECT_EQ(test::ReadFile(out), c.verdicts);
        const std::string messages = test::ReadFile(err);
        // The node count is 12 in both cases; the number of properties does not change where the
        // generation ends.
        EXPECT_NE(messages.find("Note: generation repeats itself after 12 nodes and ends there; "
                                "the nodes found are all it would find."),
                  std::string::npos)
            << messages;
        // A run cut off by a limit says "stopped" and exits with 3; this one must not look like
        // that.
        EXPECT_EQ(messages.find("stopped"), std::string::npos) << messages;
    }
}

}  // namespace
}  // namespace tempa
