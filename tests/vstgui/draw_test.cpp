// Drawing: pixels of view trees, zoom, bitmaps (resources, PNG bytes, scale
// factors, pixel access, nine-part tiling), paths and text.
#include "frame_fixture.h"

#include "platform/vstgui/cairo/cairo_font.h"
#include "tests/support/memory_peak.h"
#include "tests/support/png_malformed.h"

#include <zlib.h>

namespace vstgui_test {
namespace {

// Tests that draw view trees into an offscreen frame and check the pixels: container fills, zoom,
// partial redraw through idle and the PendingDrawArea that merges dirty rectangles, bitmaps from
// resources and PNG bytes, scale factors, pixel access, offset and nine-part drawing, paths,
// displays, buttons and text. The FrameTest tests open a frame, add views, then either render()
// the whole frame or call idle() and read the offscreen image, and compare pixels with sameColor.
// The PNG tests build or take byte streams and expect createFromMemory to return nothing for bad
// ones. One of them also compares the peak memory a decode takes against that of a small valid
// image.
TEST_F(FrameTest, ContainersFillTheirRectanglesLeftTopInclusive)
{
    open(40, 30);
    auto* box = new CViewContainer(CRect(10, 10, 30, 20));
    box->setBackgroundColor(kRedCColor);
    frame->addView(box);
    auto image = render();
    // The box covers x 10..30 and y 10..20, and the cases probe its edges. The left and top edges
    // are inclusive and the right and bottom edges exclusive, so pixel 29,19 is red while 30,19
    // and 29,20 are background.
    struct Case {
        int x, y;
        CColor expected;
    } cases[] = {{10, 10, kRedCColor}, {29, 19, kRedCColor}, {30, 19, kBackground}, {29, 20, kBackground},
                 {9, 10, kBackground}, {0, 0, kBackground}};
    // The streamed x,y names the failing case, because the loop gives no other hint of which row
    // failed.
    for (const auto& c : cases)
        EXPECT_TRUE(sameColor(image.pixel(c.x, c.y), c.expected)) << c.x << "," << c.y;
}

TEST_F(FrameTest, ZoomScalesTheLogicalUnitsToPixels)
{
    open(40, 30, 2.);
    EXPECT_EQ(frame->getViewSize(), CRect(0, 0, 80, 60));
    EXPECT_EQ(frame->getLogicalSize(), CRect(0, 0, 40, 30));
    auto* box = new CViewContainer(CRect(10, 10, 30, 20));
    box->setBackgroundColor(kRedCColor);
    frame->addView(box);
    auto image = render();
    EXPECT_EQ(image.width, 80);
    // At zoom 2 the logical box 10..30 by 10..20 covers pixels 20..59 by 20..39, so columns 19 and
    // 60 lie just outside it.
    EXPECT_TRUE(sameColor(image.pixel(20, 20), kRedCColor));
    EXPECT_TRUE(sameColor(image.pixel(59, 39), kRedCColor));
    EXPECT_TRUE(sameColor(image.pixel(19, 20), kBackground));
    EXPECT_TRUE(sameColor(image.pixel(60, 39), kBackground));
}

TEST_F(FrameTest, IdleDrawsOnlyWhatIsDirtyIntoTheOffscreenImage)
{
    open(40, 30);
    auto* box = new CViewContainer(CRect(0, 0, 10, 10));
    box->setBackgroundColor(kRedCColor);
    frame->addView(box);
    // Only idle draws dirty areas into the offscreen image; render() would draw the whole frame
    // and hide whether idle did its part.
    frame->idle();
    EXPECT_TRUE(sameColor(Testing::offscreenImage(frame).pixel(5, 5), kRedCColor));
    box->setBackgroundColor(kBlueCColor); // dirty, not yet drawn
    // The colour change only marks the box dirty, so the offscreen image keeps the old red until
    // the next idle.
    EXPECT_TRUE(sameColor(Testing::offscreenImage(frame).pixel(5, 5), kRedCColor));
    frame->idle();
    EXPECT_TRUE(sameColor(Testing::offscreenImage(frame).pixel(5, 5), kBlueCColor));
    auto* off = dynamic_cast<OffscreenPlatformFrame*>(frame->getPlatformFrame());
    ASSERT_NE(off, nullptr);
    // A further idle with nothing dirty leaves the offscreen frame's pending rectangle empty. The
    // cast is needed because pendingRect exists only on OffscreenPlatformFrame.
    frame->idle();
    EXPECT_TRUE(off->pendingRect().isEmpty());
}

// A view that counts how often it is drawn.
class CountedView : public CView {
public:
    using CView::CView;
    // Counts the call, then lets CView::draw draw as usual, so the view still looks like a plain
    // CView.
    void draw(CDrawContext* context) override
    {
        ++draws;
        CView::draw(context);
    }
    // Read by the test below to tell whether this view was drawn again between two idles.
    int draws = 0;
};

// Two changes far apart are drawn as two parts: what lies between them is not
// drawn again, and the image equals the frame drawn whole.
TEST_F(FrameTest, ChangesFarApartAreDrawnApartAndTheImageIsTheWholeFramesImage)
{
    open(100, 60);
    auto* left = new CViewContainer(CRect(0, 0, 10, 10));
    left->setBackgroundColor(kRedCColor);
    auto* right = new CViewContainer(CRect(90, 50, 100, 60));
    right->setBackgroundColor(kGreenCColor);
    auto* between = new CountedView(CRect(30, 20, 70, 40));
    frame->addView(left);
    frame->addView(right);
    frame->addView(between);
    frame->idle();
    // The count is taken after the first full draw, so only draws made by the second idle are
    // compared.
    const int drawn_before = between->draws;
    left->setBackgroundColor(kBlueCColor);
    right->setBackgroundColor(kBlueCColor);
    frame->idle();
    // The counted view at 30..70 by 20..40 lies between the left box at 0..10 and the right box at
    // 90..100. If the two changes were merged into one bounding rectangle, that rectangle would
    // cover the view and redraw it.
    EXPECT_EQ(between->draws, drawn_before) << "nothing between the two changes was drawn";
    const Testing::FrameImage drawn = Testing::offscreenImage(frame);
    // renderFrame draws the whole frame afresh; equal argb vectors show that drawing only the two
    // parts left no stale pixel.
    const Testing::FrameImage whole = Testing::renderFrame(frame);
    EXPECT_EQ(drawn.argb, whole.argb);
    EXPECT_TRUE(sameColor(drawn.pixel(95, 55), kBlueCColor));
}


TEST(PendingDrawArea, PartsThatMeetJoinAndTooManyBecomeOne)
{
    PendingDrawArea area;
    // The last two arguments are the client's width and height, which clip each added rectangle.
    area.add(CRect(0, 0, 10, 10), 100, 100);
    // 0..10 and 10..20 share an edge, so they merge into one part 0..20 by 0..10.
    area.add(CRect(10, 0, 20, 10), 100, 100); // touches: one part
    // Fractional edges are widened outward to whole pixels: 50.5 becomes 50 and 60.2 becomes 61.
    area.add(CRect(50.5, 50.5, 60.2, 60.2), 100, 100);
    // 90..120 is clipped at the 100 x 100 client to 90..100.
    area.add(CRect(90, 90, 120, 120), 100, 100); // cut at the client
    // rect() is the bounding box of all parts, here 0,0 to 100,100, although the parts themselves
    // stay separate.
    EXPECT_EQ(area.rect(), CRect(0, 0, 100, 100));
    // takeParts hands back the parts in the order the expectation lists and empties the area, as
    // the next check shows.
    std::vector<CRect> parts = area.takeParts();
    EXPECT_EQ(parts, (std::vector<CRect>{CRect(0, 0, 20, 10), CRect(50, 50, 61, 61), CRect(90, 90, 100, 100)}));
    EXPECT_TRUE(area.isEmpty());

    // A part that joins two others.
    area.add(CRect(0, 0, 10, 10), 100, 100);
    area.add(CRect(30, 0, 40, 10), 100, 100);
    // This thin bar overlaps both 0..10 and 30..40, so all three merge into one part 0..40 by
    // 0..10.
    area.add(CRect(5, 5, 35, 6), 100, 100);
    EXPECT_EQ(area.takeParts(), (std::vector<CRect>{CRect(0, 0, 40, 10)}));

    // The loop adds one disjoint square more than kMostParts, at x = 0, 20, 40 and onward. Passing
    // the limit collapses them into one bounding part; its right edge 85 is that of the last
    // square, i = 4 at 80..85.
    for (int i = 0; i <= static_cast<int>(PendingDrawArea::kMostParts); ++i)
        area.add(CRect(i * 20, 0, i * 20 + 5, 5), 100, 100);
    EXPECT_EQ(area.takeParts(), (std::vector<CRect>{CRect(0, 0, 85, 5)}));
}

TEST(Bitmap, ResourcePngLoadsWithItsPixelsAndAMissingOneDrawsNothing)
{
    CBitmap sheet("sheet.png"); // names compare without regard to case
    ASSERT_TRUE(sheet.isLoaded());
    EXPECT_EQ(sheet.getWidth(), 4);
    EXPECT_EQ(sheet.getHeight(), 2);
    auto access = CBitmapPixelAccess::create(&sheet);
    ASSERT_TRUE(access);
    CColor c;
    // The resource is 4 x 2: its first pixel is red and its last pixel, 3,1, is green.
    access->setPosition(0, 0);
    access->getColor(c);
    EXPECT_TRUE(sameColor(c, kRedCColor));
    access->setPosition(3, 1);
    access->getColor(c);
    EXPECT_TRUE(sameColor(c, kGreenCColor));
    // x = 4 equals the width, so setPosition refuses it and returns false.
    EXPECT_FALSE(access->setPosition(4, 0));

    // A name with no resource gives a bitmap that is not loaded and has width 0.
    CBitmap missing("no_such_image.png");
    EXPECT_FALSE(missing.isLoaded());
    EXPECT_EQ(missing.getWidth(), 0);
}

TEST(Bitmap, ScaleFactorMakesTheLogicalSize)
{
    CBitmap b(CPoint(20, 20), 2.);
    ASSERT_TRUE(b.getPlatformBitmap());
    // 20 logical units at scale 2 give a platform bitmap of 40 x 40 pixels.
    EXPECT_EQ(b.getPlatformBitmap()->getSize(), CPoint(40, 40));
    EXPECT_EQ(b.getWidth(), 20);
    b.getPlatformBitmap()->setScaleFactor(4.);
    // getWidth divides pixels by the current scale, so 40 pixels at scale 4 give 10 units.
    EXPECT_EQ(b.getWidth(), 10);
}

TEST(Bitmap, PngBytesRoundTripAndBadBytesAreRefused)
{
    auto source = solidBitmap(CPoint(3, 2), CColor(10, 200, 30, 255));
    std::vector<std::uint8_t> png;
    // The solid bitmap is encoded to PNG bytes in memory and decoded again; the colour at pixel
    // 2,1 must survive the round trip unchanged.
    ASSERT_TRUE(source->getPlatformBitmap()->createMemoryPNGRepresentation(png));
    auto decoded = IPlatformBitmap::createFromMemory(png.data(), static_cast<std::uint32_t>(png.size()));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->getSize(), CPoint(3, 2));
    CBitmap wrapped(decoded);
    auto access = CBitmapPixelAccess::create(&wrapped);
    CColor c;
    access->setPosition(2, 1);
    access->getColor(c);
    EXPECT_TRUE(sameColor(c, CColor(10, 200, 30, 255)));

