// The colour-wheel pad's maths and gestures, and the rounded slider's curve,
// reset and drawing, on an offscreen frame.
#include <cmath>

#include "editor/vx_bitmap.h"
#include "editor/vx_color_wheel_xy_pad.h"
#include "editor/vx_rounded_grey_slider.h"
#include "frame_fixture.h"

namespace {

using namespace VSTGUI;
using vstgui_test::FrameTest;
using vstgui_test::Recorder;
using vstgui_test::sameColor;
using vx1::CVXColorWheelXYPad;
using vx1::CVXRoundedGreySlider;

// Control tags the pad is built with; the first test reads them back through get_angle_tag and
// get_strength_tag.
constexpr std::uint32_t kAngle = 11;
constexpr std::uint32_t kStrength = 12;

// The editor's pad: 341 x 341 with a 3-unit ring.
CVXColorWheelXYPad* makePad(IControlListener* listener, CRect rect = CRect(0, 0, 341, 341))
{
    auto* pad = new CVXColorWheelXYPad(rect, listener, kAngle, kStrength, nullptr);
    pad->setFrameColor(CColor(87, 87, 87, 255));
    // The 3-unit frame width enters radius_fraction: with a corner radius of 20 the test expects
    // (341 - (20 - 3) * 0.5) / 341 = 332.5 / 341, about 0.975.
    pad->setFrameWidth(3);
    return pad;
}

TEST(WheelPad, StartsAtTheCentreWithTheRadiusOfItsHandle)
{
    SharedPointer<CVXColorWheelXYPad> pad = owned(makePad(nullptr));
    // A CXYPad value packs x in the thousandths and y below them, so 0.50005 is x = 0.5, y = 0.5,
    // the centre, both as value and as default.
    EXPECT_FLOAT_EQ(pad->getValue(), 0.50005f);
    EXPECT_FLOAT_EQ(pad->getDefaultValue(), 0.50005f);
    EXPECT_FLOAT_EQ(pad->radius_fraction(), static_cast<float>((341 - (12 - 2.5) * 0.5) / 341));
    EXPECT_EQ(pad->get_angle(), 0.f);
    EXPECT_EQ(pad->get_strength(), 0.f);
    EXPECT_EQ(pad->get_angle_tag(), kAngle);
    EXPECT_EQ(pad->get_strength_tag(), kStrength);
    // The font colour starts fully transparent.
    EXPECT_EQ(pad->getFontColor().alpha, 0);

    pad->setRoundRectRadius(20);
    EXPECT_FLOAT_EQ(pad->radius_fraction(), static_cast<float>((341 - (20 - 3) * 0.5) / 341));
}

TEST(WheelPad, AngleAndStrengthFromThePosition)
{
    SharedPointer<CVXColorWheelXYPad> pad = owned(makePad(nullptr));
    // Strength 100 lies at distance r from the centre, in units of half the pad, so every expected
    // strength is that distance divided by r and capped at 100. For example, y = 0.25 is 0.5
    // half-widths up, about 50.7 with r near 0.986. Angles run counter-clockwise from straight up:
    // left is 90 and right is 270.
    const float r = pad->radius_fraction();
    struct Case {
        float x, y, angle, strength;
    } cases[] = {
        {0.5f, 0.f, 0.f, 100.f},    // straight up
        {0.f, 0.5f, 90.f, 100.f},   // left
        {0.5f, 1.f, 180.f, 100.f},  // down
        {0.999f, 0.5f, 270.f, std::min(100.f, 0.998f / r * 100.f)},  // right (x = 1 leaves no room for y in the packed value)
        {0.5f, 0.25f, 0.f, 0.5f / r * 100.f},
        {0.f, 0.f, 45.f, 100.f},    // corner: outside the circle
        {0.999f, 0.999f, 225.f, 100.f},
    };
    for (const Case& c : cases) {
        pad->setValue(CXYPad::calculateValue(c.x, c.y));
        // The angle may differ by 0.06 degrees because x and y are rounded to thousandths when
        // packed.
        EXPECT_NEAR(pad->get_angle(), c.angle, 0.06) << c.x << "," << c.y;
        EXPECT_NEAR(pad->get_strength(), std::min(100.f, c.strength), 1e-3) << c.x << "," << c.y;
    }

    // The exact centre keeps both.
    pad->setValue(CXYPad::calculateValue(0.3f, 0.6f));
    const float angle = pad->get_angle(), strength = pad->get_strength();
    // At the centre the direction is undefined, so the last angle and strength must survive rather
    // than reset to 0.
    pad->setValue(CVXColorWheelXYPad::centre_value);
    EXPECT_EQ(pad->get_angle(), angle);
    EXPECT_EQ(pad->get_strength(), strength);
}

TEST(WheelPad, SetAngleAndStrengthPlaceTheHandleInThousandths)
{
    SharedPointer<CVXColorWheelXYPad> pad = owned(makePad(nullptr));
    const float r = pad->radius_fraction();
    struct Case {
        float angle, strength;
    } cases[] = {{0, 100}, {90, 50}, {135, 25}, {200, 80}, {359, 10}, {45, 100}};
    for (const Case& c : cases) {
        // Strength is set before the angle so that the handle is off the centre when the angle is
        // placed.
        pad->set_strength(c.strength);
        pad->set_angle(c.angle);
        float x, y;
        CXYPad::calculateXY(pad->getValue(), x, y);
        const double a = c.angle * M_PI / 180;
        // Expected position from angle a and strength s: x = (1 - r*s/100*sin a)/2. For 90 degrees
        // and 50 this is (1 - 0.493)/2, about 0.2535, with y staying 0.5. The 0.0006 tolerance
        // allows for the thousandths rounding.
        EXPECT_NEAR(x, (1 - r * c.strength / 100 * std::sin(a)) / 2, 0.0006) << c.angle;
        EXPECT_NEAR(y, (1 - r * c.strength / 100 * std::cos(a)) / 2, 0.0006) << c.angle;
        EXPECT_NEAR(pad->get_angle(), c.angle, 0.5) << "decoded back within the rounding";
        EXPECT_NEAR(pad->get_strength(), c.strength, 0.5);
    }

    // With strength 0 the handle stays at the centre and the angle is kept.
    pad->set_strength(0);
    pad->set_angle(77);
    EXPECT_FLOAT_EQ(pad->getValue(), CVXColorWheelXYPad::centre_value);
    EXPECT_EQ(pad->get_angle(), 77.f);
}

TEST_F(FrameTest, WheelPadSameAngleNeitherMovesNorRedraws)
{
    open(341, 341);
    auto* pad = makePad(nullptr);
    frame->addView(pad);
    pad->set_strength(60);
    pad->set_angle(30);
    // The idle pass lets the frame draw first, so the dirty check below sees only what the
    // repeated setters do.
    frame->idle();
    const float value = pad->getValue();
    pad->set_angle(pad->get_angle());
    pad->set_strength(pad->get_strength());
    EXPECT_EQ(pad->getValue(), value);
    EXPECT_FALSE(pad->isDirty());
}

TEST_F(FrameTest, WheelPadDragAndRightClickResetAreGestures)
{
    open(341, 341);
    Recorder recorder;
    auto* pad = makePad(&recorder);
    frame->addView(pad);

    // Dragging straight up from the centre gives angle 0, not the previous angle.
    pad->set_strength(50);
    pad->set_angle(120);
    // The drag starts at the exact centre, where the old angle of 120 is still held; the result
    // must come from the new direction, straight up.
    Testing::drag(frame, CPoint(170.5, 170.5), CPoint(170.5, 5));
    EXPECT_NEAR(pad->get_angle(), 0.f, 0.5);
    EXPECT_EQ(recorder.events.front(), "begin");
    EXPECT_EQ(recorder.events.back(), "end");

    recorder.clear();
    // Right click with Shift away from the centre resets to the centre as one begin, value, end
    // gesture for the listener.
    Testing::mouseDown(frame, CPoint(170, 100), CButtonState(kRButton | kShift));
    Testing::mouseUp(frame, CPoint(170, 100), CButtonState(kRButton | kShift));
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"begin", "value", "end"}));
    EXPECT_FLOAT_EQ(pad->getValue(), CVXColorWheelXYPad::centre_value);
    EXPECT_EQ(pad->get_angle(), 0.f);
    EXPECT_EQ(pad->get_strength(), 0.f);

    // At the centre already, a right click is the toolkit's: nothing happens.
    recorder.clear();
    Testing::click(frame, CPoint(170, 100), kRButton);
    EXPECT_TRUE(recorder.events.empty());

    // The corners lie outside the wheel: no hit, and the wheel is ignored.
    EXPECT_FALSE(pad->hitTest(CPoint(3, 3)));
    EXPECT_TRUE(pad->hitTest(CPoint(170, 10)));
    EXPECT_FALSE(pad->onWheel(CPoint(170, 170), kMouseWheelAxisY, 1.f, 0));
}

