// Loaded into the program under test (LD_PRELOAD) in the place of a machine whose memory runs out
// at one moment: while $TR8_FAIL_NEW is N, the Nth allocation by operator new fails (a
// std::bad_alloc, as under a memory limit); the ones before and after succeed.

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

long FailingCall() {
    static const long call = [] {
        const char* text = std::getenv("TR8_FAIL_NEW");
        return text ? std::atol(text) : 0L;
    }();
    return call;
}

std::atomic<long> calls{0};

}  // namespace

void* operator new(std::size_t size) {
    const long failing = FailingCall();
    if (failing > 0 && calls.fetch_add(1) + 1 == failing) throw std::bad_alloc();
    if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
    throw std::bad_alloc();
}

void* operator new[](std::size_t size) {
    return ::operator new(size);
}

void operator delete(void* memory) noexcept {
    std::free(memory);
}

void operator delete[](void* memory) noexcept {
    std::free(memory);
}

void operator delete(void* memory, std::size_t) noexcept {
    std::free(memory);
}

void operator delete[](void* memory, std::size_t) noexcept {
    std::free(memory);
}