    // Each of the three inputs must yield a null bitmap: random bytes, the valid PNG cut to half
    // its length, and a null pointer with a nonzero length.
    const std::uint8_t garbage[] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    EXPECT_FALSE(IPlatformBitmap::createFromMemory(garbage, sizeof garbage));
    EXPECT_FALSE(IPlatformBitmap::createFromMemory(png.data(), static_cast<std::uint32_t>(png.size() / 2)));
    EXPECT_FALSE(IPlatformBitmap::createFromMemory(nullptr, 10));
}

// A chunk that claims 2 GB in a few dozen bytes (a theme's wheel image, say)
// makes no image, and the decoder takes no more memory for it than for a
// whole small image.
TEST(Bitmap, PngBytesWithAChunkLongerThanThemAreRefusedWithoutItsMemory)
{
    const auto small = huedial_test::solid_png(4, 2, 1, 2, 3);
    // The baseline is the growth the helper reports while decoding a small valid PNG. Each
    // malformed file may exceed it by less than 64 MB (64 << 20 bytes).
    const std::int64_t baseline = huedial_test::peak_memory_growth_in_child(
        [&] { IPlatformBitmap::createFromMemory(small.data(), static_cast<std::uint32_t>(small.size())); });
    // A negative reading stops the test here rather than making the comparison below meaningless.
    ASSERT_GE(baseline, 0);
    for (const auto& file : huedial_test::malformed_pngs()) {
        // Only the malformed files whose names contain "-claims-" are measured; the others are
        // skipped.
        if (file.name.find("-claims-") == std::string::npos)
            continue;
        SCOPED_TRACE(file.name);
        const auto size = static_cast<std::uint32_t>(file.bytes.size());
        const std::int64_t growth = huedial_test::peak_memory_growth_in_child(
            [&] { IPlatformBitmap::createFromMemory(file.bytes.data(), size); });
        ASSERT_GE(growth, 0);
        EXPECT_LT(growth, baseline + (std::int64_t(64) << 20));
        // Besides staying within the memory bound, the decode must still return nothing for the
        // file.
        EXPECT_FALSE(IPlatformBitmap::createFromMemory(file.bytes.data(), size));
    }
}

// A PNG header that announces 20000 x 20000 pixels is refused before any
// pixel memory is taken.
TEST(Bitmap, OversizedPngIsRefusedFromItsHeader)
{
    std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // Appends one PNG chunk: the data length as four big-endian bytes, then the type and the data,
    // then a CRC32 of type plus data. Correct CRCs mean any refusal must come from the announced
    // size, not from a checksum error.
    auto chunk = [&](const char* type, std::vector<std::uint8_t> data) {
        const auto n = static_cast<std::uint32_t>(data.size());
        for (int shift = 24; shift >= 0; shift -= 8)
            png.push_back(static_cast<std::uint8_t>(n >> shift));
        std::vector<std::uint8_t> body(type, type + 4);
        body.insert(body.end(), data.begin(), data.end());
        png.insert(png.end(), body.begin(), body.end());
        // zlib's crc32 started from 0 gives the plain CRC that PNG chunks carry.
        const auto crc = static_cast<std::uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size())));
        for (int shift = 24; shift >= 0; shift -= 8)
            png.push_back(static_cast<std::uint8_t>(crc >> shift));
    };
    const std::uint32_t side = 20000;
    std::vector<std::uint8_t> ihdr;
    // Width and height are written in turn, each as 20000 in four big-endian bytes. That announces
    // 400 million pixels.
    for (int k = 0; k < 2; ++k)
        for (int shift = 24; shift >= 0; shift -= 8)
            ihdr.push_back(static_cast<std::uint8_t>(side >> shift));
    // These five bytes are the remaining IHDR fields: bit depth, colour type, compression, filter
    // and interlace.
    ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});
    chunk("IHDR", ihdr);
    chunk("IDAT", {0x78, 0x9C, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01});
    chunk("IEND", {});
    // The stream is complete, with IHDR, IDAT and IEND chunks, so only the announced size can make
    // it fail.
    EXPECT_FALSE(IPlatformBitmap::createFromMemory(png.data(), static_cast<std::uint32_t>(png.size())));
}

