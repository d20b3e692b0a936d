/*
 * Gives each test program a folder under the temporary folder, named after its process id and
 * removed at exit, and hands each test an emptied subfolder of it. run_in runs a raw command line
 * there through popen, quoting the folder and command itself, and collects standard output and
 * standard error together. It unsets DISPLAY and HUEDIAL_EDITOR_SCRIPT and points APPDATA at the
 * appdata subfolder that fresh_folder creates. earlier_pshost_registry runs huedial-pshost once,
 * on first call, and pshost_repeat builds its command from that registry.
 */
#include "tool_runs.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>

#include <sys/wait.h>
#include <unistd.h>

namespace tools_test {

namespace fs = std::filesystem;

namespace {

// This test program's folder under the temporary folder, removed with
// everything in it when the program ends.
struct program_folder {
    // The process id keeps test programs running at the same time from sharing, or removing, each
    // other's folder.
    fs::path path = fs::temp_directory_path() / ("huedial-tools-" + std::to_string(::getpid()));
    ~program_folder()
    {
        // The error_code overload keeps the destructor from throwing during program exit.
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
};

const fs::path& program_folder_path()
{
    // A function-local static: made on first use and destroyed at program end, which removes the
    // whole tree.
    static const program_folder folder;
    return folder.path;
}

} // namespace

fs::path fresh_folder(const std::string& name)
{
    const fs::path dir = program_folder_path() / name;
    // A second call with the same name in one run starts from an empty folder again.
    fs::remove_all(dir);
    fs::create_directories(dir / "appdata");
    return dir;
}

std::string quoted(const std::string& text)
{
    std::string out = "'";
    for (char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

run_result run_in(const fs::path& folder, const std::string& command_line)
{
    // The inner sh -c runs the command line's own &&, redirections and leading VAR=value
    // assignments, and 2>&1 merges standard error into the captured output.
    const std::string full = "cd " + quoted(folder.string()) + " && env -u DISPLAY -u HUEDIAL_EDITOR_SCRIPT APPDATA=" +
                             quoted((folder / "appdata").string()) + " sh -c " + quoted(command_line) + " 2>&1";
    run_result r;
    FILE* pipe = ::popen(full.c_str(), "r");
    // If popen fails, status stays -1 and output stays empty.
    if (!pipe)
        return r;
    char buffer[4096];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        r.output.append(buffer, got);
    const int status = ::pclose(pipe);
    // A signal death maps past 128: SIGKILL (9) gives 137.
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return r;
}

const std::string& earlier_pshost_registry()
{
    // The lambda runs once; a failed run is only printed, and the path is returned anyway.
    static const std::string registry = [] {
        const fs::path dir = fresh_folder("earlier-pshost-run");
        run_in(dir, render_tool + " --write-sample chart.png --size 16x12");
        std::ofstream(dir / "close.txt") << "close\n";
        // The editor's theme downloads find no server, and ask no other address.
        const run_result r = run_in(dir, "HUEDIAL_EDITOR_SCRIPT=close.txt HUEDIAL_THEME_SERVER_URL=http://127.0.0.1:9 " +
                                             pshost_tool + " --registry registry.bin menu chart.png out.png");
        if (r.status != 0)
            std::fprintf(stderr, "the earlier run of huedial-pshost failed:\n%s", r.output.c_str());
        return (dir / "registry.bin").string();
    }();
    return registry;
}

std::string pshost_repeat() { return pshost_tool + " --registry " + quoted(earlier_pshost_registry()) + " repeat"; }

std::vector<std::uint8_t> file_bytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    // Reads raw bytes; a missing file gives an empty vector.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void put_file(const fs::path& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

} // namespace tools_test
