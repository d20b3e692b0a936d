// The settings in Photoshop's two stores: the scripting descriptor that
// actions record and play, and the registry that outlives a run.
#include "ps_test_support.h"

#include "framework/ids.h"
#include "hosts/pshost/ps_failures.h"
#include "hosts/pshost/ps_handles.h"
#include "ps_plugins/ps_descriptor_keys.h"
#include "theme/tintset.h"
#include "theme/tintset_state_serializer.h"

#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <fstream>
#include <iterator>

using namespace pstest;

namespace {

// A state begins with an 8-byte header followed by six 48-byte records; state bytes past this size
// are not parameter records.
constexpr std::size_t parameter_block_size = 8 + 6 * 48;

// Gives the scripting key of a parameter by name; the AETE test checks the module uses the same
// key.
std::uint32_t key_of(const char* name) { return vx1::parameter_key(vx1::id_from_name(name)); }

// Loads the built module by default, or a fresh copy with globals of its own. A load failure is
// only an EXPECT, so the test goes on and fails at its first run.
struct loaded_filter {
    pshost::ps_host host;
    explicit loaded_filter(const std::string& path = HUEDIAL_8BF_PATH) : host(path)
    {
        EXPECT_TRUE(host.loaded()) << host.load_error();
    }
    // Clears every failure set through `fail_call` or `withdraw_suite`, so no failure outlives the
    // test that set it.
    ~loaded_filter() { pshost::clear_failures(); }
};

// The value of record i of a parameter block.
float state_float(const vx1::byte_vector& state, std::size_t i)
{
    float v = 0;
    // The value sits 4 bytes into record i; for i = 1 that is offset 8 + 48 + 4 = 60. Copying it
    // with `memcpy` avoids a misaligned float read.
    std::memcpy(&v, state.data() + 8 + 48 * i + 4, sizeof v);
    return v;
}

vx1::byte_vector recorded_state(const pshost::ps_host& host)
{
    // Empty when nothing was recorded, when there is no state text, or when the text does not
    // decode as hex (`value_or`).
    const pshost::descriptor_item* text = host.recorded() ? find_item(*host.recorded(), vx1::state_text_key) : nullptr;
    if (!text)
        return {};
    return vx1::from_hex_chars(text->text).value_or(vx1::byte_vector{});
}

// A theme the store does not know, whose anchors pull every colour far
// towards red: a render through it differs from the built-in theme's.
std::shared_ptr<vx1::tintset_v1> foreign_theme()
{
    auto theme = std::make_shared<vx1::tintset_v1>("Foreign", 1, 0x7e57u);
    // Two anchors, at 0 and 180 degrees, each with the same table.
    for (float angle : {0.0f, 180.0f}) {
        auto table = std::make_shared<vx1::tintset_v1::lut_type>();
        for (auto& cell : table->cells)
            cell = {1.0f, std::min(1.0f, cell.r + 0.4f), cell.g * 0.5f, cell.b * 0.5f};
        theme->add_anchor_lut(table, angle);
    }
    return theme;
}

} // namespace

TEST(ScriptDescriptor, RecordsEveryVisibleParameterAndTheStateButNeverGlobalBypass)
{
    pshost::ps_document doc = pattern_document(8, 8, 8);
    loaded_filter f;
    f.host.set_document(&doc);
    pshost::action step = settings_action(123, 45);
    // The bypass reaches the filter through the step, yet the recorded descriptor checked below
    // must not list it.
    step.values.push_back(pshost::boolean_item(key_of("Global Bypass"), true));
    ASSERT_EQ(f.host.play(step), noErr);
    ASSERT_TRUE(f.host.recorded().has_value());
    const pshost::descriptor& d = *f.host.recorded();
    const std::pair<const char*, double> expected[] = {
        {"Angle", 123}, {"Strength", 45}, {"Hue", 100}, {"Chroma", 100}, {"Luminance", 100}};
    // Five visible parameters in order, then the state text as the sixth item.
    ASSERT_EQ(d.size(), 6u);
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(d[i].key, key_of(expected[i].first)) << expected[i].first;
        EXPECT_EQ(d[i].type, typeFloat);
        EXPECT_EQ(d[i].number, expected[i].second);
    }
    EXPECT_EQ(find_item(d, key_of("Global Bypass")), nullptr);
    const pshost::descriptor_item& text = d[5];
    EXPECT_EQ(text.key, vx1::state_text_key);
    // The state text is lowercase hex, two digits for each state byte.
    EXPECT_EQ(text.text.find_first_not_of("0123456789abcdef"), std::string::npos);
    const vx1::byte_vector state = recorded_state(f.host);
    ASSERT_EQ(text.text.size(), 2 * state.size());
    ASSERT_GT(state.size(), parameter_block_size);
    EXPECT_EQ(std::string(state.begin(), state.begin() + 4), "s1vc");
    // Offset 12 is byte 4 of record 0; that is where the bypass lands. Record 1's value holds the
    // angle.
    EXPECT_EQ(state[8 + 4], 1) << "the bypass read from the descriptor is in the state";
    EXPECT_EQ(state_float(state, 1), 123.0f);
}

