// The scripted user: a script file named by the environment drives an
// offscreen frame opened on a window surface, one step per idle pass.
#include "frame_fixture.h"
#include "platform/vstgui/offscreen/scripted_user.h"
#include "platform/vstgui/platform/iplatformbitmap.h"
#include "support/scoped_env.h"
#include "support/temp_folder.h"

#include <fstream>
#include <iterator>
#include <sstream>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vstgui_test {
namespace {

using Events = std::vector<std::string>;
using Kind = ScriptStep::Kind;

// The name "s.txt" is what every parse error message starts with.
ParsedScript parse(const std::string& text)
{
    std::istringstream in(text);
    return parseEditorScript(in, "s.txt");
}

TEST(EditorScript, EveryCommandReadsIntoItsStep)
{
    // The comment line and the blank line give no steps. The CRLF ending and the spaces around
    // "click" are accepted, so nine commands give nine steps.
    const ParsedScript s = parse("# a session\n"
                                 "\n"
                                 "wait 3\r\n"
                                 "  click 10 20  \n"
                                 "drag 1 2 300 400\n"
                                 "wheel 5 6 -2\n"
                                 "key Return\n"
                                 "key a\n"
                                 "type Warm ü #2\n"
                                 "screenshot /tmp/a b.png\n"
                                 "close");
    ASSERT_EQ(s.error, "");
    ASSERT_EQ(s.steps.size(), 9u);
    const std::vector<Kind> kinds = {Kind::kWait, Kind::kClick, Kind::kDrag, Kind::kWheel,     Kind::kKey,
                                     Kind::kKey,  Kind::kType,  Kind::kScreenshot, Kind::kClose};
    for (std::size_t i = 0; i < kinds.size(); ++i)
        EXPECT_EQ(s.steps[i].kind, kinds[i]) << i;
    EXPECT_EQ(s.steps[0].count, 3);
    EXPECT_EQ(s.steps[1].from, CPoint(10, 20));
    EXPECT_EQ(s.steps[2].from, CPoint(1, 2));
    EXPECT_EQ(s.steps[2].to, CPoint(300, 400));
    EXPECT_EQ(s.steps[3].distance, -2.f);
    EXPECT_EQ(s.steps[4].key.virt, VKEY_RETURN);
    EXPECT_EQ(s.steps[5].key.character, 'a');
    // A '#' inside a line is text, not the start of a comment.
    EXPECT_EQ(s.steps[6].text, "Warm ü #2") << "only whole lines are comments";
    // The screenshot file name is the rest of the line, spaces included.
    EXPECT_EQ(s.steps[7].text, "/tmp/a b.png");
}

TEST(EditorScript, ALineThatIsNoCommandRefusesTheWholeScript)
{
    // Each script must fail as a whole, with no steps at all, even when an earlier line was valid.
    // Each error must contain the expected fragment, and some fragments carry the file and line.
    struct Case {
        std::string script;
        std::string error;
    } cases[] = {
        {"click 1 2\njump 3 4\n", "s.txt line 2: unknown command \"jump\""},
        {"click 1\n", "s.txt line 1: click takes 2 numbers"},
        {"click 1 2 3\n", "s.txt line 1: click takes 2 numbers"},
        {"click 1.5 2\n", "s.txt line 1: \"1.5\" is not a whole number from 0 to 65535"},
        {"click 0x10 2\n", "\"0x10\" is not a whole number"},
        {"click -1 2\n", "\"-1\" is not a whole number"},
        {"click 1 2abc\n", "\"2abc\" is not a whole number"},
        {"click 99999999999999999999 1\n", "is not a whole number"},
        {"wait 0\n", "\"0\" is not a whole number from 1 to 100000"},
        {"wait\n", "wait takes 1 number"},
        {"wheel 1 2 101\n", "\"101\" is not a whole number from -100 to 100"},
        {"wheel -1 2 1\n", "\"-1\" is not a whole number from 0 to 65535"},
        {"key F13\n", "unknown key \"F13\""},
        {"key\n", "key takes one key name"},
        {"key a b\n", "key takes one key name"},
        {"type\n", "type takes a text"},
        {"screenshot\n", "screenshot takes a file name"},
        {"close now\n", "close takes nothing"},
        {"CLOSE\n", "unknown command \"CLOSE\""},
    };
    for (const Case& c : cases) {
        const ParsedScript s = parse(c.script);
        EXPECT_TRUE(s.steps.empty()) << c.script;
        EXPECT_NE(s.error.find(c.error), std::string::npos) << c.script << " gave: " << s.error;
    }
}

TEST(EditorScript, LinesAndLineLengthAreCapped)
{
    // A line of exactly kScriptMaxLineBytes, not counting its newline, is accepted. One byte more
    // is refused, and the message gives the limit as 4096.
    std::string longest(kScriptMaxLineBytes, ' ');
    longest.replace(0, 5, "close");
    EXPECT_EQ(parse(longest + "\n").error, "");
    EXPECT_EQ(parse(longest + " \n").error, "s.txt line 1: longer than 4096 bytes");

    std::string many;
    for (std::size_t i = 0; i < kScriptMaxLines; ++i)
        many += "# nothing\n";
    EXPECT_EQ(parse(many).error, "");
    EXPECT_EQ(parse(many + "wait 1\n").error, "s.txt line 10001: more than 10000 lines");
}

// A frame opened on a window surface while the script variable names a file.
class ScriptedFrame : public FrameTest {
protected:
    // Writes the script into the temporary folder and sets the variable only while open() runs,
    // since the scoped_env ends with play(). The script is therefore read when the frame opens.
    void play(const std::string& script, int w = 300, int h = 200)
    {
        script_path = (folder / "script.txt").string();
        std::ofstream(script_path) << script;
        huedial_test::scoped_env env(kEditorScriptVariable, script_path);
        open(w, h);
    }
    // Idle passes until the scripted user closes; the count of passes made.
    int run_until_closed(int most = 1000)
    {
        // The cap of most passes ends the loop even if the script never asks to close.
        int passes = 0;
        while (!surface_.close_requested && passes < most) {
            frame->idle();
            ++passes;
        }
        return passes;
    }

