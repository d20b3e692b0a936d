// The GDI+ draw device under Wine: shapes, clipping, transforms and alpha,
// bitmaps (offsets, scale factors, tiling, nine parts), PNG decoding with
// its caps, and text, all read back as pixels.
#include "platform/vstgui/cbitmap.h"
#include "platform/vstgui/coffscreencontext.h"
#include "platform/vstgui/gdiplus/gdiplus_bitmap.h"
#include "platform/vstgui/gdiplus/gdiplus_draw_context.h"
#include "platform/vstgui/gdiplus/gdiplus_font.h"
#include "platform/vstgui/gdiplus/gdiplus_session.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <shlwapi.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

namespace {

using namespace VSTGUI;

// A premultiplied pixel as the device stores it.
struct Px {
    // Channels are ints so pixel can return -1 in each for a failed read, a value no probe
    // expects.
    int r, g, b, a;
};
constexpr Px kClear{0, 0, 0, 0};
constexpr Px kRed{255, 0, 0, 255};
constexpr Px kGreen{0, 255, 0, 255};
constexpr Px kBlue{0, 0, 255, 255};

std::ostream& operator<<(std::ostream& out, const Px& p)
{
    return out << "(" << p.r << ", " << p.g << ", " << p.b << ", " << p.a << ")";
}

// True when each of the four channels differs by at most tolerance.
bool close_to(const Px& p, const Px& q, int tolerance)
{
    return std::abs(p.r - q.r) <= tolerance && std::abs(p.g - q.g) <= tolerance &&
           std::abs(p.b - q.b) <= tolerance && std::abs(p.a - q.a) <= tolerance;
}

// Reads one pixel through a premultiplied pixel access made for each call; a failed access or a
// position outside the bitmap yields all -1, which fails every comparison.
Px pixel(CBitmap* bitmap, int x, int y)
{
    auto access = CBitmapPixelAccess::create(bitmap, true);
    if (!access || !access->setPosition(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y)))
        return {-1, -1, -1, -1};
    CColor c;
    access->getColor(c);
    return {c.red, c.green, c.blue, c.alpha};
}

// One expected pixel, given in device pixels rather than units; the default tolerance of 2 absorbs
// rounding in blends.
struct Probe {
    int x, y;
    Px expected;
    int tolerance = 2;
};

// Draws on a transparent offscreen context of side x side units and checks pixels.
struct DrawCase {
    const char* name;
    std::function<void(CDrawContext&)> draw;
    std::vector<Probe> probes;
    // The context's scale factor, so the bitmap is side * scale pixels a side: side 20 at scale 2
    // is 40 pixels, and a fill of units 5 to 10 covers pixels 10 to 19.
    double scale = 1.;
    CCoord side = 40;
};

// Draws the case on a fresh context between beginDraw and endDraw, and reads each probe from the
// context's bitmap only after drawing has ended.
void run(const DrawCase& c)
{
    SCOPED_TRACE(c.name);
    auto context = COffscreenContext::create(CPoint(c.side, c.side), c.scale);
    ASSERT_TRUE(context);
    context->beginDraw();
    c.draw(*context);
    context->endDraw();
    for (const auto& p : c.probes) {
        const Px got = pixel(context->getBitmap(), p.x, p.y);
        EXPECT_TRUE((close_to(got, p.expected, p.tolerance)))
            << "pixel " << p.x << "," << p.y << " is " << got << ", expected " << p.expected;
    }
}

void fill(CDrawContext& c, const CRect& r, const CColor& colour)
{
    c.setFillColor(colour);
    c.drawRect(r, kDrawFilled);
}

// width x height pixels at scale: left half red, right half blue.
SharedPointer<CBitmap> halves(int width, int height, double scale = 1.)
{
    // The logical size is the pixel size divided by scale: halves(8, 4, 2.) is 4 x 2 units of 8 x
    // 4 pixels, red where x < width / 2.
    auto bitmap = owned(new CBitmap(CPoint(width / scale, height / scale), scale));
    auto access = CBitmapPixelAccess::create(bitmap);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            access->setPosition(x, y);
            access->setColor(x < width / 2 ? kRedCColor : kBlueCColor);
        }
    return bitmap;
}

// 2 x 2 units of red and blue squares, each unit scale x scale pixels.
SharedPointer<CBitmap> checker(int scale = 1)
{
    auto bitmap = owned(new CBitmap(CPoint(2, 2), scale));
    auto access = CBitmapPixelAccess::create(bitmap);
    for (int y = 0; y < 2 * scale; ++y)
        for (int x = 0; x < 2 * scale; ++x) {
            access->setPosition(x, y);
            // Dividing by scale maps each pixel to its unit square; at scale 2, pixel (2, 0) lies
            // in square (1, 0), whose sum 1 makes it blue, and the top-left square is red.
            access->setColor((x / scale + y / scale) % 2 ? kBlueCColor : kRedCColor);
        }
    return bitmap;
}

