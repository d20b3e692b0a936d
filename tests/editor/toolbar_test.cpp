// The toolbar on the real effect in an offscreen frame: its layout, its
// buttons driven by injected clicks, the bypass sync of its timer, the preset
// reactions with their questions, and the LUT export through the file dialog.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <sstream>

#include <csignal>
#include <cstring>
#include <functional>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "editor/vx_plugin_toolbar.h"
#include "framework/host_event.h"
#include "framework/parameter.h"
#include "framework/posix/message_box.h"
#include "framework/view_base.h"
#include "platform/vstgui/genericoptionmenu.h"
#include "platform/vstgui/offscreen/offscreen_platform_frame.h"
#include "platform/vstgui/testing/frame_probe.h"
#include "store/lut_files.h"
#include "tests/editor/preset_fixture.h"
#include "tests/support/as_nobody.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_folder.h"

namespace vx1::test {
namespace {

namespace fs = std::filesystem;
using namespace VSTGUI;

// The effect with a view of its own, so that undo steps are recorded.
class viewed_effect : public huedial {
public:
    // Lets a test hand the effect a view or take it away again;
    // GoneComponentLeavesButtonsAndTickIdle passes nullptr so the effect no longer holds the view
    // before the fixture releases the effect.
    void set_view(std::shared_ptr<iview_v1> view) { view_ = std::move(view); }
};

// Counts the refreshes the toolbar asks of its host, so a test can tell that each click asked
// exactly once. The second constructor argument is 0 in SetUp and 1 in
// TextsFollowTheHostsLanguage, where the toolbar's texts come out in German.
class counting_host : public language_host {
public:
    using language_host::language_host;
    // Every request is granted, so the toolbar carries on as it would with a working host.
    bool request_refresh() override
    {
        ++refreshes;
        return true;
    }
    int refreshes = 0;
};

// Builds the whole chain for each test: an effect with its host and editor view, an owner window,
// and an offscreen frame holding the toolbar. Message boxes and the timer clock are replaced, so
// boxes are recorded and answered from a queue and time moves only through tick().
class toolbar_test : public preset_test {
protected:
    // The box hook and the clock are installed before the toolbar exists, so any box or timer it
    // starts meets them and never a real dialog or the wall clock.
    void SetUp() override
    {
        preset_test::SetUp();
        // Records every box and answers it from the front of answers. When the queue is empty, a
        // box with a single button gets 0 quietly. A question with more than one button fails the
        // test and gets 1, which stands for Cancel.
        previous_hook = posix::set_message_box_hook_for_tests([this](const posix::message_box_request& request) {
            boxes.push_back(request);
            std::size_t answer = 0;
            if (!answers.empty()) {
                answer = answers.front();
                answers.pop_front();
            } else if (request.buttons.size() > 1) {
                ADD_FAILURE() << "an unexpected question: " << request.text;
                answer = 1;
            }
            return answer;
        });
        // Timers read only now, so nothing fires until a test advances it.
        CVSTGUITimer::setClockForTesting([this] { return now; });

        effect = std::make_shared<viewed_effect>();
        // The host is made with the effect and attached to it, so the toolbar can reach the host
        // through the effect for refresh requests and language.
        host = std::make_shared<counting_host>(effect, 0);
        effect->attach_host(host);
        view = std::make_shared<cview_v1>(effect);
        // With the view set, the effect records undo steps; the undo, redo and preset-load tests
        // depend on this.
        effect->set_view(view);
        // The close button acts on this window; GoneComponentLeavesButtonsAndTickIdle checks that
        // it survives once no effect is left.
        owner = get_window_class("vx_icon").create_window({1024, 528}, "Huedial", nullptr);
        ASSERT_TRUE(view->open(owner));

        // The surface carries no native handle. The frame is 494 by 300 while the toolbar fills
        // only its top 64 pixels, and the option-menu popup has room below.
        surface = LinuxNativeSurface{nullptr, 0, 494, 300};
        frame = new CFrame(CRect(0, 0, 494, 300), nullptr);
        ASSERT_TRUE(frame->open(&surface));
        make_toolbar();
    }

    // Hooks are put back only after the frame is closed, so anything shown while closing still
    // goes to the recording hook and the test clock.
    void TearDown() override
    {
        // The editor view forgets its listeners when it closes; here the
        // frame goes first.
        view->remove_parameter_change_listener(toolbar);
        // frame is still null when the view failed to open, because SetUp stops at that ASSERT
        // before the frame is made.
        if (frame)
            frame->close();
        CVSTGUITimer::setClockForTesting(nullptr);
        CNewFileSelector::setTestHook(nullptr);
        posix::set_message_box_hook_for_tests(previous_hook);
        preset_test::TearDown();
    }

    // As the editor view makes it: listener of the view, undo and redo shown.
    void make_toolbar()
    {
        // The toolbar spans the frame's width at its origin, 64 pixels high, as two rows of 32
        // (see ChildrenSitWhereTheTableSays).
        toolbar = new CVXPluginToolbar(CRect(0, 0, 494, 64), frame, effect, owner);
        // Parameter changes reach the toolbar only through this listener;
        // ParameterChangeDisablesDelete relies on it, and TearDown and the rebuilding tests remove
        // it again.
        view->add_parameter_change_listener(toolbar);
        // A hidden view takes no mouse events in VSTGUI, so the clicks on undo and redo would
        // otherwise go nowhere.
        toolbar->get_undo_button()->setVisible(true);
        toolbar->get_redo_button()->setVisible(true);
        // Added last, after the listener and visibility are set, so the frame draws and clicks a
        // finished toolbar.
        frame->addView(toolbar);
    }

    void tick()
    {
        // Each tick moves the clock one millisecond past the toolbar's timer period, so a full
        // period has passed and the following idle runs the due timer.
        now += CVXPluginToolbar::tick_milliseconds + 1;
        frame->idle();
    }