TEST_F(FrameTest, WheelPadDrawsTheRingOnTheCircleForACorner)
{
    open(341, 341);
    auto* pad = makePad(nullptr);
    frame->addView(pad);
    pad->setValue(CXYPad::calculateValue(0.f, 0.f));
    const auto image = render();
    // The handle sits on the circle towards the top-left corner, not in it.
    const double r = pad->radius_fraction();
    // A corner value is drawn on the circle at 45 degrees: (1 - 0.7071 * 0.986) / 2 is about
    // 0.151.
    const double x = (1 - std::cos(M_PI / 4) * r) * 0.5, y = x;
    // The handle's travel is inset by 6 on each side, so cx is about 6 + 0.151 * 329, about 55.8.
    // The ring's grey is then expected 6 pixels to the right of it.
    const double cx = 6 + x * (341 - 12), cy = 6 + y * (341 - 12);
    EXPECT_TRUE(sameColor(image.pixel(static_cast<int>(cx + 6), static_cast<int>(cy)), CColor(87, 87, 87, 255), 30));
    // Pixel (3,200) serves as the reference for the untouched background.
    EXPECT_TRUE(sameColor(image.pixel(static_cast<int>(cx), static_cast<int>(cy)), image.pixel(3, 200), 2))
        << "the ring's fill is transparent";
    EXPECT_TRUE(sameColor(image.pixel(6, 6), image.pixel(3, 200))) << "nothing in the corner";
}

