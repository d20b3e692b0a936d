#include "theme/tintset.h"

#include <cmath>

namespace vx1 {

// Defined here so that it has an address: Huedial.aex exports it with the class.
constexpr std::uint16_t tintset_v1::LUTDIM;

tintset_v1::tintset_v1(std::string name_, std::uint32_t version_, std::uint32_t uid_)
    : uid(uid_), version(version_), name(std::move(name_))
{
}

void tintset_v1::set_head_info(const std::string& name_, std::uint32_t uid_, std::uint32_t version_)
{
    name = name_;
    uid = uid_;
    version = version_;
}

void tintset_v1::add_anchor_lut(std::shared_ptr<lut_type> lut, float angle)
{
    anchors.push_back({std::move(lut), angle});
}

void tintset_v1::set_post_processing_lut(std::shared_ptr<lut_type> lut)
{
    post_processing_lut = std::move(lut);
}

void tintset_v1::set_background_data(std::vector<char>&& data)
{
    background = std::move(data);
}

void tintset_v1::set_background_data(const std::vector<char>& data)
{
    background = data;
}

bool tintset_v1::is_self_consistent() const
{
    if (anchors.size() < 2)
        return false;
    // Blending divides by the span between two neighbours, so no two anchors
    // may share a place on the wheel; 0 and 360 are one place.
    for (const auto& anchor : anchors) {
        if (!anchor.lut || !(anchor.angle >= 0.0f && anchor.angle <= 360.0f))
            return false;
    }
    for (std::size_t i = 0; i < anchors.size(); ++i) {
        for (std::size_t j = i + 1; j < anchors.size(); ++j) {
            const float apart = std::fabs(anchors[i].angle - anchors[j].angle);
            const float around = apart < 360.0f - apart ? apart : 360.0f - apart;
            if (around < min_anchor_distance)
                return false;
        }
    }
    return true;
}

tintset_v1::tAnchorLut tintset_v1::get_exact_fit_if_exists_by_angle(float angle) const
{
    for (const auto& anchor : anchors) {
        if (floatEqual(anchor.angle, angle))
            return anchor;
    }
    return {nullptr, -1.0f};
}

std::pair<tintset_v1::tAnchorLut, tintset_v1::tAnchorLut>
tintset_v1::get_neighbor_luts_by_angle(float angle) const
{
    tAnchorLut lower{nullptr, -1.0f};
    tAnchorLut upper{nullptr, 361.0f};
    bool have_lower = false;
    bool have_upper = false;
    for (const auto& anchor : anchors) {
        const float c = anchor.angle;
        if (angle < c && upper.angle > c) {
            upper = anchor;
            have_upper = true;
        } else if (angle > c && lower.angle < c) {
            lower = anchor;
            have_lower = true;
        }
    }
    // Around the seam: below the smallest anchor the lower neighbour is the
    // greatest one, above the greatest the upper neighbour is the smallest.
    if (!have_lower) {
        for (const auto& anchor : anchors) {
            if (!have_lower || anchor.angle > lower.angle) {
                lower = anchor;
                have_lower = true;
            }
        }
    }
    if (!have_upper) {
        for (const auto& anchor : anchors) {
            if (!have_upper || anchor.angle < upper.angle) {
                upper = anchor;
                have_upper = true;
            }
        }
    }
    return {lower, upper};
}

} // namespace vx1
