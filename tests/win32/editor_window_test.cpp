// The editor under Wine: the effect's view opens in the popup window, draws
// into it, takes a click on the wheel pad as one undo step and goes away
// with the window's close message. The test leaves a screenshot of the
// window's client area in the build folder (WIN32_EDITOR_SCREENSHOT).
#include "editor/huedial_ui.h"
#include "editor/vx_color_wheel_xy_pad.h"
#include "framework/host.h"
#include "framework/parameter.h"
#include "framework/window.h"
#include "platform/vstgui/cframe.h"
#include "platform/vstgui/gdiplus/gdiplus_session.h"
#include "platform/vstgui/win32/win32_platform_frame.h"
#include "theme/effect/create_component.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <gdiplus.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using namespace VSTGUI;

struct capture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels; // 0xAARRGGBB, rows top first

    std::uint32_t rgb(int x, int y) const { return pixels[std::size_t(y) * width + x] & 0xFFFFFF; }
};

// The client area of a window as the screen shows it (child windows included).
capture read_client(HWND window)
{
    capture c;
    RECT client{};
    ::GetClientRect(window, &client);
    c.width = client.right;
    c.height = client.bottom;
    c.pixels.resize(std::size_t(c.width) * c.height);
    const HDC window_dc = ::GetDC(window);
    const HDC memory = ::CreateCompatibleDC(window_dc);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = c.width;
    info.bmiHeader.biHeight = -c.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    const HBITMAP bitmap = ::CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    const HGDIOBJ old = ::SelectObject(memory, bitmap);
    ::BitBlt(memory, 0, 0, c.width, c.height, window_dc, 0, 0, SRCCOPY);
    ::GdiFlush();
    std::copy_n(static_cast<const std::uint32_t*>(bits), c.pixels.size(), c.pixels.data());
    ::SelectObject(memory, old);
    ::DeleteObject(bitmap);
    ::DeleteDC(memory);
    ::ReleaseDC(window, window_dc);
    return c;
}

// Writes the capture as an opaque PNG through GDI+'s encoder.
bool write_png(const capture& c, const wchar_t* path)
{
    const GdiplusSession session;
    std::vector<std::uint32_t> opaque(c.pixels);
    for (auto& p : opaque)
        p |= 0xFF000000u;
    Gdiplus::Bitmap bitmap(c.width, c.height, c.width * 4, PixelFormat32bppARGB,
                           reinterpret_cast<BYTE*>(opaque.data()));
    UINT count = 0, bytes = 0;
    Gdiplus::GetImageEncodersSize(&count, &bytes);
    std::vector<BYTE> buffer(bytes);
    auto* encoders = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
    if (bytes == 0 || Gdiplus::GetImageEncoders(count, bytes, encoders) != Gdiplus::Ok)
        return false;
    for (UINT i = 0; i < count; ++i)
        if (std::wstring(encoders[i].MimeType) == L"image/png")
            return bitmap.Save(path, &encoders[i].Clsid, nullptr) == Gdiplus::Ok;
    return false;
}

std::wstring wide(const char* text)
{
    return std::wstring(text, text + std::char_traits<char>::length(text));
}

float value_of(const std::shared_ptr<vx1::icomponent_v1>& component, const char* name)
{
    return std::dynamic_pointer_cast<vx1::cparameter_continuous_v1>(component->get_parameter_by_name(name))->get_float();
}

