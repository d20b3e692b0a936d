/*
 * Holds the adapter's per-process pointers and host version, which the entry sets on each call
 * before it dispatches, and reads or writes the show-editor flag by locking the record's
 * parameters handle around one byte access.
 */
#include "ps_plugins/ps_globals.h"

namespace vx1 {
namespace {

filter_globals* current_globals = nullptr;
const SPBasicSuite* the_basic_suite = nullptr;
tVersion host_version{1, 0, 0, 0};
const PSPropertySuite1* the_property_suite = nullptr;

// The byte of the parameters handle, locked for the caller's one access.
std::uint8_t* lock_flag_byte(const filter_globals& g) noexcept
{
    // Requires the record, its parameters handle, the lock and size procedures, and a handle of at
    // least one byte; otherwise no access happens.
    FilterRecord* record = g.record;
    if (!record || !record->parameters || !record->handleProcs || !record->handleProcs->lockProc ||
        !record->handleProcs->getSizeProc || record->handleProcs->getSizeProc(record->parameters) < 1)
        return nullptr;
    return reinterpret_cast<std::uint8_t*>(record->handleProcs->lockProc(record->parameters, false));
}

void unlock_flag_byte(const filter_globals& g) noexcept
{
    // Called only after lock_flag_byte succeeded, so record and handleProcs are known non-null
    // here.
    if (g.record->handleProcs->unlockProc)
        g.record->handleProcs->unlockProc(g.record->parameters);
}

} // namespace

filter_globals* current_filter_globals() noexcept { return current_globals; }

current_globals_scope::current_globals_scope(filter_globals* g) noexcept { current_globals = g; }
// Clears to null rather than restoring any earlier block.
current_globals_scope::~current_globals_scope() { current_globals = nullptr; }

const SPBasicSuite* basic_suite() noexcept { return the_basic_suite; }
void set_basic_suite(const SPBasicSuite* suite) noexcept { the_basic_suite = suite; }

tVersion ps_host_version() noexcept { return host_version; }
void set_ps_host_version(const tVersion& version) noexcept { host_version = version; }

// Returned by reference so the start selector can store the suite it acquired.
const PSPropertySuite1*& property_suite() noexcept { return the_property_suite; }

const void* acquire_suite(const char* name, std::int32_t version) noexcept
{
    const SPBasicSuite* basic = basic_suite();
    const void* suite = nullptr;
    // Unlike scoped_suite, nothing here releases what is acquired.
    if (!basic || !basic->AcquireSuite || basic->AcquireSuite(name, version, &suite) != kSPNoError)
        return nullptr;
    return suite;
}

std::uint8_t show_editor_flag(const filter_globals& g) noexcept
{
    std::uint8_t* byte = lock_flag_byte(g);
    // A missing or empty handle reads the same as a stored 0.
    if (!byte)
        return 0;
    std::uint8_t flag = *byte;
    unlock_flag_byte(g);
    return flag;
}

void set_show_editor_flag(const filter_globals& g, std::uint8_t flag) noexcept
{
    if (std::uint8_t* byte = lock_flag_byte(g)) {
        *byte = flag;
        unlock_flag_byte(g);
    }
}

} // namespace vx1
