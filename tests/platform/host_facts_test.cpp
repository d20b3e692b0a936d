/*
 * Tests the host facts: the primary language taken from the locale variables, its mapping to a
 * host language number, and the path and version of the running test program.
 */
#include "framework/host_facts.h"
#include "scoped_env.h"

#include <gtest/gtest.h>

namespace {

using platform_test::scoped_env;

struct locale_case {
    std::optional<std::string> lc_all, lc_messages, lang;
    int primary;
};

TEST(HostFacts, ThreadLanguageFromTheFirstSetLocaleVariable)
{
    using std::nullopt;
    // The first non-empty one of LC_ALL, LC_MESSAGES and LANG decides. "de" with or without
    // territory or modifier is German; C, POSIX and no locale at all count as English; a language
    // outside the known ones, like "dsb", is neutral.
    const locale_case cases[] = {
        {nullopt, nullopt, "de_DE.UTF-8", vx1::primary_language_german},
        {nullopt, nullopt, "de_CH", vx1::primary_language_german},
        {nullopt, nullopt, "de", vx1::primary_language_german},
        {nullopt, nullopt, "en_US.UTF-8", vx1::primary_language_english},
        {nullopt, nullopt, "fr_FR.UTF-8", vx1::primary_language_french},
        {nullopt, nullopt, "C.UTF-8", vx1::primary_language_english},
        {nullopt, nullopt, "POSIX", vx1::primary_language_english},
        {nullopt, nullopt, nullopt, vx1::primary_language_english},
        {nullopt, nullopt, "dsb_DE", vx1::primary_language_neutral},
        {nullopt, "de_AT.UTF-8", "en_GB.UTF-8", vx1::primary_language_german},
        {"en_US.UTF-8", "de_DE.UTF-8", "de_DE.UTF-8", vx1::primary_language_english},
        {"de_DE@euro", nullopt, "fr_FR", vx1::primary_language_german},
        // An empty variable is not set.
        {"", "", "de_DE.UTF-8", vx1::primary_language_german},
    };
    for (const locale_case& c : cases) {
        scoped_env all("LC_ALL", c.lc_all), messages("LC_MESSAGES", c.lc_messages), lang("LANG", c.lang);
        EXPECT_EQ(vx1::thread_locale_primary_language(), c.primary)
            << c.lc_all.value_or("-") << " " << c.lc_messages.value_or("-") << " " << c.lang.value_or("-");
    }
}

TEST(HostFacts, OnlyGermanGivesHostLanguageOne)
{
    EXPECT_EQ(vx1::host_language_from_primary(vx1::primary_language_german), 1);
    EXPECT_EQ(vx1::host_language_from_primary(vx1::primary_language_english), 0);
    EXPECT_EQ(vx1::host_language_from_primary(vx1::primary_language_french), 0);
    EXPECT_EQ(vx1::host_language_from_primary(vx1::primary_language_neutral), 0);
}

// The test binary must be found by an absolute path ending in platform_tests and carry no version,
// so executable_file_version gives an empty optional.
TEST(HostFacts, RunningExecutableWithoutVersionResource)
{
    const std::string path = vx1::executable_path();
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.front(), '/');
    EXPECT_EQ(path.substr(path.rfind('/') + 1), "platform_tests");
    EXPECT_FALSE(vx1::executable_file_version().has_value());
}

} // namespace
