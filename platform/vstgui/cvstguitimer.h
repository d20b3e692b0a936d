#pragma once
// Timers of the toolkit. They fire on the thread that runs the frames'
// idle: CFrame::idle() calls CVSTGUITimer::fireDueTimers(), which runs every
// started timer whose time has come (once per call, however late it is).
#include "platform/vstgui/vstguibase.h"

#include <cstdint>
#include <functional>

namespace VSTGUI {

class CVSTGUITimer : public CBaseObject {
public:
    using CallbackFunc = std::function<void(CVSTGUITimer*)>;

    // Notifies timerObject with kMsgTimer every fireTime milliseconds.
    CVSTGUITimer(CBaseObject* timerObject, std::uint32_t fireTime = 100, bool doStart = false);
    CVSTGUITimer(const CallbackFunc& callback, std::uint32_t fireTime = 100, bool doStart = true);
    ~CVSTGUITimer() noexcept override;
    CVSTGUITimer(const CVSTGUITimer&) = delete;
    CVSTGUITimer& operator=(const CVSTGUITimer&) = delete;

    virtual bool start();
    virtual bool stop();
    bool setFireTime(std::uint32_t newFireTime);
    std::uint32_t getFireTime() const { return fire_time_; }
    bool isRunning() const { return running_; }

    static const IdStringPtr kMsgTimer;

    // Runs the due timers of the calling thread; answers how many fired.
    static int fireDueTimers();
    // Milliseconds until the next timer of this thread is due (-1: none).
    static std::int64_t millisecondsUntilNextTimer();
    // The timers' clock, in milliseconds (monotonic).
    static std::uint64_t currentMilliseconds();
    // Tests replace the clock (milliseconds, monotonic); null restores the real one.
    static void setClockForTesting(std::function<std::uint64_t()> clock);

private:
    void fire();
    friend struct TimerQueue;

    CBaseObject* timer_object_ = nullptr;
    CallbackFunc callback_;
    std::uint32_t fire_time_;
    std::uint64_t due_ = 0;
    bool running_ = false;
};

} // namespace VSTGUI
