#pragma once
// The syntax tree of an XML model: what the document reader and the parser of the
// declaration and label texts produce, before any name is resolved. Every node keeps
// the source position of its first token (and of its operator where it has one), so
// that the elaboration can report at the right place.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "compilers/core/Network.h"

namespace tempa::compiler::xml {

enum class EOp {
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
    Min,  // a <? b
    Max,  // a >? b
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
inline bool IsAssignmentOp(EOp op) {
    return op == EOp::Assign || op == EOp::AddAssign || op == EOp::SubAssign ||
           op == EOp::MulAssign || op == EOp::DivAssign || op == EOp::ModAssign ||
           op == EOp::OtherAssign || op == EOp::PreInc || op == EOp::PreDec || op == EOp::PostInc ||
           op == EOp::PostDec;
}

struct CExpr {
    EOp op = EOp::Number;
    int64_t value = 0;
    std::string name;
    std::string rangeName;  // Forall / Exists over a named type
    std::vector<CExpr> args;
    CSourcePos pos;    // first token
    CSourcePos opPos;  // the operator (equal to pos for leaves)
    int depth = 1;     // height of the tree below and including this node
};

enum class EBaseType { Int, Bool, Clock, Chan, Named, Void, Struct, Other };

struct CStructField;

struct CType {
    EBaseType base = EBaseType::Int;
    bool isConst = false;
    bool isBroadcast = false;
    bool isUrgent = false;
    bool isMeta = false;
    bool isHybrid = false;
    std::vector<CExpr> range;  // int[lo,hi]: two bounds; otherwise empty
    std::string name;          // Named: the type's name; Other: the keyword
    // Struct: the fields in declaration order, shared by the copies of the type.
    std::shared_ptr<const std::vector<CStructField>> fields;
    CSourcePos pos;
};

struct CDeclarator {
    std::string name;
    bool isReference = false;
    std::vector<CExpr> dims;  // array sizes: [N] or [type]
    std::vector<CExpr> init;  // the initialiser, if any; a list's elements in row-major order
    bool initIsList = false;  // { ... } (nested braces flattened)
    CSourcePos pos;
};

// One statement of a declaration or system text.
enum class EStatement { Variables, Typedef, Instantiation, System, Function };

struct CFunctionSyntax;

struct CParameter {
    CType type;
    CDeclarator declarator;
};

struct CStatement {
    EStatement kind = EStatement::Variables;
    CType type;                          // Variables, Typedef
    std::vector<CDeclarator> names;      // Variables, Typedef
    std::string name;                    // Instantiation: the new process name
    std::string templateName;            // Instantiation
    std::vector<CExpr> args;             // Instantiation: the arguments
    std::vector<CParameter> parameters;  // Instantiation: "Q(const id_t j) = T(1, j);"
    std::vector<std::string> processes;  // System: the listed names
    std::vector<CSourcePos> processPos;  // System: their positions
    CSourcePos pos;
    CSourcePos templatePos;
    std::shared_ptr<const CFunctionSyntax> function;  // Function
};

// One field of a struct: "int[0,3] a" or "S inner[2]".
struct CStructField {
    CType type;
    CDeclarator declarator;
};

// A statement of a function body.
enum class EStmt {
    Empty,     // ";"
    Block,     // { kids... }
    Local,     // a declaration of local variables: decl
    Expr,      // exprs[0];
    If,        // if (exprs[0]) kids[0] [else kids[1]]
    For,       // for (kids[0]; exprs[0]; exprs[1..]) kids[1]; kids[0] may be Empty
    ForRange,  // for (name : type) kids[0]
    While,     // while (exprs[0]) kids[0]
    DoWhile,   // do kids[0] while (exprs[0]);
    Return,    // return [exprs[0]];
    Break,
    Continue,
};

struct CStmt {
    EStmt kind = EStmt::Empty;
    std::vector<CStmt> kids;
    std::vector<CExpr> exprs;
    std::vector<CStatement> decl;  // Local: one Variables statement
    std::string name;              // ForRange: the bound name
    CType type;                    // ForRange: its type
    CSourcePos pos;
};

// "type name(parameters) { body }".
struct CFunctionSyntax {
    CType result;
    std::string name;
    std::vector<CParameter> parameters;
    CStmt body;  // a Block
    CSourcePos pos;
};

struct CLocationSyntax {
    std::string id;
    std::string name;  // "" when the location has none
    bool urgent = false;
    bool committed = false;
    std::vector<CExpr> invariant;     // zero or one expression
    std::vector<std::string> labels;  // names properties may use for the location
    CSourcePos pos;
};

// One binding of a select label: name : type.
struct CSelectSyntax {
    std::string name;
    CType type;
    CSourcePos pos;
};

struct CTransitionSyntax {
    std::string source;
    std::string target;
    std::vector<CSelectSyntax> selects;  // the select label's bindings, in order
    std::vector<CExpr> guard;            // zero or one expression
    std::vector<CExpr> channel;          // zero or one channel expression
    bool send = false;
    CSourcePos syncPos;
    std::vector<CExpr> updates;
    CSourcePos pos;
    CSourcePos sourcePos;
    CSourcePos targetPos;
    bool rejected = false;  // a label had an error: already reported
};

struct CTemplateSyntax {
    std::string name;
    CSourcePos pos;
    std::vector<CParameter> parameters;
    std::vector<CStatement> declarations;
    std::vector<CLocationSyntax> locations;
    std::string init;
    CSourcePos initPos;
    std::vector<CTransitionSyntax> transitions;
};

struct CModelSyntax {
    std::vector<CStatement> declarations;  // global
    std::vector<CTemplateSyntax> templates;
    std::vector<CStatement> system;  // instantiation and system texts
    CSourcePos pos;                  // the root element
};

}  // namespace tempa::compiler::xml
