// The options button's command. This build carries no editor window: the
// dialog behaves as one whose view does not open, so it still pushes any
// quietly changed parameters to the host and flattens the sequence data.
#include "aex_plugins/aex_handlers.h"
#include "aex_plugins/aex_parameter_mapping.h"
#include "aex_plugins/aex_instance.h"
#include "platform/ae/suite_handler.h"

namespace vx1 {

PF_Err aex_do_dialog(PF_InData* in_data, PF_OutData* out_data, PF_ParamDef* params[])
{
    AEGP_SuiteHandler suites(in_data->pica_basicP);
    aex_instance instance(in_data, suites);
    if (!instance.component())
        return PF_Err_INTERNAL_STRUCT_DAMAGED;
    sync_params_to_host(in_data, out_data, params);
    aex_sequence_flatten(in_data, out_data);
    return PF_Err_NONE;
}

} // namespace vx1
