// Image buttons: background halves, icon cells by hover and value, the value
// rules, and the pill-shaped text button.
#include <cmath>

#include "editor/vx_button.h"
#include "editor/vx_rounded_grey_button.h"
#include "frame_fixture.h"

namespace {

using namespace VSTGUI;
using vstgui_test::FrameTest;
using vstgui_test::Recorder;
using vstgui_test::sameColor;

// Frame background colour; drawn_box counts every pixel of any other colour as drawn, and the grey
// button's corner test expects it outside the pill.
constexpr CColor kBackground{47, 47, 47, 255};
// Icon cells: left normal, right hovered; top off, bottom on.
constexpr CColor kOff{220, 40, 40, 255};
constexpr CColor kOffHovered{40, 220, 40, 255};
constexpr CColor kOn{40, 40, 220, 255};
constexpr CColor kOnHovered{220, 220, 40, 255};
// Background halves.
constexpr CColor kNormalFace{120, 120, 120, 255};
// The kick test shows the top half while the button is raised and the bottom half while it is held
// down.
constexpr CColor kPressedFace{20, 20, 20, 255};

// A 2 x 2 sheet of solid cells, each cell_w x cell_h pixels, at the scale factor.
SharedPointer<CBitmap> icon_sheet(int cell_w, int cell_h, double scale)
{
    // The bitmap size is given in units, pixels divided by scale: icon_sheet(16, 12, 2.) is 16 x
    // 12 units with 8 x 6 unit cells, and icon_sheet(10, 21, 2.) gives cells of 5 x 10.5 units.
    auto sheet = owned(new CBitmap(CPoint(2 * cell_w / scale, 2 * cell_h / scale), scale));
    // Pixel access works in pixels, not units, so the loops below run over all 2 * cell_w by 2 *
    // cell_h pixels whatever the scale.
    auto access = CBitmapPixelAccess::create(sheet, false);
    for (int y = 0; y < 2 * cell_h; ++y)
        for (int x = 0; x < 2 * cell_w; ++x) {
            // Columns from cell_w on are the hovered ones and rows from cell_h on are the on ones,
            // so each of the four cells gets one solid colour.
            const bool hovered = x >= cell_w, on = y >= cell_h;
            access->setPosition(x, y);
            access->setColor(on ? (hovered ? kOnHovered : kOn) : (hovered ? kOffHovered : kOff));
        }
    return sheet;
}

// Drawn at scale 1 as w x 2 * half_h pixels. add_button passes 23 and 22, so each half exactly
// covers the 23 x 22 button.
SharedPointer<CBitmap> background_halves(int w, int half_h)
{
    auto bg = owned(new CBitmap(CPoint(w, 2 * half_h), 1.));
    auto access = CBitmapPixelAccess::create(bg, false);
    for (int y = 0; y < 2 * half_h; ++y)
        for (int x = 0; x < w; ++x) {
            access->setPosition(x, y);
            access->setColor(y < half_h ? kNormalFace : kPressedFace);
        }
    return bg;
}

struct ButtonTest : FrameTest {
    // A 23 x 22 button at (10, 10) with an 8 x 6 unit icon cell (scale 2).
    vx1::CVXButton* add_button(CTextButton::Style style)
    {
        // The rect is 23 x 22 units. rec receives the values under tag 5, and the last argument, a
        // background name, is left empty because setBackground supplies one below.
        auto* b = new vx1::CVXButton(CRect(10, 10, 33, 32), &rec, 5, style, nullptr);
        b->setBackground(background_halves(23, 22));
        // 16 x 12 pixels per cell at scale 2 make an 8 x 6 unit cell.
        b->setIcon(icon_sheet(16, 12, 2.));
        frame->addView(b);
        return b;
    }
    // An 8 x 6 cell centred in the 23 x 22 rect starts about 7.5 units from the left and 8 from
    // the top, so (12, 12) shows only the background face.
    CColor face() { return render().pixel(12, 12); }         // corner of the button, outside the icon
    // (21, 21) lies at the centre of the button, inside the icon cell however its edges round.
    CColor cell() { return render().pixel(10 + 11, 10 + 11); } // centre of the icon cell

