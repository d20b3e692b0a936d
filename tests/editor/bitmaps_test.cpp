// Resource bitmaps, the cached nine-part bitmap and the progress bar.
#include "editor/cached_nine_part_bitmap.h"
#include "editor/vx_bitmap.h"
#include "editor/vx_progress_bar.h"
#include "frame_fixture.h"

namespace {

using namespace VSTGUI;
using vstgui_test::FrameTest;
using vstgui_test::sameColor;
using vstgui_test::solidBitmap;

constexpr CColor kBackground{47, 47, 47, 255};

TEST(VXBitmap, ScaleFactorTwoHalvesTheLogicalSize)
{
    // With a scale factor of 2 the 40 by 40 platform bitmap reports a logical size of 20 by 20, so
    // each logical unit covers two pixels.
    auto handle = vx1::make_bitmap("slider_handle.png", 2.0);
    ASSERT_TRUE(handle->isLoaded());
    EXPECT_EQ(handle->getPlatformBitmap()->getSize(), CPoint(40, 40));
    EXPECT_DOUBLE_EQ(handle->getWidth(), 20);
    EXPECT_DOUBLE_EQ(handle->getHeight(), 20);
    EXPECT_EQ(handle->getNbReference(), 1) << "the factory hands over the only reference";

    // At scale 1 the logical size equals the pixel size, so this resource is expected to measure
    // 22 by 14.
    auto undo = vx1::make_bitmap("STEP_BACK.PNG", 1.0);
    EXPECT_DOUBLE_EQ(undo->getWidth(), 22);
    EXPECT_DOUBLE_EQ(undo->getHeight(), 14);
}

TEST_F(FrameTest, MissingResourceGivesABitmapThatDrawsNothing)
{
    open(40, 40);
    // A missing resource still yields a bitmap object rather than null; it is unloaded and reports
    // zero width.
    auto missing = vx1::make_bitmap("no_such_image.png", 2.0);
    EXPECT_FALSE(missing->isLoaded());
    EXPECT_DOUBLE_EQ(missing->getWidth(), 0);
    auto* view = new CView(CRect(0, 0, 40, 40));
    view->setBackground(missing);
    frame->addView(view);
    const auto image = render();
    // Every seventh pixel is sampled, and each must keep the frame background because the unloaded
    // background draws nothing.
    for (int y = 0; y < 40; y += 7)
        for (int x = 0; x < 40; x += 7)
            EXPECT_TRUE(sameColor(image.pixel(x, y), kBackground));
}

TEST(VXBitmap, FontFactoryDescribesTheFont)
{
    auto font = vx1::make_font("Arial", 12, kBoldFace);
    EXPECT_EQ(font->getName(), "Arial");
    EXPECT_DOUBLE_EQ(font->getSize(), 12);
    EXPECT_EQ(font->getStyle(), kBoldFace);
    EXPECT_EQ(font->getNbReference(), 1);
}

// A nine-part bitmap that counts its tilings.
class CountingNinePart : public CNinePartTiledBitmap {
public:
    using CNinePartTiledBitmap::CNinePartTiledBitmap;
    // Counting each draw lets the tests tell whether the cached bitmap tiled the source again or
    // reused a stored rendering.
    void draw(CDrawContext* context, const CRect& rect, const CPoint& offset, float alpha) override
    {
        ++tilings;
        CNinePartTiledBitmap::draw(context, rect, offset, alpha);
    }
    int tilings = 0;
};

struct CachedPanel : FrameTest {
    void SetUp() override
    {
        open(200, 120);
        // The shipped panel, as the editor loads it.
        auto panel = owned(new CBitmap(CResourceDescription("panel_first.png")));
        ASSERT_TRUE(panel->isLoaded());
        // The 3, 3, 3, 3 description keeps a three-pixel border on each side out of the tiling.
        source = owned(new CountingNinePart(panel->getPlatformBitmap(), CNinePartTiledDescription(3, 3, 3, 3)));
        cached = vx1::make_cached_nine_part_bitmap(source);
    }
    SharedPointer<CountingNinePart> source;
    SharedPointer<vx1::CCachedNinePartTiledBitmap> cached;
};

TEST_F(CachedPanel, PrepareTilesOncePerSize)
{
    // Preparing the same 120 by 80 size twice tiles only once. Swapping to 80 by 120 counts as a
    // new key, which gives two cache entries.
    vx1::prepare_for_size(cached, frame, 120, 80);
    vx1::prepare_for_size(cached, frame, 120, 80);
    EXPECT_EQ(source->tilings, 1);
    vx1::prepare_for_size(cached, frame, 80, 120);
    EXPECT_EQ(source->tilings, 2);
    ASSERT_EQ(cached->cache().size(), 2u);
    // Ordered by width, then height.
    EXPECT_EQ(cached->cache().begin()->first, std::make_pair(80.0, 120.0));
}

TEST_F(CachedPanel, PreparedSizeDrawsTheTilingWithoutTilingAgain)
{
    vx1::prepare_for_size(cached, frame, 120, 80);
    auto* view = new CView(CRect(10, 10, 130, 90));
    view->setBackground(cached);
    frame->addView(view);
    const auto image = render();
    EXPECT_EQ(source->tilings, 1) << "drawing copies the cached rendering";

    // The same tiling drawn directly, for comparison.
    auto direct = COffscreenContext::create(CPoint(120, 80), 1.);
    direct->beginDraw();
    // The qualified call bypasses the virtual override, so this reference rendering leaves the
    // tiling counter at 1.
    source->CNinePartTiledBitmap::draw(direct, CRect(0, 0, 120, 80), CPoint(0, 0), 1.f);
    direct->endDraw();
    auto access = CBitmapPixelAccess::create(direct->getBitmap(), false);
    int checked = 0;
    // Stepping by three gives 27 rows by 40 columns, or 1080 samples. Requiring more than 900
    // opaque ones keeps the corner skip from emptying the check.
    for (std::uint32_t y = 0; y < 80; y += 3)
        for (std::uint32_t x = 0; x < 120; x += 3) {
            CColor expected;
            access->setPosition(x, y);
            access->getColor(expected);
            if (expected.alpha != 255)
                continue; // rounded corners blend with the frame
            // The view starts at (10, 10), so each offscreen pixel is compared at that offset in
            // the frame.
            EXPECT_TRUE(sameColor(image.pixel(10 + x, 10 + y), expected, 1)) << x << "," << y;
            ++checked;
        }
    EXPECT_GT(checked, 900);
}

TEST_F(CachedPanel, UnpreparedSizeDrawsOnlyAMagentaOutline)
{
    vx1::prepare_for_size(cached, frame, 120, 80);
    // The view is 80 by 50, a size never prepared, so the cache holds no rendering for it.
    auto* view = new CView(CRect(20, 20, 100, 70));
    view->setBackground(cached);
    frame->addView(view);
    const auto image = render();
    EXPECT_EQ(source->tilings, 1) << "no tiling while drawing";
    // Along the edges: magenta over the frame background.
    for (int x = 30; x < 90; x += 10) {
        const CColor top = image.pixel(x, 20);
        EXPECT_GT(top.red, 120);
        EXPECT_LT(top.green, 40);
        EXPECT_GT(top.blue, 120);
    }
    for (int y = 30; y < 60; y += 10) {
        const CColor left = image.pixel(20, y);
        EXPECT_GT(left.red, 120);
        EXPECT_LT(left.green, 40);
    }
    // Inside: the frame background, not the panel.
    for (int y = 23; y < 67; y += 6)
        for (int x = 23; x < 97; x += 6)
            EXPECT_TRUE(sameColor(image.pixel(x, y), kBackground)) << x << "," << y;
}

TEST_F(FrameTest, ProgressBarFillsItsShareOfTheView)
{
    open(120, 20);
    auto* bar = new vx1::CVXProgressBar(CRect(10, 5, 110, 12));
    frame->addView(bar);
    EXPECT_FLOAT_EQ(bar->value, 0.f);
    const CColor green{26, 186, 0, 255};
    EXPECT_EQ(bar->bar_colour, green);

    struct Case {
        float value;
        int filled_to; // first pixel column past the bar
    } cases[] = {{0.f, 10}, {0.5f, 60}, {1.f, 110}};
    for (const auto& c : cases) {
        bar->value = c.value;
        // Marking the view dirty makes the next render draw the new value.
        bar->invalid();
        const auto image = render();
        for (int x = 0; x < 120; ++x) {
            const bool in_bar = x >= 10 && x < c.filled_to;
            // Rows 4 and 12 lie just outside the bar's 5 to 12 rectangle, and rows 5 and 11 are
            // its first and last rows inside.
            for (int y : {4, 5, 11, 12}) {
                const bool inside = in_bar && y >= 5 && y < 12;
                EXPECT_TRUE(sameColor(image.pixel(x, y), inside ? green : kBackground))
                    << "value " << c.value << " at " << x << "," << y;
            }
        }
    }
}

TEST_F(FrameTest, ProgressBarDrawsItsBackgroundFirst)
{
    open(60, 20);
    auto* bar = new vx1::CVXProgressBar(CRect(0, 0, 60, 20));
    // A value of 0.25 of 60 pixels fills columns 0 to 14. Green at x 5 over grey at x 30 shows the
    // fill is drawn on top of the background.
    bar->setBackground(solidBitmap(CPoint(60, 20), CColor(200, 200, 200, 255)));
    bar->value = 0.25f;
    frame->addView(bar);
    const auto image = render();
    EXPECT_TRUE(sameColor(image.pixel(5, 10), CColor(26, 186, 0, 255)));
    EXPECT_TRUE(sameColor(image.pixel(30, 10), CColor(200, 200, 200, 255)));
}

} // namespace
