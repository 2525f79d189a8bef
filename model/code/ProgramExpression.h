#ifndef MODEL_PROGRAM_EXPRESSION_H
#define MODEL_PROGRAM_EXPRESSION_H

#include "model/code/Expression.h"
#include "model/code/Program.h"

// A compiled expression: the code of a Program from a start word.
class ProgramExpression : public Expression {
public:
    ProgramExpression(base::Handle<Program> program, int start) : program_(std::move(program)), start_(start) {}

    Program* getProgram() const { return program_.get(); }
    int getStart() const { return start_; }

    // Visits nothing: visitors never look into compiled code.
    void accept(ExpressionVisitor&) override {}
    // Program::run from the start word.
    int evaluate(PublicState& state) override { return program_->run(state, start_); }
    // Program::mayFail from the start word.
    bool mayFail() const override { return program_->mayFail(start_); }

private:
    base::Handle<Program> program_;
    int start_;
};

#endif
