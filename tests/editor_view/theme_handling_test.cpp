// The editor's theme menu, theme import and download progress.
#include <algorithm>
#include <chrono>
#include <thread>

#include "editor/vx_button.h"
#include "editor/vx_color_wheel_xy_pad.h"
#include "framework/parameter.h"
#include "platform/vstgui/testing/frame_probe.h"
#include "store/theme_folder_files.h"
#include "tests/download/theme_server_fixture.h"
#include "tests/editor_view/editor_view_fixture.h"
#include "theme/effect/vault.h"
#include "theme/tintset_file_serializer.h"

namespace vx1::test {
namespace {

using namespace VSTGUI;

// Lists the entry titles in menu order, so a whole menu can be compared with one expected list.
std::vector<std::string> menu_titles(COptionMenu* menu)
{
    std::vector<std::string> titles;
    for (std::int32_t i = 0; i < menu->getNbEntries(); ++i)
        titles.emplace_back(menu->getEntry(i)->getTitle().data());
    return titles;
}

// Installs a file selector hook that checks a folder was asked for. It answers with the given
// folder, or cancels by returning false when the folder string is empty.
void answer_folder(const std::string& folder)
{
    CNewFileSelector::setTestHook(
        [folder](const CNewFileSelector& selector, std::vector<std::string>& files, std::string&) {
            EXPECT_EQ(selector.getStyle(), CNewFileSelector::kSelectDirectory);
            if (folder.empty())
                return false;
            files = {folder};
            return true;
        });
}

TEST_F(editor_view_test, ThemeMenuIsSortedByNameInByteOrder)
{
    add_to_collection(make_test_theme(0x7e572001, "beta", 1, {0, 180}));
    add_to_collection(make_test_theme(0x7e572002, "Alpha", 1, {0, 180}));
    add_to_collection(make_test_theme(0x7e572003, "alpha", 1, {0, 180}));
    add_to_collection(make_test_theme(0x7e572004, "Alpha 2", 1, {0, 180}));
    open_editor();
    view->idle();
    EXPECT_EQ(menu_titles(view->get_theme_menu()),
              (std::vector<std::string>{"Alpha", "Alpha 2", "Huedial Essentials", "alpha", "beta"}));
    EXPECT_EQ(view->get_theme_name_field()->getText(), "Huedial Essentials");
    // A refresh for uid 1 must mark the entry tagged 1 as current.
    view->request_ui_refresh(1);
    view->idle();
    ASSERT_NE(view->get_theme_menu()->getCurrent(), nullptr);
    EXPECT_EQ(view->get_theme_menu()->getCurrent()->getTag(), 1);
    EXPECT_FALSE(view->get_update_notice()->isVisible()) << "the first fill is no update";
}

TEST_F(editor_view_test, ChoosingAThemeInTheMenuSelectsItAsOneUndoStep)
{
    add_to_collection(make_test_theme(0x7e572101, "Second", 1, {0, 180}));
    open_editor();
    view->idle();
    COptionMenu* menu = view->get_theme_menu();
    const std::vector<std::string> titles = menu_titles(menu);
    const auto at = std::find(titles.begin(), titles.end(), "Second") - titles.begin();
    // The notice is shown by hand first, so the choice can be seen to hide it.
    view->get_update_notice()->setVisible(true);
    // setCurrent followed by valueChanged acts as a user choosing that entry.
    menu->setCurrent(static_cast<std::int32_t>(at));
    menu->valueChanged();
    EXPECT_EQ(effect->get_current_theme_uid(), 0x7e572101u);
    EXPECT_EQ(view->get_theme_name_field()->getText(), "Second");
    EXPECT_FALSE(view->get_update_notice()->isVisible()) << "a choice hides the notice";
    EXPECT_FALSE(view->get_wheel_pad()->getMouseEnabled()) << "test theme bytes are no image";
    // One undo returns to uid 1, so the whole choice was recorded as a single undo step.
    component->undo();
    EXPECT_EQ(effect->get_current_theme_uid(), 1u);
}

TEST_F(editor_view_test, ImportedFolderAddsAMenuEntryAndSelectsIt)
{
    open_editor();
    view->idle();
    const auto folder = make_temp_folder("import-ok");
    write_theme_folder(folder, "Imported Look", 1, "7e573001");
    forget_theme_at_end(0x7e573001);
    answer_folder(folder.string());
    const std::int32_t before = view->get_theme_menu()->getNbEntries();

    // The click goes through the frame to the import button, whose file selector the hook answers.
    Testing::click(view->get_frame(), centre_in_frame(view->get_import_button()));

    ASSERT_EQ(message_boxes, std::vector<std::string>{"Theme \"Imported Look\" imported successfully!"});
    COptionMenu* menu = view->get_theme_menu();
    ASSERT_EQ(menu->getNbEntries(), before + 1);
    // The new entry is appended at the end of the menu, not sorted in, and becomes the current
    // one.
    EXPECT_EQ(menu->getEntry(before)->getTitle(), "Imported Look") << "appended at the end";
    EXPECT_EQ(menu->getCurrentIndex(), before);
    EXPECT_EQ(effect->get_current_theme_uid(), 0x7e573001u);
    EXPECT_EQ(view->get_theme_name_field()->getText(), "Imported Look");
}

TEST_F(editor_view_test, FailedImportShowsTheImportsTextAndChangesNothing)
{
    // The editor opens on uid 1, which must still be current after the failed import.
    open_editor(1);
    view->idle();
    const auto folder = make_temp_folder("import-bad");
    imported_theme ignored;
    std::string expected;
    // The folder holds no theme, so importing it directly fails. The text it reports is the
    // message the button must show.
    ASSERT_FALSE(effect->import_and_store_theme(folder.string(), ignored, expected));
    answer_folder(folder.string());
    const std::int32_t before = view->get_theme_menu()->getNbEntries();

    Testing::click(view->get_frame(), centre_in_frame(view->get_import_button()));
    EXPECT_EQ(message_boxes, std::vector<std::string>{expected});
    EXPECT_EQ(view->get_theme_menu()->getNbEntries(), before);
    EXPECT_EQ(effect->get_current_theme_uid(), 1u);

    message_boxes.clear();
    // An empty answer cancels the selector, and the button reports that no folder was chosen.
    answer_folder("");
    Testing::click(view->get_frame(), centre_in_frame(view->get_import_button()));
    EXPECT_EQ(message_boxes, std::vector<std::string>{"Kein Ordner ausgewählt."});
}

TEST_F(editor_view_test, ThemeDownloadedWhileTheEditorIsOpenAppearsInTheMenu)
{
    open_editor();
    view->idle();
    const std::int32_t before = view->get_theme_menu()->getNbEntries();
    constexpr std::uint32_t uid = 0x7e574001;
    forget_theme_at_end(uid);
    // The theme file is written before the completion routine runs, so the routine finds one new
    // theme.
    write_file_bytes(stored_theme_file(uid), theme_container_bytes(uid, 1));

    // The download client runs the completion routine on its own thread.
    std::thread downloader([this] { effect->on_themes_downloaded(); });
    // Joining first means the routine has finished. The next idle must then bring the new entry
    // into the menu.
    downloader.join();
    view->idle();
    ASSERT_EQ(view->get_theme_menu()->getNbEntries(), before + 1);
    EXPECT_TRUE(view->get_update_notice()->isVisible()) << "the list changed while no download runs";
}

// A second effect of the process attaches while the editor is open: its fill
// of the theme folder, over the cap now, takes a download out of the
// collection that the open menu still lists. Choosing it keeps the current
// theme and shows the menu as it is now.
TEST_F(editor_view_test, ChoosingAThemeAFillTookAwayKeepsTheCurrentOneAndRefreshesTheMenu)
{
    constexpr std::uint32_t fetched_uid = 0x7e575000;
    forget_theme_at_end(fetched_uid);
    write_file_bytes(stored_theme_file(fetched_uid), theme_container_bytes(fetched_uid, 1));
    std::string reason;
    const std::filesystem::path mark = downloaded_mark_path(stored_theme_file(fetched_uid));
    ASSERT_TRUE(leave_downloaded_mark(stored_theme_file(fetched_uid), reason)) << reason;
    open_editor();
    view->idle();
    COptionMenu* menu = view->get_theme_menu();
    const std::vector<std::string> titles = menu_titles(menu);
    // The fetched theme's menu title is its uid in decimal: 0x7e575000 is 2119651328.
    const auto fetched_at = std::find(titles.begin(), titles.end(), "Theme 2119651328 v1") - titles.begin();
    ASSERT_LT(fetched_at, static_cast<std::ptrdiff_t>(titles.size()));

    // max_themes_loaded further themes go in after the fetched one. The fill made by the second
    // effect is therefore over the cap.
    for (std::uint32_t uid = fetched_uid + 1; uid <= fetched_uid + huedial_vault::max_themes_loaded; ++uid) {
        forget_theme_at_end(uid);
        write_file_bytes(stored_theme_file(uid), theme_container_bytes(uid, 1));
    }
    ::testing::internal::CaptureStderr();
    const attached_effect second = make_attached_effect();
    const std::string said = ::testing::internal::GetCapturedStderr();
    ASSERT_FALSE(effect->is_theme_available(fetched_uid)) << said;
    // The undo index before the choice is kept. The same index afterwards shows that no undo step
    // was pushed.
    const int undo_index = component->push_undo_state(false);

    menu->setCurrent(static_cast<std::int32_t>(fetched_at));
    menu->valueChanged();
    EXPECT_EQ(effect->get_current_theme_uid(), 1u);
    EXPECT_EQ(view->get_theme_name_field()->getText(), "Huedial Essentials");
    EXPECT_TRUE(view->get_wheel_pad()->getMouseEnabled());
    const std::vector<std::string> now = menu_titles(menu);
    EXPECT_EQ(std::count(now.begin(), now.end(), "Theme 2119651328 v1"), 0);
    // The new list holds the max_themes_loaded added themes but lacks the removed one, hence
    // max_themes_loaded - 1 more entries.
    EXPECT_EQ(now.size(), titles.size() + huedial_vault::max_themes_loaded - 1);
    ASSERT_NE(menu->getCurrent(), nullptr);
    EXPECT_EQ(menu->getCurrent()->getTag(), 1);
    EXPECT_EQ(component->push_undo_state(false), undo_index) << "no undo step for a choice that was not made";
    // The downloaded mark left for the fetched theme is removed by hand, since it sits beside the
    // theme file.
    std::filesystem::remove(mark);
}

// A theme server on 127.0.0.1 for one test of the editor.
class served_themes : public theme_server_test {
public:
    void TestBody() override {}
    void start() { SetUp(); }
    void stop() { TearDown(); }
    using theme_server_test::base_url;
    using theme_server_test::serve_theme;
    using theme_server_test::theme_requests;
    using theme_server_test::write_manifest;
};

TEST_F(editor_view_test, ThemeServedWhileTheEditorIsOpenAppearsInTheMenu)
{
    constexpr std::uint32_t uid = 0x7e574101;
    served_themes server;
    server.start();
    ASSERT_FALSE(HasFatalFailure());
    forget_theme_at_end(uid);
    server.serve_theme(uid, 2);
    // The manifest maps the uid in hex to version 2, the version being served.
    server.write_manifest("{\"" + tintset_file_serializer_v1::unsignedIntToHexWithPrefixAndSuffix(uid, nullptr, nullptr) +
                          "\": 2}");
    setenv("HUEDIAL_THEME_SERVER_URL", server.base_url().c_str(), 1);

    open_editor(); // starts the downloads
    // Each check idles the view first, then looks for an entry whose tag is the served uid.
    const auto has_theme = [&] {
        view->idle();
        COptionMenu* menu = view->get_theme_menu();
        for (std::int32_t i = 0; i < menu->getNbEntries(); ++i)
            if (static_cast<std::uint32_t>(menu->getEntry(i)->getTag()) == uid)
                return true;
        return false;
    };
    EXPECT_TRUE(wait_until(has_theme));
    close_editor();
    server.stop();
}

// The editor asks the server for its manifest while it opens: a server that
// accepts and never answers, or answers a few bytes at a time, holds the
// editor no longer than the manifest's time limit. Each stalled opening is
// measured against the same opening from a server that answers at once,
// just before and after it, so a loaded machine or a sanitizer slows both.
TEST_F(editor_view_test, AStallingThemeServerKeepsTheEditorWaitingAtMostTwoSeconds)
{
    using std::chrono::milliseconds;
    served_themes server;
    server.start();
    ASSERT_FALSE(HasFatalFailure());
    // Nothing to download, so the prompt opening starts no transfer.
    server.write_manifest("{}" + std::string(8192, ' '));
    // Times one opening against a server mode and checks the editor is open and usable. Its stderr
    // output is captured and dropped.
    const auto opening = [&](const char* mode) {
        setenv("HUEDIAL_THEME_SERVER_URL", server.base_url(mode).c_str(), 1);
        ::testing::internal::CaptureStderr();
        const auto started = std::chrono::steady_clock::now();
        open_editor();
        const auto took = std::chrono::duration_cast<milliseconds>(std::chrono::steady_clock::now() - started);
        ::testing::internal::GetCapturedStderr();
        EXPECT_TRUE(view && view->is_open());
        EXPECT_TRUE(view && view->idle()) << "usable once open returned";
        close_editor();
        return took;
    };
    // The first opening does work only a process's first opening does, so it is left out of every
    // comparison.
    opening("plain"); // what only the first opening of a process does
    for (const char* mode : {"mute", "drip"}) {
        SCOPED_TRACE(mode);
        const milliseconds before = opening("plain");
        const milliseconds stalled = opening(mode);
        const milliseconds after = opening("plain");
        // The wait itself, then the opening's own work once more for how
        // unevenly a loaded machine runs, and a little for the scheduler.
        const milliseconds prompt = std::max(before, after);
        // For example, with prompt openings of 100 and 140 ms, the stalled opening must take under
        // 2000 + 280 + 500 = 2780 ms.
        EXPECT_LT(stalled, milliseconds(2000) + 2 * prompt + milliseconds(500))
            << "prompt openings took " << before.count() << " and " << after.count() << " ms";
    }
    server.stop();
}

// Themes are optional: where the theme folder cannot be used or made, the
// editor opens all the same (the server has a theme to fetch), the download
// says why it does not start and an import says why in its box.
TEST_F(editor_view_test, AThemeFolderThatCannotBeUsedOpensTheEditorAndDownloadsAndImportsSayWhy)
{
    constexpr std::uint32_t served_uid = 0x7e574201;
    constexpr std::uint32_t imported_uid = 0x7e574202;
    served_themes server;
    server.start();
    ASSERT_FALSE(HasFatalFailure());
    forget_theme_at_end(served_uid);
    forget_theme_at_end(imported_uid);
    server.serve_theme(served_uid, 2);
    server.write_manifest(
        "{\"" + tintset_file_serializer_v1::unsignedIntToHexWithPrefixAndSuffix(served_uid, nullptr, nullptr) +
        "\": 2}");
    setenv("HUEDIAL_THEME_SERVER_URL", server.base_url().c_str(), 1);
    const auto source = make_temp_folder("import-nowhere");
    write_theme_folder(source, "Nowhere", 1, "7e574202");
    const std::filesystem::path themes = huedial_vault::get_huedial_appdata_folder_path();
    // In the first case a file stands where the theme folder should be. In the second, a file
    // replaces its parent, so the theme folder cannot be created. Each case gives the word and
    // reason expected in the messages.
    const struct {
        const char* label;
        std::filesystem::path file_at;
        std::string failed;
        std::string reason;
    } cases[] = {
        {"theme folder is a file", themes, "used", "it is not a folder"},
        {"vendor folder is a file", themes.parent_path(), "made",
         std::make_error_code(std::errc::not_a_directory).message()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const file_in_place_of broken(c.file_at);
        ::testing::internal::CaptureStderr();
        ASSERT_NO_THROW(open_editor());
        const std::string said = ::testing::internal::GetCapturedStderr();
        ASSERT_TRUE(view && view->is_open());
        // The download notice names the folder, whether it could not be used or made, and the
        // reason.
        EXPECT_NE(said.find("Theme downloads are not started: the theme folder " + themes.string() + " cannot be " +
                            c.failed + ": " + c.reason + ".\n"),
                  std::string::npos)
            << said;
        view->idle();
        const std::int32_t entries = view->get_theme_menu()->getNbEntries();
        answer_folder(source.string());
        message_boxes.clear();
        ASSERT_NO_THROW(Testing::click(view->get_frame(), centre_in_frame(view->get_import_button())));
        // Import fails with the same reason in its message box, and the menu and current theme
        // stay as they were.
        EXPECT_EQ(message_boxes, std::vector<std::string>{"The theme could not be saved in the theme folder " +
                                                          themes.string() + ": " + c.reason + "."});
        EXPECT_EQ(view->get_theme_menu()->getNbEntries(), entries);
        EXPECT_EQ(effect->get_current_theme_uid(), 1u);
        close_editor();
    }
    // No theme was ever fetched, because neither opening started a download.
    EXPECT_TRUE(server.theme_requests().empty());
    server.stop();
}

TEST_F(editor_view_test, ThemeWithoutUsableWheelDisablesThePadAndSliders)
{
    open_editor();
    view->idle();
    EXPECT_TRUE(view->get_wheel_pad()->getMouseEnabled());
    // Selecting an unknown uid leaves no current theme. After the refresh the pad and every slider
    // must ignore the mouse.
    effect->select_theme(0x7e579999); // unknown: no current theme
    view->request_ui_refresh(1);
    view->idle();
    EXPECT_FALSE(view->get_wheel_pad()->getMouseEnabled());
    for (CControl* slider : view->get_sliders())
        EXPECT_FALSE(slider->getMouseEnabled());
}

} // namespace
} // namespace vx1::test
