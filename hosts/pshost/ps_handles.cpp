/*
 * Implements the handle procedures a filter receives. Each Handle points to a record that owns a
 * resizable byte vector and a lock count, and a process-wide counter tracks handles made and not
 * yet disposed. Locking hands out the vector's address, so resizing is refused while any lock is
 * held, because resizing may move the bytes.
 */
#include "hosts/pshost/ps_handles.h"
#include "hosts/pshost/host_call.h"

#include <atomic>
#include <new>

struct PSHandleRecord {
    std::vector<std::uint8_t> bytes;
    int locks = 0;
};

namespace pshost {
namespace {

std::atomic<long> live_handles{0};
// Beyond this a request is taken for a fault of the plug-in, as memory the
// host would not have.
constexpr std::int32_t max_handle_size = std::int32_t(1) << 30;

} // namespace

Handle new_handle(std::int32_t size)
{
    if (size < 0 || size > max_handle_size)
        return nullptr;
    // If the record or its bytes cannot be allocated, the result is null rather than an exception.
    // The live count rises only on success.
    auto* h = new (std::nothrow) PSHandleRecord;
    if (!h)
        return nullptr;
    try {
        h->bytes.assign(std::size_t(size), 0);
    } catch (const std::bad_alloc&) {
        delete h;
        return nullptr;
    }
    ++live_handles;
    return h;
}

void dispose_handle(Handle h)
{
    if (!h)
        return;
    delete h;
    --live_handles;
}

std::int32_t handle_size(Handle h) { return h ? std::int32_t(h->bytes.size()) : 0; }

OSErr set_handle_size(Handle h, std::int32_t size)
{
    if (!h || size < 0 || size > max_handle_size)
        return nilHandleErr;
    // Locked bytes must not move, or the address lock_handle gave out would dangle.
    if (h->locks > 0)
        return memFullErr;
    h->bytes.resize(std::size_t(size), 0);
    return noErr;
}

Ptr lock_handle(Handle h, Boolean)
{
    if (!h)
        return nullptr;
    // Locks nest: every lock needs its own unlock before the handle can be resized.
    ++h->locks;
    // A handle of no bytes still locks to a valid address.
    static std::uint8_t empty_block = 0;
    return reinterpret_cast<Ptr>(h->bytes.empty() ? &empty_block : h->bytes.data());
}

void unlock_handle(Handle h)
{
    if (h && h->locks > 0)
        --h->locks;
}

std::vector<std::uint8_t> handle_bytes(Handle h) { return h ? h->bytes : std::vector<std::uint8_t>{}; }

Handle handle_from_bytes(const std::vector<std::uint8_t>& bytes)
{
    Handle h = new_handle(std::int32_t(bytes.size()));
    // A size new_handle refuses leaves null and nothing is copied.
    if (h)
        std::copy(bytes.begin(), bytes.end(), h->bytes.begin());
    return h;
}

int handle_lock_count(Handle h) { return h ? h->locks : 0; }

long live_handle_count() { return live_handles.load(); }

HandleProcs handle_procs()
{
    return {kCurrentHandleProcsVersion, kCurrentHandleProcsCount,
            guarded<new_handle>,        guarded<dispose_handle>,
            guarded<handle_size>,       guarded<set_handle_size>,
            guarded<lock_handle>,       guarded<unlock_handle>};
}

} // namespace pshost
