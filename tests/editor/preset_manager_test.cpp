// Preset files on the real effect: the file format, the folder listing, the
// round trip into a fresh component and the files that must not load.
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <cstring>
#include <fstream>

#include <gtest/gtest.h>

#include "editor/preset_manager.h"
#include "framework/files/file_lock.h"
#include "framework/files/file_replacement.h"
#include "framework/utils.h"
#include "framework/parameter.h"
#include "tests/editor/preset_fixture.h"

#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vx1::test {
namespace {

namespace fs = std::filesystem;

// Cuts the text of the array after `key` out of text and returns it.
std::string take_array(std::string& text, const std::string& key, const std::string& marker)
{
    // A missing key returns an empty string and leaves the text unchanged.
    const std::size_t open = text.find("\"" + key + "\":[");
    if (open == std::string::npos)
        return {};
    // 4 skips the two quotes, the colon and the opening bracket around the key. For "plugin_state"
    // that is 12 + 4, so first points at the first number.
    const std::size_t first = open + key.size() + 4;
    const std::size_t close = text.find(']', first);
    std::string values = text.substr(first, close - first);
    // The numbers are replaced by the marker, so the rest of the file can be compared with the
    // golden text.
    text.replace(first, close - first, marker);
    return values;
}

TEST_F(preset_test, EffectPresetMatchesTheGoldenFile)
{
    const attached_effect attached = make_attached_effect();
    preset_manager presets(attached.component);
    ASSERT_EQ(presets.save_preset_file("golden", false), preset_saved);
    std::string written = read_text_file(preset_file("golden"));
    const std::string state = take_array(written, "plugin_state", "STATE");
    const std::string lut = take_array(written, "lut_points", "LUT");
    // Once the two arrays are replaced by STATE and LUT, the remaining text must match the golden
    // file byte for byte.
    EXPECT_EQ(written, read_golden_preset());

    std::string expected_state;
    // The state bytes are written as decimal numbers joined by commas, which is how the preset
    // stores them.
    for (const std::uint8_t byte : attached.component->get_state())
        expected_state += std::to_string(byte) + ',';
    expected_state.pop_back();
    EXPECT_TRUE(state == expected_state) << "the state bytes differ";

    // Red outermost, blue innermost, alpha left out, each value as C's "%f".
    const lut_data table = exported_table(*attached.effect);
    // 32 cells per edge make 32 * 32 * 32 cells with three numbers each.
    ASSERT_EQ(table.edge_length, 32u);
    std::string expected_lut;
    char number[64];
    for (std::uint64_t r = 0; r < 32; ++r)
        for (std::uint64_t g = 0; g < 32; ++g)
            for (std::uint64_t b = 0; b < 32; ++b) {
                const tColorARGB& cell = table.get_cell(r, g, b);
                for (const float v : {cell.r, cell.g, cell.b}) {
                    // "%f" writes six decimals, so 0.5 becomes "0.500000,"; pop_back then drops
                    // the last comma.
                    std::snprintf(number, sizeof number, "%f,", static_cast<double>(v));
                    expected_lut += number;
                }
            }
    expected_lut.pop_back();
    EXPECT_TRUE(lut == expected_lut) << "the LUT values differ";
}

TEST_F(preset_test, SavedPresetLoadsIntoAFreshComponent)
{
    const attached_effect source = make_attached_effect();
    // The theme is selected so that the round trip must also carry the current theme's uid,
    // checked below.
    add_to_collection(make_test_theme(0x51, "Saved theme", 1, {0.f, 120.f, 240.f}));
    source.effect->select_theme(0x51);
    set_float(source, "Hue", 25.f);
    set_float(source, "Angle", 200.f);
    set_bool(source, "Global Bypass", true);
    preset_manager(source.component).save_preset_file("round trip", false);

    const attached_effect fresh = make_attached_effect();
    preset_manager presets(fresh.component);
    std::string message;
    EXPECT_FALSE(presets.read_preset_state(presets.get_preset_path("round trip"), message)) << message;
    ASSERT_TRUE(presets.load_preset_file(presets.get_preset_path("round trip")));
    // Every parameter of the source is found by id in the fresh component and compared byte for
    // byte.
    for (int i = 0; i < source.component->get_parameter_count(); ++i) {
        const auto expected = source.component->get_parameter_by_index(i);
        const auto loaded = fresh.component->get_parameter_by_id(expected->get_id());
        ASSERT_TRUE(loaded);
        const tParameterValue a = loaded->get_value(), b = expected->get_value();
        EXPECT_EQ(std::memcmp(&a.value, &b.value, sizeof(tParameterData)), 0)
            << expected->get_name();
    }
    EXPECT_EQ(fresh.effect->get_current_theme_uid(), 0x51u);
    // Setting "Global Bypass" on the source shows up as the fresh component's bypass.
    EXPECT_TRUE(fresh.component->get_bypass());
}

TEST_F(preset_test, ExistingPresetIsNotOverwrittenWithoutTheFlag)
{
    const attached_effect attached = make_attached_effect();
    preset_manager presets(attached.component);
    write_file(preset_file("kept"), "old");
    // Without the overwrite flag, an existing file gives preset_exists and keeps its contents;
    // with the flag it is replaced.
    EXPECT_EQ(presets.save_preset_file("kept", false), preset_exists);
    EXPECT_EQ(read_text_file(preset_file("kept")), "old");
    EXPECT_EQ(presets.save_preset_file("kept", true), preset_saved);
    EXPECT_NE(read_text_file(preset_file("kept")), "old");
}

TEST_F(preset_test, NamesThatLeaveTheFolderAreRefusedAndNothingIsWritten)
{
    const attached_effect attached = make_attached_effect();
    preset_manager presets(attached.component);
    // The parent of the preset folder is where a name such as "../victim" would point.
    const fs::path outside = preset_folder().parent_path();
    write_file(outside / "victim.json", "keep me");
    // The names step to the parent, use either separator, give an absolute path, or hold a NUL;
    // the three-byte string keeps the NUL inside the name.
    const std::vector<std::string> refused{"../victim", "..", "a/b", "a\\b", "..\\victim", "/tmp/x", std::string("a\0b", 3)};
    for (const std::string& name : refused) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(is_acceptable_preset_name(name));
        EXPECT_FALSE(stays_in_preset_folder(name));
        EXPECT_EQ(presets.save_preset_file(name, true), preset_not_written);
        presets.delete_preset_file(name);
    }
    EXPECT_EQ(read_text_file(outside / "victim.json"), "keep me");
    // A ".json" inside a name would be listed as another name.
    for (const std::string name : {"p.json", "my.jsonx", ".json", "a.json.b"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(is_acceptable_preset_name(name));
        EXPECT_TRUE(stays_in_preset_folder(name));
        EXPECT_EQ(presets.save_preset_file(name, true), preset_not_written);
    }
    // No refused name left a file in the folder.
    EXPECT_TRUE(fs::is_empty(preset_folder()));
    // Quotes, dots, non-ASCII letters, a ".js" ending and a bare "json" are all accepted.
    for (const std::string name : {"plain", "say \"hi\"", "dots.in.name", "Grün 2", "my.js", "json"})
        EXPECT_TRUE(is_acceptable_preset_name(name)) << name;
}

// A name as long as the file system allows saves, lists and loads (its
// temporary file included); one byte more, or only blanks, is refused before
// anything is written.
TEST_F(preset_test, NamesUpToTheFileNameLimitSaveAndLongerOrBlankOnesAreRefused)
{
    const attached_effect attached = make_attached_effect();
    preset_manager presets(attached.component);
    std::string umlauts;
    // Each 'ä' is two bytes in UTF-8, so 125 of them make 250 bytes. The limit is counted in
    // bytes, not characters.
    for (int i = 0; i < 125; ++i)
        umlauts += "\xc3\xa4";
    // Each name is 250 bytes, and with ".json" the file name is 255 bytes. The third one ends in a
    // non-blank after a space.
    for (const std::string& name : {std::string(250, 'n'), umlauts, std::string(248, 'n') + " x"}) {
        SCOPED_TRACE(name.size());
        ASSERT_TRUE(is_acceptable_preset_name(name));
        std::string reason;
        ASSERT_EQ(presets.save_preset_file(name, false, &reason), preset_saved) << reason;
        std::vector<std::string> names;
        ASSERT_TRUE(presets.fill_preset_menu(names));
        // The listing holds exactly the saved name, so the save left no temporary file behind.
        EXPECT_EQ(names, std::vector<std::string>{name});
        EXPECT_TRUE(presets.load_preset_file(presets.get_preset_path(name)));
        // Deleting the file lets the next name's listing start empty.
        EXPECT_TRUE(presets.delete_preset_file(name));
    }
    // One byte over 250, in either script, is refused, and so are names made only of spaces, tabs
    // or line breaks.
    for (const std::string& name : {std::string(251, 'n'), umlauts + "n", std::string(" "), std::string(" \t "),
                                    std::string("\r\n")}) {
        SCOPED_TRACE(name.size());
        EXPECT_FALSE(is_acceptable_preset_name(name));
        EXPECT_EQ(presets.save_preset_file(name, true), preset_not_written);
    }
    EXPECT_TRUE(fs::is_empty(preset_folder()));
}

TEST_F(preset_test, NameWithQuotesRoundTripsThroughTheFileName)
{
    const attached_effect attached = make_attached_effect();
    preset_manager presets(attached.component);
    ASSERT_EQ(presets.save_preset_file("say \"hi\"", false), preset_saved);
    std::vector<std::string> names;
    ASSERT_TRUE(presets.fill_preset_menu(names));
    EXPECT_EQ(names, std::vector<std::string>{"say \"hi\""});
    EXPECT_TRUE(presets.load_preset_file(presets.get_preset_path(names[0])));
}

TEST_F(preset_test, ListingTakesFilesEndingInDotJson)
{
    const attached_effect attached = make_attached_effect();
    preset_manager presets(attached.component);
    write_file(preset_file("a"), small_preset());
    write_file(preset_folder() / "b.json.bak", small_preset());
    write_file(preset_folder() / "c.txt", small_preset());
    write_file(preset_folder() / ".json", small_preset());
    // A save in progress writes a temporary file of this form.
    write_file(preset_folder() / ".d.json.huedial-AbCd1234", small_preset());
    // Saved by an older version under the name "p.json".
    write_file(preset_folder() / "p.json.json", small_preset());
    std::vector<std::string> names;
    ASSERT_TRUE(presets.fill_preset_menu(names));
    std::sort(names.begin(), names.end());
    // ".json" lists as the empty name and "p.json.json" as "p.json". The files ending ".bak" or
    // ".txt" and the temporary file are not listed.
    EXPECT_EQ(names, (std::vector<std::string>{"", "a", "p.json"}));
    EXPECT_TRUE(presets.load_preset_file(presets.get_preset_path("a")));
    // Every listed name loads and can be deleted.
    EXPECT_TRUE(presets.load_preset_file(presets.get_preset_path("p.json")));
    presets.delete_preset_file("p.json");
    // Deleting by the listed name "p.json" removes the file p.json.json.
    EXPECT_FALSE(fs::exists(preset_folder() / "p.json.json"));
}

TEST_F(preset_test, PresetsAreListedInNameOrder)
{
    const attached_effect attached = make_attached_effect();
    preset_manager presets(attached.component);
    // Neither the order of creation nor its reverse is the name order.
    for (const char* name : {"b", "a", "c", "Z", "a2"})
        write_file(preset_file(name), small_preset());
    std::vector<std::string> names;
    ASSERT_TRUE(presets.fill_preset_menu(names));
    // Names are in byte order: the uppercase "Z" comes before the lowercase names, and "a" before
    // "a2".
    EXPECT_EQ(names, (std::vector<std::string>{"Z", "a", "a2", "b", "c"}));
}

TEST_F(preset_test, UnlistableFolderFails)
{
    const attached_effect attached = make_attached_effect();
    preset_manager presets(attached.component);
    fs::remove_all(preset_folder());
    std::vector<std::string> names{"stale"};
    // A folder that cannot be listed makes the call fail and empties the vector of its stale
    // entry.
    EXPECT_FALSE(presets.fill_preset_menu(names));
    EXPECT_TRUE(names.empty());
}

// Each case edits the small preset; none may load, and none changes a value:
// the whole file, state block included, is checked first.
struct broken_case {
    const char* what;
    const char* from;
    // The first occurrence of from in the good text is replaced with to.
    const char* to;
};

TEST_F(preset_test, BrokenPresetsDoNotLoadAndChangeNothing)
{
    const broken_case cases[] = {
        {"a state byte of 256", "\"plugin_state\":[115,", "\"plugin_state\":[256,"},
        {"a negative state byte", "\"plugin_state\":[115,", "\"plugin_state\":[-1,"},
        {"a fractional state byte", "\"plugin_state\":[115,", "\"plugin_state\":[1.5,"},
        {"a state byte as text", "\"plugin_state\":[115,", "\"plugin_state\":[\"1\","},
        {"a state size above the bytes", "\"plugin_state_size\":9", "\"plugin_state_size\":10"},
        {"a state size below the bytes", "\"plugin_state_size\":9", "\"plugin_state_size\":8"},
        {"a state size as text", "\"plugin_state_size\":9", "\"plugin_state_size\":\"9\""},
        {"a state size of 2^31 - 1", "\"plugin_state_size\":9", "\"plugin_state_size\":2147483647"},
        {"a state size as float", "\"plugin_state_size\":9", "\"plugin_state_size\":9.0"},
        {"no state", "\"plugin_state\":[", "\"other\":["},
        {"another product", "\"plugin_name\":\"Huedial\"", "\"plugin_name\":\"Other\""},
        {"a product name as number", "\"plugin_name\":\"Huedial\"", "\"plugin_name\":7"},
        {"a parameter count as text", "\"parameter_count\":1", "\"parameter_count\":\"1\""},
        {"a parameter count above the elements", "\"parameter_count\":1", "\"parameter_count\":2"},
        {"a parameter count of 0", "\"parameter_count\":1", "\"parameter_count\":0"},
        {"parameters as object", "\"parameters\":[", "\"parameters\":{\"x\":"},
        {"a parameter id as text", "\"param_id\":", "\"param_id\":\"1\",\"x\":"},
        {"a parameter name as number", "\"param_name\":\"Hue\"", "\"param_name\":5"},
        {"a continuous value as text", "\"param_value\":75.000000", "\"param_value\":\"0.75\""},
        {"an unescaped quote in a name", "\"param_name\":\"Hue\"", "\"param_name\":\"Hu\"e\""},
        {"a backslash escaping the closing quote", "\"param_name\":\"Hue\"", "\"param_name\":\"Hue\\\""},
        {"an unknown escape", "\"param_name\":\"Hue\"", "\"param_name\":\"H\\ue\""},
        {"a truncated file", "\n}", ""},
        // Well formed as JSON, but blocks the effect's own reader refuses.
        {"a state block with a wrong magic", "[115,49,", "[116,49,"},
        {"a state block promising more records than it holds", "118,99,0,0,0,0,", "118,99,255,255,255,127,"},
        {"a state block of 6 bytes", "\"plugin_state_size\":9,\n\t\"plugin_state\":[115,49,118,99,0,0,0,0,0]",
         "\"plugin_state_size\":6,\n\t\"plugin_state\":[115,49,118,99,0,0]"},
    };
    const attached_effect attached = make_attached_effect();
    preset_manager presets(attached.component);
    const std::string good = small_preset();
    // Angle is set once and never appears in the small preset, so a failed load must not move it.
    set_float(attached, "Angle", 33.f);
    for (const broken_case& c : cases) {
        SCOPED_TRACE(c.what);
        // The assertion makes sure each edit really lands, so no case passes on the good text.
        const std::size_t at = good.find(c.from);
        ASSERT_NE(at, std::string::npos);
        std::string text = good;
        text.replace(at, std::strlen(c.from), c.to);
        write_file(preset_file("broken"), text);
        // Hue is reset before each case, so a load that ran even partly would show up as 75.
        set_float(attached, "Hue", 12.5f);
        EXPECT_FALSE(presets.load_preset_file(presets.get_preset_path("broken")));
        EXPECT_FLOAT_EQ(get_float(attached, "Hue"), 12.5f);
        EXPECT_FLOAT_EQ(get_float(attached, "Angle"), 33.f);
    }
    // The unedited text loads, so every failure above comes from its own edit.
    write_file(preset_file("good"), good);
    EXPECT_TRUE(presets.load_preset_file(presets.get_preset_path("good")));
    EXPECT_FLOAT_EQ(get_float(attached, "Hue"), 75.f);
}

// Something other than a regular file under a preset's name is neither read
// nor written into, and nothing waits on it (in a child, so that a wait
// shows as a failure rather than a hang).
TEST_F(preset_test, AFifoNamedLikeAPresetNeverHoldsTheEditor)
{
    const attached_effect attached = make_attached_effect();
    preset_manager presets(attached.component);
    // A FIFO sits under the name pipe.json. Opening it to read or write would block while nothing
    // is on the other end.
    ASSERT_EQ(::mkfifo(preset_file("pipe").c_str(), 0600), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        ::alarm(10);
        std::string message;
        const bool as_expected = presets.save_preset_file("pipe", false) == preset_not_written &&
                                 presets.save_preset_file("pipe", true) == preset_not_written &&
                                 !presets.load_preset_file(presets.get_preset_path("pipe")) &&
                                 !presets.read_preset_state(presets.get_preset_path("pipe"), message);
        ::_exit(as_expected ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    // The FIFO is still there, so no save replaced it with a regular file.
    EXPECT_TRUE(fs::is_fifo(preset_file("pipe")));
}

TEST_F(preset_test, FilesAboveTheSizeCapAreNotRead)
{
    const attached_effect attached = make_attached_effect();
    preset_manager presets(attached.component);
    std::string text = small_preset();
    // The text is padded to exactly preset_file_size_limit bytes. This relies on small_preset
    // being shorter than the limit.
    text.resize(preset_file_size_limit, ' '); // trailing white space is still valid JSON
    write_file(preset_file("at cap"), text);
    EXPECT_TRUE(presets.load_preset_file(presets.get_preset_path("at cap")));
    // One byte past the limit and the file is refused.
    text += ' ';
    write_file(preset_file("above cap"), text);
    EXPECT_FALSE(presets.load_preset_file(presets.get_preset_path("above cap")));
}

TEST_F(preset_test, EscapedBackslashInANameReadsAsAnotherName)
{
    const attached_effect attached = make_attached_effect();
    preset_manager presets(attached.component);
    std::string text = small_preset();
    // In JSON "Hu\\e" reads as Hu\e, a name no parameter has.
    text.replace(text.find("\"Hue\""), 5, "\"Hu\\\\e\"");
    write_file(preset_file("other name"), text);
    set_float(attached, "Hue", 12.5f);
    EXPECT_TRUE(presets.load_preset_file(presets.get_preset_path("other name")));
    // Hue was 12.5 before and now equals its default: the load reset the parameters and skipped
    // the element it could not match.
    EXPECT_FLOAT_EQ(get_float(attached, "Hue"), get_parameter(attached, "Hue")->get_value().default_value.as_float)
        << "an element whose name matches no parameter is skipped; the reset gave the default";
}

TEST_F(preset_test, GoneComponentWritesAndReadsNothing)
{
    std::string path;
    {
        // The effect and its manager are destroyed at the end of this block, and only the file
        // path is kept.
        const attached_effect attached = make_attached_effect();
        preset_manager presets(attached.component);
        ASSERT_EQ(presets.save_preset_file("kept", false), preset_saved);
        path = presets.get_preset_path("kept");
    }
    const std::string before = read_text_file(path);
    std::shared_ptr<icomponent_v1> gone;
    // A weak_ptr made from an empty shared_ptr is already expired, so this manager has no
    // component to save or load.
    preset_manager presets{std::weak_ptr<icomponent_v1>(gone)};
    EXPECT_EQ(presets.save_preset_file("kept", true), preset_not_written);
    // The refused save left the earlier file unchanged.
    EXPECT_EQ(read_text_file(path), before);
    EXPECT_FALSE(presets.load_preset_file(path));
    std::string message;
    EXPECT_FALSE(presets.read_preset_state(path, message));
}

} // namespace
namespace {

int exclusive_locks = 0;
// Counts exclusive lock requests and passes every call on to flock, so locking still works while
// it counts.
int counting_lock(int descriptor, int operation)
{
    if (operation == LOCK_EX)
        ++exclusive_locks;
    return ::flock(descriptor, operation);
}

} // namespace

// A host killed while saving leaves its temporary file; the next listing of
// the folder removes it and says so, while another host's save in progress
// keeps its own.
TEST_F(preset_test, ListingRemovesWhatAKilledSaveLeftAndSparesALiveOne)
{
    const attached_effect attached = make_attached_effect();
    preset_manager presets(attached.component);
    const fs::path folder = preset_folder();
    write_file(preset_file("a"), small_preset());
    // Not a save's: the user's own, of names alike, and a save's temporary
    // name in the form older versions gave it.
    const std::vector<std::string> users = {".notes.txt", ".notes.json.20240101", ".d.json.Ab-d1234",
                                            ".d.json.AbCd1234", ".d.json.huedial-Ab-d1234", ".d.txt.huedial-AbCd1234"};
    for (const std::string& name : users)
        write_file(folder / name, "not ours");

    // Each save stops after its first bytes, its temporary file made.
    const auto start_save = [&](const std::string& name) {
        int ready[2];
        if (::pipe(ready) != 0)
            return pid_t(-1);
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::alarm(30);
            file_replacement file(folder / (name + ".json"), special_target::refuse, temporary_lock::held);
            if (!file.write("{", 1) || std::fflush(file.file()) != 0)
                ::_exit(1);
            (void)!::write(ready[1], "r", 1);
            for (;;)
                ::pause();
        }
        char byte = 0;
        // The parent waits for the child's byte, so the temporary file exists and is locked before
        // anything else runs.
        const bool started = ::read(ready[0], &byte, 1) == 1;
        ::close(ready[0]);
        ::close(ready[1]);
        return started ? pid : pid_t(-1);
    };
    // SIGKILL gives the child no chance to clean up, so its temporary file stays behind; waitpid
    // reaps the child.
    const auto stop = [](pid_t pid) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    };
    // A name at the length limit leaves a temporary name cut short.
    for (const std::string& name : {std::string("killed"), std::string(250, 'k')}) {
        // The 250-byte name shows that a temporary name cut short to fit the limit is still
        // recognised.
        const pid_t killed = start_save(name);
        ASSERT_GT(killed, 0);
        stop(killed);
    }
    const pid_t live = start_save("live");
    ASSERT_GT(live, 0);
    const auto temporaries = [&] {
        std::vector<std::string> found;
        for (const auto& entry : fs::directory_iterator(folder)) {
            const std::string name = entry.path().filename().string();
            // Only the first six characters are kept, because the rest of each temporary name
            // varies from run to run.
            if (name.starts_with(".k") || name.starts_with(".live.json."))
                found.push_back(name.substr(0, 6));
        }
        std::sort(found.begin(), found.end());
        return found;
    };
    EXPECT_EQ(temporaries(), (std::vector<std::string>{".kille", ".kkkkk", ".live."}));

