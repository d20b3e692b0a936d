/*
 * A function-local static holds the store; each call hands out a shared owner.
 */
#include "theme/effect/vault.h"

namespace vx1 {

std::shared_ptr<huedial_vault> get_vault()
{
    static const std::shared_ptr<huedial_vault> vault = std::make_shared<huedial_vault>();
    return vault;
}

} // namespace vx1
