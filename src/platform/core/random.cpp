/*
 * Keeps one process-wide generator behind the static calls, so integer and float draws advance the
 * same state and their order decides the results. A registered reset restores the fixed starting
 * seed, and with it the same sequence.
 */
#include "platform/core/random.h"

#include "platform/core/statics.h"

namespace engine {

namespace {

constexpr uint64_t kDefaultSeed = 0x5eed;

// xoshiro256** with a splitmix64 seeding: small, fast and identical everywhere.
struct Generator {
    uint64_t s[4];

    void seed(uint64_t v) {
        for (uint64_t& word : s) {
            v += 0x9e3779b97f4a7c15ull;
            uint64_t z = v;
            z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
            z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
            word = z ^ (z >> 31);
        }
    }

    static uint64_t rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

    uint64_t next() {
        const uint64_t result = rotl(s[1] * 5, 7) * 9;
        const uint64_t t = s[1] << 17;
        s[2] ^= s[0];
        s[3] ^= s[1];
        s[1] ^= s[2];
        s[0] ^= s[3];
        s[2] ^= t;
        s[3] = rotl(s[3], 45);
        return result;
    }
};

// Built on first use, so a static initializer elsewhere that draws or seeds early still finds it
// seeded.
Generator& generator() {
    static Generator g = [] {
        Generator fresh{};
        fresh.seed(kDefaultSeed);
        return fresh;
    }();
    return g;
}

const StaticReset reset([] { generator().seed(kDefaultSeed); });

}  // namespace

void Random::seed(uint64_t seed) {
    generator().seed(seed);
}

int Random::range(int min, int maxExclusive) {
    if (maxExclusive <= min) {
        return min;
    }
    // Widened before subtracting, because INT_MIN to INT_MAX spans 4294967295, more than an int
    // holds. For range(-2, 3) the span is 5, and a draw with remainder 4 gives 2.
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - min);
    return static_cast<int>(min + static_cast<int64_t>(generator().next() % span));
}

float Random::range(float min, float max) {
    return min + (max - min) * value();
}

float Random::value() {
    // 24 random bits over 2^24 - 1 steps, so both 0 and 1 can come out.
    const uint32_t bits = static_cast<uint32_t>(generator().next() >> 40);
    return static_cast<float>(bits) / 16777215.0f;
}

}  // namespace engine
