#pragma once
// Records the calls of a download pass's completion routine.
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>

namespace vx1::test {

class completion_probe {
public:
    struct call {
        std::thread::id thread;
        std::chrono::steady_clock::time_point when;
        std::chrono::system_clock::time_point wall;
        float percentage = 0.0f;
        bool downloading = false;
    };

    // `observe` runs inside the routine and fills in percentage and the flag.
    std::function<void()> routine(std::function<void(call&)> observe = {})
    {
        return [this, observe] {
            call now{std::this_thread::get_id(), std::chrono::steady_clock::now(), std::chrono::system_clock::now()};
            if (observe)
                observe(now);
            std::lock_guard lock(mutex);
            ++count;
            last = now;
        };
    }

    int calls() const
    {
        std::lock_guard lock(mutex);
        return count;
    }

    call last_call() const
    {
        std::lock_guard lock(mutex);
        return last;
    }

private:
    mutable std::mutex mutex;
    int count = 0;
    call last;
};

} // namespace vx1::test
