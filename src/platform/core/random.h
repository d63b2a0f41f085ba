#pragma once
// Seedable random numbers. The same seed gives the same sequence on every machine.
#include <cstdint>

namespace engine {

class Random {
public:
    static void seed(uint64_t seed);
    // Integer in [min, maxExclusive); returns min when the range is empty.
    static int range(int min, int maxExclusive);
    // Float in [min, max], both ends included.
    static float range(float min, float max);
    // Float in [0, 1], both ends included.
    static float value();
};

}  // namespace engine
