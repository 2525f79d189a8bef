#ifndef BENCH_MODELS_PROPERTY_TEXT_H
#define BENCH_MODELS_PROPERTY_TEXT_H

// Pieces of property and declaration texts shared by the generators.

#include <functional>
#include <string>

namespace models {

// "A[] not (p(1) and p(2)) and not (p(1) and p(3)) and ..." over every pair
// of 1..count: no two of them at once.
std::string neverTwo(int count, const std::function<std::string(int)>& predicate);

// "Name1 = Template(first); Name2 = Template(first + 1); ..." for count
// processes, and "system Name1, Name2, ...," followed by `others` (without
// its comma when empty) and ";".
std::string instances(const std::string& name, const std::string& templateName, int count, int first);
std::string systemLine(const std::string& name, int count, const std::string& others = "");

// prefix, the decimal number, suffix: numbered("P", 3, ".cs") is "P3.cs".
std::string numbered(const std::string& prefix, int number, const std::string& suffix = "");

} // namespace models

#endif