TEST(GdiplusDraw, ShapesClipsTransformsAndAlphaLandOnTheirPixels)
{
    // Alpha 128 of 255; premultiplied, its red channel becomes 255 * 128 / 255 = 128.
    const CColor half_red(255, 0, 0, 128);
    // Right and bottom edges are exclusive, so a fill of (10, 10, 30, 20) covers pixels 10 to 29
    // across and 10 to 19 down.
    const DrawCase cases[] = {
        {"filled rectangle: left and top inclusive",
         [](CDrawContext& c) { fill(c, CRect(10, 10, 30, 20), kRedCColor); },
         {{10, 10, kRed}, {29, 19, kRed}, {30, 19, kClear}, {29, 20, kClear}, {9, 10, kClear}}},
        {"stroked rectangle lies inside its rectangle",
         [](CDrawContext& c) {
             c.setFrameColor(kGreenCColor);
             // A one-unit stroke lies on the outermost pixel ring, 5 to 34, leaving pixel 35 and
             // the interior clear.
             c.drawRect(CRect(5, 5, 35, 35), kDrawStroked);
         },
         {{5, 5, kGreen}, {34, 34, kGreen}, {20, 5, kGreen}, {6, 6, kClear}, {35, 35, kClear}, {4, 4, kClear}}},
        {"one-unit line covers one pixel row",
         [](CDrawContext& c) {
             c.setFrameColor(kBlueCColor);
             // A line at y = 10 should fill row 10 alone instead of spreading over rows 9 and 10.
             c.drawLine(CPoint(0, 10), CPoint(40, 10));
         },
         {{20, 10, kBlue}, {20, 9, kClear}, {20, 11, kClear}}},
        {"fill colour alpha is stored premultiplied",
         [&](CDrawContext& c) { fill(c, CRect(0, 0, 40, 40), half_red); },
         {{20, 20, {128, 0, 0, 128}}}},
        {"global alpha scales the colour's alpha",
         [](CDrawContext& c) {
             // 0.5 of alpha 255 is 127.5, expected as 128 within tolerance, with green
             // premultiplied to the same.
             c.setGlobalAlpha(0.5f);
             fill(c, CRect(0, 0, 40, 40), kGreenCColor);
         },
         {{20, 20, {0, 128, 0, 128}}}},
        {"translucent colour blends over what is there",
         [&](CDrawContext& c) {
             fill(c, CRect(0, 0, 40, 40), kBlueCColor);
             // Half red over opaque blue: red 128, blue 255 * (255 - 128) / 255 = 127, alpha 255.
             fill(c, CRect(0, 0, 40, 40), half_red);
         },
         {{20, 20, {128, 0, 127, 255}}}},
        {"clearRect makes pixels transparent again",
         [](CDrawContext& c) {
             fill(c, CRect(0, 0, 40, 40), kRedCColor);
             // clearRect's right and bottom edges are exclusive too, so pixel 20,20 keeps its red.
             c.clearRect(CRect(10, 10, 20, 20));
         },
         {{15, 15, kClear}, {10, 10, kClear}, {20, 20, kRed}, {5, 5, kRed}}},
        {"point sets one pixel",
         [](CDrawContext& c) { c.drawPoint(CPoint(3, 4), kRedCColor); },
         {{3, 4, kRed}, {4, 4, kClear}, {3, 5, kClear}}},
        {"filled ellipse",
         [](CDrawContext& c) {
             c.setFillColor(kRedCColor);
             c.drawEllipse(CRect(0, 0, 40, 40), kDrawFilled);
         },
         {{20, 20, kRed}, {20, 1, kRed}, {38, 20, kRed}, {1, 1, kClear}, {38, 38, kClear}}},
        {"filled arc is the pie clockwise from the x axis",
         [](CDrawContext& c) {
             c.setFillColor(kRedCColor);
             // With y growing downward, 0 to 90 degrees clockwise is the lower-right quarter, so
             // only pixel 30,30 is red.
             c.drawArc(CRect(0, 0, 40, 40), 0, 90, kDrawFilled);
         },
         {{30, 30, kRed}, {10, 10, kClear}, {30, 10, kClear}, {10, 30, kClear}}},
        {"stroked arc follows the ellipse",
         [](CDrawContext& c) {
             c.setFrameColor(kBlueCColor);
             c.setLineWidth(3);
             // 180 to 270 degrees is the upper-left quarter of the circle of radius 20 about (20,
             // 20); pixel 6,6 lies about 19.8 from the centre, on the 3-unit stroke, and its
             // tolerance of 60 allows for partial coverage.
             c.drawArc(CRect(0, 0, 40, 40), 180, 270, kDrawStroked);
         },
         {{6, 6, kBlue, 60}, {20, 20, kClear}, {33, 6, kClear}, {33, 33, kClear}}},
        {"filled polygon",
         [](CDrawContext& c) {
             c.setFillColor(kRedCColor);
             // The triangle lies above the diagonal from (40, 0) to (0, 40); pixel 35,35 is past
             // it.
             c.drawPolygon({CPoint(0, 0), CPoint(40, 0), CPoint(0, 40)}, kDrawFilled);
         },
         {{5, 5, kRed}, {30, 5, kRed}, {35, 35, kClear}}},
        {"clip keeps drawing inside it",
         [](CDrawContext& c) {
             c.setClipRect(CRect(10, 10, 20, 20));
             fill(c, CRect(0, 0, 40, 40), kRedCColor);
         },
         {{10, 10, kRed}, {19, 19, kRed}, {20, 20, kClear}, {9, 15, kClear}, {15, 9, kClear}}},
        {"clip set after an image still holds whole pixels",
         [](CDrawContext& c) {
             checker()->draw(&c, CRect(0, 0, 2, 2));
             // The clip is set after a bitmap draw, and its edges must still fall on pixels 10 and
             // 20; the checker's red corner drawn earlier stays.
             c.setClipRect(CRect(10, 10, 20, 20));
             fill(c, CRect(0, 0, 40, 40), kGreenCColor);
         },
         {{0, 0, kRed}, {10, 10, kGreen}, {19, 19, kGreen}, {20, 20, kClear}, {9, 15, kClear}}},
        {"restored state gives the whole surface back",
         [](CDrawContext& c) {
             c.saveGlobalState();
             c.setClipRect(CRect(0, 0, 5, 5));
             // Restoring drops the 5 x 5 clip, so the fill reaches 30,30.
             c.restoreGlobalState();
             fill(c, CRect(0, 0, 40, 40), kRedCColor);
         },
         {{30, 30, kRed}}},
        {"container offset with its own clip",
         [](CDrawContext& c) {
             CDrawContext::Transform t(c, CGraphicsTransform().translate(10, 5));
             // Clip and fill are in the translated space: the clip becomes device pixels 10 to 19
             // across and 5 to 14 down, cutting the oversized fill.
             c.setClipRect(CRect(0, 0, 10, 10));
             fill(c, CRect(-10, -10, 40, 40), kRedCColor);
         },
         {{10, 5, kRed}, {19, 14, kRed}, {20, 14, kClear}, {9, 5, kClear}, {10, 4, kClear}, {10, 15, kClear}}},
        {"nested offset and zoom",
         [](CDrawContext& c) {
             CDrawContext::Transform offset(c, CGraphicsTransform().translate(5, 5));
             // Transforms nest in order: local 0 to 5 is scaled to 0 to 10, then offset to device
             // 5 to 15, so pixel 14 is red and 15 clear.
             CDrawContext::Transform zoom(c, CGraphicsTransform().scale(2, 2));
             fill(c, CRect(0, 0, 5, 5), kRedCColor);
         },
         {{5, 5, kRed}, {14, 14, kRed}, {15, 15, kClear}, {4, 5, kClear}}},
        {"scale factor maps units to pixels",
         [](CDrawContext& c) { fill(c, CRect(5, 5, 10, 10), kRedCColor); },
         {{10, 10, kRed}, {19, 19, kRed}, {20, 20, kClear}, {9, 10, kClear}},
         2.,
         20},
        {"even-odd path leaves the inner rectangle open",
         [](CDrawContext& c) {
             auto path = owned(c.createGraphicsPath());
             path->addRect(CRect(0, 0, 40, 40));
             path->addRect(CRect(10, 10, 30, 30));
             c.setFillColor(kRedCColor);
             // Even-odd counts two crossings into the inner rectangle, leaving it empty; the same
             // path under the winding rule below fills it.
             c.drawGraphicsPath(path, CDrawContext::kPathFilledEvenOdd);
         },
         {{5, 5, kRed}, {20, 20, kClear}}},
        {"winding path fills the inner rectangle",
         [](CDrawContext& c) {
             auto path = owned(c.createGraphicsPath());
             path->addRect(CRect(0, 0, 40, 40));
             path->addRect(CRect(10, 10, 30, 30));
             c.setFillColor(kRedCColor);
             c.drawGraphicsPath(path, CDrawContext::kPathFilled);
         },
         {{5, 5, kRed}, {20, 20, kRed}}},
        {"path of lines closed into a triangle, moved by its transform",
         [](CDrawContext& c) {
             auto path = owned(c.createGraphicsPath());
             path->beginSubpath(CPoint(0, 0));
             path->addLine(CPoint(20, 0));
             path->addLine(CPoint(0, 20));
             path->closeSubpath();
             CGraphicsTransform t;
             t.translate(10, 10);
             c.setFillColor(kRedCColor);
             // The transform moves the triangle to (10, 10), (30, 10), (10, 30); pixel 25,12 is
             // local (15, 2), inside x + y < 20, and 28,28 is local (18, 18), outside it.
             c.drawGraphicsPath(path, CDrawContext::kPathFilled, &t);
         },
         {{12, 12, kRed}, {25, 12, kRed}, {5, 5, kClear}, {28, 28, kClear}}},
        {"round rectangle path leaves its corners",
         [](CDrawContext& c) {
             // Pixel 0,0 lies outside the corner arc of radius 10, while the middle of the top
             // edge is filled.
             auto path = owned(c.createRoundRectGraphicsPath(CRect(0, 0, 40, 40), 10));
             c.setDrawMode(kAntiAliasing);
             c.setFillColor(kRedCColor);
             c.drawGraphicsPath(path, CDrawContext::kPathFilled);
         },
         {{0, 0, kClear}, {39, 39, kClear}, {20, 0, kRed}, {20, 20, kRed}}},
        {"linear gradient holds its end colours beyond its points",
         [](CDrawContext& c) {
             auto path = owned(c.createGraphicsPath());
             path->addRect(CRect(0, 0, 40, 10));
             // The gradient runs from x = 10 to x = 30; outside those points the end colours hold,
             // and x = 20 is halfway, about (128, 0, 127). Tolerances widen next to the points,
             // where the blend has begun.
             c.fillLinearGradient(path, kRedCColor, kBlueCColor, CPoint(10, 0), CPoint(30, 0));
         },
         {{1, 5, kRed, 6}, {8, 5, kRed, 20}, {38, 5, kBlue, 6}, {32, 5, kBlue, 20}, {20, 5, {128, 0, 127, 255}, 30}}},
    };
    for (const auto& c : cases)
        run(c);
}

