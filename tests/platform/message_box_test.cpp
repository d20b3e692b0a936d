/*
 * Tests the message boxes the utilities show on POSIX systems. A test hook takes the place of the
 * real box, records each request and returns a scripted button index, or nothing for a box that
 * could not be shown. Through it the tests check which buttons the two labels produce and what
 * answer each press gives. Further tests check the zenity command line built for a request, the
 * fallback to standard error when no box can be shown, and the locale variables handed to the
 * dialog helper.
 */
#include "framework/posix/dialog_environment.h"
#include "framework/posix/message_box.h"
#include "framework/posix/x11_display.h"
#include "framework/utils.h"
#include "scoped_env.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

using vx1::posix::message_box_request;

// Records every box shown and presses the scripted button.
class ScriptedBoxes : public ::testing::Test {
protected:
    // Installs the recording hook and keeps the one it replaces, which TearDown puts back so later
    // tests see the hook as it was.
    void SetUp() override
    {
        previous_ = vx1::posix::set_message_box_hook_for_tests(
            [this](const message_box_request& r) {
                shown.push_back(r);
                return press;
            });
    }
    void TearDown() override { vx1::posix::set_message_box_hook_for_tests(previous_); }

    std::vector<message_box_request> shown;
    // Empty: the box could not be shown.
    std::optional<std::size_t> press = 0;

private:
    vx1::posix::message_box_hook previous_;
};

struct box_case {
    const char* first;
    const char* second;
    std::vector<std::string> buttons;
    std::optional<std::size_t> pressed;
    bool result;
};

TEST_F(ScriptedBoxes, ButtonsAndAnswersFollowTheLabels)
{
    // A first label of exactly "OK" with an empty second gives a one-button box that answers true
    // for any press or none. Every other pair gives two buttons, even with an empty second label,
    // and only index 0 answers true.
    const box_case cases[] = {
        {"OK", "", {"OK"}, 0, true},
        // The plain OK box answers true whatever happened to it.
        {"OK", "", {"OK"}, 1, true},
        {"OK", "Cancel", {"OK", "Cancel"}, 0, true},
        {"OK", "Cancel", {"OK", "Cancel"}, 1, false},
        {"Yes", "No", {"Yes", "No"}, 0, true},
        {"Yes", "No", {"Yes", "No"}, 1, false},
        // Only the exact "OK" makes the one-button box.
        {"ok", "", {"ok", ""}, 0, true},
        {"ok", "", {"ok", ""}, 1, false},
        {"Save", "", {"Save", ""}, 1, false},
        // A box that could not be shown: the plain OK box still answers true,
        // a question is not a yes.
        {"OK", "", {"OK"}, std::nullopt, true},
        {"OK", "Cancel", {"OK", "Cancel"}, std::nullopt, false},
        {"Yes", "No", {"Yes", "No"}, std::nullopt, false},
        {"ok", "", {"ok", ""}, std::nullopt, false},
    };
    for (const box_case& c : cases) {
        shown.clear();
        // The hook reads press when the box is shown, so it is set before each call.
        press = c.pressed;
        const bool result =
            vx1::get_utils()->show_message_box(nullptr, "Caption", "Text", c.first, c.second);
        SCOPED_TRACE(std::string(c.first) + "/" + c.second + " pressing " +
                     (c.pressed ? std::to_string(*c.pressed) : std::string("nothing")));
        // Exactly one box per call, with caption and text unchanged.
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].caption, "Caption");
        EXPECT_EQ(shown[0].text, "Text");
        EXPECT_EQ(shown[0].buttons, c.buttons);
        EXPECT_EQ(result, c.result);
    }
}

TEST_F(ScriptedBoxes, OkBoxWithSecondLabelAsksAQuestion)
{
    // With an empty label only OK is shown; with a label the box becomes a two-button question
    // whose second button answers false.
    press = 0;
    EXPECT_TRUE(vx1::get_utils()->show_ok_message_box(nullptr, "Export", "Overwrite?", ""));
    press = 1;
    EXPECT_FALSE(vx1::get_utils()->show_ok_message_box(nullptr, "Export", "Overwrite?", "Abbrechen"));
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].buttons, std::vector<std::string>{"OK"});
    EXPECT_EQ(shown[1].buttons, (std::vector<std::string>{"OK", "Abbrechen"}));
}

