#include "theme/effect/create_component.h"

#include "theme/effect/huedial.h"

extern "C" vx1::icomponent_v1* create_ccomponent()
{
    // No exception may cross into the host: a component that cannot be made
    // is null, and only memory that runs short keeps it from being made.
    try {
        return new vx1::huedial();
    } catch (...) {
        return nullptr;
    }
}
