#pragma once
// CDotWriter: the picture of a compiled network as Graphviz DOT text. Every location is a
// node labelled with its name and, below it, its invariant; the initial location has a
// double outline and a pale fill. Every edge is an arrow from its source location to its
// target, labelled with its guard, its synchronisation ("c!", "c?") and its updates, one
// per line. Nodes and arrows carry their source line as the attribute "source_line" (0
// when unknown), so a viewer can lead from the picture back to the text.
//
// The workbench lays out ProcessGraph for each process in a tab of its own; tempa-modc
// --dot writes NetworkGraph, the same processes as clusters of one graph.

#include <string>

#include "compilers/core/Network.h"

namespace tempa::compiler {

class CDotWriter {
  public:
    // One digraph for process p (0-based, inside network.processes): nodes "l<i>" for
    // location i, arrows in edge order.
    static std::string ProcessGraph(const CNetwork& network, int p);
    // One digraph for the network: a cluster per process labelled with its name, nodes
    // "p<p>_l<i>".
    static std::string NetworkGraph(const CNetwork& network);
    // The texts of a location's node and an edge's arrow (lines joined by "\n").
    static std::string LocationLabel(const CNetwork& network, const CNetLocation& location);
    static std::string EdgeLabel(const CNetwork& network, const CNetEdge& edge);
    // NetworkGraph written into path (replaced atomically); false when it cannot be
    // written, and then the file there stays as it was.
    static bool WriteFile(const CNetwork& network, const std::string& path);
};

}  // namespace tempa::compiler
