/*
 * Hands out memory handles as records of a data pointer, a byte size and a lock count, with the
 * data pointer first so that dereferencing a handle reaches the bytes. new_handle and
 * handle_from_bytes create handles, resize_handle swaps in a new buffer, and dispose_handle frees
 * both the buffer and the record. A process-wide counter tracks handles not yet disposed.
 * handle_suite gives plug-ins the first six functions.
 */
#include "hosts/aehost/host_memory.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>

namespace aehost {
namespace {

struct block {
    std::uint8_t* data;
    std::uint64_t size;
    // Render threads lock the sequence data of one instance at the same time.
    std::atomic<int> locks;
};
static_assert(offsetof(block, data) == 0);

std::atomic<long> live_handles{0};

block* as_block(PF_Handle h) { return reinterpret_cast<block*>(h); }

} // namespace

PF_Handle new_handle(std::uint64_t size)
{
    auto* b = new (std::nothrow) block{nullptr, size, 0};
    if (!b)
        return nullptr;
    // A zero size still gets one byte, so data is never null for a live handle; the trailing ()
    // zero-fills the buffer.
    b->data = new (std::nothrow) std::uint8_t[size ? size : 1]();
    if (!b->data) {
        delete b;
        return nullptr;
    }
    ++live_handles;
    return reinterpret_cast<PF_Handle>(b);
}

void* lock_handle(PF_Handle h)
{
    if (!h)
        return nullptr;
    ++as_block(h)->locks;
    return as_block(h)->data;
}

void unlock_handle(PF_Handle h)
{
    if (!h)
        return;
    std::atomic<int>& locks = as_block(h)->locks;
    // Decrements only while the count is above zero, so an extra unlock leaves it at 0 instead of
    // going negative. If another thread changed the count, compare_exchange_weak reloads n and the
    // loop tries again.
    for (int n = locks.load(); n > 0 && !locks.compare_exchange_weak(n, n - 1);) {
    }
}

void dispose_handle(PF_Handle h)
{
    if (!h)
        return;
    delete[] as_block(h)->data;
    delete as_block(h);
    --live_handles;
}

PF_Err resize_handle(std::uint64_t new_size, PF_Handle* h)
{
    if (!h || !*h)
        return PF_Err_BAD_CALLBACK_PARAM;
    block* b = as_block(*h);
    // The old buffer stays in place until the new one exists, so a failed allocation leaves the
    // handle unchanged. Example: shrinking 8 bytes to 4 keeps the first 4, and growing 4 bytes to
    // 8 keeps those 4 with the rest reading as zero.
    auto* data = new (std::nothrow) std::uint8_t[new_size ? new_size : 1]();
    if (!data)
        return PF_Err_OUT_OF_MEMORY;
    std::memcpy(data, b->data, std::min(b->size, new_size));
    delete[] b->data;
    b->data = data;
    b->size = new_size;
    return PF_Err_NONE;
}

std::uint64_t handle_size(PF_Handle h) { return h ? as_block(h)->size : 0; }

int handle_lock_count(PF_Handle h) { return h ? as_block(h)->locks.load() : 0; }

std::vector<std::uint8_t> handle_bytes(PF_Handle h)
{
    if (!h)
        return {};
    return {as_block(h)->data, as_block(h)->data + as_block(h)->size};
}

PF_Handle handle_from_bytes(const std::vector<std::uint8_t>& bytes)
{
    PF_Handle h = new_handle(bytes.size());
    if (h && !bytes.empty())
        std::memcpy(as_block(h)->data, bytes.data(), bytes.size());
    return h;
}

long live_handle_count() { return live_handles.load(); }

const PF_HandleSuite2& handle_suite()
{
    static const PF_HandleSuite2 suite{new_handle, lock_handle, unlock_handle, dispose_handle,
                                       resize_handle, handle_size};
    return suite;
}

} // namespace aehost
