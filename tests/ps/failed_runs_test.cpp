// Runs of the loaded module that cannot complete: memory that runs out under
// a capped address space, channels that cannot be read. Each ends with its
// error, writes nothing to the document and gives back every host handle;
// nothing of an earlier document reaches a later one. And the globals block
// that Photoshop keeps in the data slot across an unload of the module.
#include "ps_test_support.h"

#include "hosts/pshost/descriptor_registry.h"
#include "hosts/pshost/ps_failures.h"
#include "hosts/pshost/ps_handles.h"
#include "ps_plugins/ps_descriptor_keys.h"
#include "tests/support/sanitizers.h"

#include <dlfcn.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>

using namespace pstest;

namespace {

struct loaded_filter {
    pshost::ps_host host;
    explicit loaded_filter(const std::string& path) : host(path) { EXPECT_TRUE(host.loaded()) << host.load_error(); }
    ~loaded_filter() { pshost::clear_failures(); }
};

// The document's samples, hashed without a copy: the test's own memory
// stays out of the way of the caps.
std::uint64_t samples_hash(const pshost::ps_document& document)
{
    std::uint64_t h = 1469598103934665603u;
    for (const pshost::ps_channel& c : document.channels())
        for (std::uint8_t byte : c.bytes)
            h = (h ^ byte) * 1099511628211u;
    return h;
}

// The descriptor the filter recorded at its last finish, hashed; 0 for none.
std::uint64_t recorded_hash(const pshost::ps_host& host)
{
    if (!host.recorded())
        return 0;
    std::uint64_t h = 1469598103934665603u;
    for (std::uint8_t byte : pshost::descriptor_to_bytes(*host.recorded()))
        h = (h ^ byte) * 1099511628211u;
    return h;
}

// What is run under the cap: the start selector alone, or a whole run.
using host_run = std::function<OSErr(pshost::ps_host&)>;

OSErr start_selector(pshost::ps_host& host) { return host.call(filterSelectorStart); }

// What one run left behind, as a child process reports it.
struct start_report {
    std::int32_t result = 0;
    std::uint64_t samples = 0; // the document's samples afterwards
    long writes = 0;           // channel writes
    long handles = 0;          // host handles, action descriptors and
    long descriptors = 0;      // descriptor readers and writers made and
    long readers = 0;          // not given back
    std::uint64_t recorded = 0; // what the filter recorded for the action
    // The same run once more without the cap: what a failed run leaves
    // behind must not spoil the next one.
    std::int32_t retry_result = 0;
    std::uint64_t retry_samples = 0;
    std::uint64_t retry_recorded = 0;
};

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

// Runs the start selector (or the run given) in a child process whose
// address space may grow by extra bytes, or without a cap. A child that dies
// by a signal reports result -1000 - signal.
start_report start_in_child(pshost::ps_host& host, pshost::ps_document& document, const host_run& run,
                            std::optional<rlim_t> extra, bool retry)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return {-2000};
    ::malloc_trim(0);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        ::alarm(60);
        start_report r;
        // The retry starts from the document as it was.
        const std::vector<pshost::ps_channel> original = document.channels();
        const long writes = document.writes();
        const long handles = pshost::live_handle_count();
        const long descriptors = pshost::live_action_descriptor_count();
        const long readers = pshost::open_descriptor_count();
        if (extra) {
            const rlimit cap{address_space_in_use() + *extra, RLIM_INFINITY};
            ::setrlimit(RLIMIT_AS, &cap);
        }
        r.result = run(host);
        const rlimit open{RLIM_INFINITY, RLIM_INFINITY};
        ::setrlimit(RLIMIT_AS, &open);
        r.samples = samples_hash(document);
        r.writes = document.writes() - writes;
        r.handles = pshost::live_handle_count() - handles;
        r.descriptors = pshost::live_action_descriptor_count() - descriptors;
        r.readers = pshost::open_descriptor_count() - readers;
        r.recorded = recorded_hash(host);
        if (retry) {
            document.channels() = original;
            r.retry_result = run(host);
            r.retry_samples = samples_hash(document);
            r.retry_recorded = recorded_hash(host);
        }
        const ssize_t written = ::write(fds[1], &r, sizeof r);
        ::_exit(written == ssize_t(sizeof r) ? 0 : 3);
    }
    ::close(fds[1]);
    start_report r{-2000};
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

