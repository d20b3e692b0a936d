// Filter runs through the loaded module in the simulated Photoshop: samples
// that survive, selections, progress, the editor flag and the selectors.
#include "ps_test_support.h"

#include "framework/ids.h"
#include "hosts/pshost/ps_failures.h"
#include "hosts/pshost/ps_handles.h"
#include "ps_plugins/ps_descriptor_keys.h"

using namespace pstest;

namespace {

// Loads the built filter module into pshost::ps_host, a simulated Photoshop, and drives it against
// in-memory documents, checking which samples change, selection blending, progress reports, the
// editor flag, the suites it keeps and the error codes of each selector. loaded_filter owns the
// host, and clearing the injected failures in its destructor stops a withdrawn suite or a failing
// call from reaching the next test. Each test sets a document first, then plays an action, calls
// single selectors, or runs from the menu and repeats. Tests that rely on state the module keeps
// between runs, such as the bypass, the globals block or acquired suites, load a fresh copy of the
// module.
struct loaded_filter {
    pshost::ps_host host;
    // A failed load is reported but does not stop the test.
    explicit loaded_filter(const std::string& path = HUEDIAL_8BF_PATH) : host(path)
    {
        EXPECT_TRUE(host.loaded()) << host.load_error();
    }
    ~loaded_filter() { pshost::clear_failures(); }
};

pshost::action bypass_action(double angle, double strength)
{
    // The same settings plus the Global Bypass boolean switched on, keyed by the parameter key
    // derived from its name.
    pshost::action a = settings_action(angle, strength);
    a.values.push_back(pshost::boolean_item(vx1::parameter_key(vx1::id_from_name("Global Bypass")), true));
    return a;
}

// Parameterised by sample depth, instantiated below with 8 and 16.
class samples_by_depth : public ::testing::TestWithParam<std::int32_t> {};

// Every level of the depth in every channel, each beside other levels in
// the two other channels: level 0 too, where the colour table at Strength 0
// lies a rounding error above black.
pshost::ps_document every_level_document(std::int32_t depth)
{
    const std::uint32_t levels = pshost::max_sample(depth) + 1;
    // The document must hold 3 × levels pixels: 32 × 24 is 768 and 321 × 307 is 98547; pixels past
    // 3 × levels keep their starting values.
    const std::int32_t width = depth == 16 ? 321 : 32, height = depth == 16 ? 307 : 24;
    pshost::ps_document document(width, height, depth);
    // Pixels are laid out row by row; pixel p gives channel p / levels the level p % levels, so
    // each channel in turn steps through every level.
    for (std::uint32_t p = 0; p < 3 * levels; ++p) {
        const auto x = std::int32_t(p % std::uint32_t(width)), y = std::int32_t(p / std::uint32_t(width));
        const std::size_t own = p / levels;
        const std::uint32_t level = p % levels;
        for (std::size_t k = 0; k < 3; ++k) {
            // The two other channels get (level × 7, 13 or 29 + 1 + k) % levels: at level 5,
            // channel 0 gets 36 and channel 2 gets 148 whenever levels is above 148.
            const std::uint32_t other = (level * (k == 0 ? 7u : k == 1 ? 13u : 29u) + 1u + std::uint32_t(k)) % levels;
            document.channels()[k].set_sample(x, y, k == own ? level : other);
        }
    }
    return document;
}

// "" when nothing moved, else how many samples did and the first of them.
std::string moved_samples(const std::vector<std::uint32_t>& before, const std::vector<std::uint32_t>& after)
{
    std::size_t moved = 0, first = 0;
    // Walking backwards leaves first at the lowest index that moved.
    for (std::size_t i = after.size(); i-- > 0;)
        if (i >= before.size() || after[i] != before[i]) {
            ++moved;
            first = i;
        }
    // "" only when the sizes match and no sample changed.
    if (moved == 0 && before.size() == after.size())
        return "";
    return std::to_string(moved) + " samples moved, the first from " + std::to_string(before[first]) + " to " +
           std::to_string(after[first]);
}

} // namespace

