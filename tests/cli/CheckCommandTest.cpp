// Runs the tempa-check program itself: exit statuses, verdict lines on stdout, messages
// on stderr, result files.

#include <filesystem>
#include <string>
#include <vector>

#include "CliTest.h"

namespace tempa {
namespace {

using test::Contains;
using test::Quote;
using test::SRun;

// The tests run the real tempa-check through a shell and compare its exit status, stdout, stderr
// and the files it leaves. Models go into the work folder and captures into a second one, so a
// file count of the work folder sees only models and results. Verdict lines belong on stdout and
// everything else on stderr. The statuses pinned here are 0 for all TRUE, help and version, 1 when
// a verdict is FALSE, 2 for usage errors or a missing model, and 3 for an invalid model or a
// generation stopped or refused.
class CheckCommand : public test::CliTest {};

TEST_F(CheckCommand, ExamplesPrintTheirVerdicts) {
    const struct {
        const char* name;
        const char* verdicts;
    } cases[] = {
        {"binary-channel",
         "OK,Property No.1-TRUE\nOK,Property No.2-TRUE\nOK,Property No.3-FALSE\n"
         "OK,Property No.4-TRUE\nOK,Property No.5-FALSE\n"},
        {"broadcast",
         "OK,Property No.1-TRUE\nOK,Property No.2-FALSE\nOK,Property No.3-TRUE\n"
         "OK,Property No.4-FALSE\nOK,Property No.5-TRUE\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the .obj is copied, so the .xml passed below names a file that is not in the work
        // folder.
        const std::string model = Copy(std::string(c.name) + ".obj");
        // The document's own extension does not matter: its .obj is checked.
        const SRun r = Run({work.File(std::string(c.name) + ".xml")});
        // Status 1 because each case holds two FALSE verdicts: properties 3 and 5 of the first, 2
        // and 4 of the second. Nodes and property counts agree as well, so they are not part of
        // the table.
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, c.verdicts);
        // The match ends before the time itself, which differs from run to run.
        EXPECT_TRUE(Contains(r.err, "nodes: 3, generation time: ")) << r.err;
        EXPECT_TRUE(Contains(r.err, "properties: 5 checked, 2 FALSE")) << r.err;
        EXPECT_TRUE(Contains(r.err, "files written:\n  " + model + "--out.txt\n  " + model +
                                        "--state.txt\n  " + model + "--check.txt\n"))
            << r.err;
        EXPECT_FALSE(Contains(r.err, "\r"));  // no progress line without a terminal
        // Without --whole-state-space the state file must hold no node sections.
        EXPECT_FALSE(Contains(test::ReadFile(model + "--state.txt"), "[Node0]"));
        EXPECT_TRUE(Contains(test::ReadFile(model + "--check.txt"), "PropResult5="));
    }
}

TEST_F(CheckCommand, AllTrueExitsZero) {
    const std::string model = work.File("first.obj");
    std::string text =
        test::ReadFile(std::string(TEMPA_SOURCE_DIR) + "/examples/binary-channel.obj");
    const std::string count = "PropertyNum=5";
    // Lowering the count leaves only property 1, which is TRUE, and so drops the FALSE ones, 3 and
    // 5. If the example no longer held "PropertyNum=5", find would give npos and replace would
    // throw, so the test fails instead of checking another model.
    text.replace(text.find(count), count.size(), "PropertyNum=1");
    test::WriteFile(model, text);
    // With the cross-check (the zone graph agrees) and without it.
    for (const bool cross : {true, false}) {
        SCOPED_TRACE(cross ? "cross-check" : "no cross-check");
        std::vector<std::string> args = {"--quiet", model};
        if (!cross) args.insert(args.begin(), "--no-cross-check");
        const SRun r = Run(args);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, "OK,Property No.1-TRUE\n");
        // With --quiet even a finished cross-check must say nothing on stderr.
        EXPECT_EQ(r.err, "");
    }
}

TEST_F(CheckCommand, WholeStateSpaceAnswersYes) {
    const std::string model = Copy("broadcast.obj");
    const SRun r = Run({"--whole-state-space", model});
    EXPECT_EQ(r.status, 1);
    // The question mark is the full-width character, not the ASCII one, and must match the
    // program's text byte for byte.
    EXPECT_TRUE(Contains(r.err, "Do you want to output the whole state space？ Yes")) << r.err;
    const std::string state = test::ReadFile(model + "--state.txt");
    // Nodes are numbered from 0, so the three nodes of this model end at Node2.
    EXPECT_TRUE(Contains(state, "[Node2]"));
    EXPECT_FALSE(Contains(state, "[Node3]"));
}

TEST_F(CheckCommand, MissingModelExitsTwo) {
    const SRun r = Run({work.File("absent.xml")});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    // The whole of stderr is compared, and the message names the .obj that was looked for, not the
    // .xml that was given.
    EXPECT_EQ(r.err, "Cannot open the compiled model file " + work.File("absent.obj") + ".\n");
    // Nothing was copied here, so a file in the folder could only come from the failed run.
    EXPECT_EQ(FilesInWork(), 0u);
}

TEST_F(CheckCommand, UsageErrorsExitTwo) {
    // An existing model makes sure that the arguments alone cause the failure, as a missing model
    // exits with 2 too.
    const std::string model = Copy("broadcast.obj");
    // The cases cover a document missing or given twice, unknown options and engines, values that
    // are missing, malformed, negative or out of range (0 and 257 threads), and --depth-first and
    // --threads without the zones engine.
    const std::vector<std::string> cases[] = {
        {},
        {"--bogus", model},
        {"--max-nodes"},
        {"--max-nodes", "ten", model},
        {"--max-nodes=-1", model},
        {"--max-memory", "1x", model},
        {model, model},
        {"--engine", model},
        {"--engine", "zone", model},
        {"--engine="},
        {"--depth-first", model},
        {"--engine", "delay-lines", "--depth-first", model},
        {"--cross-check-states", "-5", model},
        {"--cross-check", model},
        {"--threads", "2", model},
        {"--engine", "zones", "--threads", "0", model},
        {"--engine", "zones", "--threads=257", model},
        {"--engine", "zones", "--threads", "two", model},
    };
    for (const auto& args : cases) {
        // The empty case has no args[0] to read. Several cases share their first argument, so the
        // trace narrows a failure down but may not name one case.
        SCOPED_TRACE(args.empty() ? std::string("no arguments") : args[0]);
        const SRun r = Run(args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_TRUE(Contains(r.err, "Usage: tempa-check [options] DOCUMENT")) << r.err;
    }
    EXPECT_EQ(FilesInWork(), 1u);  // nothing was run
}

TEST_F(CheckCommand, HelpAndVersion) {
    SRun r = Run({"--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(Contains(r.out, "Exit status:\n  0 "));
    EXPECT_TRUE(Contains(r.out, "  3  the model is invalid, or the generation failed or was"));
    for (const char* option :
         {"--engine NAME", "--depth-first", "--no-cross-check", "--cross-check-states N",
          "--threads N", "  4  the delay-line run completed"})
        EXPECT_TRUE(Contains(r.out, option)) << option;
    EXPECT_EQ(r.err, "");
    r = Run({"--version"});
    EXPECT_EQ(r.status, 0);
    // rfind from position 0 can match only at the start, so this tests the prefix and leaves the
    // version itself open.
    EXPECT_EQ(r.out.rfind("tempa-check ", 0), 0u);
}

TEST_F(CheckCommand, StoppedGenerationExitsThree) {
    const std::string model = Copy("counter.obj", true);
    const struct {
        std::vector<std::string> options;
        const char* message;
    } cases[] = {
        {{"--max-nodes", "50"}, "Generation stopped after 50 nodes"},
        // With every node written, room for some thousand nodes only (also in a sanitizer
        // build, whose tempa-check starts at some 47 MB with the MPI libraries loaded):
        // stopped by the node budget of the limit or by a progress report, whichever
        // comes first.
        {{"--whole-state-space", "--max-memory=56"}, "the memory limit of 56 MB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        std::vector<std::string> args = c.options;
        // The model goes last, after the options of the case.
        args.push_back(model);
        const SRun r = Run(args);
        // Being stopped outranks the verdict: the property below is TRUE, which in a complete run
        // would exit with 0.
        EXPECT_EQ(r.status, 3);
        EXPECT_EQ(r.out, "OK,Property No.1-TRUE\n");
        EXPECT_TRUE(Contains(r.err, c.message)) << r.err;
        EXPECT_TRUE(Contains(r.err, "the verdicts cover only the nodes found")) << r.err;
    }
}

TEST_F(CheckCommand, MemoryLimitBelowWhatReadingNeedsReadsNothing) {
    // Any process holds more than one megabyte.
    const std::string model = Copy("counter.obj", true);
    const SRun r = Run({"--max-memory=1", model});
    // The limit is refused before the model is read, so there is no verdict, and the single file
    // counted below is the model itself.
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(Contains(r.err, "tempa-check: reading " + model)) << r.err;
    EXPECT_TRUE(Contains(r.err, "may exceed the memory limit of 1 MB")) << r.err;
    EXPECT_EQ(FilesInWork(), 1u);
}

TEST_F(CheckCommand, InvalidModelExitsThree) {
    const std::string model = Copy("invalid.obj", true);
    const SRun r = Run({model});
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(Contains(r.err, "the model is invalid")) << r.err;
    // An invalid model must end the run before a state file is written.
    EXPECT_FALSE(std::filesystem::exists(model + "--state.txt"));
}

TEST_F(CheckCommand, ProgressLineOnATerminal) {
    // The shell's "command -v" gives 0 only when script is found; GTEST_SKIP leaves the test at
    // once.
    if (std::system("command -v script >/dev/null 2>&1") != 0) GTEST_SKIP() << "no script(1)";
    const std::string model = Copy("counter.obj", true);
    // script(1) gives the program a terminal; its output holds both streams. The limits
    // keep the generation (search) going well past the first progress report (100 ms).
    const struct {
        const char* options;
        const char* next;  // what follows the erased line
    } cases[] = {
        {" --max-nodes 100000 ", "Generation stopped after 100000 nodes"},
        {" --engine zones --max-nodes 1000000 ", "Do you want to output the whole state space"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options);
        // Kept in the capture folder, apart from the model.
        const std::string out = capture.File("tty");
        // Two shells read this command. The inner Quote calls protect the program and model paths
        // for the shell that script starts, while the options stay bare so that it splits them;
        // the outer Quote hands all of that to -c as one argument. The /dev/null after it takes
        // the place of script's own log file.
        const std::string command =
            "script -qec " +
            Quote(Quote(std::string(TEMPA_BIN_DIR) + "/tempa-check") + c.options + Quote(model)) +
            " /dev/null >" + Quote(out) + " 2>&1 </dev/null";
        // Only a shell that could not be started fails here. The exit status is ignored, since the
        // stopped run ends with a nonzero one by design.
        ASSERT_EQ(std::system(command.c_str()) == -1, false);
        const std::string text = test::ReadFile(out);
        EXPECT_TRUE(Contains(text, "\rgenerating: ")) << text;
        EXPECT_TRUE(Contains(text, " nodes stored, ")) << text;
        // Erased before the next message.
        EXPECT_TRUE(Contains(text, std::string("\r\033[K") + c.next)) << text;
    }
}

}  // namespace
}  // namespace tempa
