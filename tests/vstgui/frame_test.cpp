// The frame: opening on surfaces, closing, timers through idle, tooltips,
// keyboard hooks, mouse enter/exit, cursor, file selectors.
#include "frame_fixture.h"

#include "platform/vstgui/tools/demo_content.h"

#include "framework/posix/x11_display.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <utility>
#include <unistd.h>

namespace vstgui_test {
namespace {

// Tests of CFrame's life and its event paths on the offscreen platform: which surfaces it opens
// on, what close releases, and timers and tooltips driven by idle with a test clock. Further tests
// cover mouse enter and exit, keyboard hooks, partial redraw against whole redraw on the demo
// content, auto layout and the cursor. The file selector is tested with its test hook, without a
// display, and through a zenity script put first on PATH. Tests that install a hook remove it, and
// the tests that change PATH or DISPLAY put back the value that was set.
TEST(Frame, OpensOnlyOnASurfaceItCanDrawOn)
{
    auto* frame = new CFrame(CRect(0, 0, 100, 50), nullptr);
    EXPECT_FALSE(frame->open(nullptr));
    LinuxNativeSurface window{reinterpret_cast<void*>(0x1), 0, 100, 50}; // a display without window
    // A surface with a non-null first field but window 0 cannot be drawn on, so open fails.
    EXPECT_FALSE(frame->open(&window));
    LinuxNativeSurface offscreen{nullptr, 0, 100, 50};
    EXPECT_TRUE(frame->open(&offscreen, PlatformType::kDefaultNative));
    EXPECT_TRUE(frame->isOpen());
    // A frame that is already open refuses a second open.
    EXPECT_FALSE(frame->open(&offscreen));
    frame->close();
}

TEST(Frame, CloseReleasesTheCreatorsReferenceAndTheViews)
{
    struct Probe : CView {
        using CView::CView;
        bool* gone;
        ~Probe() noexcept override { *gone = true; }
    };
    bool gone = false;
    SharedPointer<CFrame> kept;
    LinuxNativeSurface surface{nullptr, 0, 10, 10};
    kept = new CFrame(CRect(0, 0, 10, 10), nullptr);
    ASSERT_TRUE(kept->open(&surface));
    auto* probe = new Probe(CRect(0, 0, 5, 5));
    probe->gone = &gone;
    kept->addView(probe);
    // Two references: the creator's and one the frame holds while open, which close gives back
    // (one remains after it).
    EXPECT_EQ(kept->getNbReference(), 2);
    kept->close();
    // Closing destroys the child views, which runs Probe's destructor.
    EXPECT_TRUE(gone);
    EXPECT_EQ(kept->getNbReference(), 1);
    EXPECT_FALSE(kept->isOpen());
}

TEST_F(FrameTest, TimersFireThroughIdleOncePerDueTime)
{
    open(10, 10);
    std::uint64_t now = 5000;
    CVSTGUITimer::setClockForTesting([&] { return now; });
    int ticks = 0;
    auto timer = owned(new CVSTGUITimer([&](CVSTGUITimer*) { ++ticks; }, 33, true));
    // At 5000 the 33 ms timer is not yet due, so idle gives no tick.
    frame->idle();
    EXPECT_EQ(ticks, 0);
    now += 33;
    frame->idle();
    // Two idles at 5033 give one tick, because each due time fires only once.
    frame->idle();
    EXPECT_EQ(ticks, 1);
    now += 1000; // late: still one tick per idle
    frame->idle();
    EXPECT_EQ(ticks, 2);
    // The late tick at 6033 sets the next due time 33 ms later, so no backlog of ticks builds up.
    EXPECT_EQ(CVSTGUITimer::millisecondsUntilNextTimer(), 33);
    timer->stop();
    now += 1000;
    frame->idle();
    EXPECT_EQ(ticks, 2);

    // A timer notifying an object sends kMsgTimer.
    struct Target : CBaseObject {
        int notified = 0;
        CMessageResult notify(CBaseObject*, IdStringPtr message) override
        {
            notified += message == CVSTGUITimer::kMsgTimer;
            return kMessageNotified;
        }
    } target;
    // 1000 / 30 is 33 in integer arithmetic, so the timer is due again after the 33 ms added
    // below.
    auto t2 = owned(new CVSTGUITimer(&target, 1000 / 30, true));
    now += 33;
    frame->idle();
    EXPECT_EQ(target.notified, 1);
    t2->stop();
}

TEST_F(FrameTest, TooltipShowsAfterItsDelayAndHidesOnMouseDown)
{
    open(200, 100);
    std::uint64_t now = 100;
    CVSTGUITimer::setClockForTesting([&] { return now; });
    frame->enableTooltips(true, 4000);
    auto* view = new CView(CRect(10, 10, 60, 40));
    view->setTooltipText("Select theme");
    frame->addView(view);
    Testing::mouseMove(frame, CPoint(20, 20));
    // At 3999 ms the 4000 ms delay has not passed; one more millisecond shows the tooltip.
    now += 3999;
    frame->idle();
    EXPECT_EQ(frame->getShownTooltip(), "");
    now += 1;
    frame->idle();
    EXPECT_EQ(frame->getShownTooltip(), "Select theme");
    Testing::mouseMove(frame, CPoint(30, 25));
    frame->idle();
    // Moving within the same view keeps the tooltip shown.
    EXPECT_EQ(frame->getShownTooltip(), "Select theme");
    Testing::mouseDown(frame, CPoint(20, 20));
    EXPECT_EQ(frame->getShownTooltip(), "");
    Testing::mouseUp(frame, CPoint(20, 20));
    // Over a view without tooltip: none.
    Testing::mouseMove(frame, CPoint(150, 80));
    now += 5000;
    frame->idle();
    // Even 5000 ms over a view without tooltip text shows nothing.
    EXPECT_EQ(frame->getShownTooltip(), "");
}

TEST_F(FrameTest, EnterAndExitFollowTheMouseThroughContainers)
{
    open(200, 100);
    struct Hover : CView {
        using CView::CView;
        std::vector<std::string>* log;
        std::string name;
        CMouseEventResult onMouseEntered(CPoint&, const CButtonState&) override
        {
            log->push_back("enter " + name);
            return kMouseEventHandled;
        }
        CMouseEventResult onMouseExited(CPoint&, const CButtonState&) override
        {
            log->push_back("exit " + name);
            return kMouseEventHandled;
        }
    };
    std::vector<std::string> log;
    auto* box = new CViewContainer(CRect(50, 0, 150, 100));
    auto* a = new Hover(CRect(0, 0, 50, 50));
    a->log = &log;
    a->name = "a";
    box->addView(a);
    frame->addView(box);
    // a sits at 0..50 inside the box at x 50..150, so in frame coordinates it covers 50..100 by
    // 0..50. The moves go in, within, out and in again, and leaving the frame gives the final
    // exit; the move within a makes no event.
    Testing::mouseMove(frame, CPoint(60, 10));
    Testing::mouseMove(frame, CPoint(70, 20));
    Testing::mouseMove(frame, CPoint(120, 70));
    Testing::mouseMove(frame, CPoint(60, 10));
    Testing::mouseExit(frame, CPoint(-1, -1));
    EXPECT_EQ(log, (std::vector<std::string>{"enter a", "exit a", "enter a", "exit a"}));
}

TEST_F(FrameTest, KeyboardHooksSeeKeysBeforeTheFocusView)
{
    open(200, 100);
    struct Hook : IKeyboardHook {
        std::int32_t answer = -1;
        int seen = 0;
        std::int32_t onKeyDown(const VstKeyCode&, CFrame*) override
        {
            ++seen;
            // -1 lets the key go on to the focus view; 1 consumes it, so keyDown reports it
            // handled and the edit sees nothing.
            return answer;
        }
        std::int32_t onKeyUp(const VstKeyCode&, CFrame*) override { return -1; }
    } hook;
    frame->registerKeyboardHook(&hook);
    auto* edit = new CTextEdit(CRect(10, 10, 190, 30), nullptr, 1, "");
    frame->addView(edit);
    Testing::click(frame, CPoint(20, 20));
    Testing::keyDown(frame, Testing::character('a'));
    EXPECT_EQ(edit->getEditText(), "a");
    hook.answer = 1;
    EXPECT_TRUE(Testing::keyDown(frame, Testing::character('+', MODIFIER_CONTROL)));
    Testing::keyDown(frame, Testing::character('b'));
    EXPECT_EQ(edit->getEditText(), "a");
    // The hook saw all three keys, 'a', Ctrl+'+' and 'b', including the one it consumed.
    EXPECT_EQ(hook.seen, 3);
    frame->unregisterKeyboardHook(&hook);
    Testing::keyDown(frame, Testing::character('b'));
    EXPECT_EQ(edit->getEditText(), "ab");
}

// What idle draws piece by piece must be what a whole redraw draws.
TEST_F(FrameTest, PartialRedrawsMatchAFullRedraw)
{
    for (double zoom : {1., 1.5}) {
        SCOPED_TRACE(zoom);
        open(static_cast<int>(Demo::kWidth), static_cast<int>(Demo::kHeight), zoom);
        // Each zoom opens its own frame and closes it at the end, setting frame to null so
        // TearDown does not close it again.
        Demo::buildContent(frame, nullptr);
        frame->idle();
        // Mouse positions are given in surface pixels, so the demo's logical points are multiplied
        // by the zoom.
        auto p = [zoom](CCoord x, CCoord y) { return CPoint(x * zoom, y * zoom); };
        Testing::drag(frame, p(780, 158), p(700, 158));                 // a slider
        Testing::click(frame, p(560, 86));                              // the kick button
        Testing::wheel(frame, p(200, 200), -3.f);                       // the big scroll view
        Testing::drag(frame, p(600, 200), p(640, 180));                 // the XY pad
        Testing::click(frame, p(900, 52));                              // the text edit
        Testing::typeText(frame, "Look");
        frame->idle();
        auto drawn = Testing::offscreenImage(frame);
        auto whole = render();
        ASSERT_EQ(drawn.width, whole.width);
        int differing = 0;
        for (std::size_t i = 0; i < drawn.argb.size(); ++i)
            differing += drawn.argb[i] != whole.argb[i];
        EXPECT_EQ(differing, 0);
        frame->close();
        frame = nullptr;
    }
}

TEST_F(FrameTest, AutoLayoutRunsWhenAttachedAndWhenResized)
{
    open(200, 100);
    struct Row : CAutoLayoutContainerView {
        using CAutoLayoutContainerView::CAutoLayoutContainerView;
        int layouts = 0;
        void layoutViews() override
        {
            ++layouts;
            if (getNbViews())
                getView(0)->setViewSize(CRect(getWidth() - 30, 0, getWidth() - 10, 20));
        }
    };
    auto* row = new Row(CRect(0, 0, 100, 20));
    row->addView(new CView(CRect(0, 0, 20, 20)));
    EXPECT_EQ(row->layouts, 0);
    frame->addView(row);
    // Attaching the row to the frame runs its layout once; the child lands at width - 30 .. width
    // - 10, that is 70..90.
    EXPECT_EQ(row->layouts, 1);
    EXPECT_EQ(row->getView(0)->getViewSize(), CRect(70, 0, 90, 20));
    // Setting the same size runs no layout; a width of 150 runs it again and moves the child to
    // 120..140.
    row->setViewSize(CRect(0, 0, 100, 20));
    EXPECT_EQ(row->layouts, 1);
    row->setViewSize(CRect(0, 0, 150, 20));
    EXPECT_EQ(row->layouts, 2);
    EXPECT_EQ(row->getView(0)->getViewSize(), CRect(120, 0, 140, 20));
}

TEST_F(FrameTest, CursorReachesThePlatformFrame)
{
    open(20, 20);
    frame->setCursor(kCursorHand);
    EXPECT_EQ(kCursorHand, 9);
    auto* off = dynamic_cast<OffscreenPlatformFrame*>(frame->getPlatformFrame());
    ASSERT_NE(off, nullptr);
    // The offscreen platform frame keeps the cursor it was last given, so the test can read it
    // back.
    EXPECT_EQ(off->cursor(), kCursorHand);
}

TEST(FileSelector, TestHookAnswersWithFilesAndTheChosenPattern)
{
    auto selector = owned(CNewFileSelector::create(nullptr, CNewFileSelector::kSelectSaveFile));
    selector->setTitle("Export LUT");
    selector->addFileExtension(CFileExtension("Cube LUT", "cube"));
    selector->addFileExtension(CFileExtension("3DL LUT", "3dl"));
    selector->setDefaultExtension(CFileExtension("Cube LUT", "cube"));
    // The all-types pattern joins each extension's pattern with ';' in the order they were added.
    EXPECT_EQ(selector->allTypesPattern(), "*.cube;*.3dl");

    // The hook stands in for the dialog. It fills the files and the chosen pattern and returns
    // whether something was chosen; here it picks the second extension, "*.3dl".
    CNewFileSelector::setTestHook([](const CNewFileSelector& s, std::vector<std::string>& files, std::string& pattern) {
        EXPECT_EQ(s.getTitle(), "Export LUT");
        files = {"/tmp/look"};
        pattern = s.getExtensions()[1].getPattern();
        return true;
    });
    EXPECT_TRUE(selector->runModal());
    EXPECT_EQ(selector->getNumSelectedFiles(), 1u);
    EXPECT_STREQ(selector->getSelectedFile(0), "/tmp/look");
    EXPECT_EQ(selector->getSelectedFilterPattern(), "*.3dl");

    // Without a pattern from the dialog: the ending of the name, in either
    // case, decides, else the default type.
    const std::pair<const char*, const char*> endings[] = {
        {"/tmp/a.3dl", "*.3dl"}, {"/tmp/a.3DL", "*.3dl"}, {"/tmp/a.CUBE", "*.cube"},
        {"/tmp/a.txt", "*.cube"}, {"/tmp/a3dl", "*.cube"},
    };
    for (const auto& [chosen, pattern] : endings) {
        const std::string name = chosen;
        // name is captured by reference; it outlives the runModal call in the same iteration.
        CNewFileSelector::setTestHook([&name](const CNewFileSelector&, std::vector<std::string>& files, std::string&) {
            files = {name};
            return true;
        });
        EXPECT_TRUE(selector->runModal());
        EXPECT_EQ(selector->getSelectedFilterPattern(), pattern) << chosen;
    }

    // A hook returning false is a cancel: runModal returns false and the earlier selection is
    // gone.
    CNewFileSelector::setTestHook([](const CNewFileSelector&, std::vector<std::string>&, std::string&) { return false; });
    EXPECT_FALSE(selector->runModal());
    EXPECT_EQ(selector->getNumSelectedFiles(), 0u);
    CNewFileSelector::setTestHook(nullptr);
}

TEST(FileSelector, WithoutDisplayOrHookItReportsCancel)
{
    const char* old = std::getenv("DISPLAY");
    // The value is copied before unsetenv, since the pointer getenv returned may not stay valid
    // after the environment changes.
    std::string saved = old ? old : "";
    unsetenv("DISPLAY");
    auto selector = owned(CNewFileSelector::create(nullptr, CNewFileSelector::kSelectDirectory));
    bool called = false;
    // Without a display or a hook the callback still runs, with no selected file.
    selector->run([&](CNewFileSelector* s) {
        called = true;
        EXPECT_EQ(s->getNumSelectedFiles(), 0u);
    });
    EXPECT_TRUE(called);
    if (old)
        setenv("DISPLAY", saved.c_str(), 1);
}

// zenity is asked to choose a file with the dialog's title, start folder and
// filters, and its answer becomes the selection. (Saving goes through the
// save dialog helper, tested in a real window with the editor.)
TEST(FileSelector, AsksZenityWhenThereIsADisplay)
{
    if (!vx1::posix::x_display_available())
        GTEST_SKIP() << "needs an X server";
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("vstgui_zenity_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path args = dir / "args.txt";
    {
        std::ofstream script(dir / "zenity");
        script << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '" << args.string() << "'; done\n"
               << "echo /tmp/out/look.3dl\n";
    }
    fs::permissions(dir / "zenity", fs::perms::owner_all);
    const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    // Putting the directory first on PATH makes the selector find this script before any real
    // zenity.
    setenv("PATH", (dir.string() + ":" + oldPath).c_str(), 1);

    auto selector = owned(CNewFileSelector::create(nullptr, CNewFileSelector::kSelectFile));
    selector->setTitle("Import LUT");
    selector->setInitialDirectory("/tmp/in");
    selector->addFileExtension(CFileExtension("Cube LUT", "cube"));
    selector->addFileExtension(CFileExtension("3DL LUT", "3dl"));
    selector->setDefaultExtension(CFileExtension("Cube LUT", "cube"));
    const bool chosen = selector->runModal();
    setenv("PATH", oldPath.c_str(), 1);

    EXPECT_TRUE(chosen);
    EXPECT_STREQ(selector->getSelectedFile(0), "/tmp/out/look.3dl");
    // The script returns no pattern, so the pattern comes from the chosen file's ".3dl" ending.
    EXPECT_EQ(selector->getSelectedFilterPattern(), "*.3dl");
    std::ifstream in(args);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    // The expected arguments: the start folder with a trailing slash, one filter per extension,
    // then a combined filter of all patterns.
    EXPECT_EQ(lines, (std::vector<std::string>{"--file-selection", "--title=Import LUT", "--filename=/tmp/in/",
                                               "--file-filter=Cube LUT | *.cube",
                                               "--file-filter=3DL LUT | *.3dl",
                                               "--file-filter=All supported types | *.cube *.3dl"}));
    fs::remove_all(dir);
}

} // namespace
} // namespace vstgui_test
