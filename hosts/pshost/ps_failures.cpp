#include "hosts/pshost/ps_failures.h"

#include <map>
#include <mutex>
#include <set>
#include <utility>

namespace pshost {
namespace {

struct failures {
    std::mutex mutex;
    std::map<std::string, std::int32_t> calls;
    std::set<std::pair<std::string, std::int32_t>> suites;
};

failures& the_failures()
{
    static failures f;
    return f;
}

} // namespace

void fail_call(const std::string& name, std::int32_t code)
{
    failures& f = the_failures();
    std::lock_guard lock(f.mutex);
    f.calls[name] = code;
}

void withdraw_suite(const std::string& name, std::int32_t version)
{
    failures& f = the_failures();
    std::lock_guard lock(f.mutex);
    f.suites.insert({name, version});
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
    auto it = f.calls.find(name);
    return it == f.calls.end() ? 0 : it->second;
}

bool suite_withdrawn(const char* name, std::int32_t version)
{
    failures& f = the_failures();
    std::lock_guard lock(f.mutex);
    return f.suites.count({name, version}) != 0;
}

} // namespace pshost
