// What the editor dialog gives the host object, in this process (the
// adapter's pieces called directly): the host's main window as the parent of
// later editors, and, while a frame grabber is registered, colours and images
// carried through the active viewer's transform.
#include "aex_test_support.h"
#include "aex_plugins/aex_dialog.h"
#include "aex_plugins/aex_handlers.h"
#include "aex_plugins/aex_host_interface.h"
#include "aex_plugins/layer_frame_grabber.h"
#include "framework/color_argb.h"
#include "framework/image.h"
#include "hosts/aehost/host_viewer.h"
#include "theme/effect/create_component.h"

#include <gtest/gtest.h>

namespace {

constexpr float q = 1.0f / 255.0f;

PF_PixelFloat inverted(const PF_PixelFloat& p) { return {p.alpha, 1 - p.red, 1 - p.green, 1 - p.blue}; }

// The adapter set up in this process, with one component and its host object.
struct adapter_in_process {
    aehost::ae_host host{"", PF_APPL_ID_AFTER_EFFECTS};
    std::unique_ptr<aehost::effect_instance> inst = host.new_instance();
    PF_InData in = host.make_in_data(inst.get());
    std::shared_ptr<vx1::icomponent_v1> component{create_ccomponent()};
    std::shared_ptr<vx1::aex_host_interface> object = std::make_shared<vx1::aex_host_interface>(component);

    adapter_in_process()
    {
        PF_OutData out{};
        PF_InData global = host.make_in_data(nullptr);
        EXPECT_EQ(vx1::aex_global_setup(&global, &out), PF_Err_NONE);
        component->attach_host(object);
    }
    ~adapter_in_process()
    {
        component->detach_host();
        PF_InData global = host.make_in_data(nullptr);
        vx1::aex_global_setdown(&global);
        aehost::reset_viewer();
    }
};

TEST(DialogHostObject, ParentWindowIsTheHostsMainWindowOnceAskedFor)
{
    int main_window;
    adapter_in_process a;
    a.host.set_main_window(&main_window);
    vx1::native_window_handle parent = nullptr;
    EXPECT_FALSE(a.object->get_parent_window(parent));
    EXPECT_EQ(vx1::get_main_window(&a.in), &main_window);
    ASSERT_TRUE(a.object->get_parent_window(parent));
    EXPECT_EQ(parent, &main_window);
}

TEST(ViewerColours, ConvertedOnlyWhileTheGrabberIsRegistered)
{
    struct colour_case {
        const char* name;
        aehost::viewer_transform transform;
        vx1::tColorARGB in, out;
        bool managed;
    };
    const colour_case cases[] = {
        // A viewer that changes nothing: the nearest grid level.
        {"identity", nullptr, {1, 0.49f, 0.49f, 0.49f}, {1, 120 * q, 120 * q, 120 * q}, false},
        {"identity, alpha kept", nullptr, {0.5f, 1, 0, 0.2f}, {0.5f, 1, 0, 45 * q}, false},
        // The working colour whose inverted rendering is the colour given.
        {"inverting", inverted, {1, 1, 0, 0.2f}, {1, 0, 1, 210 * q}, true},
    };
    for (const colour_case& c : cases) {
        SCOPED_TRACE(c.name);
        aehost::reset_viewer();
        aehost::viewer().transform = c.transform;
        adapter_in_process a;
        vx1::tColorARGB colour = c.in;
        EXPECT_FALSE(a.object->convert_color(colour));
        EXPECT_FALSE(a.object->has_color_management());
        {
            vx1::layer_frame_grabber grabber(&a.in, a.object.get());
            EXPECT_EQ(a.object->has_color_management(), c.managed);
            ASSERT_TRUE(a.object->convert_color(colour));
            EXPECT_FLOAT_EQ(colour.a, c.out.a);
            EXPECT_FLOAT_EQ(colour.r, c.out.r);
            EXPECT_FLOAT_EQ(colour.g, c.out.g);
            EXPECT_FLOAT_EQ(colour.b, c.out.b);
        }
        colour = c.in;
        EXPECT_FALSE(a.object->convert_color(colour));
        EXPECT_FALSE(a.object->has_color_management());
    }
}

// The preview's own format (float ARGB) and the host formats go through the
// viewer unchanged in layout; formats a host world cannot hold are refused.
TEST(ViewerColours, ImagesOfEveryHostFormatGoThroughTheViewer)
{
    struct image_case {
        vx1::image_format format;
        bool converted;
    };
    const image_case cases[] = {
        {vx1::image_format::argb8, true},
        {vx1::image_format::argb16_host, true},
        {vx1::image_format::argb_float, true},
        {vx1::image_format::rgba8, false},
        {vx1::image_format::rgba_float, false},
    };
    aehost::viewer().transform = inverted;
    adapter_in_process a;
    vx1::layer_frame_grabber grabber(&a.in, a.object.get());
    for (const image_case& c : cases) {
        SCOPED_TRACE(int(c.format));
        vx1::image img(3, 2, c.format);
        ASSERT_TRUE(img.data);
        img.bottom_up = true;
        // Red full in every pixel, the other colours empty, alpha full.
        for (std::uint64_t y = 0; y < img.height; ++y)
            for (std::uint64_t x = 0; x < img.width; ++x) {
                std::uint8_t* p = img.data + y * img.row_bytes + x * vx1::image_pixel_size(c.format);
                if (c.format == vx1::image_format::argb8 || c.format == vx1::image_format::rgba8)
                    p[0] = p[1] = 255;
                else if (c.format == vx1::image_format::argb16_host)
                    reinterpret_cast<std::uint16_t*>(p)[0] = reinterpret_cast<std::uint16_t*>(p)[1] = 32768;
                else
                    reinterpret_cast<float*>(p)[0] = reinterpret_cast<float*>(p)[1] = 1.0f;
            }
        std::vector<std::uint8_t> before(img.data, img.data + img.row_bytes * img.height);
        EXPECT_EQ(a.object->convert_image(img), c.converted);
        if (!c.converted) {
            EXPECT_EQ(std::vector<std::uint8_t>(img.data, img.data + img.row_bytes * img.height), before);
            continue;
        }
        // Inverted: red empty, green and blue full, alpha kept.
        for (std::uint64_t y = 0; y < img.height; ++y)
            for (std::uint64_t x = 0; x < img.width; ++x) {
                const std::uint8_t* p = img.data + y * img.row_bytes + x * vx1::image_pixel_size(c.format);
                if (c.format == vx1::image_format::argb8) {
                    EXPECT_EQ((std::vector<int>{p[0], p[1], p[2], p[3]}), (std::vector<int>{255, 0, 255, 255}));
                } else if (c.format == vx1::image_format::argb16_host) {
                    auto* w = reinterpret_cast<const std::uint16_t*>(p);
                    EXPECT_EQ((std::vector<int>{w[0], w[1], w[2], w[3]}), (std::vector<int>{32768, 0, 32768, 32768}));
                } else {
                    auto* f = reinterpret_cast<const float*>(p);
                    EXPECT_EQ((std::vector<float>{f[0], f[1], f[2], f[3]}), (std::vector<float>{1, 0, 1, 1}));
                }
            }
    }
}

} // namespace
