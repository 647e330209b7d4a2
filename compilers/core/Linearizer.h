#pragma once
// Turns expression trees into the network's linear forms: integer expressions into
// CLinearExpr (constants folded), comparisons into CComparison and conjunctions of
// comparisons into guard or invariant lists. Names are resolved by a callback, so each
// front end (and the property compiler) decides what a name, a member access, a call or
// an index stands for. Every construct outside linear integer arithmetic is reported,
// named, at its position.

#include <functional>
#include <string>
#include <vector>

#include "compilers/core/Diagnostics.h"
#include "compilers/core/Expr.h"
#include "compilers/core/Network.h"

namespace tempa::compiler {

// What a Name, Member, Call or Index node stands for.
struct CResolved {
    enum EKind {
        Unknown,   // not a known name: reported as "unknown name"
        Variable,  // var is an index into the network's variables
        Constant,  // value
        Rejected,  // message says why; reported at the node
    };
    EKind kind = Unknown;
    int var = -1;
    int64_t value = 0;
    CMessage message;
};

using CNameResolver = std::function<CResolved(const CExpr&)>;

class CLinearizer {
  public:
    CLinearizer(const std::string& file, CDiagnostics& diags, CNameResolver resolver);

    // e as sum(coef * var) + constant. false after reporting: a product of two
    // non-constant factors, "/" or "%" of a non-constant, a comparison or a logical
    // operator inside arithmetic, an unknown or rejected name, division by zero.
    bool ToLinear(const CExpr& e, CLinearExpr& out);
    // e folded to a constant; false after reporting when it is not one.
    bool ToConstant(const CExpr& e, int64_t& out);
    // A comparison node (== != < <= > >=) as a normalised CComparison.
    bool ToComparison(const CExpr& e, CComparison& out);
    // A conjunction (&&, "and", true) of comparisons, appended to out. what names the
    // place in messages ("guard", "invariant"): "||" and "!" are reported as not
    // supported there.
    bool ToConjunction(const CExpr& e, const char* what, std::vector<CComparison>& out);

    static bool IsComparison(const CExpr& e);
    static ERel RelOf(const std::string& op);

  private:
    void Error(CSourcePos pos, EMessage id, std::vector<std::string> args = {});

    const std::string m_file;
    CDiagnostics& m_diags;
    CNameResolver m_resolver;
};

}  // namespace tempa::compiler
