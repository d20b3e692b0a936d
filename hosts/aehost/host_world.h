#pragma once
// Pixel worlds of the simulated host: the 8-, 16- and 32-bit worlds of the
// world suite, and the effect worlds of new_world, input layers and outputs.
#include "platform/ae/ae_suites.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace aehost {

// An effect world together with the memory it describes.
struct owned_world {
    PF_EffectWorld world{};
    std::vector<std::uint8_t> pixels;

    owned_world() = default;
    owned_world(A_long width, A_long height, bool deep);
    bool deep() const { return (world.world_flags & PF_WorldFlag_DEEP) != 0; }
    PF_Pixel* pixel8(A_long x, A_long y);
    PF_Pixel16* pixel16(A_long x, A_long y);
};

// Fills world (memory from new[]) for new_world; dispose_effect_world frees it.
PF_Err new_effect_world(A_long width, A_long height, A_long flags, PF_EffectWorld* world);
PF_Err dispose_effect_world(PF_EffectWorld* world);

const AEGP_WorldSuite3& world_suite();
long live_world_count();

} // namespace aehost
