#include "hosts/cli/editor_user.h"

namespace cli {

bool editor_has_a_user()
{
    return true;
}

} // namespace cli
