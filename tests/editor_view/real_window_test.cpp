// The editor tool's road on a real X server: the editor opens in its own
// window on a picture, a drag across the wheel pad made through the server's
// pointer writes Angle and Strength, and the preview is rendered anew
// through the effect.
#include <chrono>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include <gtest/gtest.h>

#include "editor/huedial_ui.h"
#include "editor/vx_color_wheel_xy_pad.h"
#include "framework/parameter.h"
#include "framework/posix/process_launch.h"
#include "hosts/editor/editor_session.h"
#include "hosts/render/png_file.h"
#include "vstgui/linux_native_surface.h"

namespace {

using namespace VSTGUI;

// Writes a 300 by 200 PNG filled with one opaque colour and returns its path for load_picture.
// EXPECT is used instead of ASSERT because this function returns a value.
std::string write_picture(const std::filesystem::path& path)
{
    aehost::rgba_image picture;
    picture.width = 300;
    picture.height = 200;
    picture.rgba8.assign(std::size_t(300) * 200 * 4, 0);
    for (std::size_t i = 0; i < picture.rgba8.size(); i += 4) {
        picture.rgba8[i] = 200, picture.rgba8[i + 1] = 120, picture.rgba8[i + 2] = 60, picture.rgba8[i + 3] = 255;
    }
    std::string error;
    EXPECT_TRUE(aehost::write_png(path.string(), picture, error)) << error;
    return path.string();
}

// Reads a parameter's current float by name, going through the component of the editor session.
float value_of(vx1::editor_session& session, const char* name)
{
    return std::dynamic_pointer_cast<vx1::cparameter_continuous_v1>(session.component()->get_parameter_by_name(name))
        ->get_float();
}

TEST(EditorRealWindow, DragOnThePadThroughTheServerGradesThePreview)
{
    if (!std::getenv("DISPLAY") || vx1::posix::find_program("xdotool").empty())
        GTEST_SKIP() << "needs an X server and xdotool";
    // The theme server is pointed at a local address, so opening the editor does not reach out to
    // any real theme server.
    setenv("HUEDIAL_THEME_SERVER_URL", "http://127.0.0.1:9/none", 1);
    // The theme store keeps to a folder of the test's own.
    const auto root = std::filesystem::temp_directory_path() / ("huedial-editor-" + std::to_string(getpid()));
    std::filesystem::create_directories(root / "appdata");
    setenv("APPDATA", (root / "appdata").c_str(), 1);
    const auto picture = root / "picture.png";
    vx1::editor_session session;
    std::string error;
    ASSERT_TRUE(session.load_picture(write_picture(picture), error)) << error;
    ASSERT_TRUE(session.open(error)) << error;
    auto view = session.view();
    // Twenty session steps with 10 ms pauses come before the window is looked up.
    for (int i = 0; i < 20; ++i) {
        session.step();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The platform frame's representation is taken as the X11 window id that xdotool addresses. A
    // zero means no real window was made.
    const auto window_id = reinterpret_cast<std::uintptr_t>(view->get_frame()->getPlatformFrame()->getPlatformRepresentation());
    ASSERT_NE(window_id, 0u) << "a real X11 window";

    vx1::CVXColorWheelXYPad* pad = view->get_wheel_pad();
    // The pad's centre is first found in its own coordinates, moved by the pad's origin and taken
    // to frame coordinates. It is then scaled by the frame zoom into the window's pixels.
    CPoint centre(pad->getWidth() / 2, pad->getHeight() / 2);
    centre.offset(pad->getViewSize().left, pad->getViewSize().top);
    pad->getParentView()->localToFrame(centre);
    const double zoom = view->get_frame()->getZoom();
    const auto px = [&](double v) { return std::to_string(static_cast<int>(v * zoom)); };
    const std::string window = std::to_string(window_id);

    const auto& source = session.source();
    ASSERT_TRUE(source);
    const float angle_before = value_of(session, "Angle");
    // The button goes down on the pad's centre through the server's pointer. The 0 checked is
    // xdotool's exit status.
    ASSERT_EQ(vx1::posix::run_and_wait({"xdotool", "mousemove", "--sync", "--window", window, px(centre.x),
                                        px(centre.y), "mousedown", "1"}),
              0);
    // Five moves of 20 right and 8 up end 100 right and 40 above the centre. The session steps
    // after each move so the pad sees the motion.
    for (int step = 1; step <= 5; ++step) {
        vx1::posix::run_and_wait({"xdotool", "mousemove", "--sync", "--window", window, px(centre.x + 20 * step),
                                  px(centre.y - 8 * step)});
        session.step();
    }
    vx1::posix::run_and_wait({"xdotool", "mouseup", "1"});
    // Strength is polled for up to 10 seconds, stepping the session every 5 ms, because the values
    // arrive through the event loop.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (value_of(session, "Strength") == 0.f && std::chrono::steady_clock::now() < deadline) {
        session.step();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_GT(value_of(session, "Strength"), 30.f);
    EXPECT_NE(value_of(session, "Angle"), angle_before);
    EXPECT_GT(value_of(session, "Angle"), 180.f) << "right of the centre";

    // The preview now carries the graded picture: not the source colours.
    for (int i = 0; i < 5; ++i)
        session.step();
    const vx1::image& shown = view->get_preview()->preview_image();
    ASSERT_EQ(shown.width, 300u);
    float graded[4];
    // The first pixel's four floats are compared without the first component. Any change in the
    // other three shows the preview now carries different colours.
    std::memcpy(graded, shown.data, 16);
    float original[4];
    std::memcpy(original, source->data, 16);
    EXPECT_TRUE(graded[1] != original[1] || graded[2] != original[2] || graded[3] != original[3]);

    session.close();
    // The error_code overload of remove_all reports a failure in the code instead of throwing, so
    // cleanup cannot fail the test.
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
}

} // namespace
