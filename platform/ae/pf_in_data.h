/*
 * Declares the records passed with each command, the utility and interaction callbacks, and the
 * entry point's signature, so module and host agree on one layout.
 */
#pragma once
// The records the host hands to every command: in-data with its callbacks,
// out-data, and the basic suite through which all other suites are acquired.
#include "platform/ae/pf_params.h"
#include "platform/pica/sp_basic.h"

// Compilation stops if the not-found code from sp_basic.h differs from the one built with
// four_char_code.
static_assert(kSPSuiteNotFoundError == SPErr(four_char_code("S!Fd")));

// Declared early because the iterate callbacks take PF_InData*, while PF_InData holds those
// callbacks.
struct PF_InData;

using PF_IteratePixel8Func = PF_Err (*)(void* refcon, A_long x, A_long y, PF_Pixel* in, PF_Pixel* out);
using PF_IteratePixel16Func = PF_Err (*)(void* refcon, A_long x, A_long y, PF_Pixel16* in,
                                         PF_Pixel16* out);

struct PF_ANSICallbacks {
    A_long (*sprintf)(A_char* buffer, const A_char* format, ...);
    A_char* (*strcpy)(A_char* dest, const A_char* src);
};

struct PF_UtilCallbacks {
    // progress_base and progress_final bound the progress reported during the walk; pix_fn runs
    // for each pixel of area with refcon, reading src and writing dst. iterate16 does the same for
    // 16-bit pixels.
    PF_Err (*iterate)(PF_InData* in_data, A_long progress_base, A_long progress_final,
                      PF_EffectWorld* src, const PF_Rect* area, void* refcon,
                      PF_IteratePixel8Func pix_fn, PF_EffectWorld* dst);
    PF_Err (*iterate16)(PF_InData* in_data, A_long progress_base, A_long progress_final,
                        PF_EffectWorld* src, const PF_Rect* area, void* refcon,
                        PF_IteratePixel16Func pix_fn, PF_EffectWorld* dst);
    // flags takes PF_NewWorldFlag_DEEP_PIXELS for a 16-bit world.
    PF_Err (*new_world)(PF_ProgPtr effect_ref, A_long width, A_long height, A_long flags,
                        PF_EffectWorld* world);
    PF_Err (*dispose_world)(PF_ProgPtr effect_ref, PF_EffectWorld* world);
    PF_Err (*get_platform_data)(PF_ProgPtr effect_ref, PF_PlatDataID which, void* data);
    PF_ANSICallbacks ansi;
};

struct PF_InteractCallbacks {
    PF_Err (*checkout_param)(PF_ProgPtr effect_ref, A_long index, A_long what_time,
                             A_long time_step, A_u_long time_scale, PF_ParamDef* param);
    PF_Err (*checkin_param)(PF_ProgPtr effect_ref, PF_ParamDef* param);
    PF_Err (*add_param)(PF_ProgPtr effect_ref, A_long index, PF_ParamDef* def);
    PF_Err (*register_ui)(PF_ProgPtr effect_ref, PF_CustomUIInfo* info);
};

// inter is held by value and utils by pointer. pica_basicP is the basic suite that
// AEGP_SuiteHandler acquires every other suite through.
struct PF_InData {
    PF_InteractCallbacks inter;
    PF_UtilCallbacks* utils;
    PF_ProgPtr effect_ref;
    A_u_long appl_id;
    A_long num_params;
    A_long current_time;
    A_long time_step;
    A_u_long time_scale;
    PF_Handle sequence_data;
    SPBasicSuite* pica_basicP;
};

constexpr int PF_MAX_RETURN_MSG_LEN = 255;

struct PF_OutData {
    A_u_long my_version;
    A_long num_params;
    A_long out_flags;
    A_long out_flags2;
    PF_Handle sequence_data;
    // With the terminator the buffer is 256 bytes, so a message holds at most 255 characters.
    A_char return_msg[PF_MAX_RETURN_MSG_LEN + 1];
};

using PF_EntryPointFunc = PF_Err (*)(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data,
                                     PF_ParamDef* params[], PF_LayerDef* output, void* extra);
