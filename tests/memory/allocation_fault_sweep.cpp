// Fails the allocations of a whole run of a module, in a process of its own
// for each k: loading the module, a run of the filter (prepare, start,
// finish) or of the effect (global and sequence set-up, a frame, set-down).
// Every allocation counts, operator new and malloc, calloc and realloc alike,
// the libraries' under the module too. Two kinds of shortage:
//   one     only the k-th allocation fails; the run is then tried again in
//           the same process, on the module as it was left;
//   lasting every allocation from the k-th on fails, until the run ends;
//           then memory comes back and the run is tried again on the
//           module as the shortage left it (a host keeps it loaded);
//   large   as lasting, but only blocks of 64 KiB or more fail, as under an
//           address-space cap: the heap already mapped still serves the
//           host's small requests while the module's tables find no room.
// Every run must end in success or out of memory (-108 for the filter,
// PF_Err_OUT_OF_MEMORY for the effect), or leave the module unloaded when
// loading it was what failed, never another code, an abort or a hang. The
// run tried again must succeed and give the bytes of a run in a fresh
// process, as must a run that succeeded despite the shortage.
//
//   allocation_fault_sweep ps|aex [--lasting|--large] [--from K] [--to K] [--stride S]
//   ALLOCATION_FAULT_HERE=1 allocation_fault_sweep ps|aex [--lasting|--large] --from K: the run of k in this process
//
// Without --to, k goes on until a run no longer reaches the failure. The
// report: one line per run that broke the rule, and a summary.
#include "framework/ids.h"
#include "hosts/aehost/ae_host.h"
#include "hosts/aehost/host_world.h"
#include "hosts/pshost/ps_host.h"
#include "ps_plugins/ps_descriptor_keys.h"
#include "tests/memory/failing_allocation.h"

#include <dlfcn.h>
#include <link.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr std::int32_t width = 96, height = 64;
constexpr int child_seconds = 120;

struct run_result {
    std::int32_t code = 0;
    bool loaded = true;
    std::vector<std::uint8_t> bytes; // the graded image; empty after a failure
};

run_result failed_load()
{
    run_result r;
    r.code = 1;
    r.loaded = false;
    return r;
}

// The filter's run: a fresh document graded by an action step. A module
// that does not load is code 1.
run_result filter_run(pshost::ps_host& host)
{
    pshost::ps_document document(width, height, 8);
    for (std::size_t k = 0; k < document.channels().size(); ++k)
        for (std::int32_t y = 0; y < height; ++y)
            for (std::int32_t x = 0; x < width; ++x)
                document.channels()[k].set_sample(x, y, std::uint32_t(x * 3 + y * 5 + int(k) * 70) % 256);
    pshost::action step;
    step.values.push_back(pshost::float_item(vx1::parameter_key(vx1::id_from_name("Angle")), 200));
    step.values.push_back(pshost::float_item(vx1::parameter_key(vx1::id_from_name("Strength")), 70));
    host.set_document(&document);
    run_result r;
    r.code = host.play(step);
    if (r.code == noErr)
        for (const pshost::ps_channel& c : document.channels())
            r.bytes.insert(r.bytes.end(), c.bytes.begin(), c.bytes.end());
    host.set_document(nullptr);
    return r;
}

// The effect's run: set up, one graded frame, set down. What failed is set
// down as far as it was set up, as the host does.
run_result effect_run(aehost::ae_host& host)
{
    run_result r;
    if ((r.code = host.global_setup()) != PF_Err_NONE)
        return r;
    if ((r.code = host.params_setup()) == PF_Err_NONE) {
        std::unique_ptr<aehost::effect_instance> inst = host.new_instance();
        if ((r.code = host.sequence_setup(*inst)) == PF_Err_NONE) {
            aehost::ae_host::set_value(*inst, inst->find_param("Angle"), 200);
            aehost::ae_host::set_value(*inst, inst->find_param("Strength"), 70);
            aehost::owned_world in(width, height, false), out(width, height, false);
            for (std::size_t i = 0; i < in.pixels.size(); ++i)
                in.pixels[i] = std::uint8_t(i * 7 % 251);
            if ((r.code = host.frame_setup(*inst, in.world, out.world)) == PF_Err_NONE) {
                r.code = host.render(*inst, in.world, out.world);
                if (const PF_Err down = host.frame_setdown(*inst, in.world, out.world); r.code == PF_Err_NONE)
                    r.code = down;
            }
            if (r.code == PF_Err_NONE)
                r.bytes.assign(out.pixels.begin(), out.pixels.end());
            if (const PF_Err down = host.sequence_setdown(*inst); r.code == PF_Err_NONE)
                r.code = down;
        }
    }
    if (const PF_Err down = host.global_setdown(); r.code == PF_Err_NONE)
        r.code = down;
    if (r.code != PF_Err_NONE)
        r.bytes.clear();
    return r;
}

// What one child saw: the run with the failure armed, whether it reached
// the failure, and the run after it.
struct child_report {
    run_result failed, retried;
    bool reached = false;
    std::uint64_t counted = 0; // allocations of the run with the failure armed
    int signal = 0;            // the child died by it
};

