#pragma once
// Process-wide state of the Photoshop adapter and the per-slot block of filter
// globals. Photoshop calls the filter on one thread, one selector at a time:
// these are plain variables without locks.
#include "framework/host_event.h"
#include "platform/ps/ps_suites.h"

#include <cstdint>

namespace vx1 {

// One block per data slot of the host, made at the first call that finds the
// slot empty and kept (never freed) for every later call.
struct filter_globals {
    std::int16_t* result;
    FilterRecord* record;
    ReadImageDocumentDesc* document;
    const PSChannelPortsSuite3* channel_ports;
    // Only required to be present; nothing calls it.
    const PSBufferSuite2* buffer;

    // The result code of the current call; 0 when the host gave no result.
    OSErr result_code() const noexcept { return result ? *result : OSErr(noErr); }
    void set_result(OSErr code) noexcept
    {
        if (result)
            *result = code;
    }
};

// The block of the selector in progress; null between calls and during about.
filter_globals* current_filter_globals() noexcept;

// Keeps g as the current block for its own lifetime.
class current_globals_scope {
public:
    explicit current_globals_scope(filter_globals* g) noexcept;
    ~current_globals_scope();
    current_globals_scope(const current_globals_scope&) = delete;
    current_globals_scope& operator=(const current_globals_scope&) = delete;
};

// The host's basic suite, as handed with the latest call.
const SPBasicSuite* basic_suite() noexcept;
void set_basic_suite(const SPBasicSuite* suite) noexcept;

// The host version learnt by the latest start selector; {1, 0, 0, 0} before.
tVersion ps_host_version() noexcept;
void set_ps_host_version(const tVersion& version) noexcept;

// The Property suite, acquired by the first start selector and kept.
const PSPropertySuite1*& property_suite() noexcept;

// Acquires a suite through the basic suite; null when there is none.
const void* acquire_suite(const char* name, std::int32_t version) noexcept;

// A suite acquired for one piece of work and released when this goes.
template <typename suite_t>
class scoped_suite {
public:
    scoped_suite(const char* name, std::int32_t version) : name_(name), version_(version)
    {
        const void* s = nullptr;
        const SPBasicSuite* basic = basic_suite();
        status_ = basic ? basic->AcquireSuite(name, version, &s) : SPErr(errPlugInHostInsufficient);
        if (status_ == kSPNoError && !s)
            status_ = kSPSuiteNotFoundError;
        suite_ = status_ == kSPNoError ? static_cast<const suite_t*>(s) : nullptr;
    }
    ~scoped_suite()
    {
        if (suite_ && basic_suite())
            basic_suite()->ReleaseSuite(name_, version_);
    }
    scoped_suite(const scoped_suite&) = delete;
    scoped_suite& operator=(const scoped_suite&) = delete;

    const suite_t* operator->() const noexcept { return suite_; }
    explicit operator bool() const noexcept { return suite_ != nullptr; }
    SPErr status() const noexcept { return status_; }

private:
    const char* name_;
    std::int32_t version_;
    const suite_t* suite_ = nullptr;
    SPErr status_ = kSPNoError;
};

// The show-editor flag: the one byte of the record's parameters handle.
// Reads 0 when there is no handle.
std::uint8_t show_editor_flag(const filter_globals& g) noexcept;
void set_show_editor_flag(const filter_globals& g, std::uint8_t flag) noexcept;

} // namespace vx1