TEST_P(samples_by_depth, EverySampleSurvivesAnUnchangedRun)
{
    // Two identical documents, one for each run, so the bypassed run also starts from samples no
    // run has touched.
    pshost::ps_document doc = every_level_document(GetParam()), bypassed = every_level_document(GetParam());
    const std::vector<std::uint32_t> before = samples_of(doc);
    loaded_filter f(fresh_module_copy());
    f.host.set_document(&doc);
    // At Strength 0 every sample of every level must come back unchanged.
    ASSERT_EQ(f.host.play(settings_action(120, 0)), noErr);
    EXPECT_EQ(moved_samples(before, samples_of(doc)), "") << "Strength 0";
    // No descriptor records the bypass, so it stays on for later runs: last.
    f.host.set_document(&bypassed);
    // Angle 200 at Strength 100 grades the samples in AGradeChangesTheSamples, so here only the
    // bypass can keep them.
    ASSERT_EQ(f.host.play(bypass_action(200, 100)), noErr);
    EXPECT_EQ(moved_samples(before, samples_of(bypassed)), "") << "Global Bypass";
}

TEST(FilterRun, AGradeChangesTheSamples)
{
    pshost::ps_document doc = pattern_document(64, 64, 8);
    const std::vector<std::uint32_t> before = samples_of(doc);
    loaded_filter f;
    f.host.set_document(&doc);
    ASSERT_EQ(f.host.play(settings_action(200, 100)), noErr);
    EXPECT_NE(samples_of(doc), before);
}

INSTANTIATE_TEST_SUITE_P(Depths, samples_by_depth, ::testing::Values(8, 16));

TEST(FilterRun, PixelsOutsideTheSelectionKeepTheirValues)
{
    // Two identical documents: one graded whole, the other through a selection, compared pixel by
    // pixel.
    pshost::ps_document plain = pattern_document(40, 30, 8);
    pshost::ps_document selected = pattern_document(40, 30, 8);
    const std::vector<std::uint32_t> source = samples_of(plain);
    pshost::ps_channel& selection = selected.add_selection();
    for (std::int32_t y = 0; y < 30; ++y)
        for (std::int32_t x = 0; x < 40; ++x)
            selection.set_sample(x, y, x < 20 ? 255 : (x < 30 ? 0 : 128));
    loaded_filter f;
    f.host.set_document(&plain);
    ASSERT_EQ(f.host.play(settings_action(300, 100)), noErr);
    f.host.set_document(&selected);
    ASSERT_EQ(f.host.play(settings_action(300, 100)), noErr);
    int blended = 0;
    for (std::size_t k = 0; k < 3; ++k)
        for (std::int32_t y = 0; y < 30; ++y)
            for (std::int32_t x = 0; x < 40; ++x) {
                // samples_of lists channel by channel, 40 × 30 = 1200 samples each, row by row
                // within a channel.
                const auto s = std::int32_t(source[k * 1200 + std::size_t(y) * 40 + std::size_t(x)]);
                const auto full = std::int32_t(plain.channels()[k].sample(x, y));
                const auto got = std::int32_t(selected.channels()[k].sample(x, y));
                if (x < 20)
                    ASSERT_EQ(got, full) << x << "," << y;
                else if (x < 30)
                    ASSERT_EQ(got, s) << x << "," << y;
                else {
                    // A half-selected pixel lands between source and full grade: s 100 and full
                    // 200 give 150.2, and the result may be off by 1.
                    const double expected = s + (full - s) * (128.0 / 255.0);
                    ASSERT_LE(std::abs(got - expected), 1.0) << x << "," << y;
                    // Counts only pixels the grade moved, so the blend check cannot pass on
                    // unchanged samples alone.
                    blended += full != s;
                }
            }
    EXPECT_GT(blended, 0);
}

TEST(FilterRun, ReportsProgressAtRows0_8And16OfTwenty)
{
    pshost::ps_document doc = pattern_document(5, 20, 8);
    loaded_filter f;
    f.host.set_document(&doc);
    ASSERT_EQ(f.host.play(settings_action(10, 50)), noErr);
    // Three reports on 20 rows, with done counting 0, 1, 2 against a total of 2; the test's name
    // places them at rows 0, 8 and 16.
    ASSERT_EQ(f.host.progress_calls().size(), 3u);
    for (std::int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(f.host.progress_calls()[std::size_t(i)].done, i);
        EXPECT_EQ(f.host.progress_calls()[std::size_t(i)].total, 2);
    }
}

