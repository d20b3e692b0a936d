// Option menus (indices with and without separators, the drawn pop-up menu)
// and scroll views (scroll bars, wheel).
#include "frame_fixture.h"

#include "platform/vstgui/genericoptionmenu.h"

namespace vstgui_test {
namespace {

using Events = std::vector<std::string>;

// Builds a 100x20 menu at (10,10) whose entries the tests rely on: a title entry "Preset:" at 0, a
// separator at 1, "Warm" (tag 11) at 2 and "Cold" (tag 12) at 3. The caller owns the returned menu
// until it hands it to a frame.
COptionMenu* presetMenu(IControlListener* listener)
{
    auto* menu = new COptionMenu(CRect(10, 10, 110, 30), listener, -1);
    menu->addEntry("Preset:");
    menu->addSeparator();
    menu->addEntry(new CMenuItem("Warm", 11));
    menu->addEntry(new CMenuItem("Cold", 12));
    return menu;
}

TEST(OptionMenu, IndicesCountOrSkipSeparators)
{
    auto menu = owned(presetMenu(nullptr));
    EXPECT_EQ(menu->getNbEntries(), 4);
    EXPECT_TRUE(menu->getEntry(1)->isSeparator());
    EXPECT_TRUE(menu->setCurrent(3));
    // Index 3 counts the separator. The same entry counted without separators is 2 (Preset 0, Warm
    // 1, Cold 2).
    EXPECT_EQ(menu->getCurrentIndex(true), 3);
    EXPECT_EQ(menu->getCurrentIndex(false), 2);
    EXPECT_EQ(menu->getCurrent()->getTag(), 12);
    // The control's value is the index that counts separators.
    EXPECT_FLOAT_EQ(menu->getValue(), 3.f);
    // With false the index skips separators, so 1 means the second real entry, "Warm", which sits
    // at 3-1=2 in the full list.
    EXPECT_TRUE(menu->setCurrent(1, false));
    EXPECT_EQ(menu->getCurrentIndex(true), 2);
    EXPECT_EQ(menu->getCurrent()->getTitle(), "Warm");
    // A refused setCurrent, whether on a separator or past the end, leaves the current entry at 2.
    EXPECT_FALSE(menu->setCurrent(1)); // the separator
    EXPECT_FALSE(menu->setCurrent(9));
    EXPECT_EQ(menu->getCurrentIndex(true), 2);
    // A title of "-" alone also makes an item a separator.
    EXPECT_TRUE(CMenuItem("-").isSeparator());
    menu->removeAllEntry();
    EXPECT_EQ(menu->getNbEntries(), 0);
    EXPECT_EQ(menu->getCurrent(), nullptr);
}

TEST_F(FrameTest, PopupChoosesAnEntryAsOneGesture)
{
    open(300, 200);
    Recorder rec;
    auto* menu = presetMenu(&rec);
    menu->setCurrent(0);
    frame->addView(menu);
    GenericOptionMenuTheme theme;
    theme.menuAnimationTime = 0;
    // The drawn generic popup becomes the frame's modal view, which is how the test finds it and
    // clicks its rows.
    frame->getPlatformFrame()->setupGenericOptionMenu(true, &theme);

    Testing::click(frame, CPoint(50, 20));
    auto* popup = dynamic_cast<CGenericOptionMenu*>(frame->getModalView());
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(menu->isPopupOpen());
    // The control ends at y 30, so the list opens below it when there is room.
    EXPECT_GE(popup->menuRect().top, 30); // below the control
    // Row numbers include the separator, so row 3 is "Cold".
    CPoint row = popup->rowRect(3).getCenter();
    Testing::mouseMove(frame, row);
    EXPECT_EQ(popup->highlighted(), 3);
    Testing::click(frame, row);
    EXPECT_EQ(frame->getModalView(), nullptr);
    EXPECT_EQ(menu->getCurrentIndex(true), 3);
    EXPECT_EQ(menu->getCurrentIndex(false), 2);
    EXPECT_EQ(menu->getLastResult(), 3);
    // A single choice reports one begin, one value and one end, not separate gestures for opening
    // and choosing.
    EXPECT_EQ(rec.events, (Events{"begin", "value", "end"}));

    // Separator rows cannot be chosen; Escape dismisses without a report.
    rec.clear();
    Testing::click(frame, CPoint(50, 20));
    popup = dynamic_cast<CGenericOptionMenu*>(frame->getModalView());
    ASSERT_NE(popup, nullptr);
    // Clicking the separator row chooses nothing, and the popup stays open.
    Testing::click(frame, popup->rowRect(1).getCenter());
    EXPECT_NE(frame->getModalView(), nullptr);
    Testing::keyDown(frame, Testing::virtualKey(VKEY_ESCAPE));
    EXPECT_EQ(frame->getModalView(), nullptr);
    EXPECT_TRUE(rec.events.empty());
    // Escape leaves -1 as the last result and keeps the earlier choice.
    EXPECT_EQ(menu->getLastResult(), -1);
    EXPECT_EQ(menu->getCurrentIndex(true), 3);

    // Keys move the highlight over the separator; a click outside dismisses.
    Testing::click(frame, CPoint(50, 20));
    // Starting on entry 3, the first Up reaches 2 and the second skips the separator at 1 to land
    // on 0, which Return then chooses.
    Testing::keyDown(frame, Testing::virtualKey(VKEY_UP));
    Testing::keyDown(frame, Testing::virtualKey(VKEY_UP));
    Testing::keyDown(frame, Testing::virtualKey(VKEY_RETURN));
    EXPECT_EQ(menu->getCurrentIndex(true), 0);
    Testing::click(frame, CPoint(50, 20));
    // (290,190) lies outside both the popup and the control, so the click only dismisses and keeps
    // entry 0.
    Testing::click(frame, CPoint(290, 190));
    EXPECT_EQ(frame->getModalView(), nullptr);
    EXPECT_EQ(menu->getCurrentIndex(true), 0);
}

TEST_F(FrameTest, PopupUsesTheFramesThemeAndShowsAboveWhenThereIsNoRoomBelow)
{
    // The control ends at y 110 in a frame 120 high, which leaves no room below for four rows, so
    // the list must open above y 90.
    open(300, 120);
    auto* menu = presetMenu(nullptr);
    menu->setViewSize(CRect(10, 90, 110, 110));
    // Clicks are decided by the mouseable area (see the next test), so it has to move along with
    // the new view size.
    menu->setMouseableArea(CRect(10, 90, 110, 110));
    frame->addView(menu);
    GenericOptionMenuTheme theme;
    theme.backgroundColor = CColor(47, 47, 47, 255);
    theme.menuAnimationTime = 0;
    frame->getPlatformFrame()->setupGenericOptionMenu(true, &theme);
    Testing::click(frame, CPoint(50, 100));
    auto* popup = dynamic_cast<CGenericOptionMenu*>(frame->getModalView());
    ASSERT_NE(popup, nullptr);
    EXPECT_LE(popup->menuRect().bottom, 90);
    auto image = render();
    CRect r = popup->menuRect();
    // A pixel 2 in from the list's top-right corner is checked against the theme's background,
    // showing the popup drew with the theme given to the frame.
    EXPECT_TRUE(sameColor(image.pixel(static_cast<int>(r.right) - 2, static_cast<int>(r.top) + 2), theme.backgroundColor));
}

TEST_F(FrameTest, MenuMouseAreaDecidesWhichClicksOpenIt)
{
    open(300, 100);
    auto* menu = presetMenu(nullptr);
    frame->addView(menu);
    // Only x 93..110 of the control's 10..110 takes clicks. A click at x 50 is inside the view but
    // outside that area, so it opens nothing.
    menu->setMouseableArea(CRect(93, 10, 110, 30));
    Testing::click(frame, CPoint(50, 20));
    EXPECT_EQ(frame->getModalView(), nullptr);
    Testing::click(frame, CPoint(100, 20));
    EXPECT_NE(frame->getModalView(), nullptr);
}

// A 100x100 view over a 400-high container with only a vertical bar. The bar is 12 wide, so the
// content is 88 wide to fill the room left of it.
struct ScrollTest : FrameTest {
    void SetUp() override
    {
        open(200, 200);
        scroll = new CScrollView(CRect(0, 0, 100, 100), CRect(0, 0, 100, 400), CScrollView::kVerticalScrollbar |
                                 CScrollView::kDontDrawFrame, 16);
        scroll->setScrollbarWidth(12);
        content = new CViewContainer(CRect(0, 0, 88, 400));
        scroll->addView(content);
        frame->addView(scroll);
    }
    CScrollView* scroll = nullptr;
    CViewContainer* content = nullptr;
};

TEST_F(ScrollTest, StylesHaveTheirValues)
{
    // The combined value 67 is passed literally as the style in the last two tests.
    EXPECT_EQ(CScrollView::kHorizontalScrollbar | CScrollView::kVerticalScrollbar | CScrollView::kAutoHideScrollbars, 67);
    EXPECT_EQ(CScrollView::kVerticalScrollbar | CScrollView::kDontDrawFrame, 6);
    EXPECT_EQ(kLeft, 4);
    EXPECT_EQ(kBoldFace, 2);
    EXPECT_EQ(scroll->getNbViews(), 1u);
    EXPECT_EQ(scroll->getView(0), content);
    EXPECT_EQ(scroll->getHorizontalScrollbar(), nullptr);
    ASSERT_NE(scroll->getVerticalScrollbar(), nullptr);
    // The bar takes the rightmost 12 pixels, x 88..100, over the full height.
    EXPECT_EQ(scroll->getVerticalScrollbar()->getViewSize(), CRect(88, 0, 100, 100));
}

TEST_F(ScrollTest, WheelMovesTheScrollBarAndTheContent)
{
    CScrollbar* bar = scroll->getVerticalScrollbar();
    bar->setWheelInc(0.02f);
    // A distance of -5 at 0.02 per step moves the value down the view by 5 × 0.02 = 0.1.
    EXPECT_TRUE(Testing::wheel(frame, CPoint(50, 50), -5.f));
    EXPECT_NEAR(bar->getValue(), 0.1f, 1e-5f);
    // 10 % of the 300 units that scroll, whole units towards zero.
    EXPECT_NEAR(content->getViewSize().top, -30, 1);
    EXPECT_TRUE(Testing::wheel(frame, CPoint(50, 50), 10.f));
    EXPECT_FLOAT_EQ(bar->getValue(), 0.f);
    // Scrolling back by 10 steps would pass the start, so the value stops at 0 and the content
    // returns to its origin.
    EXPECT_EQ(content->getViewSize().top, 0);
}

TEST_F(ScrollTest, DraggingTheScrollerScrollsToTheEnd)
{
    CScrollbar* bar = scroll->getVerticalScrollbar();
    CRect scroller = bar->getScrollerRect();
    // The visible height 100 over the content height 400 gives a scroller about a quarter of the
    // track.
    EXPECT_NEAR(scroller.getHeight(), 23, 1.5); // a quarter of the track
    // Dragging to y 500, far past the bar, pins the value at 1. The content then sits at
    // -(400-100) = -300.
    Testing::drag(frame, scroller.getCenter(), CPoint(94, 500));
    EXPECT_FLOAT_EQ(bar->getValue(), 1.f);
    EXPECT_EQ(content->getViewSize().top, -300);
    // A click below the scroller pages; at the end nothing moves.
    Testing::click(frame, CPoint(94, 5));
    // With the scroller at the bottom, (94,5) lies above it in the bar, so the click pages back
    // and the value falls below 1.
    EXPECT_LT(bar->getValue(), 1.f);
}

TEST_F(FrameTest, AutoHiddenScrollBarsShowOnlyWhenTheContentIsLarger)
{
    open(200, 200);
    // Style 67 gives both bars with auto-hide. An 80x80 container fits in 100x100, so neither bar
    // shows.
    auto* scroll = new CScrollView(CRect(0, 0, 100, 100), CRect(0, 0, 80, 80), 67, 16);
    frame->addView(scroll);
    EXPECT_FALSE(scroll->getHorizontalScrollbar()->isVisible());
    EXPECT_FALSE(scroll->getVerticalScrollbar()->isVisible());
    // Widening the container to 300 overflows only horizontally, so only that bar appears.
    scroll->setContainerSize(CRect(0, 0, 300, 80));
    EXPECT_TRUE(scroll->getHorizontalScrollbar()->isVisible());
    EXPECT_FALSE(scroll->getVerticalScrollbar()->isVisible());
}

TEST_F(FrameTest, ASingleScrolledViewThatGrowsBecomesTheContainerSize)
{
    open(200, 200);
    auto* scroll = new CScrollView(CRect(0, 0, 100, 100), CRect(0, 0, 90, 90), 67, 16);
    auto* content = new CView(CRect(0, 0, 90, 90));
    scroll->addView(content);
    frame->addView(scroll);
    EXPECT_FALSE(scroll->getHorizontalScrollbar()->isVisible());
    // The content grows to x -50..250, which is 300 wide. The container takes that width from 0,
    // and the view keeps the placement its owner gave it.
    content->setViewSize(CRect(-50, 0, 250, 90)); // zoomed in, moved by its owner
    EXPECT_EQ(scroll->getContainerSize(), CRect(0, 0, 300, 90));
    EXPECT_TRUE(scroll->getHorizontalScrollbar()->isVisible());
    EXPECT_EQ(content->getViewSize().left, -50); // the owner's placement stays
}

} // namespace
} // namespace vstgui_test
