// The file layer against real files, links, FIFOs, devices and processes.
#include "framework/files/file_replacement.h"
#include "framework/files/input_file.h"
#include "framework/files/interrupt_cleanup.h"
#include "tests/support/as_nobody.h"
#include "tests/support/temp_folder.h"
#include "tests/support/folder_names.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <optional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using huedial_test::names_in;

namespace fs = std::filesystem;

std::string text_of(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool write_text(const fs::path& path, const std::string& text, std::string& error)
{
    return vx1::write_whole_file(path, text.data(), text.size(), error);
}

// Runs body in a child process that is killed when it takes longer than
// seconds (a blocking open shows as a failure, not as a hung test run).
// Returns the child's exit status, or 128 + the signal that ended it.
template <typename body_t>
int in_child(unsigned seconds, body_t body)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::alarm(seconds);
        ::_exit(body());
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(FileReplacement, ASymlinkStaysALinkAndItsTargetGetsTheBytes)
{
    huedial_test::temp_folder dir("huedial-files");
    fs::create_directories(dir / "real");
    fs::create_directories(dir / "links");
    std::ofstream(dir / "real" / "out.png") << "old";
    const struct {
        const char* what;
        fs::path link;
        fs::path points_to; // as written in the link
        fs::path written;   // the file that must hold the bytes afterwards
    } cases[] = {
        {"relative link to an existing file", dir / "links" / "a.png", "../real/out.png", dir / "real" / "out.png"},
        {"absolute link", dir / "links" / "b.png", dir / "real" / "out.png", dir / "real" / "out.png"},
        {"link to a link", dir / "links" / "c.png", "a.png", dir / "real" / "out.png"},
        {"dangling link: its target is made", dir / "links" / "d.png", "../real/new.png", dir / "real" / "new.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::create_symlink(c.points_to, c.link);
        std::string error;
        ASSERT_TRUE(write_text(c.link, c.what, error)) << error;
        EXPECT_TRUE(fs::is_symlink(fs::symlink_status(c.link)));
        EXPECT_EQ(fs::read_symlink(c.link), c.points_to);
        EXPECT_EQ(text_of(c.written), c.what);
    }
    // Temporary files were made beside the real file and are gone.
    EXPECT_EQ(names_in(dir / "real"), (std::vector<std::string>{"new.png", "out.png"}));
    EXPECT_EQ(names_in(dir / "links"), (std::vector<std::string>{"a.png", "b.png", "c.png", "d.png"}));
}

TEST(FileReplacement, AFifoIsWrittenThroughAndNeverReplaced)
{
    huedial_test::temp_folder dir("huedial-files");
    const fs::path fifo = dir / "out.png";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string received;
    std::thread reader([&] { received = text_of(fifo); });
    std::string error;
    const bool written = write_text(fifo, "through the pipe", error);
    reader.join();
    EXPECT_TRUE(written) << error;
    EXPECT_EQ(received, "through the pipe");
    EXPECT_TRUE(fs::is_fifo(fs::symlink_status(fifo)));
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"out.png"});
}

TEST(FileReplacement, ADeviceThatRefusesTheBytesIsAFailureAndStaysADevice)
{
    if (!fs::is_character_file("/dev/full"))
        GTEST_SKIP() << "no /dev/full here";
    std::string error;
    EXPECT_FALSE(write_text("/dev/full", std::string(100000, 'x'), error));
    EXPECT_NE(error.find("No space left on device"), std::string::npos) << error;
    EXPECT_TRUE(fs::is_character_file("/dev/full"));
    EXPECT_TRUE(write_text("/dev/null", "gone", error)) << error;
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

TEST(FileReplacement, StoredDataRefusesFifosAndDevicesWithoutWaiting)
{
    huedial_test::temp_folder dir("huedial-files");
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    fs::create_symlink("/dev/null", dir / "to-device");
    for (const fs::path& target : {dir / "fifo", dir / "to-device"}) {
        SCOPED_TRACE(target.string());
        // In a child: a FIFO without a reader would block an open for writing.
        const int status = in_child(10, [&] {
            std::string error;
            const bool written = vx1::write_whole_file(target, "x", 1, error, vx1::special_target::refuse);
            return !written && error == "cannot write " + target.string() + ": is not a regular file" ? 0 : 1;
        });
        EXPECT_EQ(status, 0);
    }
    EXPECT_TRUE(fs::is_fifo(fs::symlink_status(dir / "fifo")));
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir / "to-device")));
    EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"fifo", "to-device"}));
    std::string error;
    EXPECT_TRUE(vx1::write_whole_file(dir / "plain", "x", 1, error, vx1::special_target::refuse)) << error;
    EXPECT_EQ(text_of(dir / "plain"), "x");
}