    // Gathers every value the button reports to its listener, in order.
    Recorder rec;
};

TEST_F(ButtonTest, KickButtonShowsThePressedHalfWhileDownAndReportsOneThenZero)
{
    open(60, 50);
    auto* b = add_button(CTextButton::kKickStyle);
    EXPECT_TRUE(sameColor(face(), kNormalFace));

    // Holding the button down switches the face to the bottom half at once, but the value is
    // reported only on release.
    Testing::mouseDown(frame, CPoint(21, 21));
    EXPECT_TRUE(b->is_pressed());
    EXPECT_TRUE(sameColor(face(), kPressedFace));
    EXPECT_TRUE(rec.values.empty()) << "nothing is reported before the release";

    Testing::mouseUp(frame, CPoint(21, 21));
    EXPECT_FALSE(b->is_pressed());
    EXPECT_TRUE(sameColor(face(), kNormalFace));
    // A kick button reports 1 and then 0 on one release and ends off.
    EXPECT_EQ(rec.values, (std::vector<float>{1.f, 0.f}));
    EXPECT_FALSE(b->is_on());
    // The pointer still rests on the button after the release, so either column may show; only the
    // off row is checked.
    const CColor after = cell();
    EXPECT_TRUE(sameColor(after, kOff) || sameColor(after, kOffHovered)) << "the icon stays in its off row";
}

TEST_F(ButtonTest, OnOffButtonSwitchesItsIconRowOnClickAndOnSetValue)
{
    open(60, 50);
    auto* b = add_button(CTextButton::kOnOffStyle);
    // (55, 45) is outside the button's 10..33 x 10..32 rect, so the icon shows its unhovered
    // column and the exact off/on colours can be compared.
    Testing::mouseMove(frame, CPoint(55, 45)); // keep the pointer off the button between clicks
    EXPECT_TRUE(sameColor(cell(), kOff));

    // A click is a press and release at the centre. Unlike the kick style, an on-off button
    // reports only its new value, one value per click.
    Testing::click(frame, CPoint(21, 21));
    Testing::mouseMove(frame, CPoint(55, 45));
    EXPECT_EQ(rec.values, (std::vector<float>{1.f}));
    EXPECT_TRUE(b->is_on());
    EXPECT_TRUE(sameColor(cell(), kOn));

    Testing::click(frame, CPoint(21, 21));
    Testing::mouseMove(frame, CPoint(55, 45));
    EXPECT_EQ(rec.values, (std::vector<float>{1.f, 0.f}));
    EXPECT_TRUE(sameColor(cell(), kOff));

    // The toolbar's tick sets the value from code.
    b->setValue(1.f);
    EXPECT_TRUE(sameColor(cell(), kOn));
    b->setValue(0.f);
    EXPECT_TRUE(sameColor(cell(), kOff));
    // Only the two values from the clicks are in the recorder.
    EXPECT_EQ(rec.values.size(), 2u) << "setting the value reports nothing";
}

TEST_F(ButtonTest, HoverSelectsTheRightColumn)
{
    open(60, 50);
    auto* b = add_button(CTextButton::kOnOffStyle);
    // (15, 15) is on the button but off its icon: hover covers the whole rect, and the icon moves
    // to its right column.
    Testing::mouseMove(frame, CPoint(15, 15));
    EXPECT_TRUE(b->is_hovered());
    EXPECT_TRUE(sameColor(cell(), kOffHovered));
    b->setValue(1.f);
    EXPECT_TRUE(sameColor(cell(), kOnHovered));

    // (50, 45) is outside the rect, so hover ends and the icon returns to the left column with the
    // on row kept.
    Testing::mouseMove(frame, CPoint(50, 45));
    EXPECT_FALSE(b->is_hovered());
    EXPECT_TRUE(sameColor(cell(), kOn));
    Testing::mouseMove(frame, CPoint(15, 15));
    // The pointer leaves the window straight from the button with no move off it first, so the
    // exit alone must clear hover.
    Testing::mouseExit(frame, CPoint(-1, -1));
    EXPECT_FALSE(b->is_hovered()) << "leaving the window leaves the button";
}

TEST_F(ButtonTest, SetValueTakesAnyValueAndCountsNaNAsAChange)
{
    open(60, 50);
    auto* b = add_button(CTextButton::kOnOffStyle);
    struct Case {
        float value;
        bool on;
    } cases[] = {{0.6f, true}, {0.5f, false}, {7.f, true}, {-3.f, false}, {1.f, true}};
    for (const auto& c : cases) {
        b->setValue(c.value);
        // Exact equality, since the value is stored as given and not clamped to 0..1.
        EXPECT_EQ(b->getValue(), c.value) << "no range check";
        EXPECT_EQ(b->is_on(), c.on) << c.value;
    }
    // NaN is stored as is; any comparison with NaN is false, so the button reads as off.
    b->setValue(std::nanf(""));
    EXPECT_TRUE(std::isnan(b->getValue()));
    EXPECT_FALSE(b->is_on());
    // A value set after a NaN still takes effect: the button turns on.
    b->setValue(1.f);
    EXPECT_TRUE(b->is_on()) << "a NaN value is replaced by the next value";
}

TEST_F(ButtonTest, CancelledPressLeavesTheButtonRaised)
{
    open(60, 50);
    auto* b = add_button(CTextButton::kKickStyle);
    Testing::mouseDown(frame, CPoint(21, 21));
    ASSERT_TRUE(b->is_pressed());
    // Cancelling mid-press drops the pressed state and reports nothing, so the face returns to the
    // top half.
    b->onMouseCancel();
    EXPECT_FALSE(b->is_pressed());
    EXPECT_FALSE(b->is_on());
    EXPECT_TRUE(sameColor(face(), kNormalFace));
    EXPECT_TRUE(rec.values.empty());
}

TEST_F(ButtonTest, CopyKeepsTheFlags)
{
    open(60, 50);
    auto* b = add_button(CTextButton::kOnOffStyle);
    Testing::mouseMove(frame, CPoint(15, 15));
    b->setValue(1.f);
    // newCopy gives a new object that is never added to the frame; owned releases it when the test
    // ends.
    auto copy = owned(static_cast<CBaseObject*>(b->newCopy()));
    auto* button = dynamic_cast<vx1::CVXButton*>(copy.get());
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->is_hovered());
    EXPECT_TRUE(button->is_on());
    // The copy carries the hovered and on flags set above, and it is not pressed.
    EXPECT_FALSE(button->is_pressed());
}

