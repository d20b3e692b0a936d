#pragma once
// Basic types of our own After Effects plug-in API: commands, results, pixels,
// worlds and the flag bits that plug-in and host exchange. Values the hosts
// fix are used as they are; the rest are this project's choice and shared by
// the module and the simulated host through this header.
#include <cstdint>

using A_long = std::int32_t;
using A_u_long = std::uint32_t;
using A_short = std::int16_t;
using A_u_short = std::uint16_t;
using A_char = char;
using A_Boolean = std::uint8_t;
using A_Err = std::int32_t;
using PF_Err = std::int32_t;
using PF_Fixed = std::int32_t;
using PF_FpLong = double;
using PF_FpShort = float;
using PF_ProgPtr = void*;
using PF_Handle = void**;

constexpr A_u_long four_char_code(const char (&c)[5]) noexcept
{
    return (A_u_long(std::uint8_t(c[0])) << 24) | (A_u_long(std::uint8_t(c[1])) << 16) |
           (A_u_long(std::uint8_t(c[2])) << 8) | A_u_long(std::uint8_t(c[3]));
}

enum PF_Cmd : A_long {
    PF_Cmd_ABOUT = 0,
    PF_Cmd_GLOBAL_SETUP = 1,
    PF_Cmd_UNUSED_0 = 2,
    PF_Cmd_GLOBAL_SETDOWN = 3,
    PF_Cmd_PARAMS_SETUP = 4,
    PF_Cmd_SEQUENCE_SETUP = 5,
    PF_Cmd_SEQUENCE_RESETUP = 6,
    PF_Cmd_SEQUENCE_FLATTEN = 7,
    PF_Cmd_SEQUENCE_SETDOWN = 8,
    PF_Cmd_DO_DIALOG = 9,
    PF_Cmd_FRAME_SETUP = 10,
    PF_Cmd_RENDER = 11,
    PF_Cmd_FRAME_SETDOWN = 12,
    PF_Cmd_USER_CHANGED_PARAM = 13,
    PF_Cmd_UPDATE_PARAMS_UI = 14,
};

// Results.
constexpr PF_Err PF_Err_NONE = 0;
constexpr PF_Err PF_Interrupt_CANCEL = 1;
constexpr PF_Err PF_Err_OUT_OF_MEMORY = 4;
constexpr PF_Err PF_Err_INTERNAL_STRUCT_DAMAGED = 512;
constexpr PF_Err PF_Err_INVALID_INDEX = 513;
constexpr PF_Err PF_Err_UNRECOGNIZED_PARAM_TYPE = 514;
constexpr PF_Err PF_Err_INVALID_CALLBACK = 515;
constexpr PF_Err PF_Err_BAD_CALLBACK_PARAM = 516;

constexpr A_Err A_Err_NONE = 0;
constexpr A_Err A_Err_GENERIC = 1;
constexpr A_Err A_Err_STRUCT = 2;
constexpr A_Err A_Err_PARAMETER = 3;
constexpr A_Err A_Err_ALLOC = 4;
constexpr A_Err A_Err_MISSING_SUITE = 13;

// Application ids in in_data->appl_id.
constexpr A_u_long PF_APPL_ID_AFTER_EFFECTS = four_char_code("FXTC");
constexpr A_u_long PF_APPL_ID_PREMIERE_PRO = four_char_code("PrMr");

// out_flags
constexpr A_long PF_OutFlag_NONE = 0;
constexpr A_long PF_OutFlag_SEQUENCE_DATA_NEEDS_FLATTENING = 0x10;
constexpr A_long PF_OutFlag_I_DO_DIALOG = 0x20;
constexpr A_long PF_OutFlag_DISPLAY_ERROR_MESSAGE = 0x100;
constexpr A_long PF_OutFlag_PIX_INDEPENDENT = 0x400;
constexpr A_long PF_OutFlag_CUSTOM_UI = 0x8000;
constexpr A_long PF_OutFlag_REFRESH_UI = 0x20000;
constexpr A_long PF_OutFlag_DEEP_COLOR_AWARE = 0x02000000;
constexpr A_long PF_OutFlag_SEND_UPDATE_PARAMS_UI = 0x04000000;

// out_flags2
constexpr A_long PF_OutFlag2_SUPPORTS_QUERY_DYNAMIC_FLAGS = 0x1;
constexpr A_long PF_OutFlag2_DOESNT_NEED_EMPTY_PIXELS = 0x40;
constexpr A_long PF_OutFlag2_PPRO_DO_NOT_CLONE_SEQUENCE_DATA_FOR_RENDER = 0x8000;
constexpr A_long PF_OutFlag2_SUPPORTS_THREADED_RENDERING = 0x08000000;
constexpr A_long PF_OutFlag2_MUTABLE_RENDER_SEQUENCE_DATA_SLOWER = 0x10000000;

// World flags (PF_LayerDef::world_flags, new-world flags).
constexpr A_long PF_WorldFlag_DEEP = 1;
constexpr A_long PF_NewWorldFlag_DEEP_PIXELS = 1;

// get_platform_data selectors.
enum PF_PlatDataID : A_long {
    PF_PlatData_MAIN_WND = 0,
    PF_PlatData_RES_DLLINSTANCE = 1,
};

struct PF_Pixel {
    std::uint8_t alpha, red, green, blue;
};
using PF_Pixel8 = PF_Pixel;

struct PF_Pixel16 {
    std::uint16_t alpha, red, green, blue;
};

struct PF_PixelFloat {
    PF_FpShort alpha, red, green, blue;
};
using PF_Pixel32 = PF_PixelFloat;

static_assert(sizeof(PF_Pixel) == 4 && sizeof(PF_Pixel16) == 8 && sizeof(PF_PixelFloat) == 16);

struct PF_Rect {
    A_long left, top, right, bottom;
};

// One image buffer: an output world, an input layer or a host world.
// Trivial, so that it can sit in the parameter union; value-initialise it.
struct PF_LayerDef {
    void* data;
    A_long rowbytes;
    A_long width;
    A_long height;
    PF_Rect extent_hint;
    A_long world_flags;
};
using PF_EffectWorld = PF_LayerDef;
