// huedial-vstgui-demo: one of each toolkit control in a frame.
//   huedial-vstgui-demo --png out.png [--zoom 1|1.25|1.5|2...] [--open-menu]
// draws the frame headless and writes it as a PNG;
//   huedial-vstgui-demo --window [--zoom ...]
// shows it in a real window on the X server until the window is closed.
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

int usage()
{
    std::fprintf(stderr, "usage: huedial-vstgui-demo --png <file.png> [--zoom <0.5..4>] [--open-menu]\n"
                         "       huedial-vstgui-demo --window [--zoom <0.5..4>]\n");
    return 2;
}

bool parse_zoom(const std::string& text, double& zoom)
{
    const char* end = text.data() + text.size();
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
        if (arg == "--png" && i + 1 < argc && png.empty())
            png = argv[++i];
        else if (arg == "--zoom" && i + 1 < argc) {
            if (!parse_zoom(argv[++i], zoom))
                return usage();
        } else if (arg == "--open-menu")
            openMenu = true;
        else if (arg == "--window")
            window = true;
        else
            return usage();
    }
    if (window)
        return png.empty() && !openMenu ? VSTGUI::Demo::runInWindow(zoom) : usage();
    if (png.empty())
        return usage();

    using namespace VSTGUI;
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
        Testing::click(frame, CPoint((520 + 16 + 100) * zoom, (10 + 50) * zoom));
        // Let the menu's fade-in finish.
        const auto until = CVSTGUITimer::currentMilliseconds() + 400;
        while (CVSTGUITimer::currentMilliseconds() < until) {
            frame->idle();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    frame->idle();
    const bool ok = Testing::writePNG(Testing::renderFrame(frame), png);
    frame->close();
    if (!ok) {
        std::fprintf(stderr, "huedial-vstgui-demo: cannot write %s\n", png.c_str());
        return 1;
    }
    std::printf("%s\n", png.c_str());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    try {
        return run(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "huedial-vstgui-demo: %s\n", e.what());
        return 1;
    }
}