    ::testing::internal::CaptureStderr();
    std::vector<std::string> names;
    // stderr is captured around the listing so its report can be compared exactly.
    const bool listed = presets.fill_preset_menu(names);
    const std::string errors = ::testing::internal::GetCapturedStderr();
    // The live save is stopped only after the listing, so its lock was held the whole time the
    // folder was listed.
    stop(live);
    ASSERT_TRUE(listed);
    EXPECT_EQ(names, std::vector<std::string>{"a"});
    // 2 counts the two killed saves. The live one was spared.
    EXPECT_EQ(errors, "Preset folder " + presets.get_preset_folder() +
                          ": removed 2 temporary file(s) of interrupted saves.\n");
    // Only the live save's temporary file remains.
    EXPECT_EQ(temporaries(), std::vector<std::string>{".live."});
    for (const std::string& name : users)
        EXPECT_TRUE(fs::exists(folder / name)) << name;

    // The save above stood for the preset manager's own: it locks the same way.
    exclusive_locks = 0;
    // replace_lock_call returns the old call, which is put back right after the save so no other
    // lock is counted.
    const files::lock_call previous = files::replace_lock_call(&counting_lock);
    const std::int32_t saved = presets.save_preset_file("saved", false);
    files::replace_lock_call(previous);
    EXPECT_EQ(saved, preset_saved);
    // A save takes exactly one exclusive lock, like the held lock in start_save.
    EXPECT_EQ(exclusive_locks, 1);
}

} // namespace vx1::test
