/*
 * Keeps a process-wide set of host call names under one mutex: fail_call adds a name, call_fails
 * reports whether a name is in the set, and clear_call_failures empties it.
 */
#include "hosts/aehost/host_failures.h"

#include <mutex>
#include <set>

namespace aehost {
namespace {

std::mutex failures_mutex;
// std::less<> lets call_fails look up a string_view of the C string without building a
// std::string.
std::set<std::string, std::less<>> failing;

} // namespace

void fail_call(const std::string& name)
{
    std::lock_guard lock(failures_mutex);
    failing.insert(name);
}

bool call_fails(const char* name)
{
    std::lock_guard lock(failures_mutex);
    return failing.count(std::string_view(name)) != 0;
}

void clear_call_failures()
{
    std::lock_guard lock(failures_mutex);
    failing.clear();
}

} // namespace aehost