// Failures are told on standard error; the process ends with 1 after any.
struct child_checks {
    int failed = 0;
    std::string where;
    void expect(bool ok, const std::string& what)
    {
        if (!ok) {
            ++failed;
            std::fprintf(stderr, "FAILED: %s: %s\n", where.c_str(), what.c_str());
        }
    }
};

// How many steps of cap one sweep moves at a time: every step when
// HUEDIAL_CAP_STRIDE is 1 (scripts/memory-sweep.sh), every 6th by default,
// which keeps a run of the test far from its time-out on a loaded machine.
rlim_t cap_stride()
{
    constexpr rlim_t default_stride = 6;
    const char* text = std::getenv("HUEDIAL_CAP_STRIDE");
    if (!text || !*text)
        return default_stride;
    char* end = nullptr;
    errno = 0;
    const unsigned long n = std::strtoul(text, &end, 10);
    if (*text < '1' || *text > '9' || *end || errno || n > 1000) {
        std::fprintf(stderr, "HUEDIAL_CAP_STRIDE is not a number from 1 to 1000: %s\n", text);
        std::_Exit(2);
    }
    return rlim_t(n);
}

// What one capped start must show; false when the child crashed, after
// which every larger cap would crash too.
bool check_failed_start(child_checks& check, const std::string& cap, const start_report& r,
                        const start_report& reference, std::uint64_t before, bool whole_run, bool retry)
{
    check.expect(r.result == memFullErr, cap + "result " + std::to_string(r.result));
    if (r.result <= -1000)
        return false;
    // A whole run may fail after its start (recording the settings):
    // the document is then graded whole, as without a cap.
    const bool graded_whole = whole_run && r.samples == reference.samples;
    check.expect((r.writes == 0 && r.samples == before) || graded_whole, cap + "the document was written");
    check.expect(r.handles == 0, cap + std::to_string(r.handles) + " host handles kept");
    check.expect(r.descriptors == 0, cap + std::to_string(r.descriptors) + " action descriptors kept");
    check.expect(r.readers == 0, cap + std::to_string(r.readers) + " descriptor readers or writers kept");
    if (retry) {
        check.expect(r.retry_result == noErr, cap + "the next start gives " + std::to_string(r.retry_result));
        check.expect(r.retry_samples == reference.samples, cap + "the next start grades otherwise");
        check.expect(r.retry_recorded == reference.recorded, cap + "the next start records otherwise");
    }
    return true;
}

