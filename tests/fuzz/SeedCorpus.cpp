// Runs a fuzz target's entry point over every file of its seed corpus, so
// that builds without libFuzzer still run the inputs, the regression cases
// among them.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

TEST(SeedCorpus, EveryInputRuns)
{
    int inputs = 0;
    for (const auto& entry : std::filesystem::directory_iterator(VAKORU_FUZZ_CORPUS)) {
        SCOPED_TRACE(entry.path().string());
        std::ifstream file(entry.path(), std::ios::binary);
        const std::string input{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
        EXPECT_EQ(LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(input.data()), input.size()), 0);
        ++inputs;
    }
    EXPECT_GT(inputs, 0);
}

} // namespace
