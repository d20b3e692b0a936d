#pragma once
// The component: the plug-in as the hosts see it. It owns its parameters,
// holds its host and its view, saves its parameters into a state block and
// back, keeps an undo history of that state while the editor is open, and
// remembers an initial state and a snapshot to return to.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/byte_vector.h"
#include "framework/color_argb.h"
#include "framework/host_event.h"
#include "framework/ids.h"
#include "framework/parameter_value.h"

namespace vx1 {

class ihost_v1;
class iparameter_v1;
class iview_v1;

// The framework's parameter block: magic "s1vc", count, then one record per
// parameter (its tParameterValue, then its id), all little-endian.
namespace component_state {
inline constexpr std::uint32_t magic = 0x63763173u; // the bytes "s1vc" in file order
inline constexpr std::size_t header_size = 8;
inline constexpr std::size_t record_size = 48;
inline constexpr std::size_t record_id_offset = 44;
// The records a block says it holds (a negative count as none); the block
// holds at least its header.
std::size_t record_count(const byte_vector& block) noexcept;
} // namespace component_state

inline constexpr std::size_t undo_ring_size = 32;

class icomponent_v1 : public iobject, public std::enable_shared_from_this<icomponent_v1> {
public:
    virtual std::shared_ptr<iview_v1> create_view() = 0;
    virtual std::string get_product_name() = 0;
    virtual std::string get_vendor_name() = 0;
    virtual std::string get_plugin_identifier() = 0;
    virtual tVersion get_version() = 0;
    virtual std::shared_ptr<ihost_v1> get_host() = 0;
    virtual void attach_host(std::shared_ptr<ihost_v1> host) = 0;
    virtual void detach_host() = 0;
    virtual void create_parameters() = 0;
    // Whether restoring block would meet a problem the user must be told of.
    virtual bool check_saved_state(const byte_vector& block, bool flag, std::string& message) = 0;
    virtual bool set_state(const byte_vector& block, bool notify) = 0;
    virtual byte_vector get_state() = 0;
    virtual std::uint64_t get_state_size() = 0;
    virtual void undo() = 0;
    virtual void redo() = 0;
    virtual void take_snapshot() = 0;
    virtual int push_undo_state(bool advance) = 0;
    virtual void go_to_history_index(int index) = 0;
    virtual void clear_history() = 0;
    virtual int get_parameter_count() = 0;
    virtual std::shared_ptr<iparameter_v1> get_parameter_by_name(const std::string& name) = 0;
    virtual std::shared_ptr<iparameter_v1> get_parameter_by_id(id_t id) = 0;
    virtual std::shared_ptr<iparameter_v1> get_parameter_by_index(int index) = 0;
    virtual std::shared_ptr<iview_v1> get_view() = 0;
    virtual void on_host_event(host_event_v1 event) = 0;
    virtual void process_pixel(std::int32_t column, std::int32_t row, const tColorARGB& in,
                               tColorARGB& result) = 0;
    virtual void open_tutorial_page() = 0;
    virtual bool has_bypass_parameter() = 0;
    virtual void set_bypass(bool on) = 0;
    virtual bool get_bypass() = 0;
    virtual bool restore_initial_state() = 0;
    virtual bool revert_to_snapshot() = 0;
    // Whether set_state would restore all of block; changes nothing. Callers
    // that must not half-apply something (presets) ask first.
    virtual bool can_restore_state(const byte_vector& block) = 0;

protected:
    std::shared_ptr<ihost_v1> host_;
    std::shared_ptr<iview_v1> view_;
};

class ccomponent_v1 : public icomponent_v1 {
public:
    ccomponent_v1();

    bool query_interface(const std::string& name, void** out) override;
    std::shared_ptr<iview_v1> create_view() override;
    std::string get_product_name() override;
    std::string get_vendor_name() override;
    std::string get_plugin_identifier() override;
    tVersion get_version() override;
    std::shared_ptr<ihost_v1> get_host() override;
    void attach_host(std::shared_ptr<ihost_v1> host) override;
    void detach_host() override;
    void create_parameters() override;
    bool check_saved_state(const byte_vector& block, bool flag, std::string& message) override;
    // Rejects (false, nothing changed) a block without parameters to restore,
    // with a wrong magic, or whose count promises more records than it holds.
    bool set_state(const byte_vector& block, bool notify) override;
    byte_vector get_state() override;
    std::uint64_t get_state_size() override;
    void undo() override;
    void redo() override;
    void take_snapshot() override;
    int push_undo_state(bool advance) override;
    void go_to_history_index(int index) override;
    void clear_history() override;
    int get_parameter_count() override;
    std::shared_ptr<iparameter_v1> get_parameter_by_name(const std::string& name) override;
    std::shared_ptr<iparameter_v1> get_parameter_by_id(id_t id) override;
    std::shared_ptr<iparameter_v1> get_parameter_by_index(int index) override;
    std::shared_ptr<iview_v1> get_view() override;
    void on_host_event(host_event_v1 event) override;
    void process_pixel(std::int32_t column, std::int32_t row, const tColorARGB& in,
                       tColorARGB& result) override;
    void open_tutorial_page() override;
    bool has_bypass_parameter() override;
    void set_bypass(bool on) override;
    bool get_bypass() override;
    bool restore_initial_state() override;
    bool revert_to_snapshot() override;
    // The parameter block's own checks, the ones set_state makes.
    bool can_restore_state(const byte_vector& block) override;

    // Called by set_state for a record whose id matches no parameter.
    virtual void on_unknown_parameter(id_t id, const tParameterValue& stored, bool notify);

protected:
    std::shared_ptr<iparameter_v1> bypass_parameter();
    // The lowest history index that undo and go_to_history_index may reach.
    int lowest_reachable_index() const noexcept;

    std::vector<std::shared_ptr<iparameter_v1>> parameters_;
    std::array<byte_vector, undo_ring_size> undo_ring_;
    // History indices are plain counters, never wrapped; index i lives in
    // ring slot i mod 32.
    std::int32_t top_ = 0;
    std::int32_t stored_ = 0;
    std::int32_t current_ = 0;
    bool undoing_ = false;
    bool redoing_ = false;
    byte_vector initial_state_;
    byte_vector snapshot_;
};

// The tutorials page of the product on the vendor web site, which the
// toolbar's help action opens.
std::string tutorials_page_url();

// The word that names the build in the plug-in identifier
// ("com.vexmora." + word). Each plug-in module records its word once at load,
// before it makes a component; the After Effects word is the default.
inline constexpr const char* build_word_after_effects = "huedialpremiereae";
inline constexpr const char* build_word_photoshop = "huedialps";
void set_plugin_build_word(const std::string& word);
std::string plugin_build_word();

} // namespace vx1
