#ifndef MODEL_COMMON_BUILDER_H
#define MODEL_COMMON_BUILDER_H

#include "base/Handle.h"
#include "base/Object.h"
#include "model/compile/Compiler.h"
#include "model/code/Expression.h"
#include "model/code/Program.h"
#include "model/system/System.h"
#include "model/property/TCTLExpression.h"
#include "model/code/VariableTable.h"
#include "parser/checking/Interpreter.h"
#include "parser/parsed/TimedAutomataSystem.h"
#include "parser/parsed/expression.h"

#include <string>

// Compiles a type-checked parsed model into the engine model: the System
// with its processes, locations and edges, the VariableTable of every
// variable, the rows of the process-wide clock, channel and variable
// tables, and the one Program that holds all compiled code. Properties
// compiled later through the same builder see the model's variables and
// append their code to its Program.
//
// Compilation expects a model the type checker accepted; what it cannot
// compile throws Bug (the compiler's messages, "Invalid variable type",
// "Operation %d not supported.", "Cannot normalise constraint of this
// kind"); the tables throw RuntimeError at their limits (more than 65535
// locations, more clocks than a zone holds). Nothing is caught.
class CommonBuilder : public base::Object {
public:
    // Makes the deadlock predicate of a property over the compiled System.
    using DeadlockFactory = TCTLExpressionHandle (*)(System& system);

    // The largest zone dimension: the clocks with the reference clock (and
    // the time clock when the checker adds one).
    static constexpr int maxDimension = 255;

    // The parsed system must outlive the builder. Makes the VariableTable
    // with its root entry.
    explicit CommonBuilder(VEKT::TimedAutomataSystem* system);
    // Releases the program, the table and the system, then the cached
    // Constants that nothing holds any more.
    ~CommonBuilder() override;

    CommonBuilder(const CommonBuilder&) = delete;
    CommonBuilder& operator=(const CommonBuilder&) = delete;

    // Compiles the model once: fills ClockInfo, ChannelInfo and both
    // VariableInfo tables (which must be empty) and returns the System.
    // Its processes are not analysed (System::analyseProcesses).
    base::Handle<System> build();

    VEKT::TimedAutomataSystem* getTimedAutomataSystem() const { return parsed_; }
    // Null until build.
    const base::Handle<System>& getSystem() const { return system_; }
    const base::Handle<Program>& getProgram() const { return program_; }
    const base::Handle<VariableTable>& getVariableTable() const { return variables_; }
    // The clocks of the compiled model, the reference clock included (0
    // before build): the zone dimension before a time clock is added.
    int getClockCount() const { return clockCount_; }

    // Whether some edge may reset a clock to a value other than 0: an
    // assignment to a clock, in the edge's update or in the body of a
    // function it may call, whose value may be 1 or more by range analysis
    // (or has no known range).
    bool hasNonZeroClockReset() const;

    // A property (a state formula of the constraint class) as a
    // TCTLExpression over the compiled model; its code is appended to the
    // model's Program. Before build: Bug.
    TCTLExpressionHandle compileProperty(const VEKT::expression_t& expression);

    // Data predicates become adaptors over compiled code; comparisons with
    // clocks become ClockExprs (or, for !=, a disjunction of two);
    // conjunctions, disjunctions and negations are combined as such;
    // deadlock goes to the registered factory (without one: Bug "Operation
    // 526 not supported."); any other kind throws Bug "Operation %d not
    // supported.".
    TCTLExpressionHandle buildTCTLExpression(Variable* scope, VEKT::Interpreter& interpreter,
                                             Compiler& compiler, const VEKT::expression_t& expression);
    // One comparison with clocks, split into i - j ~ bound.
    TCTLExpressionHandle buildClockConstraint(Variable* scope, VEKT::Interpreter& interpreter,
                                              Compiler& compiler, const VEKT::expression_t& comparison);
    // The clock constraints of a guard or invariant: the conjunction of
    // its parts typed invariant or guard, or empty when it has none.
    static VEKT::expression_t getClockPart(const VEKT::expression_t& guard);

    // The factory the search library registers for deadlock; null clears it.
    static void setDeadlockFactory(DeadlockFactory factory);

private:
    // The shared Constant of a constant literal, else its value program.
    ExpressionHandle buildExpression(Compiler& compiler, const VEKT::expression_t& expression);
    void buildFrame(Variable* scope, const VEKT::argument_map_t& parameters, VEKT::Interpreter& interpreter,
                    Compiler& compiler, Process* process, const std::string& prefix, const VEKT::frame_t& frame);
    Variable* declareVariable(Variable* parent, VEKT::Interpreter& interpreter, const std::string& name,
                              const VEKT::type_t& type, const VEKT::symbol_t& symbol);
    void buildProcess(Variable* scope, const VEKT::process_t& process);
    void buildLocation(Variable* scope, VEKT::Interpreter& interpreter, Compiler& compiler, Process* process,
                       const VEKT::location_t& location);
    void buildTransitions(Variable* entry, VEKT::Interpreter& interpreter, Compiler& compiler, Process* process,
                          const VEKT::template_t& templ);
    Variable* resolveVariable(Variable* scope, VEKT::Interpreter& interpreter, const VEKT::expression_t& expression);
    void buildProgressMeasures(Compiler& compiler);

    VEKT::TimedAutomataSystem* parsed_;
    base::Handle<System> system_;
    base::Handle<VariableTable> variables_;
    base::Handle<Program> program_;
    Variable* root_;
    int clockCount_ = 0;
};

#endif
