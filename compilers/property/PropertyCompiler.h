#pragma once
// The property compiler proper: reads a property source, one property per line with
// "//" and "/* */" comments, and turns each property into the form the compiled model
// file holds.
//   E<> phi   type 0: some reachable state satisfies phi
//   A[] phi   type 1: every reachable state satisfies phi
//   A<> phi, E[] phi, phi --> psi, and E<> / A[] with the atom 'deadlock': the types
//   2..6 of EPropertyType, decided by the zone engine only ('deadlock' only in E<> and A[])
// phi combines atoms with ! / not, && / and, || / or, imply and parentheses, and
// forall (i : T) / exists (i : T) over a bounded type T (int[a,b], bool or a named range
// of the model), expanded here. Atoms: Process.location, Process.label or a bare label
// (any location carrying it), v op k for an integer variable and x op k for a clock,
// op one of == != < <= > >=, k a constant expression over numbers, model constants and
// bound variables; an integer variable alone stands for v != 0. Process names may be
// written P(1) or P(i) with i bound; a variable local to a process is Process.name. An
// array element a[k], a[k][m], Process.a[k] is the model's variable of that element
// (named so in the compiled file), its indices constant expressions as above.
// Rejected, naming the construct: 'deadlock' outside E<> and A[], a second '-->', a
// comparison over two variables, conditionals, an array index that is not constant.

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "compilers/core/CompiledProperty.h"
#include "compilers/core/Diagnostics.h"
#include "compilers/core/ModelNames.h"

namespace tempa::compiler {

class CPropertyCompiler {
  public:
    // names must outlive the compiler; diagnostics name file.
    CPropertyCompiler(const CModelNames& names, const std::string& file, CDiagnostics& diags);

    // Compiles every property of text and appends them to out, in source order. Each
    // formula is brought into disjunctive normal form with the negations on the atoms
    // (CDnf): a property that is always true becomes the two terms "P1 at location 1"
    // and "not P1 at location 1", one that is always false no term. Returns false when
    // an error was reported (out then holds only the properties compiled without one).
    bool Compile(std::string_view text, std::vector<CCompiledProperty>& out);

    // For every clock of names, the Max it needs: the model's own ceiling (one above
    // the largest constant of the model), raised to k + 1 for the largest constant k
    // that a property compares the clock with. The engine stops a clock at its Max, so the integer
    // part Max stands for every value from Max on; one above k, an atom over k sees k and k + 1
    // apart. Keyed by clock id.
    static std::map<int, int> ClockMaxima(const CModelNames& names,
                                          const std::vector<CCompiledProperty>& properties);

    // The largest number of terms a property may have (the model reader's list limit).
    static constexpr size_t kMaxTerms = 65534;

  private:
    const CModelNames& m_names;
    const std::string m_file;
    CDiagnostics& m_diags;
};

}  // namespace tempa::compiler
