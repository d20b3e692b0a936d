#include "hosts/cli/editor_user.h"

#include "platform/vstgui/offscreen/editor_script.h"

#include <X11/Xlib.h>

#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>

namespace cli {

namespace {

std::string non_empty_env(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

// Whether the X server named by display accepts a connection within the
// limit. Xlib has no time-out of its own: a server that accepts the socket
// and never answers keeps XOpenDisplay waiting, so the attempt runs on a
// thread of its own, which is left behind when it does not come back (the
// tool then ends).
bool display_answers(const std::string& display)
{
    struct attempt {
        std::mutex mutex;
        std::condition_variable done_signal;
        bool done = false;
        bool answered = false;
    };
    auto shared = std::make_shared<attempt>();
    std::thread([shared, display] {
        // A busy server drops a connection now and then: a few tries.
        bool answered = false;
        for (int tries = 0; tries < 5 && !answered; ++tries) {
            if (tries > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(20 << tries));
            if (Display* d = XOpenDisplay(display.c_str())) {
                XCloseDisplay(d);
                answered = true;
            }
        }
        std::lock_guard lock(shared->mutex);
        shared->done = true;
        shared->answered = answered;
        shared->done_signal.notify_all();
    }).detach();
    std::unique_lock lock(shared->mutex);
    shared->done_signal.wait_for(lock, display_answer_limit, [&] { return shared->done; });
    return shared->done && shared->answered;
}

} // namespace

std::string display_problem()
{
    const std::string display = non_empty_env("DISPLAY");
    if (display.empty() || display_answers(display))
        return {};
    return "cannot reach the X display \"" + display + "\" that DISPLAY names";
}

std::string editor_user_problem()
{
    if (!non_empty_env("DISPLAY").empty())
        return display_problem();
    const std::string script = non_empty_env(VSTGUI::kEditorScriptVariable);
    if (script.empty())
        return editor_user_missing;
    const VSTGUI::ParsedScript parsed = VSTGUI::readEditorScript(script);
    if (!parsed.error.empty())
        return std::string("cannot play the editor script (") + VSTGUI::kEditorScriptVariable +
               "): " + parsed.error;
    return {};
}

} // namespace cli
