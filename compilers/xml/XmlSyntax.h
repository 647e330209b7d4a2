#pragma once
// The syntax tree of an XML model: what the document reader and the parser of the
// declaration and label texts produce, before any name is resolved. Every node keeps
// the source position of its first token (and of its operator where it has one), so
// that the elaboration can report at the right place.

#include <cstdint>
#include <string>
#include <vector>

#include "compilers/core/Network.h"

namespace tempa::compiler {

enum class EXmlOp {
    Number,  // value; true and false are 1 and 0
    Name,    // name
    Index,   // args[0][args[1]]
    Call,    // name(args...)
    Member,  // args[0].name
    Neg,
    Plus,
    Not,
    BitNot,
    Mul,
    Div,
    Mod,
    Add,
    Sub,
    Shl,
    Shr,
    Lt,
    Le,
    Eq,
    Ne,
    Ge,
    Gt,
    BitAnd,
    BitXor,
    BitOr,
    And,
    Or,
    Imply,
    Cond,  // args[0] ? args[1] : args[2]
    Assign,
    AddAssign,
    SubAssign,
    MulAssign,
    DivAssign,
    ModAssign,
    OtherAssign,  // &=, |=, ^=, <<=, >>=
    PreInc,
    PreDec,
    PostInc,
    PostDec,
    Forall,  // forall (name : range) args[0]; the range is rangeName or args[1..2]
    Exists,
    Sum,
};

// True for the operators that assign: =, :=, +=, ..., ++ and --.
inline bool IsAssignmentOp(EXmlOp op) {
    return op == EXmlOp::Assign || op == EXmlOp::AddAssign || op == EXmlOp::SubAssign ||
           op == EXmlOp::MulAssign || op == EXmlOp::DivAssign || op == EXmlOp::ModAssign ||
           op == EXmlOp::OtherAssign || op == EXmlOp::PreInc || op == EXmlOp::PreDec ||
           op == EXmlOp::PostInc || op == EXmlOp::PostDec;
}

struct CXmlExpr {
    EXmlOp op = EXmlOp::Number;
    int64_t value = 0;
    std::string name;
    std::string rangeName;  // Forall / Exists over a named type
    std::vector<CXmlExpr> args;
    CSourcePos pos;    // first token
    CSourcePos opPos;  // the operator (equal to pos for leaves)
    int depth = 1;     // height of the tree below and including this node
};

enum class EXmlBaseType { Int, Bool, Clock, Chan, Named, Void, Other };

struct CXmlType {
    EXmlBaseType base = EXmlBaseType::Int;
    bool isConst = false;
    bool isBroadcast = false;
    bool isUrgent = false;
    bool isMeta = false;
    bool isHybrid = false;
    std::vector<CXmlExpr> range;  // int[lo,hi]: two bounds; otherwise empty
    std::string name;             // Named: the type's name; Other: the keyword
    CSourcePos pos;
};

struct CXmlDeclarator {
    std::string name;
    bool isReference = false;
    std::vector<CXmlExpr> dims;  // array sizes: [N] or [type]
    std::vector<CXmlExpr> init;  // the initialiser, if any
    bool initIsList = false;     // { ... }
    CSourcePos pos;
};

// One statement of a declaration or system text.
enum class EXmlStatement { Variables, Typedef, Instantiation, System };

struct CXmlStatement {
    EXmlStatement kind = EXmlStatement::Variables;
    CXmlType type;                       // Variables, Typedef
    std::vector<CXmlDeclarator> names;   // Variables, Typedef
    std::string name;                    // Instantiation: the new process name
    std::string templateName;            // Instantiation
    std::vector<CXmlExpr> args;          // Instantiation: the arguments
    std::vector<std::string> processes;  // System: the listed names
    std::vector<CSourcePos> processPos;  // System: their positions
    CSourcePos pos;
    CSourcePos templatePos;
};

struct CXmlParameter {
    CXmlType type;
    CXmlDeclarator declarator;
};

struct CXmlLocationSyntax {
    std::string id;
    std::string name;  // "" when the location has none
    bool urgent = false;
    bool committed = false;
    std::vector<CXmlExpr> invariant;  // zero or one expression
    std::vector<std::string> labels;  // names properties may use for the location
    CSourcePos pos;
    CSourcePos committedPos;
};

struct CXmlTransitionSyntax {
    std::string source;
    std::string target;
    std::vector<CXmlExpr> guard;    // zero or one expression
    std::vector<CXmlExpr> channel;  // zero or one channel expression
    bool send = false;
    CSourcePos syncPos;
    std::vector<CXmlExpr> updates;
    CSourcePos pos;
    CSourcePos sourcePos;
    CSourcePos targetPos;
    bool rejected = false;  // a label had an error or a select: already reported
};

struct CXmlTemplateSyntax {
    std::string name;
    CSourcePos pos;
    std::vector<CXmlParameter> parameters;
    std::vector<CXmlStatement> declarations;
    std::vector<CXmlLocationSyntax> locations;
    std::string init;
    CSourcePos initPos;
    std::vector<CXmlTransitionSyntax> transitions;
};

struct CXmlModelSyntax {
    std::vector<CXmlStatement> declarations;  // global
    std::vector<CXmlTemplateSyntax> templates;
    std::vector<CXmlStatement> system;  // instantiation and system texts
    CSourcePos pos;                     // the root element
};

}  // namespace tempa::compiler
