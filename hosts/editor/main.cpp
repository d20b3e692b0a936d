// huedial-editor: opens the Huedial editor on a picture, as a host would. The
// preview shows the picture rendered through the effect while the controls
// are used. --screenshot draws the editor headless into a PNG instead.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "framework/editor_loop_pacing.h"
#include "hosts/cli/editor_user.h"
#include "hosts/editor/editor_session.h"

namespace {

void usage(std::FILE* to)
{
    std::fprintf(to,
                 "usage: huedial-editor <input.png> [--screenshot <output.png>]\n"
                 "  Opens the editor in a window on the picture (headless without a display).\n"
                 "  --screenshot  draws the editor offscreen and writes it to output.png\n");
}

int fail(const std::string& message)
{
    std::fprintf(stderr, "huedial-editor: %s\n", message.c_str());
    return 1;
}

int run(int argc, char** argv)
{
    std::string input, screenshot;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            usage(stdout);
            return 0;
        }
        if (arg == "--screenshot") {
            if (i + 1 >= argc || !screenshot.empty())
                return usage(stderr), 2;
            screenshot = argv[++i];
        } else if (!arg.empty() && arg[0] == '-') {
            std::fprintf(stderr, "huedial-editor: unknown option %s\n", arg.c_str());
            return usage(stderr), 2;
        } else if (input.empty()) {
            input = arg;
        } else {
            return usage(stderr), 2;
        }
    }
    if (input.empty())
        return usage(stderr), 2;

    // A screenshot never needs the screen. Otherwise someone must be able to
    // close the editor: a display that answers, or a script that is taken.
    if (!screenshot.empty()) {
        unsetenv("DISPLAY");
    } else if (const std::string problem = cli::editor_user_problem(); !problem.empty()) {
        std::fprintf(stderr, "huedial-editor: %s\n",
                     problem == cli::editor_user_missing
                         ? "needs an X display (DISPLAY), an editor script (HUEDIAL_EDITOR_SCRIPT) or --screenshot"
                         : problem.c_str());
        return 2;
    }

    vx1::editor_session session;
    std::string error;
    if (!session.load_picture(input, error))
        return fail(input + ": " + error);
    if (!session.open(error))
        return fail(error);

    if (!screenshot.empty()) {
        // The first passes take in the themes and draw the rendered preview.
        for (int i = 0; i < 3; ++i)
            session.step();
        const bool written = session.write_screenshot(screenshot, error);
        session.close();
        return written ? 0 : fail(error);
    }

    while (session.step())
        vx1::pace_editor_loop(*session.editor_window());
    session.close();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    try {
        return run(argc, argv);
    } catch (const std::exception& e) {
        return fail(e.what());
    }
}
