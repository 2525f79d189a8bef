#ifndef PARSER_INITIALISER_EXCEPTION_H
#define PARSER_INITIALISER_EXCEPTION_H

#include "parser/parsed/expression.h"

#include <exception>

namespace VEKT {

// A fault in a variable initialiser found by the type checker: the message
// (a literal of the program, at most 255 characters kept) and the
// initialiser or element it is about. The checker catches it itself.
class InitialiserException : public std::exception {
public:
    InitialiserException(const expression_t& expression, const char* message);

    const expression_t& getExpression() const { return expression_; }
    const char* what() const noexcept override { return message_; }

private:
    expression_t expression_;
    char message_[256];
};

} // namespace VEKT

#endif
