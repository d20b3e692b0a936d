/*
 * Runs millisecond timers on a process-wide queue that records, for each started timer, the thread
 * that started it. An event loop calls fireDueTimers to fire its own thread's due timers and
 * millisecondsUntilNextTimer to learn how long it may wait. A replaceable clock lets the timing be
 * driven by hand.
 */
#include "platform/vstgui/cvstguitimer.h"

#include <algorithm>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace VSTGUI {

const IdStringPtr CVSTGUITimer::kMsgTimer = "timer";

// Started timers with the thread that started them; each thread fires its own.
struct TimerQueue {
    struct Entry {
        CVSTGUITimer* timer;
        std::thread::id thread;
    };
    std::mutex mutex;
    std::vector<Entry> entries;
    std::function<std::uint64_t()> clock;

    static TimerQueue& get()
    {
        static TimerQueue queue;
        return queue;
    }
    std::uint64_t now()
    {
        // The injected clock, when set, replaces the steady clock.
        if (clock)
            return clock();
        using namespace std::chrono;
        return static_cast<std::uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
    }
    void add(CVSTGUITimer* t)
    {
        std::lock_guard<std::mutex> lock(mutex);
        entries.push_back({t, std::this_thread::get_id()});
    }
    void remove(CVSTGUITimer* t)
    {
        std::lock_guard<std::mutex> lock(mutex);
        std::erase_if(entries, [t](const Entry& e) { return e.timer == t; });
    }
};

CVSTGUITimer::CVSTGUITimer(CBaseObject* timerObject, std::uint32_t fireTime, bool doStart)
    : timer_object_(timerObject), fire_time_(fireTime)
{
    if (doStart)
        start();
}

CVSTGUITimer::CVSTGUITimer(const CallbackFunc& callback, std::uint32_t fireTime, bool doStart)
    : callback_(callback), fire_time_(fireTime)
{
    if (doStart)
        start();
}

CVSTGUITimer::~CVSTGUITimer() noexcept { stop(); }

bool CVSTGUITimer::start()
{
    if (running_)
        return false;
    auto& q = TimerQueue::get();
    // The due time counts from the start call; setFireTime restarts a running timer so it counts
    // from then.
    due_ = q.now() + fire_time_;
    running_ = true;
    q.add(this);
    return true;
}

bool CVSTGUITimer::stop()
{
    if (!running_)
        return false;
    running_ = false;
    TimerQueue::get().remove(this);
    return true;
}

bool CVSTGUITimer::setFireTime(std::uint32_t newFireTime)
{
    if (fire_time_ == newFireTime)
        return false;
    fire_time_ = newFireTime;
    if (running_) {
        stop();
        start();
    }
    return true;
}

void CVSTGUITimer::fire()
{
    // A callback takes precedence over notifying the timer object.
    if (callback_)
        callback_(this);
    else if (timer_object_)
        timer_object_->notify(this, kMsgTimer);
}

int CVSTGUITimer::fireDueTimers()
{
    auto& q = TimerQueue::get();
    const std::uint64_t now = q.now();
    std::vector<SharedPointer<CVSTGUITimer>> due;
    {
        std::lock_guard<std::mutex> lock(q.mutex);
        const auto self = std::this_thread::get_id();
        for (const auto& e : q.entries)
            if (e.thread == self && e.timer->due_ <= now)
                due.emplace_back(e.timer);
    }
    int fired = 0;
    for (auto& t : due) {
        // An earlier callback may have stopped or restarted it.
        if (!t->running_ || t->due_ > now)
            continue;
        // The next due time counts from now, so missed periods are not caught up; a fire time of 0
        // at now 1000 gives due 1001.
        t->due_ = now + std::max<std::uint32_t>(t->fire_time_, 1);
        t->fire();
        ++fired;
    }
    return fired;
}

std::int64_t CVSTGUITimer::millisecondsUntilNextTimer()
{
    auto& q = TimerQueue::get();
    const std::uint64_t now = q.now();
    std::lock_guard<std::mutex> lock(q.mutex);
    std::int64_t best = -1;
    const auto self = std::this_thread::get_id();
    for (const auto& e : q.entries) {
        if (e.thread != self)
            continue;
        // An overdue timer counts as 0; -1 means this thread has no running timers.
        std::int64_t d = e.timer->due_ > now ? static_cast<std::int64_t>(e.timer->due_ - now) : 0;
        if (best < 0 || d < best)
            best = d;
    }
    return best;
}

std::uint64_t CVSTGUITimer::currentMilliseconds() { return TimerQueue::get().now(); }

void CVSTGUITimer::setClockForTesting(std::function<std::uint64_t()> clock)
{
    auto& q = TimerQueue::get();
    std::lock_guard<std::mutex> lock(q.mutex);
    q.clock = std::move(clock);
}

} // namespace VSTGUI
