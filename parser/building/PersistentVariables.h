#ifndef PARSER_PERSISTENT_VARIABLES_H
#define PARSER_PERSISTENT_VARIABLES_H

#include "parser/parsed/SystemVisitor.h"
#include "parser/parsed/symbols.h"

#include <set>

namespace VEKT {

// Collects the variables whose values are part of the state: every
// non-constant global or template variable (clocks and channels included)
// and every template parameter that is a reference or not constant.
// Reading one makes an expression non-constant; writing one is a side
// effect. Variables local to functions are not persistent.
class PersistentVariables : public SystemVisitor {
public:
    void visitVariable(variable_t& variable) override;
    void leaveTemplate(template_t& templ) override;

    const std::set<symbol_t>& get() const { return variables_; }

private:
    std::set<symbol_t> variables_;
};

} // namespace VEKT

#endif
