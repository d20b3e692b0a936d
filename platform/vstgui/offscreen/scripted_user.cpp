/*
 * Plays a parsed editor script one step per call to step. It injects each input through the
 * testing helpers and closes the window surface when the script says so or runs out of steps.
 * fromEnvironment reads the script named by the environment variable. A refused script keeps its
 * error and has no steps, so its first step closes.
 */
#include "platform/vstgui/offscreen/scripted_user.h"

#include "platform/vstgui/cframe.h"
#include "platform/vstgui/linux_native_surface.h"
#include "platform/vstgui/testing/frame_probe.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace VSTGUI {

std::optional<ScriptedUser> ScriptedUser::fromEnvironment()
{
    const char* path = std::getenv(kEditorScriptVariable);
    if (!path || !*path)
        return std::nullopt;
    ParsedScript script = readEditorScript(path);
    if (!script.error.empty())
        std::fprintf(stderr, "%s refused, the editor closes: %s\n", kEditorScriptVariable, script.error.c_str());
    return ScriptedUser(std::move(script));
}

ScriptedUser::ScriptedUser(ParsedScript script) : steps_(std::move(script.steps)), error_(std::move(script.error))
{
}

void ScriptedUser::close(LinuxNativeSurface* surface)
{
    closed_ = true;
    if (surface)
        surface->close_requested = true;
}

void ScriptedUser::step(CFrame* frame, LinuxNativeSurface* surface)
{
    if (closed_ || !frame)
        return;
    if (next_ >= steps_.size()) {
        close(surface);
        return;
    }
    const ScriptStep& s = steps_[next_];
    // A wait of N holds the script for N calls. With wait 3, the first and second calls only count
    // and return, and the third moves on. Every other step takes one call.
    if (s.kind == ScriptStep::Kind::kWait && ++waited_ < s.count)
        return;
    waited_ = 0;
    // next_ moves before the step acts, so each step plays once.
    ++next_;
    switch (s.kind) {
    case ScriptStep::Kind::kWait:
        break;
    case ScriptStep::Kind::kClick:
        Testing::click(frame, s.from);
        break;
    case ScriptStep::Kind::kDrag:
        Testing::drag(frame, s.from, s.to);
        break;
    case ScriptStep::Kind::kWheel:
        Testing::wheel(frame, s.from, s.distance);
        break;
    case ScriptStep::Kind::kKey:
        Testing::keyDown(frame, s.key);
        Testing::keyUp(frame, s.key);
        break;
    case ScriptStep::Kind::kType:
        Testing::typeText(frame, s.text);
        break;
    case ScriptStep::Kind::kScreenshot:
        // A failed screenshot is reported, and the script goes on.
        if (!Testing::writePNG(Testing::offscreenImage(frame), s.text))
            std::fprintf(stderr, "%s: cannot write the screenshot %s\n", kEditorScriptVariable, s.text.c_str());
        break;
    case ScriptStep::Kind::kClose:
        close(surface);
        break;
    }
}

} // namespace VSTGUI
