#pragma once
// Counts every heap allocation of the process through operator new. Include it in exactly one
// source file of an executable (it defines the global operators).
#include <atomic>
#include <cstdlib>
#include <new>

namespace testing_support {

inline std::atomic<long> g_allocations{0};

inline long allocations() {
    return g_allocations.load(std::memory_order_relaxed);
}

}  // namespace testing_support

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
    testing_support::g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) {
        return p;
    }
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
#pragma GCC diagnostic pop