// Starts (or runs) under caps growing from nothing in steps (every
// cap_stride()-th) until one succeeds, and the step just below that one.
// Every one that fails ends with -108, writes nothing (or, a whole run, the
// graded document whole) and gives back every handle; when retry is set,
// the same start without the cap then renders and records what an uncapped
// start renders and records. The number of failed starts.
int sweep_caps(child_checks& check, pshost::ps_host& host, pshost::ps_document& document, const host_run& run,
               bool whole_run, rlim_t step, rlim_t limit, bool retry)
{
    const std::uint64_t before = samples_hash(document);
    const start_report reference = start_in_child(host, document, run, std::nullopt, false);
    check.expect(reference.result == noErr, "the uncapped start gives " + std::to_string(reference.result));
    check.expect(reference.writes == 3, "the uncapped start writes the three channels");
    const rlim_t stride = cap_stride();
    auto cap_text = [](rlim_t extra) { return "in use + " + std::to_string(extra >> 10) + " KiB: "; };
    auto check_success = [&](rlim_t extra, const start_report& r) {
        check.expect(r.samples == reference.samples, cap_text(extra) + "the document is graded as without a cap");
        check.expect(r.recorded == reference.recorded,
                     cap_text(extra) + "the filter recorded otherwise than without a cap");
    };
    int failures = 0;
    std::optional<rlim_t> last_failed;
    for (rlim_t extra = 0; extra <= limit; extra += step * stride) {
        const start_report r = start_in_child(host, document, run, extra, retry);
        if (r.result == noErr) {
            check_success(extra, r);
            // The step just below, where a run fails latest (writing the
            // channels, recording), whatever the stride.
            if (last_failed && *last_failed + step < extra) {
                const rlim_t below = extra - step;
                const start_report b = start_in_child(host, document, run, below, retry);
                if (b.result == noErr) {
                    check_success(below, b);
                } else {
                    ++failures;
                    check_failed_start(check, cap_text(below), b, reference, before, whole_run, retry);
                }
            }
            return failures;
        }
        ++failures;
        last_failed = extra;
        if (!check_failed_start(check, cap_text(extra), r, reference, before, whole_run, retry))
            return failures; // the child crashed: so will the next ones
    }
    check.expect(false, "no start succeeded below " + std::to_string(limit >> 20) + " MiB");
    return failures;
}

struct sweep_case {
    const char* what;
    bool first_start; // the module's first: the component attaches, the theme store loads
    std::int32_t depth;
    bool selection;
    rlim_t step, limit;
    // A whole run with settings (prepare, start, finish) instead of the start
    // selector alone; a later one reads the state an earlier run stored.
    bool whole_run = false;
};

// Runs in a fresh process (the death test's), whose heap holds no free
// memory of earlier tests that a capped child could take instead of growing.
[[noreturn]] void sweep_every_case()
{
    // Large blocks come from the system and go back to it when freed, so
    // the address space in use is what is held.
    ::mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    constexpr rlim_t mib = 1024 * 1024;
    const sweep_case cases[] = {
        {"first run, 8 bits", true, 8, false, 2 * mib, 256 * mib, true},
        {"later start, 8 bits", false, 8, false, mib / 4, 64 * mib},
        {"later start, 16 bits, with a selection", false, 16, true, mib / 4, 64 * mib},
        {"later run reading its stored state, 8 bits", false, 8, false, mib / 4, 64 * mib, true},
    };
    child_checks check;
    for (const sweep_case& c : cases) {
        check.where = c.what;
        pshost::ps_host host(fresh_module_copy());
        check.expect(host.loaded(), host.load_error());
        pshost::ps_document small = pattern_document(16, 16, c.depth);
        if (!c.first_start) {
            // What is made once for the process is made by a small run; its
            // registry entry goes, so that the start works on pixels.
            host.set_document(&small);
            check.expect(host.play(settings_action(200, 90)) == noErr, "the small run");
            if (!c.whole_run)
                host.registry().erase(vx1::ps_registry_key);
        }
        pshost::ps_document doc = pattern_document(512, 512, c.depth);
        if (c.selection) {
            pshost::ps_channel& selection = doc.add_selection();
            for (std::int32_t y = 0; y < doc.height(); ++y)
                for (std::int32_t x = 0; x < doc.width(); ++x)
                    selection.set_sample(x, y, std::uint32_t(x) * pshost::max_sample(c.depth) / 511u);
        }
        host.set_document(&doc);
        check.expect(host.call(filterSelectorPrepare) == noErr, "prepare");
        // A run with settings grades (the initial Strength is 0), so a retry
        // that lost the theme shows.
        const host_run run = c.whole_run ? host_run([](pshost::ps_host& h) { return h.play(settings_action(120, 80)); })
                                         : host_run(start_selector);
        const int failures = sweep_caps(check, host, doc, run, c.whole_run, c.step, c.limit, true);
        std::fprintf(stderr, "%s: %d capped starts ended with -108\n", c.what, failures);
        // Each failed cap is another allocation of the selector reached.
        check.expect(failures > (cap_stride() == 1 ? 4 : 2), "the caps reach into the start selector");
    }
    std::_Exit(check.failed == 0 ? 0 : 1);
}

} // namespace