TEST(ScriptDescriptor, AStateTextOfOddLengthIsIgnoredAndTheValuesStand)
{
    pshost::ps_document plain = pattern_document(16, 16, 8);
    pshost::ps_document with_text = pattern_document(16, 16, 8);
    loaded_filter f;
    f.host.set_document(&plain);
    ASSERT_EQ(f.host.play(settings_action(210, 100)), noErr);
    pshost::action step = settings_action(210, 100);
    // Five digits cannot decode into whole bytes, so the text is dropped and the step's own values
    // must render exactly as the run without it did.
    step.values.push_back(pshost::text_item(vx1::state_text_key, "00ab1"));
    f.host.set_document(&with_text);
    ASSERT_EQ(f.host.play(step), noErr);
    EXPECT_EQ(samples_of(with_text), samples_of(plain));
}

TEST(ScriptDescriptor, AnActionReplaysItsValuesAndItsThemeInAFreshPhotoshop)
{
    pshost::action step = settings_action(60, 100);
    {
        // The state of a run, with a theme this store has never seen.
        pshost::ps_document doc = pattern_document(16, 16, 8);
        // A fresh module copy has globals of its own, so no state from an earlier test reaches
        // this run.
        loaded_filter f(fresh_module_copy());
        f.host.set_document(&doc);
        ASSERT_EQ(f.host.play(step), noErr);
        vx1::byte_vector state = recorded_state(f.host);
        ASSERT_GT(state.size(), parameter_block_size + 1);
        // The byte right after the parameter block is set to 1, and the foreign theme is
        // serialised from the next byte on.
        state[parameter_block_size] = 1;
        ASSERT_TRUE(vx1::tintset_state_serializer_v1::write_theme_to_vector(*foreign_theme(), state,
                                                                            parameter_block_size + 1));
        step.values.push_back(pshost::text_item(vx1::state_text_key, vx1::to_hex_text(state)));
    }
    pshost::ps_document builtin = pattern_document(32, 32, 8);
    pshost::ps_document first = pattern_document(32, 32, 8);
    pshost::ps_document replayed = pattern_document(32, 32, 8);
    pshost::action recorded;
    {
        loaded_filter f(fresh_module_copy());
        f.host.set_document(&builtin);
        // The same values through the built-in theme in the same module, to show below that the
        // state text's theme changed the render.
        ASSERT_EQ(f.host.play(settings_action(60, 100)), noErr);
        f.host.set_document(&first);
        ASSERT_EQ(f.host.play(step), noErr);
        recorded = f.host.recorded_action();
    }
    EXPECT_NE(samples_of(first), samples_of(builtin)) << "the foreign theme was used";
    {
        const std::filesystem::path file = scratch_dir() / "recorded.hdpa";
        std::string error;
        ASSERT_TRUE(pshost::write_action_file(file.string(), recorded, error)) << error;
        // A round trip through the action file, played in a third fresh copy, so the replay can
        // only use what the file carries.
        ASSERT_TRUE(pshost::read_action_file(file.string(), recorded, error)) << error;
        loaded_filter f(fresh_module_copy());
        f.host.set_document(&replayed);
        ASSERT_EQ(f.host.play(recorded), noErr);
    }
    EXPECT_EQ(samples_of(replayed), samples_of(first));
}