TEST(EditorWindow, OpensDrawsTakesAClickOnThePadAndClosesWithTheWindow)
{
    const huedial_test::temp_folder appdata_folder;
    const huedial_test::scoped_env appdata("APPDATA", appdata_folder.str());

    std::shared_ptr<vx1::icomponent_v1> component(create_ccomponent());
    ASSERT_TRUE(component);
    component->attach_host(std::make_shared<vx1::chost_v1>(component));
    auto view = std::dynamic_pointer_cast<vx1::huedial_ui>(component->create_view());
    ASSERT_TRUE(view) << "the effect's own editor";
    const vx1::tSize size = view->get_preferred_size();
    const auto window = vx1::get_window_class("vx_icon").create_window(size, "Huedial", nullptr);
    ASSERT_TRUE(window->is_valid());
    ASSERT_TRUE(view->open(window));
    CFrame* frame = view->get_frame();
    ASSERT_TRUE(frame && frame->isOpen());
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(view->idle());

    const HWND popup = static_cast<HWND>(window->get_window_handle());
    const HWND child = static_cast<HWND>(frame->getPlatformFrame()->getPlatformRepresentation());
    EXPECT_EQ(::GetParent(child), popup);

    // What the screen shows is the frame's back buffer: the preview black, a
    // wheel of many colours and, where the column needs no scrolling, its
    // panel filling it to the right edge and the last row; otherwise the
    // editor's background (47, 47, 47) shows beside the panel.
    const capture shown = read_client(popup);
    ASSERT_EQ(shown.width, size.width);
    ASSERT_EQ(shown.height, size.height);
    const auto* platform = static_cast<const Win32PlatformFrame*>(frame->getPlatformFrame());
    ASSERT_NE(platform->backBufferPixels(), nullptr);
    ASSERT_EQ(platform->width(), shown.width);
    std::size_t differing = 0;
    for (std::size_t i = 0; i < shown.pixels.size(); ++i)
        differing += (shown.pixels[i] & 0xFFFFFF) != (platform->backBufferPixels()[i] & 0xFFFFFF);
    EXPECT_EQ(differing, 0u);
    const double zoom = frame->getZoom();
    const auto px = [zoom](double v) { return static_cast<int>(v * zoom); };
    const CCoord right = frame->getLogicalSize().right;
    const bool column_scrolls = frame->getLogicalSize().bottom - 64 < 760;
    if (column_scrolls) {
        std::size_t background = 0, column = 0;
        for (int y = 0; y < shown.height; ++y)
            for (int x = px(right - 494); x < shown.width; ++x, ++column)
                background += shown.rgb(x, y) == 0x2F2F2Fu;
        EXPECT_GT(background, column / 10) << "(47, 47, 47) in " << background << " of " << column;
    } else {
        const std::uint32_t panel = shown.rgb(px(right - 494 + 20), px(64 + 300));
        EXPECT_NE(panel, 0u);
        EXPECT_EQ(shown.rgb(shown.width - 2, px(64 + 300)), panel) << "the column's right edge";
        EXPECT_EQ(shown.rgb(px(right - 494 + 20), shown.height - 2), panel) << "the column's last row";
    }
    EXPECT_EQ(shown.rgb(px(100), px(100)), 0u) << "the preview's black, no picture yet";
    vx1::CVXColorWheelXYPad* pad = view->get_wheel_pad();
    ASSERT_TRUE(pad);
    CPoint centre(pad->getWidth() / 2, pad->getHeight() / 2);
    centre.offset(pad->getViewSize().left, pad->getViewSize().top);
    pad->getParentView()->localToFrame(centre);
    std::vector<std::uint32_t> wheel_colours;
    for (int dx = -100; dx <= 100; dx += 50)
        wheel_colours.push_back(shown.rgb(px(centre.x + dx), px(centre.y)));
    std::sort(wheel_colours.begin(), wheel_colours.end());
    EXPECT_GT(std::unique(wheel_colours.begin(), wheel_colours.end()) - wheel_colours.begin(), 2)
        << "the wheel image is drawn";
    EXPECT_TRUE(write_png(shown, wide(WIN32_EDITOR_SCREENSHOT).c_str())) << WIN32_EDITOR_SCREENSHOT;

    // A click left of the centre, half way to the rim: Angle 90, as one step.
    ASSERT_TRUE(pad->getMouseEnabled());
    const float angle_before = value_of(component, "Angle");
    const float strength_before = value_of(component, "Strength");
    const LPARAM at = MAKELPARAM(px(centre.x - 80), px(centre.y));
    ASSERT_TRUE(::PostMessageW(child, WM_LBUTTONDOWN, MK_LBUTTON, at));
    ASSERT_TRUE(::PostMessageW(child, WM_LBUTTONUP, 0, at));
    ASSERT_TRUE(view->idle());
    EXPECT_NEAR(value_of(component, "Angle"), 90.f, 1.f);
    EXPECT_GT(value_of(component, "Strength"), 20.f);
    component->undo();
    EXPECT_EQ(value_of(component, "Angle"), angle_before);
    EXPECT_EQ(value_of(component, "Strength"), strength_before);
    component->undo();
    EXPECT_EQ(value_of(component, "Angle"), angle_before) << "the click was one step";

    // The window's close box: the view is no longer open, closing it is safe.
    ASSERT_TRUE(::PostMessageW(popup, WM_CLOSE, 0, 0));
    view->idle();
    EXPECT_FALSE(::IsWindow(popup));
    EXPECT_FALSE(::IsWindow(child));
    EXPECT_FALSE(view->is_open());
    view->idle();
    view->close();
    component->detach_host();
}

} // namespace
