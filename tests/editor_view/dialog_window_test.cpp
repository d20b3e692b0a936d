// The editor's boxes and its save dialog on a real X server, with the editor
// in its own window: every box is attached to the editor window (a stand-in
// zenity on PATH checks that its --attach names a live window), input made
// while a box is up is dropped and the window stays drawn, and the LUT export
// writes the file of the type the user chose, asking about the file that will
// be written (our GTK save dialog, driven by xdotool).
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <csignal>

#include <gtest/gtest.h>

#include "editor/huedial_ui.h"
#include "editor/vx_color_wheel_xy_pad.h"
#include "editor/vx_plugin_toolbar.h"
#include "framework/parameter.h"
#include "framework/posix/process_launch.h"
#include "hosts/editor/editor_session.h"
#include "hosts/render/png_file.h"
#include "platform/vstgui/genericoptionmenu.h"
#include "platform/vstgui/testing/frame_probe.h"
#include "support/temp_folder.h"
#include "window/x_observer.h"

// After gtest: Xlib's macros clash with its names.
#include <X11/Xlib.h>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace VSTGUI;

std::string read_file(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void write_file(const fs::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// A command's standard output (the tests' own fixed commands).
std::string output_of(const std::string& command)
{
    std::string out;
    if (FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe))
            out += buffer;
        pclose(pipe);
    }
    return out;
}

std::vector<std::string> words_of(const std::string& text)
{
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string w; in >> w;)
        words.push_back(w);
    return words;
}

bool wait_for(const std::function<bool()>& condition, std::chrono::milliseconds limit = 20s)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

// A zenity that shows nothing: it writes each box it is asked for to a log,
// refuses (as zenity does) a box whose --attach does not name a live X
// window, and answers with the status in the file "answer". While the file
// "hold" exists it waits for the file "release" first, having said "shown".
const char* const stand_in_zenity = R"sh(#!/bin/sh
dir="$(dirname "$0")"
attach=""
for a in "$@"; do
  case "$a" in --attach=*) attach="${a#--attach=}" ;; esac
done
{ echo "box"; printf '%s\n' "$@"; } >> "$dir/boxes.log"
if [ -z "$attach" ] || ! xwininfo -id "$attach" > /dev/null 2>&1; then
  echo "attach refused: $attach" >> "$dir/boxes.log"
  exit 5
fi
echo "attach ok" >> "$dir/boxes.log"
if [ -e "$dir/hold" ]; then
  touch "$dir/shown"
  i=0
  while [ ! -e "$dir/release" ] && [ $i -lt 600 ]; do sleep 0.05; i=$((i + 1)); done
  rm -f "$dir/release" "$dir/shown"
fi
exit "$(cat "$dir/answer" 2> /dev/null || echo 0)"
)sh";

struct box {
    std::vector<std::string> arguments;
    bool attached = false;
    bool has(const std::string& argument) const
    {
        for (const std::string& a : arguments)
            if (a == argument)
                return true;
        return false;
    }
};

class EditorDialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!std::getenv("DISPLAY") || vx1::posix::find_program("xdotool").empty() ||
            vx1::posix::find_program("xwininfo").empty())
            GTEST_SKIP() << "needs an X server, xdotool and xwininfo";
        setenv("HUEDIAL_THEME_SERVER_URL", "http://127.0.0.1:9/none", 1);
        setenv("APPDATA", app_data().c_str(), 1);
        // The save dialog keeps its settings to itself.
        setenv("GSETTINGS_BACKEND", "memory", 1);
        fs::create_directories(bin());
        write_file(bin() / "zenity", stand_in_zenity);
        fs::permissions(bin() / "zenity", fs::perms::owner_all);
        write_file(bin() / "answer", "0");
        saved_path = std::getenv("PATH") ? std::getenv("PATH") : "";
        setenv("PATH", (bin().string() + ":" + saved_path).c_str(), 1);

        aehost::rgba_image picture;
        picture.width = 240;
        picture.height = 160;
        picture.rgba8.assign(std::size_t(240) * 160 * 4, 255);
        for (std::size_t i = 0; i < picture.rgba8.size(); i += 4)
            picture.rgba8[i] = static_cast<std::uint8_t>(i / 4 % 240);
        std::string error;
        ASSERT_TRUE(aehost::write_png((root.path() / "picture.png").string(), picture, error)) << error;
        session.emplace();
        ASSERT_TRUE(session->load_picture((root.path() / "picture.png").string(), error)) << error;
        ASSERT_TRUE(session->open(error)) << error;
        // The preset folder is found once per process, by the first test
        // that asks: each test starts with it empty.
        presets_folder = toolbar()->get_preset_folder();
        ASSERT_FALSE(presets_folder.empty());
        fs::create_directories(presets_folder);
        for (const auto& entry : fs::directory_iterator(presets_folder))
            fs::remove_all(entry.path());
        toolbar()->build_preset_menu();
        step(20);
        // What opening said about a folder an earlier test removed is no box of this test.
        fs::remove(bin() / "boxes.log");
        window_id = reinterpret_cast<std::uintptr_t>(frame()->getPlatformFrame()->getPlatformRepresentation());
        ASSERT_NE(window_id, 0u) << "a real X11 window";
    }

    void TearDown() override
    {
        if (session)
            session->close();
        session.reset();
        if (!saved_path.empty())
            setenv("PATH", saved_path.c_str(), 1);
    }

    static const fs::path& app_data()
    {
        static const huedial_test::temp_folder folder{"huedial-editor-dialogs-appdata"};
        return folder.path();
    }
    fs::path bin() const { return root.path() / "bin"; }
    fs::path presets() const { return presets_folder; }
    CFrame* frame() { return session->view()->get_frame(); }
    vx1::CVXPluginToolbar* toolbar() { return session->view()->get_toolbar(); }

    void step(int passes = 1)
    {
        for (int i = 0; i < passes; ++i) {
            session->step();
            std::this_thread::sleep_for(5ms);
        }
    }

    // The view's centre in the window's pixels.
    CPoint pixel_centre(CView* view)
    {
        CPoint centre(view->getWidth() / 2, view->getHeight() / 2);
        centre.offset(view->getViewSize().left, view->getViewSize().top);
        view->getParentView()->localToFrame(centre);
        return CPoint(centre.x * frame()->getZoom(), centre.y * frame()->getZoom());
    }

    // A click on a view as the window's frame delivers it.
    void click(CView* view) { Testing::click(frame(), pixel_centre(view)); }

    void save_preset_as(const std::string& name)
    {
        toolbar()->get_preset_name_field()->setText(name.c_str());
        click(toolbar()->get_save_button());
    }

    float value_of(const char* name)
    {
        return std::dynamic_pointer_cast<vx1::cparameter_continuous_v1>(
                   session->component()->get_parameter_by_name(name))
            ->get_float();
    }

    std::vector<box> boxes() const
    {
        std::vector<box> all;
        std::ifstream in(root.path() / "bin" / "boxes.log");
        for (std::string line; std::getline(in, line);) {
            if (line == "box")
                all.emplace_back();
            else if (line == "attach ok" && !all.empty())
                all.back().attached = true;
            else if (!all.empty() && line.rfind("attach refused", 0) != 0)
                all.back().arguments.push_back(line);
        }
        return all;
    }

    huedial_test::temp_folder root{"huedial-editor-dialogs"};
    std::optional<vx1::editor_session> session;
    fs::path presets_folder;
    std::uintptr_t window_id = 0;
    std::string saved_path;
};

