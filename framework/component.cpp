/*
 * Implements the base component. attach_host fills the parameter list through create_parameters,
 * tells the host, and records the resulting state as the initial state; detach_host drops the view
 * and then the parameters. get_state and set_state turn the parameters into the little-endian
 * component_state block and back. The undo history keeps such blocks in undo_ring_size slots
 * addressed by unwrapped counters: current_ is the index being edited, top_ the newest and stored_
 * how many lie behind it. undoing_ and redoing_ are set while history restores a block, so
 * push_undo_state records nothing during those steps.
 */
#include "framework/component.h"

#include <algorithm>
#include <cstring>

#include "framework/host.h"
#include "framework/parameter.h"
#include "framework/settings.h"
#include "framework/utils.h"
#include "framework/view.h"

namespace vx1 {

namespace {

// Writes v low byte first into block[offset] to block[offset + 3], which the caller must already
// hold; 0x01020304 becomes 04 03 02 01.
void write_u32_le(byte_vector& block, std::size_t offset, std::uint32_t v) noexcept
{
    for (std::size_t i = 0; i < 4; ++i)
        block[offset + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Reads four bytes back low byte first; callers keep offset + 4 within the block through the
// header size and record count checks.
std::uint32_t read_u32_le(const byte_vector& block, std::size_t offset) noexcept
{
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < 4; ++i)
        v |= static_cast<std::uint32_t>(block[offset + i]) << (8 * i);
    return v;
}

// Maps an unwrapped history index to its ring slot: with 32 slots, index 33 lands in slot 1 and
// index 40 in slot 8.
std::size_t ring_slot(std::int32_t index) noexcept
{
    return static_cast<std::size_t>(index) % undo_ring_size;
}

// A function-local static, so the default word is in place on first use whatever order other
// translation units initialize in.
std::string& plugin_build_word_storage()
{
    static std::string word = build_word_after_effects;
    return word;
}

constexpr const char* tutorials_page_path = "/products/tutorials.php?id=48";

} // namespace

// The count is read as signed, so a stored 0xFFFFFFFF gives -1 and counts as no records rather
// than about four billion.
std::size_t component_state::record_count(const byte_vector& block) noexcept
{
    const auto count = static_cast<std::int32_t>(read_u32_le(block, 4));
    return count > 0 ? static_cast<std::size_t>(count) : 0;
}

void set_plugin_build_word(const std::string& word)
{
    plugin_build_word_storage() = word;
}

std::string plugin_build_word()
{
    return plugin_build_word_storage();
}

std::string tutorials_page_url()
{
    return vendor_site_base_url() + tutorials_page_path;
}

ccomponent_v1::ccomponent_v1()
{
    // Starts the history at index 0 with an empty first slot.
    clear_history();
}

bool ccomponent_v1::query_interface(const std::string& name, void** out)
{
    return answer_query_interface(class_ids::ccomponent_v1, name, this, out);
}

std::shared_ptr<iview_v1> ccomponent_v1::create_view()
{
    return nullptr;
}

std::string ccomponent_v1::get_product_name()
{
    return "Huedial";
}

std::string ccomponent_v1::get_vendor_name()
{
    return "Vexmora";
}

// Uses whichever build word the module set before this call.
std::string ccomponent_v1::get_plugin_identifier()
{
    return "com.vexmora." + plugin_build_word();
}

tVersion ccomponent_v1::get_version()
{
    return {1, 3, 0, 0};
}

std::shared_ptr<ihost_v1> ccomponent_v1::get_host()
{
    return host_;
}

void ccomponent_v1::attach_host(std::shared_ptr<ihost_v1> host)
{
    // A null host is ignored and leaves any earlier host in place.
    if (!host)
        return;
    host_ = std::move(host);
    // Parameters are made before the attach event, so the host's handler and the initial state
    // below both see them.
    create_parameters();
    host_->handle_event(host_event_v1(host_event_type::component_attached, invalid_id));
    // restore_initial_state returns to this state.
    initial_state_ = get_state();
}

void ccomponent_v1::detach_host()
{
    if (!host_)
        return;
    // The view is dropped before the host hears of the detach and before the parameters go.
    view_.reset();
    host_->handle_event(host_event_v1(host_event_type::component_detached, invalid_id));
    // Erased from the front one at a time, each released while those after it still exist.
    while (!parameters_.empty())
        parameters_.erase(parameters_.begin());
    host_.reset();
}

void ccomponent_v1::create_parameters() {}

// The base component reports no problem and leaves message empty.
bool ccomponent_v1::check_saved_state(const byte_vector&, bool, std::string& message)
{
    message.clear();
    return false;
}

bool ccomponent_v1::can_restore_state(const byte_vector& block)
{
    using namespace component_state;
    // Size is tested before the magic is read, so both header reads stay in bounds; a block with
    // no parameters to restore into is refused too.
    if (parameters_.empty() || block.size() <= header_size || read_u32_le(block, 0) != magic)
        return false;
    // Trailing bytes are allowed: a 104-byte block holds (104 - 8) / 48 = 2 records, so a count of
    // 2 or fewer passes and 3 is refused.
    const std::size_t records = record_count(block);
    // A block cut short is refused whole rather than half restored.
    return records <= (block.size() - header_size) / record_size;
}

bool ccomponent_v1::set_state(const byte_vector& block, bool notify)
{
    using namespace component_state;
    // The one reader of the block decides, so a check made beforehand
    // through can_restore_state cannot disagree with the restore.
    if (!ccomponent_v1::can_restore_state(block))
        return false;
    const std::size_t records = record_count(block);
    for (std::size_t i = 0; i < records; ++i) {
        // Record i starts at 8 + 48 i; its leading bytes are a tParameterValue image and its id is
        // read separately at byte 44 of the record.
        const std::size_t offset = header_size + record_size * i;
        tParameterValue stored;
        std::memcpy(&stored, block.data() + offset, sizeof stored);
        const id_t id = read_u32_le(block, offset + record_id_offset);
        if (auto parameter = get_parameter_by_id(id)) {
            const tParameterValue live = parameter->get_value();
            // Only the stored value fields are taken: default, min and max stay those of the live
            // parameter, so a block cannot change a parameter's range.
            tParameterValue record = stored;
            record.default_value = live.default_value;
            record.min = live.min;
            record.max = live.max;
            parameter->set_value(record, notify);
        } else {
            // An id that matches no parameter goes to on_unknown_parameter, and restoring carries
            // on with the remaining records.
            on_unknown_parameter(id, stored, notify);
        }
    }
    // True even when no record matched a parameter.
    return true;
}

byte_vector ccomponent_v1::get_state()
{
    using namespace component_state;
    const int n = get_parameter_count();
    // With no parameters the state is empty, which can_restore_state refuses.
    if (n < 1)
        return {};
    // Zero-filled and sized for every parameter: 3 parameters give 8 + 3 * 48 = 152 bytes.
    byte_vector block(header_size + record_size * static_cast<std::size_t>(n), 0);
    write_u32_le(block, 0, magic);
    write_u32_le(block, 4, static_cast<std::uint32_t>(n));
    for (int i = 0; i < n; ++i) {
        const std::size_t offset = header_size + record_size * static_cast<std::size_t>(i);
        auto parameter = get_parameter_by_index(i);
        // A null parameter leaves its record zero-filled but still counted.
        if (!parameter)
            continue;
        const tParameterValue value = parameter->get_value();
        std::memcpy(block.data() + offset, &value, sizeof value);
        write_u32_le(block, offset + record_id_offset, parameter->get_id());
    }
    return block;
}

std::uint64_t ccomponent_v1::get_state_size()
{
    // Computed without building the block; a negative count is taken as zero, leaving the 8 header
    // bytes.
    return component_state::record_size * static_cast<std::uint64_t>(std::max(get_parameter_count(), 0)) +
           component_state::header_size;
}

int ccomponent_v1::lowest_reachable_index() const noexcept
{
    // With a full ring, index top - 32 shares its slot with top, which holds
    // the newest state: undo stops one index above it.
    const int full = stored_ >= static_cast<std::int32_t>(undo_ring_size) ? 1 : 0;
    // After 40 advancing pushes top_ is 40 and stored_ 32, so the lowest index is 40 - 32 + 1 = 9,
    // whose slot 9 differs from top's slot 8.
    return top_ - stored_ + full;
}

void ccomponent_v1::undo()
{
    // While set, push_undo_state ignores pushes the restore might cause.
    undoing_ = true;
    // At the lowest reachable index nothing is restored.
    if (current_ > lowest_reachable_index()) {
        --current_;
        set_state(undo_ring_[ring_slot(current_)], false);
    }
    undoing_ = false;
}

void ccomponent_v1::redo()
{
    redoing_ = true;
    // Redo climbs only to top_, the newest pushed index.
    if (current_ < top_) {
        ++current_;
        set_state(undo_ring_[ring_slot(current_)], false);
    }
    redoing_ = false;
}

void ccomponent_v1::take_snapshot()
{
    // revert_to_snapshot restores this block.
    snapshot_ = get_state();
}

int ccomponent_v1::push_undo_state(bool advance)
{
    // Nothing is recorded while the editor is closed or a history step is restoring; current_
    // comes back unchanged.
    if (!view_ || !view_->is_open() || undoing_ || redoing_)
        return current_;
    // The index written is returned, where this state now lives.
    const std::int32_t written = current_;
    // Copied into the slot's own storage: a state runs to megabytes, and
    // fresh memory for each step costs more than the copy.
    const byte_vector state = get_state();
    // Overwrites the current index's slot; without advance the next push rewrites the same index.
    undo_ring_[ring_slot(current_)].assign(state.begin(), state.end());
    if (advance) {
        // Indices below the oldest reachable one share their slots with
        // states written since, abandoned ones included: an edit after undo
        // steps keeps that bound, and only the ring's size may raise it.
        const std::int32_t oldest = lowest_reachable_index();
        ++current_;
        top_ = current_;
        // After two undos from top 5 with stored 5, current_ 3 gives oldest 0, then current_ and
        // top_ 4 and stored_ 4, so old index 5 is no longer redoable.
        stored_ = std::min(current_ - oldest, static_cast<std::int32_t>(undo_ring_size));
    }
    return written;
}

void ccomponent_v1::go_to_history_index(int index)
{
    if (index == current_)
        return;
    // The flag follows the direction, so pushes caused by this restore are ignored.
    undoing_ = index < current_;
    redoing_ = index > current_;
    // An index outside the reachable range changes nothing.
    if (index >= lowest_reachable_index() && index <= top_) {
        set_state(undo_ring_[ring_slot(index)], false);
        current_ = index;
    }
    undoing_ = false;
    redoing_ = false;
}

void ccomponent_v1::clear_history()
{
    top_ = 0;
    stored_ = 0;
    current_ = 0;
    // Only slot 0 is cleared: with stored_ zero the others are unreachable and are overwritten as
    // indices advance.
    undo_ring_[0].clear();
}

int ccomponent_v1::get_parameter_count()
{
    return static_cast<int>(parameters_.size());
}

std::shared_ptr<iparameter_v1> ccomponent_v1::get_parameter_by_name(const std::string& name)
{
    return get_parameter_by_id(id_from_name(name));
}

std::shared_ptr<iparameter_v1> ccomponent_v1::get_parameter_by_id(id_t id)
{
    // Linear search skipping null entries; with duplicate ids the first match wins.
    for (const auto& parameter : parameters_) {
        if (parameter && parameter->get_id() == id)
            return parameter;
    }
    return nullptr;
}

std::shared_ptr<iparameter_v1> ccomponent_v1::get_parameter_by_index(int index)
{
    // Out-of-range indices give null rather than reaching the vector.
    if (index < 0 || index >= get_parameter_count())
        return nullptr;
    return parameters_[static_cast<std::size_t>(index)];
}

std::shared_ptr<iview_v1> ccomponent_v1::get_view()
{
    return view_;
}

void ccomponent_v1::on_host_event(host_event_v1) {}

// The base component leaves result unchanged.
void ccomponent_v1::process_pixel(std::int32_t, std::int32_t, const tColorARGB&, tColorARGB&) {}

void ccomponent_v1::open_tutorial_page()
{
    get_utils()->open_url(tutorials_page_url());
}

std::shared_ptr<iparameter_v1> ccomponent_v1::bypass_parameter()
{
    for (const auto& parameter : parameters_) {
        // The first parameter carrying the bypass flag is taken.
        if (parameter && (parameter->get_flags() & parameter_flag::bypass) != 0)
            return parameter;
    }
    return nullptr;
}

bool ccomponent_v1::has_bypass_parameter()
{
    return bypass_parameter() != nullptr;
}

void ccomponent_v1::set_bypass(bool on)
{
    auto parameter = bypass_parameter();
    if (!parameter)
        return;
    // Only the bool field changes, and the host is not notified.
    tParameterValue record = parameter->get_value();
    set_bool_field(record.value, on);
    parameter->set_value(record, false);
}

bool ccomponent_v1::get_bypass()
{
    auto parameter = bypass_parameter();
    // False when there is no bypass parameter.
    return parameter && parameter->get_value().value.as_bool != 0;
}

bool ccomponent_v1::restore_initial_state()
{
    // initial_state_ is empty before any attach, so this returns false then.
    return set_state(initial_state_, false);
}

bool ccomponent_v1::revert_to_snapshot()
{
    // The host hears the request first; without a host the restore still happens.
    if (host_)
        host_->handle_event(host_event_v1(host_event_type::revert_requested, invalid_id));
    // snapshot_ is empty until take_snapshot runs, so this returns false before then.
    return set_state(snapshot_, false);
}

void ccomponent_v1::on_unknown_parameter(id_t id, const tParameterValue&, bool)
{
    // Without a host the unmatched record is dropped silently.
    if (host_)
        host_->handle_event(host_event_v1(host_event_type::unknown_parameter, id));
}

} // namespace vx1
