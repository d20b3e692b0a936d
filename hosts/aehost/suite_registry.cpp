/*
 * Keeps one process-wide registry, built on first use, that maps a suite's name and version to the
 * pointer the host offered for it, and serves the basic suite's acquire and release callbacks from
 * it. Withdrawing a suite only marks its key and keeps the pointer, so restore_withdrawn_suites
 * brings every withdrawn suite back at once. One mutex guards the map and the set. The outstanding
 * count is atomic, and release changes it without taking the lock.
 */
#include "hosts/aehost/suite_registry.h"

#include <atomic>
#include <map>
#include <mutex>
#include <set>
#include <utility>

namespace aehost {
namespace {

using suite_key = std::pair<std::string, int>;

struct registry {
    std::mutex mutex;
    std::map<suite_key, const void*> offered;
    std::set<suite_key> withdrawn;
    std::atomic<long> outstanding{0};
};

registry& the_registry()
{
    static registry r;
    return r;
}

SPErr acquire(const char* name, std::int32_t version, const void** suite)
{
    if (!name || !suite)
        return kSPSuiteNotFoundError;
    registry& r = the_registry();
    std::lock_guard lock(r.mutex);
    suite_key key{name, version};
    auto it = r.offered.find(key);
    // A withdrawn key fails even though its pointer is still offered, and *suite is set to null so
    // the caller holds no earlier value.
    if (it == r.offered.end() || r.withdrawn.count(key)) {
        *suite = nullptr;
        return kSPSuiteNotFoundError;
    }
    *suite = it->second;
    ++r.outstanding;
    return kSPNoError;
}

SPErr release(const char*, std::int32_t)
{
    --the_registry().outstanding;
    return kSPNoError;
}

} // namespace

SPBasicSuite* basic_suite()
{
    static SPBasicSuite suite{acquire, release};
    return &suite;
}

void offer_suite(const std::string& name, int version, const void* suite)
{
    registry& r = the_registry();
    std::lock_guard lock(r.mutex);
    r.offered[{name, version}] = suite;
}

void withdraw_suite(const std::string& name, int version)
{
    registry& r = the_registry();
    std::lock_guard lock(r.mutex);
    r.withdrawn.insert({name, version});
}

void restore_withdrawn_suites()
{
    registry& r = the_registry();
    std::lock_guard lock(r.mutex);
    r.withdrawn.clear();
}

long outstanding_suite_count() { return the_registry().outstanding.load(); }

} // namespace aehost
