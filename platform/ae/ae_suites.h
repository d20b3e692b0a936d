/*
 * Declares the host suites as tables of function pointers, each with the name string and version
 * number used to acquire it, plus the opaque handle types, world depths, stream flags and stream
 * values those functions take. The types and tables carry no code; the host fills each table, and
 * AEGP_SuiteHandler looks them up by name and version. One name can cover several versions: the
 * stream and effect suites reuse one table for two versions, while the render suite splits its
 * calls over version 8 and version 5, so one render needs both.
 */
#pragma once
// The host suites the adapter acquires, each under its name and version.
#include "platform/ae/pf_in_data.h"

using AEGP_PluginID = A_long;
// Each handle points to a struct that is declared but never defined, so handles of different kinds
// cannot be swapped and only the suite functions can use them.
struct AEGP_WorldOpaque;
using AEGP_WorldH = AEGP_WorldOpaque*;
struct AEGP_EffectRefOpaque;
using AEGP_EffectRefH = AEGP_EffectRefOpaque*;
struct AEGP_StreamRefOpaque;
using AEGP_StreamRefH = AEGP_StreamRefOpaque*;
struct AEGP_ItemOpaque;
using AEGP_ItemH = AEGP_ItemOpaque*;
struct AEGP_ItemViewOpaque;
using AEGP_ItemViewP = AEGP_ItemViewOpaque*;
struct AEGP_LayerRenderOptionsOpaque;
using AEGP_LayerRenderOptionsH = AEGP_LayerRenderOptionsOpaque*;
struct AEGP_FrameReceiptOpaque;
using AEGP_FrameReceiptH = AEGP_FrameReceiptOpaque*;

// The nonzero depths match the three base-address getters of the world suite: 8 goes with
// PF_Pixel8, 16 with PF_Pixel16 and 32 with PF_PixelFloat.
enum AEGP_WorldType : A_long {
    AEGP_WorldType_NONE = 0,
    AEGP_WorldType_8 = 1,
    AEGP_WorldType_16 = 2,
    AEGP_WorldType_32 = 3,
};

// These are selectors, not bit masks (0, 2, 3); AEGP_SetDynamicStreamFlag takes one at a time, and
// its set argument turns it on or off.
enum AEGP_DynStreamFlags : A_long {
    AEGP_DynStreamFlag_ACTIVE_EYEBALL = 0,
    AEGP_DynStreamFlag_HIDDEN = 2,
    AEGP_DynStreamFlag_DISABLED = 3,
};

// Components are doubles, in alpha-first order like PF_Pixel.
struct AEGP_ColorVal {
    PF_FpLong alphaF, redF, greenF, blueF;
};

// The caller writes only the member that fits the stream it sets: one_d for a single number, color
// for a colour.
union AEGP_StreamVal2 {
    PF_FpLong one_d;
    AEGP_ColorVal color;
};

// streamH names the stream that AEGP_SetStreamValue writes val into.
struct AEGP_StreamValue2 {
    AEGP_StreamRefH streamH;
    AEGP_StreamVal2 val;
};

#define kPFHandleSuite "PF Handle Suite"
#define kPFHandleSuiteVersion2 2
// Sizes are 64-bit. Resize takes the handle by pointer, so the call can write a different handle
// back.
struct PF_HandleSuite2 {
    PF_Handle (*host_new_handle)(std::uint64_t size);
    void* (*host_lock_handle)(PF_Handle h);
    void (*host_unlock_handle)(PF_Handle h);
    void (*host_dispose_handle)(PF_Handle h);
    PF_Err (*host_resize_handle)(std::uint64_t new_size, PF_Handle* h);
    std::uint64_t (*host_get_handle_size)(PF_Handle h);
};

#define kPFANSISuite "PF ANSI Suite"
#define kPFANSISuiteVersion1 1
struct PF_ANSISuite1 {
    A_long (*sprintf)(A_char* buffer, const A_char* format, ...);
};

#define kAEGPWorldSuite "AEGP World Suite"
#define kAEGPWorldSuiteVersion3 3
// A world made by AEGP_New comes back through the out-pointer and is released with AEGP_Dispose.
// Its pixels are read with the base-address getter that matches AEGP_GetType.
// AEGP_FillOutPFEffectWorld describes it as a PF_EffectWorld for code that works on layers.
struct AEGP_WorldSuite3 {
    A_Err (*AEGP_New)(AEGP_PluginID id, AEGP_WorldType type, A_long width, A_long height,
                      AEGP_WorldH* world);
    A_Err (*AEGP_Dispose)(AEGP_WorldH world);
    A_Err (*AEGP_GetType)(AEGP_WorldH world, AEGP_WorldType* type);
    A_Err (*AEGP_GetSize)(AEGP_WorldH world, A_long* width, A_long* height);
    A_Err (*AEGP_GetRowBytes)(AEGP_WorldH world, A_u_long* row_bytes);
    A_Err (*AEGP_GetBaseAddr8)(AEGP_WorldH world, PF_Pixel8** base);
    A_Err (*AEGP_GetBaseAddr16)(AEGP_WorldH world, PF_Pixel16** base);
    A_Err (*AEGP_GetBaseAddr32)(AEGP_WorldH world, PF_PixelFloat** base);
    A_Err (*AEGP_FillOutPFEffectWorld)(AEGP_WorldH world, PF_EffectWorld* pf_world);
};

