// The effect's saved state: the framework's parameter block, then a has-theme
// byte and the current theme as a theme state block.
#include <memory>

#include "theme/effect/huedial.h"
#include "theme/effect/vault.h"

namespace vx1 {

namespace {

constexpr const char* damaged_theme_message = "An error occured when loading a saved theme.";

} // namespace

bool huedial::records_fit_layout(const byte_vector& block)
{
    using namespace component_state;
    if (block.size() < header_size)
        return true;
    // Behind this effect's own parameter block lies the theme part: records
    // that run into it, or stop short of it in a block that reaches it,
    // would read theme bytes as parameters or leave a gap.
    const std::size_t records = record_count(block);
    if (records > (block.size() - header_size) / record_size)
        return true; // cut short: the framework's check refuses it
    const std::size_t records_end = header_size + record_size * records;
    const std::size_t theme_part_at = ccomponent_v1::get_state_size();
    return block.size() <= theme_part_at || block.size() == records_end || records_end == theme_part_at;
}

std::uint64_t huedial::get_state_size()
{
    return ccomponent_v1::get_state_size() + theme_part_size;
}

byte_vector huedial::get_state()
{
    byte_vector block = ccomponent_v1::get_state();
    const std::size_t has_theme_at = ccomponent_v1::get_state_size();
    block.resize(get_state_size(), 0);

    const std::lock_guard lock(theme_mutex);
    if (current_theme) {
        block[has_theme_at] = 1;
        // A theme with more anchors than the block has room for travels as
        // parameters only rather than as a block that reads back as damaged.
        if (!tintset_state_serializer_v1::write_theme_to_vector(*current_theme, block, has_theme_at + 1))
            block[has_theme_at] = 0;
    }
    return block;
}

bool huedial::set_state(const byte_vector& block, bool notify)
{
    if (!records_fit_layout(block) || !ccomponent_v1::set_state(block, notify))
        return false;

    // A block too short for the theme part restores parameters only, but
    // still leaves a usable theme.
    const std::size_t has_theme_at = ccomponent_v1::get_state_size();
    if (block.size() >= get_state_size() && block[has_theme_at] != 0) {
        auto saved = std::make_shared<tintset_v1>();
        if (tintset_state_serializer_v1::read_theme_from_vector(*saved, block, has_theme_at + 1)) {
            const std::uint32_t uid = saved->get_uuid();
            if (is_theme_available(uid))
                select_theme(uid);
            else if (notify)
                set_current_theme(std::move(saved));
        }
    }

    {
        const std::lock_guard lock(theme_mutex);
        if (!current_theme)
            current_theme = get_vault()->get_theme_collection()->get_default_theme();
    }
    request_view_refresh(false);
    return true;
}

bool huedial::can_restore_state(const byte_vector& block)
{
    if (!records_fit_layout(block) || !ccomponent_v1::can_restore_state(block))
        return false;
    const std::size_t has_theme_at = ccomponent_v1::get_state_size();
    if (block.size() < get_state_size() || block[has_theme_at] == 0)
        return true;
    tintset_v1 saved;
    return tintset_state_serializer_v1::read_theme_from_vector(saved, block, has_theme_at + 1);
}

bool huedial::check_saved_state(const byte_vector& block, bool accept_embedded_copy, std::string& message)
{
    const std::size_t has_theme_at = ccomponent_v1::get_state_size();
    if (block.size() < get_state_size() || block[has_theme_at] == 0)
        return false;

    tintset_v1 saved;
    if (!tintset_state_serializer_v1::read_theme_from_vector(saved, block, has_theme_at + 1)) {
        message = damaged_theme_message;
        return true;
    }
    if (get_vault()->get_theme_collection()->get_theme_by_uid(saved.get_uuid()))
        return false;
    if (accept_embedded_copy)
        return false;
    message = "Saved data contains theme \"" + saved.get_name() + "\", which is not available.";
    return true;
}

} // namespace vx1
