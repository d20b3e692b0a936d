// huedial-editor: opens the Huedial editor on a picture, as a host would. The
// preview shows the picture rendered through the effect while the controls
// are used. --screenshot draws the editor headless into a PNG instead.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "framework/editor_loop_pacing.h"
#include "framework/files/interrupt_cleanup.h"
#include "framework/files/standard_descriptors.h"
#include "hosts/cli/editor_user.h"
#include "hosts/cli/option_reader.h"
#include "hosts/cli/png_output_name.h"
#include "hosts/editor/editor_session.h"

namespace {

constexpr const char* tool = "huedial-editor";

void usage()
{
    std::printf("usage: huedial-editor <input.png> [--screenshot <output.png>]\n"
                "Opens the Huedial editor on the picture in a window on the X display (DISPLAY);\n"
                "without a display it runs offscreen, played by the script HUEDIAL_EDITOR_SCRIPT names.\n"
                "options:\n"
                "  --screenshot PATH  draw the editor offscreen and write it to PATH, a PNG, instead of\n"
                "                     opening a window (default: open the window)\n");
}

int fail(const std::string& message)
{
    std::fprintf(stderr, "%s: %s\n", tool, message.c_str());
    return 1;
}

int run(int argc, char** argv)
{
    std::string input, screenshot;
    cli::option_reader options(tool, argc, argv);
    while (options.next()) {
        const std::string& arg = options.argument();
        if (arg == "--help" || arg == "-h") {
            usage();
            return 0;
        }
        if (arg == "--screenshot") {
            if (!screenshot.empty())
                options.usage_error("--screenshot is given twice");
            screenshot = options.value("--screenshot");
        } else if (arg.size() > 1 && arg[0] == '-') {
            options.unknown_option();
        } else if (input.empty()) {
            input = arg;
        } else {
            options.usage_error("takes one picture, not also \"" + arg + "\"");
        }
    }
    if (input.empty())
        options.usage_error("needs a picture (a PNG file)");
    if (!screenshot.empty())
        if (const std::string refusal = cli::png_output_refusal(screenshot); !refusal.empty())
            options.fail(refusal);

    // A screenshot never needs the screen. Otherwise someone must be able to
    // close the editor: a display that answers, or a script that is taken.
    if (!screenshot.empty()) {
        unsetenv("DISPLAY");
    } else if (const std::string problem = cli::editor_user_problem(); !problem.empty()) {
        options.fail(problem == cli::editor_user_missing
                         ? "needs an X display (DISPLAY), an editor script (HUEDIAL_EDITOR_SCRIPT) or --screenshot"
                         : problem);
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
    vx1::files::take_caller_descriptors();
    // Ctrl+C or a termination request leaves no half-written temporary file.
    vx1::install_interrupt_cleanup();
    try {
        return run(argc, argv);
    } catch (const std::bad_alloc&) {
        return fail("not enough memory");
    } catch (const std::exception& e) {
        return fail(e.what());
    } catch (...) {
        return fail("unexpected failure");
    }
}