TEST(GdiplusDraw, BitmapsLandAtTheirOffsetsScalesAndTiles)
{
    const auto four_by_two = halves(4, 2);
    // 8 x 4 pixels at scale 2, the same 4 x 2 units as four_by_two.
    const auto half_scale = halves(8, 4, 2.);
    // Tiled on a scale-1 context the pattern repeats every 2 pixels from the destination's corner:
    // 10 and 12 red, 11 blue.
    const auto tile = checker();
    // 4 x 4 pixels making 2 x 2 units, so on a scale-1 context each colour square still covers one
    // pixel.
    const auto fine_tile = checker(2);
    // One pixel set through straight-alpha access to red at alpha 128, so it holds (128, 0, 0,
    // 128) premultiplied.
    auto translucent = owned(new CBitmap(CPoint(1, 1), 1.));
    {
        auto access = CBitmapPixelAccess::create(translucent, false);
        access->setColor(CColor(255, 0, 0, 128));
    }
    // Green with red corners, cut 3 pixels in from each side.
    auto nine_source = COffscreenContext::create(CPoint(9, 9), 1.);
    nine_source->beginDraw();
    fill(*nine_source, CRect(0, 0, 9, 9), kGreenCColor);
    fill(*nine_source, CRect(0, 0, 3, 3), kRedCColor);
    fill(*nine_source, CRect(6, 6, 9, 9), kRedCColor);
    nine_source->endDraw();
    // Insets of 3 on each side leave 3 x 3 corners, copied as they are; drawn into 30 x 20 they
    // cover 5 to 7 and 32 to 34, and the source's top-right corner is green.
    auto nine = owned(new CNinePartTiledBitmap(nine_source->getBitmap()->getPlatformBitmap(),
                                               CNinePartTiledDescription(3, 3, 3, 3)));

    // A draw copies at most the bitmap's own size, starting at the source offset: a 40 x 40
    // destination shows only 4 x 2 pixels, and offset (2, 0) starts at the blue half. Scaled draws
    // allow 40 for filtering at the colour boundary.
    const DrawCase cases[] = {
        {"drawn where asked, pixel for pixel",
         [&](CDrawContext& c) { four_by_two->draw(&c, CRect(10, 10, 14, 12)); },
         {{10, 10, kRed}, {11, 11, kRed}, {12, 10, kBlue}, {13, 11, kBlue}, {14, 10, kClear}, {10, 12, kClear}}},
        {"drawn from an offset into the bitmap",
         [&](CDrawContext& c) { four_by_two->draw(&c, CRect(20, 10, 22, 12), CPoint(2, 0)); },
         {{20, 10, kBlue}, {21, 11, kBlue}, {22, 10, kClear}, {19, 10, kClear}}},
        {"a destination larger than the bitmap shows only the bitmap",
         [&](CDrawContext& c) { four_by_two->draw(&c, CRect(0, 0, 40, 40)); },
         {{0, 0, kRed}, {3, 1, kBlue}, {4, 0, kClear}, {0, 2, kClear}}},
        {"a bitmap of scale factor 2 drawn at its logical size",
         [&](CDrawContext& c) { half_scale->draw(&c, CRect(0, 0, 4, 2)); },
         {{0, 0, kRed, 40}, {3, 1, kBlue, 40}, {4, 0, kClear}}},
        {"a bitmap of scale factor 1 on a context of scale 2 grows",
         [&](CDrawContext& c) { four_by_two->draw(&c, CRect(0, 0, 4, 2)); },
         {{0, 0, kRed, 40}, {2, 2, kRed, 40}, {7, 3, kBlue, 40}, {8, 0, kClear}},
         2.,
         20},
        {"bitmap alpha and the global alpha multiply",
         [&](CDrawContext& c) {
             c.setGlobalAlpha(0.5f);
             // Bitmap alpha 0.5 times global alpha 0.5 leaves 0.25, so red premultiplies to about
             // 64.
             four_by_two->draw(&c, CRect(0, 0, 4, 2), CPoint(0, 0), 0.5f);
         },
         {{0, 0, {64, 0, 0, 64}, 3}}},
        {"translucent bitmap pixels blend premultiplied",
         [&](CDrawContext& c) {
             fill(c, CRect(0, 0, 40, 40), kBlueCColor);
             // Straight red at alpha 128 over blue gives (128, 0, 127, 255), as a translucent fill
             // does; pixel 6,6, past the one-unit destination, stays blue.
             translucent->draw(&c, CRect(5, 5, 6, 6));
         },
         {{5, 5, {128, 0, 127, 255}, 3}, {6, 6, kBlue}}},
        {"tiled from the destination's corner, clipped to it",
         [&](CDrawContext& c) { c.fillRectWithBitmap(tile, CRect(0, 0, 2, 2), CRect(10, 10, 20, 20), 1.f); },
         {{10, 10, kRed}, {11, 10, kBlue}, {12, 10, kRed}, {12, 11, kBlue}, {19, 19, kRed}, {20, 20, kClear},
          {9, 10, kClear}}},
        {"tiles of a bitmap of scale factor 2 are one unit per square",
         [&](CDrawContext& c) { c.fillRectWithBitmap(fine_tile, CRect(0, 0, 2, 2), CRect(10, 10, 20, 20), 1.f); },
         {{10, 10, kRed}, {11, 10, kBlue}, {12, 10, kRed}, {11, 11, kRed}, {19, 18, kBlue}, {20, 10, kClear}}},
        {"nine parts: corners as they are, the rest tiled",
         [&](CDrawContext& c) { nine->draw(&c, CRect(5, 5, 35, 25)); },
         {{5, 5, kRed}, {7, 7, kRed}, {34, 24, kRed}, {32, 22, kRed}, {31, 21, kGreen}, {20, 15, kGreen},
          {34, 5, kGreen}, {4, 5, kClear}, {35, 25, kClear}}},
        {"bitmap inside an offset container",
         [&](CDrawContext& c) {
             // The translation moves the bitmap's corner from 0,0 to 10,20.
             CDrawContext::Transform t(c, CGraphicsTransform().translate(10, 20));
             four_by_two->draw(&c, CRect(0, 0, 4, 2));
         },
         {{10, 20, kRed}, {13, 21, kBlue}, {9, 20, kClear}, {0, 0, kClear}}},
    };
    for (const auto& c : cases)
        run(c);
}

