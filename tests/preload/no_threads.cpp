// Loaded into the program under test (LD_PRELOAD) in the place of a machine out of memory for
// threads: while $TR8_NO_THREADS is N, no thread can be started from the Nth on (1: none at all).

#include <dlfcn.h>
#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>

extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attributes,
                              void* (*start)(void*), void* argument) {
    static std::atomic<long> calls{0};
    if (const char* from = std::getenv("TR8_NO_THREADS");
        from != nullptr && calls.fetch_add(1) + 1 >= std::max(1L, std::atol(from)))
        return EAGAIN;
    using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
    static const Create real = reinterpret_cast<Create>(::dlsym(RTLD_NEXT, "pthread_create"));
    return real(thread, attributes, start, argument);
}
