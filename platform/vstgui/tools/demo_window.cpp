/*
 * Shows the demo content in a native window and runs its event loop until the window is closed.
 * runInWindow creates the window at the zoomed pixel size and opens a CFrame of the logical size
 * on its native handle. It then applies the zoom and fills the frame, and loops through pumping
 * window messages, idling the frame and sleeping in waitForWork.
 */
#include "platform/vstgui/tools/demo_window.h"

#include "framework/window.h"
#include "platform/vstgui/linux_native_surface.h"
#include "platform/vstgui/tools/demo_content.h"
#include "platform/vstgui/vstgui.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <poll.h>

namespace VSTGUI::Demo {

namespace {

// The loop sleeps until an X event comes or a timer is due, at most this long,
// so tooltips and hover effects keep their timing without spinning.
constexpr int maxWaitMilliseconds = 50;

void waitForWork(Display* display)
{
    if (XPending(display) > 0)
        return;
    const std::int64_t next = CVSTGUITimer::millisecondsUntilNextTimer();
    // A negative value means no timer is pending. Otherwise the wait is capped: next = 12 waits 12
    // ms, next = 200 waits 50.
    const int wait = next < 0 ? maxWaitMilliseconds : static_cast<int>(std::min<std::int64_t>(next, maxWaitMilliseconds));
    pollfd connection{ConnectionNumber(display), POLLIN, 0};
    ::poll(&connection, 1, wait);
}

} // namespace

int runInWindow(double zoom)
{
    // The size is rounded to whole pixels, so zoom 1.25 gives 1280 x 660.
    const vx1::tSize size{static_cast<std::int32_t>(std::lround(kWidth * zoom)),
                          static_cast<std::int32_t>(std::lround(kHeight * zoom))};
    auto window = vx1::get_window_class("vx_icon").create_window(size, "Huedial toolkit demo", nullptr);
    const auto* surface = static_cast<const LinuxNativeSurface*>(window->get_native_handle());
    if (!surface || !surface->x11_display || !window->is_valid()) {
        std::fprintf(stderr, "huedial-vstgui-demo: --window needs an X server: DISPLAY is not set "
                             "or the server does not answer\n");
        return 1;
    }
    auto* frame = new CFrame(CRect(0, 0, kWidth, kHeight), nullptr);
    if (!frame->open(window->get_native_handle())) {
        // The frame was never opened, so dropping its creator reference releases it.
        frame->forget();
        std::fprintf(stderr, "huedial-vstgui-demo: cannot open the frame on the window\n");
        return 1;
    }
    frame->setZoom(zoom);
    buildContent(frame, nullptr);
    window->show();

    auto* display = static_cast<Display*>(surface->x11_display);
    while (window->is_valid()) {
        window->pump_messages();
        frame->idle();
        waitForWork(display);
    }
    frame->close();
    return 0;
}

} // namespace VSTGUI::Demo
