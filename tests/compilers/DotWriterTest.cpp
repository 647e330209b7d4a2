// The network's picture as DOT text: node and arrow labels, the initial location, the
// source lines, and tempa-modc --dot.
#include <gtest/gtest.h>

#include <sstream>

#include "compilers/Compilation.h"
#include "compilers/core/DotWriter.h"
#include "support/TestSupport.h"

namespace tempa::compiler {
namespace {

// Two processes on channel c (the TChecker reader names the channel after its
// synchronisation vector); line numbers matter to the tests below.
const char* const kTwoProcesses =
    "system:pair\n"                                               // 1
    "event:c\n"                                                   // 2
    "clock:1:x\n"                                                 // 3
    "int:1:0:3:0:n\n"                                             // 4
    "process:Sender\n"                                            // 5
    "location:Sender:idle{initial: : invariant: x<=2}\n"          // 6
    "location:Sender:sent{}\n"                                    // 7
    "edge:Sender:idle:sent:c{provided: x>=1 : do: x=0; n=n+1}\n"  // 8
    "process:Receiver\n"                                          // 9
    "location:Receiver:wait{initial:}\n"                          // 10
    "location:Receiver:got{}\n"                                   // 11
    "edge:Receiver:wait:got:c\n"                                  // 12
    "edge:Receiver:got:wait:c\n"                                  // 13
    "sync:Sender@c:Receiver@c\n";                                 // 14

// Reads and analyses the two-process model without compiling it. A failed read is recorded by
// EXPECT_TRUE but does not stop the test, so a caller that indexes into the network asserts its
// size first. The file is always pair.txt, which lets a caller that has already written the same
// text there call this again and get the same line numbers.
CNetwork Read(const tempa::test::CTempDir& dir) {
    const std::string source = dir.File("pair.txt");
    tempa::test::WriteFile(source, kTwoProcesses);
    CNetwork network;
    CDiagnostics diags;
    EXPECT_TRUE(ReadAnalysedNetwork(source, {}, network, diags));
    return network;
}

// Checks one process at a time. Nodes are named l0, l1 by the location's index in its process, and
// source_line points back to the numbered lines of kTwoProcesses.
TEST(DotWriter, ProcessGraphLabelsLocationsAndJumps) {
    tempa::test::CTempDir dir;
    const CNetwork network = Read(dir);
    ASSERT_EQ(network.processes.size(), 2u);
    const std::string sender = CDotWriter::ProcessGraph(network, 0);
    EXPECT_NE(sender.find("digraph \"Sender\" {"), std::string::npos);
    // The "\\n" here is a backslash and an n in the DOT text, which Graphviz draws as a line
    // break. The search stops before the closing bracket, so further attributes may follow; the
    // check on l1 includes "];" and so also shows that a plain location gets no invariant and no
    // double border.
    EXPECT_NE(sender.find("l0 [label=\"idle\\nx <= 2\", source_line=6, peripheries=2"),
              std::string::npos)
        << sender;
    EXPECT_NE(sender.find("l1 [label=\"sent\", source_line=7];"), std::string::npos) << sender;
    // The label's parts come in the order guard, synchronisation, updates. The sending side
    // carries "!" and the receiving side "?", and the model's "x=0" is shown as "x := 0".
    EXPECT_NE(sender.find("l0 -> l1 [label=\"x >= 1\\nSender@c:Receiver@c!\\nx := 0\\nn := n + "
                          "1\", source_line=8];"),
              std::string::npos)
        << sender;
    const std::string receiver = CDotWriter::ProcessGraph(network, 1);
    // This edge has neither guard nor update, so its label is the synchronisation alone, without
    // empty lines around it.
    EXPECT_NE(receiver.find("l1 -> l0 [label=\"Sender@c:Receiver@c?\", source_line=13];"),
              std::string::npos)
        << receiver;
}

TEST(DotWriter, QuotesAndBackslashesAreEscaped) {
    // The network is built by hand, so the names reach the writer without having to pass a model
    // reader's syntax first.
    CNetwork network;
    CNetProcess process;
    process.name = "P\"1";
    CNetLocation location;
    location.name = "a\\b";
    process.locations.push_back(location);
    process.initial = 0;
    network.processes.push_back(process);
    const std::string dot = CDotWriter::ProcessGraph(network, 0);
    // Without the C++ escapes the expected text is digraph "P\"1", and the label below is "a\\b":
    // a quote gains one backslash and a backslash is doubled.
    EXPECT_NE(dot.find("digraph \"P\\\"1\""), std::string::npos) << dot;
    EXPECT_NE(dot.find("label=\"a\\\\b\""), std::string::npos) << dot;
}

TEST(DotWriter, ModcDotWritesTheNetworkAsClusters) {
    tempa::test::CTempDir dir;
    const std::string source = dir.File("pair.txt");
    tempa::test::WriteFile(source, kTwoProcesses);
    const std::string dot = dir.File("pair.dot");
    std::ostringstream out, err;
    EXPECT_EQ(ModelCompilerMain({"--dot", dot, source}, out, err), 0) << out.str();
    // The note about the written picture goes to the error stream, not to the normal output.
    EXPECT_NE(err.str().find("modc: wrote " + dot), std::string::npos) << err.str();
    const std::string text = tempa::test::ReadFile(dot);
    // Read writes the same text to the same pair.txt, so the command line and the direct call must
    // give identical pictures.
    EXPECT_EQ(text, CDotWriter::NetworkGraph(Read(dir)));
    EXPECT_NE(text.find("digraph \"pair\" {"), std::string::npos);
    // Clusters are numbered from 0, so Receiver is cluster_1. Its nodes carry the prefix p1_,
    // because both processes have an l0 and an l1 and share one graph here.
    EXPECT_NE(text.find("subgraph cluster_1 {\n    label=\"Receiver\";"), std::string::npos);
    EXPECT_NE(text.find("p1_l0 -> p1_l1"), std::string::npos);

    // --dot needs its file; a folder that does not exist is an error, the model is kept.
    std::ostringstream out2, err2;
    // With "--dot" as the last argument no file name follows, which ends in the usage text and
    // exit status 1.
    EXPECT_EQ(ModelCompilerMain({source, "--dot"}, out2, err2), 1);
    EXPECT_NE(err2.str().find("usage:"), std::string::npos);
    CModelCompileOptions options;
    options.dotPath = dir.File("no/such.dot");
    CDiagnostics diags;
    EXPECT_FALSE(CompileModelFile(source, options, diags));
    // The model's counter can leave its range: that warning is not what is looked at.
    std::vector<CDiagnostic> items;
    for (const CDiagnostic& d : diags.Items())
        if (d.id != EMessage::AssignmentMayLeaveRange) items.push_back(d);
    // An assertion rather than an expectation, since the next lines index items[0].
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].id, EMessage::CannotWritePicture);
    EXPECT_EQ(items[0].args, std::vector<std::string>{options.dotPath});
}

}  // namespace
}  // namespace tempa::compiler