TEST(Bitmap, WrittenPixelsStayAsWrittenThroughStraightAlphaAccess)
{
    CBitmap b(CPoint(2, 1), 1.);
    {
        // The false argument asks for the straight-alpha access the test name refers to. The
        // writer lives in its own scope, so it is gone before the reader is created.
        auto w = CBitmapPixelAccess::create(&b, false);
        w->setPosition(0, 0);
        w->setColor(CColor(200, 100, 50, 128));
    }
    auto r = CBitmapPixelAccess::create(&b, false);
    CColor c;
    // No setPosition is called, so the reader reads the position it starts at, which the check
    // expects to be 0,0. The tolerance of 2 allows small rounding in the channels stored with
    // alpha 128.
    r->getColor(c);
    EXPECT_TRUE(sameColor(c, CColor(200, 100, 50, 128), 2));
}

TEST_F(FrameTest, DrawnBitmapUsesOffsetAndScaleFactor)
{
    open(20, 10);
    // A 4 x 2 unit bitmap at scale 2: left half red, right half blue.
    auto ctx = COffscreenContext::create(CPoint(4, 2), 2.);
    ctx->beginDraw();
    ctx->setFillColor(kRedCColor);
    ctx->drawRect(CRect(0, 0, 2, 2), kDrawFilled);
    ctx->setFillColor(kBlueCColor);
    ctx->drawRect(CRect(2, 0, 4, 2), kDrawFilled);
    ctx->endDraw();
    auto* view = new CView(CRect(0, 0, 4, 2));
    view->setBackground(ctx->getBitmap());
    frame->addView(view);
    auto* shifted = new CView(CRect(10, 0, 12, 2));
    frame->addView(shifted);
    auto image = render();
    // The view's background is the bitmap drawn at its own size: unit 0 is red, unit 3 is blue and
    // unit 4 lies outside the view.
    EXPECT_TRUE(sameColor(image.pixel(0, 0), kRedCColor));
    EXPECT_TRUE(sameColor(image.pixel(3, 1), kBlueCColor));
    EXPECT_TRUE(sameColor(image.pixel(4, 0), kBackground));

    // Drawn from offset (2, 0): only the blue half.
    struct OffsetView : CView {
        using CView::CView;
        SharedPointer<CBitmap> bitmap;
        // Offset 2,0 starts reading the bitmap at unit x 2, so the 2-unit-wide view at 10..12
        // shows only the blue half.
        void draw(CDrawContext* c) override { bitmap->draw(c, getViewSize(), CPoint(2, 0)); }
    };
    auto* o = new OffsetView(CRect(10, 0, 12, 2));
    o->bitmap = ctx->getBitmap();
    frame->addView(o);
    image = render();
    EXPECT_TRUE(sameColor(image.pixel(10, 0), kBlueCColor));
    // Column 12 is the view's exclusive right edge, so nothing of the bitmap reaches it.
    EXPECT_TRUE(sameColor(image.pixel(12, 0), kBackground));
}

