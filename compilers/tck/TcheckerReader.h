#pragma once
// The front end for the plain-text format of the TChecker tool ("*.txt", "*.tck"): one
// declaration per line, "#" comments.
//   system:NAME              event:NAME                clock:1:NAME
//   int:1:MIN:MAX:INIT:NAME  process:NAME
//   location:P:NAME{initial: : invariant: C : labels: A,B}
//   edge:P:SOURCE:TARGET:EVENT{provided: C : do: S}
//   sync:P1@E1:P2@E2
// C is a conjunction (&&) of comparisons of linear integer expressions and of single
// clocks with constants; S a ";"-separated sequence of assignments. An edge whose
// (process, event) stands in no sync vector is unsynchronised; each two-process vector
// becomes one binary channel, its first process sending, and an edge whose event takes
// part in several vectors is added once per vector. Declarations come before their use.
// Rejected, each with a message naming it: arrays (size other than 1), vectors of three
// or more processes, weak synchronisation ("?"), committed and urgent locations,
// several initial locations, disjunction and negation in conditions, non-linear
// arithmetic. Unknown attributes are ignored with a warning.

#include "compilers/core/FrontEnd.h"

namespace tempa::compiler {

class CTcheckerReader : public CFrontEnd {
  public:
    bool Read(const std::string& path, std::string_view text, CNetwork& network,
              CDiagnostics& diags) override;
};

}  // namespace tempa::compiler
