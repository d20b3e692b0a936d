// Sequence data through the loaded module: setup, flatten, resetup (also in a
// fresh module), setdown, damaged data and states of another version.
#include "aex_test_support.h"

#include "framework/ids.h"
#include "hosts/aehost/project_file.h"
#include "tests/support/sanitizers.h"

#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

using namespace aetest;

namespace {

constexpr std::uint32_t sequence_magic = 0x61657831;
constexpr int angle_index = 1;      // component index of "Angle"
constexpr int angle_host_index = 2; // its host parameter

void set_angle(loaded_module& m, aehost::effect_instance& inst, double degrees)
{
    ASSERT_TRUE(aehost::ae_host::set_value(inst, angle_host_index, degrees));
    ASSERT_EQ(m.host->user_changed_param(inst, angle_host_index), PF_Err_NONE);
}

std::unique_ptr<aehost::effect_instance> instance_with_bytes(loaded_module& m, const std::vector<std::uint8_t>& bytes)
{
    auto inst = m.host->new_instance();
    inst->sequence_data = aehost::handle_from_bytes(bytes);
    return inst;
}

} // namespace

TEST(SequenceData, SetupWritesTheHeaderOnlyAndFlattenTheFullState)
{
    loaded_module m;
    auto inst = m.new_applied_instance();
    sequence_bytes s = read_sequence(inst->sequence_data);
    EXPECT_EQ(s.magic, sequence_magic);
    EXPECT_EQ(aehost::handle_bytes(inst->sequence_data)[0], '1'); // the bytes read "1xea"
    EXPECT_GT(s.state_size, 0);
    EXPECT_EQ(s.state.size(), std::size_t(s.state_size));
    EXPECT_EQ(s.id >> 32, s.id >> 32 & 0x7FFF);
    EXPECT_EQ(s.id & 0xFFFFFFFF, s.id & 0x7FFF);

    ASSERT_EQ(m.host->sequence_flatten(*inst), PF_Err_NONE);
    sequence_bytes f = read_sequence(inst->sequence_data);
    EXPECT_EQ(f.id, s.id);
    EXPECT_EQ(f.state_size, s.state_size);
    EXPECT_EQ(std::memcmp(f.state.data(), "s1vc", 4), 0);
    EXPECT_EQ(state_record_id(f.state, angle_index), vx1::id_from_name("Angle"));
    EXPECT_EQ(m.host->sequence_setdown(*inst), PF_Err_NONE);
}

TEST(SequenceData, InstancesGetDistinctIds)
{
    loaded_module m;
    std::vector<std::unique_ptr<aehost::effect_instance>> instances;
    std::set<std::uint64_t> ids;
    for (int i = 0; i < 20; ++i) {
        instances.push_back(m.new_applied_instance());
        ids.insert(read_sequence(instances.back()->sequence_data).id);
    }
    EXPECT_EQ(ids.size(), instances.size());
    for (auto& inst : instances)
        EXPECT_EQ(m.host->sequence_setdown(*inst), PF_Err_NONE);
}

TEST(SequenceData, ResetupInAFreshModuleRestoresTheStateUnderTheSameId)
{
    loaded_module first;
    auto original = first.new_applied_instance();
    set_angle(first, *original, 123.5);
    ASSERT_EQ(first.host->sequence_flatten(*original), PF_Err_NONE);
    std::vector<std::uint8_t> saved = aehost::handle_bytes(original->sequence_data);
    EXPECT_FLOAT_EQ(state_float(read_sequence(original->sequence_data).state, angle_index), 123.5f);

    // A second copy of the module in the same process keeps its own map: the
    // id that is live in the first module is unknown to it until resetup.
    loaded_module restarted(PF_APPL_ID_AFTER_EFFECTS, fresh_module_copy());
    auto inst = instance_with_bytes(restarted, saved);
    EXPECT_EQ(restarted.host->sequence_flatten(*inst), PF_Err_INTERNAL_STRUCT_DAMAGED);
    ASSERT_EQ(restarted.host->sequence_resetup(*inst), PF_Err_NONE);
    EXPECT_EQ(restarted.host->last_out().out_flags & PF_OutFlag_DISPLAY_ERROR_MESSAGE, 0);
    ASSERT_EQ(restarted.host->sequence_flatten(*inst), PF_Err_NONE);
    EXPECT_EQ(aehost::handle_bytes(inst->sequence_data), saved);

    // Changing the restored instance leaves the first module's instance alone.
    set_angle(restarted, *inst, 10.0);
    ASSERT_EQ(first.host->sequence_flatten(*original), PF_Err_NONE);
    EXPECT_FLOAT_EQ(state_float(read_sequence(original->sequence_data).state, angle_index), 123.5f);
    restarted.host->sequence_setdown(*inst);
    first.host->sequence_setdown(*original);
}