// The two targets the Win32 frame can hand over: its back-buffer bitmap and a device context.
TEST(GdiplusDraw, ContextsOnABitmapAndOnADeviceContextDraw)
{
    // Raw Gdiplus objects are made below, so a session keeps GDI+ started; declared first, it is
    // destroyed after them.
    GdiplusSession session;
    ASSERT_TRUE(session.ok());
    std::vector<std::uint32_t> pixels(20 * 10, 0);
    // The bitmap draws straight into pixels: 20 pixels of 4 bytes a row, premultiplied ARGB.
    Gdiplus::Bitmap target(20, 10, 20 * 4, PixelFormat32bppPARGB, reinterpret_cast<BYTE*>(pixels.data()));
    {
        // The inner scope destroys the context before the vector is read.
        GdiplusDrawContext context(&target, CRect(0, 0, 20, 10));
        ASSERT_NE(context.graphics(), nullptr);
        context.beginDraw();
        fill(context, CRect(5, 0, 10, 10), kRedCColor);
        context.endDraw();
    }
    // Index 5 is x = 5 of row 0, where opaque red reads as 0xFFFF0000; index 10 is just past the
    // exclusive right edge, and 4 just before the fill.
    EXPECT_EQ(pixels[5], 0xFFFF0000u);
    EXPECT_EQ(pixels[4], 0u);
    EXPECT_EQ(pixels[10], 0u);

    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = 20;
    info.bmiHeader.biHeight = -10; // top-down rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HDC dc = ::CreateCompatibleDC(nullptr);
    // A 32-bit DIB section gives direct access to the pixels the device context draws on.
    HBITMAP dib = ::CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(dib, nullptr);
    HGDIOBJ old = ::SelectObject(dc, dib);
    {
        GdiplusDrawContext context(dc, CRect(0, 0, 20, 10));
        ASSERT_NE(context.graphics(), nullptr);
        context.beginDraw();
        fill(context, CRect(0, 5, 20, 10), kBlueCColor);
        context.endDraw();
    }
    ::GdiFlush();
    // GdiFlush above finishes batched GDI work before the bits are read. Row 5, column 3 lies in
    // the blue fill and row 4 above it; the top byte is masked off, so only the colour, with blue
    // in the low byte, is compared.
    const auto* dib_pixels = static_cast<const std::uint32_t*>(bits);
    EXPECT_EQ(dib_pixels[5 * 20 + 3] & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(dib_pixels[4 * 20 + 3] & 0xFFFFFF, 0u);
    ::SelectObject(dc, old);
    ::DeleteObject(dib);
    ::DeleteDC(dc);
}

// PNG bytes of raw (already filtered) rows, the zlib stream in stored blocks.
std::vector<std::uint8_t> png_of(std::uint32_t width, std::uint32_t height, std::uint8_t bit_depth,
                                 std::uint8_t colour_type, const std::vector<std::uint8_t>& rows)
{
    // Starts with the eight-byte PNG signature, then IHDR, one IDAT and IEND.
    std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // Appends v as four big-endian bytes, the form PNG uses for lengths, sizes and checksums.
    auto be32 = [](std::vector<std::uint8_t>& out, std::uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8)
            out.push_back(static_cast<std::uint8_t>(v >> shift));
    };
    // Writes length, type, data, then the CRC-32 over type and data: reflected polynomial, start
    // value all ones, final inversion.
    auto chunk = [&](const char* type, const std::vector<std::uint8_t>& data) {
        be32(png, static_cast<std::uint32_t>(data.size()));
        std::vector<std::uint8_t> body(type, type + 4);
        body.insert(body.end(), data.begin(), data.end());
        std::uint32_t crc = 0xFFFFFFFFu;
        for (std::uint8_t byte : body) {
            crc ^= byte;
            for (int k = 0; k < 8; ++k)
                crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
        png.insert(png.end(), body.begin(), body.end());
        be32(png, ~crc);
    };
    std::vector<std::uint8_t> header;
    be32(header, width);
    be32(header, height);
    // Bit depth and colour type, then compression, filter and interlace methods all 0.
    header.insert(header.end(), {bit_depth, colour_type, 0, 0, 0});
    chunk("IHDR", header);
    // zlib header for deflate, then stored blocks with no compression, so rows must already carry
    // their filter byte at the start of each row.
    std::vector<std::uint8_t> z = {0x78, 0x01};
    // Adler-32 of the uncompressed rows, appended big-endian after the last block.
    std::uint32_t a = 1, b = 0;
    for (std::uint8_t byte : rows) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    // Stored blocks hold at most 65535 bytes, so 70000 bytes become blocks of 65535 and 4465. Each
    // gets a byte with the final flag set only on the last, then LEN and its complement NLEN,
    // little-endian. For empty rows the at == 0 clause and the break give one empty final block.
    for (std::size_t at = 0; at < rows.size() || at == 0; at += 65535) {
        const auto n = static_cast<std::uint16_t>(std::min<std::size_t>(65535, rows.size() - at));
        z.push_back(at + n >= rows.size() ? 1 : 0);
        z.insert(z.end(), {static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(n >> 8),
                           static_cast<std::uint8_t>(~n), static_cast<std::uint8_t>(~n >> 8)});
        z.insert(z.end(), rows.begin() + static_cast<std::ptrdiff_t>(at),
                 rows.begin() + static_cast<std::ptrdiff_t>(at + n));
        if (rows.empty())
            break;
    }
    be32(z, (b << 16) | a);
    chunk("IDAT", z);
    chunk("IEND", {});
    return png;
}

// A black 1-bit grey image: the smallest honest PNG of a large size.
std::vector<std::uint8_t> grey_png(std::uint32_t width, std::uint32_t height)
{
    // One filter byte plus one bit per pixel, rounded up to whole bytes: width 16384 gives 1 +
    // 2048 = 2049 bytes a row. All zero means filter none and black.
    const std::size_t row = 1 + (width + 7) / 8;
    return png_of(width, height, 1, 0, std::vector<std::uint8_t>(row * height, 0));
}

// A null result means the bytes were refused.
PlatformBitmapPtr decode(const std::vector<std::uint8_t>& png)
{
    return IPlatformBitmap::createFromMemory(png.data(), static_cast<std::uint32_t>(png.size()));
}

TEST(GdiplusPng, SizesBeyondTheCapsAreRefusedFromTheHeader)
{
    // 16384 x 4096 is 67,108,864 pixels, exactly 64 Mi, so 16384 x 4097 goes one row over while
    // each side stays within its cap.
    const struct {
        std::uint32_t width, height;
        bool decoded;
    } cases[] = {
        {16384, 1, true},     // the widest allowed
        {16385, 1, false},    // one column too many
        {1, 16385, false},    // one row too many
        {16384, 4097, false}, // sides allowed, more than 64 Mpx
    };
    for (const auto& c : cases) {
        auto bitmap = decode(grey_png(c.width, c.height));
        EXPECT_EQ(bitmap != nullptr, c.decoded) << c.width << " x " << c.height;
        if (bitmap) {
            EXPECT_EQ(bitmap->getSize(), CPoint(c.width, c.height));
        }
    }
}

TEST(GdiplusPng, PixelsArriveBgraPremultipliedAndBadBytesAreRefused)
{
    // Half-covered red, opaque green, transparent with colour.
    const std::vector<std::uint8_t> rows = {0, 255, 0, 0, 128, 0, 255, 0, 255, 10, 20, 30, 0};
    // One row of three RGBA pixels at 8 bits (colour type 6), after a filter byte of 0.
    const auto png = png_of(3, 1, 8, 6, rows);
    auto decoded = decode(png);
    ASSERT_TRUE(decoded);
    CBitmap bitmap(decoded);
    // Premultiplying red at alpha 128 gives (128, 0, 0, 128); alpha 0 turns the third pixel's
    // colour to all zero.
    EXPECT_TRUE((close_to(pixel(&bitmap, 0, 0), Px{128, 0, 0, 128}, 1))) << pixel(&bitmap, 0, 0);
    EXPECT_TRUE((close_to(pixel(&bitmap, 1, 0), kGreen, 0))) << pixel(&bitmap, 1, 0);
    EXPECT_TRUE((close_to(pixel(&bitmap, 2, 0), kClear, 0))) << pixel(&bitmap, 2, 0);

    // Straight-alpha access gives the file's colour back; our own PNG of the pixels decodes alike.
    {
        // With no setPosition call the test reads the first pixel, the half-covered red.
        auto straight = CBitmapPixelAccess::create(&bitmap, false);
        CColor c;
        straight->getColor(c);
        EXPECT_TRUE((close_to(Px{c.red, c.green, c.blue, c.alpha}, Px{255, 0, 0, 128}, 1)));
    }
    std::vector<std::uint8_t> again;
    // Encodes the decoded pixels to PNG and decodes that again; each pixel must match the first
    // decoding within 1.
    ASSERT_TRUE(decoded->createMemoryPNGRepresentation(again));
    auto round_trip = decode(again);
    ASSERT_TRUE(round_trip);
    CBitmap second(round_trip);
    for (int x = 0; x < 3; ++x)
        EXPECT_TRUE((close_to(pixel(&second, x, 0), pixel(&bitmap, x, 0), 1))) << x;

    const std::uint8_t garbage[] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    EXPECT_FALSE(IPlatformBitmap::createFromMemory(garbage, sizeof garbage));
    // Dropping the last 20 bytes removes the 12-byte IEND chunk and the IDAT's Adler-32 and CRC;
    // keeping only 30 bytes cuts into IHDR, which ends at byte 33.
    EXPECT_FALSE(IPlatformBitmap::createFromMemory(png.data(), static_cast<std::uint32_t>(png.size() - 20)));
    EXPECT_FALSE(IPlatformBitmap::createFromMemory(png.data(), 30));
    EXPECT_FALSE(IPlatformBitmap::createFromMemory(nullptr, 10));
}

// Every editor image decodes to GDI+'s own straight-alpha reading of the
// file, premultiplied: a device that took straight pixels for premultiplied
// ones would draw bright fringes around every soft edge.
TEST(GdiplusPng, EditorImagesDecodePremultiplied)
{
    GdiplusSession session;
    // Every PNG directly inside the artwork folder under the resource directory the build defines.
    const std::filesystem::path folder = std::filesystem::path(WIN32_NATIVE_RESOURCES_DIR) / "artwork";
    std::size_t images = 0, soft_pixels = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".png")
            continue;
        SCOPED_TRACE(entry.path().filename().string());
        std::ifstream in(entry.path(), std::ios::binary);
        const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        auto decoded = decode(bytes);
        ASSERT_TRUE(decoded);
        ++images;

        // GDI+'s own decoder reads the same bytes as the reference.
        IStream* stream = SHCreateMemStream(bytes.data(), static_cast<UINT>(bytes.size()));
        ASSERT_NE(stream, nullptr);
        Gdiplus::Bitmap reference(stream, FALSE);
        stream->Release();
        ASSERT_EQ(CPoint(reference.GetWidth(), reference.GetHeight()), decoded->getSize());
        Gdiplus::BitmapData data{};
        Gdiplus::Rect all(0, 0, static_cast<INT>(reference.GetWidth()), static_cast<INT>(reference.GetHeight()));
        // Locked as straight ARGB, whose bytes lie in memory as blue, green, red, alpha, the order
        // the comparison also expects of the decoded pixels.
        ASSERT_EQ(reference.LockBits(&all, Gdiplus::ImageLockModeRead, PixelFormat32bppARGB, &data), Gdiplus::Ok);
        auto ours = decoded->lockPixels(true);
        int mismatches = 0;
        for (UINT y = 0; y < data.Height; ++y) {
            const auto* s = static_cast<const std::uint8_t*>(data.Scan0) + std::ptrdiff_t(y) * data.Stride;
            const std::uint8_t* d = ours->getAddress() + std::size_t(y) * ours->getBytesPerRow();
            for (UINT x = 0; x < data.Width; ++x, s += 4, d += 4) {
                const int a = s[3];
                if (a > 0 && a < 255)
                    ++soft_pixels;
                // Each colour channel must equal the reference premultiplied with rounding, within
                // 1: 200 at alpha 128 gives (25600 + 127) / 255 = 100. Alpha must match exactly.
                for (int k = 0; k < 3; ++k)
                    if (std::abs(d[k] - (s[k] * a + 127) / 255) > 1)
                        ++mismatches;
                if (d[3] != a)
                    ++mismatches;
            }
        }
        reference.UnlockBits(&data);
        EXPECT_EQ(mismatches, 0);
    }
    // Guards against a pass with nothing checked: an empty folder, or images with no partial
    // alpha, where premultiplying changes nothing.
    EXPECT_GT(images, 0u) << "no editor images in " << folder.string();
    EXPECT_GT(soft_pixels, 0u) << "the editor images should have soft edges to check";
}