// Overwrite and delete questions, the refused name and the failed export:
// each box reaches the user over the editor window, and the questions'
// answers are carried out.
TEST_F(EditorDialogs, EveryBoxOfTheToolbarIsAttachedToTheEditorWindow)
{
    save_preset_as("look");
    ASSERT_TRUE(fs::exists(presets() / "look.json"));
    const std::string first = read_file(presets() / "look.json");
    ASSERT_TRUE(boxes().empty()) << "a new preset asks nothing";

    std::dynamic_pointer_cast<vx1::cparameter_continuous_v1>(session->component()->get_parameter_by_name("Hue"))
        ->set_float(150.f, true);
    save_preset_as("look");
    EXPECT_NE(read_file(presets() / "look.json"), first) << "the overwrite question was answered with OK";

    save_preset_as("a/b");

    ASSERT_TRUE(toolbar()->select_preset_in_menu("look"));
    click(toolbar()->get_delete_button());
    EXPECT_FALSE(fs::exists(presets() / "look.json")) << "the delete question was answered with OK";

    CNewFileSelector::setTestHook([&](const CNewFileSelector&, std::vector<std::string>& files, std::string&) {
        files = {(root.path() / "no such folder" / "look.cube").string()};
        return true;
    });
    click(toolbar()->get_lut_export_button());
    step(10); // the export runs at the toolbar's next tick
    CNewFileSelector::setTestHook(nullptr);

    const std::vector<box> shown = boxes();
    ASSERT_EQ(shown.size(), 4u);
    const std::string attach = "--attach=" + std::to_string(window_id);
    for (const box& b : shown) {
        EXPECT_TRUE(b.attached) << b.arguments[0];
        EXPECT_TRUE(b.has(attach)) << "the editor window itself";
        EXPECT_TRUE(b.has("--modal"));
    }
    EXPECT_TRUE(shown[0].has("--question"));
    EXPECT_TRUE(shown[0].has("--text=Preset exists already. Overwrite file?"));
    EXPECT_TRUE(shown[1].has("--warning"));
    EXPECT_TRUE(shown[1].has("--text=The preset name must not be blank or too long, and must not contain \"/\", \"\\\", "
                               "\"..\" or \".json\". Nothing was saved."));
    EXPECT_TRUE(shown[2].has("--question"));
    EXPECT_TRUE(shown[2].has("--text=Are you sure you want to delete the selected preset (look)?"));
    EXPECT_TRUE(shown[3].has("--warning"));
    EXPECT_TRUE(shown[3].has("--text=Error exporting LUT"));
}

// A preset folder that cannot be listed is told with the folder and the
// reason, and only once the whole editor is on the screen: while the box is
// up, the toolbar's place in the window shows the toolbar and the preview's
// shows the picture, not black.
TEST_F(EditorDialogs, UnlistablePresetFolderIsToldOverTheDrawnEditor)
{
    window_test::x_observer observer;
    ASSERT_TRUE(observer.ok());
    session->close();
    session.reset();
    fs::remove_all(presets());
    write_file(presets(), "a file where the folder belongs");
    struct folder_back {
        fs::path path;
        ~folder_back()
        {
            fs::remove(path);
            fs::create_directories(path);
        }
    } restore{presets()};
    write_file(bin() / "hold", "");

    std::atomic<std::uintptr_t> opened_window{0};
    std::atomic<int> probe_x{0}, probe_y{0};
    std::atomic<int> preview_x{0}, preview_y{0};
    std::atomic<int> drawn_when_shown{-1};
    std::atomic<int> preview_when_shown{-1};
    std::thread user([&] {
        const bool shown = wait_for([&] { return fs::exists(bin() / "shown"); });
        wait_for([&] { return opened_window != 0; }, 2s);
        if (shown && opened_window != 0) {
            const auto geometry = observer.geometry(opened_window);
            const std::vector<std::uint32_t> pixels =
                geometry ? observer.pixels(opened_window, geometry->width, geometry->height)
                         : std::vector<std::uint32_t>{};
            const auto drawn_at = [&](int x, int y) {
                const std::size_t at = std::size_t(y) * (geometry ? geometry->width : 0) + std::size_t(x);
                return at < pixels.size() && (pixels[at] & 0xffffff) != 0 ? 1 : 0;
            };
            drawn_when_shown = drawn_at(probe_x, probe_y);
            preview_when_shown = drawn_at(preview_x, preview_y);
        } else {
            drawn_when_shown = 0;
            preview_when_shown = 0;
        }
        write_file(bin() / "release", "");
    });

    session.emplace();
    std::string error;
    const bool opened = session->load_picture((root.path() / "picture.png").string(), error) && session->open(error);
    if (opened) {
        // The middle of the toolbar's lower row, where the preset menu sits.
        const CPoint probe = pixel_centre(toolbar()->get_bottom_row());
        probe_x = static_cast<int>(probe.x);
        probe_y = static_cast<int>(probe.y);
        // The picture, fitted into the middle of the preview, has no black pixel.
        const CPoint middle = pixel_centre(session->view()->get_preview_scroller());
        preview_x = static_cast<int>(middle.x);
        preview_y = static_cast<int>(middle.y);
        opened_window = reinterpret_cast<std::uintptr_t>(frame()->getPlatformFrame()->getPlatformRepresentation());
        for (int i = 0; i < 200 && boxes().empty(); ++i)
            step();
    }
    user.join();
    ASSERT_TRUE(opened) << error;

    const std::vector<box> shown = boxes();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].attached);
    // The box's text spans lines; the log holds one line each.
    EXPECT_TRUE(shown[0].has("--text=Error loading presets"));
    EXPECT_TRUE(shown[0].has(presets().string()));
    EXPECT_TRUE(shown[0].has("Not a directory"));
    EXPECT_EQ(drawn_when_shown, 1) << "the box came over a window not drawn yet";
    EXPECT_EQ(preview_when_shown, 1) << "the box came over a preview not drawn yet";
}