// Runs the module (loaded after the failure is armed, so that its load
// counts) with allocation k failing, then again; k = 0 fails nothing.
template <typename Host, typename Run>
child_report in_child(std::uint64_t k, bool lasting, std::size_t at_least, std::int32_t out_of_memory, const Run& run,
                      Host* (*load)(const std::string&), const std::string& module)
{
    int fds[2];
    if (::pipe(fds) != 0)
        std::abort();
    std::fflush(nullptr);
    // ALLOCATION_FAULT_HERE=1 runs the first k in this process, for a debugger.
    const bool here = k != 0 && std::getenv("ALLOCATION_FAULT_HERE");
    const pid_t pid = here ? 0 : ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        ::alarm(child_seconds);
        memtest::fail_allocation(k, lasting, at_least);
        run_result failed, retried;
        bool reached = false;
        std::uint64_t counted = 0;
        {
            // The hosts' own memory counts too: a host that runs out of it
            // ends the run as the module would.
            Host* host = nullptr;
            try {
                host = load(module);
                failed = host ? run(*host) : failed_load();
            } catch (const std::bad_alloc&) {
                failed = run_result{};
                failed.code = out_of_memory;
            }
            reached = memtest::allocation_failed();
            counted = memtest::allocations_counted();
            memtest::fail_allocation(0);
            // Memory is back. A host keeps its plug-ins loaded, so the next
            // run goes to the module as the shortage left it, whatever it
            // could not make then; one that did not load is loaded again.
            if (!host)
                host = load(module);
            retried = host ? run(*host) : failed_load();
            delete host;
        }
        auto put = [&](const run_result& r) {
            const std::uint64_t n = r.bytes.size();
            return ::write(fds[1], &r.code, sizeof r.code) == sizeof r.code &&
                   ::write(fds[1], &n, sizeof n) == sizeof n &&
                   (n == 0 || ::write(fds[1], r.bytes.data(), n) == ssize_t(n));
        };
        const bool ok = ::write(fds[1], &failed.loaded, sizeof failed.loaded) == sizeof failed.loaded &&
                        ::write(fds[1], &reached, sizeof reached) == sizeof reached &&
                        ::write(fds[1], &counted, sizeof counted) == sizeof counted && put(failed) && put(retried);
        ::_exit(ok ? 0 : 3);
    }
    ::close(fds[1]);
    child_report report;
    auto get = [&](run_result& r) {
        std::uint64_t n = 0;
        if (::read(fds[0], &r.code, sizeof r.code) != sizeof r.code || ::read(fds[0], &n, sizeof n) != sizeof n)
            return false;
        r.bytes.resize(n);
        std::size_t at = 0;
        while (at < n) {
            const ssize_t got = ::read(fds[0], r.bytes.data() + at, n - at);
            if (got <= 0)
                return false;
            at += std::size_t(got);
        }
        return true;
    };
    const bool complete = ::read(fds[0], &report.failed.loaded, sizeof report.failed.loaded) ==
                              sizeof report.failed.loaded &&
                          ::read(fds[0], &report.reached, sizeof report.reached) == sizeof report.reached &&
                          ::read(fds[0], &report.counted, sizeof report.counted) == sizeof report.counted &&
                          get(report.failed) && get(report.retried);
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (WIFSIGNALED(status))
        report.signal = WTERMSIG(status);
    else if (!complete)
        report.signal = -1;
    return report;
}

pshost::ps_host* load_filter(const std::string& module)
{
    auto* host = new pshost::ps_host(module);
    if (host->loaded())
        return host;
    std::fprintf(stderr, "the filter module did not load: %s\n", host->load_error().c_str());
    delete host;
    return nullptr;
}

aehost::ae_host* load_effect(const std::string& module)
{
    auto* host = new aehost::ae_host(module, PF_APPL_ID_AFTER_EFFECTS);
    if (host->loaded())
        return host;
    delete host;
    return nullptr;
}

// Loads the system libraries the module links, and keeps them, before any
// count starts: their start-up when memory runs out is theirs, not the
// module's (some of them crash in it). The module's own load still counts.
// Which they are is seen in a process of its own, so that this one never
// holds the module.
void load_module_libraries(const char* module)
{
    int fds[2];
    if (::pipe(fds) != 0)
        std::abort();
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        auto names = [] {
            std::set<std::string> seen;
            ::dl_iterate_phdr(
                [](dl_phdr_info* info, std::size_t, void* to) {
                    if (info->dlpi_name && *info->dlpi_name)
                        static_cast<std::set<std::string>*>(to)->insert(info->dlpi_name);
                    return 0;
                },
                &seen);
            return seen;
        };
        const std::set<std::string> before = names();
        if (!::dlopen(module, RTLD_NOW | RTLD_LOCAL))
            ::_exit(1);
        std::string list;
        for (const std::string& name : names())
            if (!before.count(name) && name != module)
                list += name + '\n';
        ::_exit(::write(fds[1], list.data(), list.size()) == ssize_t(list.size()) ? 0 : 1);
    }
    ::close(fds[1]);
    std::string list;
    char buffer[4096];
    for (ssize_t got; (got = ::read(fds[0], buffer, sizeof buffer)) > 0;)
        list.append(buffer, std::size_t(got));
    ::close(fds[0]);
    ::waitpid(pid, nullptr, 0);
    for (std::size_t at = 0, end; (end = list.find('\n', at)) != std::string::npos; at = end + 1)
        ::dlopen(list.substr(at, end - at).c_str(), RTLD_NOW | RTLD_LOCAL);
}

