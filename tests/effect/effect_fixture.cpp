/*
 * Gives the effect tests their shared setup. A global gtest environment points APPDATA at a fresh
 * temporary folder before the first test and deletes that folder after the last, so every app-data
 * path the vault derives falls under temp_root. make_attached_effect builds a component and
 * attaches it to a language_host that answers get_language with a fixed value, and begin_render
 * drives the effect through that host. The other helpers build tinted themes in memory or as
 * theme.json folders on disk. effect_test removes every theme it was told about from the
 * collection and deletes its stored file at tear-down.
 */
#include "tests/effect/effect_fixture.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>
#include <utility>

#include <fmt/format.h>

#include "theme/effect/create_component.h"
#include "theme/effect/vault.h"
#include "theme/tintset_file_serializer.h"
#include "tests/support/temp_folder.h"
#include "tests/support/wheel_png.h"

namespace vx1::test {

namespace fs = std::filesystem;

namespace {

// Root of every temporary path in the test program. It stays empty until the environment's SetUp
// runs, so make_temp_folder only yields a fresh folder when called from inside a test.
fs::path temp_root;

class temp_appdata_environment : public ::testing::Environment {
public:
    void SetUp() override
    {
        temp_root = huedial_test::make_temp_folder("huedial-effect");
        const fs::path app_data = temp_root / "appdata";
        fs::create_directories(app_data);
        // The third argument 1 overwrites any APPDATA already set, so the vault's app-data folder
        // always resolves under temp_root.
        ASSERT_EQ(setenv("APPDATA", app_data.c_str(), 1), 0);
    }

    void TearDown() override
    {
        // Errors are swallowed so that a folder that is already gone, or only partly removable,
        // does not fail the run at exit.
        std::error_code ignored;
        fs::remove_all(temp_root, ignored);
    }
};

// Registration happens during static initialisation and gtest takes ownership of the environment;
// the pointer is kept only so the call runs.
[[maybe_unused]] ::testing::Environment* const temp_appdata =
    ::testing::AddGlobalTestEnvironment(new temp_appdata_environment);

float tinted(float v, float amount)
{
    return clamp(v + amount, 0.0f, 1.0f);
}

} // namespace

language_host::language_host(std::weak_ptr<icomponent_v1> component, int language_)
    : chost_v1(std::move(component)), language(language_)
{
}

int language_host::get_language()
{
    return language;
}

// If create_ccomponent returns null, the struct comes back with no effect and no host, which
// callers catch with ASSERT_NE on effect.
attached_effect make_attached_effect(int language)
{
    attached_effect attached;
    attached.component.reset(create_ccomponent());
    if (!attached.component)
        return attached;
    // The cast yields null when the component is not a huedial, yet a host is still made and
    // attached.
    attached.effect = dynamic_cast<huedial*>(attached.component.get());
    // The host gets only a weak_ptr to the component, so the shared_ptr in the returned struct is
    // what keeps the component alive.
    attached.host = std::make_shared<language_host>(attached.component, language);
    attached.component->attach_host(attached.host);
    return attached;
}

void begin_render(const attached_effect& attached)
{
    attached.host->handle_event(host_event_v1(host_event_type::render_begin, invalid_id));
}

std::shared_ptr<tintset_v1> make_test_theme(std::uint32_t uid, const std::string& name, std::uint32_t version,
                                            const std::vector<float>& angles, const std::string& background)
{
    auto theme = std::make_shared<tintset_v1>(name, version, uid);
    for (float angle : angles) {
        auto table = std::make_shared<tintset_v1::lut_type>();
        // The tint grows with the angle: 10 degrees gives 0.11 and 200 degrees gives 0.3. Red
        // rises by that amount, green falls by half of it and blue by all of it, and alpha is set
        // to 1.
        const float amount = 0.1f + angle / 1000.0f;
        for (auto& cell : table->cells)
            cell = {1.0f, tinted(cell.r, amount), tinted(cell.g, -amount / 2.0f), tinted(cell.b, -amount)};
        theme->add_anchor_lut(table, angle);
    }
    theme->set_background_data(std::vector<char>(background.begin(), background.end()));
    return theme;
}

lut_data exported_table(huedial& effect)
{
    lut_data table(2);
    // A failed export records a test failure but still returns the table.
    EXPECT_TRUE(effect.export_lut(&table));
    return table;
}

float max_distance(const std::vector<tColorARGB>& a, const std::vector<tColorARGB>& b)
{
    // Tables of different lengths count as infinitely far apart, so any expectation of 0 fails.
    if (a.size() != b.size())
        return INFINITY;
    float worst = 0.0f;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Keeps the largest absolute difference of any single channel over all cells, so 0 means
        // the two tables are identical.
        worst = std::max({worst, std::fabs(a[i].a - b[i].a), std::fabs(a[i].r - b[i].r), std::fabs(a[i].g - b[i].g),
                          std::fabs(a[i].b - b[i].b)});
    }
    return worst;
}