#define kPFEffectUISuite "PF Effect UI Suite"
#define kPFEffectUISuiteVersion1 1
struct PF_EffectUISuite1 {
    PF_Err (*PF_SetOptionsButtonName)(PF_ProgPtr effect_ref, const A_char* name);
};

#define kAEGPPFInterfaceSuite "AEGP PF Interface Suite"
#define kAEGPPFInterfaceSuiteVersion1 1
// Turns the effect_ref from in-data into an AEGP_EffectRefH, which AEGP_DisposeEffect of the
// effect suite releases.
struct AEGP_PFInterfaceSuite1 {
    A_Err (*AEGP_GetNewEffectForEffect)(AEGP_PluginID id, PF_ProgPtr effect_ref,
                                        AEGP_EffectRefH* effect);
};

// Versions 7 and 9 share the functions the adapter calls.
#define kAEGPStreamSuite "AEGP Stream Suite"
#define kAEGPStreamSuiteVersion7 7
#define kAEGPStreamSuiteVersion9 9
// Streams are fetched by parameter index, set through AEGP_StreamValue2 and released with
// AEGP_DisposeStream.
struct AEGP_StreamSuite9 {
    A_Err (*AEGP_GetNewEffectStreamByIndex)(AEGP_PluginID id, AEGP_EffectRefH effect,
                                            A_long param_index, AEGP_StreamRefH* stream);
    A_Err (*AEGP_SetStreamValue)(AEGP_PluginID id, AEGP_StreamRefH stream,
                                 AEGP_StreamValue2* value);
    A_Err (*AEGP_DisposeStream)(AEGP_StreamRefH stream);
};
using AEGP_StreamSuite7 = AEGP_StreamSuite9;

#define kAEGPDynamicStreamSuite "AEGP Dynamic Stream Suite"
#define kAEGPDynamicStreamSuiteVersion5 5
struct AEGP_DynamicStreamSuite5 {
    A_Err (*AEGP_SetDynamicStreamFlag)(AEGP_StreamRefH stream, AEGP_DynStreamFlags flag,
                                       A_Boolean undoable, A_Boolean set);
};

#define kAEGPEffectSuite "AEGP Effect Suite"
#define kAEGPEffectSuiteVersion1 1
#define kAEGPEffectSuiteVersion2 2
struct AEGP_EffectSuite2 {
    A_Err (*AEGP_DisposeEffect)(AEGP_EffectRefH effect);
};
using AEGP_EffectSuite1 = AEGP_EffectSuite2;

#define kPFParamUtilsSuite "PF Param Utils Suite"
#define kPFParamUtilsSuiteVersion3 3
struct PF_ParamUtilsSuite3 {
    PF_Err (*PF_UpdateParamUI)(PF_ProgPtr effect_ref, A_long param_index, const PF_ParamDef* def);
};

#define kAEGPItemSuite "AEGP Item Suite"
#define kAEGPItemSuiteVersion13 13
// The active item's view feeds the colour-settings suite below.
struct AEGP_ItemSuite13 {
    A_Err (*AEGP_GetActiveItem)(AEGP_ItemH* item);
    A_Err (*AEGP_GetItemMRUView)(AEGP_ItemH item, AEGP_ItemViewP* view);
};

#define kPFColorSettingsSuite "PF Color Settings Suite"
#define kPFColorSettingsSuiteVersion3 3
// A caller can ask has_xform first and then convert src into dst for that view.
struct PF_ColorSettingsSuite3 {
    PF_Err (*PF_DoesViewHaveColorSpaceXform)(AEGP_ItemViewP view, A_Boolean* has_xform);
    PF_Err (*PF_XformWorkingToViewColorSpace)(AEGP_ItemViewP view, AEGP_WorldH src,
                                              AEGP_WorldH dst);
};

#define kAEGPLayerRenderOptionsSuite "AEGP Layer Render Options Suite"
#define kAEGPLayerRenderOptionsSuiteVersion2 2
// The options made here are what AEGP_RenderAndCheckoutLayerFrame renders.
struct AEGP_LayerRenderOptionsSuite2 {
    A_Err (*AEGP_NewFromUpstreamOfEffect)(AEGP_PluginID id, AEGP_EffectRefH effect,
                                          AEGP_LayerRenderOptionsH* options);
};

#define kAEGPRenderSuite "AEGP Render Suite"
#define kAEGPRenderSuiteVersion5 5
#define kAEGPRenderSuiteVersion8 8
using AEGP_RenderSuiteCheckForCancel = A_Err (*)(void* refcon, A_Boolean* cancel);
struct AEGP_RenderSuite8 {
    A_Err (*AEGP_RenderAndCheckoutLayerFrame)(AEGP_LayerRenderOptionsH options,
                                              AEGP_RenderSuiteCheckForCancel cancel,
                                              void* cancel_refcon, AEGP_FrameReceiptH* receipt);
};
// A receipt from version 8 is read with AEGP_GetReceiptWorld and handed back with
// AEGP_CheckinFrame, both from version 5.
struct AEGP_RenderSuite5 {
    A_Err (*AEGP_GetReceiptWorld)(AEGP_FrameReceiptH receipt, AEGP_WorldH* world);
    A_Err (*AEGP_CheckinFrame)(AEGP_FrameReceiptH receipt);
};
