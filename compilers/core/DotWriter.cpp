/*
 * Turns a network into Graphviz text held in memory. ProcessGraph and NetworkGraph write the frame
 * of the graph and leave nodes and arrows to WriteProcessBody, which takes its texts from
 * LocationLabel and EdgeLabel. Those labels separate lines with real line ends, and Quoted escapes
 * them once, at the moment they are written. WriteFile builds the whole network graph before it
 * touches the target file.
 */
#include "compilers/core/DotWriter.h"

#include <sstream>

#include "compilers/core/Analysis.h"
#include "platform/AtomicFile.h"

namespace tempa::compiler {

namespace {

// A DOT string: quotes and backslashes escaped, line ends written as "\n".
std::string Quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        // Backslashes are doubled, so a label must arrive with real line ends; one already escaped
        // would show up as a literal backslash and n.
        if (c == '"' || c == '\\')
            out += {'\\', c};
        else if (c == '\n')
            out += "\\n";
        else
            out += c;
    }
    return out + "\"";
}

std::string Conjunction(const CNetwork& network, const std::vector<CComparison>& list) {
    std::string text;
    // An empty list gives an empty text, which the label functions take as "no line".
    for (const CComparison& c : list)
        text += (text.empty() ? "" : " && ") + CAnalysis::ComparisonText(network, c);
    return text;
}

// An index outside the variable table gives "?", so the picture can still be written.
std::string VariableName(const CNetwork& network, int var) {
    return var >= 0 && var < static_cast<int>(network.variables.size())
               ? network.variables[static_cast<size_t>(var)].name
               : "?";
}

std::string UpdateText(const CNetwork& network, const CUpdate& u) {
    std::string value;
    // The sign goes into the separator and the magnitude into the factor, and a factor of 1 is
    // left out. Terms 1*x and -2*y with constant 3, assigned to z, give "z := x - 2*y + 3"; a
    // negative first term gets a bare "-".
    for (const CTerm& t : u.value.terms) {
        const int64_t mag = t.coef < 0 ? -t.coef : t.coef;
        value += value.empty() ? (t.coef < 0 ? "-" : "") : (t.coef < 0 ? " - " : " + ");
        if (mag != 1) value += std::to_string(mag) + "*";
        value += VariableName(network, t.var);
    }
    // Without terms the constant is the whole value and is written even when it is 0; after terms
    // a 0 is left out.
    if (value.empty())
        value = std::to_string(u.value.constant);
    else if (u.value.constant != 0)
        value += (u.value.constant < 0 ? " - " : " + ") +
                 std::to_string(u.value.constant < 0 ? -u.value.constant : u.value.constant);
    return VariableName(network, u.target) + " := " + value;
}

// Nodes are identified by location index, the same number that edges hold in from and to, so
// location names need not be unique or valid as DOT identifiers. The prefix keeps the nodes of
// different processes apart when they share one graph.
void WriteProcessBody(std::ostringstream& out, const CNetwork& network, const CNetProcess& process,
                      const std::string& prefix, const std::string& indent) {
    for (size_t l = 0; l < process.locations.size(); ++l) {
        const CNetLocation& location = process.locations[l];
        const bool initial = static_cast<int>(l) == process.initial;
        out << indent << prefix << 'l' << l
            << " [label=" << Quoted(CDotWriter::LocationLabel(network, location))
            << ", source_line=" << location.pos.line;
        if (initial) out << ", peripheries=2, style=filled, fillcolor=\"#dce8fb\"";
        out << "];\n";
    }
    for (const CNetEdge& edge : process.edges)
        out << indent << prefix << 'l' << edge.from << " -> " << prefix << 'l' << edge.to
            << " [label=" << Quoted(CDotWriter::EdgeLabel(network, edge))
            << ", source_line=" << edge.pos.line << "];\n";
}

void WriteDefaults(std::ostringstream& out) {
    out << "  node [shape=ellipse, fontname=\"Helvetica\", fontsize=11];\n"
        << "  edge [fontname=\"Helvetica\", fontsize=10];\n";
}

}  // namespace

std::string CDotWriter::LocationLabel(const CNetwork& network, const CNetLocation& location) {
    const std::string invariant = Conjunction(network, location.invariant);
    return invariant.empty() ? location.name : location.name + "\n" + invariant;
}

std::string CDotWriter::EdgeLabel(const CNetwork& network, const CNetEdge& edge) {
    std::string label = Conjunction(network, edge.guard);
    // Puts a line end only between parts, so an edge without a guard does not start with a blank
    // line.
    auto line = [&label](const std::string& text) {
        if (!text.empty()) label += (label.empty() ? "" : "\n") + text;
    };
    // An edge whose channel index is outside the table, such as a negative one, gets no
    // synchronisation line.
    if (edge.channel >= 0 && edge.channel < static_cast<int>(network.channels.size()))
        line(network.channels[static_cast<size_t>(edge.channel)].name +
             (edge.dir == ESyncDir::Receive ? "?" : "!"));
    for (const CUpdate& u : edge.updates) line(UpdateText(network, u));
    return label;
}

std::string CDotWriter::ProcessGraph(const CNetwork& network, int p) {
    std::ostringstream out;
    // A p out of range makes at() throw std::out_of_range; a negative one becomes a huge index in
    // the cast and throws as well.
    const CNetProcess& process = network.processes.at(static_cast<size_t>(p));
    out << "digraph " << Quoted(process.name) << " {\n";
    WriteDefaults(out);
    WriteProcessBody(out, network, process, "", "  ");
    out << "}\n";
    return out.str();
}

std::string CDotWriter::NetworkGraph(const CNetwork& network) {
    std::ostringstream out;
    out << "digraph " << Quoted(network.name.empty() ? "network" : network.name) << " {\n";
    WriteDefaults(out);
    for (size_t p = 0; p < network.processes.size(); ++p) {
        const CNetProcess& process = network.processes[p];
        // Graphviz draws a subgraph as a labelled box only if its name begins with "cluster".
        // Location 2 of process 1 becomes node p1_l2 inside cluster_1.
        out << "  subgraph cluster_" << p << " {\n"
            << "    label=" << Quoted(process.name) << ";\n";
        WriteProcessBody(out, network, process, "p" + std::to_string(p) + "_", "    ");
        out << "  }\n";
    }
    out << "}\n";
    return out.str();
}

bool CDotWriter::WriteFile(const CNetwork& network, const std::string& path) {
    return ReplaceFileAtomically(path, NetworkGraph(network));
}

}  // namespace tempa::compiler