TEST(GdiplusText, FontsResolveToAnInstalledFamilyAndMeasureGrowingStrings)
{
    const struct {
        const char* name;
        std::int32_t style;
    } cases[] = {{"Arial", kNormalFace}, {"Arial", kBoldFace}, {"No Such Family Anywhere", kNormalFace}};
    for (const auto& c : cases) {
        GdiplusFont font(c.name, 12, c.style);
        GdiplusFont twice(c.name, 24, c.style);
        SCOPED_TRACE(std::string(c.name) + " -> " + font.resolvedFamily());
        // Writes the resolved family into the test report.
        RecordProperty(std::string(c.name) + (c.style ? " bold" : ""), font.resolvedFamily());
        EXPECT_FALSE(font.resolvedFamily().empty());
        const CCoord short_width = font.getStringWidth("Hue:");
        EXPECT_GT(short_width, 10.);
        EXPECT_GT(font.getStringWidth("Hue: 100.00"), short_width + 20.);
        // Doubling the size should double the width within 10 percent.
        EXPECT_NEAR(twice.getStringWidth("Hue:"), 2 * short_width, 0.1 * short_width);
        // Cap height between 6.6 and 10.2 for a 12-unit font.
        EXPECT_GT(font.getCapHeight(), 0.55 * 12);
        EXPECT_LT(font.getCapHeight(), 0.85 * 12);
        EXPECT_GT(font.getAscent(), font.getCapHeight());
        EXPECT_GT(font.getDescent(), 0.);
    }
    GdiplusFont plain("Arial", 12, kNormalFace), bold("Arial", 12, kBoldFace);
    EXPECT_GT(bold.getStringWidth("Preset"), plain.getStringWidth("Preset"));
}