    // A click at the centre of a child of the bottom (or top) row.
    void click(CView* child)
    {
        // Child rectangles are relative to their row, and the rows sit at frame y 0 and 32 with x
        // unshifted. For example, undo at {343,5,366,27} in the bottom row has its centre at
        // (354.5,16) and is clicked at frame point (354.5,48).
        const CRect rect = child->getViewSize();
        const CCoord row_top = child->getParentView() == toolbar->get_top_row() ? 0 : 32;
        Testing::click(frame, CPoint(rect.getCenter().x, row_top + rect.getCenter().y));
    }

    void choose_preset(std::int32_t index)
    {
        // Sets the entry and then calls valueChanged directly, as the menu would after a user's
        // choice, without opening the popup.
        toolbar->get_preset_menu()->setCurrent(index, true);
        toolbar->valueChanged(toolbar->get_preset_menu());
    }

    // The result is compared with preset_saved by the callers; the name goes straight to the
    // toolbar's save, bypassing the name field and its checks for existing files.
    std::int32_t save_preset_named(const std::string& name) { return toolbar->save_preset_file(name, false); }

    std::shared_ptr<iparameter_v1> parameter(const std::string& name) { return effect->get_parameter_by_name(name); }
    void set(const std::string& name, float value)
    {
        // The whole record is read first, so only its float changes and its other fields go back
        // as they were.
        auto record = parameter(name)->get_value();
        record.value.as_float = value;
        parameter(name)->set_value(record, true);
    }
    float value(const std::string& name) { return parameter(name)->get_value().value.as_float; }
    std::string field_text() { return toolbar->get_preset_name_field()->getText().getString(); }
    bool delete_enabled() { return toolbar->get_delete_button()->getMouseEnabled(); }

    // Lists every entry in order, the "Preset:" header and the "-" separator included, so indices
    // match the menu's own.
    std::vector<std::string> menu_titles()
    {
        std::vector<std::string> titles;
        for (std::int32_t i = 0; i < toolbar->get_preset_menu()->getNbEntries(); ++i)
            titles.push_back(toolbar->get_preset_menu()->getEntry(i)->getTitle().getString());
        return titles;
    }

    std::int32_t menu_index_of(const std::string& title)
    {
        const auto titles = menu_titles();
        // Gives the position in the full list. A title that is missing gives the entry count, one
        // past the end: with {"Preset:","-","a"}, "a" gives 2 and "z" gives 3.
        return static_cast<std::int32_t>(std::find(titles.begin(), titles.end(), title) - titles.begin());
    }

