// The one function the hosts call: decodes the command and hands it to its
// handler. Nothing thrown inside a handler leaves the module: the integer the
// suite handler throws is the result, memory exhaustion becomes
// PF_Err_OUT_OF_MEMORY and any other exception PF_Err_INTERNAL_STRUCT_DAMAGED,
// its text going to the debug output.
#include "aex_plugins/aex_handlers.h"
#include "aex_plugins/aex_debug.h"
#include "framework/out_of_memory.h"

#include <exception>
#include <new>
#include <system_error>

#if defined(_WIN32)
#define HUEDIAL_ENTRY_EXPORT __declspec(dllexport)
#else
#define HUEDIAL_ENTRY_EXPORT __attribute__((visibility("default")))
#endif

extern "C" HUEDIAL_ENTRY_EXPORT PF_Err
EntryPointFunc(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data, PF_ParamDef* params[],
               PF_LayerDef* output, void* extra)
{
    using namespace vx1;
    if (!in_data || !out_data)
        return PF_Err_BAD_CALLBACK_PARAM;
    try {
        switch (cmd) {
        case PF_Cmd_ABOUT: return aex_about(in_data, out_data);
        case PF_Cmd_GLOBAL_SETUP: return aex_global_setup(in_data, out_data);
        case PF_Cmd_GLOBAL_SETDOWN: return aex_global_setdown(in_data);
        case PF_Cmd_PARAMS_SETUP: return aex_params_setup(in_data, out_data, params, output);
        case PF_Cmd_SEQUENCE_SETUP: return aex_sequence_setup(in_data, out_data);
        case PF_Cmd_SEQUENCE_RESETUP: return aex_sequence_resetup(in_data, out_data);
        case PF_Cmd_SEQUENCE_FLATTEN: return aex_sequence_flatten(in_data, out_data);
        case PF_Cmd_SEQUENCE_SETDOWN: return aex_sequence_setdown(in_data, out_data);
        case PF_Cmd_DO_DIALOG: return aex_do_dialog(in_data, out_data, params);
        case PF_Cmd_FRAME_SETUP: return aex_frame_setup(in_data, params);
        case PF_Cmd_RENDER: return aex_render(in_data, params, output);
        case PF_Cmd_FRAME_SETDOWN: return aex_frame_setdown(in_data);
        case PF_Cmd_USER_CHANGED_PARAM:
            return aex_user_changed_param(in_data, out_data, params,
                                          static_cast<PF_UserChangedParamExtra*>(extra));
        case PF_Cmd_UPDATE_PARAMS_UI: return aex_update_params_ui(in_data, out_data, params);
        default: return PF_Err_NONE;
        }
    } catch (PF_Err err) {
        return err;
    } catch (const std::bad_alloc& e) {
        report_command_failure(cmd, e.what());
        return PF_Err_OUT_OF_MEMORY;
    } catch (const std::system_error& e) {
        // The theme folder's listing runs short of memory as a system error,
        // a thread that cannot start as one too.
        report_command_failure(cmd, e.what());
        return means_out_of_memory(e.code()) ? PF_Err_OUT_OF_MEMORY : PF_Err_INTERNAL_STRUCT_DAMAGED;
    } catch (const std::exception& e) {
        report_command_failure(cmd, e.what());
        return PF_Err_INTERNAL_STRUCT_DAMAGED;
    } catch (...) {
        report_command_failure(cmd, "unknown exception");
        return PF_Err_INTERNAL_STRUCT_DAMAGED;
    }
}
