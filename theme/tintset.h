#pragma once
// One colour theme: anchor tables placed at angles around the colour wheel, an
// optional post-processing table, the wheel's background image and a head of
// name, uid and version. Built once by a reader or an import, then shared as
// std::shared_ptr<const tintset_v1> and never changed.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "theme/lut_argb.h"

namespace vx1 {

class tintset_v1 {
public:
    static constexpr std::uint16_t LUTDIM = 32;
    using lut_type = lut_argb<LUTDIM>;

    struct tAnchorLut {
        std::shared_ptr<lut_type> lut;
        float angle = -1.0f;
    };

    // Least distance on the wheel between two anchors of a consistent theme.
    static constexpr float min_anchor_distance = 2.0f;

    tintset_v1() = default;
    tintset_v1(std::string name, std::uint32_t version, std::uint32_t uid);

    // ---- building
    void set_head_info(const std::string& name, std::uint32_t uid, std::uint32_t version);
    void add_anchor_lut(std::shared_ptr<lut_type> lut, float angle);
    void set_post_processing_lut(std::shared_ptr<lut_type> lut);
    void set_background_data(std::vector<char>&& data);
    void set_background_data(const std::vector<char>& data);

    // ---- reading
    std::vector<tAnchorLut> get_luts() const { return anchors; }
    std::string get_name() const { return name; }
    std::shared_ptr<lut_type> get_post_processing_lut() const { return post_processing_lut; }
    std::uint32_t get_uuid() const { return uid; }
    std::uint32_t get_version() const { return version; }
    const char* get_background_raw_data() const { return background.empty() ? nullptr : background.data(); }
    std::uint64_t get_background_raw_data_length() const { return background.size(); }

    // ---- theme maths
    // Rebuilds `table` (normally reset to identity by the caller) for a wheel
    // angle in degrees, a strength 0..1 and hue, chroma and luminance factors
    // (1 keeps the anchors' change, 0 removes it, 2 doubles it).
    void apply_theme(lut_type& table, float angle, float strength, float hue, float chroma,
                     float luminance) const;
    // True when the anchors can be blended: two or more anchors, every two of
    // them at least min_anchor_distance apart on the wheel (0 and 360 being
    // the same place).
    bool is_self_consistent() const;
    // The first anchor at the angle (floatEqual), else {empty, −1}.
    tAnchorLut get_exact_fit_if_exists_by_angle(float angle) const;
    // (lower, upper) neighbours of the angle, wrapping around the wheel.
    std::pair<tAnchorLut, tAnchorLut> get_neighbor_luts_by_angle(float angle) const;
    void apply_theme_luts(lut_type& table, float angle, float strength) const;
    void apply_theme_modifiers(lut_type& table, float hue, float chroma, float luminance) const;
    void apply_post_processing(lut_type& table) const;

    // ---- colour maths (single precision)
    static bool floatEqual(float a, float b);
    // Hue in degrees [0, 360), HSL saturation and lightness.
    static void rgb2hcl(float r, float g, float b, float& h, float& c, float& l);
    // Channels clamped to [0, 1].
    static void hcl2rgb(float h, float c, float l, float& r, float& g, float& b);

private:
    std::vector<tAnchorLut> anchors;
    std::shared_ptr<lut_type> post_processing_lut;
    std::uint32_t uid = 0;
    std::uint32_t version = 1;
    std::string name;
    std::vector<char> background;
};

using tAnchorLut = tintset_v1::tAnchorLut;

} // namespace vx1