// A bitmap drawn much smaller is resampled once; changed pixels show at the next draw.
TEST_F(FrameTest, ReducedBitmapAveragesAndFollowsPixelChanges)
{
    open(4, 4);
    // 8 x 8 pixels; the scale factor of 4 set below makes it 2 x 2 logical units.
    auto bitmap = owned(new CBitmap(8, 8));
    auto paint = [&](CColor a, CColor b) {
        auto access = CBitmapPixelAccess::create(bitmap);
        for (std::uint32_t y = 0; y < 8; ++y)
            for (std::uint32_t x = 0; x < 8; ++x) {
                access->setPosition(x, y);
                // Neighbouring pixels alternate, so every 4 x 4 block holds eight of each colour.
                access->setColor(((x + y) % 2) ? a : b);
            }
    };
    paint(kWhiteCColor, kBlackCColor);
    bitmap->getPlatformBitmap()->setScaleFactor(4.); // 2 x 2 units
    auto* view = new CView(CRect(0, 0, 2, 2));
    view->setBackground(bitmap);
    frame->addView(view);
    // Each frame pixel comes from one 4 x 4 block, half white and half black, so it averages to
    // about 128. Red equal to green shows an even grey rather than a tint.
    CColor c = render().pixel(0, 0);
    EXPECT_NEAR(c.red, 128, 20);
    EXPECT_EQ(c.red, c.green);
    // After all pixels are painted red, the next render must show red. A resampled copy kept from
    // the first draw must not be reused after the pixels change.
    paint(kRedCColor, kRedCColor);
    EXPECT_TRUE(sameColor(render().pixel(1, 1), kRedCColor, 1));
}

