// Global setup and setdown, the about text, commands the plug-in does not
// know and suites the host does not offer, through the loaded module.
#include "aex_test_support.h"

#include "hosts/aehost/host_world.h"
#include "hosts/aehost/suite_registry.h"
#include "hosts/module_unload.h"

#include <dlfcn.h>

using namespace aetest;

namespace {

// The application id the host reports, and how many worlds the module should still hold after
// global setup.
struct application_case {
    A_u_long appl_id;
    long grid_worlds;
};

class global_setup_by_application : public ::testing::TestWithParam<application_case> {};

} // namespace

TEST_P(global_setup_by_application, ReportsVersionAndFlagsAndMakesGridWorldsOnlyInAfterEffects)
{
    // Worlds are counted relative to this snapshot, so worlds left by other tests do not matter.
    long worlds_before = aehost::live_world_count();
    {
        // The inner scope destroys the host before the suite count is checked below.
        aehost::ae_host host(HUEDIAL_AEX_PATH, GetParam().appl_id);
        ASSERT_TRUE(host.loaded()) << host.load_error();
        ASSERT_EQ(host.global_setup(), PF_Err_NONE);
        // The exact values are pinned, so any change to the reported version or flags fails here.
        EXPECT_EQ(host.global_out().my_version, 0x00098000u);
        EXPECT_EQ(host.global_out().out_flags, 0x06008430);
        EXPECT_EQ(host.global_out().out_flags2, 0x18008041);
        // Only the After Effects id leads to the two extra worlds, and global setdown must free
        // them.
        EXPECT_EQ(aehost::live_world_count() - worlds_before, GetParam().grid_worlds);
        ASSERT_EQ(host.global_setdown(), PF_Err_NONE);
        EXPECT_EQ(aehost::live_world_count(), worlds_before);
    }
    // Once the host is gone, no acquired suite may remain unreleased.
    EXPECT_EQ(aehost::outstanding_suite_count(), 0);
}

// The third id is neither known application, so an unrecognised host is covered too.
INSTANTIATE_TEST_SUITE_P(Applications, global_setup_by_application,
                         ::testing::Values(application_case{PF_APPL_ID_AFTER_EFFECTS, 2},
                                           application_case{PF_APPL_ID_PREMIERE_PRO, 0},
                                           application_case{four_char_code("PSFT"), 0}));