std::vector<tColorARGB> identity_cells()
{
    return lut_argb<32>(lut_init::identity).cells;
}

void effect_test::TearDown()
{
    const auto vault = get_vault();
    const auto collection = vault->get_theme_collection();
    // Every remembered uid is removed from the collection and from disk, even one that was never
    // added or is already gone; a missing file is ignored through the error_code.
    for (std::uint32_t uid : uids_to_forget) {
        collection->remove_theme(uid);
        std::error_code ignored;
        fs::remove(stored_theme_file(uid), ignored);
    }
}

void effect_test::add_to_collection(const std::shared_ptr<tintset_v1>& theme)
{
    // The uid is recorded before the add, so clean-up covers it even if the add does not return
    // normally.
    forget_theme_at_end(theme->get_uuid());
    get_vault()->get_theme_collection()->add_or_replace_theme(theme);
}

void effect_test::forget_theme_at_end(std::uint32_t uid)
{
    uids_to_forget.push_back(uid);
}

void write_cube_file(const fs::path& path, float shift)
{
    std::ofstream out(path);
    // Edge 2 gives eight lines. With shift 0.2, the corner (1,0,0) is written as 1 0 0 after
    // clamping, and (0,0,1) as 0.2 0 0.8.
    out << "LUT_3D_SIZE 2\n";
    // Red runs fastest in .cube files.
    for (int b = 0; b < 2; ++b)
        for (int g = 0; g < 2; ++g)
            for (int r = 0; r < 2; ++r)
                out << fmt::format("{} {} {}\n", tinted(static_cast<float>(r), shift), static_cast<float>(g),
                                   tinted(static_cast<float>(b), -shift));
}

std::string read_text_file(const fs::path& path)
{
    // Binary mode keeps the bytes exactly as stored, with no line-ending translation.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void write_theme_folder(const fs::path& folder, const std::string& name, int version, const std::string& uid_text)
{
    fs::create_directories(folder);
    write_cube_file(folder / "warm.cube", 0.2f);
    write_cube_file(folder / "cool.cube", -0.2f);
    std::ofstream(folder / "wheel.png", std::ios::binary) << huedial_test::wheel_png;
    // The member carries its own trailing comma and space, so the "wheel" member that follows
    // stays well-formed whether or not uid is written.
    std::string uid_member = uid_text.empty() ? "" : fmt::format("\"uid\": \"{}\", ", uid_text);
    // Doubled braces are literal braces in fmt.
    std::ofstream(folder / "theme.json")
        << fmt::format("{{\"name\": \"{}\", \"version\": {}, {}\"wheel\": {{\"background\": \"wheel.png\"}}, "
                       "\"luts\": [{{\"name\": \"warm.cube\", \"rotation\": 0}}, "
                       "{{\"name\": \"cool.cube\", \"rotation\": 180}}]}}",
                       name, version, uid_member);
}

fs::path stored_theme_file(std::uint32_t uid)
{
    // The file name is the uid formatted by the serializer between the prefix theme_ and the
    // suffix .hdx, inside the vault's app-data folder.
    return huedial_vault::get_huedial_appdata_folder_path() /
           tintset_file_serializer_v1::unsignedIntToHexWithPrefixAndSuffix(uid, "theme_", ".hdx");
}

fs::path make_temp_folder(const std::string& stem)
{
    // The counter lives for the whole process, so repeated stems still get distinct folders, for
    // example import-1 and then import-2.
    static int counter = 0;
    const fs::path folder = temp_root / fmt::format("{}-{}", stem, ++counter);
    fs::create_directories(folder);
    return folder;
}

file_in_place_of::file_in_place_of(fs::path folder_path)
    : folder(std::move(folder_path)), aside(folder.string() + ".aside")
{
    std::error_code missing;
    // A failed rename, as when no folder exists, is recorded instead of thrown. had_folder then
    // stays false, and the destructor only removes the placeholder file.
    fs::rename(folder, aside, missing);
    had_folder = !missing;
    std::ofstream(folder) << "a file where a folder belongs";
}

file_in_place_of::~file_in_place_of()
{
    std::error_code ignored;
    // The placeholder file is removed first so that the rename back has a free target path.
    fs::remove(folder, ignored);
    if (had_folder)
        fs::rename(aside, folder, ignored);
}

} // namespace vx1::test
