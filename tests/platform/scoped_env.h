#pragma once
// The shared test helpers under the names the platform tests use.
#include "tests/support/scoped_env.h"
#include "tests/support/temp_folder.h"

namespace platform_test {
using huedial_test::scoped_env;
using huedial_test::temp_folder;
} // namespace platform_test
