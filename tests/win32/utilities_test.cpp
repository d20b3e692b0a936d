// The utilities against their contracts, on Windows.
#include "framework/utils.h"
#include "framework/files/file_path.h"
#include "framework/win32/cutils_win32.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <knownfolders.h>
#include <shlobj.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using huedial_test::scoped_env;
using huedial_test::temp_folder;

// Dereferences get_utils() without a check, so each test assumes the framework hands back a
// utilities object.
vx1::iutils& utils() { return *vx1::get_utils(); }

// Takes the vector by value and sorts that copy, so listings in whatever order the file system
// gives can be compared with a fixed expected list.
std::vector<std::string> sorted(std::vector<std::string> v)
{
    std::sort(v.begin(), v.end());
    return v;
}

// Reads the whole file as raw bytes; a missing file yields an empty vector, which the resource
// test guards against with ASSERT_FALSE before comparing.
vx1::byte_vector file_bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return vx1::byte_vector(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A UTF-8 path as the file system takes it.
fs::path utf8_path(const std::string& text)
{
    // Building from a u8string makes the bytes count as UTF-8 rather than the narrow code page, so
    // a two-byte sequence in the test names becomes one character of the file name.
    return fs::path(std::u8string(text.begin(), text.end()));
}

// One resource name to look up and whether the lookup is expected to succeed.
struct spelling_case {
    const char* name;
    bool found;
};

TEST(Resources, FoundByNameInAnyCase)
{
    // Every mixed-case spelling of greeting.txt finds it, so the lookup ignores case; a missing
    // extension, an extra suffix, the empty name and module_only.txt are all expected to fail.
    const spelling_case cases[] = {
        {"Greeting.TXT", true},  {"greeting.txt", true}, {"GREETING.TXT", true},
        {"gReEtInG.tXt", true},  {"greeting", false},    {"greeting.txt.bak", false},
        {"", false},             {"module_only.txt", false},
    };
    // The expected bytes come from the data file of the same name, so the resource must hold
    // exactly that file's content.
    const vx1::byte_vector expected = file_bytes(std::string(WIN32_TEST_DATA_DIR) + "/greeting.txt");
    ASSERT_FALSE(expected.empty());
    for (const spelling_case& c : cases) {
        // Prefilled with two bytes, so the check below shows the output is replaced rather than
        // appended to, and emptied when the lookup fails.
        vx1::byte_vector out{0xAA, 0xBB};
        EXPECT_EQ(utils().load_resource_data(c.name, out), c.found) << c.name;
        EXPECT_EQ(out, c.found ? expected : vx1::byte_vector{}) << c.name;
    }
}

TEST(Resources, EmptyResourceIsFoundWithNoBytes)
{
    // Starts non-empty, so an empty result proves the bytes were cleared and not just left alone.
    vx1::byte_vector out{1};
    EXPECT_TRUE(utils().load_resource_data("EMPTY.BIN", out));
    EXPECT_TRUE(out.empty());
}

TEST(Resources, OnlyRawDataResourcesAreLookedAt)
{
    // The version resource exists under id 1, but not as raw data.
    vx1::byte_vector out;
    // A false result for a name that exists under another resource type shows that the search is
    // limited to the raw-data type.
    EXPECT_FALSE(utils().load_resource_data("#1", out));
    EXPECT_FALSE(utils().load_resource_data("isolation_manifest", out));
}

// Two files and one folder.
class ListedFolder : public ::testing::Test {
protected:
    // One ASCII file, one file whose name has a non-ASCII UTF-8 character, and one subfolder, so a
    // listing must separate files from folders and pass name bytes through unchanged.
    void SetUp() override
    {
        std::ofstream(tmp / "one.cube") << "x";
        std::ofstream(tmp.path() / utf8_path("zwei \xc3\x84.3dl")) << "y";
        fs::create_directory(tmp / "themes");
        // folder keeps the temporary path as a UTF-8 string, the form list_directory takes.
        folder = tmp.str();
    }
    temp_folder tmp;
    std::string folder;
};

TEST_F(ListedFolder, NamesGoToFoldersAndFilesWithDotEntries)
{
    // The stale entries show that a successful listing replaces the vectors' contents instead of
    // appending to them.
    std::vector<std::string> folders{"stale"}, files{"stale"};
    ASSERT_TRUE(utils().list_directory(folder, &folders, &files, false));
    // The dot entries are reported as folders, so the folder list holds . and .. besides the real
    // subfolder.
    EXPECT_EQ(sorted(folders), (std::vector<std::string>{".", "..", "themes"}));
    EXPECT_EQ(sorted(files), (std::vector<std::string>{"one.cube", "zwei \xc3\x84.3dl"}));
}

TEST_F(ListedFolder, FullPathsStartWithTheFolderAndABackslash)
{
    std::vector<std::string> folders, files;
    ASSERT_TRUE(utils().list_directory(folder, &folders, &files, true));
    // With full paths every name, the dot entries included, is joined to the folder by one
    // backslash.
    const std::string prefix = folder + "\\";
    EXPECT_EQ(sorted(files), (std::vector<std::string>{prefix + "one.cube", prefix + "zwei \xc3\x84.3dl"}));
    EXPECT_EQ(sorted(folders), (std::vector<std::string>{prefix + ".", prefix + "..", prefix + "themes"}));
}

TEST_F(ListedFolder, OnlyTheGivenVectorIsFilled)
{
    std::vector<std::string> files;
    // A null pointer for one kind skips it; the other kind is still filled and the call still
    // succeeds.
    ASSERT_TRUE(utils().list_directory(folder, nullptr, &files, false));
    EXPECT_EQ(sorted(files), (std::vector<std::string>{"one.cube", "zwei \xc3\x84.3dl"}));
    std::vector<std::string> folders;
    ASSERT_TRUE(utils().list_directory(folder, &folders, nullptr, false));
    EXPECT_EQ(sorted(folders), (std::vector<std::string>{".", "..", "themes"}));
}

TEST_F(ListedFolder, RefusedListingsLeaveNothingBehind)
{
    std::vector<std::string> folders{"stale"}, files{"stale"};
    // Asking for neither kind is refused even for an existing folder.
    EXPECT_FALSE(utils().list_directory(folder, nullptr, nullptr, false));
    EXPECT_FALSE(utils().list_directory("", &folders, &files, false));
    // The empty name is refused before the vectors are touched, while the missing folder below
    // clears both vectors before failing, so the two refusals leave different states.
    EXPECT_EQ(folders, std::vector<std::string>{"stale"}) << "an empty folder name touches nothing";
    EXPECT_FALSE(utils().list_directory(folder + "\\missing", &folders, &files, false));
    EXPECT_TRUE(folders.empty());
    EXPECT_TRUE(files.empty());
}

TEST(MakeDirectory, MakesOneLevelOnly)
{
    temp_folder tmp;
    const std::string made = tmp.str() + "\\Vorlagen \xc3\xa4";
    EXPECT_TRUE(utils().make_directory(made));
    EXPECT_TRUE(fs::is_directory(utf8_path(made)));
    // An existing folder gives false, the same result as a failure.
    EXPECT_FALSE(utils().make_directory(made)) << "it exists already";
    // Parents are not made: with no missing, the call fails and creates nothing, as the next check
    // confirms.
    EXPECT_FALSE(utils().make_directory(tmp.str() + "\\no\\parent"));
    EXPECT_FALSE(fs::exists(tmp / "no"));
    EXPECT_FALSE(utils().make_directory(""));
}

// The limit counts UTF-16 units with the terminator: 260 fit, 261 do not.
TEST(MakeDirectory, PathsOf261CharactersAreRefused)
{
    temp_folder tmp;
    const std::string base = tmp.str() + "\\";
    // A short base keeps the padding counts below positive.
    ASSERT_LT(base.size(), 100u);
    // For example a 40-character base gets 220 letters, 260 characters in all; with ASCII names
    // each character is one UTF-16 unit.
    const std::string fits = base + std::string(260 - base.size(), 'a');
    EXPECT_TRUE(utils().make_directory(fits));
    const std::string too_long = base + std::string(261 - base.size(), 'b');
    ASSERT_EQ(too_long.size(), 261u);
    EXPECT_FALSE(utils().make_directory(too_long));
    // Nothing is left behind for the refused path either.
    EXPECT_FALSE(fs::exists(too_long));
}

// The roaming folder as the system names it, whatever APPDATA says.
std::string roaming_app_data()
{
    // Starts null, so CoTaskMemFree, called on both outcomes, receives either the system's buffer
    // or null.
    wchar_t* folder = nullptr;
    std::string text;
    if (SUCCEEDED(::SHGetKnownFolderPath(FOLDERID_RoamingAppData, KF_FLAG_DEFAULT, nullptr, &folder)))
        text = vx1::path_to_utf8(folder);
    ::CoTaskMemFree(folder);
    return text;
}

// Never a folder relative to wherever the host runs: there a folder of the
// same name would be read as the user's themes and presets.
TEST(AppDataFolder, WithoutAFullAppDataTheSystemsRoamingFolderIsUsed)
{
    // The expected folder comes from the known-folder API, independently of the APPDATA variable.
    const std::string roaming = roaming_app_data();
    ASSERT_FALSE(roaming.empty());
    ASSERT_TRUE(fs::path(utf8_path(roaming)).is_absolute()) << roaming;
    // Two cases: APPDATA unset, and APPDATA set to the relative name Roaming; both must fall back
    // to the system's folder.
    for (const std::optional<std::string>& value : {std::optional<std::string>(), std::optional<std::string>("Roaming")}) {
        SCOPED_TRACE(value ? "relative APPDATA" : "no APPDATA");
        scoped_env appdata("APPDATA", value);
        const std::string folder = utils().get_appdata_folder();
        // The vendor subfolder is appended with a backslash and must exist afterwards, as the next
        // check requires.
        EXPECT_EQ(folder, roaming + "\\Vexmora");
        EXPECT_TRUE(fs::is_directory(utf8_path(folder))) << folder;
    }
}

TEST(AppDataFolder, VendorFolderInsideAppDataIsMade)
{
    temp_folder tmp;
    // A plain base and one whose name has a non-ASCII UTF-8 character, so the path must pass
    // through as UTF-8.
    for (const std::string& base : {tmp.str(), tmp.str() + "\\Roaming \xc3\xa4"}) {
        fs::create_directory(utf8_path(base));
        scoped_env appdata("APPDATA", base);
        const std::string folder = utils().get_appdata_folder();
        EXPECT_EQ(folder, base + "\\Vexmora");
        EXPECT_TRUE(fs::is_directory(utf8_path(folder))) << folder;
        // A call that finds the folder already there must return the same string rather than fail.
        EXPECT_EQ(utils().get_appdata_folder(), folder) << "an existing folder is the normal case";
    }
}

TEST(PathSeparator, IsOneBackslashAndTheSameString)
{
    // Bound as a reference so the next check can compare addresses: every call returns the same
    // string object.
    const std::string& a = utils().get_path_separator();
    EXPECT_EQ(a, "\\");
    EXPECT_EQ(&a, &utils().get_path_separator());
}

TEST(MainThread, OnlyTheFirstCallingThreadIsMain)
{
    // The test runs on the thread that asked first, so it is main; asking from a new thread gives
    // false, and does not move the main thread, as the last check shows.
    ASSERT_TRUE(utils().is_main_thread());
    bool other = true;
    std::thread([&] { other = utils().is_main_thread(); }).join();
    EXPECT_FALSE(other);
    EXPECT_TRUE(utils().is_main_thread());
}

// The injected source reads this global, so the loop can change the DPI between calls to
// get_ui_scale.
vx1::screen_dpi injected_dpi;
vx1::screen_dpi read_injected_dpi() { return injected_dpi; }

struct dpi_case {
    bool aware, dc;
    int x, y;
    double scale;
};

TEST(UiScale, ScreenDpiMapsToTheScaleSteps)
{
    // From these rows: 96 dpi is 1.0 and 120 and 144 step by quarters, yet 168 already gives 2.0,
    // 202 stays 2.0, and 240 and 250 give 2.5; unequal axes of 96 by 144 give 1.25; not aware, or
    // no device context, gives 1.0.
    const dpi_case cases[] = {
        {true, true, 96, 96, 1.0},    {true, true, 120, 120, 1.25}, {true, true, 144, 144, 1.5},
        {true, true, 168, 168, 2.0},  {true, true, 192, 192, 2.0},  {true, true, 216, 216, 2.25},
        {true, true, 240, 240, 2.5},  {true, true, 96, 144, 1.25},  {true, true, 202, 202, 2.0},
        {true, true, 250, 250, 2.5},  {false, true, 192, 192, 1.0}, {true, false, 192, 192, 1.0},
    };
    // The previous source is kept for the restore after the loop; the loop uses EXPECT only, so it
    // always reaches that restore.
    const vx1::screen_dpi_source previous = vx1::set_screen_dpi_source_for_tests(read_injected_dpi);
    for (const dpi_case& c : cases) {
        injected_dpi = {c.aware, c.dc, c.x, c.y};
        EXPECT_EQ(utils().get_ui_scale(), c.scale) << c.aware << c.dc << " " << c.x << " x " << c.y;
    }
    vx1::set_screen_dpi_source_for_tests(previous);
}

TEST(UiScale, TheSystemsAnswerIsOneOfTheSteps)
{
    const double scale = utils().get_ui_scale();
    EXPECT_GE(scale, 1.0);
    // Times four, truncated, then divided back checks for whole quarters: 1.25 gives 5 / 4.0 =
    // 1.25 and passes, while 1.3 would give 1.25 and fail.
    EXPECT_EQ(static_cast<int>(scale * 4) / 4.0, scale);
}

TEST(ScreenSize, NullWindowGivesThePrimaryScreen)
{
    // Prefilled with -1, so a written value can be told apart from one left untouched.
    std::int32_t w = -1, h = -1;
    utils().get_screen_size(nullptr, w, h);
    EXPECT_EQ(w, ::GetSystemMetrics(SM_CXSCREEN));
    EXPECT_EQ(h, ::GetSystemMetrics(SM_CYSCREEN));
    EXPECT_GT(w, 0);
}

} // namespace