    // DISPLAY stays unset for the fixture's lifetime, so no real window or box can appear;
    // QuestionsThatCannotBeShownAnswerNo relies on this once it removes the hook.
    huedial_test::scoped_env no_display{"DISPLAY", std::nullopt};
    posix::message_box_hook previous_hook;
    std::vector<posix::message_box_request> boxes;
    std::deque<std::size_t> answers; // button indices: 0 OK, 1 Cancel
    std::uint64_t now = 1000;
    std::shared_ptr<viewed_effect> effect;
    std::shared_ptr<counting_host> host;
    std::shared_ptr<cview_v1> view;
    std::shared_ptr<window> owner;
    LinuxNativeSurface surface;
    CFrame* frame = nullptr;
    CVXPluginToolbar* toolbar = nullptr;
};

// Every child's size and mouse area in its row's coordinates. The preset menu spans 20 to 205 but
// takes the mouse only on its arrow strip, 188 to 205. The name field lies over the rest, 22 to
// 185, and the next test checks that split by clicking.
TEST_F(toolbar_test, ChildrenSitWhereTheTableSays)
{
    struct placed {
        const char* what;
        CView* view;
        CRect size;
        CRect mouse_area;
    };
    auto& t = *toolbar;
    const placed table[] = {
        {"help", t.get_help_button(), {451, 5, 474, 27}, {451, 5, 474, 27}},
        {"preset menu", t.get_preset_menu(), {20, 5, 205, 27}, {188, 5, 205, 27}},
        {"name field", t.get_preset_name_field(), {22, 7, 185, 25}, {22, 7, 185, 25}},
        {"save", t.get_save_button(), {209, 5, 232, 27}, {209, 5, 232, 27}},
        {"delete", t.get_delete_button(), {236, 5, 259, 27}, {236, 5, 259, 27}},
        {"LUT export", t.get_lut_export_button(), {263, 5, 309, 27}, {263, 5, 309, 27}},
        {"bypass", t.get_bypass_button(), {451, 5, 474, 27}, {451, 5, 474, 27}},
        {"reset", t.get_reset_button(), {424, 5, 447, 27}, {424, 5, 447, 27}},
        {"close", t.get_close_button(), {397, 5, 420, 27}, {397, 5, 420, 27}},
        {"redo", t.get_redo_button(), {370, 5, 393, 27}, {370, 5, 393, 27}},
        {"undo", t.get_undo_button(), {343, 5, 366, 27}, {343, 5, 366, 27}},
    };
    for (const placed& p : table) {
        // Names the child in any failure that follows.
        SCOPED_TRACE(p.what);
        ASSERT_NE(p.view, nullptr);
        EXPECT_EQ(p.view->getViewSize(), p.size);
        EXPECT_EQ(p.view->getMouseableArea(), p.mouse_area);
    }
    EXPECT_EQ(t.get_top_row()->getViewSize(), CRect(0, 0, 494, 32));
    EXPECT_EQ(t.get_bottom_row()->getViewSize(), CRect(0, 32, 494, 64));
    const CRect logo = t.get_logo_view()->getViewSize();
    EXPECT_EQ(logo.left, 20);
    // The logo is centred in the 32-pixel top row: a logo 20 high gets top (32-20)/2 = 6.
    EXPECT_EQ(logo.top, (32 - logo.getHeight()) / 2);
    EXPECT_GT(logo.getWidth(), 0) << "the shipped logo is loaded";
}

TEST_F(toolbar_test, DrawsBothRowsWithoutUnpreparedBackgrounds)
{
    const Testing::FrameImage image = Testing::renderFrame(frame);
    // Setting the variable saves the rendered frame as a PNG for a look by eye; the check below
    // does not depend on it.
    if (const char* png = std::getenv("HUEDIAL_TOOLBAR_PNG"))
        Testing::writePNG(image, png);
    // An unprepared cached background shows a magenta outline.
    int magenta = 0;
    // Only the toolbar's 64 rows are scanned, not the rest of the 300-pixel frame. A pixel counts
    // when red and blue are above 200 and green is below 60.
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 494; ++x) {
            const CColor c = image.pixel(x, y);
            magenta += c.red > 200 && c.green < 60 && c.blue > 200;
        }
    EXPECT_EQ(magenta, 0);
}

// Hue is saved at 40 and then moved to 60, so a successful load shows as Hue back at 40.
TEST_F(toolbar_test, OnlyTheArrowOpensThePresetMenuAndADrawnChoiceLoads)
{
    set("Hue", 40.f);
    ASSERT_EQ(save_preset_named("chosen"), preset_saved);
    set("Hue", 60.f);
    toolbar->build_preset_menu();

    // Bottom-row point (60,16) lies inside the menu's size but outside its arrow strip, so the
    // name field takes the click and starts editing; Escape ends the edit before the next click.
    Testing::click(frame, CPoint(60, 48));
    EXPECT_FALSE(toolbar->get_preset_menu()->isPopupOpen());
    EXPECT_TRUE(toolbar->get_preset_name_field()->isEditing()) << "the left part is the name field";
    Testing::keyDown(frame, Testing::virtualKey(VKEY_ESCAPE));

    // x 196 falls within the arrow strip, 188 to 205, so this click opens the popup.
    Testing::click(frame, CPoint(196, 48));
    ASSERT_TRUE(toolbar->get_preset_menu()->isPopupOpen());
    // The open popup is the frame's modal view and is one of the drawn generic menus, so its rows
    // can be clicked like any view.
    auto* menu = dynamic_cast<CGenericOptionMenu*>(frame->getModalView());
    ASSERT_NE(menu, nullptr);
    // The centre of the row holding "chosen" is clicked, so the load comes from the drawn popup
    // rather than from choose_preset.
    Testing::click(frame, menu->rowRect(menu_index_of("chosen")).getCenter());
    EXPECT_FALSE(toolbar->get_preset_menu()->isPopupOpen());
    EXPECT_EQ(value("Hue"), 40.f);
    EXPECT_TRUE(delete_enabled());
}

TEST_F(toolbar_test, FrameUsesTheDrawnMenusWithTheToolbarsTheme)
{
    // The theme comes from the platform frame, so these values are what every drawn popup of this
    // frame uses.
    const GenericOptionMenuTheme* theme = frame->getPlatformFrame()->getGenericOptionMenuTheme();
    ASSERT_NE(theme, nullptr);
    EXPECT_EQ(theme->backgroundColor, CColor(47, 47, 47, 252));
    EXPECT_EQ(theme->textColor, CColor(200, 200, 200, 235));
    EXPECT_EQ(theme->selectedBackgroundColor, CColor(0, 0, 0, 255));
    EXPECT_EQ(theme->inset, CPoint(6, 6));
    EXPECT_EQ(theme->font->getSize(), 12);
}

// Each click must give one handler call and one refresh. The last check shows that the redo click
// did not also run undo.
TEST_F(toolbar_test, OneClickOnAKickButtonActsOnce)
{
    int undos = 0, redos = 0;
    toolbar->set_undo_handler([&] { ++undos; });
    toolbar->set_redo_handler([&] { ++redos; });
    click(toolbar->get_undo_button());
    EXPECT_EQ(undos, 1);
    EXPECT_EQ(host->refreshes, 1);
    click(toolbar->get_redo_button());
    EXPECT_EQ(redos, 1);
    EXPECT_EQ(host->refreshes, 2);
    EXPECT_EQ(undos, 1);
}

// A lit button (1) means the effect is active and not bypassed. A click changes the button at
// once, while changes made elsewhere (reset, undo, redo, a preset load) reach the button only at
// the next tick.
TEST_F(toolbar_test, BypassButtonFollowsTheEffectWithinOneTick)
{
    CVXButton* bypass = toolbar->get_bypass_button();
    tick();
    EXPECT_EQ(bypass->getValue(), 1.f) << "lit means active";

    click(bypass);
    EXPECT_TRUE(effect->get_bypass());
    EXPECT_EQ(bypass->getValue(), 0.f);

    click(toolbar->get_reset_button());
    EXPECT_FALSE(effect->get_bypass());
    tick();
    EXPECT_EQ(bypass->getValue(), 1.f) << "after reset";

    // The pair of push_undo_state calls around set_bypass records the bypass change as the step
    // that the undo click below takes back.
    effect->push_undo_state(true);
    effect->set_bypass(true);
    effect->push_undo_state(false);
    tick();
    ASSERT_EQ(bypass->getValue(), 0.f);
    click(toolbar->get_undo_button());
    EXPECT_FALSE(effect->get_bypass());
    tick();
    EXPECT_EQ(bypass->getValue(), 1.f) << "after undo";
    click(toolbar->get_redo_button());
    EXPECT_TRUE(effect->get_bypass());
    tick();
    EXPECT_EQ(bypass->getValue(), 0.f) << "after redo";

    // The preset is saved with bypass on and the effect is then turned back on, so loading it must
    // bypass the effect again.
    ASSERT_EQ(save_preset_named("off"), preset_saved);
    effect->set_bypass(false);
    tick();
    ASSERT_EQ(bypass->getValue(), 1.f);
    toolbar->build_preset_menu();
    choose_preset(menu_index_of("off"));
    EXPECT_TRUE(effect->get_bypass());
    tick();
    EXPECT_EQ(bypass->getValue(), 0.f) << "after a preset load";
    // None of these clicks and loads asks a question or shows a message.
    EXPECT_TRUE(boxes.empty());
}

// While the user holds the button (beginEdit), the tick leaves its value alone even though the
// effect changed. The first tick after endEdit catches up.
TEST_F(toolbar_test, BypassHeldByTheUserIsNotSynced)
{
    CVXButton* bypass = toolbar->get_bypass_button();
    tick();
    bypass->beginEdit();
    effect->set_bypass(true);
    tick();
    EXPECT_EQ(bypass->getValue(), 1.f);
    bypass->endEdit();
    tick();
    EXPECT_EQ(bypass->getValue(), 0.f);
}

// An export request is left pending, then the fixture drops its view link and its reference to the
// effect. The pending dialog never opens, save writes no file despite a name in the field, close
// keeps the owner window, and no button shows a box.
TEST_F(toolbar_test, GoneComponentLeavesButtonsAndTickIdle)
{
    int runs = 0;
    CNewFileSelector::setTestHook([&](const CNewFileSelector&, std::vector<std::string>&, std::string&) {
        ++runs;
        return false;
    });
    // The hook returns false, so even if the dialog ran it would export nothing; runs stays 0 only
    // if it never opens.
    click(toolbar->get_lut_export_button());
    ASSERT_TRUE(toolbar->is_export_requested());
    effect->set_view(nullptr);
    effect.reset();
    toolbar->get_preset_name_field()->setText("orphan");
    for (CVXButton* button : {toolbar->get_save_button(), toolbar->get_reset_button(), toolbar->get_close_button(),
                              toolbar->get_undo_button(), toolbar->get_bypass_button()})
        click(button);
    tick();
    EXPECT_EQ(runs, 0);
    EXPECT_TRUE(fs::is_empty(preset_folder()));
    EXPECT_TRUE(owner->is_valid()) << "the close button did nothing";
    EXPECT_TRUE(boxes.empty());
}

// Hue goes back to 100, its value when the view was opened, and the view is closed.
TEST_F(toolbar_test, CloseRevertsToTheOpeningStateAndDestroysTheWindow)
{
    set("Hue", 20.f);
    click(toolbar->get_close_button());
    EXPECT_EQ(value("Hue"), 100.f);
    EXPECT_FALSE(view->is_open());
}

// Delete stays on only while the menu's preset is the loaded state; any parameter change, reported
// through the listener, turns it off.
TEST_F(toolbar_test, ParameterChangeDisablesDelete)
{
    ASSERT_EQ(save_preset_named("p"), preset_saved);
    toolbar->build_preset_menu();
    ASSERT_TRUE(toolbar->select_preset_in_menu("p"));
    EXPECT_TRUE(delete_enabled());
    set("Hue", 30.f);
    EXPECT_FALSE(delete_enabled());
}

TEST_F(toolbar_test, SaveWithoutANameShowsTheCurrentEntryAndWritesNothing)
{
    // With the field empty, save writes nothing and fills the field with the current entry's
    // title, here the "Preset:" header.
    click(toolbar->get_save_button());
    EXPECT_EQ(field_text(), "Preset:");
    EXPECT_TRUE(fs::is_empty(preset_folder()));

    toolbar->get_preset_name_field()->setText("first");
    click(toolbar->get_save_button());
    EXPECT_TRUE(fs::exists(preset_file("first")));
    EXPECT_EQ(toolbar->get_preset_menu()->getCurrent()->getTitle(), UTF8String("first"));
    EXPECT_EQ(field_text(), "Preset:");
    EXPECT_TRUE(delete_enabled());

    // The field now reads "Preset:" again, and save fills in the chosen preset's name instead of
    // saving.
    click(toolbar->get_save_button());
    EXPECT_EQ(field_text(), "first") << "the chosen preset's name, ready for a second click";
}

TEST_F(toolbar_test, OverwriteNeedsTheUsersYes)
{
    // The preset file is written by hand and the menu rebuilt, so the toolbar finds a preset of
    // that name.
    write_file(preset_file("kept"), "old");
    toolbar->build_preset_menu();
    toolbar->get_preset_name_field()->setText("kept");
    // 1 answers Cancel, so the old content must survive.
    answers = {1};
    click(toolbar->get_save_button());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Preset exists already. Overwrite file?");
    EXPECT_EQ(boxes[0].buttons, (std::vector<std::string>{"OK", "Cancel"}));
    EXPECT_EQ(boxes[0].caption, "Huedial");
    EXPECT_EQ(read_text_file(preset_file("kept")), "old");

    toolbar->get_preset_name_field()->setText("kept");
    // 0 answers OK: the file is replaced and the menu points at it.
    answers = {0};
    click(toolbar->get_save_button());
    EXPECT_NE(read_text_file(preset_file("kept")), "old");
    EXPECT_EQ(toolbar->get_preset_menu()->getCurrent()->getTitle(), UTF8String("kept"));
}

// Whatever stands in the way of a save is told with its reason, and nothing
// asks about overwriting a preset that is not there.
TEST_F(toolbar_test, FailedSaveShowsTheReasonAndAsksNothing)
{
    // Each case leaves something other than a regular file at the target path. The message ends
    // with the reason given by the system, and the blocked path must not turn into a file.
    struct save_case {
        const char* what;
        std::function<void(const fs::path&)> prepare;
        const char* reason;
    };
    const save_case cases[] = {
        {"a folder under the name", [](const fs::path& p) { fs::create_directory(p); }, "is a folder"},
        {"a FIFO under the name", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
         "is not a regular file"},
        {"a symlink into a missing folder",
         [](const fs::path& p) { fs::create_symlink(p.parent_path() / "missing" / "x.json", p); },
         "No such file or directory"},
    };
    for (const save_case& c : cases) {
        SCOPED_TRACE(c.what);
        boxes.clear();
        const fs::path target = preset_file("blocked");
        // Each case starts with the folder empty, since the end of the previous round removed the
        // target.
        c.prepare(target);
        toolbar->get_preset_name_field()->setText("blocked");
        click(toolbar->get_save_button());
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].buttons, std::vector<std::string>{"OK"});
        EXPECT_EQ(boxes[0].text, "The preset could not be saved: cannot write " + target.string() + ": " + c.reason);
        EXPECT_FALSE(fs::is_regular_file(target));
        fs::remove(target);
        EXPECT_TRUE(fs::is_empty(preset_folder())) << "no temporary file is left behind";
    }
}

