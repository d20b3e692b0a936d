#pragma once
// A saved project of the simulated host: one applied effect's sequence data
// and control values, so that a later process (a restarted host) can bring
// the instance back through sequence resetup.
#include "hosts/aehost/ae_host.h"

#include <memory>
#include <string>

namespace aehost {

bool save_project(const std::string& path, const ae_host& host, const effect_instance& inst, std::string& error);
// A new instance of host with the saved control values and sequence data
// (not yet resetup); null with a message when the file is missing or damaged.
std::unique_ptr<effect_instance> load_project(const std::string& path, ae_host& host, std::string& error);

} // namespace aehost