// An 8000 × 8000 document under a cap of 1.6 to 3.2 GB crashed Photoshop: the
// start selector rendered into an image it had not got. Here a 512 × 512
// document (4 MB of float pixels) meets every cap from nothing upwards. A
// module whose first start ran out of memory stayed broken for the process
// (-109, or runs without a theme), and stored settings read under low memory
// were reported as damaged: the next run must be a fresh module's, and every
// failure -108.
TEST(OutOfMemory, EveryFailedAllocationOfTheStartSelectorEndsWithMinus108)
{
#if defined(HUEDIAL_TEST_SHADOW_MEMORY)
    GTEST_SKIP() << "the sanitizer's shadow memory needs the whole address space";
#endif
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(sweep_every_case(), ::testing::ExitedWithCode(0), "");
}

namespace {

// What a module loaded under a cap did: its first run there, and the next
// run once memory is given back.
struct load_report {
    std::int32_t loaded = 0;
    std::int32_t result = 0;
    std::int32_t retry_result = 0;
    std::uint64_t retry_samples = 0;
};

// Loads the module and runs it with settings in a child process whose
// address space may grow by extra bytes from the moment before the load (or
// without a cap); then lifts the cap and runs again. A child that dies by a
// signal reports result -1000 - signal.
load_report load_and_run_in_child(const std::string& module, std::optional<rlim_t> extra)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return {0, -2000};
    ::malloc_trim(0);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        ::alarm(60);
        load_report r;
        pshost::ps_document doc = pattern_document(16, 16, 8);
        const std::vector<pshost::ps_channel> original = doc.channels();
        const pshost::action settings = settings_action(200, 90);
        if (extra) {
            const rlimit cap{address_space_in_use() + *extra, RLIM_INFINITY};
            ::setrlimit(RLIMIT_AS, &cap);
        }
        try {
            // Left to _exit: unloading is no part of what is looked at.
            auto* host = new pshost::ps_host(module);
            r.loaded = host->loaded() ? 1 : 0;
            if (host->loaded()) {
                host->set_document(&doc);
                r.result = host->play(settings);
                const rlimit open{RLIM_INFINITY, RLIM_INFINITY};
                ::setrlimit(RLIMIT_AS, &open);
                doc.channels() = original;
                r.retry_result = host->play(settings);
                r.retry_samples = samples_hash(doc);
            }
        } catch (const std::bad_alloc&) {
            r.loaded = 0; // too little for the host itself
        }
        const ssize_t written = ::write(fds[1], &r, sizeof r);
        ::_exit(written == ssize_t(sizeof r) ? 0 : 3);
    }
    ::close(fds[1]);
    load_report r{0, -2000};
    const ssize_t got = ::read(fds[0], &r, sizeof r);
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (WIFSIGNALED(status))
        return {1, -1000 - WTERMSIG(status)};
    if (got != ssize_t(sizeof r))
        return {1, -2000};
    return r;
}