// A disk that takes no more: the process may write no file above 64 kB, far
// below a preset's size. The preset that was there stays as it was.
TEST_F(toolbar_test, SaveOntoAFullDiskShowsTheReasonAndKeepsTheOldPreset)
{
    write_file(preset_file("kept"), "old");
    // Exceeding RLIMIT_FSIZE raises SIGXFSZ, which kills the process by default; ignoring the
    // signal makes the write fail instead, so the toolbar sees an error.
    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    // Only the soft limit is lowered and the hard limit is kept, so it can be raised back without
    // privilege.
    small.rlim_cur = 64 * 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    toolbar->get_preset_name_field()->setText("kept");
    // The first 0 answers OK to overwriting, the second closes the error box.
    answers = {0, 0};
    click(toolbar->get_save_button());
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, "Preset exists already. Overwrite file?");
    EXPECT_EQ(boxes[1].text.rfind("The preset could not be saved: cannot write " + preset_file("kept").string() + ": ",
                                  0),
              0u)
        << boxes[1].text;
    EXPECT_EQ(read_text_file(preset_file("kept")), "old");
    // The folder holds exactly one entry, the old preset, and no temporary file.
    EXPECT_EQ(std::distance(fs::directory_iterator(preset_folder()), fs::directory_iterator()), 1);
}

