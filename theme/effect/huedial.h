#pragma once
// The effect component: six parameters, the current theme and the colour
// table through which every pixel goes. The table is rebuilt from the theme
// at each render-begin; the saved state carries the theme so that a project
// keeps its look on a machine without it.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "framework/component.h"
#include "framework/parameter.h"
#include "theme/effect/huedial_parameters.h"
#include "theme/effect/lut_exporter.h"
#include "theme/lut_argb.h"
#include "theme/tintset.h"
#include "theme/tintset_state_serializer.h"

namespace vx1 {

// What a theme import brought in.
struct imported_theme {
    std::string name;
    std::uint32_t uid = 0;
};

// The current theme's wheel image. The bytes belong to `theme`, which this
// record keeps alive, so they stay valid while the caller holds the record
// even when another thread replaces the current theme meanwhile.
struct theme_background {
    std::shared_ptr<const tintset_v1> theme;
    const char* data = nullptr;
    std::uint64_t size = 0;
};

class huedial : public ccomponent_v1, public lut_exporter {
public:
    static constexpr const char* bypass_name = "Global Bypass";
    static constexpr const char* angle_name = "Angle";
    static constexpr const char* strength_name = "Strength";
    static constexpr const char* hue_name = "Hue";
    static constexpr const char* chroma_name = "Chroma";
    static constexpr const char* luminance_name = "Luminance";

    // Behind the parameter block: the has-theme byte, then the theme state block.
    static constexpr std::size_t theme_part_size = 1 + tintset_state_serializer_v1::state_size;

    huedial();
    ~huedial() override;

    // Answers "lut_exporter" with the exporter part, asked through either base.
    bool query_interface(const std::string& name, void** out) override;
    // A new editor view, kept as the component's view.
    std::shared_ptr<iview_v1> create_view() override;
    void create_parameters() override;
    bool check_saved_state(const byte_vector& block, bool accept_embedded_copy,
                           std::string& message) override;
    bool set_state(const byte_vector& block, bool notify) override;
    // The parameter block's checks, and a theme part that is there reads.
    bool can_restore_state(const byte_vector& block) override;
    byte_vector get_state() override;
    std::uint64_t get_state_size() override;
    void on_host_event(host_event_v1 event) override;
    // One table lookup: no lock, no allocation. Defined here and final, so a
    // render that knows its component is this effect gets it inlined.
    void process_pixel(std::int32_t, std::int32_t, const tColorARGB& in, tColorARGB& result) final
    {
        result = current_lut.lookup(in);
    }

    bool export_lut(lut_data* target) override;

    // Applies the current theme on top of the table as it stands (no reset to
    // identity first, "Global Bypass" not consulted).
    void rebuild_lut();

    // ---- the current theme, for the editor
    theme_background get_current_background_data();
    std::string get_current_theme_name();
    std::uint32_t get_current_theme_uid();
    // A uid the collection does not know leaves no current theme; ask
    // is_theme_available first.
    void select_theme(std::uint32_t uid);
    // The collection's theme of the uid becomes current in one look-up;
    // false, with the current theme kept, when the collection lacks it (a
    // fill of the theme folder on another thread may take a theme away
    // between a check and a choice).
    bool select_available_theme(std::uint32_t uid);
    bool is_theme_available(std::uint32_t uid);
    // Imports a theme.json folder, adds the theme to the collection and stores
    // it in the app-data theme folder. On failure `error` is the reason in the
    // host's language.
    bool import_and_store_theme(const std::string& folder, imported_theme& result, std::string& error);
    void start_theme_downloads();
    void on_themes_downloaded();

private:
    // In a block that reaches the theme part the records end where it
    // begins, or nothing follows them.
    bool records_fit_layout(const byte_vector& block);
    struct render_amounts {
        float angle, strength, hue, chroma, luminance;
    };
    render_amounts read_render_amounts();
    // Applies the current theme to current_lut where it stands (the table
    // keeps its buffer). Caller holds theme_mutex.
    void rebuild_in_place_locked();
    std::shared_ptr<const tintset_v1> current_theme_copy();
    // Hands a render result's image to the open editor.
    void show_preview(const host_event_v1& event);
    // Asks the editor to show the current theme anew (open editor only), or
    // the theme list and then the current theme.
    void request_view_refresh(bool theme_list);
    void set_current_theme(std::shared_ptr<const tintset_v1> theme);

    std::shared_ptr<huedial_bypass_parameter> bypass_parameter;
    std::shared_ptr<cparameter_continuous_v1> strength_parameter;
    std::shared_ptr<cparameter_continuous_v1> angle_parameter;
    std::shared_ptr<cparameter_continuous_v1> hue_parameter;
    std::shared_ptr<cparameter_continuous_v1> chroma_parameter;
    std::shared_ptr<cparameter_continuous_v1> luminance_parameter;
    std::mutex theme_mutex;
    std::shared_ptr<const tintset_v1> current_theme;
    lut_argb<32> current_lut;
    std::string theme_server_base_url;
};

} // namespace vx1