TEST(FileReplacement, StoredDataLeavesADescriptorAndAProtectedFileAsTheyWere)
{
    huedial_test::temp_folder dir("huedial-files");
    // A descriptor's name is a caller's redirection, never a place to store.
    const int opened = ::open((dir / "opened").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(opened, 0);
    ASSERT_EQ(::write(opened, "old", 3), 3);
    const fs::path name = "/dev/fd/" + std::to_string(opened);
    std::string error;
    EXPECT_FALSE(vx1::write_whole_file(name, "new", 3, error, vx1::special_target::refuse));
    EXPECT_EQ(error, "cannot write " + name.string() + ": is not a regular file");
    ::close(opened);
    EXPECT_EQ(text_of(dir / "opened"), "old");

    // Only the file's own protection stands in the way: a read-only file in
    // a folder the writer may write. Root may write anything, so as root the
    // test runs again as nobody.
    if (huedial_test::ran_as_nobody_instead())
        return;
    std::ofstream(dir / "protected") << "old";
    ASSERT_EQ(::chmod((dir / "protected").c_str(), 0444), 0);
    std::string refused;
    EXPECT_FALSE(vx1::write_whole_file(dir / "protected", "new", 3, refused, vx1::special_target::refuse));
    EXPECT_EQ(refused, "cannot write " + (dir / "protected").string() + ": Permission denied");
    EXPECT_EQ(text_of(dir / "protected"), "old");
    EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"opened", "protected"}));
}

TEST(FileReplacement, AFolderIsNoTarget)
{
    huedial_test::temp_folder dir("huedial-files");
    fs::create_directories(dir / "out.png" / "inside");
    std::string error;
    EXPECT_FALSE(write_text(dir / "out.png", "x", error));
    EXPECT_EQ(error, "cannot write " + (dir / "out.png").string() + ": is a folder");
    EXPECT_TRUE(fs::is_directory(dir / "out.png" / "inside"));
}

TEST(FileReplacement, WritersOfOneTargetNeverShareATemporaryFile)
{
    huedial_test::temp_folder dir("huedial-files");
    const fs::path target = dir / "theme.hdx";
    const std::string first(300000, 'a');
    const std::string second(200000, 'b');
    vx1::file_replacement a(target);
    vx1::file_replacement b(target);
    ASSERT_TRUE(a.file() && b.file());
    EXPECT_NE(a.writing_path(), b.writing_path());
    ASSERT_TRUE(a.write(first.data(), first.size()));
    ASSERT_TRUE(b.write(second.data(), second.size()));
    ASSERT_TRUE(b.finish());
    EXPECT_EQ(text_of(b.writing_path()), second) << "the bytes can be checked before they replace the target";
    ASSERT_TRUE(b.commit());
    EXPECT_EQ(text_of(target), second);
    ASSERT_TRUE(a.commit());
    EXPECT_EQ(text_of(target), first);
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"theme.hdx"});
}

