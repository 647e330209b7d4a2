/*
 * Turns a message id into its English text, for errors, warnings and notices about expressions,
 * networks, TChecker text, properties, XML models and files. One constant table holds a row per
 * id, and the id's numeric value is the row's index, so a lookup is a single array access with no
 * search and no state that changes. That shortcut holds only while table and enumeration agree, so
 * two compile-time checks compare their length and their order and stop the build on a mismatch.
 * The texts come back as templates with their placeholders still in them; filling them in is left
 * to the caller's side.
 */
#include "compilers/core/Messages.h"

#include <cassert>
#include <cstddef>

namespace tempa::compiler {

namespace {

// Pairs a text with the id it belongs to. The lookup could do without the id, since the position
// alone selects the row; it is stored so that the compiler can prove that the position is right.
// Without it, a row inserted in the wrong place would shift the texts after it and give wrong
// messages with nothing to show for it.
struct CMessageRow {
    // Read by InOrder during compilation; MessageText does not look at it. It must equal the row's
    // own index, so a new enumerator needs its row at the same place in the table as in EMessage,
    // not simply at the end of the section that suits its wording.
    EMessage id;
    // A string literal with between none and five placeholders, each written %s even where the
    // value is a number, as in a range %s..%s. Placeholders carry no numbers, so their order alone
    // tells which value goes where: TooMany, "more than %s %s", wants the limit first and the noun
    // second. A rewording that swaps two of them has to be matched where the arguments are
    // supplied. The sentence around a placeholder also limits what fits: Unsupported needs a
    // plural noun, ArgumentReference a noun that can follow "a". QuantifiedRangeTooLarge has its
    // limit written into the text, so that number does not follow a change elsewhere.
    const char* text;
};

// In the order of EMessage, which InOrder checks at compile time.
constexpr CMessageRow kMessages[] = {
    // Expressions (TChecker text and properties)
    {EMessage::SyntaxUnexpected, "syntax error: unexpected '%s'"},
    {EMessage::SyntaxUnexpectedEnd, "syntax error: unexpected end of text"},
    {EMessage::SyntaxExpectedBefore, "syntax error: expected '%s' before '%s'"},
    {EMessage::SyntaxStrayCharacter, "syntax error: stray character '%s'"},
    {EMessage::OperatorUnsupported, "operator '%s' is not supported"},
    {EMessage::IntegerTooLarge, "integer constant '%s' is too large"},
    {EMessage::StatementUnsupported, "statement '%s' is not supported"},
    {EMessage::UnknownName, "unknown name '%s'"},
    {EMessage::ProductOfVariables, "non-linear expression '%s': a product of two variables"},
    {EMessage::DivisionOfVariable, "'%s' of a variable is not supported (in '%s')"},
    {EMessage::DivisionByZeroIn, "division by zero in '%s'"},
    {EMessage::NotIntegerExpression, "'%s' cannot be used as an integer expression"},
    {EMessage::NotConstantExpression, "'%s' is not a constant expression"},
    {EMessage::NotComparison, "'%s' is not a comparison"},
    {EMessage::UnsupportedInCondition, "%s in a %s is not supported"},
    {EMessage::QuantifierOutsideProperty, "quantifier '%s' is only allowed in properties"},
    {EMessage::AssignmentInsideExpression, "assignment '%s' inside an expression"},
    // Analysis of the network
    {EMessage::NoProcess, "the model has no process"},
    {EMessage::ProcessWithoutLocation, "process '%s' has no location"},
    {EMessage::ProcessWithoutInitial, "process '%s' has no initial location"},
    {EMessage::InitialOutsideRange, "initial value %s of '%s' is outside its range %s..%s"},
    {EMessage::AssignmentOutsideRange, "assigned value %s of '%s' is outside its range %s..%s"},
    {EMessage::AssignmentMayLeaveRange,
     "assignment to '%s' can give %s..%s, outside its range %s..%s"},
    {EMessage::VariableRangeEmpty, "'%s' has an empty range %s..%s"},
    {EMessage::TwoClocksCompared,
     "constraint '%s' compares two clocks; a clock constraint compares one clock with a constant"},
    {EMessage::ClocksAndVariablesMixed, "constraint '%s' mixes clocks and integer variables"},
    {EMessage::ClockCoefficient,
     "clock constraint '%s' must compare one clock with a constant (coefficient 1)"},
    {EMessage::ClockNotEqual, "'!=' on clock '%s' is not supported"},
    {EMessage::GuardAlwaysFalse, "guard '%s' is always false: the edge is left out"},
    {EMessage::InvariantAlwaysFalse, "invariant '%s' is always false"},
    {EMessage::ClockAssignedExpression,
     "clock '%s' is assigned a non-constant expression; a clock can only be reset to a constant"},
    {EMessage::ClockResetNegative, "clock '%s' is reset to the negative constant %s"},
    {EMessage::AssignmentReadsClock, "assignment to '%s' reads clock '%s'"},
    {EMessage::ClockShared,
     "clock '%s' is used by processes '%s' and '%s'; only the zone graph checks a model with a "
     "clock shared by processes"},
    {EMessage::UrgentClockGuard,
     "a transition on urgent channel '%s' has the clock guard '%s'; a guard on an urgent channel "
     "compares no clocks"},
    {EMessage::ClockUnused,
     "clock '%s' is used by no process; it is tracked in the first process so that properties can "
     "read it"},
    {EMessage::BroadcastReceivedTwice,
     "process '%s' receives on broadcast channel '%s' on more than one edge"},
    {EMessage::MissableCommittedReceiver,
     "broadcast channel '%s' is received in committed location '%s' and sent outside committed "
     "locations; such a broadcast needs a committed receiver to join, which a broadcast that "
     "receivers may miss cannot ensure"},
    {EMessage::BroadcastCopiesTooMany,
     "broadcast channel '%s' needs more than %s copies for the receivers that may miss it"},
    {EMessage::ConstantTooLarge, "constant %s does not fit in 32 bits"},
    {EMessage::UnknownChannelNumber, "edge refers to channel number %s, which does not exist"},
    {EMessage::UnknownLocationNumber,
     "edge refers to location number %s, which process '%s' does not have"},
    {EMessage::UnknownVariableNumber, "reference to variable number %s, which does not exist"},
    // TChecker text
    {EMessage::DeclarationExpected, "syntax error: expected a declaration 'kind:...'"},
    {EMessage::UnknownDeclaration, "unknown declaration '%s'"},
    {EMessage::DeclarationForm, "'%s' declaration needs the form %s"},
    {EMessage::InvalidName, "'%s' is not a valid name"},
    {EMessage::NotInteger, "'%s' is not an integer"},
    {EMessage::Redeclared, "'%s' is already declared"},
    {EMessage::ClockArraySize, "clock arrays (size %s) are not supported"},
    {EMessage::IntegerArraySize, "integer arrays (size %s) are not supported"},
    {EMessage::UnknownProcess, "unknown process '%s'"},
    {EMessage::ProcessHasNoLocation, "process '%s' has no location '%s'"},
    {EMessage::UndeclaredEvent, "undeclared event '%s'"},
    {EMessage::SecondInitialLocation, "process '%s' has more than one initial location"},
    {EMessage::AttributeIgnored, "attribute '%s' is ignored"},
    {EMessage::ArrayUse, "arrays are not supported ('%s')"},
    {EMessage::NotVariable, "'%s' is not a variable"},
    {EMessage::SyncItemForm, "synchronisation item '%s' must have the form process@event"},
    {EMessage::WeakSync, "weak synchronisation ('?') is not supported (in '%s')"},
    {EMessage::SyncTooShort, "a synchronisation vector needs two processes"},
    {EMessage::SyncTooManyCopies,
     "synchronisation vector '%s' stands for %s combinations of edges, more than %s"},
    {EMessage::SyncProcessTwice, "synchronisation vector names process '%s' twice"},
    {EMessage::AssignTarget, "the target of an assignment must be a variable or a clock, not '%s'"},
    {EMessage::AssignOperator, "assignment operator '%s' is not supported"},
    {EMessage::UnbalancedBraces, "syntax error: unbalanced '{' or '}'"},
    {EMessage::CallUse, "function call '%s' is not supported"},
    {EMessage::NotSupported, "'%s' is not supported"},
    // Properties
    {EMessage::NoQuantifier,
     "a property starts with 'E<>', 'A[]', 'A<>' or 'E[]', or is 'p --> q'"},
    {EMessage::LeadsTo, "a property has at most one '-->'"},
    {EMessage::Deadlock, "'deadlock' is supported in 'E<>' and 'A[]' properties only"},
    {EMessage::NoLocationOrLabel, "process '%s' has no location or label '%s'"},
    {EMessage::AtomTwoVariables,
     "'%s' compares more than one variable or clock; an atom compares one with a constant"},
    {EMessage::AtomClockCoefficient, "'%s': a clock is compared with a constant (coefficient 1)"},
    {EMessage::TooManyTerms, "the property has more than %s terms in disjunctive normal form"},
    {EMessage::TypeWithoutValues, "type '%s' has no values"},
    {EMessage::QuantifiedRangeTooLarge, "quantifier over '%s' has more than 65534 values"},
    {EMessage::UnknownType, "unknown type '%s'"},
    {EMessage::ConditionalInProperty,
     "conditional expressions ('?:') are not supported in properties"},
    {EMessage::ClockAsCondition, "clock '%s' cannot be used as a condition"},
    {EMessage::LocationNotValue, "'%s' is a location, not a value"},
    {EMessage::UnclosedComment, "unterminated comment '/*'"},
    {EMessage::NotSupportedInProperty, "'%s' is not supported in properties"},
    {EMessage::IndexNotConstant,
     "index '%s' of '%s' is not a constant; a property names array elements by constant indices"},
    // XML
    {EMessage::NotWellFormed, "not a well-formed XML document: %s"},
    {EMessage::RootNotNta, "the root element is '%s', not 'nta'"},
    {EMessage::Unsupported, "%s are not supported"},
    {EMessage::UnsupportedNamed, "%s are not supported ('%s')"},
    {EMessage::LabelIgnored, "label kind '%s' is ignored"},
    {EMessage::TemplateWithoutName, "template without a name"},
    {EMessage::TemplateTwice, "template '%s' is declared twice"},
    {EMessage::LocationWithoutId, "location without an id"},
    {EMessage::LocationIdTwice, "location id '%s' is used twice"},
    {EMessage::UnknownLocation, "unknown location '%s'"},
    {EMessage::NoInitialLocation, "template '%s' has no initial location"},
    {EMessage::TransitionEnds, "transition without a source or a target"},
    {EMessage::LabelTwice, "transition with a second '%s' label"},
    {EMessage::Expected, "expected %s, found '%s'"},
    {EMessage::UnterminatedComment, "unterminated comment"},
    {EMessage::BadCharacter, "unexpected character '%s'"},
    {EMessage::NumberRange, "number '%s' is out of range"},
    {EMessage::Undeclared, "'%s' is not declared"},
    {EMessage::NotConstant, "expression is not a constant"},
    {EMessage::NotType, "'%s' is not a type"},
    {EMessage::EmptyRange, "the range [%s,%s] is empty"},
    {EMessage::InitOutOfRange, "initial value %s of '%s' is outside [%s,%s]"},
    {EMessage::NotLinear, "expression is not linear"},
    {EMessage::DivisionByZero, "division by zero"},
    {EMessage::Overflow, "integer overflow in a constant expression"},
    {EMessage::NotValue, "'%s' is not a value"},
    {EMessage::NotChannel, "'%s' is not a channel"},
    {EMessage::NotArray, "'%s' is not an array"},
    {EMessage::IndexCount, "'%s' takes %s indices"},
    {EMessage::IndexRange, "index %s is outside the bounds of '%s'"},
    {EMessage::IndexCopiesDropped,
     "copies of this transition whose index lies outside '%s' are left out"},
    {EMessage::ClockInValue, "clock '%s' may only be compared or reset"},
    {EMessage::ClockResetNotConstant, "clock '%s' may only be reset to a constant"},
    {EMessage::InvariantDisjunction, "an invariant must be a conjunction"},
    {EMessage::InvariantClockVariable,
     "the invariant compares a clock with an expression over variable '%s'"},
    {EMessage::ArrayInitialiserSize, "'%s' has %s elements, its initialiser %s"},
    {EMessage::NotAssignable, "'%s' cannot be assigned"},
    {EMessage::NotUpdate, "an assignment label holds assignments, '++' and '--' only"},
    {EMessage::AssignInExpression, "assignment inside an expression"},
    {EMessage::SplitTooLarge,
     "splitting this transition over the values of '%s' gives more than %s copies"},
    {EMessage::ValueAfterAssignment, "expression needs the value of '%s' after it was assigned"},
    {EMessage::GuardTooLarge, "the guard has more than %s disjuncts"},
    {EMessage::ArgumentCount, "template '%s' takes %s arguments, %s given"},
    {EMessage::ArgumentRange, "argument %s is outside the range of parameter '%s'"},
    {EMessage::ArgumentReference, "argument for reference parameter '%s' must name a %s"},
    {EMessage::ArgumentChannelKind, "argument for parameter '%s' is not a channel of its kind"},
    {EMessage::NotTemplate, "'%s' is not a template"},
    {EMessage::ImplicitParameter,
     "'%s' cannot be instantiated over all values of its parameters: '%s' has no bounded type"},
    {EMessage::TooManyProcesses, "'%s' gives more than %s processes"},
    {EMessage::ProcessTwice, "process '%s' is listed twice"},
    {EMessage::NoSystemLine, "no system line"},
    {EMessage::NotTemplateOrProcess, "'%s' is neither a template nor an instantiation"},
    {EMessage::TooMany, "more than %s %s"},
    {EMessage::TooDeep, "expression nested more than %s deep"},
    {EMessage::LocationNameTwice, "location name '%s' is used twice"},
    {EMessage::SplitJumpTooLarge,
     "splitting the transition %s over the values of '%s' gives %s copies, more than %s"},
    {EMessage::NotFunction, "'%s' is not a function"},
    {EMessage::FunctionRecursive, "function '%s' calls itself; recursion is not supported"},
    {EMessage::FunctionArgumentCount, "function '%s' takes %s arguments, %s given"},
    {EMessage::FunctionNoReturn, "function '%s' ends without returning a value"},
    {EMessage::FunctionNoValue, "function '%s' returns no value"},
    {EMessage::LoopBound, "this loop does not end within %s rounds"},
    {EMessage::StepsTooMany, "the functions of this transition take more than %s steps"},
    {EMessage::ReadOnlyAssignment,
     "'%s' is assigned where only reading is allowed (a guard, an invariant, a synchronisation)"},
    {EMessage::OutsideLoop, "'%s' outside a loop"},
    {EMessage::NotStruct, "'%s' is not a struct"},
    // Reading and writing files
    {EMessage::CannotRead, "cannot read the file"},
    {EMessage::UnknownFormat,
     "unknown model format '%s'; the model compiler reads TChecker text (.txt, .tck)"},
    {EMessage::CannotWrite, "cannot write the compiled model '%s'"},
    {EMessage::CannotWritePicture, "cannot write the picture '%s'"},
    {EMessage::NoCompiledModel, "'%s' holds no compiled model; compile the model first"},
    {EMessage::ModelSourceNotProperty,
     "this is a model source, not a property source; compile it with the model compiler and write "
     "its properties in '%s'"},
    {EMessage::QueryNotCompiled, "query '%s' of the model is left out: %s"},
};

// Walks the ids from 0 up to Count and compares each with the id stored at that index. It has to
// be constexpr, and the table too, because its result feeds a static_assert. If the first two rows
// were swapped, index 0 would hold SyntaxUnexpectedEnd, whose value is 1, and the function would
// return false at once.
constexpr bool InOrder() {
    // Count bounds the loop, not the table's length, so rows beyond Count would go unnoticed here;
    // the length check below covers those. With too few rows, the index would run past the array,
    // which a constant expression may not do, so the compiler rejects that too.
    for (int i = 0; i < static_cast<int>(EMessage::Count); ++i)
        if (kMessages[i].id != static_cast<EMessage>(i)) return false;
    // Getting here means that index and id agree throughout. This also rules out duplicate rows,
    // since one id cannot equal two indices, and gaps in the numbering of EMessage, since no row
    // could name the missing value.
    return true;
}
// Dividing the size of the array by the size of one row gives the number of rows. Count must
// therefore stay the last enumerator, with a value equal to the number of real messages; an
// enumerator placed after it would have no row and could not be looked up.
static_assert(sizeof(kMessages) / sizeof(kMessages[0]) ==
              static_cast<std::size_t>(EMessage::Count));
// Catches what the length check cannot see: the right number of rows in the wrong order. To add a
// message, put the enumerator and its row at matching positions in the same change; to remove or
// move one, do the same on both sides, otherwise the build stops here or at the check above.
static_assert(InOrder(), "kMessages must list every EMessage in order");

}  // namespace

// Returns the text of m as a pointer to a string literal. The literal lives as long as the
// program, so the caller neither frees nor copies it to keep it. UnknownName, for example, yields
// "unknown name '%s'", with the name still to be put in.
const char* MessageText(EMessage m) {
    // EMessage{} is the value zero, thus the first message, so the lower bound catches a negative
    // number cast to the enumeration. The upper bound is strict because Count is a number of rows
    // and not a message. A build with NDEBUG drops the assert, so passing a real message remains
    // the caller's duty.
    assert(m >= EMessage{} && m < EMessage::Count);
    // EMessage is a scoped enumeration and does not convert to an index by itself, hence the cast.
    // The compile-time checks are what make this index pick the row whose id is m.
    return kMessages[static_cast<int>(m)].text;
}

}  // namespace tempa::compiler