// Root writes into a read-only folder all the same: as root, the test runs
// again as nobody.
TEST_F(toolbar_test, SaveIntoAReadOnlyFolderShowsTheReason)
{
    // When the helper reports that the test was run as nobody instead, this root process has
    // nothing left to check.
    if (huedial_test::ran_as_nobody_instead())
        return;
    // The owner keeps read and list rights but loses write.
    fs::permissions(preset_folder(), fs::perms::owner_read | fs::perms::owner_exec);
    toolbar->get_preset_name_field()->setText("denied");
    click(toolbar->get_save_button());
    // Write rights come back before the assertions, so a failure does not leave a folder that
    // cannot be cleaned.
    fs::permissions(preset_folder(), fs::perms::owner_all);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find("Permission denied"), std::string::npos) << boxes[0].text;
}

TEST_F(toolbar_test, NamesTooLongOrBlankAreRefusedWithTheNameBox)
{
    // 251 characters is one too many; spaces only and a lone tab count as blank. The trace shows
    // the length, since whitespace names are not readable.
    for (const std::string& name : {std::string(251, 'n'), std::string("   "), std::string("\t")}) {
        SCOPED_TRACE(name.size());
        boxes.clear();
        toolbar->get_preset_name_field()->setText(name.c_str());
        click(toolbar->get_save_button());
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, "The preset name must not be blank or too long, and must not contain \"/\", "
                                 "\"\\\", \"..\" or \".json\". Nothing was saved.");
    }
    EXPECT_TRUE(fs::is_empty(preset_folder()));
    toolbar->get_preset_name_field()->setText(std::string(250, 'n').c_str());
    click(toolbar->get_save_button());
    // No new box came, so the 250-character name is accepted; the last box is printed if one did.
    EXPECT_EQ(boxes.size(), 1u) << boxes.back().text;
    EXPECT_TRUE(fs::is_regular_file(preset_file(std::string(250, 'n'))));
}

TEST_F(toolbar_test, NamesLeavingTheFolderOrHoldingDotJsonAreRefusedWithAMessage)
{
    // "../escape" leaves the folder; "p.json" and "my.jsonx" are refused because ".json" appears
    // anywhere in the name, not only at its end.
    for (const char* name : {"../escape", "p.json", "my.jsonx"}) {
        SCOPED_TRACE(name);
        boxes.clear();
        toolbar->get_preset_name_field()->setText(name);
        click(toolbar->get_save_button());
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].buttons, std::vector<std::string>{"OK"});
        EXPECT_EQ(boxes[0].text, "The preset name must not be blank or too long, and must not contain \"/\", "
                                 "\"\\\", \"..\" or \".json\". Nothing was saved.");
    }
    // Nothing was written beside the preset folder.
    EXPECT_FALSE(fs::exists(preset_folder().parent_path() / "escape.json"));
    EXPECT_TRUE(fs::is_empty(preset_folder()));
}

TEST_F(toolbar_test, DeleteNeedsTheUsersYes)
{
    ASSERT_EQ(save_preset_named("gone soon"), preset_saved);
    toolbar->build_preset_menu();
    // Saving alone does not choose the preset; only a choice from the menu turns delete on.
    EXPECT_FALSE(delete_enabled()) << "nothing chosen yet";
    choose_preset(menu_index_of("gone soon"));
    ASSERT_TRUE(delete_enabled());

    // Cancel first: the question names the preset and the file stays.
    answers = {1};
    click(toolbar->get_delete_button());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Are you sure you want to delete the selected preset (gone soon)?");
    EXPECT_TRUE(fs::exists(preset_file("gone soon")));

    answers = {0};
    click(toolbar->get_delete_button());
    EXPECT_FALSE(fs::exists(preset_file("gone soon")));
    // After a delete, the menu is rebuilt with only the header and separator left.
    EXPECT_EQ(menu_titles(), (std::vector<std::string>{"Preset:", "-", }));
    EXPECT_EQ(field_text(), "Preset:");
    EXPECT_FALSE(delete_enabled()) << "no preset is chosen any more";
    EXPECT_EQ(boxes.size(), 2u);
}

