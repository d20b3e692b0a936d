// The preview: its image copy, the bitmap made in idle, the fit, the zoom by
// wheel and keys, and panning, in the editor opened headless.
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <utility>

#include "editor/preview_image.h"
#include "editor/vx_scroll_view.h"
#include "platform/vstgui/testing/frame_probe.h"
#include "tests/editor_view/editor_view_fixture.h"

namespace vx1::test {
namespace {

using namespace VSTGUI;

// Builds a w by h image in argb_float whose every pixel is the given colour. The colour's four
// floats are copied in their declared order, alpha first. So {1, 0, 1, 0} is opaque green, and the
// centre check of the fitted preview expects exactly that green.
std::shared_ptr<image> float_image(std::uint64_t w, std::uint64_t h, const tColorARGB& colour)
{
    auto img = std::make_shared<image>(w, h, image_format::argb_float);
    for (std::uint64_t y = 0; y < h; ++y)
        for (std::uint64_t x = 0; x < w; ++x)
            std::memcpy(img->data + y * img->row_bytes + x * 16, &colour, 16);
    return img;
}

// Reads one pixel back out of a bitmap. The access is created with alpha premultiplied. Every
// colour checked in these tests is opaque, so premultiplying leaves red, green and blue as they
// are.
CColor pixel_of(CBitmap* bitmap, std::uint32_t x, std::uint32_t y)
{
    auto access = CBitmapPixelAccess::create(bitmap, true);
    CColor c;
    access->setPosition(x, y);
    access->getColor(c);
    return c;
}

TEST(PreviewImage, BytesForEveryFormat)
{
    struct Case {
        image_format format;
        std::vector<std::uint8_t> pixel; // one pixel, A R G B in the format's order and width
        CColor expected;
    };
    // Packs four 16-bit components into the 8 bytes of one pixel, in host byte order, in the order
    // the case lists them.
    auto u16 = [](std::uint16_t a, std::uint16_t r, std::uint16_t g, std::uint16_t b) {
        std::vector<std::uint8_t> bytes(8);
        const std::uint16_t v[4] = {a, r, g, b};
        std::memcpy(bytes.data(), v, 8);
        return bytes;
    };
    auto f32 = [](float a, float r, float g, float b) {
        std::vector<std::uint8_t> bytes(16);
        const float v[4] = {a, r, g, b};
        std::memcpy(bytes.data(), v, 16);
        return bytes;
    };
    const Case cases[] = {
        {image_format::argb8, {255, 10, 20, 30}, CColor(10, 20, 30, 255)},
        {image_format::argb16, u16(65535, 65535, 256, 255), CColor(255, 1, 0, 255)},
        {image_format::argb16_host, u16(32768, 32767, 16384, 0), CColor(254, 127, 0, 255)},
        {image_format::argb_float, f32(1.f, 0.5f, 0.25f, 0.f), CColor(127, 63, 0, 255)},
        {image_format::argb_float, f32(1.f, 1.5f, -0.5f, std::nanf("")), CColor(255, 0, 0, 255)},
        {image_format::rgba8, {10, 20, 30, 255}, CColor(10, 20, 30, 255)},
        {image_format::rgba_float, f32(0.5f, 0.25f, 0.f, 1.f), CColor(127, 63, 0, 255)},
    };
    for (const Case& c : cases) {
        image source(1, 1, c.format);
        std::memcpy(source.data, c.pixel.data(), c.pixel.size());
        // The conversion runs with no worker pool and no bitmap to reuse, so it is the plain
        // single-threaded path.
        auto bitmap = make_preview_bitmap(source);
        ASSERT_TRUE(bitmap) << static_cast<int>(c.format);
        const CColor got = pixel_of(bitmap, 0, 0);
        EXPECT_EQ(got, c.expected) << "format " << static_cast<int>(c.format) << ": " << int(got.red) << ","
                                   << int(got.green) << "," << int(got.blue) << "," << int(got.alpha);
    }
    // An image built with no size has no pixels, and no bitmap is made for it.
    EXPECT_FALSE(make_preview_bitmap(image()));
}

// A 2 by 3 argb8 image has 8-byte rows, so the three rows take the 24 bytes compared below.
TEST(PreviewImage, CopyKeepsRowOrderAndReusesItsBuffer)
{
    image source(2, 3, image_format::argb8);
    // Every byte holds its own offset, so a byte found at the wrong place in the copy or the
    // bitmap shows where it came from.
    for (std::uint64_t i = 0; i < source.row_bytes * 3; ++i)
        source.data[i] = static_cast<std::uint8_t>(i);
    source.bottom_up = true;
    image copy;
    ASSERT_TRUE(copy_preview_image(copy, source));
    EXPECT_TRUE(copy.bottom_up);
    EXPECT_TRUE(copy.owns_data);
    EXPECT_EQ(std::memcmp(copy.data, source.data, 24), 0);
    // The buffer's address is kept so that the second copy can be checked to write into the same
    // memory.
    std::uint8_t* buffer = copy.data;
    // The source changes between the two copies. The copied 99 then proves that the second call
    // copies again rather than keeping the old bytes.
    source.data[0] = 99;
    ASSERT_TRUE(copy_preview_image(copy, source));
    EXPECT_EQ(copy.data, buffer) << "same size and format: the buffer is reused";
    EXPECT_EQ(copy.data[0], 99);

    // A bottom-up image shows its last memory row on top.
    auto bitmap = make_preview_bitmap(copy);
    // The third and last memory row starts at byte 16 (2 rows of 8 bytes). Byte 1 of a pixel is
    // its red in A R G B order, so the top-left drawn pixel must carry that byte.
    EXPECT_EQ(pixel_of(bitmap, 0, 0).red, source.data[16 + 1]);

    // At width 4 the size differs, so the copy needs a new buffer. Its rows become 16 bytes long:
    // 4 pixels of 4 bytes.
    image wider(4, 3, image_format::argb8);
    ASSERT_TRUE(copy_preview_image(copy, wider));
    EXPECT_NE(copy.data, buffer);
    EXPECT_EQ(copy.row_bytes, 16u);
}

// Components around every place where the byte changes or the clamp acts,
// and what no adapter hands over but memory may hold.
std::vector<float> edge_components()
{
    // The fixed values cover signed zeros, out-of-range magnitudes, infinities, NaNs of both
    // signs, the smallest denormal and the floats right next to 1.
    std::vector<float> v = {0.f, -0.f, 1.f, -1.f, 2.f, 0.5f, 1e-30f, -1e-30f, 1e30f, -1e30f,
                            std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                            std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::quiet_NaN(),
                            std::numeric_limits<float>::denorm_min(), std::nextafter(1.f, 2.f),
                            std::nextafter(1.f, 0.f)};
    // For each byte value 0 to 256 it adds the float byte / 255 and its two neighbours. This tests
    // the rounding on both sides of every step of the output byte. The value 256 / 255 lies just
    // above 1, where the clamp acts.
    for (int byte = 0; byte <= 256; ++byte) {
        const float at = static_cast<float>(byte) / 255.f;
        v.push_back(at);
        v.push_back(std::nextafter(at, -1.f));
        v.push_back(std::nextafter(at, 2.f));
    }
    return v;
}

// The SSE2 row conversion against its portable reference: every byte the
// same, for rows of every length around its four-pixel steps and for every
// byte order.
TEST(PreviewImage, FastRowConversionGivesTheReferenceBytes)
{
    const std::vector<float> values = edge_components();
    std::vector<float> row;
    // Each entry is picked by (i * 7 + i / n) % n, where n is the count of values. The step of 7
    // spreads neighbouring values over different pixels and components. The i / n term shifts the
    // pattern by one in each of the four passes, so every value lands in more than one component
    // position.
    for (std::size_t i = 0; i < values.size() * 4; ++i)
        row.push_back(values[(i * 7 + i / values.size()) % values.size()]);
    const std::size_t pixels = row.size() / 4;
    // Four component orders are handed unchanged to both conversions. The comparison is made once
    // for each order.
    const int orders[4][4] = {{3, 2, 1, 0}, {0, 1, 2, 3}, {3, 0, 1, 2}, {0, 3, 2, 1}};
    // Widths 0, 1, 3, 4, 5 and 7 sit on and around the four-pixel step, covering a full step,
    // partial tails and the empty row. The last width is the whole row.
    for (const auto& at : orders)
        for (std::size_t width : {std::size_t{0}, std::size_t{1}, std::size_t{3}, std::size_t{4}, std::size_t{5},
                                  std::size_t{7}, pixels}) {
            // Both outputs get four spare bytes preset to 0xAB. The whole vectors are compared, so
            // a write past the last pixel by either conversion shows up as a difference.
            std::vector<std::uint8_t> fast(width * 4 + 4, 0xAB), reference(width * 4 + 4, 0xAB);
            const auto* bytes = reinterpret_cast<const std::uint8_t*>(row.data());
            convert_float_row(bytes, width, at, fast.data());
            convert_float_row_portable(bytes, width, at, reference.data());
            EXPECT_EQ(fast, reference) << "order " << at[0] << at[1] << at[2] << at[3] << ", width " << width;
        }
}

// Converted in bands on threads, into the bitmap shown before, the bitmap
// holds the bytes of one conversion on one thread into a new bitmap.
TEST(PreviewImage, BandsOnThreadsAndAReusedBitmapGiveTheSamePixels)
{
    // 333 by 211 is an odd size, so neither the rows nor the bands split evenly.
    image source(333, 211, image_format::argb_float);
    const std::vector<float> values = edge_components();
    auto* floats = reinterpret_cast<float*>(source.data);
    for (std::uint64_t i = 0; i < source.width * source.height * 4; ++i)
        floats[i] = values[(i * 13 + i / 97) % values.size()];
    // Collects only width * 4 bytes of each row and skips any padding getBytesPerRow adds. Bitmaps
    // that were allocated with different strides can then be compared pixel by pixel.
    const auto pixels_of = [](const SharedPointer<CBitmap>& bitmap) {
        auto access = CBitmapPixelAccess::create(bitmap, true);
        std::vector<std::uint8_t> out;
        for (std::uint32_t y = 0; y < static_cast<std::uint32_t>(bitmap->getHeight()); ++y)
            out.insert(out.end(), access->getAddress() + y * access->getBytesPerRow(),
                       access->getAddress() + y * access->getBytesPerRow() + std::size_t(bitmap->getWidth()) * 4);
        return out;
    };
    // The bitmap made on one thread with no bitmap to reuse is the reference that every other
    // result must match byte for byte.
    const auto reference = make_preview_bitmap(source);
    ASSERT_TRUE(reference);
    row_workers workers(4);
    const auto banded = make_preview_bitmap(source, &workers);
    ASSERT_TRUE(banded);
    EXPECT_EQ(pixels_of(banded), pixels_of(reference));

    // A bitmap of the same 333 by 211 size is made first from a blank image. Passing it in below
    // must overwrite it in place.
    auto shown = make_preview_bitmap(image(333, 211, image_format::argb_float));
    const auto again = make_preview_bitmap(source, &workers, shown);
    EXPECT_EQ(again.get(), shown.get()) << "the bitmap of the same size is written again";
    EXPECT_EQ(pixels_of(again), pixels_of(reference));
    // A 3 by 2 bitmap passed in cannot hold the result. The pixels must still match the reference,
    // whichever bitmap comes back.
    const auto other_size = make_preview_bitmap(source, &workers, make_preview_bitmap(image(3, 2, image_format::argb_float)));
    EXPECT_EQ(pixels_of(other_size), pixels_of(reference));

    // The image copy is also checked both ways: split over the workers and in one piece, they must
    // give the same bytes over every row.
    image copy_banded, copy_plain;
    ASSERT_TRUE(copy_preview_image(copy_banded, source, &workers));
    ASSERT_TRUE(copy_preview_image(copy_plain, source));
    EXPECT_EQ(std::memcmp(copy_banded.data, copy_plain.data, source.row_bytes * source.height), 0);
}

// The fit scale is the smaller of the two ratios of room to image. For 200x100 in 100x100 it is
// min(0.5, 1) = 0.5. For 200x100 in 400x100 it is min(2, 1) = 1. For 100x200 in 100x100 it is
// min(1, 0.5) = 0.5. For 100x200 in 25x400 it is min(0.25, 2) = 0.25.
TEST(PreviewImage, FitScale)
{
    EXPECT_DOUBLE_EQ(fit_scale(200, 100, 100, 100), 0.5);
    EXPECT_DOUBLE_EQ(fit_scale(200, 100, 400, 100), 1.0);
    EXPECT_DOUBLE_EQ(fit_scale(100, 200, 100, 100), 0.5);
    EXPECT_DOUBLE_EQ(fit_scale(100, 200, 25, 400), 0.25);
}

class preview_test : public editor_view_test {
protected:
    // Opens the editor and sends the host a render result carrying a float image. It idles again
    // so the view turns it into the shown bitmap. Only then are the scroller and its first child,
    // the image view, looked up.
    void open_with_image(std::uint64_t w, std::uint64_t h)
    {
        open_editor();
        view->idle();
        // The colour {1, 0, 1, 0} is opaque green in A R G B order.
        source = float_image(w, h, tColorARGB{1.f, 0.f, 1.f, 0.f});
        host->handle_event(host_event_v1(host_event_type::render_result, invalid_id, nullptr, source));
        view->idle();
        scroller = view->get_preview_scroller();
        content = scroller->getView(0);
    }
    std::shared_ptr<image> source;
    CVXScrollView* scroller = nullptr;
    CView* content = nullptr;
};

TEST_F(preview_test, FirstImageIsFittedAtNinetyOnePercentAndCentred)
{
    open_with_image(1400, 933);
    const double fit = fit_scale(1400, 933, scroller->getWidth(), scroller->getHeight());
    // The first image is fitted to the scroller and then shown at 91 percent of that fit.
    EXPECT_DOUBLE_EQ(scroller->zoom, fit * 0.91);
    const CRect r = content->getViewSize();
    EXPECT_NEAR(r.getWidth(), 1400 * fit * 0.91, 1e-6);
    // Centring puts an equal margin on both sides: left = (scroller width - image width) / 2, and
    // the same for the top.
    EXPECT_NEAR(r.left, (scroller->getWidth() - r.getWidth()) / 2, 1e-6);
    EXPECT_NEAR(r.top, (scroller->getHeight() - r.getHeight()) / 2, 1e-6);

    // Drawn: the centre of the preview shows the image's green.
    const auto frame_image = Testing::renderFrame(view->get_frame());
    // The frame is rendered headless, and the pixel under the scroller's middle is read.
    const CColor centre = frame_image.pixel(static_cast<int>(scroller->getWidth() / 2),
                                            static_cast<int>(scroller->getHeight() / 2));
    EXPECT_EQ(centre, CColor(0, 255, 0, 255));

    // A later image keeps the zoom.
    scroller->zoom *= 2;
    scroller->layout_contents();
    host->handle_event(host_event_v1(host_event_type::render_result, invalid_id, nullptr,
                                     float_image(700, 466, tColorARGB{1.f, 1.f, 0.f, 0.f})));
    view->idle();
    EXPECT_DOUBLE_EQ(scroller->zoom, fit * 0.91 * 2);
}

// A picture of a few pixels is magnified many times: every drawn pixel of it
// shows the picture's colour up to its edges, nothing fades into the
// background around it.
TEST_F(preview_test, TinyPicturesShowTheirColourUpToTheirEdges)
{
    const tColorARGB colour{1.f, 0.2f, 0.6f, 0.8f};
    // The expected colour is the float colour times 255: 0.2 gives 51, 0.6 gives 153 and 0.8 gives
    // 204, at full alpha.
    const CColor expected(51, 153, 204, 255);
    const std::pair<std::uint64_t, std::uint64_t> sizes[] = {{1, 1}, {2, 1}, {1, 3}, {3, 2}};
    // Each size opens and closes its own editor, so every picture is the first image and is fitted
    // afresh.
    for (const auto& [w, h] : sizes) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        open_editor();
        view->idle();
        scroller = view->get_preview_scroller();
        view->set_preview_image(float_image(w, h, colour));
        view->idle();
        content = scroller->getView(0);
        // The image view's rectangle is in its parent's coordinates. Both corners are taken
        // through localToFrame so they match the rendered frame's pixels.
        const CRect local = content->getViewSize();
        CPoint top_left = local.getTopLeft(), bottom_right = local.getBottomRight();
        content->getParentView()->localToFrame(top_left);
        content->getParentView()->localToFrame(bottom_right);
        const CRect drawn(top_left.x, top_left.y, bottom_right.x, bottom_right.y);
        // A width over 100 pixels guarantees the picture is magnified enough for edge pixels to be
        // told apart from its centre.
        ASSERT_GT(drawn.getWidth(), 100.);

        const auto frame_image = Testing::renderFrame(view->get_frame());
        // Rounding the left and top edges up, and using right - 1 and bottom - 1, picks the
        // outermost pixels that the picture covers whole. A partly covered pixel is never checked.
        const int left = static_cast<int>(std::ceil(drawn.left)), right = static_cast<int>(drawn.right) - 1;
        const int top = static_cast<int>(std::ceil(drawn.top)), bottom = static_cast<int>(drawn.bottom) - 1;
        const int mid_x = (left + right) / 2, mid_y = (top + bottom) / 2;
        // The points checked are the centre, the middle of each of the four edges, and two
        // opposite corners.
        const CPoint inside[] = {{double(mid_x), double(mid_y)}, {double(left), double(mid_y)},
                                 {double(right), double(mid_y)}, {double(mid_x), double(top)},
                                 {double(mid_x), double(bottom)}, {double(left), double(top)},
                                 {double(right), double(bottom)}};
        for (const CPoint& p : inside) {
            const CColor got = frame_image.pixel(static_cast<int>(p.x), static_cast<int>(p.y));
            EXPECT_EQ(got, expected) << "at " << p.x << "," << p.y << ": " << int(got.red) << ","
                                     << int(got.green) << "," << int(got.blue) << "," << int(got.alpha);
        }
        // Around it the scroll view's black, from the first pixel the picture
        // does not touch.
        const int before_x = static_cast<int>(std::floor(drawn.left)) - 1;
        const int before_y = static_cast<int>(std::floor(drawn.top)) - 1;
        if (before_x >= 0)
            EXPECT_EQ(frame_image.pixel(before_x, mid_y), CColor(0, 0, 0, 255));
        if (before_y >= 0)
            EXPECT_EQ(frame_image.pixel(mid_x, before_y), CColor(0, 0, 0, 255));
        close_editor();
    }
}

TEST_F(preview_test, WheelZoomStopsExactlyAtItsLimits)
{
    open_with_image(1400, 933);
    CFrame* frame = view->get_frame();
    const CPoint centre(scroller->getWidth() / 2, scroller->getHeight() / 2);
    // Sixty wheel steps up are more than enough to reach the top limit. The zoom must land on 10
    // exactly, not near it.
    for (int i = 0; i < 60; ++i)
        Testing::wheel(frame, centre, 1.f);
    EXPECT_EQ(scroller->zoom, 10.);
    const CRect at_ten = content->getViewSize();
    // At zoom 10 the 1400-pixel image is 1400 * 10 = 14000 wide.
    EXPECT_NEAR(at_ten.getWidth(), 14000, 1e-6);
    // A further step at the limit must leave the view's rectangle exactly as it was.
    Testing::wheel(frame, centre, 1.f);
    EXPECT_EQ(content->getViewSize(), at_ten) << "no further step, no relayout";
    // Eighty steps down must end at exactly 0.1, the lower limit.
    for (int i = 0; i < 80; ++i)
        Testing::wheel(frame, centre, -1.f);
    EXPECT_EQ(scroller->zoom, 0.1);
}

TEST_F(preview_test, CtrlZeroFitsAndCtrlAltZeroShowsOneToOne)
{
    open_with_image(1400, 933);
    CFrame* frame = view->get_frame();
    const double fitted = scroller->zoom;
    // Ctrl+Alt+0 shows the image one to one, so its width becomes its 1400 pixels.
    EXPECT_TRUE(Testing::keyDown(frame, Testing::character('0', MODIFIER_CONTROL | MODIFIER_ALTERNATE)));
    EXPECT_EQ(scroller->zoom, 1.);
    EXPECT_NEAR(content->getViewSize().getWidth(), 1400, 1e-6);
    // Ctrl+'+' zooms in by a factor of 1.1, from 1 to 1.1.
    EXPECT_TRUE(Testing::keyDown(frame, Testing::character('+', MODIFIER_CONTROL)));
    EXPECT_DOUBLE_EQ(scroller->zoom, 1.1);
    // With Shift the step is the finer factor 1.01, so Ctrl+Shift+'-' turns 1.1 into 1.1 / 1.01.
    EXPECT_TRUE(Testing::keyDown(frame, Testing::character('-', MODIFIER_CONTROL | MODIFIER_SHIFT)));
    EXPECT_DOUBLE_EQ(scroller->zoom, 1.1 / 1.01);
    // Ctrl+0 returns to the zoom the first image was fitted at.
    EXPECT_TRUE(Testing::keyDown(frame, Testing::character('0', MODIFIER_CONTROL)));
    EXPECT_DOUBLE_EQ(scroller->zoom, fitted);
    // A return of -1 means the scroller did not handle the key: a plain '0' or an unbound Ctrl key
    // is left to others.
    EXPECT_EQ(scroller->onKeyDown(Testing::character('0'), frame), -1) << "without Ctrl nothing";
    EXPECT_EQ(scroller->onKeyDown(Testing::character('x', MODIFIER_CONTROL), frame), -1);
}

TEST_F(preview_test, DraggingPansTheImageWithTheMouse)
{
    open_with_image(1400, 933);
    CFrame* frame = view->get_frame();
    // One to one and then two steps of 1.1 make the image 1.21 times its size. The assertion below
    // makes sure it is wider than the scroller, so there is room to pan.
    Testing::keyDown(frame, Testing::character('0', MODIFIER_CONTROL | MODIFIER_ALTERNATE));
    Testing::keyDown(frame, Testing::character('+', MODIFIER_CONTROL));
    Testing::keyDown(frame, Testing::character('+', MODIFIER_CONTROL));
    const CRect before = content->getViewSize();
    ASSERT_GT(before.getWidth(), scroller->getWidth());
    const CPoint start(600, 400);
    // The drag moves 100 left and 50 up. The image's rectangle must move by the same amounts,
    // within 2 pixels.
    Testing::drag(frame, start, CPoint(500, 350));
    const CRect after = content->getViewSize();
    EXPECT_NEAR(after.left - before.left, -100, 2) << "the image follows the mouse";
    EXPECT_NEAR(after.top - before.top, -50, 2);

    // On the scroll bar's strip the scroll bar has the mouse.
    const CCoord strip_y = scroller->getHeight() - 5;
    Testing::drag(frame, CPoint(300, strip_y), CPoint(250, strip_y - 100));
    EXPECT_EQ(content->getViewSize().top, after.top);
}

TEST_F(preview_test, HostConversionAppliesUntilPickModeSwitchesItOff)
{
    // The host claims colour management and counts each call to convert_image before passing the
    // image on to the base conversion.
    struct converting_host : recording_host {
        using recording_host::recording_host;
        bool has_color_management() override { return true; }
        bool convert_image(image& img) override
        {
            ++conversions;
            return chost_v1::convert_image(img);
        }
        int conversions = 0;
    };
    open_editor();
    auto converting = std::make_shared<converting_host>(component, 0);
    component->attach_host(converting);
    source = float_image(64, 48, tColorARGB{1.f, 0.5f, 0.5f, 0.5f});
    view->set_preview_image(source);
    view->idle();
    // One image shown with colour management on means exactly one conversion.
    EXPECT_EQ(converting->conversions, 1);

    CVXScrollView* preview_scroller = view->get_preview_scroller();
    // In pick mode the same image arrives again, but the count must stay at 1.
    preview_scroller->set_pick_mode(true);
    preview_scroller->set_pick_point(CPoint(300, 300));
    view->set_preview_image(source);
    view->idle();
    EXPECT_EQ(converting->conversions, 1) << "the loupe reads unconverted colours";
    Testing::renderFrame(view->get_frame());
    // The source's 0.5 components, truncated after times 255, give 127. The loupe thus reads the
    // colours as they arrived.
    EXPECT_EQ(preview_scroller->picked_colour(), CColor(127, 127, 127, 255));
    preview_scroller->set_pick_mode(false);
}

TEST_F(preview_test, ImageArrivingWhileHiddenWaitsForTheNextImage)
{
    open_editor();
    // The image arrives while the preview is hidden. Showing the preview again and idling must not
    // bring that image back, so the background stays empty until a new image is sent.
    view->get_preview()->setVisible(false);
    view->set_preview_image(float_image(10, 10, tColorARGB{1, 1, 1, 1}));
    view->idle();
    view->get_preview()->setVisible(true);
    view->idle();
    EXPECT_EQ(view->get_preview()->getBackground(), nullptr);
    view->set_preview_image(float_image(10, 10, tColorARGB{1, 1, 1, 1}));
    view->idle();
    EXPECT_NE(view->get_preview()->getBackground(), nullptr);
}

} // namespace
} // namespace vx1::test
