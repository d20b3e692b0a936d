#pragma once
// Host memory and host objects that the filter holds for one piece of work,
// given back on every way out of it, a failed allocation included.
#include "ps_plugins/ps_globals.h"

#include <utility>

namespace vx1 {

// Runs a clean-up when the scope is left, unless dismissed first.
template <typename cleanup_t>
class at_scope_exit {
public:
    explicit at_scope_exit(cleanup_t cleanup) : cleanup_(std::move(cleanup)) {}
    ~at_scope_exit()
    {
        if (armed_)
            cleanup_();
    }
    at_scope_exit(const at_scope_exit&) = delete;
    at_scope_exit& operator=(const at_scope_exit&) = delete;
    void dismiss() noexcept { armed_ = false; }

private:
    cleanup_t cleanup_;
    bool armed_ = true;
};

// A host handle that the filter made or was handed, disposed through the
// host's handle procedures when it goes.
class host_handle {
public:
    explicit host_handle(const filter_globals& g, Handle h = nullptr) noexcept : g_(g), handle_(h) {}
    ~host_handle() { reset(); }
    host_handle(const host_handle&) = delete;
    host_handle& operator=(const host_handle&) = delete;

    Handle get() const noexcept { return handle_; }
    // Where a host call puts a new handle; the one held before is disposed.
    Handle* put() noexcept
    {
        reset();
        return &handle_;
    }
    void reset() noexcept
    {
        const HandleProcs* procs = g_.record ? g_.record->handleProcs : nullptr;
        if (handle_ && procs && procs->disposeProc)
            procs->disposeProc(handle_);
        handle_ = nullptr;
    }

private:
    const filter_globals& g_;
    Handle handle_;
};

} // namespace vx1