// The box of the lit pixels of white text drawn on black.
struct InkBox {
    // Starts inverted so the first lit pixel sets every edge; right stays -1 when nothing was
    // drawn.
    int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
};

// Draws white 20-unit text on an opaque black 160 x 40 context, then scans every pixel, counting
// red above 128 as ink.
InkBox ink_of(const std::function<void(CDrawContext&)>& draw)
{
    auto context = COffscreenContext::create(CPoint(160, 40), 1.);
    context->beginDraw();
    fill(*context, CRect(0, 0, 160, 40), kBlackCColor);
    context->setFont(kNormalFont, 20, kNormalFace);
    context->setFontColor(kWhiteCColor);
    draw(*context);
    context->endDraw();
    InkBox box;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 160; ++x)
            if (pixel(context->getBitmap(), x, y).r > 128) {
                box.left = std::min(box.left, x);
                box.top = std::min(box.top, y);
                box.right = std::max(box.right, x);
                box.bottom = std::max(box.bottom, y);
            }
    return box;
}

TEST(GdiplusText, DrawnTextSitsOnItsBaselineWithinItsMeasuredWidth)
{
    const CPoint baseline(10, 30);
    double width = 0, cap_height = 0;
    const InkBox plain = ink_of([&](CDrawContext& c) {
        c.drawString("HHHH", baseline);
        width = c.getStringWidth("HHHH");
        cap_height = c.getFont()->getPlatformFont()->getCapHeight();
    });
    ASSERT_GE(plain.right, 0) << "no text was drawn";
    // Ink may start up to 3 pixels from the pen and end up to 6 short of or 1 past the measured
    // width, allowing for side bearings; H should end on row 29, the last above the baseline, with
    // its top about one cap height higher.
    EXPECT_NEAR(plain.left, baseline.x, 3);
    EXPECT_LE(plain.right, baseline.x + width + 1);
    EXPECT_GE(plain.right, baseline.x + width - 6);
    EXPECT_NEAR(plain.bottom, baseline.y - 1, 1);
    EXPECT_NEAR(plain.top, baseline.y - cap_height, 2);

    const InkBox moved = ink_of([&](CDrawContext& c) {
        // A whole-unit translation must move the ink by exactly 30 right and 5 up.
        CDrawContext::Transform t(c, CGraphicsTransform().translate(30, -5));
        c.drawString("HHHH", baseline);
    });
    EXPECT_EQ(moved.left, plain.left + 30);
    EXPECT_EQ(moved.top, plain.top - 5);
    EXPECT_EQ(moved.right, plain.right + 30);
}

// GDI+ stops with the last object that uses it and starts again for the
// next: nothing kept from the first run may be used in the second.
TEST(GdiplusSessionTest, GdiplusRestartsCleanlyAfterItsLastUser)
{
    // Each call builds and releases its own context and text, so no session is left afterwards.
    auto draw_text = [] {
        return ink_of([](CDrawContext& c) { c.drawString("Hue", CPoint(5, 30)); });
    };
    const InkBox first = draw_text();
    // No session is alive between the runs, so the second run starts GDI+ afresh.
    EXPECT_EQ(GdiplusSession::liveSessions(), 0);
    const InkBox second = draw_text();
    EXPECT_EQ(GdiplusSession::liveSessions(), 0);
    ASSERT_GE(second.right, 0);
    EXPECT_EQ(second.left, first.left);
    EXPECT_EQ(second.right, first.right);
    // kNormalFont outlives both runs; its platform font must still measure after the restart.
    EXPECT_GT(kNormalFont->getPlatformFont()->getStringWidth("Hue"), 0.);
}

} // namespace
