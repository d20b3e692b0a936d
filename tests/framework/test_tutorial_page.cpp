/*
 * Checks that open_tutorial_page builds its address from the HUEDIAL_VENDOR_SITE_URL setting. The
 * fixture replaces the URL opener with a shell script in a per-process temporary folder. The
 * script writes its first argument to url.tmp and renames it to url. TearDown restores the
 * previous opener and the environment variable, then deletes the folder.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include <unistd.h>

#include "framework/component.h"
#include "framework/posix/cutils_posix.h"

namespace vx1 {
namespace {

namespace fs = std::filesystem;

// A stand-in for the desktop's URL opener that writes its argument to a file.
class RecordingOpener : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Adding the process id keeps test runs that happen at the same time in separate folders.
        dir_ = fs::temp_directory_path() / ("huedial-opener-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        const fs::path script = dir_ / "opener.sh";
        // The address goes to url.tmp first and is then renamed within the same folder, so once
        // url exists it is already complete.
        std::ofstream(script) << "#!/bin/sh\nprintf '%s' \"$1\" > \"" << (dir_ / "url.tmp").string()
                              << "\"\nmv \"" << (dir_ / "url.tmp").string() << "\" \"" << (dir_ / "url").string()
                              << "\"\n";
        // owner_all includes execute, which the opener needs to run the script.
        fs::permissions(script, fs::perms::owner_all);
        // The opener being replaced is kept so TearDown can put it back.
        previous_ = set_url_opener_for_tests(script.string());
        if (const char* v = std::getenv("HUEDIAL_VENDOR_SITE_URL"))
            saved_env_ = v;
    }

    void TearDown() override
    {
        set_url_opener_for_tests(previous_);
        if (saved_env_.empty())
            unsetenv("HUEDIAL_VENDOR_SITE_URL");
        else
            setenv("HUEDIAL_VENDOR_SITE_URL", saved_env_.c_str(), 1);
        fs::remove_all(dir_);
    }

    std::string opened_url()
    {
        const fs::path file = dir_ / "url";
        // The opener may finish after the call returns, so this waits up to 500 × 10 ms = 5 s; if
        // the file never appears, the result is empty and the comparison fails.
        for (int i = 0; i < 500 && !fs::exists(file); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::ifstream in(file);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    fs::path dir_;
    std::string previous_;
    std::string saved_env_;
};

TEST_F(RecordingOpener, TutorialPageComesFromVendorSiteSetting)
{
    setenv("HUEDIAL_VENDOR_SITE_URL", "http://127.0.0.1:9/site", 1);
    ccomponent_v1 component;
    component.open_tutorial_page();
    // The tutorial path and query are appended to the configured site address.
    EXPECT_EQ(opened_url(), "http://127.0.0.1:9/site/products/tutorials.php?id=48");
}

} // namespace
} // namespace vx1
