/*
 * On Windows neither check finds a problem: both return the empty string.
 */
#include "hosts/cli/editor_user.h"

namespace cli {

std::string editor_user_problem()
{
    return {};
}

std::string display_problem()
{
    return {};
}

} // namespace cli
