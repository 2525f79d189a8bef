#ifndef PARSER_SYSTEM_BUILDER_H
#define PARSER_SYSTEM_BUILDER_H

#include "parser/building/ExpressionBuilder.h"
#include "parser/parsed/TimedAutomataSystem.h"
#include "parser/parsed/declarations.h"
#include "parser/parsed/symbols.h"
#include "parser/parsed/type.h"

#include <cstdint>
#include <string>
#include <vector>

namespace VEKT {

class BlockStatement;
class Statement;

// The deepest type a builder makes (see type_t::getDepth), through array
// dimensions and records, also across type names: far beyond any real
// model, and shallow enough for every recursive walk of a type.
constexpr int32_t MAX_TYPE_DEPTH = 1000;

// Fills a TimedAutomataSystem from the grammar actions of a whole model or
// of the element texts of an XML model: declarations, types, functions and
// their bodies, templates with locations and edges, instantiations and the
// system line. Expressions are built by the ExpressionBuilder part.
//
// A fault in the model is either recorded through the error collector (the
// operation completes) or thrown as TypeException (the grammar action
// ends); either way the type, fragment and block stacks keep the shape the
// grammar expects, so one fault gives one message and building goes on.
// After a syntax error operations may find their operands missing: nothing
// is ever read or removed below the bottom of a stack. An array or record
// type deeper than MAX_TYPE_DEPTH records "Type nested too deeply" once: a
// stand-in of base unknown takes its place, which declares nothing, and
// types built on the stand-in are the stand-in again, without another
// message.
class SystemBuilder : public ExpressionBuilder {
public:
    // `system` must outlive the builder.
    explicit SystemBuilder(TimedAutomataSystem* system);
    // Deletes the statement blocks of a function left open.
    ~SystemBuilder() override;
    SystemBuilder(const SystemBuilder&) = delete;
    SystemBuilder& operator=(const SystemBuilder&) = delete;

    // Types, type names, variables, initialisers, progress measures and
    // parameters.
    void pushNamedType(int prefix, const char* name, int rangeCount) override;
    void pushRecordType(int prefix, int fieldCount) override;
    void addRecordField(const char* name, int dimensions) override;
    void endRecordField() override;
    void defineTypeName(const char* name, int dimensions) override;
    void endTypeDefinition() override;
    void addVariableDecl(const char* name, int dimensions, int hasInitialiser) override;
    void endVariableDecl() override;
    void makeListInitialiser(int elementCount) override;
    void nameFieldInitialiser(const char* name) override;
    void addProgressDecl(int hasGuard) override;
    void addParameterDecl(const char* name, int isReference, int dimensions) override;
    void endParameterDecl() override;

    // Functions and their statements.
    void beginFunctionDecl(const char* name, int parameterCount) override;
    void endFunctionDecl() override;
    // Refuses a direct call of the function being defined.
    void beginCall(const char* function) override;
    void openBlock() override;
    void closeBlock() override;
    void addEmptyStatement() override;
    void openFor() override;
    void closeFor() override;
    void openWhile() override;
    void closeWhile() override;
    void openDoWhile() override;
    void closeDoWhile() override;
    void openIf() override;
    void elseBranch() override;
    void closeIf(int hasElse) override;
    // Record "Break statements are not supported" and "Continue statements
    // are not supported" (compilation has no code for them) and append the
    // statement all the same.
    void addBreak() override;
    void addContinue() override;
    void openSwitch() override;
    void closeSwitch() override;
    void openCase() override;
    void closeCase() override;
    void openDefault() override;
    void closeDefault() override;
    void addExpressionStatement() override;
    void addReturn(int hasValue) override;

    // Templates, locations and edges. A template may be declared inside
    // another one's declarations; ending it returns to the outer one.
    void beginTemplate(const char* name, int parameterCount) override;
    void endTemplate() override;
    void addLocationDecl(const char* name, int hasInvariant) override;
    void markCommitted(const char* location) override;
    void markUrgent(const char* location) override;
    void setInitialLocation(const char* location) override;
    void setGuard() override;
    void setSync(int direction) override;
    void setAssignment() override;
    void addTransitionDecl(const char* source, const char* target) override;