// A preset chosen in the menu is loaded only once the menu is off the
// screen: the box the load brings up stands over the window as it was before
// the menu opened, not over the menu with the chosen row lit.
TEST_F(EditorDialogs, ThePresetMenuLeavesTheScreenBeforeThePresetLoads)
{
    window_test::x_observer observer;
    ASSERT_TRUE(observer.ok());
    write_file(presets() / "broken.json", "{}");
    toolbar()->build_preset_menu();
    step(20);
    const auto editor = observer.geometry(window_id);
    ASSERT_TRUE(editor);
    const auto shown_now = [&] { return observer.pixels(window_id, editor->width, editor->height); };
    const std::vector<std::uint32_t> before = shown_now();

    // The arrow at the menu's right end opens it.
    COptionMenu* menu = toolbar()->get_preset_menu();
    CPoint arrow(menu->getWidth() - 8, menu->getHeight() / 2);
    arrow.offset(menu->getViewSize().left, menu->getViewSize().top);
    menu->getParentView()->localToFrame(arrow);
    const double zoom = frame()->getZoom();
    Testing::click(frame(), CPoint(arrow.x * zoom, arrow.y * zoom));
    auto* list = dynamic_cast<CGenericOptionMenu*>(frame()->getModalView());
    ASSERT_NE(list, nullptr) << "the menu opened";
    std::int32_t broken = -1;
    for (std::int32_t i = 0; i < menu->getNbEntries(); ++i)
        if (menu->getEntry(i) && std::string(menu->getEntry(i)->getTitle().getString()) == "broken")
            broken = i;
    ASSERT_GE(broken, 2);
    const CRect row = list->rowRect(broken);
    // The list's pixels in the window.
    const CRect drawn = list->menuRect();
    const int left = static_cast<int>(drawn.left * zoom), top = static_cast<int>(drawn.top * zoom);
    const int right = std::min(editor->width, static_cast<int>(drawn.right * zoom));
    const int bottom = std::min(editor->height, static_cast<int>(drawn.bottom * zoom));
    const auto differing = [&](const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b) {
        int count = 0;
        for (int y = top; y < bottom && !a.empty() && !b.empty(); ++y)
            for (int x = left; x < right; ++x)
                count += a[std::size_t(y) * editor->width + x] != b[std::size_t(y) * editor->width + x];
        return count;
    };
    // Past the menu's fade-in.
    for (int i = 0; i < 40; ++i)
        step();
    ASSERT_GT(differing(shown_now(), before), 0) << "the menu is on the screen";

    write_file(bin() / "hold", "");
    std::atomic<int> left_of_menu{-1};
    std::thread user([&] {
        if (wait_for([&] { return fs::exists(bin() / "shown"); }))
            left_of_menu = differing(shown_now(), before);
        write_file(bin() / "release", "");
    });
    // A click on the row; the load's box returns when the user lets it go.
    Testing::click(frame(), CPoint((row.left + row.right) / 2 * zoom, (row.top + row.bottom) / 2 * zoom));
    user.join();

    const std::vector<box> shown = boxes();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].has("--text=Error loading preset"));
    EXPECT_EQ(left_of_menu, 0) << "pixels of the menu were still on the screen under the box";
}