TEST(SequenceData, ResetupOfALiveIdUsesThatComponent)
{
    loaded_module m;
    auto original = m.new_applied_instance();
    ASSERT_EQ(m.host->sequence_flatten(*original), PF_Err_NONE);
    auto copy = instance_with_bytes(m, aehost::handle_bytes(original->sequence_data));
    ASSERT_EQ(m.host->sequence_resetup(*copy), PF_Err_NONE);

    set_angle(m, *original, 45.0);
    ASSERT_EQ(m.host->sequence_flatten(*copy), PF_Err_NONE);
    EXPECT_FLOAT_EQ(state_float(read_sequence(copy->sequence_data).state, angle_index), 45.0f);
    m.host->sequence_setdown(*copy);
    m.host->sequence_setdown(*original);
}

TEST(SequenceData, DamagedDataIsRejected)
{
    loaded_module m;
    auto inst = m.new_applied_instance();
    ASSERT_EQ(m.host->sequence_flatten(*inst), PF_Err_NONE);
    std::vector<std::uint8_t> bytes = aehost::handle_bytes(inst->sequence_data);

    std::vector<std::uint8_t> foreign = bytes;
    std::memcpy(foreign.data(), "abcd", 4);
    foreign[8] ^= 0x55; // an id that is not live
    auto f = instance_with_bytes(m, foreign);
    EXPECT_EQ(m.host->sequence_resetup(*f), PF_Err_INTERNAL_STRUCT_DAMAGED);

    std::vector<std::uint8_t> overlong = bytes;
    overlong[8] ^= 0x2A;
    overlong[4] = 0xFF, overlong[5] = 0xFF, overlong[6] = 0xFF, overlong[7] = 0x0F;
    auto o = instance_with_bytes(m, overlong);
    EXPECT_EQ(m.host->sequence_resetup(*o), PF_Err_INTERNAL_STRUCT_DAMAGED);

    auto shortish = instance_with_bytes(m, std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 10));
    EXPECT_EQ(m.host->sequence_resetup(*shortish), PF_Err_INTERNAL_STRUCT_DAMAGED);

    auto none = m.host->new_instance();
    for (PF_Cmd cmd : {PF_Cmd_SEQUENCE_RESETUP, PF_Cmd_SEQUENCE_FLATTEN, PF_Cmd_SEQUENCE_SETDOWN, PF_Cmd_DO_DIALOG,
                       PF_Cmd_FRAME_SETUP, PF_Cmd_RENDER, PF_Cmd_FRAME_SETDOWN})
        EXPECT_EQ(m.host->send(cmd, none.get()), PF_Err_INTERNAL_STRUCT_DAMAGED) << "command " << cmd;
    EXPECT_EQ(m.host->user_changed_param(*none, angle_host_index), PF_Err_NONE);
    EXPECT_EQ(m.host->update_params_ui(*none), PF_Err_NONE);
    m.host->sequence_setdown(*inst);
    // The plug-in refused these and never took them over: the host disposes
    // its own handles.
    for (const auto* refused : {f.get(), o.get(), shortish.get()})
        aehost::dispose_handle(refused->sequence_data);
}

