// The save dialog helper's decisions that need no screen: the name of the
// file it writes, and what it and the editor say to each other.
#include "platform/vstgui/posix/save_dialog/save_dialog_protocol.h"
#include "platform/vstgui/posix/save_dialog/save_file_name.h"

#include <gtest/gtest.h>

namespace {

using namespace VSTGUI::save_dialog;

// One name case: the path as typed, the extension of the type shown in the dialog, and the path
// expected on disk.
struct name_case {
    const char* typed;
    const char* chosen; // the extension of the type shown
    const char* written;
};

TEST(SaveDialog, TheTypeShownDecidesTheExtensionOfANameTypedWithoutOne)
{
    const std::vector<std::string> offered{"cube", "3dl"};
    // Only a trailing extension that is an offered one counts, in any letter case. ".txt" gets the
    // shown extension added, "lookcube" has no dot, a trailing dot gives two dots, a folder named
    // with ".cube" does not count, and an empty shown extension adds nothing.
    const name_case cases[] = {
        {"/tmp/look", "3dl", "/tmp/look.3dl"},
        {"/tmp/look", "cube", "/tmp/look.cube"},
        // An offered extension typed is kept, whatever type is shown.
        {"/tmp/look.cube", "3dl", "/tmp/look.cube"},
        {"/tmp/look.3dl", "cube", "/tmp/look.3dl"},
        // An offered extension typed in capitals or mixed case is one too.
        {"/tmp/look.CUBE", "3dl", "/tmp/look.CUBE"},
        {"/tmp/look.3Dl", "cube", "/tmp/look.3Dl"},
        {"/tmp/lookcube", "3dl", "/tmp/lookcube.3dl"},
        {"/tmp/look.txt", "cube", "/tmp/look.txt.cube"},
        {"/tmp/look.", "cube", "/tmp/look..cube"},
        {"/tmp/my.cube.d/look", "3dl", "/tmp/my.cube.d/look.3dl"},
        {"/tmp/look", "", "/tmp/look"},
    };
    for (const name_case& c : cases)
        EXPECT_EQ(save_file_name(c.typed, offered, c.chosen), c.written) << c.typed << " with " << c.chosen;
}

// Texts with spaces, newlines, quotes, colons and commas, and a title that looks like an option,
// must come back unchanged after request_arguments and parse_request.
TEST(SaveDialog, TheRequestCrossesWholeWhateverItsTextsHold)
{
    request r;
    r.title = "LUT exportieren --attach=1";
    r.start = "/home/u/Mein Ordner\n/look";
    r.parent = 0x2e00007;
    r.types = {{"Cube LUT", {"cube"}}, {"3DL: LUT, \"fein\"", {"3dl"}}, {"All supported types", {"cube", "3dl"}}};
    const std::vector<std::string> arguments = request_arguments(r);
    for (const std::string& argument : arguments)
        EXPECT_EQ(argument.rfind("--", 0), 0u) << "one option an argument: " << argument;
    request back;
    std::string error;
    ASSERT_TRUE(parse_request(arguments, back, error)) << error;
    EXPECT_EQ(back.title, r.title);
    EXPECT_EQ(back.start, r.start);
    EXPECT_EQ(back.parent, r.parent);
    ASSERT_EQ(back.types.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(back.types[i].name, r.types[i].name);
        EXPECT_EQ(back.types[i].extensions, r.types[i].extensions);
    }
}

TEST(SaveDialog, ArgumentsItDoesNotUnderstandAreRefused)
{
    // Each argument is tried alone and must fail with a message. They include a bare word, attach
    // values that are empty, zero, not all digits or negative, and type texts whose extension part
    // is missing, empty, dotted, wildcarded or holds a slash.
    const char* refused[] = {
        "--save", "look.cube", "--attach=", "--attach=0", "--attach=12abc", "--attach=-5",
        "--type=Cube LUT", "--type=:Cube LUT", "--type=cube,:Cube", "--type=.cube:Cube", "--type=c*be:Cube",
        "--type=cu/be:Cube",
    };
    for (const char* argument : refused) {
        request r;
        std::string error;
        EXPECT_FALSE(parse_request({argument}, r, error)) << argument;
        EXPECT_FALSE(error.empty()) << argument;
    }
}

TEST(SaveDialog, TheAnswerIsTheTypeShownAndThePathWhole)
{
    answer a{1, "/tmp/new\nline/look.3dl"};
    answer back;
    // The 3 is the number of types offered, so type 1 is in range. The newline inside the path
    // survives the round trip.
    ASSERT_TRUE(parse_answer(format_answer(a), 3, back));
    EXPECT_EQ(back.type, 1u);
    EXPECT_EQ(back.path, a.path);

    // Refused: empty text, no newline, no path, a type that is not a number, type 3 when only 0..2
    // exist, a negative type, and a path holding a NUL, where the length 10 keeps the "\0b" in the
    // string.
    const std::string broken[] = {"", "1", "1\n", "x\n/tmp/a", "3\n/tmp/a", "-1\n/tmp/a", std::string("0\n/tmp/a\0b", 10)};
    for (const std::string& text : broken)
        EXPECT_FALSE(parse_answer(text, 3, back)) << text;
    EXPECT_TRUE(parse_answer("0\n/tmp/a", 0, back)) << "a dialog without types answers type 0";
}

} // namespace
