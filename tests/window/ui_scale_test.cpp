// The editor's scale on an X server: the figure the desktop sets for toolkits
// (the Xft.dpi resource), 1 when it sets none, whatever the monitor reports
// as its physical size.
#include "framework/utils.h"
#include "private_xvfb.h"
#include "support/scoped_env.h"

#include <gtest/gtest.h>

// After gtest: Xlib's macros (None, Bool, Status) clash with its names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <optional>
#include <string>

namespace {

using huedial_test::scoped_env;

// Replaces the server's resource database (what xrdb loads), or removes it.
bool set_resources(const std::string& display_name, const std::optional<std::string>& resources)
{
    Display* d = XOpenDisplay(display_name.c_str());
    if (!d)
        return false;
    const Window root = RootWindow(d, DefaultScreen(d));
    if (resources)
        XChangeProperty(d, root, XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(resources->data()),
                        static_cast<int>(resources->size()));
    else
        XDeleteProperty(d, root, XA_RESOURCE_MANAGER);
    XSync(d, False);
    XCloseDisplay(d);
    return true;
}

struct resource_case {
    std::optional<std::string> resources;
    double scale;
};

TEST(UiScaleOnX, TheDesktopsXftDpiDecidesAndWithoutItTheScaleIsOne)
{
    // A common 1080p monitor: about 100 pixels per physical inch.
    window_test::private_xvfb server(1920, 1080, 100);
    if (!server.ok())
        GTEST_SKIP() << "needs Xvfb";
    scoped_env display("DISPLAY", server.name());
    const resource_case cases[] = {
        {std::nullopt, 1.0},
        {"Xcursor.size:\t24\n", 1.0},
        {"Xft.dpi:\t96\n", 1.0},
        {"Xft.dpi:\t120\n", 1.25},
        {"Xft.antialias:\t1\nXft.dpi:\t144\n", 1.5},
        {"Xft.dpi: 192\n", 2.0},
        {"Xft.dpi:\t240\n", 2.5},
        {"Xft.dpi:\tlarge\n", 1.0},
        {"Xft.dpi:\t-144\n", 1.0},
    };
    for (const resource_case& c : cases) {
        SCOPED_TRACE(c.resources.value_or("no resources"));
        ASSERT_TRUE(set_resources(server.name(), c.resources));
        EXPECT_EQ(vx1::get_utils()->get_ui_scale(), c.scale);
    }
}

} // namespace
