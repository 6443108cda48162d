/*
 * Draws repeatable pseudo-random numbers from four 32-bit state words, which Seed fills and each
 * NextU32 call advances. Both Range overloads take their bits from NextU32, so an added, dropped
 * or reordered draw changes the numbers that follow. The static Random functions forward to the
 * generator of the current world and hold no state.
 */
#include "platform/core/random.h"

#include <algorithm>

#include "platform/core/world.h"

namespace engine {

void RandomGenerator::Seed(uint64_t seed) {
    for (uint32_t& s : s_) {
        seed += 0x9e3779b97f4a7c15ull;
        uint64_t z = seed;
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        s = static_cast<uint32_t>(z ^ (z >> 31));
    }
    // With all four words zero, the xors, shifts and rotations would yield zero for ever.
    if ((s_[0] | s_[1] | s_[2] | s_[3]) == 0) s_[0] = 1;
}

uint32_t RandomGenerator::NextU32() {
    auto rotl = [](uint32_t x, int k) { return (x << k) | (x >> (32 - k)); };
    uint32_t result = rotl(s_[1] * 5, 7) * 9;
    uint32_t t = s_[1] << 9;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = rotl(s_[3], 11);
    return result;
}

int RandomGenerator::Range(int a, int b) {
    if (b <= a) return a;
    // Widening first keeps the subtraction from overflowing: the full int range gives 4294967295.
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(b) - a);
    // Lemire's multiply-shift, with rejection to stay exactly uniform.
    uint64_t m = static_cast<uint64_t>(NextU32()) * span;
    uint32_t low = static_cast<uint32_t>(m);
    if (low < span) {
        // This equals 2^32 mod span: for span 6 it is 4, so low values 0 to 3 are redrawn.
        uint32_t threshold = static_cast<uint32_t>((0x100000000ull - span) % span);
        while (low < threshold) {
            m = static_cast<uint64_t>(NextU32()) * span;
            low = static_cast<uint32_t>(m);
        }
    }
    return static_cast<int>(a + static_cast<int64_t>(m >> 32));
}

float RandomGenerator::Range(float a, float b) {
    // 24 random bits over 2^24 - 1 steps reach both ends exactly.
    float u = static_cast<float>(NextU32() >> 8) / static_cast<float>(0xFFFFFF);
    float v = a + (b - a) * u;
    // Rounding can step one ulp past the far bound at u = 1.
    return a <= b ? std::clamp(v, a, b) : std::clamp(v, b, a);
}

void Random::Seed(uint64_t seed) {
    World::Current().random().Seed(seed);
}
int Random::Range(int a, int b) {
    return World::Current().random().Range(a, b);
}
float Random::Range(float a, float b) {
    return World::Current().random().Range(a, b);
}

}  // namespace engine