TEST_F(ScriptedBoxes, LaterBoxesShowTheirOwnLongerLabelsInFull)
{
    // The short labels of the first box must not cut or limit the labels of the second.
    vx1::get_utils()->show_message_box(nullptr, "c", "t", "A", "B");
    const std::string long_first = "Replace the existing preset with this one";
    const std::string long_second = "Keep the existing preset and stop here";
    vx1::get_utils()->show_message_box(nullptr, "c", "t", long_first, long_second);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].buttons, (std::vector<std::string>{long_first, long_second}));
}

TEST_F(ScriptedBoxes, TextsAreShownUpToTheirFirstNulWithBadBytesReplaced)
{
    // The caption is cut at its embedded NUL; the bytes after "Gr" in the text are not valid
    // UTF-8, so each must be replaced rather than passed through.
    const std::string with_nul("Visible\0hidden", 14);
    const std::string bad_utf8 = "Gr\xfc\xdf";
    vx1::get_utils()->show_message_box(nullptr, with_nul, bad_utf8, "Ja", "Nein");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, "Visible");
    EXPECT_EQ(shown[0].text.substr(0, 2), "Gr");
    EXPECT_EQ(shown[0].text.find('\xfc'), std::string::npos);
    EXPECT_NE(shown[0].text.find("\xef\xbf\xbd"), std::string::npos) << "U+FFFD stands for bad bytes";
}

TEST(ZenityArguments, EveryTextTravelsAsPartOfOneArgument)
{
    // Each caption, text and label is joined to its option name with '=', so a leading "--",
    // markup or shell text cannot become an option or a command. --no-markup keeps the text
    // literal, and the parent 0x2a00007 is passed to --attach in decimal, 44040199, together with
    // --modal.
    message_box_request question;
    question.caption = "--help";
    question.text = "<b>5 & 6</b> $(rm -rf x) \\n";
    question.buttons = {"--ok", "Nein"};
    question.parent = reinterpret_cast<vx1::native_window_handle>(std::uintptr_t{0x2a00007});
    EXPECT_EQ(vx1::posix::zenity_arguments(question),
              (std::vector<std::string>{"zenity", "--question", "--title=--help",
                                        "--text=<b>5 & 6</b> $(rm -rf x) \\n", "--no-markup",
                                        "--ok-label=--ok", "--cancel-label=Nein", "--modal",
                                        "--attach=44040199"}));

    // A one-button OK box without a parent becomes a --warning with no label options and neither
    // --modal nor --attach.
    message_box_request warning;
    warning.caption = "Huedial";
    warning.text = "Done.";
    warning.buttons = {"OK"};
    EXPECT_EQ(vx1::posix::zenity_arguments(warning),
              (std::vector<std::string>{"zenity", "--warning", "--title=Huedial", "--text=Done.",
                                        "--no-markup"}));
}

// A box that cannot be shown goes to standard error: the plain OK box answers
// true, a question answers false.
struct unshown_answers {
    bool ok_box;
    bool question;
    std::string err;
};

// Shows one plain OK box and one two-label question while stderr is captured, so both fallbacks
// can be checked together.
unshown_answers ask_unshown()
{
    unshown_answers a;
    ::testing::internal::CaptureStderr();
    a.ok_box = vx1::get_utils()->show_ok_message_box(nullptr, "Preset", "Preset saved.", "");
    a.question =
        vx1::get_utils()->show_message_box(nullptr, "Theme import", "Import failed.", "Retry", "Give up");
    a.err = ::testing::internal::GetCapturedStderr();
    return a;
}

void expect_unshown(const unshown_answers& a)
{
    EXPECT_TRUE(a.ok_box);
    EXPECT_FALSE(a.question) << "a question nobody saw is not a yes";
    // The fallback text must hold the caption, the text and each button label inside square
    // brackets.
    for (const char* part : {"Preset saved.", "Theme import", "Import failed.", "[Retry]", "[Give up]"})
        EXPECT_NE(a.err.find(part), std::string::npos) << part << " in " << a.err;
}

TEST(UnshownBoxes, WithoutADisplay)
{
    // Without DISPLAY no box can be shown.
    platform_test::scoped_env no_display("DISPLAY", std::nullopt);
    expect_unshown(ask_unshown());
}

