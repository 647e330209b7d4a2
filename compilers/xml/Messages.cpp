#include "compilers/xml/Messages.h"

namespace tempa::compiler::xml {

namespace {

constexpr const char* kMessages[] = {
    "not a well-formed XML document: %s",
    "the root element is '%s', not 'nta'",
    "%s are not supported",
    "%s are not supported ('%s')",
    "label kind '%s' is ignored",
    "template without a name",
    "template '%s' is declared twice",
    "location without an id",
    "location id '%s' is used twice",
    "unknown location '%s'",
    "template '%s' has no initial location",
    "transition without a source or a target",
    "transition with a second '%s' label",
    "expected %s, found '%s'",
    "unterminated comment",
    "unexpected character '%s'",
    "number '%s' is out of range",
    "'%s' is not declared",
    "'%s' is already declared",
    "expression is not a constant",
    "'%s' is not a type",
    "the range [%s,%s] is empty",
    "initial value %s of '%s' is outside [%s,%s]",
    "expression is not linear",
    "division by zero",
    "integer overflow in a constant expression",
    "'%s' is not a value",
    "'%s' is not a channel",
    "'%s' is not an array",
    "'%s' takes %s indices",
    "index %s is outside the bounds of '%s'",
    "copies of this transition whose index lies outside '%s' are left out",
    "clock '%s' may only be compared or reset",
    "clock '%s' may only be reset to a constant",
    "an invariant must be a conjunction",
    "the invariant compares a clock with an expression over variable '%s'",
    "'%s' cannot be assigned",
    "an assignment label holds assignments, '++' and '--' only",
    "assignment inside an expression",
    "splitting this transition over the values of '%s' gives more than %s copies",
    "expression needs the value of '%s' after it was assigned",
    "the guard has more than %s disjuncts",
    "template '%s' takes %s arguments, %s given",
    "argument %s is outside the range of parameter '%s'",
    "argument for reference parameter '%s' must name a %s",
    "argument for parameter '%s' is not a channel of its kind",
    "'%s' is not a template",
    ("'%s' cannot be instantiated over all values of its parameters: '%s' has no bounded "
     "type"),
    "'%s' gives more than %s processes",
    "process '%s' is listed twice",
    "no system line",
    "'%s' is neither a template nor an instantiation",
    "more than %s %s",
    "'%s' is not an integer",
    "expression nested more than %s deep",
    "location name '%s' is used twice",
};
static_assert(sizeof(kMessages) / sizeof(kMessages[0]) == static_cast<int>(EMessage::Count));

constexpr const char* kConstructs[] = {
    "committed locations",
    "urgent channels",
    "functions",
    "arrays of integers",
    "arrays of clocks",
    "structs",
    "priorities",
    "select labels",
    "branchpoints",
    "imports",
    "partial instantiations",
    "progress measures",
    "gantt charts",
    "scalars",
    "double variables",
    "meta variables",
    "strings",
    "hybrid clocks",
    "bit operations on variables",
    "sum expressions",
    "quantifiers outside guards",
    "array initialisers",
    "reference parameters to arrays",
    "update functions",
};
static_assert(sizeof(kConstructs) / sizeof(kConstructs[0]) == static_cast<int>(EConstruct::Count));

constexpr const char* kWords[] = {
    "a name",
    "a type",
    "an expression",
    "the end of the expression",
    "the end of the synchronisation",
    "'!' or '?'",
    "end of text",
    "int",
    "void",
    "variables and clocks",
    "channels",
    "clock",
    "variable",
    "expression",
    "quantified values",
};
static_assert(sizeof(kWords) / sizeof(kWords[0]) == static_cast<int>(EWord::Count));

}  // namespace

const char* Word(EWord w) {
    return kWords[static_cast<int>(w)];
}

const char* MessageText(EMessage m) {
    return kMessages[static_cast<int>(m)];
}

const char* ConstructName(EConstruct c) {
    return kConstructs[static_cast<int>(c)];
}

}  // namespace tempa::compiler::xml