TEST_F(FrameTest, NinePartBitmapKeepsCornersAndTilesTheRest)
{
    open(40, 30);
    auto ctx = COffscreenContext::create(CPoint(9, 9), 1.);
    ctx->beginDraw();
    ctx->setFillColor(kGreenCColor);
    ctx->drawRect(CRect(0, 0, 9, 9), kDrawFilled);
    ctx->setFillColor(kRedCColor);
    ctx->drawRect(CRect(0, 0, 3, 3), kDrawFilled);
    ctx->drawRect(CRect(6, 6, 9, 9), kDrawFilled);
    ctx->endDraw();
    // The 9 x 9 green bitmap has red 3 x 3 squares at its top-left and bottom-right. The
    // description makes each edge 3 pixels wide, so exactly those squares are corners.
    auto nine = owned(new CNinePartTiledBitmap(ctx->getBitmap()->getPlatformBitmap(), CNinePartTiledDescription(3, 3, 3, 3)));
    auto* view = new CView(CRect(5, 5, 35, 25));
    view->setBackground(nine);
    frame->addView(view);
    auto image = render();
    // The view spans 5..35 by 5..25. The top-left corner stays 3 x 3 at 5..8, the bottom-right
    // corner at 32..35 by 22..25, and pixel 31,21 just inside them belongs to the tiled green
    // middle.
    EXPECT_TRUE(sameColor(image.pixel(5, 5), kRedCColor));
    EXPECT_TRUE(sameColor(image.pixel(7, 7), kRedCColor));
    EXPECT_TRUE(sameColor(image.pixel(34, 24), kRedCColor));
    EXPECT_TRUE(sameColor(image.pixel(32, 22), kRedCColor));
    EXPECT_TRUE(sameColor(image.pixel(31, 21), kGreenCColor));
    EXPECT_TRUE(sameColor(image.pixel(20, 15), kGreenCColor));
    // Pixel 34,5 is the top-right corner, which is green in the source.
    EXPECT_TRUE(sameColor(image.pixel(34, 5), kGreenCColor));
}