[[noreturn]] void load_under_every_cap_near_the_module()
{
    ::mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    constexpr rlim_t kib = 1024, mib = 1024 * kib;
    child_checks check;
    // Each child loads a module this process never loaded.
    const std::string module = fresh_module_copy();
    const load_report reference = load_and_run_in_child(module, std::nullopt);
    check.expect(reference.loaded && reference.result == noErr, "the uncapped run gives " +
                                                                     std::to_string(reference.result));
    // The smallest cap in whole megabytes under which the module loads;
    // from a megabyte below it, every 64 KiB until eight caps have loaded
    // it: the component of the load is made right after the module is
    // mapped, in the first half megabyte above what the mapping needs.
    rlim_t first_loaded = 0;
    for (rlim_t extra = 0; extra <= 512 * mib && !first_loaded; extra += mib)
        if (load_and_run_in_child(module, extra).loaded)
            first_loaded = extra;
    check.expect(first_loaded > 0, "the module loads under no cap below 512 MiB");
    int failed_runs = 0, loaded = 0;
    for (rlim_t extra = first_loaded > mib ? first_loaded - mib : 0; first_loaded && loaded < 8;
         extra += 64 * kib) {
        check.where = "in use + " + std::to_string(extra >> 10) + " KiB";
        const load_report r = load_and_run_in_child(module, extra);
        if (!r.loaded)
            continue;
        ++loaded;
        if (r.result != noErr) {
            ++failed_runs;
            check.expect(r.result == memFullErr, "result " + std::to_string(r.result));
        }
        check.expect(r.retry_result == noErr, "the next run gives " + std::to_string(r.retry_result));
        check.expect(r.retry_samples == reference.retry_samples, "the next run grades otherwise");
    }
    check.where.clear();
    std::fprintf(stderr, "%d runs of a module loaded short of memory ended with -108\n", failed_runs);
    check.expect(failed_runs > 2, "the caps reach into the module's load");
    std::_Exit(check.failed == 0 ? 0 : 1);
}

} // namespace

// Memory that ran short while the module loaded left it without its
// component, and every run then said that its stored settings could not be
// loaded (-30901). Under every cap near what the load needs, a run ends
// with -108 or succeeds, and once memory is back the next run grades as a
// module loaded with plenty.
TEST(OutOfMemory, AModuleLoadedShortOfMemoryEndsItsRunsWithMinus108UntilMemoryIsBack)
{
#if defined(HUEDIAL_TEST_SHADOW_MEMORY)
    GTEST_SKIP() << "the sanitizer's shadow memory needs the whole address space";
#endif
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(load_under_every_cap_near_the_module(), ::testing::ExitedWithCode(0), "");
}

namespace {

// How a channel of the second document fails.
struct unreadable_case {
    const char* what;
    void (*make_unreadable)(pshost::ps_document& document);
};

void green_not_readable(pshost::ps_document& document) { document.channels()[1].readable = false; }
void read_call_fails(pshost::ps_document&) { pshost::fail_call("ReadPixelsFromLevel", -25); }
void can_read_fails(pshost::ps_document&) { pshost::fail_call("CanRead", -25); }

} // namespace

// A channel that cannot be read was reported as success, and green and blue
// written as zeros, or as the pixels of an earlier document of the same size.
TEST(UnreadableChannel, EndsWithMinus30900AndWritesNothingInAFreshModuleAndAfterAnotherDocument)
{
    const unreadable_case cases[] = {
        {"green cannot be read", green_not_readable},
        {"the read call fails", read_call_fails},
        {"CanRead fails", can_read_fails},
    };
    for (const unreadable_case& c : cases)
        for (bool earlier_document : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (earlier_document ? ", after another document" : ", fresh module"));
            loaded_filter f(fresh_module_copy());
            pshost::ps_document first = pattern_document(32, 24, 8);
            for (pshost::ps_channel& channel : first.channels())
                for (std::uint8_t& sample : channel.bytes)
                    sample = std::uint8_t(255 - sample);
            if (earlier_document) {
                f.host.set_document(&first);
                ASSERT_EQ(f.host.play(settings_action(200, 90)), noErr);
            }
            pshost::ps_document second = pattern_document(32, 24, 8);
            const std::vector<std::uint32_t> before = samples_of(second);
            c.make_unreadable(second);
            f.host.set_document(&second);
            EXPECT_EQ(f.host.play(settings_action(200, 90)), errPlugInHostInsufficient);
            EXPECT_EQ(samples_of(second), before);
            // Once the channel can be read again, the document is graded from
            // its own pixels, as in a module that never saw the failure.
            pshost::clear_failures();
            second.channels()[1].readable = true;
            ASSERT_EQ(f.host.play(settings_action(200, 90)), noErr);
            pshost::ps_document alone = pattern_document(32, 24, 8);
            loaded_filter g(fresh_module_copy());
            g.host.set_document(&alone);
            ASSERT_EQ(g.host.play(settings_action(200, 90)), noErr);
            EXPECT_EQ(samples_of(second), samples_of(alone));
        }
}

