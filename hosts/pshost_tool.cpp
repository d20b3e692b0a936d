// huedial-pshost: plays Photoshop for the filter module in a process of its
// own, so that what persists between runs (the registry file, recorded
// actions) is seen by a fresh process.
//
//   huedial-pshost [--module PATH] [--registry FILE] about
//   huedial-pshost [--module PATH] [--registry FILE] [--record ACTION] [--mask PNG] [--depth 8|16]
//                  menu|repeat|action ACTION_FILE <input.png> <output.png>
//
// menu, and an action recorded with its dialog, open the filter's editor: in
// a window on the display, else played by the scripted user that
// HUEDIAL_EDITOR_SCRIPT names.
#include "hosts/cli/editor_user.h"
#include "hosts/cli/file_system.h"
#include "hosts/filter/filter_job.h"
#include "hosts/pshost/ps_host.h"
#include "hosts/render/png_file.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

int fail(const std::string& message)
{
    std::fprintf(stderr, "huedial-pshost: %s\n", message.c_str());
    return 1;
}

int usage()
{
    std::fprintf(stderr, "usage: huedial-pshost [--module PATH] [--registry FILE] about\n"
                         "       huedial-pshost [--module PATH] [--registry FILE] [--record ACTION] [--mask PNG]\n"
                         "                      [--depth 8|16] menu|repeat|action ACTION_FILE <input.png> <output.png>\n");
    return 2;
}

int run(int argc, char** argv)
{
    std::string module = HUEDIAL_8BF_DEFAULT_PATH, registry, record, mask_path;
    int depth = 0;
    std::vector<std::string> rest;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool has_value = i + 1 < argc;
        if (arg == "--module" && has_value)
            module = argv[++i];
        else if (arg == "--registry" && has_value)
            registry = argv[++i];
        else if (arg == "--record" && has_value)
            record = argv[++i];
        else if (arg == "--mask" && has_value)
            mask_path = argv[++i];
        else if (arg == "--depth" && has_value) {
            const std::string d = argv[++i];
            if (d != "8" && d != "16")
                return usage();
            depth = d == "8" ? 8 : 16;
        } else if (!arg.empty() && arg[0] == '-')
            return usage();
        else
            rest.push_back(arg);
    }
    if (rest.empty())
        return usage();

    pshost::ps_host host(module, registry);
    if (!host.loaded())
        return fail(host.load_error());
    if (!host.registry().load_error().empty())
        return fail(host.registry().load_error());
    const std::string command = rest[0];
    if (command == "about") {
        if (rest.size() != 1)
            return usage();
        const OSErr result = host.about();
        std::printf("result %d\n", int(result));
        return result == noErr ? 0 : 1;
    }

    pshost::action step;
    std::size_t files_at = 1;
    std::string error;
    if (command == "action") {
        if (rest.size() != 4)
            return usage();
        if (!pshost::read_action_file(rest[1], step, error))
            return fail(error);
        files_at = 2;
    } else if ((command != "menu" && command != "repeat") || rest.size() != 3) {
        return usage();
    }

    if (command == "menu" || step.with_dialog)
        if (const std::string problem = cli::editor_user_problem(); !problem.empty()) {
            std::fprintf(stderr, "huedial-pshost: %s: the filter's dialog %s\n", command.c_str(), problem.c_str());
            return 2;
        }

    aehost::rgba_image input, mask;
    if (!aehost::read_png(rest[files_at], input, error))
        return fail(error);
    pshost::ps_document document = pshost::document_from_image(input, depth ? depth : input.depth);
    if (!mask_path.empty() && (!aehost::read_png(mask_path, mask, error) || !pshost::select_from_mask(document, mask)))
        return fail(error.empty() ? "the mask's size differs from the image's" : error);
    host.set_document(&document);

    OSErr result = command == "menu" ? host.run_from_menu() : command == "repeat" ? host.repeat_last() : host.play(step);
    std::printf("result %d\n", int(result));
    if (result != noErr)
        return 1;
    if (!record.empty() && !pshost::write_action_file(record, host.recorded_action(), error))
        return fail(error);
    if (!aehost::write_png(rest[files_at + 1], pshost::image_from_document(document, input), error))
        return fail(error);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    try {
        return run(argc, cli::utf8_arguments(argc, argv));
    } catch (const std::exception& e) {
        return fail(e.what());
    } catch (...) {
        return fail("unexpected failure");
    }
}
