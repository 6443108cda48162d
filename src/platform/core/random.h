// random.h — the one shared, seedable random generator (xoshiro128** under a splitmix seed), so a
// seeded run replays exactly.
#pragma once

#include <cstdint>

namespace engine {

class RandomGenerator {
public:
    explicit RandomGenerator(uint64_t seed = 0x5eed) { Seed(seed); }
    void Seed(uint64_t seed);
    uint32_t NextU32();
    // Integer drawn uniformly from [a, b); a when b <= a.
    int Range(int a, int b);
    // Float drawn uniformly from [a, b], both bounds included.
    float Range(float a, float b);

private:
    uint32_t s_[4];
};

class Random {
public:
    static void Seed(uint64_t seed);
    static int Range(int a, int b);
    static float Range(float a, float b);
};

}  // namespace engine