// Bounding box of pixels that are not the frame background.
struct box {
    // Left and top start past any image size and right and bottom at -1, so the first drawn pixel
    // sets all four. A box with nothing drawn keeps these values. A single pixel at x = 5 gives
    // left 5 and right 6.
    int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1; // right and bottom outside
};

// Scans every pixel of the rendered frame, so anything drawn outside the button widens the box
// too.
box drawn_box(const Testing::FrameImage& image)
{
    box b;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            if (!sameColor(image.pixel(x, y), kBackground)) {
                b.left = std::min(b.left, x);
                b.top = std::min(b.top, y);
                b.right = std::max(b.right, x + 1);
                b.bottom = std::max(b.bottom, y + 1);
            }
    return b;
}

TEST_F(FrameTest, OddSizedIconCellStaysCentredOnWholeUnits)
{
    struct Case {
        int cell_w, cell_h; // pixels
        double scale;
        CRect view;
        box expected; // the cell with each edge rounded to a whole unit
    } cases[] = {
        {11, 7, 1., CRect(10, 10, 34, 32), {17, 18, 28, 25}},  // undo-like sheet in a 24 x 22 button
        {10, 21, 2., CRect(10, 10, 33, 32), {19, 16, 24, 26}}, // the help sheet's 5 x 10.5 unit cells
        {63, 20, 2., CRect(10, 10, 56, 32), {17, 16, 49, 26}}, // 31.5 x 10 unit cells, LUT export button
    };
    // For the first case, 11 x 7 units centred on (22, 21) span 16.5..27.5 and 17.5..24.5;
    // rounding halves up gives 17..28 and 18..25. For the third case, 31.5 x 10 units centred on
    // (33, 21) span 17.25..48.75, which rounds to 17..49.
    for (const auto& c : cases) {
        open(80, 50);
        // No listener, tag 1, and no background, so only the icon's pixels differ from the frame
        // background.
        auto* b = new vx1::CVXButton(c.view, nullptr, 1, CTextButton::kKickStyle, nullptr);
        b->setIcon(icon_sheet(c.cell_w, c.cell_h, c.scale));
        frame->addView(b);
        const auto image = render();
        const box drawn = drawn_box(image);
        EXPECT_EQ(drawn.left, c.expected.left) << c.cell_w << "x" << c.cell_h;
        EXPECT_EQ(drawn.top, c.expected.top) << c.cell_w << "x" << c.cell_h;
        EXPECT_EQ(drawn.right, c.expected.right) << c.cell_w << "x" << c.cell_h;
        EXPECT_EQ(drawn.bottom, c.expected.bottom) << c.cell_w << "x" << c.cell_h;
        const CPoint centre = c.view.getCenter();
        // The rounded box's centre must stay within half a unit of the view's centre on each axis.
        EXPECT_LE(std::abs((drawn.left + drawn.right) / 2.0 - centre.x), 0.5);
        EXPECT_LE(std::abs((drawn.top + drawn.bottom) / 2.0 - centre.y), 0.5);
        // With value 0 and no pointer over the button, the centre of the box shows the top-left
        // cell.
        EXPECT_TRUE(sameColor(image.pixel((drawn.left + drawn.right) / 2, (drawn.top + drawn.bottom) / 2), kOff));
        // Each case opens its own frame, so the one before is closed and cleared before the next
        // open.
        frame->close();
        frame = nullptr;
    }
}