TEST(Registry, TheStatePersistsAcrossRunsInFreshProcesses)
{
    const std::string registry = (scratch_dir() / "registry.bin").string();
    const std::string action = (scratch_dir() / "persist.hdpa").string();
    const std::string input = test_png("persist-in.png", 24, 16, 8);
    std::string error;
    ASSERT_TRUE(pshost::write_action_file(action, settings_action(250, 90), error)) << error;
    const std::string tool = std::string(HUEDIAL_PSHOST_PATH) + " --registry " + registry + " ";
    const std::string out_action = (scratch_dir() / "persist-action.png").string();
    const std::string out_menu = (scratch_dir() / "persist-menu.png").string();
    const std::string out_fresh = (scratch_dir() / "persist-fresh.png").string();
    // The action run writes the registry; the menu run's editor closes at once, keeping the state
    // the action left there.
    command_result r = run_command(tool + "action " + action + " " + input + " " + out_action);
    ASSERT_EQ(r.status, 0) << r.output;
    ASSERT_TRUE(std::filesystem::exists(registry));
    r = run_command(tool + "menu " + input + " " + out_menu);
    ASSERT_EQ(r.status, 0) << r.output;
    // No `--registry` here: with HOME in the scratch folder, this run starts from the initial
    // state.
    r = run_command(std::string(HUEDIAL_PSHOST_PATH) + " menu " + input + " " + out_fresh);
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(png_pixels(out_menu), png_pixels(out_action)) << "the second run starts where the first ended";
    EXPECT_EQ(png_pixels(out_fresh), png_pixels(input)) << "without the registry: the initial state, Strength 0";
    EXPECT_NE(png_pixels(out_action), png_pixels(input));
}

// A FIFO named as the registry or as an action is refused at once, never
// waited on (`timeout` ends the tool, status 124, if it waited).
TEST(Registry, AFifoAsRegistryOrActionIsRefusedWithoutWaiting)
{
    const std::string input = test_png("fifo-in.png", 8, 8, 8);
    const std::string fifo = (scratch_dir() / "fifo").string();
    std::filesystem::remove(fifo);
    // A FIFO with no writer would block an open for reading; the test needs the tool to refuse it
    // rather than wait.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string out = (scratch_dir() / "fifo-out.png").string();
    // If the tool waited, `timeout` would end it with status 124, not the expected 1.
    const std::string tool = "timeout 20 " + std::string(HUEDIAL_PSHOST_PATH);
    for (const std::string& arguments : {" --registry " + fifo + " menu " + input + " " + out,
                                         " action " + fifo + " " + input + " " + out}) {
        SCOPED_TRACE(arguments);
        const command_result r = run_command(tool + arguments);
        EXPECT_EQ(r.status, 1) << r.output;
        EXPECT_NE(r.output.find(fifo), std::string::npos) << r.output;
        EXPECT_FALSE(std::filesystem::exists(out));
    }
    // Refusing the FIFO must leave it in place, not replaced by a regular file.
    EXPECT_TRUE(std::filesystem::is_fifo(fifo));
}

TEST(Registry, ARejectedStoredStateEndsTheRunWith30901)
{
    pshost::ps_document doc = pattern_document(8, 8, 8);
    const std::vector<std::uint32_t> before = samples_of(doc);
    loaded_filter f;
    f.host.set_document(&doc);
    // A registry entry whose data is not a state the filter accepts.
    f.host.registry().put(vx1::ps_registry_key, {{vx1::registry_data_key, {'n', 'o', 't', ' ', 's', 't', 'a', 't', 'e'}}},
                          false);
    // The rejected state must end the repeat with `errPlugInStateNotLoaded` and leave the document
    // untouched.
    EXPECT_EQ(f.host.repeat_last(), errPlugInStateNotLoaded);
    EXPECT_EQ(samples_of(doc), before);
    // Once the entry is gone, the same repeat succeeds.
    f.host.registry().erase(vx1::ps_registry_key);
    EXPECT_EQ(f.host.repeat_last(), noErr);
}

TEST(StoredState, AFailingReadOrAMissingRegistrySuiteEndsTheRunWith30901)
{
    // Two ways of failing: the float read fails with -50, or the registry suite is withdrawn. Both
    // must give the same error and leave every sample as it was.
    for (const char* failure : {"getFloatProc", "GetSuite"}) {
        pshost::ps_document doc = pattern_document(8, 8, 8);
        const std::vector<std::uint32_t> before = samples_of(doc);
        loaded_filter f;
        f.host.set_document(&doc);
        if (std::string(failure) == "GetSuite")
            pshost::withdraw_suite(kPSDescriptorRegistrySuite, kPSDescriptorRegistrySuiteVersion1);
        else
            pshost::fail_call(failure, -50);
        EXPECT_EQ(f.host.play(settings_action(100, 100)), errPlugInStateNotLoaded) << failure;
        EXPECT_EQ(samples_of(doc), before) << failure;
        pshost::clear_failures();
    }
}

