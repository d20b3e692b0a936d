// The PNG writer short of memory on its compressing threads: whichever
// allocation of a thread fails, the write fails as "not enough memory" and
// leaves no temporary file; nothing ends the process. The program's own
// operator new lets a test make the n-th allocation of any thread but the
// writer's own fail, as an address-space cap makes it fail at random.
#include "hosts/render/png_file.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

namespace {

std::atomic<long> allocations_left{-1}; // -1: none fails
std::atomic<std::thread::id> spared_thread{};

void* allocate(std::size_t size)
{
    if (allocations_left.load(std::memory_order_relaxed) >= 0 && std::this_thread::get_id() != spared_thread.load() &&
        allocations_left.fetch_sub(1) == 0)
        throw std::bad_alloc();
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

} // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

namespace fs = std::filesystem;

aehost::rgba_image pattern_image(std::uint32_t width, std::uint32_t height)
{
    aehost::rgba_image img;
    img.width = width;
    img.height = height;
    img.depth = 8;
    img.rgba8.resize(std::size_t(width) * height * 4);
    for (std::size_t i = 0; i < img.rgba8.size(); ++i)
        img.rgba8[i] = std::uint8_t(i * 2654435761u >> 11);
    return img;
}

TEST(PngWriteMemory, AnyAllocationOfACompressingThreadThatFailsFailsTheWriteInWords)
{
    huedial_test::temp_folder dir("huedial-png-memory");
    const std::string path = (dir / "out.png").string();
    const std::string said = "cannot write " + path + ": not enough memory";
    // About 3 MB of filtered rows: three blocks, compressed on threads.
    const aehost::rgba_image img = pattern_image(1000, 700);
    int failed = 0;
    bool written = false;
    for (long n = 0; n < 200 && !written; ++n) {
        SCOPED_TRACE("allocation " + std::to_string(n) + " of the threads fails");
        const pid_t pid = ::fork();
        if (pid == 0) {
            spared_thread = std::this_thread::get_id();
            allocations_left = n;
            std::string error;
            aehost::png_io_options options;
            options.threads = 3;
            if (aehost::write_png(path, img, error, options))
                ::_exit(0);
            ::_exit(error == said || error == said + " to compress the image" ? 1 : 3);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
        ASSERT_NE(WEXITSTATUS(status), 3) << "a failure in other words";
        written = WEXITSTATUS(status) == 0;
        failed += WEXITSTATUS(status) == 1;
        for (const auto& entry : fs::directory_iterator(dir.path()))
            EXPECT_EQ(entry.path().filename(), written ? "out.png" : "") << "a temporary file was left";
        fs::remove(path);
    }
    EXPECT_TRUE(written) << "the threads' allocations are counted";
    EXPECT_GT(failed, 2);
}

} // namespace
