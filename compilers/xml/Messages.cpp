/*
 * Turns the enumerators into message words by using their numeric value as an index into two
 * parallel tables.
 */
#include "compilers/xml/Messages.h"

namespace tempa::compiler::xml {

namespace {

// Entry n belongs to enumerator n of EConstruct, so a new construct goes to the same place in both
// lists. The assertion below compares only the lengths: two swapped entries would still compile
// and name the wrong construct.
constexpr const char* kConstructs[] = {
    "committed locations",
    "urgent channels",
    "arrays of integers",
    "arrays of clocks",
    "priorities",
    "branchpoints",
    "imports",
    "progress measures",
    "gantt charts",
    "double variables",
    "strings",
    "hybrid clocks",
    "bit operations on variables",
    "reference parameters to arrays",
    "update functions",
    "clock rates",
    "power operators",
    "dynamic templates",
    "LSC templates",
    "structs as template parameters",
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

// Count is no valid argument here or in ConstructName, as it would read just past the table.
const char* Word(EWord w) {
    return kWords[static_cast<int>(w)];
}

const char* ConstructName(EConstruct c) {
    return kConstructs[static_cast<int>(c)];
}

}  // namespace tempa::compiler::xml