struct sweep_options {
    std::uint64_t from = 1, to = 0, stride = 1;
    bool lasting = false;
    std::size_t at_least = 0; // --large: only blocks this big fail
};

template <typename Host, typename Run>
int sweep(const char* name, std::int32_t out_of_memory, const sweep_options& o, const Run& run,
          Host* (*load)(const std::string&), const std::string& module)
{
    const child_report reference = in_child<Host>(0, false, 0, out_of_memory, run, load, module);
    if (reference.signal || reference.failed.code != 0 || reference.failed.bytes.empty()) {
        std::printf("%s: the run without a failure ends with %d (signal %d)\n", name, reference.failed.code,
                    reference.signal);
        return 1;
    }
    const char* shortage = o.at_least ? "blocks of 64 KiB from allocation" : o.lasting ? "from allocation" : "allocation";
    std::printf("%s: a whole run makes %llu allocations\n", name,
                static_cast<unsigned long long>(reference.counted));
    long succeeded = 0, out_of_memory_runs = 0, not_loaded = 0, broken = 0;
    std::uint64_t k = o.from;
    for (; o.to == 0 || k <= o.to; k += o.stride) {
        const child_report r = in_child<Host>(k, o.lasting, o.at_least, out_of_memory, run, load, module);
        std::string fault;
        if (r.signal == SIGALRM)
            fault = "hangs";
        else if (r.signal > 0)
            fault = std::string("dies by ") + strsignal(r.signal);
        else if (r.signal < 0)
            fault = "ends without a report";
        else if (r.failed.code == 0 && r.failed.bytes != reference.failed.bytes)
            fault = "succeeds with other bytes";
        else if (r.failed.loaded && r.failed.code != 0 && r.failed.code != out_of_memory)
            fault = "ends with " + std::to_string(r.failed.code);
        else if (r.retried.code != 0)
            fault = "then the next run ends with " + std::to_string(r.retried.code);
        else if (r.retried.bytes != reference.failed.bytes)
            fault = "the next run grades otherwise than a fresh process";
        if (!fault.empty()) {
            ++broken;
            std::printf("%s: %s %llu failed: %s\n", name, shortage, static_cast<unsigned long long>(k), fault.c_str());
            std::fflush(stdout);
        } else if (r.failed.code == 0) {
            ++succeeded;
        } else if (!r.failed.loaded) {
            ++not_loaded;
        } else {
            ++out_of_memory_runs;
        }
        if (!r.reached && r.signal == 0)
            break; // the run has fewer allocations
    }
    std::printf("%s: %s %llu to %llu failing (every %llu): %ld succeeded, %ld out of memory, %ld did not load, "
                "%ld broke the rule\n",
                name, o.at_least ? "every block of 64 KiB or more from" : o.lasting ? "every allocation from" : "allocation",
                static_cast<unsigned long long>(o.from),
                static_cast<unsigned long long>(k), static_cast<unsigned long long>(o.stride), succeeded,
                out_of_memory_runs, not_loaded, broken);
    return broken == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    sweep_options o;
    std::string which = argc > 1 ? argv[1] : "";
    for (int i = 2; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--lasting" || option == "--large") {
            o.lasting = true;
            if (option == "--large")
                o.at_least = std::size_t{64} << 10;
            continue;
        }
        char* end = nullptr;
        const char* text = i + 1 < argc ? argv[++i] : "";
        const std::uint64_t value = *text >= '0' && *text <= '9' ? std::strtoull(text, &end, 10) : 0;
        if (!end || *end != '\0')
            which.clear();
        else if (option == "--from" && value > 0)
            o.from = value;
        else if (option == "--to")
            o.to = value;
        else if (option == "--stride" && value > 0)
            o.stride = value;
        else
            which.clear();
    }
    if (which == "ps" || which == "aex")
        load_module_libraries(which == "ps" ? HUEDIAL_8BF_PATH : HUEDIAL_AEX_PATH);
    if (which == "ps")
        return sweep<pshost::ps_host>("Huedial.8bf", memFullErr, o, filter_run, load_filter, HUEDIAL_8BF_PATH);
    if (which == "aex")
        return sweep<aehost::ae_host>("Huedial.aex", PF_Err_OUT_OF_MEMORY, o, effect_run, load_effect,
                                      HUEDIAL_AEX_PATH);
    std::fprintf(stderr, "usage: allocation_fault_sweep ps|aex [--lasting|--large] [--from K] [--to K] [--stride S]\n");
    return 2;
}
