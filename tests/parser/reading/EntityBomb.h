#ifndef TESTS_PARSER_READING_ENTITY_BOMB_H
#define TESTS_PARSER_READING_ENTITY_BOMB_H

#include <string>

namespace testing_xml {

// A document type declaration of ten entities e0 to e9, each ten times the
// one before: &e9; stands for 10^10 characters.
inline std::string expansionBombDoctype()
{
    std::string subset = "<!ENTITY e0 \"int a;\">";
    for (int k = 1; k < 10; ++k) {
        subset += "<!ENTITY e" + std::to_string(k) + " \"";
        for (int copy = 0; copy < 10; ++copy)
            subset += "&e" + std::to_string(k - 1) + ";";
        subset += "\">";
    }
    return "<!DOCTYPE nta [" + subset + "]>";
}

} // namespace testing_xml

#endif
