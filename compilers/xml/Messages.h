#pragma once
// The words of the XML front end's messages (whose ids and templates are in
// compilers/core/Messages.h): the names of the constructs it rejects and the words the
// messages take as arguments, so that every text stands in one place.

namespace tempa::compiler::xml {

// The constructs the front end names when it rejects them.
enum class EConstruct {
    CommittedLocations,
    UrgentChannels,
    IntegerArrays,
    ClockArrays,
    Priorities,
    Branchpoints,
    Imports,
    ProgressMeasures,
    GanttCharts,
    Doubles,
    Strings,
    HybridClocks,
    BitOperations,
    ReferenceParametersToArrays,
    UpdateFunctions,
    ClockRates,
    PowerOperators,
    DynamicTemplates,
    LscTemplates,
    StructParameters,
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

// The name of construct c, plural ("committed locations").
const char* ConstructName(EConstruct c);
// Word w as messages use it ("a name", "end of text").
const char* Word(EWord w);

}  // namespace tempa::compiler::xml
