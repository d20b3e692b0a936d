/*
 * Serves the effect's layer outside frame commands in two ways. On the AEGP path, an effect
 * reference becomes render options, and those options are the instance pointer itself. The layer's
 * frame is rendered into a fresh suite world at the project's depth and returned under a heap
 * receipt naming the instance and the world; checkin_frame disposes both. On the parameter path,
 * the frame is copied into a new effect world placed in a copy of parameter 0. Both paths raise
 * the instance's frames_checked_out on checkout and lower it on checkin, and layer_frame_at
 * supplies the pixels for both.
 */
#include "hosts/aehost/layer_frames.h"

#include "hosts/aehost/effect_refs.h"
#include "hosts/aehost/host_failures.h"
#include "hosts/aehost/host_world.h"

#include <cstring>
#include <new>

namespace aehost {
namespace {

// Created by render_and_checkout_layer_frame and deleted by checkin_frame, which also disposes
// world.
struct receipt_record {
    effect_instance* inst;
    AEGP_WorldH world;
};

// Row by row: the two worlds may lay their rows out differently.
void copy_rows(const PF_EffectWorld& from, std::uint8_t* to, std::size_t to_row_bytes)
{
    // Copies width times pixel size bytes per row and skips any row padding; to must hold height
    // rows of to_row_bytes.
    std::size_t pixel = (from.world_flags & PF_WorldFlag_DEEP) ? sizeof(PF_Pixel16) : sizeof(PF_Pixel8);
    for (A_long y = 0; y < from.height; ++y)
        std::memcpy(to + std::size_t(y) * to_row_bytes,
                    static_cast<const std::uint8_t*>(from.data) + std::size_t(y) * std::size_t(from.rowbytes),
                    std::size_t(from.width) * pixel);
}

// A float project renders the layer in floats: 8-bit levels over 255,
// 16-bit ones over 32768.
void copy_rows_as_float(owned_world& from, std::uint8_t* to, std::size_t to_row_bytes)
{
    // Example: an 8-bit 255 becomes 1.0 and a 16-bit 16384 becomes 0.5. The destination must be a
    // float world with room for width 16-byte pixels per row.
    const float full = from.deep() ? 32768.0f : 255.0f;
    for (A_long y = 0; y < from.world.height; ++y) {
        auto* row = reinterpret_cast<PF_PixelFloat*>(to + std::size_t(y) * to_row_bytes);
        for (A_long x = 0; x < from.world.width; ++x) {
            if (from.deep()) {
                const PF_Pixel16& p = *from.pixel16(x, y);
                row[x] = {p.alpha / full, p.red / full, p.green / full, p.blue / full};
            } else {
                const PF_Pixel& p = *from.pixel8(x, y);
                row[x] = {p.alpha / full, p.red / full, p.green / full, p.blue / full};
            }
        }
    }
}

// Render options carry nothing but the effect they start from, so the
// handle is the applied effect itself and needs no disposing.
A_Err new_from_upstream_of_effect(AEGP_PluginID, AEGP_EffectRefH effect, AEGP_LayerRenderOptionsH* options)
{
    effect_instance* inst = instance_of_effect(effect);
    if (!inst || !options)
        return A_Err_PARAMETER;
    if (call_fails("AEGP_NewFromUpstreamOfEffect"))
        return A_Err_GENERIC;
    *options = reinterpret_cast<AEGP_LayerRenderOptionsH>(inst);
    return A_Err_NONE;
}

A_Err render_and_checkout_layer_frame(AEGP_LayerRenderOptionsH options, AEGP_RenderSuiteCheckForCancel, void*,
                                      AEGP_FrameReceiptH* receipt)
{
    auto* inst = reinterpret_cast<effect_instance*>(options);
    if (!inst || !receipt)
        return A_Err_PARAMETER;
    *receipt = nullptr;
    owned_world frame;
    // The frame is taken at the instance's current_time. No layer, or a forced failure, gives
    // A_Err_GENERIC with *receipt left null.
    if (call_fails("AEGP_RenderAndCheckoutLayerFrame") || !layer_frame_at(*inst, inst->current_time, frame))
        return A_Err_GENERIC;
    const bool float_project = inst->host && inst->host->project_bit_depth() == 32;
    const AEGP_WorldType type =
        float_project ? AEGP_WorldType_32 : frame.deep() ? AEGP_WorldType_16 : AEGP_WorldType_8;
    const AEGP_WorldSuite3& worlds = world_suite();
    AEGP_WorldH world = nullptr;
    // Plug-in id 0 is passed, and world_new ignores that argument.
    if (worlds.AEGP_New(0, type, frame.world.width, frame.world.height, &world) != A_Err_NONE)
        return A_Err_ALLOC;
    PF_EffectWorld target{};
    worlds.AEGP_FillOutPFEffectWorld(world, &target);
    if (float_project)
        copy_rows_as_float(frame, static_cast<std::uint8_t*>(target.data), std::size_t(target.rowbytes));
    else
        copy_rows(frame.world, static_cast<std::uint8_t*>(target.data), std::size_t(target.rowbytes));
    *receipt = reinterpret_cast<AEGP_FrameReceiptH>(new receipt_record{inst, world});
    // The count rises only once the receipt exists, so every early return leaves
    // frames_checked_out unchanged.
    ++inst->frames_checked_out;
    return A_Err_NONE;
}

A_Err get_receipt_world(AEGP_FrameReceiptH receipt, AEGP_WorldH* world)
{
    if (!receipt || !world)
        return A_Err_PARAMETER;
    if (call_fails("AEGP_GetReceiptWorld"))
        return A_Err_GENERIC;
    *world = reinterpret_cast<receipt_record*>(receipt)->world;
    return A_Err_NONE;
}

A_Err checkin_frame(AEGP_FrameReceiptH receipt)
{
    if (!receipt)
        return A_Err_PARAMETER;
    auto* record = reinterpret_cast<receipt_record*>(receipt);
    world_suite().AEGP_Dispose(record->world);
    // No forced failure is consulted here, so a valid receipt always checks in and balances the
    // checkout count.
    --record->inst->frames_checked_out;
    delete record;
    return A_Err_NONE;
}

} // namespace

bool layer_frame_at(const effect_instance& inst, A_long time, owned_world& frame)
{
    // A layer callback set on the instance takes precedence over the input world.
    if (inst.layer)
        return inst.layer(time, frame);
    if (!inst.input || !inst.input->data)
        return false;
    // The frame gets its own copy of the input, so callers may keep or change it without touching
    // inst.input.
    frame = owned_world(inst.input->width, inst.input->height, (inst.input->world_flags & PF_WorldFlag_DEEP) != 0);
    copy_rows(*inst.input, frame.pixels.data(), std::size_t(frame.world.rowbytes));
    return true;
}

PF_Err checkout_layer_param(effect_instance& inst, A_long time, PF_ParamDef* param)
{
    owned_world frame;
    if (call_fails("checkout_param") || !layer_frame_at(inst, time, frame))
        return PF_Err_BAD_CALLBACK_PARAM;
    // A layer without pixels (an empty frame) is checked out all the same,
    // with an empty world, and must come back like any other.
    PF_EffectWorld world{};
    // A frame 0 pixels wide or high skips allocation, which leaves world zeroed with null data.
    if (frame.world.width > 0 && frame.world.height > 0) {
        if (PF_Err err = new_effect_world(frame.world.width, frame.world.height,
                                          frame.deep() ? PF_NewWorldFlag_DEEP_PIXELS : 0, &world))
            return err;
        copy_rows(frame.world, static_cast<std::uint8_t*>(world.data), std::size_t(world.rowbytes));
    }
    *param = inst.params[0];
    param->u.ld = world;
    ++inst.frames_checked_out;
    return PF_Err_NONE;
}

PF_Err checkin_layer_param(effect_instance& inst, PF_ParamDef* param)
{
    // Only a world with data is disposed, which matches the empty world a pixel-less checkout
    // produces; the count drops either way.
    if (param->u.ld.data)
        dispose_effect_world(&param->u.ld);
    --inst.frames_checked_out;
    return PF_Err_NONE;
}

const AEGP_LayerRenderOptionsSuite2& layer_render_options_suite()
{
    static const AEGP_LayerRenderOptionsSuite2 suite{new_from_upstream_of_effect};
    return suite;
}

const AEGP_RenderSuite8& render_suite8()
{
    static const AEGP_RenderSuite8 suite{render_and_checkout_layer_frame};
    return suite;
}

const AEGP_RenderSuite5& render_suite5()
{
    static const AEGP_RenderSuite5 suite{get_receipt_world, checkin_frame};
    return suite;
}

} // namespace aehost