// A preset that cannot be removed is said so; the menu starts afresh.
TEST_F(toolbar_test, DeleteThatFailsShowsTheReason)
{
    ASSERT_EQ(save_preset_named("stuck"), preset_saved);
    toolbar->build_preset_menu();
    choose_preset(menu_index_of("stuck"));
    // Between the listing and the click the name came to hold a folder
    // with something in it.
    fs::remove(preset_file("stuck"));
    // A non-empty folder cannot be removed as a file, so the delete fails after the user said yes.
    fs::create_directory(preset_file("stuck"));
    write_file(preset_file("stuck") / "inside", "x");
    // The first 0 answers yes to the question, the second closes the error box.
    answers = {0, 0};
    click(toolbar->get_delete_button());
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].text.rfind("The preset could not be deleted: " + preset_file("stuck").string() + ": ", 0), 0u)
        << boxes[1].text;
    EXPECT_TRUE(fs::exists(preset_file("stuck") / "inside"));
    // Delete is off again because the menu was rebuilt with no preset chosen.
    EXPECT_FALSE(delete_enabled());
}

TEST_F(toolbar_test, BracesInAPresetNameReachTheQuestionAsTheyAre)
{
    // Braces and a colon are the characters a format string treats specially; the question must
    // show them unchanged.
    const std::string name = "odd}{de:name";
    ASSERT_EQ(save_preset_named(name), preset_saved);
    toolbar->build_preset_menu();
    choose_preset(menu_index_of(name));
    answers = {1};
    click(toolbar->get_delete_button());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Are you sure you want to delete the selected preset (" + name + ")?");
}

TEST_F(toolbar_test, QuestionsThatCannotBeShownAnswerNo)
{
    ASSERT_EQ(save_preset_named("kept"), preset_saved);
    const std::string before = read_text_file(preset_file("kept"));
    toolbar->build_preset_menu();
    choose_preset(menu_index_of("kept"));
    set("Hue", 10.f);
    // With no hook and no DISPLAY, no box can be shown, and both questions must count as no.
    posix::set_message_box_hook_for_tests(nullptr); // no display, no hook: nobody can answer
    toolbar->get_preset_name_field()->setText("kept");
    click(toolbar->get_save_button());
    EXPECT_EQ(read_text_file(preset_file("kept")), before);
    // The change to Hue turned delete off, so the preset is chosen again before the delete click.
    toolbar->select_preset_in_menu("kept");
    click(toolbar->get_delete_button());
    EXPECT_TRUE(fs::exists(preset_file("kept")));
}

TEST_F(toolbar_test, MenuEntriesAndTheirReactions)
{
    // Only names ending in ".json" are listed: the ".bak" and ".txt" files are left out, and the
    // file named just ".json" gives an entry with an empty title.
    write_file(preset_folder() / "b.json.bak", "{}");
    write_file(preset_folder() / "c.txt", "{}");
    write_file(preset_folder() / ".json", small_preset());
    set("Hue", 40.f);
    ASSERT_EQ(save_preset_named("a"), preset_saved);
    set("Hue", 60.f);
    toolbar->build_preset_menu();
    auto titles = menu_titles();
    ASSERT_EQ(titles.size(), 4u);
    EXPECT_EQ(titles[0], "Preset:");
    EXPECT_TRUE(toolbar->get_preset_menu()->getEntry(1)->isSeparator());
    // The order of the listed presets is not fixed, so only the entries after header and separator
    // are sorted before comparing.
    std::sort(titles.begin() + 2, titles.end());
    EXPECT_EQ(std::vector<std::string>(titles.begin() + 2, titles.end()), (std::vector<std::string>{"", "a"}));

    // Choosing the header, the separator or the empty-named entry loads nothing and asks nothing;
    // Hue stays 60.
    for (const std::string title : {"Preset:", "-", ""}) {
        SCOPED_TRACE(title);
        choose_preset(title == "-" ? 1 : menu_index_of(title));
        EXPECT_EQ(value("Hue"), 60.f);
        EXPECT_TRUE(boxes.empty());
    }

    // A load is one undo step.
    choose_preset(menu_index_of("a"));
    EXPECT_EQ(value("Hue"), 40.f);
    // With false, the index comes out one below the entry's position in menu_titles.
    EXPECT_EQ(toolbar->get_preset_menu()->getCurrentIndex(false), menu_index_of("a") - 1);
    EXPECT_EQ(toolbar->get_preset_menu()->getCurrent()->getTitle(), UTF8String("a"));
    EXPECT_TRUE(delete_enabled());
    // A single undo goes back to 60 and a single redo to 40, so the load was recorded as one step.
    effect->undo();
    EXPECT_EQ(value("Hue"), 60.f);
    effect->redo();
    EXPECT_EQ(value("Hue"), 40.f);
}

// A preset refused for its state block changes no value and adds no undo
// step: undo still takes back the step before it. The block may be refused
// as JSON (a byte of 256) or, well formed, by the effect's own reader; either
// way the whole preset is refused before any value changes.
TEST_F(toolbar_test, RefusedPresetChangesNothingAndOpensNoUndoStep)
{
    // Each case rewrites one spot of small_preset's text, from one exact substring to another. The
    // "six bytes" case changes the size field and the byte list together, so the size still
    // matches what follows.
    const struct {
        const char* what;
        const char* from;
        const char* to;
    } cases[] = {
        {"a byte of 256", "[115,", "[256,"},
        {"wrong magic", "[115,49,", "[116,49,"},
        {"huge record count", "118,99,0,0,0,0,", "118,99,255,255,255,127,"},
        {"six bytes", "\"plugin_state_size\":9,\n\t\"plugin_state\":[115,49,118,99,0,0,0,0,0]",
         "\"plugin_state_size\":6,\n\t\"plugin_state\":[115,49,118,99,0,0]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        boxes.clear();
        std::string text = small_preset();
        // The substring must be present, or the case would load an unchanged preset and prove
        // nothing.
        ASSERT_NE(text.find(c.from), std::string::npos);
        text.replace(text.find(c.from), std::strlen(c.from), c.to);
        write_file(preset_file("refused"), text);
        set("Angle", 30.f);
        effect->push_undo_state(true);
        set("Angle", 45.f);
        set("Hue", 60.f);
        effect->push_undo_state(false);
        // Rebuilt every round, so the rewritten file is listed afresh.
        toolbar->build_preset_menu();

        choose_preset(menu_index_of("refused"));
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, "Error loading preset");
        EXPECT_EQ(value("Angle"), 45.f);
        EXPECT_EQ(value("Hue"), 60.f);
        effect->undo();
        EXPECT_EQ(value("Angle"), 30.f) << "no undo step was added";
        EXPECT_EQ(value("Hue"), 100.f);
    }
}

