#pragma once
// The layer an effect is applied to, as the host hands it out to the effect
// outside the frame commands: After Effects renders the layer as it arrives
// at the effect and checks the frame out under a receipt; Premiere Pro checks
// out the input parameter at a time. Every checkout is counted on the
// instance until it comes back.
#include "hosts/aehost/ae_host.h"

namespace aehost {

// The layer's frame at time; false when the instance has no layer.
bool layer_frame_at(const effect_instance& inst, A_long time, owned_world& frame);

PF_Err checkout_layer_param(effect_instance& inst, A_long time, PF_ParamDef* param);
PF_Err checkin_layer_param(effect_instance& inst, PF_ParamDef* param);

const AEGP_LayerRenderOptionsSuite2& layer_render_options_suite();
const AEGP_RenderSuite8& render_suite8();
const AEGP_RenderSuite5& render_suite5();

} // namespace aehost
