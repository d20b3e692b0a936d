#pragma once
// The basic suite of the simulated host: every suite it offers, by name and
// version. Tests withdraw a suite to see how the plug-in copes without it.
#include "platform/ae/ae_suites.h"

#include <string>

namespace aehost {

SPBasicSuite* basic_suite();
void offer_suite(const std::string& name, int version, const void* suite);
void withdraw_suite(const std::string& name, int version);
void restore_withdrawn_suites();
// Acquisitions not yet released, over the whole process.
long outstanding_suite_count();

} // namespace aehost
