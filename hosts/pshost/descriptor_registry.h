#pragma once
// Action descriptors in host memory and the registry that keeps them under
// text keys. Entries registered as persistent are saved to the registry file
// (when one is set) and found there by the next run, as after a restart.
#include "platform/ps/ps_suites.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace pshost {

using descriptor_data = std::map<DescriptorKeyID, std::vector<std::uint8_t>>;

class descriptor_registry {
public:
    // Loads the file when it exists; an unreadable or damaged file is reported
    // through load_error and the registry starts empty.
    explicit descriptor_registry(std::string file = {});

    const std::string& load_error() const { return load_error_; }
    // Why the last save of the file failed; empty when it succeeded.
    const std::string& save_error() const { return save_error_; }
    bool contains(const std::string& key) const { return entries_.count(key) != 0; }
    const descriptor_data* find(const std::string& key) const;
    // False when a persistent entry could not be saved.
    bool put(const std::string& key, descriptor_data data, bool persistent);
    void erase(const std::string& key);

    // From now on changes of persistent entries are not saved to the file:
    // whoever holds them saves file_bytes() once what they depend on is done.
    void hold_saves() { held_ = true; }
    bool held_changes() const { return held_changes_; }
    const std::string& file() const { return file_; }
    // The persistent entries in the file's form.
    std::vector<std::uint8_t> file_bytes() const;

private:
    struct entry {
        descriptor_data data;
        bool persistent = false;
    };
    bool save();

    std::string file_;
    std::string load_error_;
    std::string save_error_;
    std::map<std::string, entry> entries_;
    bool held_ = false;
    bool held_changes_ = false;
};

// The suites over the registry set here (null: none).
void set_active_registry(descriptor_registry* registry);
const PSActionDescriptorProcs5& action_descriptor_suite();
const PSDescriptorRegistryProcs1& descriptor_registry_suite();
// Action descriptors made and not yet freed, over the whole process.
long live_action_descriptor_count();

} // namespace pshost
