/*
 * Checks what VariableAccessCollector finds in expressions parsed against a fixed set of
 * declarations: the variables an expression may denote, the one variable it resolves to, the
 * variables an update reads, and those it surely writes. Each fixture helper parses the text with
 * the compiled declarations and runs one collector call into a fresh VariableSet. It then prints
 * the set's members in table order. The expected strings therefore list names in declaration
 * order, each followed by a space.
 */
#include "model/compile/VariableAccessCollector.h"

#include "tests/model/CompiledDeclarations.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

// The integer ranges drive the element sets below: i in [1, 2] picks c[1] and c[2], which print as
// #2 #3 because c[0] has id 1, and u in [0, 1] picks the first two elements of any array it
// indexes.
const char declarations[] =
    "chan c[4];\n" // ids 1 to 4
    "int[1, 2] i;\n"
    "int[-3, 9] k;\n"
    "int[0, 1] u;\n"
    "int x, y, z;\n"
    "bool b;\n"
    "int a[3];\n"
    "typedef struct { int f; int g[2]; } R;\n"
    "R r, s, t[2];\n";

class VariableAccess : public ::testing::Test {
protected:
    // The names of the set's members in table order, "#<id>" for a
    // channel element (an entry named by its parent's symbol alone).
    static std::string names(const VariableSet& variables)
    {
        std::ostringstream out;
        for (Variable* variable : variables) {
            // Channel elements carry no name of their own, so their constant value, the channel
            // id, is printed instead.
            if (variable->getName().empty())
                out << "#" << static_cast<ConstantVariable*>(variable)->getConstantValue() << " ";
            else
                out << variable->getName() << " ";
        }
        return out.str();
    }
    std::string reads(const std::string& text)
    {
        VariableSet variables;
        collector.collectReads(model.parse(text), variables);
        return names(variables);
    }
    std::string updateReads(const std::string& text)
    {
        VariableSet variables;
        collector.collectUpdateReads(model.parse(text), variables);
        return names(variables);
    }
    std::string writes(const std::string& text)
    {
        VariableSet variables;
        collector.collectWrites(model.parse(text), variables);
        return names(variables);
    }
    std::string resolved(const std::string& text)
    {
        Variable* variable = collector.resolve(model.parse(text));
        return variable ? variable->getName() : "none";
    }

    CompiledDeclarations model{declarations};
    VariableAccessCollector collector{model.interpreter, model.root};
};

// Although it goes through reads, each case lists what the whole expression may denote: k in [-3,
// 9] can reach every element of c, a conditional may denote either branch, an assignment denotes
// its left side, and x + y denotes nothing.
TEST_F(VariableAccess, MayDenote)
{
    struct Case {
        const char* text;
        const char* denoted;
    };
    for (const Case& test : std::vector<Case>{
             {"c[i]", "#2 #3 "},
             {"c[k]", "#1 #2 #3 #4 "},
             {"c[2]", "#3 "},
             {"b ? c[0] : c[3]", "#1 #4 "},
             {"r.g[u]", "r.g[0] r.g[1] "},
             {"t[u].f", "t[0].f t[1].f "},
             {"x = y", "x "},
             {"x + y", ""},
         })
        EXPECT_EQ(reads(test.text), test.denoted) << test.text;
}

// resolve gives a variable only when exactly one can be denoted: a[u] could be a[0] or a[1], a[1 +
// 1] folds to a[2], and a conditional resolves only when both branches name the same variable; ++x
// and x += 2 resolve to x while x++ resolves to none.
TEST_F(VariableAccess, Resolve)
{
    struct Case {
        const char* text;
        const char* variable;
    };
    for (const Case& test : std::vector<Case>{
             {"a[u]", "none"},
             {"a[1]", "a[1]"},
             {"a[1 + 1]", "a[2]"},
             {"t[1].g[0]", "t[1].g[0]"},
             {"b ? x : x", "x"},
             {"b ? x : y", "none"},
             {"x += 2", "x"},
             {"++x", "x"},
             {"x++", "none"},
         })
        EXPECT_EQ(resolved(test.text), test.variable) << test.text;
}

// Only the reads an update makes count: the assigned x is left out, the index u of a written a[u]
// is kept, and the struct assignment r = s reads s and each of its parts.
TEST_F(VariableAccess, ReadsOfUpdates)
{
    struct Case {
        const char* text;
        const char* read;
    };
    for (const Case& test : std::vector<Case>{
             // x itself is not read; the elements a[u] may denote are.
             {"x = y + a[u]", "u y a[0] a[1] "},
             {"x = y + a[k]", "k y a[0] a[1] a[2] "},
             {"r = s", "s s.f g s.g[0] s.g[1] "},
             {"b ? x : y", "b "},
             {"a[u] = x", "u x "},
             {"x++", "x "},
             {"!b", "b "},
         })
        EXPECT_EQ(updateReads(test.text), test.read) << test.text;
}

// Only writes made on every path count: a conditional gives x only when both branches write it,
// a[u] names no single element, and of && and || only the left operand, which is always evaluated,
// contributes.
TEST_F(VariableAccess, SureWrites)
{
    struct Case {
        const char* text;
        const char* written;
    };
    for (const Case& test : std::vector<Case>{
             {"b ? (x = 1) : (x = 2)", "x "},
             {"b ? (x = 1) : (y = 1)", ""},
             {"r = s", "r r.f g r.g[0] r.g[1] "},
             {"x++", "x "},
             {"a[u] = 1", ""},
             {"a[1] = 1", "a[1] "},
             {"x = (y = 2)", "x y "},
             {"(x = 1) > 0 && (y = 1) > 0", "x "},
             {"(x = 1) > 0 || (y = 1) > 0", "x "},
             {"-(z = 3)", "z "},
         })
        EXPECT_EQ(writes(test.text), test.written) << test.text;
}

} // namespace