TEST_F(FrameTest, RoundRectPathLeavesTheCornersAndFillsTheMiddle)
{
    open(40, 40);
    struct PathView : CView {
        using CView::CView;
        void draw(CDrawContext* c) override
        {
            auto path = owned(c->createRoundRectGraphicsPath(getViewSize(), 10));
            c->setDrawMode(kAntiAliasing);
            c->setFillColor(kRedCColor);
            c->drawGraphicsPath(path, CDrawContext::kPathFilled);
        }
    };
    frame->addView(new PathView(CRect(0, 0, 40, 40)));
    auto image = render();
    // With radius 10, the outermost corner pixels lie outside the curve. Pixel 20,0 is on the
    // straight top edge, so it is filled.
    EXPECT_TRUE(sameColor(image.pixel(0, 0), kBackground));
    EXPECT_TRUE(sameColor(image.pixel(39, 39), kBackground));
    EXPECT_TRUE(sameColor(image.pixel(20, 0), kRedCColor));
    EXPECT_TRUE(sameColor(image.pixel(20, 20), kRedCColor));
}

TEST_F(FrameTest, DisplaysFillTheirBackgroundAndStrokeTheirFrameInside)
{
    open(60, 30);
    auto* display = new CParamDisplay(CRect(10, 5, 50, 25));
    display->setBackColor(kBlueCColor);
    display->setFrameColor(kRedCColor);
    // kNoTextStyle keeps text out of the image, so only the background and frame colours are
    // checked.
    display->setStyle(kNoTextStyle);
    frame->addView(display);
    auto image = render();
    // The frame is stroked inside the view's 10..50 by 5..25, so the outermost pixels 10,5 and
    // 49,24 are red and 11,6 just inside is blue.
    EXPECT_TRUE(sameColor(image.pixel(10, 5), kRedCColor));
    EXPECT_TRUE(sameColor(image.pixel(49, 24), kRedCColor));
    EXPECT_TRUE(sameColor(image.pixel(11, 6), kBlueCColor));
    EXPECT_TRUE(sameColor(image.pixel(50, 25), kBackground));
    // No frame: the background reaches the edge.
    display->setStyle(kNoTextStyle | kNoFrame);
    image = render();
    EXPECT_TRUE(sameColor(image.pixel(10, 5), kBlueCColor));
}

