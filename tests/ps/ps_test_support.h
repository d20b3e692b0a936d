#pragma once
// Shared helpers of the filter tests: a private app-data folder for the whole
// program, fresh copies of the module, documents with known samples, and
// commands run in processes of their own.
#include "hosts/pshost/ps_document.h"
#include "hosts/pshost/ps_host.h"
#include "ps_plugins/ps_globals.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace pstest {

// HOME and the XDG folders point into it, so no test touches the user's theme folder.
const std::filesystem::path& scratch_dir();

// The scripted user's script that closes the editor at once; every editor
// opened without a script of the test's own plays it.
std::string closing_script();

// A copy of the module under a new file name: loading it gives a module with
// globals of its own, as in a fresh Photoshop.
std::string fresh_module_copy();

// A document whose every sample differs from its neighbours': channel k of
// pixel (x, y) runs through the depth's whole range.
pshost::ps_document pattern_document(std::int32_t width, std::int32_t height, std::int32_t depth);
// The samples of every target channel, channel after channel.
std::vector<std::uint32_t> samples_of(const pshost::ps_document& document);

// A PNG of the pattern in the scratch folder; its path.
std::string test_png(const std::string& name, std::uint32_t width, std::uint32_t height, int depth);
// The pixels of a PNG file; empty when it cannot be read.
std::vector<std::uint16_t> png_pixels(const std::string& path);

// Settings as an action step: only the keys given.
pshost::action settings_action(double angle, double strength, bool with_dialog = false);

// A filter call's globals as the entry point sets them up, in this process
// (no module): the simulated host's record, suites and document.
struct in_process_globals {
    pshost::ps_host host{"/nonexistent/Huedial.8bf"};
    std::int16_t result = 0;
    vx1::filter_globals g{};

    explicit in_process_globals(pshost::ps_document& document);
};

struct command_result {
    int status;
    std::string output; // standard output and standard error
};
command_result run_command(const std::string& command_line);

} // namespace pstest