TEST(SequenceData, StateOfAnotherSizeResizesTheHandle)
{
    loaded_module m;
    auto inst = m.new_applied_instance();
    set_angle(m, *inst, 200.0);
    ASSERT_EQ(m.host->sequence_flatten(*inst), PF_Err_NONE);
    std::vector<std::uint8_t> bytes = aehost::handle_bytes(inst->sequence_data);
    std::size_t full = bytes.size();
    // Only the parameter block, as a version without themes would store it.
    std::size_t params_only = state_header_size + 6 * state_record_size;
    bytes.resize(sequence_header_size + params_only);
    bytes[4] = std::uint8_t(params_only), bytes[5] = std::uint8_t(params_only >> 8), bytes[6] = bytes[7] = 0;
    bytes[8] ^= 0x11; // not live: a new component loads it

    auto older = instance_with_bytes(m, bytes);
    ASSERT_EQ(m.host->sequence_resetup(*older), PF_Err_NONE);
    EXPECT_EQ(aehost::handle_size(older->sequence_data), full);
    sequence_bytes s = read_sequence(older->sequence_data);
    EXPECT_EQ(std::size_t(s.state_size) + sequence_header_size, full);
    EXPECT_FLOAT_EQ(state_float(s.state, angle_index), 200.0f);
    EXPECT_EQ(m.host->sequence_flatten(*older), PF_Err_NONE);
    m.host->sequence_setdown(*older);
    m.host->sequence_setdown(*inst);
}

TEST(SequenceData, FlattenRefusesAHeaderThatNoLongerMatchesTheState)
{
    loaded_module m;
    auto inst = m.new_applied_instance();
    std::vector<std::uint8_t> bytes = aehost::handle_bytes(inst->sequence_data);
    bytes[4] ^= 0x04;
    PF_Handle changed = aehost::handle_from_bytes(bytes);
    std::swap(changed, inst->sequence_data);
    EXPECT_EQ(m.host->sequence_flatten(*inst), PF_Err_INTERNAL_STRUCT_DAMAGED);
    EXPECT_EQ(aehost::handle_bytes(inst->sequence_data), bytes);
    std::swap(changed, inst->sequence_data);
    aehost::dispose_handle(changed);
    m.host->sequence_setdown(*inst);
}

TEST(SequenceData, UnknownStoredParametersLeaveAMessageInTheHostsLanguage)
{
    struct language_case {
        const char* locale;
        const char* opening;
    };
    const language_case cases[] = {
        {"en_US.UTF-8", "Parameters from Huedial can't be converted. Your image could look wrong. "
                        "Please use the version of Huedial you used"},
        {"de_DE.UTF-8", "Die Einstellungen der alten Huedial Version konnten nicht geladen werden."},
        {"fr_FR.UTF-8", "Parameters from Huedial can't be converted."}};
    loaded_module m;
    auto inst = m.new_applied_instance();
    ASSERT_EQ(m.host->sequence_flatten(*inst), PF_Err_NONE);
    std::vector<std::uint8_t> bytes = aehost::handle_bytes(inst->sequence_data);
    std::size_t id_at = sequence_header_size + state_header_size + state_record_size * 2 + 44;
    bytes[id_at] ^= 0x5A; // "Strength" renamed by a version we do not know

    const char* saved_lang = std::getenv("LANG");
    std::string restore = saved_lang ? saved_lang : "";
    unsetenv("LC_ALL");
    unsetenv("LC_MESSAGES");
    std::uint8_t variant = 0x30;
    for (const auto& c : cases) {
        setenv("LANG", c.locale, 1);
        bytes[8] = ++variant; // a new id each time, so each resetup loads into a new component
        auto stored = instance_with_bytes(m, bytes);
        ASSERT_EQ(m.host->sequence_resetup(*stored), PF_Err_NONE);
        EXPECT_TRUE(m.host->last_out().out_flags & PF_OutFlag_DISPLAY_ERROR_MESSAGE);
        std::string message = m.host->last_out().return_msg;
        EXPECT_LE(message.size(), 255u);
        EXPECT_EQ(message.rfind(c.opening, 0), 0u) << c.locale << ": " << message;
        EXPECT_EQ(message.find("$plugin"), std::string::npos);
        EXPECT_EQ(message.find('{'), std::string::npos);
        m.host->sequence_setdown(*stored);
    }
    if (saved_lang)
        setenv("LANG", restore.c_str(), 1);
    else
        unsetenv("LANG");
    m.host->sequence_setdown(*inst);
}

