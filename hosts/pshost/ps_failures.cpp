/*
 * Keeps, process-wide and under one mutex, the failure codes injected for host procedure names and
 * the suite name-version pairs withdrawn. Host procedures ask failure_code before doing their work
 * and return any nonzero answer as their result. Suite acquisition asks suite_withdrawn.
 */
#include "hosts/pshost/ps_failures.h"

#include <algorithm>
#include <mutex>
#include <string_view>
#include <utility>
#include <vector>

namespace pshost {
namespace {

// Looked up without taking memory: the host answers the same when memory
// runs short.
struct failures {
    std::mutex mutex;
    std::vector<std::pair<std::string, std::int32_t>> calls;
    std::vector<std::pair<std::string, std::int32_t>> suites;
};

failures& the_failures()
{
    // Built on first use, so faults can be set before any host exists.
    static failures f;
    return f;
}

} // namespace

void fail_call(const std::string& name, std::int32_t code)
{
    failures& f = the_failures();
    std::lock_guard lock(f.mutex);
    // Each name is kept once: failing it again replaces its code, and code 0 makes the call behave
    // as not failing.
    auto it = std::find_if(f.calls.begin(), f.calls.end(), [&](const auto& c) { return c.first == name; });
    if (it != f.calls.end())
        it->second = code;
    else
        f.calls.emplace_back(name, code);
}

void withdraw_suite(const std::string& name, std::int32_t version)
{
    failures& f = the_failures();
    std::lock_guard lock(f.mutex);
    // Pairs are appended without a duplicate check; one match is enough to withdraw a suite.
    f.suites.emplace_back(name, version);
}

void clear_failures()
{
    failures& f = the_failures();
    std::lock_guard lock(f.mutex);
    f.calls.clear();
    f.suites.clear();
}

std::int32_t failure_code(const char* name)
{
    failures& f = the_failures();
    std::lock_guard lock(f.mutex);
    const std::string_view wanted = name;
    for (const auto& [call, code] : f.calls)
        if (call == wanted)
            return code;
    // 0 lets the call proceed normally.
    return 0;
}

bool suite_withdrawn(const char* name, std::int32_t version)
{
    failures& f = the_failures();
    std::lock_guard lock(f.mutex);
    const std::string_view wanted = name;
    for (const auto& [suite, v] : f.suites)
        if (suite == wanted && v == version)
            return true;
    return false;
}

} // namespace pshost
