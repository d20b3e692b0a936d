#pragma once
// Faults a test asks the simulated host for: any call of the host can be made
// to fail with a chosen code, and any suite withdrawn.
#include <cstdint>
#include <string>

namespace pshost {

// Every later call of the named host procedure (as the API names it, for
// example "ReadScaledPixels") returns code.
void fail_call(const std::string& name, std::int32_t code);
void withdraw_suite(const std::string& name, std::int32_t version);
// Back to a host that fails nothing and offers every suite.
void clear_failures();

std::int32_t failure_code(const char* name);
inline bool call_fails(const char* name) { return failure_code(name) != 0; }
bool suite_withdrawn(const char* name, std::int32_t version);

} // namespace pshost
