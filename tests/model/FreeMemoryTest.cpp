#include "model/FreeMemory.h"

#include "tests/Sanitized.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include <unistd.h>

namespace {

// The bytes of this process that are resident.
size_t residentBytes()
{
    FILE* statm = std::fopen("/proc/self/statm", "r");
    unsigned long size = 0, resident = 0;
    if (statm != nullptr) {
        if (std::fscanf(statm, "%lu %lu", &size, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return resident * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

// Many small blocks freed below one that stays, as a dropped model leaves
// them below the next model's: the allocator keeps them resident until
// they are handed back.
TEST(FreeMemory, SmallBlocksFreedBelowALiveOneLeaveTheProcess)
{
    if (testing_build::sanitized)
        GTEST_SKIP() << "AddressSanitizer's allocator keeps freed blocks in quarantine";
    constexpr size_t blocks = 200000, blockSize = 400, freedBytes = blocks * blockSize;
    std::vector<std::unique_ptr<char[]>> model(blocks);
    for (auto& block : model) {
        block.reset(new char[blockSize]);
        std::memset(block.get(), 1, blockSize);
    }
    auto next = std::make_unique<char[]>(blockSize);
    std::memset(next.get(), 1, blockSize);
    model.clear();
    model.shrink_to_fit();

    const size_t before = residentBytes();
    returnFreeMemoryToSystem();
    const size_t after = residentBytes();
    EXPECT_LT(after + freedBytes / 2, before) << before << " bytes resident before, " << after << " after";
    EXPECT_EQ(next[blockSize - 1], 1);
}

} // namespace