// The document is written whole or not at all: a channel that cannot be
// written is found before any is.
TEST(UnwritableChannel, EndsWithMinus30900AndWritesNoChannel)
{
    loaded_filter f(fresh_module_copy());
    pshost::ps_document doc = pattern_document(16, 16, 8);
    const std::vector<std::uint32_t> before = samples_of(doc);
    doc.channels()[2].writable = false;
    f.host.set_document(&doc);
    EXPECT_EQ(f.host.play(settings_action(200, 90)), errPlugInHostInsufficient);
    EXPECT_EQ(samples_of(doc), before);
}

// Photoshop keeps the globals block's address in the data slot for the life
// of the process, also when it unloads the module between runs and loads it
// again: the block must still be there.
TEST(GlobalsBlock, OutlivesAnUnloadOfTheModuleAndServesItAgainAfterTheReload)
{
    // The first module a process loads takes the symbols that GCC makes
    // process-wide ("unique") for every later copy, and stays until the
    // process ends; the copy under test is a later one, which can go.
    void* first = dlopen(fresh_module_copy().c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(first, nullptr) << dlerror();
    const std::string path = fresh_module_copy();
    loaded_filter f(path);
    pshost::ps_document doc = pattern_document(24, 16, 8);
    f.host.set_document(&doc);
    ASSERT_EQ(f.host.play(settings_action(200, 90)), noErr);
    const std::vector<std::uint32_t> once = samples_of(doc);
    const std::intptr_t slot = f.host.data_slot();
    ASSERT_NE(slot, 0);
    const vx1::filter_globals kept = *reinterpret_cast<const vx1::filter_globals*>(slot);
    const long suites = pshost::ps_host::outstanding_suites();

    f.host.unload_module();
#if !defined(HUEDIAL_TEST_SHADOW_MEMORY)
    // (Under the sanitizers modules stay loaded until the process ends.)
    void* still_loaded = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    EXPECT_EQ(still_loaded, nullptr) << "the module is gone";
    if (still_loaded)
        dlclose(still_loaded);
    // Memory the module gave back is handed out again for blocks of that
    // size: none of them may be the block in the slot.
    std::vector<void*> blocks;
    bool block_freed = false;
    for (int i = 0; i < 512; ++i) {
        blocks.push_back(std::malloc(sizeof(vx1::filter_globals)));
        if (blocks.back() == reinterpret_cast<void*>(slot))
            block_freed = true;
        else
            std::memset(blocks.back(), 0xA5, sizeof(vx1::filter_globals));
    }
    EXPECT_FALSE(block_freed) << "the block was freed with the module";
    const auto* block = reinterpret_cast<const vx1::filter_globals*>(slot);
    EXPECT_EQ(block->channel_ports, kept.channel_ports);
    EXPECT_EQ(block->buffer, kept.buffer);
#endif
    ASSERT_TRUE(f.host.load_module()) << f.host.load_error();

    pshost::ps_document again = pattern_document(24, 16, 8);
    f.host.set_document(&again);
    ASSERT_EQ(f.host.play(settings_action(200, 90)), noErr);
    EXPECT_EQ(samples_of(again), once);
    EXPECT_EQ(f.host.data_slot(), slot);
    // The reloaded module reuses the block and its suites; only the Property
    // suite, kept by the module's own variable, is acquired again.
    EXPECT_LE(pshost::ps_host::outstanding_suites() - suites, 1);
#if !defined(HUEDIAL_TEST_SHADOW_MEMORY)
    for (void* b : blocks)
        std::free(b);
#endif
    dlclose(first);
}
