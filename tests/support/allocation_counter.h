#pragma once
// Counts the heap allocations of the calling thread. Include it in exactly one source file of an
// executable. It replaces malloc, calloc, realloc and the aligned allocators, so what C libraries
// allocate on their own (Bullet's allocator, ICU, FreeType) counts as well as operator new. Under
// AddressSanitizer, which owns malloc, only operator new is counted.
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace testing_support {

inline thread_local long t_allocations = 0;

inline long allocations() {
    return t_allocations;
}

}  // namespace testing_support

#if defined(__SANITIZE_ADDRESS__)

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
    ++testing_support::t_allocations;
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

#else

// glibc's own allocator under its exported names; every other allocation function of the process
// (operator new included) ends in the replacements below.
extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);
void __libc_free(void*);

void* malloc(std::size_t size) noexcept {
    ++testing_support::t_allocations;
    return __libc_malloc(size);
}
void* calloc(std::size_t count, std::size_t size) noexcept {
    ++testing_support::t_allocations;
    return __libc_calloc(count, size);
}
void* realloc(void* p, std::size_t size) noexcept {
    ++testing_support::t_allocations;
    return __libc_realloc(p, size);
}
void* memalign(std::size_t alignment, std::size_t size) noexcept {
    ++testing_support::t_allocations;
    return __libc_memalign(alignment, size);
}
void* aligned_alloc(std::size_t alignment, std::size_t size) noexcept {
    return memalign(alignment, size);
}
int posix_memalign(void** out, std::size_t alignment, std::size_t size) noexcept {
    void* p = memalign(alignment, size);
    if (!p) {
        return ENOMEM;
    }
    *out = p;
    return 0;
}
void free(void* p) noexcept {
    __libc_free(p);
}
}

#endif
