// A host that tears down while the effect's theme download runs: the real
// Huedial.aex loaded by the simulated After Effects, the editor of one of its
// components built in a window (which starts the downloads), the window then
// gone without the editor closing, then global setdown and the unload. It
// prints what it sees on the way; a download still running at the unload
// would keep it waiting there for ever (a thread joined under the loader lock).
//   unload_probe MODULE THEME_FOLDER
#include "framework/component.h"
#include "framework/host.h"
#include "framework/view.h"
#include "framework/window.h"
#include "hosts/aehost/ae_host.h"

#include <windows.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <thread>

namespace {

namespace fs = std::filesystem;

// The files in the folder, by name; empty when it does not exist.
std::string files_in(const fs::path& folder)
{
    std::string names;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        names += " " + it->path().filename().string();
    return names;
}

bool wait_for_files(const fs::path& folder, std::chrono::seconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (files_in(folder).empty()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

int probe(const std::string& module_path, const fs::path& theme_folder)
{
    aehost::ae_host host(module_path, PF_APPL_ID_AFTER_EFFECTS);
    if (!host.loaded()) {
        std::printf("not loaded: %s\n", host.load_error().c_str());
        return 2;
    }
    if (host.global_setup() != PF_Err_NONE) {
        std::printf("global setup failed\n");
        return 2;
    }
    using factory = vx1::icomponent_v1* (*)();
    const auto create = reinterpret_cast<factory>(
        reinterpret_cast<void*>(::GetProcAddress(static_cast<HMODULE>(host.module_handle()), "create_ccomponent")));
    if (!create)
        return 2;
    {
        std::shared_ptr<vx1::icomponent_v1> component(create());
        component->attach_host(std::make_shared<vx1::chost_v1>(component));
        std::shared_ptr<vx1::iview_v1> view = component->create_view();
        const auto window =
            vx1::get_window_class("vx_icon").create_window(view->get_preferred_size(), "Huedial", nullptr);
        if (!view->open(window)) {
            std::printf("the editor did not open\n");
            return 2;
        }
        // The temporary file of the theme being fetched.
        if (!wait_for_files(theme_folder, std::chrono::seconds(60))) {
            std::printf("no download started\n");
            return 3;
        }
        std::printf("download running:%s\n", files_in(theme_folder).c_str());
        std::fflush(stdout);
        window->destroy();
        view.reset();
        component->detach_host();
    }
    host.global_setdown();
    const std::string left = files_in(theme_folder);
    if (left.empty())
        std::printf("theme folder clean after setdown\n");
    else
        std::printf("left after setdown:%s\n", left.c_str());
    std::fflush(stdout);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: unload_probe MODULE THEME_FOLDER\n");
        return 2;
    }
    const int result = probe(argv[1], argv[2]);
    // The host and with it the module are gone once probe returned.
    if (result == 0)
        std::printf("unloaded\n");
    return result;
}