TEST(FileReplacement, AnInterruptRemovesTheTemporaryFileAndKeepsTheOldOne)
{
    for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal_number);
        huedial_test::temp_folder dir("huedial-files");
        const fs::path target = dir / "out.png";
        std::ofstream(target) << "old";
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::alarm(20);
            vx1::install_interrupt_cleanup();
            vx1::file_replacement file(target);
            const std::string half(1 << 20, 'x');
            file.write(half.data(), half.size());
            std::fflush(file.file());
            (void)!::write(ready[1], "r", 1);
            for (;;)
                ::pause();
        }
        char byte = 0;
        ASSERT_EQ(::read(ready[0], &byte, 1), 1);
        EXPECT_EQ(names_in(dir.path()).size(), 2u) << "the temporary file is there while it is written";
        ::kill(pid, signal_number);
        int status = 0;
        ::waitpid(pid, &status, 0);
        ::close(ready[0]);
        ::close(ready[1]);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the process ends the way the signal ends it";
        EXPECT_EQ(WTERMSIG(status), signal_number);
        EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"out.png"});
        EXPECT_EQ(text_of(target), "old");
    }
}

TEST(FileReplacement, AnInterruptDuringAHoldWaitsForItsEndAndStillCleansUp)
{
    huedial_test::temp_folder dir("huedial-files");
    const fs::path target = dir / "out.png";
    std::ofstream(target) << "old";
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::alarm(20);
        vx1::install_interrupt_cleanup();
        std::optional<vx1::file_replacement> file;
        {
            // The interrupt arrives as the temporary file is made: it waits.
            const vx1::interrupt_hold hold;
            ::raise(SIGTERM);
            file.emplace(target);
            std::ofstream(dir / "still-running") << "yes";
        }
        ::_exit(0); // not reached: the waiting interrupt ends the process
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGTERM);
    EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"out.png", "still-running"}));
    EXPECT_EQ(text_of(target), "old");
}

TEST(InputFile, OnlyRegularFilesAreReadAndTheOpenNeverWaits)
{
    huedial_test::temp_folder dir("huedial-files");
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    fs::create_directories(dir / "folder");
    std::ofstream(dir / "small") << "twelve bytes";
    const struct {
        const char* what;
        fs::path path;
        vx1::file_problem problem;
        const char* reason;
    } cases[] = {
        {"a FIFO without a writer", dir / "fifo", vx1::file_problem::not_regular, "is not a regular file"},
        {"a folder", dir / "folder", vx1::file_problem::not_regular, "is a folder"},
        {"nothing", dir / "missing", vx1::file_problem::missing, "No such file or directory"},
        {"a missing folder on the way", dir / "small" / "x", vx1::file_problem::missing, "Not a directory"},
        {"a device", "/dev/zero", vx1::file_problem::not_regular, "is not a regular file"},
        {"a file over the limit", dir / "small", vx1::file_problem::too_large, "is larger than 11 bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // In a child: without the non-blocking open the FIFO would hang here.
        const int status = in_child(10, [&] {
            std::vector<char> bytes;
            std::string reason;
            const vx1::file_problem problem = vx1::read_whole_file(c.path, bytes, 11, &reason);
            return problem == c.problem && reason == c.reason && bytes.empty() ? 0 : 1;
        });
        EXPECT_EQ(status, 0);
    }
    std::string text;
    EXPECT_EQ(vx1::read_whole_file(dir / "small", text, 12), vx1::file_problem::none);
    EXPECT_EQ(text, "twelve bytes");
}

TEST(InputFile, AStreamReadsTheWholeFile)
{
    huedial_test::temp_folder dir("huedial-files");
    std::string content;
    for (int i = 0; i < 100000; ++i)
        content += char('a' + i % 26);
    std::ofstream(dir / "big", std::ios::binary) << content;
    vx1::input_file_stream in(dir / "big");
    ASSERT_TRUE(in);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), content);
    vx1::input_file_stream fifo_reader;
    ::mkfifo((dir / "fifo").c_str(), 0600);
    EXPECT_FALSE(fifo_reader.open(dir / "fifo"));
    EXPECT_FALSE(fifo_reader);
}

} // namespace
