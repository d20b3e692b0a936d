/*
 * Replaces the process's C allocation functions and every operator new and delete so that chosen
 * allocations fail on demand. fail_allocation resets the shared atomic counters and arms a target.
 * Each malloc, calloc, realloc or memalign then passes through take_turn, which numbers the
 * request and either returns null with ENOMEM or goes on to glibc's own allocator. The C++
 * operators reach that path through std::malloc or posix_memalign, so a failed turn shows up there
 * as std::bad_alloc or a null pointer. Requests made from the dynamic loader's code are let
 * through uncounted.
 */
#include "tests/memory/failing_allocation.h"

#include <link.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <new>

// glibc's own allocator, under the names it keeps for programs that replace
// malloc and still want it.
extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);
}

namespace memtest {
namespace {

// Number of the allocation to fail, counted from 1; 0 means disarmed. fail_allocation stores it
// last so that a half-reset state never fails anything.
std::atomic<std::uint64_t> armed{0};
std::atomic<bool> lasts{false};
// Requests smaller than this many bytes are never failed, though they still take a number.
std::atomic<std::size_t> smallest_failed{0};
std::atomic<std::uint64_t> counted{0};
std::atomic<bool> failed{false};

// The dynamic loader's code. What it allocates while it loads a module is
// neither counted nor failed: short of memory there it ends the process
// ("out of memory") or leaves the module's scope broken for the next load,
// before any of the module's code has run.
std::uintptr_t loader_from = 0, loader_to = 0;

// Walks the loaded objects until one has "/ld-linux" in its name, and records the address range of
// its executable load segment; returning 1 ends the walk there. If none is found, loader_to stays
// 0, the range is empty and the next fail_allocation tries again.
void find_loader() noexcept
{
    ::dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void*) {
            if (!info->dlpi_name || !std::strstr(info->dlpi_name, "/ld-linux"))
                return 0;
            for (int i = 0; i < info->dlpi_phnum; ++i) {
                const ElfW(Phdr)& h = info->dlpi_phdr[i];
                if (h.p_type == PT_LOAD && (h.p_flags & PF_X)) {
                    loader_from = info->dlpi_addr + h.p_vaddr;
                    loader_to = loader_from + h.p_memsz;
                }
            }
            return 1;
        },
        nullptr);
}

// True when this allocation, asked for by the code at caller, is to fail.
bool take_turn(const void* caller, std::size_t size) noexcept
{
    const auto at = reinterpret_cast<std::uintptr_t>(caller);
    if (at >= loader_from && at < loader_to)
        return false;
    // With k = 3 and lasts off, numbers 1 and 2 pass, 3 fails and 4 onward pass; with lasts on, 3,
    // 4, 5 and later all fail. A request under smallest_failed passes whatever its number, so a
    // small third request without lasts means nothing fails.
    const std::uint64_t n = counted.fetch_add(1, std::memory_order_relaxed) + 1;
    const std::uint64_t k = armed.load(std::memory_order_relaxed);
    if (k == 0 || n < k || (n > k && !lasts.load(std::memory_order_relaxed)) ||
        size < smallest_failed.load(std::memory_order_relaxed))
        return false;
    failed.store(true);
    return true;
}

// A zero-byte request asks malloc for one byte, so each call gets a distinct non-null block; a
// failed turn in malloc becomes std::bad_alloc.
void* allocate_or_throw(std::size_t size)
{
    void* p = std::malloc(size == 0 ? 1 : size);
    if (!p)
        throw std::bad_alloc();
    return p;
}

// Goes through posix_memalign below, so aligned requests are counted and failed like any other and
// give null on failure.
void* allocate_aligned(std::size_t size, std::size_t alignment) noexcept
{
    void* p = nullptr;
    return ::posix_memalign(&p, alignment, size == 0 ? 1 : size) == 0 ? p : nullptr;
}

void* allocate_aligned_or_throw(std::size_t size, std::size_t alignment)
{
    void* p = allocate_aligned(size, alignment);
    if (!p)
        throw std::bad_alloc();
    return p;
}

} // namespace

// Resets the counters while armed is 0, so an allocation on another thread cannot match a stale
// count, then stores the new k last.
void fail_allocation(std::uint64_t k, bool lasting, std::size_t at_least)
{
    if (loader_to == 0)
        find_loader();
    armed.store(0);
    counted.store(0);
    failed.store(false);
    lasts.store(lasting);
    smallest_failed.store(at_least);
    armed.store(k);
}

bool allocation_failed() { return failed.load(); }

std::uint64_t allocations_counted() { return counted.load(); }

} // namespace memtest

using memtest::take_turn;

// Every C allocation of the process, the C++ ones below included, comes here
// once and is counted once.
extern "C" {

void* malloc(std::size_t n) noexcept
{
    if (take_turn(__builtin_return_address(0), n)) {
        errno = ENOMEM;
        return nullptr;
    }
    return __libc_malloc(n);
}

void* calloc(std::size_t count, std::size_t n) noexcept
{
    // An overflowing product counts as SIZE_MAX, so it still clears any at_least threshold;
    // glibc's calloc is still given the two original factors.
    std::size_t total = 0;
    if (__builtin_mul_overflow(count, n, &total))
        total = SIZE_MAX;
    if (take_turn(__builtin_return_address(0), total)) {
        errno = ENOMEM;
        return nullptr;
    }
    return __libc_calloc(count, n);
}

void* realloc(void* p, std::size_t n) noexcept
{
    // Giving back (a size of 0) is no allocation.
    if (n != 0 && take_turn(__builtin_return_address(0), n)) {
        errno = ENOMEM;
        return nullptr;
    }
    return __libc_realloc(p, n);
}

void* memalign(std::size_t alignment, std::size_t n) noexcept
{
    if (take_turn(__builtin_return_address(0), n)) {
        errno = ENOMEM;
        return nullptr;
    }
    return __libc_memalign(alignment, n);
}

void* aligned_alloc(std::size_t alignment, std::size_t n) noexcept { return memalign(alignment, n); }

int posix_memalign(void** out, std::size_t alignment, std::size_t n) noexcept
{
    // Checked before counting, so a bad alignment takes no turn: 24 gives 24 & 23 = 16 and EINVAL,
    // 16 gives 16 & 15 = 0; *out is written only on success.
    if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0)
        return EINVAL;
    void* p = memalign(alignment, n);
    if (!p)
        return ENOMEM;
    *out = p;
    return 0;
}

} // extern "C"

using memtest::allocate_aligned;
using memtest::allocate_aligned_or_throw;
using memtest::allocate_or_throw;

// Every form of new ends in the malloc or posix_memalign above, so the armed count covers C++
// allocations too; the nothrow forms return null where the others throw.
void* operator new(std::size_t n) { return allocate_or_throw(n); }
void* operator new[](std::size_t n) { return allocate_or_throw(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return std::malloc(n == 0 ? 1 : n); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return std::malloc(n == 0 ? 1 : n); }
void* operator new(std::size_t n, std::align_val_t a) { return allocate_aligned_or_throw(n, std::size_t(a)); }
void* operator new[](std::size_t n, std::align_val_t a) { return allocate_aligned_or_throw(n, std::size_t(a)); }
void* operator new(std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept
{
    return allocate_aligned(n, std::size_t(a));
}
void* operator new[](std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept
{
    return allocate_aligned(n, std::size_t(a));
}
// Every block here came from malloc or posix_memalign, so each form frees with std::free and needs
// no size or alignment.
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