TEST(SequenceSetdown, ReleasesTheComponentWithTheLastDataThatCarriesItsId)
{
    loaded_module m;
    auto original = m.new_applied_instance();
    ASSERT_EQ(m.host->sequence_flatten(*original), PF_Err_NONE);
    std::vector<std::uint8_t> bytes = aehost::handle_bytes(original->sequence_data);
    auto copy = instance_with_bytes(m, bytes);
    ASSERT_EQ(m.host->sequence_resetup(*copy), PF_Err_NONE);

    auto probe = [&] {
        auto p = instance_with_bytes(m, bytes);
        PF_Err err = m.host->sequence_flatten(*p);
        aehost::dispose_handle(p->sequence_data);
        return err;
    };
    ASSERT_EQ(m.host->sequence_setdown(*original), PF_Err_NONE);
    EXPECT_EQ(probe(), PF_Err_NONE) << "the copy still refers to the component";
    ASSERT_EQ(m.host->sequence_setdown(*copy), PF_Err_NONE);
    EXPECT_EQ(probe(), PF_Err_INTERNAL_STRUCT_DAMAGED) << "no data refers to it any more";
}

TEST(SequenceSetdown, PremiereProKeepsComponentsUntilGlobalSetdown)
{
    loaded_module m(PF_APPL_ID_PREMIERE_PRO);
    auto inst = m.new_applied_instance();
    ASSERT_EQ(m.host->sequence_flatten(*inst), PF_Err_NONE);
    std::vector<std::uint8_t> bytes = aehost::handle_bytes(inst->sequence_data);
    ASSERT_EQ(m.host->sequence_setdown(*inst), PF_Err_NONE);
    EXPECT_EQ(inst->sequence_data, nullptr);
    auto later = instance_with_bytes(m, bytes);
    EXPECT_EQ(m.host->sequence_flatten(*later), PF_Err_NONE);
    ASSERT_EQ(m.host->global_setdown(), PF_Err_NONE);
    EXPECT_EQ(m.host->sequence_flatten(*later), PF_Err_INTERNAL_STRUCT_DAMAGED);
    aehost::dispose_handle(later->sequence_data);
}

TEST(SequenceData, ASavedProjectComesBackInAHostStartedAnew)
{
    std::string project = (scratch_dir() / "angle.hdap").string();
    std::string tool = HUEDIAL_AEHOST_PATH;
    command_result saved = run_command(tool + " save " + project + " --angle 123.5 --luminance 150");
    ASSERT_EQ(saved.status, 0) << saved.output;
    command_result loaded = run_command(tool + " load " + project);
    ASSERT_EQ(loaded.status, 0) << loaded.output;
    EXPECT_NE(loaded.output.find("resetup=0\n"), std::string::npos) << loaded.output;
    EXPECT_NE(loaded.output.find("Angle=123.5\n"), std::string::npos) << loaded.output;
    EXPECT_NE(loaded.output.find("Luminance=150\n"), std::string::npos) << loaded.output;
    EXPECT_EQ(loaded.output.find("message="), std::string::npos) << loaded.output;
}

namespace {

rlim_t address_space_in_use()
{
    long pages = 0;
    if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld", &pages) != 1)
            pages = 0;
        std::fclose(statm);
    }
    return rlim_t(pages) * rlim_t(::sysconf(_SC_PAGESIZE));
}

// What a resetup under a cap did, and the one after it with memory back.
struct resetup_report {
    std::int32_t result = 0;
    std::int32_t retry_result = 0;
    float angle = 0; // restored, as the next flatten stores it
};

