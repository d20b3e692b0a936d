// Huedial.aex carries the editor: the effect made by the module opens its own
// view, drawn by the module's frame and images, in a popup window.
#include "framework/component.h"
#include "framework/host.h"
#include "framework/view.h"
#include "framework/window.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <set>
#include <string>

namespace {

TEST(AexModule, ItsEffectOpensItsOwnEditorInThePopup)
{
    const HMODULE module = ::LoadLibraryA(WIN32_AEX_MODULE);
    ASSERT_NE(module, nullptr) << ::GetLastError();
    auto create = reinterpret_cast<vx1::icomponent_v1* (*)()>(
        reinterpret_cast<void*>(::GetProcAddress(module, "create_ccomponent")));
    ASSERT_NE(create, nullptr);
    {
        std::shared_ptr<vx1::icomponent_v1> component(create());
        ASSERT_TRUE(component);
        component->attach_host(std::make_shared<vx1::chost_v1>(component));
        const auto view = component->create_view();
        ASSERT_TRUE(view) << "the module's effect has an editor";
        const auto window = vx1::get_window_class("vx_icon").create_window(view->get_preferred_size(), "Huedial", nullptr);
        ASSERT_TRUE(view->open(window));
        EXPECT_TRUE(view->idle());

        // The frame's child window is of the module's own class.
        const HWND child = ::GetWindow(static_cast<HWND>(window->get_window_handle()), GW_CHILD);
        ASSERT_NE(child, nullptr);
        char class_name[64] = {};
        ::GetClassNameA(child, class_name, sizeof class_name);
        char expected[64] = {};
        std::snprintf(expected, sizeof expected, "vx_frame%016llX",
                      static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(module)));
        EXPECT_STREQ(class_name, expected);

        // Drawn with the module's images: many colours along a row through the wheel.
        const HDC dc = ::GetDC(child);
        RECT client{};
        ::GetClientRect(child, &client);
        std::set<COLORREF> colours;
        for (int x = client.right - 480; x < client.right; x += 4)
            colours.insert(::GetPixel(dc, x, 270));
        ::ReleaseDC(child, dc);
        EXPECT_GT(colours.size(), 20u);

        view->close();
        EXPECT_FALSE(::IsWindow(child));
        component->detach_host();
    }
    EXPECT_TRUE(::FreeLibrary(module));
}

} // namespace