TEST_F(FrameTest, IconOnlyButtonCentresItsIcon)
{
    open(60, 40);
    auto* button = new CTextButton(CRect(0, 0, 60, 40), nullptr, 1, "unused");
    // The icon is 10 x 10 units drawn at scale 2. Centred in 60 x 40 it covers 25..35 by 15..25,
    // which the four probes bracket from both sides.
    button->setIcon(solidBitmap(CPoint(10, 10), kRedCColor, 2.));
    button->setIconPosition(CTextButton::kOnlyIcon);
    // With frame width 0, no frame is drawn over the pixels around the icon.
    button->setFrameWidth(0);
    frame->addView(button);
    auto image = render();
    EXPECT_TRUE(sameColor(image.pixel(25, 15), kRedCColor));
    EXPECT_TRUE(sameColor(image.pixel(34, 24), kRedCColor));
    EXPECT_FALSE(sameColor(image.pixel(24, 15), kRedCColor));
    EXPECT_FALSE(sameColor(image.pixel(35, 24), kRedCColor));
}

TEST(Font, ArialResolvesToAMetricCompatibleFace)
{
    CFontDesc arial("Arial", 12, kBoldFace);
    // The cast reaches CairoFont, which alone offers resolvedFamily.
    auto* font = dynamic_cast<CairoFont*>(arial.getPlatformFont().get());
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->resolvedFamily(), "Liberation Sans");
    // For a 12 point face, the cap height must fall between 6 and 10.
    EXPECT_GT(font->getCapHeight(), 6.);
    EXPECT_LT(font->getCapHeight(), 10.);
    // Wider text, wider string; bold wider than plain.
    CFontDesc plain("Arial", 12, kNormalFace);
    EXPECT_GT(plain.getPlatformFont()->getStringWidth("Hue: 100.00"), plain.getPlatformFont()->getStringWidth("Hue:"));
    EXPECT_GT(arial.getPlatformFont()->getStringWidth("Preset"), plain.getPlatformFont()->getStringWidth("Preset"));
}

TEST_F(FrameTest, TextIsPlacedByItsAlignment)
{
    open(200, 20);
    frame->setBackgroundColor(kBlackCColor);
    auto* left = new CTextLabel(CRect(0, 0, 200, 20), "Hue");
    left->setBackColor(kBlackCColor);
    left->setFrameColor(kBlackCColor);
    left->setFontColor(kWhiteCColor);
    left->setHoriAlign(kLeftText);
    frame->addView(left);
    // Returns the first and last column holding a pixel with red above 128, that is white ink on
    // the black label, or -1 for both when there is none.
    auto inkColumns = [&](const Testing::FrameImage& image) {
        int first = -1, last = -1;
        for (int x = 0; x < image.width; ++x)
            for (int y = 0; y < image.height; ++y)
                if (image.pixel(x, y).red > 128) {
                    if (first < 0)
                        first = x;
                    last = x;
                }
        return std::pair{first, last};
    };
    auto [l0, l1] = inkColumns(render());
    EXPECT_GE(l0, 0);
    // Left-aligned text must start within the first 4 columns.
    EXPECT_LT(l0, 4);
    left->setHoriAlign(kRightText);
    auto [r0, r1] = inkColumns(render());
    // Right-aligned text must end past column 194 of 200. Its ink width must match the
    // left-aligned one within 1 pixel, so alignment moves the text without resizing it.
    EXPECT_GT(r1, 194);
    EXPECT_NEAR(r1 - r0, l1 - l0, 1);
}

} // namespace
} // namespace vstgui_test