// In a child process: the project opened, then its resetup with room for
// extra bytes more than the process holds; then without the cap, a
// resetup again when the first failed. A child that dies by a signal
// reports result -1000 - signal.
resetup_report resetup_in_child(loaded_module& m, const std::string& project, rlim_t extra)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return {-2000};
    ::malloc_trim(0);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        ::alarm(60);
        resetup_report r;
        std::string error;
        std::unique_ptr<aehost::effect_instance> inst = aehost::load_project(project, *m.host, error);
        if (!inst)
            ::_exit(4);
        const rlimit cap{address_space_in_use() + extra, RLIM_INFINITY};
        ::setrlimit(RLIMIT_AS, &cap);
        r.result = m.host->sequence_resetup(*inst);
        const rlimit open{RLIM_INFINITY, RLIM_INFINITY};
        ::setrlimit(RLIMIT_AS, &open);
        r.retry_result = r.result == PF_Err_NONE ? PF_Err_NONE : m.host->sequence_resetup(*inst);
        if (r.retry_result == PF_Err_NONE && m.host->sequence_flatten(*inst) == PF_Err_NONE)
            r.angle = state_float(read_sequence(inst->sequence_data).state, angle_index);
        const ssize_t written = ::write(fds[1], &r, sizeof r);
        ::_exit(written == ssize_t(sizeof r) ? 0 : 3);
    }
    ::close(fds[1]);
    resetup_report r{-2000};
    const ssize_t got = ::read(fds[0], &r, sizeof r);
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (WIFSIGNALED(status))
        return {-1000 - WTERMSIG(status)};
    if (got != ssize_t(sizeof r))
        return {-2000};
    return r;
}

// Runs in a fresh process (the death test's): failures on standard error,
// exit status 1 after any.
[[noreturn]] void resetup_under_every_cap()
{
    // Large blocks come from the system and go back to it when freed, so
    // the address space in use is what is held.
    ::mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    int failed = 0;
    auto expect = [&failed](bool ok, const std::string& what) {
        if (!ok) {
            ++failed;
            std::fprintf(stderr, "FAILED: %s\n", what.c_str());
        }
    };
    const std::string project = (scratch_dir() / "short-of-memory.hdap").string();
    {
        loaded_module first;
        auto inst = first.new_applied_instance();
        set_angle(first, *inst, 123.5);
        std::string error;
        expect(first.host->sequence_flatten(*inst) == PF_Err_NONE &&
                   aehost::save_project(project, *first.host, *inst, error),
               "the project is saved: " + error);
        first.host->sequence_setdown(*inst);
    }
    // A module that has not seen the instance makes its component at resetup.
    loaded_module restarted(PF_APPL_ID_AFTER_EFFECTS, fresh_module_copy());
    // Every 128 KiB over the first megabyte, where the component is made;
    // every megabyte after it, up to the state's load.
    constexpr rlim_t kib = 1024, mib = 1024 * kib, limit = 256 * mib;
    int out_of_memory = 0, tried = 0;
    bool restored = false;
    for (rlim_t extra = 0; extra <= limit && !restored; extra += extra < mib ? 128 * kib : mib) {
        ++tried;
        const resetup_report r = resetup_in_child(restarted, project, extra);
        const std::string cap = "in use + " + std::to_string(extra >> 10) + " KiB: ";
        restored = r.result == PF_Err_NONE;
        if (!restored) {
            ++out_of_memory;
            expect(r.result == PF_Err_OUT_OF_MEMORY, cap + "resetup gives " + std::to_string(r.result));
            if (r.result <= -1000)
                break;
        }
        expect(r.retry_result == PF_Err_NONE, cap + "the next resetup gives " + std::to_string(r.retry_result));
        expect(r.angle == 123.5f, cap + "Angle restored as " + std::to_string(r.angle));
    }
    expect(restored, "no resetup succeeded under 256 MiB");
    expect(out_of_memory > 4, "the caps reach into the resetup");
    std::fprintf(stderr, "%d of %d capped resetups ran out of memory\n", out_of_memory, tried);
    std::_Exit(failed == 0 ? 0 : 1);
}

} // namespace

// Memory that ran short while resetup made the instance's component was
// reported as damaged sequence data (512), and the host told the user that
// the effect refused the project. Under every cap, resetup succeeds or is
// out of memory, and the next one restores the project.
TEST(SequenceData, AResetupShortOfMemoryIsOutOfMemoryAndTheNextOneRestores)
{
#if defined(HUEDIAL_TEST_SHADOW_MEMORY)
    GTEST_SKIP() << "the sanitizer's shadow memory needs the whole address space";
#endif
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(resetup_under_every_cap(), ::testing::ExitedWithCode(0), "");
}
