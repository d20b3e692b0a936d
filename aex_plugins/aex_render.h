#pragma once
// Frame rendering: host pixels of 8 and 16 bits through the component.
#include "framework/component.h"
#include "platform/ae/pf_in_data.h"

namespace vx1 {

PF_Err render_frame(PF_InData* in_data, icomponent_v1& component, PF_EffectWorld* source,
                    PF_EffectWorld* output);
PF_Err iterate_pixel8(void* refcon, A_long x, A_long y, PF_Pixel* in, PF_Pixel* out);
PF_Err iterate_pixel16(void* refcon, A_long x, A_long y, PF_Pixel16* in, PF_Pixel16* out);

} // namespace vx1