    // Instantiations, the system line and the rest.
    void beginInstance(const char* instance, const char* templateName) override;
    void endInstance(const char* instance, const char* templateName,
                     int argumentCount) override;
    void addSystemProcess(const char* process) override;
    void finishModel() override;
    void setBeforeUpdate() override;
    void setAfterUpdate() override;
    void beginPriorityOrder(const char* name) override;
    void addPrioritySame(const char* name) override;
    void addPriorityLower(const char* name) override;

private:
    // A type under construction and, for a record field, its name ("" when
    // it has none).
    struct TypeEntry {
        type_t type;
        std::string name;
    };

    // The template that was current when a template began, and its scope.
    struct OuterTemplate {
        template_t* templ;
        frame_t frame;
        int32_t labelBase;
    };

    // The type stack. Reading an empty stack gives void; popping it does
    // nothing.
    const type_t& topType() const;
    void pushType(const type_t& type, const std::string& name = std::string());
    void popType();

    // The top fragment, removed; the constant 0 when there is none.
    expression_t popFragment();

    // Prefix codes of the grammar applied to `type`; records "Invalid
    // prefix" and answers `type` for a code its base does not take. Arrays
    // carry the prefix down to their elements.
    type_t applyPrefix(int prefix, const type_t& type);
    // Wraps `type` in `dimensions` array levels, the sizes taken from the
    // top fragments (the last pushed innermost); the refused-type stand-in
    // when that would nest too deeply.
    type_t makeArrayType(const type_t& type, int dimensions);
    // An int element without a range, not constant, gets [-32767, 32767];
    // `keepMeta` keeps the meta bit on the ranged element.
    type_t withDefaultRange(const type_t& type, bool keepMeta) const;

    declarations_t& currentDeclarations();
    // Ends a function whose body a failed parse left open.
    void closeOpenFunction();
    BlockStatement* currentBlock() const;
    // Appends to the current block (deletes it when no function is open);
    // the statement is owned there, or deleted, also when this throws.
    void appendStatement(Statement* statement);
    // The last statement of the current block, or an empty statement when
    // it has none.
    Statement* takeLastStatement();
    // Pops the innermost block unless it is the function body, appending it
    // to the block around it.
    void closeInnerBlock();

    // A location of the current template.
    bool findLocation(const char* name, symbol_t& location) const;
    // The fragment positions the pending edge labels mark, -1 for a mark
    // outside the stack.
    int32_t pendingMark(int32_t mark) const;
    // Removes the fragments the pending labels mark and forgets the marks.
    void dropPendingLabels();
    // Removes every label fragment pushed since the last location or edge
    // that no location or edge took.
    void dropUnclaimedLabels();

    std::vector<TypeEntry> types;
    // Stands for types refused as too deep: of base unknown, and not the
    // unknown type itself.
    const type_t refusedType = type_t::unknownType().setPrefix(false, 0);
    frame_t parameters;
    function_t* currentFunction = nullptr;
    // The scope current when the function began.
    frame_t functionScope;
    template_t* currentTemplate = nullptr;
    std::vector<OuterTemplate> outerTemplates;
    // The open blocks of the current function body, innermost last; the
    // first is the body, owned by the function, the others are owned here
    // until they are closed.
    std::vector<BlockStatement*> blocks;
    // 1-based fragment positions of the labels of the edge being read, -1
    // when none.
    int32_t pendingGuard = -1;
    int32_t pendingSync = -1;
    int32_t pendingAssignment = -1;
    // The size of the fragment stack before the labels of the location or
    // edge being read: what lies above it when the location or edge is
    // declared belongs to it (an invariant on an edge, all but the last of
    // several invariants).
    int32_t labelBase = 0;
};

} // namespace VEKT

#endif
