// The property parser: the input is a block of properties, one a line,
// parsed, type-checked and compiled against a fixed model.

#include "search/checker/PropertyBuilder.h"
#include "tests/fuzz/FuzzModel.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzing::FuzzModel& model = fuzzing::fuzzModel();
    const std::string text(reinterpret_cast<const char*>(data), size);
    base::Handle<PropertyBuilder> builder = new PropertyBuilder(model.builder);
    builder->parse(text.c_str());
    return 0;
}
