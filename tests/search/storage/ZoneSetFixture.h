#ifndef TESTS_SEARCH_STORAGE_ZONE_SET_FIXTURE_H
#define TESTS_SEARCH_STORAGE_ZONE_SET_FIXTURE_H

#include "StorageFixture.h"

#include "tests/dbm/ZoneFixtures.h"

#include <string>

// The clock count, whether zones are stored in minimal form, and the
// largest constant of random zones.
struct ZoneSetParams {
    int clocks;
    bool reduce;
    int32_t maxConstant;
};

// A storage fixture with the clocks x1 .. x<clocks>, whose states carry
// and give back zone fixtures.
class ZoneSetFixture : public StorageFixture, public ::testing::WithParamInterface<ZoneSetParams> {
public:
    // "<clocks>clocks_<minimal|full>_<maxConstant>".
    static std::string name(const ::testing::TestParamInfo<ZoneSetParams>& info)
    {
        return std::to_string(info.param.clocks) + "clocks_" + (info.param.reduce ? "minimal_" : "full_") +
               std::to_string(info.param.maxConstant);
    }

protected:
    using Zone = zone_fixtures::Zone;

    void SetUp() override
    {
        std::vector<std::string> clocks;
        for (int c = 1; c <= GetParam().clocks; ++c) {
            std::string name = "x";
            name += std::to_string(c);
            clocks.push_back(name);
        }
        setUpModel(clocks);
    }

    // The zones' dimension, the reference clock included.
    uint32_t dim() const { return uint32_t(GetParam().clocks + 1); }

    // A state with a = a and the zone.
    GlobalState* withZone(int a, const Zone& zone)
    {
        GlobalState* s = state({}, a);
        std::copy(zone.bounds.begin(), zone.bounds.end(), s->getZone()->bounds());
        return s;
    }

    Zone zoneOf(GlobalState* s) const
    {
        Zone zone(dim());
        std::copy(s->getZone()->bounds(), s->getZone()->bounds() + dim() * dim(), zone.data());
        return zone;
    }
};

#endif
