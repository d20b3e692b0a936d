/*
 * Holds, for the object's lifetime, the frame and colour data the preview needs, and returns all
 * of it afterwards. The constructor takes an effect reference and looks up the active viewer's
 * transform through the colour grid. It then checks out either the Premiere Pro input layer or, in
 * other hosts, the rendered upstream frame plus a scratch world of the same size and type. Each
 * field starts empty and is set only when its step succeeds, so give_back releases exactly what is
 * held, whether it is called from the destructor or from a failed constructor.
 */
#include "aex_plugins/layer_frame_grabber.h"

#include "aex_plugins/aex_globals.h"
#include "aex_plugins/aex_host_interface.h"

namespace vx1 {

layer_frame_grabber::layer_frame_grabber(PF_InData* in_data, aex_host_interface* host)
    : in_data_(in_data), suites_(in_data->pica_basicP), host_(host)
{
    try {
        // Acquired first so that give_back can dispose of the effect reference whatever fails
        // after this point.
        effect_suite_ = suites_.EffectSuite1();
        const AEGP_PFInterfaceSuite1* pf_interface = suites_.PFInterfaceSuite1();
        // The function pointer is tested because a host may leave it unset. Without an effect
        // reference, neither the viewer nor the upstream frame is fetched.
        effect_available_ = pf_interface->AEGP_GetNewEffectForEffect &&
                            pf_interface->AEGP_GetNewEffectForEffect(0, in_data->effect_ref, &effect_) == A_Err_NONE;
        if (!effect_available_)
            effect_ = nullptr;
        if (effect_)
            find_viewer();
        if (in_data->appl_id == PF_APPL_ID_PREMIERE_PRO)
            check_out_premiere_layer();
        else
            check_out_upstream_frame();
    } catch (...) {
        // The destructor does not run when a constructor throws, so whatever was taken is returned
        // here before rethrowing.
        give_back();
        throw;
    }
    // Registration happens only after everything else has succeeded, so a failed construction
    // leaves the host holding no pointer to this object.
    if (host_)
        host_->set_frame_grabber(this);
}

layer_frame_grabber::~layer_frame_grabber()
{
    if (host_)
        host_->set_frame_grabber(nullptr);
    give_back();
}

void layer_frame_grabber::find_viewer()
{
    const AEGP_ItemSuite13* items = suites_.ItemSuite13();
    AEGP_ItemH item = nullptr;
    if (items->AEGP_GetActiveItem(&item) != A_Err_NONE)
        return;
    AEGP_ItemViewP view = nullptr;
    if (items->AEGP_GetItemMRUView(item, &view) != A_Err_NONE || !view)
        return;
    // The viewer is kept even if the steps below fail; display_grid_pixels_ is set only once both
    // the grid transform and the transform query succeed.
    viewer_ = view;
    const PF_ColorSettingsSuite3* colours = suites_.ColorSettingsSuite3();
    const grid_worlds& grids = colour_grid_worlds();
    // The shared identity grid goes through the viewer's transform into the display grid, which
    // convert_colour_on_grid later searches.
    if (colours->PF_XformWorkingToViewColorSpace(viewer_, grids.identity, grids.display) != PF_Err_NONE)
        return;
    A_Boolean has_xform = false;
    if (colours->PF_DoesViewHaveColorSpaceXform(viewer_, &has_xform) != PF_Err_NONE)
        return;
    viewer_has_color_transform_ = has_xform != 0;
    PF_PixelFloat* grid = nullptr;
    if (suites_.WorldSuite3()->AEGP_GetBaseAddr32(grids.display, &grid) == A_Err_NONE)
        display_grid_pixels_ = grid;
}

void layer_frame_grabber::check_out_premiere_layer()
{
    // Checks out parameter 0, the input layer, at the current time. On failure input_ is reset, so
    // the frame reads as empty.
    if (in_data_->inter.checkout_param(in_data_->effect_ref, 0, in_data_->current_time, in_data_->time_step,
                                       in_data_->time_scale, &input_) == PF_Err_NONE)
        input_checked_out_ = true;
    else
        input_ = PF_ParamDef{};
    const PF_EffectWorld& layer = input_.u.ld;
    // The scratch world copies the layer's size and flags, and give_back disposes of it through
    // utils.
    if (in_data_->utils->new_world(in_data_->effect_ref, layer.width, layer.height, layer.world_flags,
                                   &scratch_) != PF_Err_NONE)
        scratch_ = PF_EffectWorld{};
}

void layer_frame_grabber::check_out_upstream_frame()
{
    if (!effect_)
        return;
    const AEGP_LayerRenderOptionsSuite2* options_suite = suites_.LayerRenderOptionsSuite2();
    const AEGP_RenderSuite8* render8 = suites_.RenderSuite8();
    // The suites that give_back needs are stored before the receipt and world they release are
    // taken.
    render_suite5_ = suites_.RenderSuite5();
    world_suite_ = suites_.WorldSuite3();
    AEGP_LayerRenderOptionsH options = nullptr;
    if (options_suite->AEGP_NewFromUpstreamOfEffect(0, effect_, &options) != A_Err_NONE)
        return;
    if (render8->AEGP_RenderAndCheckoutLayerFrame(options, nullptr, nullptr, &receipt_) != A_Err_NONE) {
        receipt_ = nullptr;
        return;
    }
    AEGP_WorldH frame = nullptr;
    PF_EffectWorld source{};
    if (render_suite5_->AEGP_GetReceiptWorld(receipt_, &frame) != A_Err_NONE ||
        world_suite_->AEGP_FillOutPFEffectWorld(frame, &source) != A_Err_NONE)
        return;
    AEGP_WorldType type = AEGP_WorldType_NONE;
    A_long width = 0, height = 0;
    if (world_suite_->AEGP_GetType(frame, &type) != A_Err_NONE ||
        world_suite_->AEGP_GetSize(frame, &width, &height) != A_Err_NONE)
        return;
    // The source frame is published only after its type and size are known, so source_is_float
    // always describes this frame.
    input_.u.ld = source;
    source_type_ = type;
    if (world_suite_->AEGP_New(0, type, width, height, &scratch_world_) != A_Err_NONE) {
        scratch_world_ = nullptr;
        return;
    }
    PF_EffectWorld scratch{};
    if (world_suite_->AEGP_FillOutPFEffectWorld(scratch_world_, &scratch) == A_Err_NONE)
        scratch_ = scratch;
}

void layer_frame_grabber::give_back() noexcept
{
    // Every field is reset after release, so a second call finds nothing left to return.
    if (effect_ && effect_suite_)
        effect_suite_->AEGP_DisposeEffect(effect_);
    effect_ = nullptr;
    // The Premiere Pro branch releases through in_data's callbacks and the other branch through
    // the stored suites, matching how each was taken. In the other branch, scratch_ only describes
    // scratch_world_ and is not disposed of itself.
    if (in_data_->appl_id == PF_APPL_ID_PREMIERE_PRO) {
        if (scratch_.data)
            in_data_->utils->dispose_world(in_data_->effect_ref, &scratch_);
        // Every checkout goes back, also one that came with no pixels.
        if (input_checked_out_)
            in_data_->inter.checkin_param(in_data_->effect_ref, &input_);
        input_checked_out_ = false;
    } else {
        if (scratch_world_ && world_suite_)
            world_suite_->AEGP_Dispose(scratch_world_);
        if (receipt_ && render_suite5_)
            render_suite5_->AEGP_CheckinFrame(receipt_);
        receipt_ = nullptr;
        scratch_world_ = nullptr;
    }
    // These are reset last, because the frames pointed into what was just released.
    input_ = PF_ParamDef{};
    source_type_ = AEGP_WorldType_NONE;
    scratch_ = PF_EffectWorld{};
}

} // namespace vx1
