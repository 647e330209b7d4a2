#pragma once
// The message texts of the XML front end: one table of "%s" templates (filled with
// FormatText), one of the names of the constructs it rejects and one of the words the
// messages take as arguments, so that every text stands in one place.

namespace tempa::compiler::xml {

enum class EMessage {
    NotWellFormed,
    RootNotNta,
    Unsupported,
    UnsupportedNamed,
    LabelIgnored,
    TemplateWithoutName,
    TemplateTwice,
    LocationWithoutId,
    LocationIdTwice,
    UnknownLocation,
    NoInitialLocation,
    TransitionEnds,
    LabelTwice,
    Expected,
    UnterminatedComment,
    BadCharacter,
    NumberRange,
    Undeclared,
    Redeclared,
    NotConstant,
    NotType,
    EmptyRange,
    InitOutOfRange,
    NotLinear,
    DivisionByZero,
    Overflow,
    NotValue,
    NotChannel,
    NotArray,
    IndexCount,
    IndexRange,
    IndexCopiesDropped,
    ClockInValue,
    ClockResetNotConstant,
    InvariantDisjunction,
    InvariantClockVariable,
    NotAssignable,
    NotUpdate,
    AssignInExpression,
    SplitTooLarge,
    ValueAfterAssignment,
    GuardTooLarge,
    ArgumentCount,
    ArgumentRange,
    ArgumentReference,
    ArgumentChannelKind,
    NotTemplate,
    ImplicitParameter,
    TooManyProcesses,
    ProcessTwice,
    NoSystemLine,
    UnknownProcess,
    TooMany,
    NotInteger,
    TooDeep,
    LocationNameTwice,
    Count
};

// The constructs the front end names when it rejects them.
enum class EConstruct {
    CommittedLocations,
    UrgentChannels,
    Functions,
    IntegerArrays,
    ClockArrays,
    Structs,
    Priorities,
    Select,
    Branchpoints,
    Imports,
    PartialInstantiations,
    ProgressMeasures,
    GanttCharts,
    Scalars,
    Doubles,
    MetaVariables,
    Strings,
    HybridClocks,
    BitOperations,
    Sums,
    Quantifiers,
    ArrayInitialisers,
    ReferenceParametersToArrays,
    UpdateFunctions,
    Count
};

// Words that messages take as arguments.
enum class EWord {
    AName,
    AType,
    AnExpression,
    EndOfExpression,
    EndOfSynchronisation,
    SendOrReceive,
    EndOfText,
    Int,
    Void,
    VariablesAndClocks,
    Channels,
    Clock,
    Variable,
    Expression,
    QuantifiedValues,
    Count
};

// The "%s" template of message m.
const char* MessageText(EMessage m);
// The name of construct c, plural ("committed locations").
const char* ConstructName(EConstruct c);
// Word w as messages use it ("a name", "end of text").
const char* Word(EWord w);

}  // namespace tempa::compiler::xml