TEST(FilterRun, TheMenuShowsTheEditorFlagAndARepeatDoesNot)
{
    pshost::ps_document doc = pattern_document(8, 8, 8);
    loaded_filter f;
    f.host.set_document(&doc);
    ASSERT_EQ(f.host.call(filterSelectorParameters), noErr);
    ASSERT_NE(f.host.parameters_handle(), nullptr);
    // The Parameters selector leaves a one-byte handle holding 1.
    EXPECT_EQ(pshost::handle_bytes(f.host.parameters_handle()), std::vector<std::uint8_t>{1});
    ASSERT_EQ(f.host.run_from_menu(), noErr);
    // After the menu run has shown the editor the byte is 0, and a repeat leaves it there.
    EXPECT_EQ(pshost::handle_bytes(f.host.parameters_handle()), std::vector<std::uint8_t>{0}) << "cleared once shown";
    ASSERT_EQ(f.host.repeat_last(), noErr);
    EXPECT_EQ(pshost::handle_bytes(f.host.parameters_handle()), std::vector<std::uint8_t>{0});
}

TEST(FilterRun, ContinueAndUnknownSelectorsChangeNothing)
{
    pshost::ps_document doc = pattern_document(8, 8, 8);
    const std::vector<std::uint32_t> before = samples_of(doc);
    loaded_filter f;
    f.host.set_document(&doc);
    ASSERT_EQ(f.host.call(filterSelectorPrepare), noErr);
    // Prepare creates the handle; its bytes are kept to show that the later calls leave them
    // alone.
    const auto flag = pshost::handle_bytes(f.host.parameters_handle());
    EXPECT_EQ(f.host.call(filterSelectorContinue), noErr);
    // 42 matches no selector, and the call still returns noErr.
    EXPECT_EQ(f.host.call(42), noErr);
    EXPECT_EQ(samples_of(doc), before);
    EXPECT_EQ(pshost::handle_bytes(f.host.parameters_handle()), flag);
}

TEST(FilterRun, LaterCallsReuseTheGlobalsBlockWithoutAcquiringSuitesAgain)
{
    pshost::ps_document doc = pattern_document(8, 8, 8);
    loaded_filter f(fresh_module_copy());
    f.host.set_document(&doc);
    // The baseline is taken after loading, so only suites acquired by the selectors are counted.
    const long before = pshost::ps_host::outstanding_suites();
    ASSERT_EQ(f.host.call(filterSelectorPrepare), noErr);
    const std::intptr_t block = f.host.data_slot();
    // Prepare stores the globals block in the host's data slot.
    EXPECT_NE(block, 0);
    // ChannelPorts and Buffer stay acquired for the life of the process.
    EXPECT_EQ(pshost::ps_host::outstanding_suites() - before, 2);
    ASSERT_EQ(f.host.run_from_menu(), noErr);
    ASSERT_EQ(f.host.repeat_last(), noErr);
    // The menu run and the repeat find the same block rather than a new one.
    EXPECT_EQ(f.host.data_slot(), block);
    // The Property suite is kept too, from the first start on; nothing else stays.
    EXPECT_EQ(pshost::ps_host::outstanding_suites() - before, 3);
}

TEST(FilterRun, WithoutChannelPortsOrBufferEverySelectorButAboutFails)
{
    for (auto [suite, version] : {std::pair{kPSChannelPortsSuite, kPSChannelPortsSuiteVersion3},
                                  std::pair{kPSBufferSuite, kPSBufferSuiteVersion2}}) {
        pshost::ps_document doc = pattern_document(8, 8, 8);
        const std::vector<std::uint32_t> before = samples_of(doc);
        // A new host and module copy for each suite, and the destructor restores the withdrawn
        // suite before the next round.
        loaded_filter f(fresh_module_copy());
        f.host.set_document(&doc);
        // Withdrawn after loading and before any selector runs.
        pshost::withdraw_suite(suite, version);
        for (std::int16_t selector : {filterSelectorParameters, filterSelectorPrepare, filterSelectorStart,
                                      filterSelectorContinue, filterSelectorFinish})
            EXPECT_EQ(f.host.call(selector), errPlugInHostInsufficient) << suite << " " << selector;
        // About still answers without either suite, and no selector touches the samples.
        EXPECT_EQ(f.host.about(), noErr);
        EXPECT_EQ(samples_of(doc), before);
    }
}