// With a display, zenity missing or ending with a status other than its two
// buttons' (5 is its time-out, 255 an error) leaves the box unshown.
TEST(UnshownBoxes, WithoutZenityOrWhenZenityFails)
{
    if (!vx1::posix::x_display_available())
        GTEST_SKIP() << "needs an X server";
    // A PATH holding only this folder, still empty, leaves zenity impossible to find.
    platform_test::temp_folder bin("huedial-zenity");
    {
        platform_test::scoped_env path("PATH", bin.str());
        SCOPED_TRACE("no zenity");
        expect_unshown(ask_unshown());
    }
    for (int status : {5, 255}) {
        SCOPED_TRACE("zenity ends with " + std::to_string(status));
        const std::filesystem::path ran = bin / "ran";
        std::filesystem::remove(ran);
        {
            std::ofstream script(bin / "zenity");
            // The script written as zenity logs its first argument and exits with the given
            // status. The log then shows that zenity was started for both boxes, once with
            // --warning and once with --question, before its status made them count as unshown.
            script << "#!/bin/sh\necho \"$1\" >> '" << ran.string() << "'\nexit " << status << "\n";
        }
        // owner_all makes the script executable for the user running the test.
        std::filesystem::permissions(bin / "zenity", std::filesystem::perms::owner_all);
        platform_test::scoped_env path("PATH", bin.str());
        expect_unshown(ask_unshown());
        std::ifstream log(ran);
        std::string first, second;
        std::getline(log, first);
        std::getline(log, second);
        EXPECT_EQ(first, "--warning");
        EXPECT_EQ(second, "--question");
    }
}

// What the dialog helper's locale variables become: an installed UTF-8
// character type whatever the caller's, the language for messages kept
// wherever it is installed. "qq_QQ.UTF-8" is installed nowhere.
TEST(DialogEnvironment, TheHelperGetsAnInstalledUtf8CharacterType)
{
    // An uninstalled value is dropped, and LC_CTYPE=C.UTF-8 is added when the caller's character
    // type is not UTF-8. Where LC_ALL is set, the variables it overrides are dropped, and an
    // installed LC_ALL value is carried over as LANG.
    const struct {
        const char* name;
        std::vector<std::string> caller, helper;
    } cases[] = {
        {"UTF-8 already", {"PATH=/bin", "LANG=C.UTF-8"}, {"PATH=/bin", "LANG=C.UTF-8"}},
        {"UTF-8 from LC_ALL", {"LANG=C", "LC_ALL=C.UTF-8"}, {"LANG=C", "LC_ALL=C.UTF-8"}},
        {"no locale", {"PATH=/bin"}, {"PATH=/bin", "LC_CTYPE=C.UTF-8"}},
        {"plain C", {"LANG=C", "LANGUAGE=de"}, {"LANG=C", "LANGUAGE=de", "LC_CTYPE=C.UTF-8"}},
        {"messages kept", {"LANG=POSIX", "LC_MESSAGES=C.UTF-8"},
         {"LANG=POSIX", "LC_MESSAGES=C.UTF-8", "LC_CTYPE=C.UTF-8"}},
        {"not installed", {"LANG=qq_QQ.UTF-8", "LC_MESSAGES=C"}, {"LC_MESSAGES=C", "LC_CTYPE=C.UTF-8"}},
        {"one category not installed", {"LANG=C.UTF-8", "LC_TIME=qq_QQ.UTF-8"}, {"LANG=C.UTF-8"}},
        {"LC_ALL over LC_CTYPE", {"LC_ALL=C", "LC_CTYPE=C.UTF-8", "LC_NUMERIC=C.UTF-8"},
         {"LANG=C", "LC_CTYPE=C.UTF-8"}},
        {"LC_ALL not installed", {"LC_ALL=qq_QQ.UTF-8", "LANG=C.UTF-8"}, {"LC_CTYPE=C.UTF-8"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<const char*> caller;
        for (const std::string& entry : c.caller)
            caller.push_back(entry.c_str());
        // The caller's environment is given as a null-terminated array of "NAME=value" strings,
        // the form environ uses.
        caller.push_back(nullptr);
        std::vector<std::string> helper = vx1::posix::dialog_environment(caller.data());
        std::vector<std::string> expected = c.helper;
        // Both sides are sorted, since only the set of variables is checked, not their order.
        std::sort(helper.begin(), helper.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(helper, expected);
    }
}

} // namespace