    huedial_test::temp_folder folder;
    std::string script_path;
};

TEST_F(ScriptedFrame, PlaysOneStepPerIdlePassThenCloses)
{
    const std::string shot = (folder / "shot.png").string();
    play("wait 2\n"
         "click 30 20\n"
         "drag 150 150 175 110\n"
         "click 230 20\n"
         "type Warm\n"
         "key Return\n"
         "wheel 60 70 3\n"
         "screenshot " + shot + "\n"
         "close\n"
         "click 30 20\n");
    Recorder rec;
    auto* kick = new CTextButton(CRect(10, 10, 60, 30), &rec, 1, "Go");
    auto* pad = new CXYPad(CRect(100, 100, 200, 200));
    pad->setListener(&rec);
    pad->setRoundRectRadius(0);
    auto* edit = new CTextEdit(CRect(200, 10, 290, 30), &rec, 3, "x");
    auto* slider = new CHorizontalSlider(CRect(10, 60, 110, 80), &rec, 4, 10, 100, nullptr, nullptr);
    frame->addView(kick);
    frame->addView(pad);
    frame->addView(edit);
    frame->addView(slider);

    // "wait 2" takes the first two passes without input.
    frame->idle();
    frame->idle();
    EXPECT_TRUE(rec.events.empty()) << "wait 2 is two passes without input";
    frame->idle();
    // The click at (30,20) falls on the button at 10..60 × 10..30, which reports 1 on press and 0
    // on release.
    EXPECT_EQ(rec.values, (std::vector<float>{1.f, 0.f})) << "the click pressed the kick button";
    rec.clear();
    frame->idle();
    float x, y;
    // The drag ends at (175,110) on the pad spanning 100..200. That gives x = (175-100)/100 = 0.75
    // and y = (110-100)/100 = 0.10.
    CXYPad::calculateXY(pad->getValue(), x, y);
    EXPECT_NEAR(x, 0.75f, 0.0011f);
    EXPECT_NEAR(y, 0.10f, 0.0011f);
    EXPECT_EQ(std::count(rec.events.begin(), rec.events.end(), "begin"), 1) << "one drag, one gesture";
    EXPECT_EQ(rec.events.back(), "end");
    // The six steps left take one pass each. The loop stops once close is requested, so the click
    // after "close" never plays.
    EXPECT_EQ(run_until_closed(), 6) << "click, type, key, wheel, screenshot, close: one pass each";
    EXPECT_EQ(edit->getText(), "Warm");
    // The wheel at (60,70) lies on the slider spanning 10..110 × 60..80.
    EXPECT_GT(slider->getValue(), 0.f) << "the wheel moved the slider";

    std::ifstream png(shot, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(png), {}};
    ASSERT_FALSE(bytes.empty());
    CPoint size;
    auto bitmap = IPlatformBitmap::createFromMemory(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    ASSERT_TRUE(bitmap);
    // The screenshot has the frame's size, 300x200.
    EXPECT_EQ(bitmap->getSize(), CPoint(300, 200));

    rec.clear();
    for (int i = 0; i < 3; ++i)
        frame->idle();
    // (The wheel's gesture may still end here: it ends on a timer.)
    EXPECT_EQ(std::count(rec.events.begin(), rec.events.end(), "value"), 0) << "no input after the close box";
    EXPECT_EQ(std::count(rec.events.begin(), rec.events.end(), "begin"), 0);
    // The wheel's gesture ends when the frame goes; its listener must still be there.
    frame->close();
    frame = nullptr;
}

TEST_F(ScriptedFrame, ARefusedScriptOnlyClosesAndSaysWhy)
{
    ::testing::internal::CaptureStderr();
    play("click 30 20\njump 3 4\n");
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("HUEDIAL_EDITOR_SCRIPT refused, the editor closes: " + script_path +
                        " line 2: unknown command \"jump\""),
              std::string::npos)
        << said;
    Recorder rec;
    frame->addView(new CTextButton(CRect(10, 10, 60, 30), &rec, 1, "Go"));
    // A refused script asks to close on the first pass.
    EXPECT_EQ(run_until_closed(), 1);
    EXPECT_TRUE(rec.events.empty());
}

TEST_F(ScriptedFrame, AScriptThatEndsWithoutCloseClosesAfterItsLastStep)
{
    play("click 30 20\n");
    Recorder rec;
    frame->addView(new CTextButton(CRect(10, 10, 60, 30), &rec, 1, "Go"));
    // One pass for the click and one more to close after the last step.
    EXPECT_EQ(run_until_closed(), 2);
    EXPECT_EQ(rec.values, (std::vector<float>{1.f, 0.f}));
}

// A FIFO or a folder named as the script is refused at once: in a child
// process, so that an open that waits shows as a failure, not as a hang.
TEST(EditorScript, AFifoOrAFolderIsRefusedWithoutWaiting)
{
    // Each case runs in a forked child, so an open() that blocks on the FIFO fails through the
    // alarm and not by hanging the test.
    huedial_test::temp_folder dir("huedial-script");
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    const struct {
        std::string path;
        const char* reason;
    } cases[] = {{(dir / "fifo").string(), "is not a regular file"}, {dir.str(), "is a folder"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const pid_t child = ::fork();
        if (child == 0) {
            ::alarm(10);
            ::setenv(kEditorScriptVariable, c.path.c_str(), 1);
            // stderr goes to /dev/null in the child. The check needs that to succeed (quiet) and
            // the error to match exactly.
            std::FILE* quiet = std::freopen("/dev/null", "w", stderr);
            const std::optional<ScriptedUser> user = ScriptedUser::fromEnvironment();
            // The child exits 0 only when a ScriptedUser was made and it carries exactly the
            // expected refusal.
            const bool refused = quiet && user && user->error() == c.path + ": cannot be opened (" + c.reason + ")";
            ::_exit(refused ? 0 : 1);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
}

TEST_F(FrameTest, AMissingScriptClosesAndAFrameWithoutTheVariablePlaysNothing)
{
    {
        // The missing file is reported while the frame opens, and the first idle pass requests the
        // close.
        huedial_test::scoped_env env(kEditorScriptVariable, "/nonexistent/script.txt");
        ::testing::internal::CaptureStderr();
        open(100, 100);
        EXPECT_NE(::testing::internal::GetCapturedStderr().find("/nonexistent/script.txt: cannot be opened"),
                  std::string::npos);
    }
    frame->idle();
    EXPECT_TRUE(surface_.close_requested);
    frame->close();

    // nullopt unsets the variable, so the second frame plays nothing and three passes leave it
    // open.
    huedial_test::scoped_env unset(kEditorScriptVariable, std::nullopt);
    open(100, 100);
    for (int i = 0; i < 3; ++i)
        frame->idle();
    EXPECT_FALSE(surface_.close_requested);
}

} // namespace
} // namespace vstgui_test
