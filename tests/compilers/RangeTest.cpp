// Integer ranges in the compiled network: constants and initial values outside the
// declared range are errors at their position, assignments whose values can leave it
// are warned of (the guard's bounds on the variables read are taken into account).

#include <gtest/gtest.h>

#include <string>

#include "tests/compilers/CompilerFixture.h"

namespace tempa::compiler {
namespace {

using test::CompileModel;
using test::HasError;
using test::Printed;

std::string Model(const std::string& declaration, const std::string& edge) {
    return "system:r\nevent:e\n" + declaration +
           "\nprocess:P\nlocation:P:l{initial:}\nedge:P:l:l:e{" + edge + "}\n";
}

// Severity, id and the whole argument list must match. The position is not compared, which is why
// the table needs no column for warnings.
bool HasWarning(const CDiagnostics& diags, EMessage id, const std::vector<std::string>& args) {
    for (const CDiagnostic& d : diags.Items())
        if (d.kind == ESeverity::Warning && d.id == id && d.args == args) return true;
    return false;
}

// A constant is known to miss the range, so the compile fails. A computed value is judged by its
// interval: n in 0..3 makes n + 1 span 1..4, which overlaps 0..3, so the model compiles with a
// warning.
TEST(Ranges, ConstantsOutsideTheRangeAreErrorsAndReachingOutsideIsWarned) {
    const struct {
        const char* name;
        const char* declaration;
        const char* edge;
        bool ok;
        EMessage id;
        // For the warning the order is target, lowest and highest value assigned, then the
        // declared bounds; for the errors it is value, target, then the bounds.
        std::vector<std::string> args;
        int column;  // of the error; 0 for a warning
    } cases[] = {
        {"constant above",
         "int:1:0:3:0:n",
         "do: n = 5",
         false,
         EMessage::AssignmentOutsideRange,
         {"5", "n", "0", "3"},
         18},
        {"constant below",
         "int:1:0:3:0:n",
         "do: n = 0 - 1",
         false,
         EMessage::AssignmentOutsideRange,
         {"-1", "n", "0", "3"},
         18},
        {"initial value",
         "int:1:0:3:7:n",
         "",
         false,
         EMessage::InitialOutsideRange,
         {"7", "n", "0", "3"},
         0},
        {"unguarded count",
         "int:1:0:3:0:n",
         "do: n = n + 1",
         true,
         EMessage::AssignmentMayLeaveRange,
         {"n", "1", "4", "0", "3"},
         0},
        {"from another variable",
         "int:1:0:3:0:n\nint:1:0:9:0:m",
         "do: n = m",
         true,
         EMessage::AssignmentMayLeaveRange,
         {"n", "0", "9", "0", "3"},
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tempa::test::CTempDir dir;
        const test::CModelRun run = CompileModel(dir, Model(c.declaration, c.edge));
        EXPECT_EQ(run.ok, c.ok) << Printed(run.diags);
        if (!c.ok)
            EXPECT_TRUE(HasError(run.diags, c.column ? 6 : 0, c.column, c.id, c.args))
                << Printed(run.diags);
        else
            EXPECT_TRUE(HasWarning(run.diags, c.id, c.args)) << Printed(run.diags);
    }
}

// The whole diagnostics list must be empty, so an unrelated warning fails this test too.
TEST(Ranges, GuardedAssignmentsThatStayInsideAreNotWarned) {
    // With n in 0..3, n < 3 leaves 0..2 and n + 1 gives 1..3; n >= 1 makes n - 1 give 0..2; n == 2
    // makes 3 - n exactly 1. Without a guard 3 - n maps 0..3 onto itself.
    for (const char* edge : {"provided: n < 3 : do: n = n + 1", "provided: n >= 1 : do: n = n - 1",
                             "provided: n == 2 : do: n = 3 - n", "do: n = 3 - n"}) {
        SCOPED_TRACE(edge);
        tempa::test::CTempDir dir;
        const test::CModelRun run = CompileModel(dir, Model("int:1:0:3:0:n", edge));
        EXPECT_TRUE(run.ok) << Printed(run.diags);
        EXPECT_TRUE(run.diags.Items().empty()) << Printed(run.diags);
    }
}

}  // namespace
}  // namespace tempa::compiler
