/*
 * Describes each control as a PF_ParamDef: common fields, then a union whose member param_type
 * selects.
 */
#pragma once
// Parameter definitions as the host keeps them: one PF_ParamDef per control.
#include "platform/ae/pf_basic.h"

// Each buffer adds one byte for the terminator: 31 characters in 32 bytes.
constexpr int PF_MAX_EFFECT_PARAM_NAME_LEN = 31;
constexpr int PF_MAX_PARAM_DESCRIPTION_LEN = 31;
constexpr int PF_MAX_PARAM_VALUE_LEN = 31;

// param_type tells which member of u a definition uses. RESERVED is -1, outside the range the
// others number from 0.
enum PF_ParamType : A_long {
    PF_Param_RESERVED = -1,
    PF_Param_LAYER = 0,
    PF_Param_SLIDER = 1,
    PF_Param_FIX_SLIDER = 2,
    PF_Param_ANGLE = 3,
    PF_Param_CHECKBOX = 4,
    PF_Param_COLOR = 5,
    PF_Param_POINT = 6,
    PF_Param_POPUP = 7,
    PF_Param_CUSTOM = 8,
    PF_Param_NO_DATA = 9,
    PF_Param_FLOAT_SLIDER = 10,
};

// ui_flags
constexpr A_long PF_PUI_NONE = 0;
// Bit values; they can be combined in ui_flags.
constexpr A_long PF_PUI_NO_ECW_UI = 8;
constexpr A_long PF_PUI_INVISIBLE = 0x200;

// flags
constexpr A_long PF_ParamFlag_SUPERVISE = 0x40;

// uu.change_flags
constexpr A_long PF_ChangeFlag_NONE = 0;
// change_flags shares storage with id in uu, so writing either one overwrites the other.
constexpr A_long PF_ChangeFlag_CHANGED_VALUE = 1;

// valid_min and valid_max bound the value, slider_min and slider_max the slider's own range;
// dephault is the starting value.
struct PF_SliderDef {
    A_long value;
    A_char value_str[PF_MAX_PARAM_VALUE_LEN + 1];
    A_char value_desc[PF_MAX_PARAM_DESCRIPTION_LEN + 1];
    A_long valid_min, valid_max;
    A_long slider_min, slider_max;
    A_long dephault;
};

// value and dephault are doubles, but the ranges are floats.
struct PF_FloatSliderDef {
    PF_FpLong value;
    PF_FpLong phase;
    A_char value_desc[PF_MAX_PARAM_DESCRIPTION_LEN + 1];
    PF_FpShort valid_min, valid_max;
    PF_FpShort slider_min, slider_max;
    PF_FpLong dephault;
    A_short precision;
    A_short display_flags;
    A_u_long fs_flags;
    PF_FpShort curve_tolerance;
};

// namesptr is one string for every choice; num_choices says how many there are.
struct PF_PopupDef {
    A_long value;
    A_short num_choices;
    A_short dephault;
    const A_char* namesptr;
};

struct PF_CheckBoxDef {
    A_long value;
    A_long dephault;
    const A_char* nameptr;
};

struct PF_ColorDef {
    PF_Pixel value;
    PF_Pixel dephault;
};

// PF_LayerDef is trivial so it can be a member here.
union PF_ParamDefUnion {
    PF_LayerDef ld;
    PF_SliderDef sd;
    PF_FloatSliderDef fs_d;
    PF_PopupDef pd;
    PF_CheckBoxDef bd;
    PF_ColorDef cd;
};

struct PF_ParamDef {
    union {
        A_long id;
        A_long change_flags;
    } uu;
    A_long ui_flags;
    A_short ui_width;
    A_short ui_height;
    PF_ParamType param_type;
    A_char name[PF_MAX_EFFECT_PARAM_NAME_LEN + 1];
    A_long flags;
    A_long unused;
    PF_ParamDefUnion u;
};

using PF_ParamList = PF_ParamDef**;

// Holds the index of the control that changed.
struct PF_UserChangedParamExtra {
    A_long param_index;
};

// Custom UI registration (register_ui).
constexpr A_long PF_CustomEFlag_NONE = 0;
// Separate bits, so events can name several of them at once.
constexpr A_long PF_CustomEFlag_COMP = 1;
constexpr A_long PF_CustomEFlag_LAYER = 2;
constexpr A_long PF_CustomEFlag_EFFECT = 4;

struct PF_CustomUIInfo {
    A_long events;
    A_long comp_ui_width, comp_ui_height, comp_ui_alignment;
    A_long layer_ui_width, layer_ui_height, layer_ui_alignment;
    A_long preview_ui_width, preview_ui_height, preview_ui_alignment;
};