TEST_F(FrameTest, ButtonWithoutBackgroundDrawsOnlyItsIcon)
{
    open(60, 50);
    auto* b = new vx1::CVXButton(CRect(10, 10, 33, 32), nullptr, 1, CTextButton::kKickStyle, nullptr);
    b->setIcon(icon_sheet(16, 12, 2.));
    frame->addView(b);
    const box drawn = drawn_box(render());
    // 8 x 6 units is one 16 x 12 pixel cell at scale 2. With no background, nothing else is drawn.
    EXPECT_EQ(drawn.right - drawn.left, 8);
    EXPECT_EQ(drawn.bottom - drawn.top, 6);
}

TEST_F(FrameTest, ShippedBackgroundLoadsByName)
{
    open(60, 50);
    // The last argument names a background image that is loaded by name.
    auto* b = new vx1::CVXButton(CRect(10, 10, 33, 32), nullptr, 1, CTextButton::kKickStyle, "button.png");
    frame->addView(b);
    ASSERT_NE(b->getBackground(), nullptr);
    // 23 x 44 is the button's 23 x 22 twice, one half per state, at its pixel size.
    EXPECT_EQ(b->getBackground()->getSize(), CPoint(23, 44)) << "used at its pixel size";
    // No icon is set, so (21, 20) shows the background face alone.
    const CColor normal = render().pixel(21, 20);
    Testing::mouseDown(frame, CPoint(21, 21));
    const CColor pressed = render().pixel(21, 20);
    Testing::mouseUp(frame, CPoint(21, 21));
    // Only the red channels are compared: the pressed face must be darker there.
    EXPECT_LT(pressed.red, normal.red) << "the shipped pressed face is the darker one";
}

struct GreyButtonTest : FrameTest {
    void SetUp() override
    {
        open(140, 40);
        // A 120 x 20 rect with tag 3 and the title "OK".
        button = new vx1::CVXRoundedGreyButton(CRect(10, 10, 130, 30), &rec, 3, "OK", CTextButton::kKickStyle);
        frame->addView(button);
    }
    Recorder rec;
    vx1::CVXRoundedGreyButton* button = nullptr;
};

