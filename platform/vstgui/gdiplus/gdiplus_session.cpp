/*
 * Counts live sessions in module-wide state behind one mutex. The constructor that lifts the count
 * from zero calls GdiplusStartup, and the destructor that drops it to zero calls GdiplusShutdown
 * with the stored token.
 */
#include "platform/vstgui/gdiplus/gdiplus_session.h"

#include <windows.h>

#include <gdiplus.h>

#include <mutex>

namespace VSTGUI {

namespace {

std::mutex session_mutex;
int live_sessions = 0;
bool started = false;
ULONG_PTR startup_token = 0;

} // namespace

GdiplusSession::GdiplusSession() : ok_(false)
{
    std::lock_guard<std::mutex> lock(session_mutex);
    if (live_sessions == 0) {
        Gdiplus::GdiplusStartupInput input;
        started = Gdiplus::GdiplusStartup(&startup_token, &input, nullptr) == Gdiplus::Ok;
    }
    ++live_sessions;
    // A failed start still counts, and later sessions report it until the count falls to zero.
    ok_ = started;
}

GdiplusSession::GdiplusSession(const GdiplusSession&) : GdiplusSession() {}

GdiplusSession::~GdiplusSession() noexcept
{
    std::lock_guard<std::mutex> lock(session_mutex);
    if (--live_sessions == 0 && started) {
        Gdiplus::GdiplusShutdown(startup_token);
        started = false;
        startup_token = 0;
    }
}

int GdiplusSession::liveSessions()
{
    std::lock_guard<std::mutex> lock(session_mutex);
    return live_sessions;
}

} // namespace VSTGUI