// While a box is up, a click on the wheel and a key press reach the editor
// window through the server; neither is carried out when the box ends. What
// another window uncovered meanwhile is drawn again at once.
TEST_F(EditorDialogs, InputMadeWhileABoxIsUpIsDroppedAndTheWindowStaysDrawn)
{
    window_test::x_observer observer;
    ASSERT_TRUE(observer.ok());
    save_preset_as("look");
    write_file(bin() / "hold", "");
    write_file(bin() / "answer", "1"); // Cancel: nothing is overwritten
    const float angle = value_of("Angle"), strength = value_of("Strength");
    const auto editor = observer.geometry(window_id);
    ASSERT_TRUE(editor);

    vx1::CVXColorWheelXYPad* pad = session->view()->get_wheel_pad();
    const CPoint centre = pixel_centre(pad);
    const int click_x = static_cast<int>(centre.x + pad->getWidth() * frame()->getZoom() / 4);
    const int click_y = static_cast<int>(centre.y - pad->getHeight() * frame()->getZoom() / 5);
    // Over the right column, below the toolbar.
    const int cover_x = editor->width - 420, cover_y = 120, cover_w = 300, cover_h = 300;

    std::atomic<bool> clicked{false};
    std::atomic<int> covered_pixels_left{-1};
    std::thread user([&] {
        if (!wait_for([&] { return fs::exists(bin() / "shown"); }))
            return;
        const std::string window = std::to_string(window_id);
        // Away first: xdotool waits for a move to a place the pointer is at already.
        vx1::posix::run_and_wait({"xdotool", "mousemove", "0", "0"});
        clicked = vx1::posix::run_and_wait({"xdotool", "mousemove", "--sync", "--window", window,
                                            std::to_string(click_x), std::to_string(click_y), "click", "1"}) == 0;
        vx1::posix::run_and_wait({"xdotool", "key", "--window", window, "ctrl+z"});

        // Another window over the editor, then gone: the editor draws again
        // what it covered.
        Display* d = observer.display();
        const unsigned long magenta = 0xff00ff;
        const Window cover = XCreateSimpleWindow(d, RootWindow(d, DefaultScreen(d)), editor->x + cover_x,
                                                 editor->y + cover_y, cover_w, cover_h, 0, magenta, magenta);
        XSetWindowAttributes no_manager{};
        no_manager.override_redirect = True;
        XChangeWindowAttributes(d, cover, CWOverrideRedirect, &no_manager);
        XMapRaised(d, cover);
        XSync(d, False);
        std::this_thread::sleep_for(300ms);
        observer.destroy_window(cover);
        const auto magenta_left = [&] {
            int count = 0;
            const std::vector<std::uint32_t> shown = observer.pixels(window_id, editor->width, editor->height);
            for (int y = cover_y; y < cover_y + cover_h && !shown.empty(); ++y)
                for (int x = cover_x; x < cover_x + cover_w; ++x)
                    count += shown[std::size_t(y) * editor->width + x] == magenta;
            return count;
        };
        wait_for([&] { return magenta_left() == 0; }, 3s);
        covered_pixels_left = magenta_left();
        write_file(bin() / "release", "");
    });

    save_preset_as("look"); // the overwrite question; returns when the box ends
    user.join();
    step(20);

    ASSERT_TRUE(clicked) << "xdotool could not click";
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(covered_pixels_left, 0) << "the uncovered part was drawn again while the box was up";
    EXPECT_EQ(value_of("Angle"), angle) << "the click on the wheel was not carried out";
    EXPECT_EQ(value_of("Strength"), strength);
    // The editor takes input again once the box is gone (the pointer is
    // still where it clicked).
    ASSERT_EQ(vx1::posix::run_and_wait({"xdotool", "click", "--window", std::to_string(window_id), "1"}), 0);
    EXPECT_TRUE(wait_for([&] {
        step();
        return value_of("Strength") != strength;
    }, 10s));
}

