/*
 * A test double for ParserBuilder, used by the reader and scanner tests. Each building call
 * formats its name and arguments into a string and hands it to record. record appends that string
 * to calls and the last position given through notePosition to positions, so the two vectors grow
 * together and stay index-aligned. namesType answers from typeNames, which the scanner tests
 * change to control which words read as type names. joined gives the blank-separated form the test
 * tables compare against.
 */
#ifndef TESTS_PARSER_RECORDING_BUILDER_H
#define TESTS_PARSER_RECORDING_BUILDER_H

#include "parser/reading/ErrorCollector.h"
#include "parser/building/ParserBuilder.h"
#include "parser/checking/TypeException.h"

#include <set>
#include <string>
#include <vector>

// A builder that records every call as "name(arguments)" and knows the
// usual type names. A call whose record equals `failOn` throws a
// TypeException after being recorded.
class RecordingBuilder : public VEKT::ParserBuilder {
public:
    // Records in call order, formatted like "pushNumber(5)": integers in decimal, texts unquoted,
    // arguments separated by commas with no blanks.
    std::vector<std::string> calls;
    // positions[i] is the position current when calls[i] was recorded. It holds the default value
    // until notePosition is first called.
    std::vector<VEKT::position_t> positions;
    // Words the scanner may turn into T_TYPENAME. The declaration rows in the other tests depend
    // on "int", "clock" and "chan" being here.
    std::set<std::string> typeNames{"int", "bool", "chan", "clock", "void"};
    // Empty by default. No record can equal an empty string, since every record ends in ')', so
    // nothing throws unless a test sets this.
    std::string failOn;
    VEKT::ErrorCollector* collector = nullptr;
    // The latest position from notePosition. Each report overwrites it, and it is never reset, so
    // it can lag behind calls made without a new report.
    VEKT::position_t position{};

    // Records are separated by single blanks with no trailing blank. An empty record gives "",
    // which is what the tables expect when nothing is built.
    std::string joined() const
    {
        std::string text;
        for (const std::string& call : calls)
            text += (text.empty() ? "" : " ") + call;
        return text;
    }

