#ifndef PARSER_DECLARATIONS_H
#define PARSER_DECLARATIONS_H

#include "parser/parsed/expression.h"
#include "parser/parsed/symbols.h"
#include "parser/parsed/type.h"

#include <list>
#include <set>
#include <string>

namespace VEKT {

class BlockStatement;

// A declared variable; the symbol's user data points at this record.
struct variable_t {
    symbol_t symbol;
    // Empty when the declaration has none.
    expression_t initialiser;
};

// A progress measure: the measure counts only where the guard holds.
struct progress_t {
    // Empty when the measure has no guard.
    expression_t guard;
    expression_t measure;
};

// A declared function; the symbol's user data points at this record. The
// record owns its body and cannot be copied.
struct function_t {
    function_t() = default;
    function_t(const function_t&) = delete;
    function_t& operator=(const function_t&) = delete;
    ~function_t();

    // Whether the body may change any symbol of `symbols`.
    bool changesAnyOf(const std::set<symbol_t>& symbols) const;

    // Its type is a function type over the parameter frame.
    symbol_t symbol;
    // The symbols the body may change.
    std::set<symbol_t> changes;
    std::list<variable_t> variables;
    // Owned; null until the builder has made the body.
    BlockStatement* body = nullptr;
};

// The declarations of one scope. Records are appended and never move, so
// symbols may point at them.
class declarations_t {
public:
    declarations_t() = default;
    declarations_t(const declarations_t&) = delete;
    declarations_t& operator=(const declarations_t&) = delete;
    virtual ~declarations_t();

    // Appends an empty function record, points `function` at it and
    // declares `name` in the frame with `type` and the record as user data.
    // Answers false when the frame itself already held the name; the
    // function is added all the same.
    bool addFunction(const type_t& type, const std::string& name, function_t*& function);

    // The scope in which the declarations are entered.
    frame_t frame;
    std::list<variable_t> variables;
    std::list<function_t> functions;
    std::list<progress_t> progress;
};

} // namespace VEKT

#endif