// The pointer clicks the save button for real, and while the box is up it
// goes elsewhere; its crossings are dropped with the input. When the box
// ends the editor knows where the pointer is: the save button's tooltip does
// not come up over a place the pointer left, the tooltip of where it is now
// does.
TEST_F(EditorDialogs, AfterABoxOnlyTheTooltipOfWhereThePointerIsNowComesUp)
{
    window_test::x_observer observer;
    ASSERT_TRUE(observer.ok());
    const auto editor = observer.geometry(window_id);
    ASSERT_TRUE(editor);
    // The screen's corner farthest from the editor, on the screen's coordinates.
    const int outside_x = editor->x > 0 ? 0 : observer.screen_width() - 1;
    const int outside_y = editor->y > 0 ? 0 : observer.screen_height() - 1;
    ASSERT_FALSE(outside_x >= editor->x && outside_x < editor->x + editor->width &&
                 outside_y >= editor->y && outside_y < editor->y + editor->height)
        << "the editor covers the whole screen";

    frame()->enableTooltips(true, 100);
    save_preset_as("look");
    write_file(bin() / "answer", "1"); // Cancel: nothing is overwritten
    const std::string window = std::to_string(window_id);
    const auto move_over = [&](CView* view) {
        const CPoint at = pixel_centre(view);
        return vx1::posix::run_and_wait({"xdotool", "mousemove", "--sync", "--window", window,
                                         std::to_string(static_cast<int>(at.x)),
                                         std::to_string(static_cast<int>(at.y))}) == 0;
    };

    struct away_case {
        const char* name;
        std::function<bool()> move_away;
        std::string tooltip_after; // "" none
    };
    const away_case cases[] = {
        {"off the editor window",
         [&] {
             return vx1::posix::run_and_wait({"xdotool", "mousemove", "--sync", std::to_string(outside_x),
                                              std::to_string(outside_y)}) == 0;
         },
         ""},
        {"over the preview", [&] { return move_over(session->view()->get_preview_scroller()); }, ""},
        {"over the import button", [&] { return move_over(session->view()->get_import_button()); },
         "Import theme from folder"},
    };
    std::size_t boxes_so_far = boxes().size();
    for (const away_case& c : cases) {
        SCOPED_TRACE(c.name);
        write_file(bin() / "hold", "");
        // Away first: xdotool waits for a move to a place the pointer is at already.
        vx1::posix::run_and_wait({"xdotool", "mousemove", "0", "0"});
        ASSERT_TRUE(move_over(toolbar()->get_save_button()));
        ASSERT_TRUE(wait_for([&] {
            step();
            return frame()->getShownTooltip() == "Save preset";
        })) << "the pointer over the save button shows its tooltip";
        toolbar()->get_preset_name_field()->setText("look");
        ASSERT_EQ(vx1::posix::run_and_wait({"xdotool", "click", "--window", window, "1"}), 0);

        std::atomic<bool> moved{false};
        std::thread user([&] {
            if (!wait_for([&] { return fs::exists(bin() / "shown"); }))
                return;
            moved = c.move_away();
            write_file(bin() / "release", "");
        });
        // The click is read at a step and the box runs inside it.
        const bool box_ended = wait_for([&] {
            step();
            return boxes().size() == boxes_so_far + 1 && !fs::exists(bin() / "shown");
        });
        user.join();
        fs::remove(bin() / "hold");
        ASSERT_TRUE(box_ended);
        ASSERT_TRUE(moved) << "xdotool could not move the pointer";
        boxes_so_far = boxes().size();

        if (c.tooltip_after.empty()) {
            // Several tooltip delays without a move of the pointer.
            for (int i = 0; i < 60; ++i) {
                step();
                ASSERT_EQ(frame()->getShownTooltip(), "") << "after pass " << i;
            }
        } else {
            EXPECT_TRUE(wait_for([&] {
                step();
                EXPECT_NE(frame()->getShownTooltip(), "Save preset");
                return frame()->getShownTooltip() == c.tooltip_after;
            }, 10s)) << frame()->getShownTooltip();
        }
    }
}

