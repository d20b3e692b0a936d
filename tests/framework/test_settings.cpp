/*
 * Checks that a setting comes from its environment variable when that variable holds a non-empty
 * value, and from the built-in default otherwise. The vendor site and the tutorials page follow
 * the same override.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "framework/component.h"
#include "framework/settings.h"

namespace vx1 {
namespace {

// Restores an environment variable when the test ends.
class scoped_env {
public:
    // Remembers whether the variable was set and what it held, so the destructor can restore
    // either the old value or its absence.
    explicit scoped_env(const char* name) : name_(name)
    {
        if (const char* v = std::getenv(name)) {
            had_ = true;
            old_ = v;
        }
    }
    ~scoped_env()
    {
        if (had_)
            setenv(name_, old_.c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    const char* name_;
    bool had_ = false;
    std::string old_;
};

TEST(Settings, EnvironmentOverridesBuildDefaultWhenNotEmpty)
{
    scoped_env guard("HUEDIAL_TEST_SETTING");
    unsetenv("HUEDIAL_TEST_SETTING");
    EXPECT_EQ(setting_value("HUEDIAL_TEST_SETTING", "built-in"), "built-in");
    setenv("HUEDIAL_TEST_SETTING", "", 1);
    EXPECT_EQ(setting_value("HUEDIAL_TEST_SETTING", "built-in"), "built-in");
    setenv("HUEDIAL_TEST_SETTING", "http://127.0.0.1:8080", 1);
    EXPECT_EQ(setting_value("HUEDIAL_TEST_SETTING", "built-in"), "http://127.0.0.1:8080");
    // A null name skips the environment and gives the default.
    EXPECT_EQ(setting_value(nullptr, "built-in"), "built-in");
}

TEST(Settings, VendorSiteUrl)
{
    scoped_env guard("HUEDIAL_VENDOR_SITE_URL");
    unsetenv("HUEDIAL_VENDOR_SITE_URL");
    EXPECT_EQ(vendor_site_base_url(), HUEDIAL_VENDOR_SITE_URL_DEFAULT);
    // The tutorials page is the base followed by a fixed path, so it changes along with the
    // override.
    EXPECT_EQ(tutorials_page_url(), HUEDIAL_VENDOR_SITE_URL_DEFAULT "/products/tutorials.php?id=48");
    setenv("HUEDIAL_VENDOR_SITE_URL", "https://example.test", 1);
    EXPECT_EQ(vendor_site_base_url(), "https://example.test");
    EXPECT_EQ(tutorials_page_url(), "https://example.test/products/tutorials.php?id=48");
}

} // namespace
} // namespace vx1
