// A .cube file written by write_cube_lut, read by an independent reader
// (OpenColorIO's ociochecklut), gives the same colours as our table.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "store/lut_files.h"
#include "store_test_support.h"

extern char** environ;

namespace vx1 {
namespace {

// A full path, because posix_spawn, unlike posix_spawnp, does not search PATH; the same string is
// both the executable and argv[0].
constexpr const char* ociochecklut_path = "/usr/bin/ociochecklut";

// Runs the program with the arguments (no shell) and returns its standard
// output; false when it could not be run or did not exit with 0.
bool run_program(const std::vector<std::string>& arguments, std::string& output)
{
    int pipe_ends[2];
    if (pipe(pipe_ends) != 0)
        return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The file actions run in the child in this order: the write end becomes standard output, then
    // both original descriptors are closed, so the child holds the pipe only as its output.
    posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipe_ends[0]);
    posix_spawn_file_actions_addclose(&actions, pipe_ends[1]);

    std::vector<char*> argv;
    for (const std::string& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    pid_t child = 0;
    // arguments must not be empty, since its first string is the program run; argv points into
    // these strings, which outlive the call.
    const int spawned = posix_spawn(&child, arguments.front().c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent closes its write end before reading, so read returns 0 once the child's copy
    // closes at exit; left open, the loop below would never end.
    close(pipe_ends[1]);
    if (spawned != 0) {
        close(pipe_ends[0]);
        return false;
    }
    char buffer[4096];
    for (ssize_t n; (n = read(pipe_ends[0], buffer, sizeof buffer)) > 0;)
        output.append(buffer, static_cast<std::size_t>(n));
    close(pipe_ends[0]);
    int status = 0;
    // A child killed by a signal, or exiting non-zero, counts as failure even if it printed
    // something.
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(CubeWriterCrossCheck, IndependentReaderSeesTheSameColours)
{
    if (access(ociochecklut_path, X_OK) != 0)
        GTEST_SKIP() << ociochecklut_path << " is not installed (Debian package opencolorio-tools)";

    lut_data table(5);
    for (unsigned r = 0; r < 5; ++r)
        for (unsigned g = 0; g < 5; ++g)
            for (unsigned b = 0; b < 5; ++b) {
                const float fr = r / 4.0f, fg = g / 4.0f, fb = b / 4.0f;
                // b runs fastest, so (1,2,3) is index (1*5+2)*5+3 = 38; the channels follow
                // different axes, so axes swapped in the file change the sampled colours.
                table.points[(r * 5 + g) * 5 + b] = {1.0f, 0.2f + 0.6f * fr * fg, fg * fg, 1.0f - 0.5f * fb};
            }
    test::temp_folder folder;
    const std::string path = (folder / "cross.cube").string();
    ASSERT_TRUE(write_cube_lut(table, path, 17, "", ""));

    struct grid_point {
        unsigned r, g, b;
    } points[] = {{0, 0, 0}, {16, 16, 16}, {4, 8, 12}, {16, 0, 3}, {1, 15, 9}, {8, 8, 8}};
    for (const grid_point& p : points) {
        SCOPED_TRACE(fmt::format("grid point {} {} {}", p.r, p.g, p.b));
        std::string output;
        // Grid index over 16 is the input colour, e.g. 4 gives 0.25 and 12 gives 0.75; the mixed
        // points tell the axes apart.
        ASSERT_TRUE(run_program({ociochecklut_path, path, fmt::format("{}", p.r / 16.0),
                                 fmt::format("{}", p.g / 16.0), fmt::format("{}", p.b / 16.0)},
                                output))
            << output;
        std::istringstream in(output);
        // NaN until parsed, so output with fewer than three numbers fails the check below.
        float r = NAN, g = NAN, b = NAN;
        in >> r >> g >> b;
        ASSERT_FALSE(in.fail()) << output;
        const tColorARGB expected = table.sample_grid17(p.r, p.g, p.b);
        EXPECT_NEAR(r, expected.r, 0.0002f);
        EXPECT_NEAR(g, expected.g, 0.0002f);
        EXPECT_NEAR(b, expected.b, 0.0002f);
    }
}

} // namespace
} // namespace vx1
