// The closing report of tempa-check: the results table by property, the summary of
// messages that came once per state, partial runs and sources newer than the model.

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "CliTest.h"

namespace tempa {
namespace {

using test::Contains;
using test::Occurrences;
using test::Quote;
using test::SRun;

// The tests read the report that tempa-check prints to stderr after a run, the coverage mark in
// its check file, and the range messages of the model compiler. Models are either copied ready
// compiled or built in the work folder by the compilers from TEMPA_BIN_DIR, then run through the
// base fixture. Expected texts include exact column spacing and repeat counts, so a change of
// layout or wording shows up here.
class CheckReport : public test::CliTest {
  protected:
    // Compiles the TChecker fixture name (tests/fixtures/check) in the work folder;
    // returns the compiled model's path.
    std::string CompileFixture(const std::string& name) const {
        const std::string source = Copy(name, true);
        // The compiler runs inside the work folder on a bare file name, so its output lands beside
        // the copied source.
        const std::string command = "cd " + Quote(work.path()) + " && " +
                                    Quote(std::string(TEMPA_BIN_DIR) + "/modc.tab.exe") + " " +
                                    Quote(name) + " >/dev/null 2>&1";
        // ASSERT_EQ needs a function returning void, so a failed compilation is only recorded here
        // and the caller goes on with a path that may not exist.
        EXPECT_EQ(std::system(command.c_str()), 0);
        // Only the last extension is replaced: flood-dining4.tck gives flood-dining4.obj.
        return source.substr(0, source.rfind('.')) + ".obj";
    }
};

TEST_F(CheckReport, SummaryTableNamesEveryPropertyByItsText) {
    const std::string model = Copy("fischer2.obj");
    // The property column is as wide as its longest text plus two blanks: the text of property 1
    // has 21 characters, so the verdicts start 23 after the start of the column. Rows that end
    // right after the engine also show that no padding follows when there is no trace file.
    const struct {
        const char* engine;
        std::vector<std::string> rows;
    } cases[] = {
        {"delay-lines",
         {"no  type  property               verdict  engine       trace file\n",
          "1   A[]   A[] !(P1.cs && P2.cs)  TRUE     delay-lines\n",
          "2   E<>   E<> P1.cs && P2.cs     FALSE    delay-lines\n",
          "4   E<>   E<> cs2                TRUE     delay-lines\n"}},
        // A witness names the trace file that holds it.
        {"zones",
         {"2   E<>   E<> P1.cs && P2.cs     FALSE    zones\n",
          "3   E<>   E<> cs1                TRUE     zones   " + model + "--trace.txt\n"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.engine);
        const SRun r = Run({"--engine", c.engine, model});
        // Property 2 is FALSE under both engines, hence status 1.
        EXPECT_EQ(r.status, 1);
        for (const std::string& row : c.rows) EXPECT_TRUE(Contains(r.err, row)) << r.err;
        // The verdict lines stay as they were.
        EXPECT_EQ(r.out,
                  "OK,Property No.1-TRUE\nOK,Property No.2-FALSE\nOK,Property No.3-TRUE\n"
                  "OK,Property No.4-TRUE\n");
    }
    // A model compiled before the texts were kept gives empty texts, not wrong ones.
    const std::string old = Copy("binary-channel.obj");
    const SRun r = Run({old});
    // The type is still known; blanks stand where the text would be.
    EXPECT_TRUE(Contains(r.err, "1   E<>             ")) << r.err;
}

TEST_F(CheckReport, SummaryTableNamesTheZoneQueriesByTheirTexts) {
    test::WriteFile(work.File("q.txt"),
                    test::ReadFile(std::string(TEMPA_SOURCE_DIR) + "/examples/fischer2.txt"));
    // One query of each of three kinds, to be found again word for word in the table.
    test::WriteFile(work.File("q.pro"), "E<> P1.cs\nA<> P1.cs\nP1.req --> P1.cs\n");
    const std::string bin = std::string(TEMPA_BIN_DIR) + "/";
    // The && starts the second compiler only after the first succeeded, so a failure of either
    // gives a nonzero status.
    const std::string compile = "cd " + Quote(work.path()) + " && " + Quote(bin + "modc.tab.exe") +
                                " q.txt >/dev/null 2>&1 && " + Quote(bin + "specc.tab.exe") +
                                " q.pro >/dev/null 2>&1";
    ASSERT_EQ(std::system(compile.c_str()), 0);
    const SRun r = Run({"--engine", "zones", work.File("q.obj")});
    // Rows 2 and 3 stop at the verdict, which leaves their engine and trace columns unchecked.
    for (const char* row :
         {"1   E<>   E<> P1.cs         TRUE     zones", "2   A<>   A<> P1.cs         FALSE",
          "3   -->   P1.req --> P1.cs  FALSE"})
        EXPECT_TRUE(Contains(r.err, row)) << r.err;
}

TEST_F(CheckReport, MessageOfEveryStateIsPrintedOnceAndSummedUp) {
    const std::string model = CompileFixture("flood-dining4.tck");
    // Written without a line end, because the first showing continues on a new line with the node
    // while the summary continues on the same line.
    const std::string text =
        "ERROR.GetDelayLength(),生成新状态的程序出错。生成新状态不符合不变量约束。";
    for (bool quiet : {false, true}) {
        SCOPED_TRACE(quiet ? "quiet" : "summary");
        std::vector<std::string> args = {"--no-cross-check", model};
        if (quiet) args.insert(args.begin(), "--quiet");
        const SRun r = Run(args);
        // The message does not change the exit status, which follows the verdicts alone.
        EXPECT_EQ(r.status, 0) << r.err;
        // The first with its node, locations and invariant; then the generation's summary.
        EXPECT_TRUE(Contains(r.err, text + "\nnode ")) << r.err;
        EXPECT_TRUE(Contains(r.err, ", invariant of process ")) << r.err;
        // One showing and 3 repeats make 4 occurrences in the generation.
        EXPECT_TRUE(Contains(r.err, text + " shown once, 3 more times, first at node ")) << r.err;
        // The closing summary counts them once more.
        EXPECT_EQ(Occurrences(r.err, "repeated message: " + text), quiet ? 0u : 1u) << r.err;
        // The text appears in the first showing, in the generation's summary and in the closing
        // summary. --quiet drops only the last, so 3 becomes 2.
        EXPECT_EQ(Occurrences(r.err, text), quiet ? 2u : 3u) << r.err;
    }
}

TEST_F(CheckReport, StoppedRunIsMarkedPartialInTheCheckFile) {
    const std::string model = Copy("counter.obj", true);
    const std::string check = model + "--check.txt";
    SRun r = Run({"--max-nodes", "50", model});
    EXPECT_EQ(r.status, 3);
    EXPECT_TRUE(Contains(r.err, "nodes: 50 (partial: generation stopped")) << r.err;
    // Kept as text because it is planted below as the old check file of another model.
    const std::string partial = test::ReadFile(check);
    EXPECT_TRUE(Contains(partial, "PropResult1=TRUE")) << partial;
    EXPECT_TRUE(Contains(partial, "[Coverage]\nVerdicts=partial: ")) << partial;
    // A complete run over the same file says so instead of leaving the old mark.
    const std::string complete = Copy("fischer2.obj");
    // The complete run thus starts with a [Coverage] section already in place and has to replace
    // its value.
    test::WriteFile(complete + "--check.txt", partial);
    r = Run({"--no-cross-check", complete});
    EXPECT_TRUE(Contains(test::ReadFile(complete + "--check.txt"), "Verdicts=all nodes"));
    // A complete run on a fresh file writes no mark at all.
    std::filesystem::remove(complete + "--check.txt");
    r = Run({"--no-cross-check", complete});
    EXPECT_FALSE(Contains(test::ReadFile(complete + "--check.txt"), "Coverage"));
}

TEST_F(CheckReport, WarnsOfASourceNewerThanTheCompiledModel) {
    const std::string model = Copy("fischer2.obj");
    const std::string base = model.substr(0, model.rfind('.'));
    SRun r = Run({"--no-cross-check", model});
    // The baseline: a model with no source beside it gives no warning.
    EXPECT_FALSE(Contains(r.err, "warning")) << r.err;
    for (const char* extension : {".txt", ".xml", ".tck", ".pro"}) {
        SCOPED_TRACE(extension);
        const std::string source = base + extension;
        // The content is no real source; only the file's presence and time matter here.
        test::WriteFile(source, "x");
        // The time is set relative to the model's instead of waiting, and five seconds is a wide
        // enough gap for file systems with coarse time stamps.
        std::filesystem::last_write_time(
            source, std::filesystem::last_write_time(model) + std::chrono::seconds(5));
        r = Run({"--no-cross-check", model});
        EXPECT_TRUE(Contains(r.err, "tempa-check: warning: " + source +
                                        " is newer than the compiled model " + model))
            << r.err;
        // A newer source left behind would still draw a warning in the last run, which expects
        // none.
        std::filesystem::remove(source);
    }
    // An older source is what the model was compiled from.
    test::WriteFile(base + ".pro", "x");
    std::filesystem::last_write_time(
        base + ".pro", std::filesystem::last_write_time(model) - std::chrono::seconds(5));
    r = Run({"--no-cross-check", model});
    EXPECT_FALSE(Contains(r.err, "warning")) << r.err;
}

TEST_F(CheckReport, ModelCompilerRejectsAConstantOutsideItsRange) {
    test::WriteFile(work.File("r.txt"),
                    "system:r\nevent:e\nint:1:0:3:0:n\nint:1:0:9:0:m\nprocess:P\n"
                    "location:P:l{initial:}\nedge:P:l:l:e{do: n = 5}\nedge:P:l:l:e{do: n = m}\n");
    // stdout is redirected first and stderr joined to it, so both streams end up in the one
    // captured file.
    const std::string command = "cd " + Quote(work.path()) + " && " +
                                Quote(std::string(TEMPA_BIN_DIR) + "/modc.tab.exe") + " r.txt >" +
                                Quote(capture.File("err")) + " 2>&1";
    EXPECT_NE(std::system(command.c_str()), 0);
    const std::string err = test::ReadFile(capture.File("err"));
    EXPECT_TRUE(
        Contains(err, "r.txt:7:18: error: assigned value 5 of 'n' is outside its range 0..3"))
        << err;
    EXPECT_TRUE(Contains(err,
                         "r.txt:8:18: warning: assignment to 'n' can give 0..9, outside its "
                         "range 0..3"))
        << err;
}

TEST_F(CheckReport, ValueOutsideItsRangeIsWarnedOnceWithVariableValueAndRange) {
    // The guard lets n grow to 5 while its range ends at 3, so two steps leave the range: 3 to 4
    // and 4 to 5.
    test::WriteFile(work.File("o.txt"),
                    "system:r\nevent:e\nint:1:0:3:0:n\nprocess:P\nlocation:P:l{initial:}\n"
                    "edge:P:l:l:e{provided: n < 5 : do: n = n + 1}\n");
    const std::string compile = "cd " + Quote(work.path()) + " && " +
                                Quote(std::string(TEMPA_BIN_DIR) + "/modc.tab.exe") +
                                " o.txt >/dev/null 2>&1";
    ASSERT_EQ(std::system(compile.c_str()), 0);
    const SRun r = Run({"--no-cross-check", work.File("o.obj")});
    const std::string text = "Warning: an integer variable left its declared range";
    // The generation goes on as before: n reaches 5.
    EXPECT_TRUE(Contains(r.err, "nodes: 6, ")) << r.err;
    // The warning gives the new value, 4, not the 3 it came from.
    EXPECT_TRUE(Contains(r.err, ", n = 4, range 0..3\n")) << r.err;
    // The step to 5 is only counted as a repeat, never shown with its value.
    EXPECT_FALSE(Contains(r.err, "n = 5")) << r.err;
    // Node 3 is where n is 3, the state whose step first leaves the range; the one repeat is the
    // step from 4 to 5.
    EXPECT_TRUE(Contains(r.err, " shown once, 1 more times, first at node 3\n")) << r.err;
}

}  // namespace
}  // namespace tempa