// A folder that cannot be listed is named with the reason, and the box waits
// until the toolbar has been drawn: never over a window still black.
TEST_F(toolbar_test, UnlistablePresetFolderIsToldAfterTheFirstDrawing)
{
    // The toolbar is taken down and built again after the folder is replaced by a plain file, so
    // the new toolbar's listing fails.
    view->remove_parameter_change_listener(toolbar);
    frame->removeView(toolbar);
    const fs::path folder = preset_folder();
    fs::remove_all(folder);
    write_file(folder, "a file where the folder belongs");
    std::vector<bool> drawn_when_shown;
    // This hook also samples the bottom row at y 34, two pixels into its grey panel, to learn
    // whether the toolbar had been drawn when the box appeared.
    posix::set_message_box_hook_for_tests([&](const posix::message_box_request& request) {
        boxes.push_back(request);
        // The bottom row's panel, drawn grey; black where nothing was drawn yet.
        const CColor panel = Testing::offscreenImage(frame).pixel(100, 34);
        drawn_when_shown.push_back(panel.red + panel.green + panel.blue > 0);
        return std::size_t(0);
    });
    make_toolbar();
    EXPECT_TRUE(boxes.empty()) << "nothing is drawn yet";
    // Up to three ticks are allowed for the box to come after the first drawing.
    for (int i = 0; i < 3 && boxes.empty(); ++i)
        tick();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Error loading presets\n\n" + folder.string() + "\nNot a directory");
    EXPECT_EQ(drawn_when_shown, std::vector<bool>{true});
    EXPECT_EQ(menu_titles(), (std::vector<std::string>{"Preset:", "-"}));
    // A further tick must not repeat the message.
    tick();
    EXPECT_EQ(boxes.size(), 1u) << "told once";
    fs::remove(folder);
}

TEST_F(toolbar_test, PresetWithAMissingThemeIsNotApplied)
{
    // The theme is added only for this test; the effect selects it before the preset is saved, so
    // the preset refers to it.
    add_to_collection(make_test_theme(0x77, "Elsewhere", 1, {0.f, 180.f}));
    effect->select_theme(0x77);
    set("Hue", 40.f);
    ASSERT_EQ(save_preset_named("needs theme"), preset_saved);
    // After this, the preset names a theme that no longer exists, and the effect goes back to
    // theme 1.
    effect_test::TearDown(); // the theme leaves the collection and the disk
    effect->select_theme(1);
    set("Hue", 60.f);
    toolbar->build_preset_menu();
    choose_preset(menu_index_of("needs theme"));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text.rfind("Cannot load preset: ", 0), 0u) << boxes[0].text;
    EXPECT_EQ(value("Hue"), 60.f);
    // Nothing was loaded and Hue stays at 60, yet delete stays on for the chosen preset.
    EXPECT_TRUE(delete_enabled());
}

std::string tooltip(CView* view)
{
    std::uint32_t size = 0;
    // An empty string stands for a missing or empty tooltip.
    if (!view->getAttributeSize(kCViewTooltipAttribute, size) || size == 0)
        return {};
    std::string text(size, '\0');
    view->getAttribute(kCViewTooltipAttribute, size, text.data(), size);
    // The attribute size may include a terminating zero, so the text is cut at the first one.
    return text.substr(0, text.find('\0'));
}

TEST_F(toolbar_test, TextsFollowTheHostsLanguage)
{
    EXPECT_EQ(tooltip(toolbar->get_save_button()), "Save preset");
    view->remove_parameter_change_listener(toolbar);
    frame->removeView(toolbar);
    // Texts are set when the toolbar is built, so it is made again after the host with the other
    // language is attached.
    host = std::make_shared<counting_host>(effect, 1);
    effect->attach_host(host);
    make_toolbar();
    EXPECT_EQ(tooltip(toolbar->get_save_button()), "Preset speichern");
    EXPECT_EQ(tooltip(toolbar->get_close_button()), "Zurücksetzen und GUI-Fenster schließen");
    // A slash is refused, and the refusal comes in German as well.
    toolbar->get_preset_name_field()->setText("a/b");
    click(toolbar->get_save_button());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find("darf kein"), std::string::npos) << boxes[0].text;
}

// The LUT export: the dialog opens at the tick after the click, with both
// file types; the name and the chosen type pick the format.
struct export_case {
    // The fields: the name typed into the dialog, the file type the dialog reports, the file
    // expected on disk, and whether the 3DL reader must read it.
    const char* chosen;
    const char* pattern;
    const char* written;
    bool is_3dl;
};

