// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/Random.h"

#include <chrono>
#include <random>

namespace bs {
namespace {
std::mt19937_64& Engine() {
    // The engine is a function-local static, seeded once from random_device on first use, so
    // Random works even before Randomize.
    static std::mt19937_64 engine(std::random_device{}());
    return engine;
}
} // namespace

void Randomize() {
    const auto now = std::chrono::high_resolution_clock::now().time_since_epoch().count();
    // The clock ticks are mixed with a random_device value.
    Engine().seed(static_cast<std::uint64_t>(now) ^ std::random_device{}());
}

void RandSeed(std::uint64_t seed) {
    Engine().seed(seed);
}

int Random(int n) {
    if (n <= 0)
        return 0;
    // The distribution's range is closed, so 0 and n - 1 are both possible.
    std::uniform_int_distribution<int> dist(0, n - 1);
    return dist(Engine());
}

} // namespace bs
