// Controls driven by injected events, reporting as the toolkit does.
#include "frame_fixture.h"

namespace vstgui_test {
namespace {

using Events = std::vector<std::string>;

// The pad spans 100..200, so the drag end (175, 110) gives x = 75/100 = 0.75 and y = 10/100 =
// 0.10; the 0.0011 tolerance covers packing to thousandths.
TEST_F(FrameTest, XYPadDragReportsPackedValueInOneGesture)
{
    open(300, 300);
    Recorder rec;
    auto* pad = new CXYPad(CRect(100, 100, 200, 200));
    pad->setListener(&rec);
    pad->setRoundRectRadius(0);
    frame->addView(pad);
    Testing::drag(frame, CPoint(150, 150), CPoint(175, 110));
    float x, y;
    CXYPad::calculateXY(pad->getValue(), x, y);
    EXPECT_NEAR(x, 0.75f, 0.0011f);
    EXPECT_NEAR(y, 0.10f, 0.0011f);
    // The whole drag is one gesture: a single begin first, end last, values between.
    ASSERT_GE(rec.events.size(), 3u);
    EXPECT_EQ(rec.events.front(), "begin");
    EXPECT_EQ(rec.events.back(), "end");
    EXPECT_EQ(std::count(rec.events.begin(), rec.events.end(), "begin"), 1);
    // Dragging beyond the pad keeps the position inside 0..1.
    Testing::drag(frame, CPoint(150, 150), CPoint(400, -50));
    CXYPad::calculateXY(pad->getValue(), x, y);
    EXPECT_FLOAT_EQ(x, 1.f);
    EXPECT_FLOAT_EQ(y, 0.f);
}

TEST(XYPad, PackingKeepsThousandths)
{
    struct Case {
        float x, y;
    } cases[] = {{0.5f, 0.5f}, {0.f, 1.f}, {1.f, 0.f}, {0.123f, 0.987f}};
    for (const auto& c : cases) {
        float x, y;
        CXYPad::calculateXY(CXYPad::calculateValue(c.x, c.y), x, y);
        // Rounding to thousandths moves a value by at most 0.0005, hence 0.0006.
        EXPECT_NEAR(x, c.x, 0.0006f);
        EXPECT_NEAR(y, c.y, 0.0006f);
    }
    // The packed value of (0.5, 0.5) is 0.50005, not a plain average of the two.
    EXPECT_NEAR(CXYPad::calculateValue(0.5f, 0.5f), 0.50005f, 1e-6f);
}

// Opens the handle placement to the tests.
struct OpenSlider : CHorizontalSlider {
    using CHorizontalSlider::CHorizontalSlider;
    using CHorizontalSlider::calculateHandleRect;
};

struct SliderTest : FrameTest {
    void SetUp() override
    {
        open(300, 100);
        handle = solidBitmap(CPoint(20, 20), kWhiteCColor, 2.);
        // The slider spans x 10..210 with tag 7; the handle's left edge travels from 10 to 190, a
        // travel of 180.
        slider = new OpenSlider(CRect(10, 10, 210, 40), &rec, 7, 10, 190, handle, nullptr, CPoint(0, 0), kLeft);
        slider->setMax(200);
        slider->setDefaultValue(100);
        frame->addView(slider);
    }
    void TearDown() override
    {
        // The default-value modifier is a static shared by every control, and one test sets it to
        // kAlt, so it is restored here.
        CControl::kDefaultValueModifier = kControl;
        FrameTest::TearDown();
    }
    Recorder rec;
    SharedPointer<CBitmap> handle;
    OpenSlider* slider = nullptr;
};

TEST_F(SliderTest, HandleTravelsBetweenItsPositions)
{
    EXPECT_EQ(slider->calculateHandleRect(0.f), CRect(10, 10, 30, 30));
    EXPECT_EQ(slider->calculateHandleRect(1.f), CRect(190, 10, 210, 30));
    slider->setOffsetHandle(CPoint(0, 14));
    // Value 0.5 puts the left edge at 10 + 90 = 100, and the offset moves it down 14, from 10 to
    // 24.
    EXPECT_EQ(slider->calculateHandleRect(0.5f), CRect(100, 24, 120, 44));
}

TEST_F(SliderTest, DragPutsTheHandleCentreUnderTheMouse)
{
    Testing::drag(frame, CPoint(30, 20), CPoint(109, 20));
    // Free click: centre at 109 + 1 -> left 100, of 10..190.
    EXPECT_NEAR(slider->getValueNormalized(), 0.5f, 0.01f);
    EXPECT_EQ(rec.events.front(), "begin");
    EXPECT_EQ(rec.events.back(), "end");
}

TEST_F(SliderTest, TouchModeMovesOnlyFromTheHandleAndKeepsTheGrabPoint)
{
    slider->setMode(CSliderBase::kTouchMode);
    // In touch mode a press at x 150 misses the handle (10..30), so nothing moves and no gesture
    // starts.
    slider->setValue(0); // handle 10..30
    Testing::drag(frame, CPoint(150, 20), CPoint(160, 20));
    EXPECT_FLOAT_EQ(slider->getValue(), 0.f);
    EXPECT_TRUE(rec.events.empty());
    // The grab at 25 keeps its distance from the handle, so moving 90 of the 180 travel gives
    // exactly 0.5.
    Testing::drag(frame, CPoint(25, 20), CPoint(25 + 90, 20)); // half the travel of 180
    EXPECT_NEAR(slider->getValueNormalized(), 0.5f, 0.001f);
    EXPECT_EQ(rec.events.front(), "begin");
    EXPECT_EQ(rec.events.back(), "end");
}

TEST_F(SliderTest, ShiftDragMovesTenTimesSlower)
{
    // Value 100 of 200 is 0.5, with the handle at 100..120.
    slider->setValue(100);
    Testing::mouseDown(frame, CPoint(109, 20));
    Testing::mouseMove(frame, CPoint(127, 20), kLButton | kShift); // 18 units: 0.1 of the range, slowed
    // Unslowed, the 0.1 would give 0.6; ten times slower it gives 0.5 + 0.01.
    EXPECT_NEAR(slider->getValueNormalized(), 0.51f, 0.002f);
    Testing::mouseUp(frame, CPoint(127, 20));
}

TEST_F(SliderTest, DefaultModifierClickRestoresTheDefaultAsOneGesture)
{
    CControl::kDefaultValueModifier = kAlt;
    slider->setValue(30);
    // With kAlt as the default modifier, the click sets the default value 100 as one begin, value,
    // end.
    Testing::click(frame, CPoint(60, 20), kLButton | kAlt);
    EXPECT_FLOAT_EQ(slider->getValue(), 100.f);
    EXPECT_EQ(rec.events, (Events{"begin", "value", "end"}));
    // With another modifier the click drags instead.
    rec.clear();
    // kControl is no longer the default modifier, so the click at 30 drags the handle away from
    // 100.
    Testing::click(frame, CPoint(30, 20), kLButton | kControl);
    EXPECT_NE(slider->getValue(), 100.f);
}

TEST_F(SliderTest, WheelStepsByTheWheelIncrementAndEndsItsGestureLater)
{
    std::uint64_t now = 1000;
    // The injected clock makes the gesture's end timer deterministic.
    CVSTGUITimer::setClockForTesting([&] { return now; });
    slider->setValue(100);
    EXPECT_TRUE(Testing::wheel(frame, CPoint(50, 20), 1.f));
    // One wheel step adds 0.1 of the range to 0.5; the step of -2 below takes 0.6 to 0.4.
    EXPECT_NEAR(slider->getValueNormalized(), 0.6f, 1e-5f);
    EXPECT_TRUE(Testing::wheel(frame, CPoint(50, 20), -2.f));
    EXPECT_NEAR(slider->getValueNormalized(), 0.4f, 1e-5f);
    // Wheel steps open a gesture and report values but do not end it yet.
    EXPECT_EQ(rec.events, (Events{"begin", "value", "value"}));
    now += 499;
    frame->idle();
    // 499 ms after the last step the gesture is still open; at 500 ms idle ends it.
    EXPECT_EQ(rec.events.back(), "value");
    now += 1;
    frame->idle();
    EXPECT_EQ(rec.events.back(), "end");
}

TEST_F(SliderTest, GesturesStillOpenEndWhenTheSliderGoesAway)
{
    std::uint64_t now = 1000;
    CVSTGUITimer::setClockForTesting([&] { return now; });
    Testing::wheel(frame, CPoint(50, 20), 1.f);
    frame->removeView(slider);
    slider = nullptr;
    // Removing the slider ends its open wheel gesture at once, and the later idle adds no second
    // end.
    EXPECT_EQ(rec.events, (Events{"begin", "value", "end"}));
    now += 1000;
    frame->idle();
    EXPECT_EQ(rec.events.size(), 3u);
}

TEST_F(FrameTest, ClosingTheFrameCancelsADragInProgress)
{
    open(300, 300);
    Recorder rec;
    auto* pad = new CXYPad(CRect(0, 0, 100, 100));
    pad->setListener(&rec);
    frame->addView(pad);
    Testing::mouseDown(frame, CPoint(50, 50));
    Testing::mouseMove(frame, CPoint(60, 50), kLButton);
    frame->close();
    frame = nullptr;
    ASSERT_FALSE(rec.events.empty());
    // Closing the frame mid-drag still reports the gesture's end to the listener.
    EXPECT_EQ(rec.events.back(), "end");
}

TEST_F(FrameTest, KickButtonReportsMaximumThenMinimum)
{
    open(200, 100);
    Recorder rec;
    auto* kick = new CTextButton(CRect(10, 10, 60, 30), &rec, 1, "Go");
    frame->addView(kick);
    Testing::click(frame, CPoint(20, 20));
    // A click reports the maximum, then the minimum, inside one gesture.
    EXPECT_EQ(rec.values, (std::vector<float>{1.f, 0.f}));
    EXPECT_EQ(rec.events, (Events{"begin", "value", "value", "end"}));
    // Released outside: nothing reported.
    rec.clear();
    Testing::drag(frame, CPoint(20, 20), CPoint(150, 80));
    // Releasing outside the button reports no value and leaves it at 0.
    EXPECT_TRUE(rec.values.empty());
    EXPECT_FLOAT_EQ(kick->getValue(), 0.f);
}

TEST_F(FrameTest, OnOffButtonToggles)
{
    open(200, 100);
    Recorder rec;
    auto* toggle = new CTextButton(CRect(10, 10, 60, 30), &rec, 1, "Bypass", CTextButton::kOnOffStyle);
    EXPECT_EQ(toggle->getStyle(), 1);
    frame->addView(toggle);
    Testing::click(frame, CPoint(20, 20));
    Testing::click(frame, CPoint(20, 20));
    EXPECT_EQ(rec.values, (std::vector<float>{1.f, 0.f}));
    // Each click is a gesture of its own, so two clicks give two begins.
    EXPECT_EQ(std::count(rec.events.begin(), rec.events.end(), "begin"), 2);
}

TEST_F(FrameTest, TextEditTakesKeysAndCommitsOnReturnOrRevertsOnEscape)
{
    open(200, 100);
    Recorder rec;
    auto* edit = new CTextEdit(CRect(10, 10, 190, 30), &rec, 1, "Preset:");
    frame->addView(edit);
    Testing::click(frame, CPoint(50, 20));
    EXPECT_EQ(frame->getFocusView(), edit);
    Testing::typeText(frame, "Warm ü");
    EXPECT_EQ(edit->getEditText(), "Warm ü"); // the first click selected everything
    EXPECT_EQ(edit->getText(), "Preset:");
    // Backspace removes the whole ü, not just one of its UTF-8 bytes.
    Testing::keyDown(frame, Testing::virtualKey(VKEY_BACK));
    Testing::keyDown(frame, Testing::virtualKey(VKEY_RETURN));
    EXPECT_EQ(edit->getText(), "Warm ");
    // Return commits once, reports one value and gives up focus.
    EXPECT_EQ(rec.events, (Events{"value"}));
    EXPECT_EQ(frame->getFocusView(), nullptr);

    Testing::click(frame, CPoint(50, 20));
    Testing::typeText(frame, "x");
    // Escape drops the typed x and keeps the committed text.
    Testing::keyDown(frame, Testing::virtualKey(VKEY_ESCAPE));
    EXPECT_EQ(edit->getText(), "Warm ");
    // A second click inside places the caret (here: after the text).
    Testing::click(frame, CPoint(50, 20));
    EXPECT_EQ(edit->getEditText(), "Warm ");
    Testing::click(frame, CPoint(185, 20));
    Testing::typeText(frame, "er");
    EXPECT_EQ(edit->getEditText(), "Warm er");
    // Escape reverts Warm er to Warm.
    Testing::keyDown(frame, Testing::virtualKey(VKEY_ESCAPE));
    // A click elsewhere commits.
    Testing::click(frame, CPoint(50, 20));
    Testing::typeText(frame, "Cool");
    // A click at (100, 80), outside the edit, commits the typed text.
    Testing::click(frame, CPoint(100, 80));
    EXPECT_EQ(edit->getText(), "Cool");
}

TEST(Control, ValueIsClampedAndBouncedAndNormalised)
{
    auto c = owned(new CControl(CRect(0, 0, 10, 10)));
    c->setMin(0);
    c->setMax(200);
    // setValue clamps 250 to the maximum, 200.
    c->setValue(250);
    EXPECT_FLOAT_EQ(c->getValue(), 200.f);
    c->setValueNormalized(0.25f);
    EXPECT_FLOAT_EQ(c->getValue(), 50.f);
    // Lowering the maximum to 40 leaves the stored 50 until bounceValue clamps it and returns
    // true.
    c->setMax(40); // the stored value is left until bounced
    EXPECT_TRUE(c->bounceValue());
    EXPECT_FLOAT_EQ(c->getValue(), 40.f);
    c->setMin(40);
    // With minimum and maximum both 40 the range is zero, and the normalized value reads 0.
    EXPECT_FLOAT_EQ(c->getValueNormalized(), 0.f);
}

} // namespace
} // namespace vstgui_test