TEST(FilterRun, AnExceptionInsideStartGivesMinusOne)
{
    pshost::ps_document doc = pattern_document(8, 8, 8);
    const std::vector<std::uint32_t> before = samples_of(doc);
    loaded_filter f(fresh_module_copy());
    f.host.set_document(&doc);
    // Acquiring the Property suite throws the host's code.
    pshost::withdraw_suite(kPSPropertySuite, kPSPropertySuiteVersion1);
    // Prepare gets by without the Property suite; the failure shows only when Start tries to
    // acquire it.
    ASSERT_EQ(f.host.call(filterSelectorPrepare), noErr);
    EXPECT_EQ(f.host.call(filterSelectorStart), errFilterException);
    EXPECT_EQ(samples_of(doc), before);
    // Clearing the failures lets the next Start acquire the suite, so the next failure comes from
    // the property read alone.
    pshost::clear_failures();
    // A failing property read is passed on as it is.
    pshost::fail_call("GetPropertyProc", -25);
    EXPECT_EQ(f.host.call(filterSelectorStart), -25);
    pshost::clear_failures();
    // After both failures, the same loaded module still starts normally.
    EXPECT_EQ(f.host.call(filterSelectorStart), noErr);
}

// Themes are optional: a theme folder that is a plain file costs the filter
// its stored themes, never its run. It grades with the built-in theme as
// with a sound folder, and says once why the folder is not used.
TEST(FilterRun, AThemeFolderThatIsAFileLeavesTheBuiltInThemeAndIsNamedOnce)
{
    const std::filesystem::path broken = scratch_dir() / "broken-appdata";
    const std::filesystem::path sound = scratch_dir() / "sound-appdata";
    std::filesystem::create_directories(broken / "Vexmora");
    std::filesystem::create_directories(sound / "Vexmora");
    // An empty plain file takes the theme folder's place in the broken tree; the sound tree only
    // has its parent folder.
    std::FILE* file = std::fopen((broken / "Vexmora" / "Huedial").c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
    const std::filesystem::path action = scratch_dir() / "plain.hdpa";
    std::string error;
    // One action file serves both runs, so only APPDATA differs between them.
    ASSERT_TRUE(pshost::write_action_file(action.string(), settings_action(10, 10), error)) << error;
    const std::string input = test_png("theme-folder-in.png", 8, 8, 8);
    const auto run = [&](const std::filesystem::path& appdata, const std::filesystem::path& out) {
        return run_command("APPDATA=" + appdata.string() + " " + HUEDIAL_PSHOST_PATH + " action " + action.string() +
                           " " + input + " " + out.string());
    };
    const std::filesystem::path expected = scratch_dir() / "theme-folder-sound.png";
    const std::filesystem::path graded = scratch_dir() / "theme-folder-broken.png";
    command_result r = run(sound, expected);
    ASSERT_EQ(r.status, 0) << r.output;
    r = run(broken, graded);
    EXPECT_EQ(r.status, 0) << r.output;
    // The broken folder must give exactly the pixels of the sound one.
    EXPECT_EQ(png_pixels(graded.string()), png_pixels(expected.string()));
    const std::string line =
        "Theme folder " + (broken / "Vexmora" / "Huedial").string() + " is not used: it is not a folder.\n";
    const std::size_t first = r.output.find(line);
    EXPECT_NE(first, std::string::npos) << r.output;
    // A second search starting past the first hit must find nothing, so the line is printed only
    // once.
    EXPECT_EQ(r.output.find(line, first + 1), std::string::npos) << r.output;
}
