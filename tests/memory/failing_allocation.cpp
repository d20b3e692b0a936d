#include "tests/memory/failing_allocation.h"

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace memtest {
namespace {

std::atomic<std::uint64_t> armed{0};
std::atomic<std::uint64_t> counted{0};
std::atomic<bool> failed{false};

// True when this allocation is the one to fail.
bool take_turn() noexcept
{
    const std::uint64_t n = counted.fetch_add(1, std::memory_order_relaxed) + 1;
    if (n != armed.load(std::memory_order_relaxed))
        return false;
    failed.store(true);
    return true;
}

void* allocate(std::size_t size, std::size_t alignment) noexcept
{
    if (take_turn())
        return nullptr;
    if (size == 0)
        size = 1;
    if (alignment <= alignof(std::max_align_t))
        return std::malloc(size);
    void* p = nullptr;
    return ::posix_memalign(&p, alignment, size) == 0 ? p : nullptr;
}

void* allocate_or_throw(std::size_t size, std::size_t alignment)
{
    void* p = allocate(size, alignment);
    if (!p)
        throw std::bad_alloc();
    return p;
}

} // namespace

void fail_allocation(std::uint64_t k)
{
    armed.store(0);
    counted.store(0);
    failed.store(false);
    armed.store(k);
}

bool allocation_failed() { return failed.load(); }

std::uint64_t allocations_counted() { return counted.load(); }

} // namespace memtest

using memtest::allocate;
using memtest::allocate_or_throw;
constexpr std::size_t plain = alignof(std::max_align_t);

void* operator new(std::size_t n) { return allocate_or_throw(n, plain); }
void* operator new[](std::size_t n) { return allocate_or_throw(n, plain); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return allocate(n, plain); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return allocate(n, plain); }
void* operator new(std::size_t n, std::align_val_t a) { return allocate_or_throw(n, std::size_t(a)); }
void* operator new[](std::size_t n, std::align_val_t a) { return allocate_or_throw(n, std::size_t(a)); }
void* operator new(std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept
{
    return allocate(n, std::size_t(a));
}
void* operator new[](std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept
{
    return allocate(n, std::size_t(a));
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