TEST(StoredState, WithoutDescriptorProceduresTheRegistryStillCarriesTheState)
{
    pshost::ps_document doc = pattern_document(8, 8, 8);
    loaded_filter f;
    f.host.set_document(&doc);
    // Erases the entry first, so finding it afterwards proves this run wrote it.
    f.host.registry().erase(vx1::ps_registry_key);
    f.host.offer_descriptor_procedures(false);
    EXPECT_EQ(f.host.run_from_menu(), noErr);
    EXPECT_FALSE(f.host.recorded().has_value());
    EXPECT_TRUE(f.host.registry().contains(vx1::ps_registry_key));
}

// The state text handle (millions of digits) is copied by the host; a run
// that keeps it alive loses it at every finish.
TEST(StoredState, EveryKindOfRunGivesBackEveryHostHandle)
{
    struct run_case {
        const char* what;
        // Captureless lambdas convert to this function pointer, so each case is a plain table
        // entry.
        OSErr (*run)(pshost::ps_host&);
    };
    const run_case cases[] = {
        {"menu", [](pshost::ps_host& h) { return h.run_from_menu(); }},
        {"repeat", [](pshost::ps_host& h) { return h.repeat_last(); }},
        {"action", [](pshost::ps_host& h) { return h.play(settings_action(30, 60)); }},
        {"action with a state text", [](pshost::ps_host& h) { return h.play(h.recorded_action()); }},
    };
    pshost::ps_document doc = pattern_document(8, 8, 8);
    loaded_filter f;
    f.host.set_document(&doc);
    // An earlier run gives `repeat` something to replay and gives `recorded_action` a state text
    // to play back.
    ASSERT_EQ(f.host.play(settings_action(10, 20)), noErr);
    for (const run_case& c : cases) {
        // Any handle a run leaves allocated raises the count, so each kind of run is checked
        // against the count taken just before it.
        const long before = pshost::live_handle_count();
        ASSERT_EQ(c.run(f.host), noErr) << c.what;
        EXPECT_EQ(pshost::live_handle_count(), before) << c.what;
    }
}

TEST(HostFiles, DamagedActionAndRegistryFilesAreRefusedWithAReason)
{
    pshost::action recorded;
    {
        pshost::ps_document doc = pattern_document(8, 8, 8);
        loaded_filter f;
        f.host.set_document(&doc);
        ASSERT_EQ(f.host.play(settings_action(30, 60)), noErr);
        recorded = f.host.recorded_action();
    }
    const std::string good = (scratch_dir() / "good.hdpa").string();
    std::string error;
    ASSERT_TRUE(pshost::write_action_file(good, recorded, error)) << error;
    std::vector<std::uint8_t> bytes;
    {
        std::ifstream in(good, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    ASSERT_GT(bytes.size(), 100u);
    const std::string damaged = (scratch_dir() / "damaged.hdpa").string();
    // Truncates the good file at several points: empty, inside the first bytes, halfway, and one
    // byte short. Each cut must be refused with an error that names the file.
    for (std::size_t cut : {std::size_t(0), std::size_t(3), std::size_t(9), bytes.size() / 2, bytes.size() - 1}) {
        std::ofstream(damaged, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(cut));
        pshost::action a;
        error.clear();
        EXPECT_FALSE(pshost::read_action_file(damaged, a, error)) << cut;
        EXPECT_NE(error.find("damaged.hdpa"), std::string::npos) << error;
    }
    // A descriptor whose counts promise far more than the file holds.
    std::vector<std::uint8_t> huge = bytes;
    // Only the refusal is checked here; the error text is not.
    huge[9] = huge[10] = huge[11] = huge[12] = 0xFF;
    std::ofstream(damaged, std::ios::binary).write(reinterpret_cast<const char*>(huge.data()), std::streamsize(huge.size()));
    pshost::action a;
    EXPECT_FALSE(pshost::read_action_file(damaged, a, error));

    // A file that starts like a registry but holds nothing valid: both the class and the tool must
    // reject it with a message saying it is damaged.
    std::ofstream(damaged, std::ios::binary) << "HDRRnot a registry";
    pshost::descriptor_registry registry(damaged);
    EXPECT_NE(registry.load_error().find("damaged"), std::string::npos);
    command_result r = run_command(std::string(HUEDIAL_PSHOST_PATH) + " --registry " + damaged + " about");
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.output.find("the registry file is damaged"), std::string::npos) << r.output;
}
