/*
 * Each model loader hands its reader to loadModel(), which runs it through a SystemBuilder and
 * type-checks the whole system only when no error was recorded. parseExpression() follows the same
 * order with an ExpressionBuilder and checks only the expression it keeps.
 */
#include "parser/reading/Load.h"

#include "parser/reading/ErrorCollector.h"
#include "parser/building/ExpressionBuilder.h"
#include "parser/reading/Parser.h"
#include "parser/building/SystemBuilder.h"
#include "parser/reading/TextParser.h"
#include "parser/parsed/TimedAutomataSystem.h"
#include "parser/checking/TypeChecker.h"
#include "parser/reading/XMLReader.h"

namespace VEKT {

namespace {

// Reads a whole model with `read` (which is given a new builder over the
// system), then type-checks the system when reading recorded no error.
template <class Read>
bool loadModel(ErrorCollector* errors, TimedAutomataSystem* system, Read read)
{
    {
        // The builder has its own block, so it is destroyed before the type check starts.
        SystemBuilder builder(system);
        read(builder);
    }
    // Errors already in the collector before this call also skip the check.
    if (!errors->hasErrors()) {
        TypeChecker checker(system, errors);
        system->accept(checker);
    }
    // Errors the type check records make the result false.
    return !errors->hasErrors();
}

} // namespace

bool loadXMLBuffer(const std::string& document, ErrorCollector* errors, TimedAutomataSystem* system,
                   bool newSyntax)
{
    return loadModel(errors, system, [&](SystemBuilder& builder) {
        parseXMLBuffer(document, &builder, errors, newSyntax);
    });
}

bool loadXMLFile(const char* fileName, ErrorCollector* errors, TimedAutomataSystem* system,
                 bool newSyntax)
{
    return loadModel(errors, system, [&](SystemBuilder& builder) {
        parseXMLFile(fileName, &builder, errors, newSyntax);
    });
}

bool loadKPLBuffer(const char* text, ErrorCollector* errors, TimedAutomataSystem* system,
                   bool newSyntax)
{
    return loadModel(errors, system, [&](SystemBuilder& builder) {
        parseKPLBuffer(text, &builder, errors, newSyntax, PART_MODEL);
    });
}

bool loadKPLFile(FILE* file, ErrorCollector* errors, TimedAutomataSystem* system, bool newSyntax)
{
    return loadModel(errors, system, [&](SystemBuilder& builder) {
        parseKPLFile(file, &builder, errors, newSyntax);
    });
}

expression_t parseExpression(const char* text, ErrorCollector* errors, TimedAutomataSystem* system,
                             bool newSyntax)
{
    expression_t result;
    {
        ExpressionBuilder builder(system);
        parseKPLBuffer(text, &builder, errors, newSyntax, PART_EXPRESSION);
        // Only the first expression the builder holds is kept; with none, the result stays empty.
        if (!builder.getExpressions().empty())
            result = builder.getExpressions()[0];
    }
    // An empty result is never type-checked.
    if (!errors->hasErrors() && !result.empty()) {
        TypeChecker checker(system, errors);
        checker.checkSingleExpression(result);
    }
    return result;
}

} // namespace VEKT