TEST_F(toolbar_test, LutExportPicksFormatAndExtension)
{
    // A name without a known ending takes it from the chosen type, and the combined type gives
    // .cube. A name that ends in .cube or .3dl, in any case, keeps its name and decides the
    // format, whatever the chosen type.
    const export_case cases[] = {
        {"plain", "*.cube", "plain.cube", false},
        {"plain", "*.3dl", "plain.3dl", true},
        {"plain", "*.cube;*.3dl", "plain.cube", false},
        {"typed.cube", "*.3dl", "typed.cube", false},
        {"typed.3dl", "*.cube", "typed.3dl", true},
        // The known endings in any case keep the name and decide the format.
        {"shout.CUBE", "*.3dl", "shout.CUBE", false},
        {"shout.3DL", "*.cube", "shout.3DL", true},
        {"mixed.Cube", "*.3dl", "mixed.Cube", false},
    };
    const huedial_test::temp_folder out("huedial-lut-export");
    for (const export_case& c : cases) {
        SCOPED_TRACE(std::string(c.chosen) + " " + c.pattern);
        int runs = 0;
        // The hook checks how the dialog was set up, then answers as a user would: one file in the
        // temporary folder and the case's type.
        CNewFileSelector::setTestHook([&](const CNewFileSelector& selector, std::vector<std::string>& files,
                                          std::string& pattern) {
            ++runs;
            EXPECT_EQ(selector.getStyle(), CNewFileSelector::kSelectSaveFile);
            EXPECT_EQ(selector.getTitle(), UTF8String("Export LUT"));
            EXPECT_FALSE(selector.getAllowMultiFileSelection());
            EXPECT_EQ(selector.getExtensions(), (std::vector<CFileExtension>{CFileExtension("Cube LUT", "cube"),
                                                                            CFileExtension("3DL LUT", "3dl")}));
            EXPECT_EQ(*selector.getDefaultExtension(), CFileExtension("Cube LUT", "cube"));
            files = {(out / c.chosen).string()};
            pattern = c.pattern;
            return true;
        });
        click(toolbar->get_lut_export_button());
        // The click only marks the export as requested; the dialog runs at the next tick, which
        // then clears the request.
        EXPECT_EQ(runs, 0) << "not inside the click";
        EXPECT_TRUE(toolbar->is_export_requested());
        tick();
        EXPECT_EQ(runs, 1);
        EXPECT_FALSE(toolbar->is_export_requested());
        const std::string written = (out / c.written).string();
        ASSERT_TRUE(fs::exists(written));
        bool read = false;
        // Reading the file back with the reader for its format shows that the format matches the
        // name; the edge length is 17 in every case.
        const lut_data table = c.is_3dl ? read_3dl_lut(written, &read) : read_cube_lut(written, &read);
        EXPECT_TRUE(read);
        EXPECT_EQ(table.edge_length, 17u);
    }
    EXPECT_TRUE(boxes.empty());
}

TEST_F(toolbar_test, LutExportCancelledOrFailing)
{
    // A cancelled dialog exports nothing and shows no box.
    CNewFileSelector::setTestHook([](const CNewFileSelector&, std::vector<std::string>&, std::string&) {
        return false;
    });
    click(toolbar->get_lut_export_button());
    tick();
    EXPECT_TRUE(boxes.empty());

    // The file lies in a folder that does not exist, so writing fails and one error box follows.
    CNewFileSelector::setTestHook([](const CNewFileSelector&, std::vector<std::string>& files, std::string& pattern) {
        files = {"/nonexistent-folder/huedial/x"};
        pattern = "*.cube";
        return true;
    });
    click(toolbar->get_lut_export_button());
    tick();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Error exporting LUT");
    EXPECT_EQ(boxes[0].caption, "Huedial");
}

// The exported .cube read by OpenColorIO gives the effect's own colours.
TEST_F(toolbar_test, ExportedCubeReadsBackInOpenColorIO)
{
    // A theme of three hues, at full strength and angle 45, moves the colours far from the
    // identity, so a wrong reading would show.
    add_to_collection(make_test_theme(0x66, "Tinted", 1, {0.f, 120.f, 240.f}));
    effect->select_theme(0x66);
    set("Strength", 100.f);
    set("Angle", 45.f);
    host->handle_event(host_event_v1(host_event_type::render_begin, invalid_id));
    // exported_table gives the table the export should write, taken after render_begin has reached
    // the host.
    const lut_data table = exported_table(*effect);
    const huedial_test::temp_folder out("huedial-ocio");
    CNewFileSelector::setTestHook([&](const CNewFileSelector&, std::vector<std::string>& files, std::string& pattern) {
        files = {(out / "graded").string()};
        pattern = "*.cube";
        return true;
    });
    click(toolbar->get_lut_export_button());
    tick();
    const std::string cube = (out / "graded.cube").string();
    ASSERT_TRUE(fs::exists(cube));

    // Points on the 17-edge grid, index over 16 giving inputs from 0 to 1; {16,8,4} becomes 1, 0.5
    // and 0.25.
    const std::array<std::array<unsigned, 3>, 4> points{{{0, 0, 0}, {16, 8, 4}, {4, 12, 16}, {16, 16, 16}}};
    float farthest = 0;
    for (const auto& p : points) {
        // ociochecklut has to be on PATH; stderr is merged into the output, so a failure prints
        // it.
        const std::string command = "ociochecklut '" + cube + "' " + std::to_string(p[0] / 16.0) + " " +
                                    std::to_string(p[1] / 16.0) + " " + std::to_string(p[2] / 16.0) + " 2>&1";
        FILE* pipe = ::popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        std::string output;
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, pipe))
            output += buffer;
        // A non-zero status from pclose means the tool failed or could not be run.
        ASSERT_EQ(::pclose(pipe), 0) << output;
        // The last line holds the three output values.
        const std::string last = output.substr(output.find_last_of('\n', output.size() - 2) + 1);
        std::istringstream values(last);
        float r = -1, g = -1, b = -1;
        values >> r >> g >> b;
        ASSERT_FALSE(values.fail()) << output;
        const tColorARGB expected = table.sample_grid17(p[0], p[1], p[2]);
        // Keeps the largest difference over all channels and points; it must stay below 1e-4.
        farthest = std::max({farthest, std::abs(r - expected.r), std::abs(g - expected.g), std::abs(b - expected.b)});
    }
    EXPECT_LT(farthest, 1e-4f);
    // A table near the identity would pass the comparison above trivially, so it must differ from
    // the identity by more than 0.01.
    EXPECT_GT(max_distance(table.points, identity_cells()), 0.01f) << "the colours are the theme's, not the identity";
}

} // namespace
} // namespace vx1::test