TEST_F(GreyButtonTest, FillsItsPillLighterWhilePressed)
{
    // 10 is half the 20-unit height, so the ends of the button are half circles.
    EXPECT_DOUBLE_EQ(button->corner_radius, 10);
    EXPECT_TRUE(button->wantsFocus());
    EXPECT_EQ(button->getTitle(), "OK");
    // Left of the title, inside the pill.
    EXPECT_TRUE(sameColor(render().pixel(30, 20), CColor(100, 100, 100, 255)));
    Testing::mouseDown(frame, CPoint(30, 20));
    EXPECT_TRUE(sameColor(render().pixel(30, 20), CColor(130, 130, 130, 255)));
    Testing::mouseUp(frame, CPoint(30, 20));
    // Like the image button's kick style, a release reports 1 and then 0.
    EXPECT_EQ(rec.values, (std::vector<float>{1.f, 0.f}));
    // Corners stay outside the pill.
    EXPECT_TRUE(sameColor(render().pixel(10, 10), kBackground));
}

TEST_F(GreyButtonTest, TextColourSetterWritesTheTextColour)
{
    // The setter changes only text_colour; the hovered colour stays white.
    button->setTextColor(CColor(1, 2, 3, 255));
    EXPECT_EQ(button->text_colour, CColor(1, 2, 3, 255));
    EXPECT_EQ(button->hovered_text_colour, CColor(255, 255, 255, 255));
}

TEST_F(GreyButtonTest, SecondImageIsKeptButDrawsNothing)
{
    const auto before = render();
    auto image = vstgui_test::solidBitmap(CPoint(8, 8), CColor(255, 0, 0, 255));
    // The image and alpha are stored, yet the render below must match the one before, pixel for
    // pixel.
    button->set_second_image(image, 0.5f);
    EXPECT_EQ(button->second_image.get(), image.get());
    EXPECT_FLOAT_EQ(button->second_image_alpha, 0.5f);
    const auto after = render();
    EXPECT_EQ(after.argb, before.argb);
}

TEST_F(GreyButtonTest, IconFollowsTheTitle)
{
    button->set_icon(vstgui_test::solidBitmap(CPoint(6, 6), CColor(255, 0, 0, 255)), 1.f);
    // Only pure red pixels are counted, because the pill and the title also differ from the frame
    // background.
    const box drawn = [&] {
        box b;
        const auto image = render();
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x)
                if (sameColor(image.pixel(x, y), CColor(255, 0, 0, 255))) {
                    b.left = std::min(b.left, x);
                    b.right = std::max(b.right, x + 1);
                    b.top = std::min(b.top, y);
                    b.bottom = std::max(b.bottom, y + 1);
                }
        return b;
    }();
    // The expected position assumes the title is drawn in kSystemFont at its own size and style,
    // measured here offscreen.
    auto font = kSystemFont;
    auto ctx = COffscreenContext::create(CPoint(10, 10), 1.);
    ctx->setFont(font, font->getSize(), font->getStyle());
    const double text_width = ctx->getStringWidth("OK");
    // The title is centred in the 120-unit rect that starts at x = 10: it begins at 10 + (120 -
    // width) / 2 and ends one width later.
    const double text_end = 10 + (120 - text_width) / 2 + text_width;
    // The icon starts 5 units after the title, within one unit of rounding.
    EXPECT_NEAR(drawn.left, text_end + 5, 1.0);
    // A 6-unit icon centred in the 10..30 height starts at 20 - 3 = 17.
    EXPECT_EQ(drawn.top, 17);
    EXPECT_NEAR(drawn.right - drawn.left, 6, 1);
}

TEST_F(GreyButtonTest, CopyIsAPlainImageButton)
{
    auto copy = owned(static_cast<CBaseObject*>(button->newCopy()));
    // The copy is a plain image button and not a rounded grey one.
    EXPECT_NE(dynamic_cast<vx1::CVXButton*>(copy.get()), nullptr);
    EXPECT_EQ(dynamic_cast<vx1::CVXRoundedGreyButton*>(copy.get()), nullptr);
}

} // namespace