    void useErrorCollector(VEKT::ErrorCollector* errors) override { collector = errors; }
    void notePosition(const VEKT::position_t& at) override { position = at; }
    // A word counts as a type name only if it is in typeNames. ScannerTest shows that an active
    // keyword such as "system" never reaches this check.
    bool namesType(const char* name) override { return typeNames.count(name) != 0; }

// Each macro expands to an override that records the method name, produced by the # operator,
// followed by its arguments in parentheses. For example, RECORD_TEXT_INT(beginTemplate) called
// with ("P", 0) records "beginTemplate(P,0)".
#define RECORD0(name) \
    void name() override { record(#name "()"); }
#define RECORD_INT(name) \
    void name(int a) override { record(#name "(" + std::to_string(a) + ")"); }
#define RECORD_TEXT(name) \
    void name(const char* a) override { record(#name "(" + std::string(a) + ")"); }
#define RECORD_TEXT_INT(name) \
    void name(const char* a, int b) override \
    { record(#name "(" + std::string(a) + "," + std::to_string(b) + ")"); }
#define RECORD_TEXT_TEXT(name) \
    void name(const char* a, const char* b) override \
    { record(#name "(" + std::string(a) + "," + std::string(b) + ")"); }

    // Written out by hand because none of the macros takes three arguments. The same holds for
    // addVariableDecl, addParameterDecl and endInstance.
    void pushNamedType(int prefix, const char* name, int ranges) override
    {
        record("pushNamedType(" + std::to_string(prefix) + "," + name + "," + std::to_string(ranges) + ")");
    }
    void pushRecordType(int prefix, int fields) override
    {
        record("pushRecordType(" + std::to_string(prefix) + "," + std::to_string(fields) + ")");
    }
    RECORD_TEXT_INT(addRecordField)
    RECORD0(endRecordField)
    RECORD_TEXT_INT(defineTypeName)
    RECORD0(endTypeDefinition)
    void addVariableDecl(const char* name, int dimensions, int init) override
    {
        record("addVariableDecl(" + std::string(name) + "," + std::to_string(dimensions) + ","
               + std::to_string(init) + ")");
    }
    RECORD0(endVariableDecl)
    RECORD_INT(makeListInitialiser)
    RECORD_TEXT(nameFieldInitialiser)
    RECORD_INT(addProgressDecl)
    void addParameterDecl(const char* name, int reference, int dimensions) override
    {
        record("addParameterDecl(" + std::string(name) + "," + std::to_string(reference) + ","
               + std::to_string(dimensions) + ")");
    }
    RECORD0(endParameterDecl)
    RECORD_TEXT_INT(beginFunctionDecl)
    RECORD0(endFunctionDecl)
    RECORD_TEXT_INT(beginTemplate)
    RECORD0(endTemplate)
    RECORD_TEXT_INT(addLocationDecl)
    RECORD_TEXT(markCommitted)
    RECORD_TEXT(markUrgent)
    RECORD_TEXT(setInitialLocation)
    RECORD_TEXT_TEXT(addTransitionDecl)
    RECORD0(setGuard)
    RECORD_INT(setSync)
    RECORD0(setAssignment)
    RECORD0(openBlock)
    RECORD0(closeBlock)
    RECORD0(addEmptyStatement)
    RECORD0(openFor)
    RECORD0(closeFor)
    RECORD0(openWhile)
    RECORD0(closeWhile)
    RECORD0(openDoWhile)
    RECORD0(closeDoWhile)
    RECORD0(openIf)
    RECORD0(elseBranch)
    RECORD_INT(closeIf)
    RECORD0(addBreak)
    RECORD0(addContinue)
    RECORD0(openSwitch)
    RECORD0(closeSwitch)
    RECORD0(openCase)
    RECORD0(closeCase)
    RECORD0(openDefault)
    RECORD0(closeDefault)
    RECORD0(addExpressionStatement)
    RECORD_INT(addReturn)
    RECORD0(pushFalse)
    RECORD0(pushTrue)
    RECORD_TEXT(pushIdentifier)
    RECORD_INT(pushNumber)
    RECORD_TEXT(beginCall)
    RECORD_INT(endCall)
    RECORD_INT(addArgument)
    RECORD0(pushSubscript)
    RECORD0(pushPostIncrement)
    RECORD0(pushPreIncrement)
    RECORD0(pushPostDecrement)
    RECORD0(pushPreDecrement)
    RECORD_INT(pushAssignment)
    RECORD_INT(pushUnary)
    RECORD_INT(pushBinary)
    RECORD0(pushConditional)
    RECORD0(pushComma)
    RECORD_TEXT(pushFieldAccess)
    RECORD0(pushDeadlock)
    RECORD_TEXT_TEXT(beginInstance)
    void endInstance(const char* instance, const char* templ, int arguments) override
    {
        record("endInstance(" + std::string(instance) + "," + templ + "," + std::to_string(arguments) + ")");
    }
    RECORD_TEXT(addSystemProcess)
    RECORD0(finishModel)
    RECORD0(addQuit)
    void addProperty(int kind, int line) override
    {
        record("addProperty(" + std::to_string(kind) + "," + std::to_string(line) + ")");
    }
    RECORD0(setBeforeUpdate)
    RECORD0(setAfterUpdate)
    RECORD_TEXT(beginPriorityOrder)
    RECORD_TEXT(addPrioritySame)
    RECORD_TEXT(addPriorityLower)

#undef RECORD0
#undef RECORD_INT
#undef RECORD_TEXT
#undef RECORD_TEXT_INT
#undef RECORD_TEXT_TEXT

private:
    // The call is stored before failOn is compared. A refused call is therefore already in calls
    // and positions when the TypeException leaves for the reader.
    void record(const std::string& call)
    {
        calls.push_back(call);
        positions.push_back(position);
        if (call == failOn)
            throw VEKT::TypeException("%s", "refused by the builder");
    }
};

#endif
