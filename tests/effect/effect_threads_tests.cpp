// Effects attached on several host threads at once. Run alone (as ctest runs
// each test), the first attach also makes the process's theme store.
#include <latch>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/effect/effect_fixture.h"

namespace vx1::test {
namespace {

TEST(effect_threads, effects_attached_at_once_all_start_with_the_builtin_theme)
{
    constexpr int threads = 6;
    std::latch start(threads);
    std::vector<attached_effect> effects(threads);
    std::vector<std::uint32_t> uids(threads, 0);
    std::vector<std::thread> attachers;
    for (int t = 0; t < threads; ++t)
        attachers.emplace_back([&, t] {
            start.arrive_and_wait();
            effects[t] = make_attached_effect();
            if (effects[t].effect)
                uids[t] = effects[t].effect->get_current_theme_uid();
        });
    for (auto& a : attachers)
        a.join();
    for (int t = 0; t < threads; ++t) {
        ASSERT_NE(effects[t].effect, nullptr) << t;
        EXPECT_EQ(uids[t], 1u) << t;
        effects[t].component->detach_host();
    }
}

} // namespace
} // namespace vx1::test
