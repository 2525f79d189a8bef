/*
 * Assembles property, instantiation and system texts by string concatenation from numbered names.
 */
#include "bench/models/PropertyText.h"

namespace models {

std::string neverTwo(int count, const std::function<std::string(int)>& predicate)
{
    std::string text = "A[] ";
    for (int i = 1; i <= count; ++i) {
        for (int j = i + 1; j <= count; ++j) {
            // The text passes the 4 characters of "A[] " once the first pair is written, so only
            // later pairs are joined with " and ". A count below 2 leaves "A[] " alone, and count
            // 3 yields the pairs (1,2), (1,3) and (2,3).
            if (text.size() > 4)
                text += " and ";
            text += "not (" + predicate(i) + " and " + predicate(j) + ")";
        }
    }
    return text;
}

std::string instances(const std::string& name, const std::string& templateName, int count, int first)
{
    std::string text;
    for (int i = 1; i <= count; ++i) {
        if (i > 1)
            text += " ";
        // Names count from 1 but arguments count from first: count 2 with first 0 gives Name1 =
        // T(0); Name2 = T(1);
        text += name + std::to_string(i) + " = " + templateName + "(" + std::to_string(first + i - 1) + ");";
    }
    return text;
}

std::string systemLine(const std::string& name, int count, const std::string& others)
{
    std::string text = "system ";
    for (int i = 1; i <= count; ++i)
        text += (i > 1 ? ", " : "") + name + std::to_string(i);
    if (!others.empty())
        text += ", " + others;
    return text + ";";
}

std::string numbered(const std::string& prefix, int number, const std::string& suffix)
{
    std::string text = prefix;
    text.append(std::to_string(number));
    text.append(suffix);
    return text;
}

} // namespace models