CVXRoundedGreySlider* makeSlider(IControlListener* listener, CBitmap* handle)
{
    auto* slider = new CVXRoundedGreySlider(CRect(0, 0, 340, 38), listener, 7, 0, 320, "Hue", handle, CPoint(0, 0),
                                            kLeft);
    slider->setMin(0);
    // The range is 0 to 200 with a default of 100, which the reset tests below expect to come
    // back.
    slider->setMax(200);
    slider->setDefaultValue(100);
    slider->setValue(100);
    return slider;
}

TEST(RoundedSlider, CurveMapsBothWays)
{
    SharedPointer<CVXRoundedGreySlider> slider = owned(makeSlider(nullptr, nullptr));
    struct Case {
        std::optional<float> k;
        float normalized, value;
    } cases[] = {
        {std::nullopt, 0.25f, 50.f},
        {std::nullopt, 1.5f, 200.f},
        {std::nullopt, -1.f, 0.f},
        {9.f, 0.5f, static_cast<float>((std::sqrt(10.) - 1) / 9 * 200)},
        {9.f, 1.f, 200.f},
        {9.f, 0.f, 0.f},
    };
    for (const Case& c : cases) {
        slider->curve_factor = c.k;
        slider->setValueNormalized(c.normalized);
        EXPECT_NEAR(slider->getValue(), c.value, 1e-3);
        // Reading the normalized value back must return the clamped input, so the curve and its
        // inverse agree.
        EXPECT_NEAR(slider->getValueNormalized(), std::clamp(c.normalized, 0.f, 1.f), 1e-5);
    }
    slider->curve_factor.reset();
    slider->setMin(50);
    slider->setMax(50);
    // With min equal to max the range is empty, and the normalized value must come out as 0.
    EXPECT_EQ(slider->getValueNormalized(), 0.f);
}

TEST_F(FrameTest, RoundedSliderRightClickAltClickAndWheel)
{
    open(340, 38);
    Recorder recorder;
    auto handle = vx1::make_bitmap("slider_handle.png", 2.0);
    auto* slider = makeSlider(&recorder, handle);
    frame->addView(slider);
    // This is a global, so the test sets it to Alt and then restores Control before it ends.
    CControl::kDefaultValueModifier = kAlt;

    slider->setValue(30);
    // A plain right click resets to the default, 100, as a full begin, value, end gesture.
    Testing::click(frame, CPoint(100, 30), kRButton);
    EXPECT_EQ(slider->getValue(), 100.f);
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"begin", "value", "end"}));

    slider->setValue(30);
    Testing::click(frame, CPoint(300, 30), CButtonState(kLButton | kAlt));
    EXPECT_EQ(slider->getValue(), 100.f) << "Alt and the left button restore the default";

    // With the wheel flag off, the wheel is refused and onWheel returns false; with it on, one
    // step up raises the value.
    slider->wheel = false;
    EXPECT_FALSE(slider->onWheel(CPoint(100, 30), kMouseWheelAxisY, 1.f, 0));
    slider->wheel = true;
    EXPECT_TRUE(slider->onWheel(CPoint(100, 30), kMouseWheelAxisY, 1.f, 0));
    EXPECT_GT(slider->getValue(), 100.f);
    CControl::kDefaultValueModifier = kControl;
    // The wheel gesture is still open; it ends when the frame closes, after
    // the recorder is gone.
    slider->setListener(nullptr);
}

TEST_F(FrameTest, RoundedSliderDrawsTrackMarkAndTexts)
{
    open(340, 38);
    auto handle = vx1::make_bitmap("slider_handle.png", 2.0);
    auto* slider = makeSlider(nullptr, handle);
    slider->setValue(0);
    frame->addView(slider);
    const auto image = render();
    // Track: filled dark, its outline grey.
    EXPECT_TRUE(sameColor(image.pixel(250, 24), CColor(35, 35, 35, 255)));
    EXPECT_TRUE(sameColor(image.pixel(250, 14), CColor(100, 100, 100, 255), 10));
    // The default mark at the centre of the handle's place for 100 (160 + 10).
    EXPECT_TRUE(sameColor(image.pixel(170, 12), CColor(100, 100, 100, 255), 10));
    // Some white value text and grey caption text in the text line.
    int white = 0, grey = 0;
    // The text line is the top 10 rows. It counts bright pixels (red and green both above 200) and
    // neutral mid greys (red 121 to 169, equal green), needing more than 10 of each.
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 100; ++x) {
            const CColor c = image.pixel(x, y);
            white += c.red > 200 && c.green > 200;
            grey += c.red > 120 && c.red < 170 && c.green == c.red;
        }
    EXPECT_GT(white, 10);
    EXPECT_GT(grey, 10);
}

} // namespace