// The LUT export through our save dialog: the type chosen decides the file
// written, and the question about replacing a file is about that file.
class LutExportDialog : public EditorDialogs {
protected:
    // Plays the user in the save dialog on another thread while the export
    // runs on this one; every step returns false when the dialog did not do
    // what a user would see it do.
    struct user_steps {
        std::string name;      // typed, a whole path
        int type_downs = 0;    // presses of Down in the opened type list (0 keeps "Cube LUT")
        std::string question;  // "" none expected, "cancel" or "replace"
        bool then_cancel = false;
    };

    // The visible windows of the dialog's process: the chooser, and the
    // question when it is up.
    static std::vector<std::string> dialog_windows(const std::string& pid)
    {
        return words_of(output_of("xdotool search --onlyvisible --pid " + pid));
    }

    // Plays the steps; a dialog that did not do what was expected is ended,
    // so the export returns.
    bool play(const user_steps& steps)
    {
        std::string pid;
        const bool played = play_in(steps, pid);
        if (!played && !pid.empty())
            ::kill(std::stoi(pid), SIGTERM);
        return played;
    }

    bool play_in(const user_steps& steps, std::string& dialog_pid)
    {
        std::string chooser;
        if (!wait_for([&] {
                const std::vector<std::string> found = words_of(output_of("xdotool search --onlyvisible --name '^Export LUT$'"));
                if (!found.empty())
                    chooser = found.front();
                return !chooser.empty();
            }))
            return false;
        const std::vector<std::string> pid = words_of(output_of("xdotool getwindowpid " + chooser));
        if (pid.size() != 1)
            return false;
        dialog_pid = pid[0];
        const auto windows = [&] { return dialog_windows(dialog_pid).size(); };
        int width = 0, height = 0;
        std::istringstream geometry(output_of("xdotool getwindowgeometry --shell " + chooser));
        for (std::string line; std::getline(geometry, line);) {
            if (line.rfind("WIDTH=", 0) == 0)
                width = std::stoi(line.substr(6));
            if (line.rfind("HEIGHT=", 0) == 0)
                height = std::stoi(line.substr(7));
        }
        const auto click_at = [&](int from_right, int from_bottom) {
            // Away first: xdotool waits for a move to a place the pointer is at already.
            vx1::posix::run_and_wait({"xdotool", "mousemove", "0", "0"});
            vx1::posix::run_and_wait({"xdotool", "mousemove", "--sync", "--window", chooser,
                                      std::to_string(width - from_right), std::to_string(height - from_bottom),
                                      "click", "1"});
        };
        std::this_thread::sleep_for(500ms); // the chooser fills its list
        vx1::posix::run_and_wait({"xdotool", "windowfocus", "--sync", chooser});
        vx1::posix::run_and_wait({"xdotool", "key", "--window", chooser, "ctrl+a"});
        vx1::posix::run_and_wait({"xdotool", "type", "--window", chooser, steps.name});
        // A typed folder is opened in the list first.
        std::this_thread::sleep_for(700ms);
        if (steps.type_downs > 0) {
            // The type list at the lower right, above the buttons.
            click_at(90, 70);
            std::this_thread::sleep_for(300ms);
            for (int i = 0; i < steps.type_downs; ++i)
                vx1::posix::run_and_wait({"xdotool", "key", "Down"});
            vx1::posix::run_and_wait({"xdotool", "key", "Return"});
            std::this_thread::sleep_for(300ms);
        }
        click_at(50, 24); // OK
        if (steps.question.empty())
            return wait_for([&] { return windows() == 0; }, 5s);
        // The question is a second window of the dialog.
        if (!wait_for([&] { return windows() >= 2; }, 5s))
            return false;
        std::this_thread::sleep_for(300ms);
        vx1::posix::run_and_wait({"xdotool", "key", steps.question == "replace" ? "Return" : "Escape"});
        if (steps.question == "cancel") {
            // Back in the chooser, which is still open.
            if (!wait_for([&] { return windows() == 1; }, 5s))
                return false;
            if (steps.then_cancel) {
                vx1::posix::run_and_wait({"xdotool", "windowfocus", "--sync", chooser});
                click_at(140, 24); // Cancel
            }
        }
        return wait_for([&] { return windows() == 0; }, 5s);
    }

