#pragma once
// Host calls that fail on demand: a test names a call (as the host API names
// it, "AEGP_RenderAndCheckoutLayerFrame") and the simulated host answers it
// with an error until the failures are cleared.
#include <string>

namespace aehost {

void fail_call(const std::string& name);
bool call_fails(const char* name);
void clear_call_failures();

} // namespace aehost
