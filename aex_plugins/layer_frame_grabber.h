#pragma once
// Fetches the frame the editor previews for as long as the editor dialog
// runs: in After Effects the layer as it arrives at this effect (a rendered
// frame checked out from the host) and the active viewer's colour transform,
// in Premiere Pro the input layer at the current time. Registers itself with
// the host object while it lives; everything it took goes back to the host
// when it goes.
#include "platform/ae/suite_handler.h"

namespace vx1 {

class aex_host_interface;

class layer_frame_grabber {
public:
    // A step the host cannot do leaves the frame empty (all zero); a suite
    // the host does not offer throws PF_Err_BAD_CALLBACK_PARAM, after
    // everything already taken went back.
    layer_frame_grabber(PF_InData* in_data, aex_host_interface* host);
    ~layer_frame_grabber();
    layer_frame_grabber(const layer_frame_grabber&) = delete;
    layer_frame_grabber& operator=(const layer_frame_grabber&) = delete;

    // The frame as it arrives at the effect, and a frame of its size and depth.
    const PF_EffectWorld& source_frame() const { return input_.u.ld; }
    const PF_EffectWorld& scratch_frame() const { return scratch_; }
    // A frame of a 32-bit project: float pixels, which the effect world's
    // flags cannot tell.
    bool source_is_float() const { return source_type_ == AEGP_WorldType_32; }

    AEGP_ItemViewP viewer() const { return viewer_; }
    bool viewer_has_color_transform() const { return viewer_has_color_transform_; }
    // Null unless the identity grid went through the viewer's transform.
    const PF_PixelFloat* display_grid_pixels() const { return display_grid_pixels_; }
    AEGP_SuiteHandler& suites() { return suites_; }

private:
    void find_viewer();
    void check_out_premiere_layer();
    void check_out_upstream_frame();
    // Gives back whatever is held; safe to call more than once.
    void give_back() noexcept;

    PF_InData* in_data_;
    AEGP_SuiteHandler suites_;
    aex_host_interface* host_;
    bool effect_available_ = false;
    AEGP_EffectRefH effect_ = nullptr;
    AEGP_FrameReceiptH receipt_ = nullptr;
    AEGP_WorldH scratch_world_ = nullptr;
    PF_ParamDef input_{};
    AEGP_WorldType source_type_ = AEGP_WorldType_NONE;
    bool input_checked_out_ = false;
    PF_EffectWorld scratch_{};
    bool viewer_has_color_transform_ = false;
    AEGP_ItemViewP viewer_ = nullptr;
    PF_PixelFloat* display_grid_pixels_ = nullptr;
    // Suites acquired before the first thing they give back is taken, so
    // giving back never needs a suite that could be missing.
    const AEGP_EffectSuite1* effect_suite_ = nullptr;
    const AEGP_RenderSuite5* render_suite5_ = nullptr;
    const AEGP_WorldSuite3* world_suite_ = nullptr;
};

} // namespace vx1