    // Clicks the export button and runs the editor until the export is done
    // while the user plays the dialog.
    bool export_lut(const user_steps& steps)
    {
        std::atomic<bool> played{false};
        std::thread user([&] { played = play(steps); });
        click(toolbar()->get_lut_export_button());
        // The export runs at the toolbar's next tick and returns when the dialog ends.
        step(10);
        user.join();
        step(2);
        return played;
    }

    fs::path out() const { return root.path() / "out"; }
};

TEST_F(LutExportDialog, TheChosenTypeDecidesAndTheQuestionIsAboutTheFileWritten)
{
    fs::create_directories(out());
    write_file(out() / "look.3dl", "an older 3DL file");
    write_file(out() / "plain", "a file without extension");

    // "look" with "3DL LUT" chosen is look.3dl, which exists: the question
    // comes, and Cancel leaves the user in the dialog; then the dialog is
    // cancelled and nothing is written.
    ASSERT_TRUE(export_lut({(out() / "look").string(), 1, "cancel", true}));
    EXPECT_EQ(read_file(out() / "look.3dl"), "an older 3DL file");
    EXPECT_FALSE(fs::exists(out() / "look.cube"));
    EXPECT_FALSE(fs::exists(out() / "look"));

    // Replace: the 3DL file of the current table takes its place.
    ASSERT_TRUE(export_lut({(out() / "look").string(), 1, "replace"}));
    const std::string written = read_file(out() / "look.3dl");
    EXPECT_NE(written, "an older 3DL file");
    EXPECT_EQ(written.find("LUT_3D_SIZE"), std::string::npos) << "3DL, not Cube content";
    EXPECT_FALSE(fs::exists(out() / "look.cube"));

    // "plain" exists, "plain.cube" does not: nothing is asked, the Cube file
    // is written beside the file of the typed name, which stays.
    ASSERT_TRUE(export_lut({(out() / "plain").string(), 0, ""}));
    EXPECT_NE(read_file(out() / "plain.cube").find("LUT_3D_SIZE 17"), std::string::npos);
    EXPECT_EQ(read_file(out() / "plain"), "a file without extension");

    // The Cube ending typed in capitals while "3DL LUT" is shown names a Cube
    // file: no second extension.
    ASSERT_TRUE(export_lut({(out() / "shout.CUBE").string(), 1, ""}));
    EXPECT_NE(read_file(out() / "shout.CUBE").find("LUT_3D_SIZE 17"), std::string::npos);
    EXPECT_FALSE(fs::exists(out() / "shout.CUBE.3dl"));
    EXPECT_TRUE(boxes().empty()) << "no message box on the way";
}

} // namespace
