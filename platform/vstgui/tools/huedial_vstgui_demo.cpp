// huedial-vstgui-demo: one of each toolkit control in a frame.
//   huedial-vstgui-demo --png out.png [--zoom 1|1.25|1.5|2...] [--open-menu]
// draws the frame headless and writes it as a PNG;
//   huedial-vstgui-demo --window [--zoom ...]
// shows it in a real window on the X server until the window is closed.
#include "framework/files/interrupt_cleanup.h"
#include "hosts/cli/png_output_name.h"
#include "hosts/cli/standard_streams.h"
#include "platform/vstgui/testing/frame_probe.h"
#include "platform/vstgui/tools/demo_content.h"
#include "platform/vstgui/tools/demo_window.h"

#include <charconv>
#include <chrono>
#include <thread>
#include <cmath>
#include <cstdio>
#include <exception>
#include <string>

namespace {

constexpr const char* tool = "huedial-vstgui-demo";

void help()
{
    std::printf("usage: huedial-vstgui-demo --png PATH [--zoom Z] [--open-menu]\n"
                "       huedial-vstgui-demo --window [--zoom Z]\n"
                "Draws one of each toolkit control: headless into a PNG, or live in a window on the\n"
                "X display (DISPLAY) until the window is closed.\n"
                "options:\n"
                "  --png PATH   draw the frame headless and write it to PATH, a PNG (default: none;\n"
                "               --png or --window is needed)\n"
                "  --window     show the controls in a window instead (default: off)\n"
                "  --zoom Z     the frame's zoom, 0.5 to 4 (default 1)\n"
                "  --open-menu  with --png, draw the option menu open (default: closed)\n");
}

// A usage error: one line, exit status 2.
int usage_error(const std::string& message, bool hint = true)
{
    // hint adds a pointer to --help. Callers drop it where the message already says what is
    // expected.
    if (hint)
        std::fprintf(stderr, "%s: %s (%s --help lists the options)\n", tool, message.c_str(), tool);
    else
        std::fprintf(stderr, "%s: %s\n", tool, message.c_str());
    return 2;
}

bool parse_zoom(const std::string& text, double& zoom)
{
    const char* end = text.data() + text.size();
    // from_chars must consume the whole text, so "1.5x" or "2 " fail, and "nan" parses but fails
    // both range tests.
    auto [ptr, ec] = std::from_chars(text.data(), end, zoom);
    return ec == std::errc() && ptr == end && zoom >= 0.5 && zoom <= 4.;
}

int run(int argc, char** argv)
{
    std::string png;
    double zoom = 1.;
    bool openMenu = false;
    bool window = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            help();
            return 0;
        }
        // This check runs before the value is read, so an option given last reports a missing
        // value instead of reading past argv.
        if ((arg == "--png" || arg == "--zoom") && i + 1 >= argc)
            return usage_error(arg + " needs a value", false);
        if (arg == "--png") {
            if (!png.empty())
                return usage_error("--png is given twice");
            // ++i consumes the value so the loop carries on after it.
            png = argv[++i];
        } else if (arg == "--zoom") {
            if (!parse_zoom(argv[++i], zoom))
                return usage_error("--zoom takes a number from 0.5 to 4, not \"" + std::string(argv[i]) + "\"", false);
        } else if (arg == "--open-menu")
            openMenu = true;
        else if (arg == "--window")
            window = true;
        else if (arg.size() > 1 && arg[0] == '-')
            return usage_error("unknown option " + arg);
        else
            return usage_error("takes no file name but after --png, not \"" + arg + "\"");
    }
    // Conflicts are checked after the loop, so the order of options makes no difference.
    if (window && !png.empty())
        return usage_error("--window draws no PNG");
    if (window && openMenu)
        return usage_error("--open-menu is for --png");
    if (window)
        return VSTGUI::Demo::runInWindow(zoom);
    if (png.empty())
        return usage_error("needs --png PATH or --window");
    if (const std::string refusal = cli::png_output_refusal(png); !refusal.empty())
        return usage_error(refusal, false);

    using namespace VSTGUI;
    // The surface is sized in pixels as the logical 1024 x 528 times zoom, for example 1280 x 660
    // at zoom 1.25.
    LinuxNativeSurface surface{nullptr, 0, static_cast<int>(std::lround(Demo::kWidth * zoom)),
                               static_cast<int>(std::lround(Demo::kHeight * zoom))};
    auto* frame = new CFrame(CRect(0, 0, Demo::kWidth, Demo::kHeight), nullptr);
    if (!frame->open(&surface)) {
        frame->forget();
        std::fprintf(stderr, "huedial-vstgui-demo: cannot open the frame\n");
        return 1;
    }
    frame->setZoom(zoom);
    Demo::buildContent(frame, nullptr);
    if (openMenu) {
        // The menu's middle in frame units: panel left 520, plus menu left 16, plus half the
        // menu's 200 width. The y value is panel top 10 plus 50, inside the menu's 40..62 span.
        // Multiplying by zoom gives the surface's pixels.
        Testing::click(frame, CPoint((520 + 16 + 100) * zoom, (10 + 50) * zoom));
        // Let the menu's fade-in finish.
        const auto until = CVSTGUITimer::currentMilliseconds() + 400;
        // Idling every 10 ms for 400 ms gives the menu's timers the chance to run.
        while (CVSTGUITimer::currentMilliseconds() < until) {
            frame->idle();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    frame->idle();
    std::string error;
    const bool ok = Testing::writePNG(Testing::renderFrame(frame), png, error);
    // The frame is closed before the write result is looked at, so it is closed on both paths.
    frame->close();
    if (!ok) {
        std::fprintf(stderr, "huedial-vstgui-demo: %s\n", error.c_str());
        return 1;
    }
    // The written path goes to whatever stream report_stream picks for it.
    std::fprintf(cli::report_stream(png), "%s\n", png.c_str());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // Ctrl+C leaves no half-written temporary file; a pipe whose reader has
    // gone fails the write in words.
    vx1::install_interrupt_cleanup();
    try {
        // Any exception escaping run becomes exit status 1, with its message printed.
        return run(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "huedial-vstgui-demo: %s\n", e.what());
        return 1;
    }
}