TEST(ModuleFile, ExportsTheEntryPointAndTheComponentFactory)
{
    // RTLD_NOW resolves every symbol at load, so an unresolved dependency fails here rather than
    // at the first call.
    void* module = dlopen(HUEDIAL_AEX_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << dlerror();
    EXPECT_NE(dlsym(module, "EntryPointFunc"), nullptr);
    EXPECT_NE(dlsym(module, "create_ccomponent"), nullptr);
    hosts::unload_module(module);
    // The file keeps the .aex extension on this platform as well.
    EXPECT_EQ(std::filesystem::path(HUEDIAL_AEX_PATH).filename(), "Huedial.aex");
}

TEST(About, NamesProductVersionAndHostWithinTheMessageLimit)
{
    loaded_module m;
    ASSERT_EQ(m.host->about(), PF_Err_NONE);
    std::string text = m.host->last_out().return_msg;
    // The about text must fit a 255-byte message.
    EXPECT_LE(text.size(), 255u);
    // This test program is the host executable; it carries no version resource.
    EXPECT_EQ(text, "Huedial v1.3.0.0\nHost name: test_aex\nHost version: v1.0.0.0");
    EXPECT_NE(text.back(), '\n');
}

TEST(EntryPoint, UnknownCommandReturnsNoneAndChangesNothing)
{
    loaded_module m;
    auto inst = m.new_applied_instance();
    auto before = aehost::handle_bytes(inst->sequence_data);
    // The plug-in handles neither command number. Both must still succeed and leave the sequence
    // data byte for byte as it was.
    EXPECT_EQ(m.host->send(PF_Cmd(2), inst.get()), PF_Err_NONE);
    EXPECT_EQ(m.host->send(PF_Cmd(99), inst.get()), PF_Err_NONE);
    EXPECT_EQ(aehost::handle_bytes(inst->sequence_data), before);
    EXPECT_EQ(m.host->sequence_setdown(*inst), PF_Err_NONE);
}

TEST(EntryPoint, MissingSuiteEndsTheCommandWith516)
{
    loaded_module m;
    // Without the handle suite, sequence setup fails; without the ANSI suite, the about command
    // fails the same way.
    aehost::withdraw_suite(kPFHandleSuite, kPFHandleSuiteVersion2);
    auto inst = m.host->new_instance();
    EXPECT_EQ(m.host->sequence_setup(*inst), PF_Err_BAD_CALLBACK_PARAM);
    aehost::withdraw_suite(kPFANSISuite, kPFANSISuiteVersion1);
    EXPECT_EQ(m.host->about(), PF_Err_BAD_CALLBACK_PARAM);
    aehost::restore_withdrawn_suites();
    // Once the suites are back, the same instance sets up normally, and nothing acquired before
    // the failures is left outstanding.
    EXPECT_EQ(m.host->sequence_setup(*inst), PF_Err_NONE);
    EXPECT_EQ(m.host->sequence_setdown(*inst), PF_Err_NONE);
    EXPECT_EQ(aehost::outstanding_suite_count(), 0);
}

TEST(EntryPoint, MissingEffectUiSuiteCostsOnlyTheButtonLabel)
{
    aehost::ae_host host(HUEDIAL_AEX_PATH, PF_APPL_ID_AFTER_EFFECTS);
    ASSERT_EQ(host.global_setup(), PF_Err_NONE);
    ASSERT_EQ(host.params_setup(), PF_Err_NONE);
    EXPECT_EQ(host.setup_record().options_button_name, "Open GUI");

    aehost::withdraw_suite(kPFEffectUISuite, kPFEffectUISuiteVersion1);
    // Parameter setup still succeeds without the suite. The loss shows up only as the error flag
    // and message checked below.
    EXPECT_EQ(host.params_setup(), PF_Err_NONE);
    // Restoring right after the command limits the withdrawal to that single call.
    aehost::restore_withdrawn_suites();
    EXPECT_TRUE(host.last_out().out_flags & PF_OutFlag_DISPLAY_ERROR_MESSAGE);
    EXPECT_STREQ(host.last_out().return_msg, "Couldn't load Effect UI suite.");
    EXPECT_EQ(host.last_out().num_params, 7);
    host.global_setdown();
}

// Themes are optional: a theme folder that is a plain file fails no
// command; the effect keeps its built-in theme and the folder is named once,
// with the reason, over the commands of one session.
TEST(EntryPoint, AThemeFolderThatIsAFileFailsNoCommandAndIsNamedOnce)
{
    std::filesystem::path appdata = scratch_dir() / "broken-appdata";
    std::filesystem::create_directories(appdata / "Vexmora");
    // A plain file sits where the theme folder would be, and APPDATA points the tool at this tree.
    std::FILE* f = std::fopen((appdata / "Vexmora" / "Huedial").c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    const std::filesystem::path project = scratch_dir() / "kept.hdap";
    command_result r = run_command("APPDATA=" + appdata.string() + " HUEDIAL_DEBUG_OUTPUT=1 " +
                                   HUEDIAL_AEHOST_PATH + " save " + project.string());
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_TRUE(std::filesystem::is_regular_file(project));
    EXPECT_EQ(r.output.find("failed"), std::string::npos) << r.output;
    const std::string line =
        "Theme folder " + (appdata / "Vexmora" / "Huedial").string() + " is not used: it is not a folder.\n";
    const std::size_t first = r.output.find(line);
    EXPECT_NE(first, std::string::npos) << r.output;
    // Searching again from just past the first match and finding nothing proves the line appears
    // only once.
    EXPECT_EQ(r.output.find(line, first + 1), std::string::npos) << r.output;
}

TEST(About, AVeryLongHostNameIsCutToTheMessageLimit)
{
    // The 28 characters before the name plus 240 make 268. The cut therefore keeps 227 characters
    // of the name and drops the host version line entirely.
    std::string long_name(240, 'h');
    // The host name comes from the executable's file name, so a copy under the long name supplies
    // it.
    std::filesystem::path host_copy = scratch_dir() / (long_name + ".exe");
    std::filesystem::copy_file(HUEDIAL_AEHOST_PATH, host_copy, std::filesystem::copy_options::overwrite_existing);
    command_result r = run_command(host_copy.string() + " about");
    ASSERT_EQ(r.status, 0) << r.output;
    ASSERT_FALSE(r.output.empty());
    std::string text = r.output.substr(0, r.output.size() - 1); // the tool's own line end
    EXPECT_EQ(text.size(), 255u);
    EXPECT_EQ(text, ("Huedial v1.3.0.0\nHost name: " + long_name).substr(0, 255)) << "the extension .exe is dropped";
}
