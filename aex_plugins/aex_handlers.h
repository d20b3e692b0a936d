/*
 * Declares one handler for each command the entry point dispatches. Each handler takes the host's
 * in data, plus whichever of the out data, parameter array, output world or extra its command
 * uses. It returns the PF_Err that the entry point hands back to the host, and any exception it
 * throws is turned into an error code there.
 */
#pragma once
// The handlers of the After Effects commands, one per dispatched command.
#include "platform/ae/pf_in_data.h"

namespace vx1 {

PF_Err aex_about(PF_InData* in_data, PF_OutData* out_data);
PF_Err aex_global_setup(PF_InData* in_data, PF_OutData* out_data);
PF_Err aex_global_setdown(PF_InData* in_data);
PF_Err aex_params_setup(PF_InData* in_data, PF_OutData* out_data, PF_ParamDef* params[],
                        PF_LayerDef* output);
PF_Err aex_sequence_setup(PF_InData* in_data, PF_OutData* out_data);
PF_Err aex_sequence_resetup(PF_InData* in_data, PF_OutData* out_data);
PF_Err aex_sequence_flatten(PF_InData* in_data, PF_OutData* out_data);
PF_Err aex_sequence_setdown(PF_InData* in_data, PF_OutData* out_data);
PF_Err aex_do_dialog(PF_InData* in_data, PF_OutData* out_data, PF_ParamDef* params[]);
PF_Err aex_frame_setup(PF_InData* in_data, PF_ParamDef* params[]);
PF_Err aex_render(PF_InData* in_data, PF_ParamDef* params[], PF_LayerDef* output);
PF_Err aex_frame_setdown(PF_InData* in_data);
PF_Err aex_user_changed_param(PF_InData* in_data, PF_OutData* out_data, PF_ParamDef* params[],
                              PF_UserChangedParamExtra* extra);
PF_Err aex_update_params_ui(PF_InData* in_data, PF_OutData* out_data, PF_ParamDef* params[]);

} // namespace vx1
